/*
 * Draws tiles from a generated sheet of 60 x 32 cells and works out from the drawn pixels which
 * cells were used. The fixture writes the sheet as a PNG into a temporary game folder, loads it
 * through SetChipSet and draws onto a small board. Marker pixels in the cells turn board colours
 * back into palette indices and those into cell coordinates, which the tests compare with tables
 * of expected cells. Draws that are scaled, layered or too many to list are compared with golden
 * pictures instead. A changed sheet needs a new name, because a name that is already loaded is not
 * read again.
 */
#include "graphics/GR_ChipSet.h"

#include "data/QD_ChipSet.h"
#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "support/ColourSheet.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every 8x8 cell of the test tileset names itself: its top-left pixel holds index x + 1, the one
// right of it 64 + y, the rest a colour of the cell. Each index has its own RGB565 colour.
TPlatformBitmap MakeTileSheet() {
  TPlatformBitmap bitmap = ColourSheet(480, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 480; ++x) {
      const int cx = x / 8, cy = y / 8, px = x % 8, py = y % 8;
      // Columns use indices 1 to 60, rows 64 to 95, fills 100 to 249 and the border 250, so the
      // ranges never overlap. Cell (6, 16) gets markers 7 and 80 and fill 100 + 90 = 190. Index 0
      // never occurs, which leaves the whole sheet opaque until a test makes a hole in it.
      uint8_t index = static_cast<uint8_t>(100 + (cx * 7 + cy * 3) % 150);
      if (py == 0 && px == 0) index = static_cast<uint8_t>(cx + 1);
      if (py == 0 && px == 1) index = static_cast<uint8_t>(64 + cy);
      if (px == 7 || py == 7) index = 250; // a cell border that shows in the pictures
      bitmap.ScanLine(y)[x] = index;
    }
  return bitmap;
}

// Fills the 16x16 tile at an 8-pixel cell with index 0.
void EmptyTile(TPlatformBitmap& bitmap, int cellX, int cellY) {
  // Cell coordinates step by 8 pixels but the tile is 16 wide, so cell (24, 0) clears cells 24 and
  // 25 in rows 0 and 1, their markers included.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) bitmap.ScanLine(cellY * 8 + y)[cellX * 8 + x] = 0;
}

// Copies a 16x16 tile between cells.
void CopyTile(TPlatformBitmap& bitmap, int fromX, int fromY, int toX, int toY) {
  // The markers are copied too. Without them the two tiles would still differ, since the markers
  // alone keep any two cells of the sheet apart.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      bitmap.ScanLine(toY * 8 + y)[toX * 8 + x] = bitmap.ScanLine(fromY * 8 + y)[fromX * 8 + x];
}

// Holds one loaded sheet and one board per test. Most tests need only Quarters; those that need
// another sheet call Load again.
class ChipSetGraphicTest : public ::testing::Test {
protected:
  void SetUp() override {
    // GameFolder is a global that has to point at the temporary folder before Load, or the graphic
    // would not find ChipSet/tiles.png.
    GameFolder = Folder.Path();
    Item.GraphicName = "tiles";
    Load(MakeTileSheet());
    Board.SetSize(64, 64);
  }
  // The global outlives the fixture, so it is cleared before the next test starts.
  void TearDown() override { GameFolder.clear(); }

  // The file must exist and Item must carry its name before SetChipSet runs, because that call
  // does the loading.
  void Load(const TPlatformBitmap& bitmap, const std::string& name = "tiles") {
    Folder.Write("ChipSet/" + name + ".png", WritePngImage(bitmap));
    Item.GraphicName = name;
    Graphic.SetChipSet(&Item);
  }

  // Inverts the sheet's palette to get from a 16-bit board colour to its index. This depends on
  // every index having its own colour: with duplicates the highest index would win. A colour
  // outside the palette gives -1.
  int IndexAt(int x, int y) {
    std::map<uint16_t, int> reverse;
    for (int i = 0; i < 256; ++i) reverse[Graphic.Sheet.LookupPalette[static_cast<size_t>(i)]] = i;
    const auto found = reverse.find(Board.GetScanLine(y)[x]);
    return found == reverse.end() ? -1 : found->second;
  }

  // The sheet cell whose top-left pixel landed at (x, y) of the board.
  TSheetCell CellAt(int x, int y) {
    // An index of -1 wraps to 254 or 191 in the cast, and index 0 to 255 or 192. Both lie outside
    // the 60 x 32 cells, so a quarter that was not drawn cannot pass for a real cell.
    return {static_cast<uint8_t>(IndexAt(x, y) - 1), static_cast<uint8_t>(IndexAt(x + 1, y) - 64)};
  }

  // Draws a tile at (0, 0), size 16, on a cleared board and reads its four quarters.
  TQuarterCells Quarters(int32_t tileId, int32_t counter = 0) {
    // Clearing first keeps a quarter from an earlier call from being read as this one's. Size 16
    // draws the sheet one to one, which is what keeps both marker pixels of each cell readable.
    Board.Clear();
    Graphic.DrawTile(Board, 0, 0, 16, tileId, counter);
    return {CellAt(0, 0), CellAt(8, 0), CellAt(0, 8), CellAt(8, 8)};
  }

  // Looks at the whole board and not just the tile's square, so a stray draw elsewhere is noticed
  // as well.
  bool BoardIsBlack() {
    for (int y = 0; y < Board.Height(); ++y)
      for (int x = 0; x < Board.Width(); ++x)
        if (Board.GetScanLine(y)[x] != 0) return false;
    return true;
  }

  TTempFolder Folder;
  TQorChipSetItem Item{1};
  // Refers to Item rather than copying it: the tests change the animation settings in Item after
  // loading and expect the next draw to follow. Being declared after Item, it is destroyed before
  // it.
  TQorChipSetGraphic Graphic;
  TVistrelBoard Board;
};

// The pairs run top left, top right, bottom left, bottom right, the same order in which Quarters
// reads the board.
TQuarterCells Q(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
  auto c = [](int x, int y) {
    return TSheetCell{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
  };
  return {c(x0, y0), c(x1, y1), c(x2, y2), c(x3, y3)};
}

// Comparing cells as text makes a failed check print coordinates such as (2,4)(3,4)(2,5)(3,5).
std::string Show(const TQuarterCells& cells) {
  std::string text;
  for (const TSheetCell& c : cells)
    text += "(" + std::to_string(c.X) + "," + std::to_string(c.Y) + ")";
  return text;
}

} // namespace

// The low shapes read as bits, one per quarter in drawing order. Shape 13 is bits 0, 2 and 3: in
// water B those quarters become (6,6), (6,7) and (7,7), while quarter 1 keeps (1,8) as in shape 1.
// Shape 15 replaces all four. From 16 on the cases follow other patterns, and terrain shape 47
// equals shape 0.
TEST(ChipSetQuarterTables, FollowTheShapeRule) {
  struct TCase {
    TQuarterTable Table;
    int Shape;
    TQuarterCells Cells;
  } cases[] = {
      {qtTerrain, 0, Q(2, 4, 3, 4, 2, 5, 3, 5)},  {qtTerrain, 1, Q(4, 0, 3, 4, 2, 5, 3, 5)},
      {qtTerrain, 15, Q(4, 0, 5, 0, 4, 1, 5, 1)}, {qtTerrain, 16, Q(0, 4, 1, 4, 0, 5, 1, 5)},
      {qtTerrain, 19, Q(0, 4, 5, 0, 0, 5, 5, 1)}, {qtTerrain, 23, Q(2, 2, 3, 2, 4, 1, 5, 1)},
      {qtTerrain, 26, Q(4, 0, 5, 4, 4, 5, 5, 5)}, {qtTerrain, 29, Q(4, 0, 3, 6, 2, 7, 3, 7)},
      {qtTerrain, 32, Q(0, 4, 5, 4, 0, 5, 5, 5)}, {qtTerrain, 33, Q(2, 2, 3, 2, 2, 7, 3, 7)},
      {qtTerrain, 34, Q(0, 2, 1, 2, 0, 3, 1, 3)}, {qtTerrain, 35, Q(0, 2, 1, 2, 0, 3, 5, 1)},
      {qtTerrain, 39, Q(4, 0, 5, 6, 4, 7, 5, 7)}, {qtTerrain, 42, Q(0, 2, 5, 2, 0, 3, 5, 3)},
      {qtTerrain, 46, Q(0, 2, 5, 2, 0, 7, 5, 7)}, {qtTerrain, 47, Q(2, 4, 3, 4, 2, 5, 3, 5)},
      {qtTerrain, 49, Q(0, 0, 1, 0, 0, 1, 1, 1)}, {qtWaterA, 0, Q(0, 8, 1, 8, 0, 9, 1, 9)},
      {qtWaterA, 16, Q(0, 2, 1, 8, 0, 3, 1, 9)},  {qtWaterA, 34, Q(0, 0, 1, 4, 0, 3, 1, 9)},
      {qtWaterA, 46, Q(0, 0, 1, 0, 0, 1, 1, 1)},  {qtWaterA, 49, Q(0, 0, 1, 0, 0, 1, 1, 1)},
      {qtWaterB, 1, Q(6, 6, 1, 8, 0, 9, 1, 9)},   {qtWaterB, 13, Q(6, 6, 1, 8, 6, 7, 7, 7)},
      {qtWaterB, 49, Q(6, 0, 7, 0, 6, 1, 7, 1)},  {qtWaterC, 0, Q(0, 14, 1, 14, 0, 15, 1, 15)},
      {qtWaterC, 33, Q(0, 4, 1, 4, 0, 5, 1, 5)},  {qtWaterC, 49, Q(0, 12, 1, 12, 0, 13, 1, 13)},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Show(GetShapeQuarters(c.Table, c.Shape)), Show(c.Cells))
        << "table " << c.Table << " shape " << c.Shape;
}

TEST_F(ChipSetGraphicTest, EveryTerrainShapeDrawsItsQuarters) {
  // Block 7 (id 4050..4099) has its base cell at (6, 16).
  for (int shape = 0; shape < 50; ++shape) {
    // The table gives cells relative to the block, so this checks the base that DrawTile adds.
    // Shape 1 has (4,0) at its top left, which must come out as (10,16).
    TQuarterCells expected = GetShapeQuarters(qtTerrain, shape);
    for (TSheetCell& c : expected)
      c = {static_cast<uint8_t>(c.X + 6), static_cast<uint8_t>(c.Y + 16)};
    EXPECT_EQ(Show(Quarters(4050 + shape)), Show(expected)) << "shape " << shape;
  }
}

TEST_F(ChipSetGraphicTest, TerrainShapesPicture) {
  TVistrelBoard picture;
  // Ten shapes to a row and five rows of 16 pixels: shape 23 stands at (48, 32).
  picture.SetSize(160, 80);
  for (int shape = 0; shape < 50; ++shape)
    Graphic.DrawTile(picture, shape % 10 * 16, shape / 10 * 16, 16, 4000 + shape, 0);
  EXPECT_TRUE(MatchesGoldenBoard("ChipSetTerrainShapes.png", picture));
}

TEST_F(ChipSetGraphicTest, WaterShapesPicture) {
  TVistrelBoard picture;
  // Each kind takes a band of 80 rows. Id 2023 is kind 2, shape 23, and stands at (48, 192).
  picture.SetSize(160, 240);
  for (int kind = 0; kind < 3; ++kind)
    for (int shape = 0; shape < 50; ++shape)
      Graphic.DrawTile(picture, shape % 10 * 16, kind * 80 + shape / 10 * 16, 16,
                       kind * 1000 + shape, 0);
  EXPECT_TRUE(MatchesGoldenBoard("ChipSetWaterShapes.png", picture));
}

// A frame lasts 24 ticks at speed 0 and 12 at speed 1. Type 0 runs 0, 1, 2, 1 and type 1 runs 0,
// 1, 2, so counter 72 gives frame 1 or frame 0. Negative counters wrap backwards: -24 is step 3 of
// four, or step 2 of three. INT32_MIN / 24 rounds towards zero to -89478485, again step 3 and
// frame 1; rounding down would give frame 2.
TEST_F(ChipSetGraphicTest, WaterFramesFollowTheAnimationSettings) {
  struct TCase {
    int Speed, Type;
    int32_t Counter;
    int Frame;
  } cases[] = {
      {0, 0, 0, 0},   {0, 0, 23, 0},        {0, 0, 24, 1}, {0, 0, 48, 2},  {0, 0, 72, 1},
      {0, 0, 96, 0},  {1, 0, 12, 1},        {1, 0, 36, 1}, {1, 0, 47, 1},  {0, 1, 72, 0},
      {0, 1, 48, 2},  {1, 1, 36, 0},        {1, 1, 24, 2}, {0, 0, -24, 1}, {0, 0, -48, 2},
      {0, 1, -24, 2}, {0, 0, INT32_MIN, 1},
  };
  for (const TCase& c : cases) {
    Item.AnimationSpeed = c.Speed;
    Item.AnimationType = c.Type;
    // Each frame lies two cells to the right of the one before, the width of a tile.
    const int x = 2 * c.Frame;
    EXPECT_EQ(Show(Quarters(0, c.Counter)), Show(Q(x, 8, x + 1, 8, x, 9, x + 1, 9)))
        << "speed " << c.Speed << " type " << c.Type << " counter " << c.Counter;
  }
}

TEST_F(ChipSetGraphicTest, WaterFramesPicture) {
  // Tile 0 and a water B edge tile over 8 frames of 24, one column each.
  TVistrelBoard picture;
  // The lower tile is id 1485: base 1000, edge bits 9 for quarters 0 and 3, and shape 35.
  picture.SetSize(128, 32);
  for (int t = 0; t < 8; ++t) {
    Graphic.DrawTile(picture, 16 * t, 0, 16, 0, 24 * t);
    Graphic.DrawTile(picture, 16 * t, 16, 16, 1000 + 50 * 9 + 35, 24 * t);
  }
  EXPECT_TRUE(MatchesGoldenBoard("ChipSetWaterFrames.png", picture));
}

// A water id is kind * 1000 + edge bits * 50 + shape. Id 2400 has bits 8, so only the bottom right
// quarter changes, to (1,13); id 750 has bits 15 and changes all four. Id 2016 has no bits set and
// shows what shape 16 does without them.
TEST_F(ChipSetGraphicTest, WaterEdgeBitsTakeTheBorderPieces) {
  struct TCase {
    int32_t Id;
    TQuarterCells Cells;
  } cases[] = {
      {1050, Q(0, 10, 1, 8, 0, 9, 1, 9)},
      {2016, Q(0, 2, 1, 14, 0, 3, 1, 15)},
      {2000 + 8 * 50, Q(0, 14, 1, 14, 0, 15, 1, 13)},
      {15 * 50, Q(0, 10, 1, 10, 0, 11, 1, 11)},
      // Edge bit 4 lies beyond the four quarters.
      {16 * 50, Q(0, 8, 1, 8, 0, 9, 1, 9)},
  };
  for (const TCase& c : cases) EXPECT_EQ(Show(Quarters(c.Id)), Show(c.Cells)) << c.Id;
  Item.AnimationType = 1;
  // At frame 1 the border piece moves two cells right together with the plain quarters.
  EXPECT_EQ(Show(Quarters(1050, 24)), Show(Q(2, 10, 3, 8, 2, 9, 3, 9)));
}

// A frame lasts 6 ticks and lies two rows below the one before. Counter 18 is frame 3 at row 14,
// 24 is back at row 8, and -6 wraps to frame 3. Every 50 ids are one tile: 3049 still shows the
// first, and 3149 is the third, at column 10.
TEST_F(ChipSetGraphicTest, AnimatedTilesRunFourFrames) {
  struct TCase {
    int32_t Id, Counter;
    int X, Y;
  } cases[] = {
      {3000, 0, 6, 8},   {3000, 5, 6, 8}, {3000, 6, 6, 10},  {3000, 18, 6, 14}, {3000, 24, 6, 8},
      {3049, 12, 6, 12}, {3050, 0, 8, 8}, {3149, 6, 10, 10}, {3000, -6, 6, 14},
  };
  Item.AnimationSpeed = 1; // no effect on these
  for (const TCase& c : cases) {
    const TQuarterCells expected = Q(c.X, c.Y, c.X + 1, c.Y, c.X, c.Y + 1, c.X + 1, c.Y + 1);
    EXPECT_EQ(Show(Quarters(c.Id, c.Counter)), Show(expected)) << c.Id << " at " << c.Counter;
  }
}

// These ids lie between or above the tile ranges and are ignored quietly, unlike the negative ids
// and those from the gap after 5143 that the next test expects to raise.
TEST_F(ChipSetGraphicTest, IdsNoMapHoldsDrawNothing) {
  for (int32_t id : {3150, 3999, 4600, 4999, 20000, 65535, INT32_MAX}) {
    Board.Clear();
    Graphic.DrawTile(Board, 0, 0, 16, id, 0);
    EXPECT_TRUE(BoardIsBlack()) << id;
  }
}

TEST_F(ChipSetGraphicTest, AssertionsAreRaised) {
  EXPECT_THROW(Graphic.DrawTile(Board, 0, 0, 16, -1, 0), Exception);
  EXPECT_THROW(Graphic.DrawTile(Board, 0, 0, 16, 5144, 0), Exception);
  EXPECT_THROW(Graphic.DrawTile(Board, 0, 0, 16, 9999, 0), Exception);
  EXPECT_THROW(Graphic.IsTileOpaque(5144), Exception);
  EXPECT_THROW(Graphic.IsTileOpaque(-1), Exception);
  // Only the pointer goes; the sheet stays loaded. The exception therefore comes from the missing
  // chip set, even for a plain lower tile. Nothing restores the pointer, so this check has to come
  // last.
  Graphic.ChipSet = nullptr;
  EXPECT_THROW(Graphic.DrawTile(Board, 0, 0, 16, 5000, 0), Exception);
}

// Tiles run six to a row, and after 96 of them a new column block starts. Id 5095 is tile 95:
// column 24 + 2 * 5 = 34, row 2 * 15 = 30. Upper tiles start halfway down the second block at (36,
// 16), and ids above 10143 show the last tile.
TEST_F(ChipSetGraphicTest, LowerAndUpperTilesComeFromTheirCells) {
  struct TCase {
    int32_t Id;
    int X, Y;
  } cases[] = {
      {5000, 24, 0},   {5001, 26, 0},   {5005, 34, 0},   {5006, 24, 2},   {5095, 34, 30},
      {5096, 36, 0},   {5143, 46, 14},  {10000, 36, 16}, {10047, 46, 30}, {10048, 48, 0},
      {10143, 58, 30}, {10500, 58, 30}, {19999, 58, 30},
  };
  for (const TCase& c : cases) {
    const TQuarterCells expected = Q(c.X, c.Y, c.X + 1, c.Y, c.X, c.Y + 1, c.X + 1, c.Y + 1);
    EXPECT_EQ(Show(Quarters(c.Id)), Show(expected)) << c.Id;
  }
}

TEST_F(ChipSetGraphicTest, EmptyTilesAreSkippedOnATransparentSheetOnly) {
  TPlatformBitmap bitmap = MakeTileSheet();
  EmptyTile(bitmap, 36, 16);   // upper tile 0
  EmptyTile(bitmap, 24, 0);    // lower tile 18 (id 5000)
  bitmap.ScanLine(5)[390] = 0; // one empty pixel in upper tile 48
  Load(bitmap, "holes");
  // A single empty pixel is not enough to make a tile count as empty, and a single one is enough
  // to end AllOpaque. Index 18 belongs to id 5000 because the 18 autotiles come first.
  EXPECT_TRUE(Graphic.UpperTiles[0].AllTransparent);
  EXPECT_FALSE(Graphic.UpperTiles[48].AllTransparent);
  EXPECT_TRUE(Graphic.LowerTiles[18].AllTransparent);
  EXPECT_FALSE(Graphic.LowerTiles[18].AllOpaque);
  EXPECT_TRUE(Graphic.LowerTiles[19].AllOpaque);

  // Upper tiles drawn over a filled board: an empty one leaves it as it was.
  TVistrelBoard picture;
  picture.SetSize(64, 16);
  picture.FillRect({0, 0, 64, 16}, 0x00FF8000);
  // The second tile has one hole, so it is still drawn and the fill shows through that pixel.
  Graphic.SetTransparent(true);
  Graphic.DrawTile(picture, 0, 0, 16, 10000, 0);
  Graphic.DrawTile(picture, 16, 0, 16, 10048, 0);
  Graphic.DrawTile(picture, 32, 0, 16, 5000, 0);
  // The same empty tile as the first one, now on an opaque sheet, where it is no longer skipped.
  Graphic.SetTransparent(false);
  Graphic.DrawTile(picture, 48, 0, 16, 10000, 0);
  EXPECT_TRUE(MatchesGoldenBoard("ChipSetUpperTiles.png", picture));
}

TEST_F(ChipSetGraphicTest, AutotileLinksJoinEqualPictures) {
  // Nothing alike in the test sheet: every link is -1.
  for (int i = 6; i < 18; ++i) EXPECT_EQ(Graphic.GetAutoTileLink(i), -1) << i;
  // The water and animated autotiles, 0 to 5, answer 0 without a comparison, while numbers outside
  // 0 to 17 answer -1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Graphic.GetAutoTileLink(i), 0) << i;
  EXPECT_EQ(Graphic.GetAutoTileLink(-1), -1);
  EXPECT_EQ(Graphic.GetAutoTileLink(18), -1);

  TPlatformBitmap bitmap = MakeTileSheet();
  // A terrain block is 6 cells wide and 8 high, with its own tile at the base cell and its join
  // picture two cells to the right. Autotile 6 starts at (0, 16), so its join picture is at (2,
  // 16); 11 starts at (18, 0) and 13 at (18, 8).
  CopyTile(bitmap, 6, 24, 2, 16); // autotile 6's join picture = autotile 9's tile
  CopyTile(bitmap, 18, 0, 20, 0); // autotile 11's join picture = its own tile
  CopyTile(bitmap, 6, 16, 20, 8); // autotile 13's join picture = autotile 7's tile
  Load(bitmap, "joined");
  EXPECT_EQ(Graphic.GetAutoTileLink(6), 9);
  // A link goes one way: 13 joins 7 below, but 7's own join picture is unchanged.
  EXPECT_EQ(Graphic.GetAutoTileLink(7), -1);
  EXPECT_EQ(Graphic.GetAutoTileLink(11), 11);
  EXPECT_EQ(Graphic.GetAutoTileLink(13), 7);

  // The first match in order wins: autotile 6's own tile is checked before 9's.
  CopyTile(bitmap, 6, 24, 0, 16);
  Load(bitmap, "joined2");
  EXPECT_EQ(Graphic.GetAutoTileLink(6), 6);
}

TEST_F(ChipSetGraphicTest, OpacityAnalysis) {
  EXPECT_TRUE(Graphic.IsTileOpaque(0));
  EXPECT_TRUE(Graphic.IsTileOpaque(2999));
  EXPECT_TRUE(Graphic.IsTileOpaque(3000));
  EXPECT_TRUE(Graphic.IsTileOpaque(4000));
  EXPECT_TRUE(Graphic.IsTileOpaque(5143));
  // Ids without a tile count as not opaque, and do not raise here.
  EXPECT_FALSE(Graphic.IsTileOpaque(3150));
  EXPECT_FALSE(Graphic.IsTileOpaque(4600));
  EXPECT_FALSE(Graphic.IsTileOpaque(100000));

  TPlatformBitmap bitmap = MakeTileSheet();
  bitmap.ScanLine(100)[10] = 0;  // water's second area
  bitmap.ScanLine(127)[95] = 0;  // animated tile 5's lowest frame
  bitmap.ScanLine(255)[191] = 0; // autotile 17's lowest cell
  Load(bitmap, "gaps");
  // The three water kinds share one verdict, so one hole makes all of them not opaque. For an
  // animated tile a hole in any frame counts, and for terrain one anywhere in the block. Tiles
  // 3000 and 4000 show that neighbours are unaffected.
  EXPECT_FALSE(Graphic.IsTileOpaque(0));
  EXPECT_FALSE(Graphic.IsTileOpaque(1000));
  EXPECT_FALSE(Graphic.IsTileOpaque(2000));
  EXPECT_TRUE(Graphic.IsTileOpaque(3000));
  EXPECT_FALSE(Graphic.IsTileOpaque(3100));
  EXPECT_TRUE(Graphic.IsTileOpaque(4000));
  EXPECT_FALSE(Graphic.IsTileOpaque(4550));
}

// Away from size 16 the markers do not land where CellAt looks for them, so a picture is compared
// instead.
TEST_F(ChipSetGraphicTest, ScaledTilesUseQuartersOfHalfTheSize) {
  TVistrelBoard picture;
  picture.SetSize(80, 32);
  Graphic.DrawTile(picture, 0, 0, 32, 4000 + 46, 0); // four quarter blits
  Graphic.DrawTile(picture, 32, 0, 32, 0, 0);        // one blit
  Graphic.DrawTile(picture, 64, 0, 15, 4000 + 1, 0); // quarters of 7, one row and column short
  Graphic.DrawTile(picture, 64, 16, 15, 5000, 0);
  EXPECT_TRUE(MatchesGoldenBoard("ChipSetScaled.png", picture));
}

// Opacity is 255 - 30 * level, kept within 0 to 255: level 8 gives 15, and level 9 would give -15
// and so becomes 0. INT32_MIN times 30 does not fit in 32 bits, yet it has to give 255 like any
// negative level.
TEST_F(ChipSetGraphicTest, TransparencyLevelSetsTheOpacity) {
  struct TCase {
    int Level, Opacity;
  } cases[] = {{0, 255}, {2, 195}, {8, 15}, {9, 0}, {100, 0}, {-1, 255}, {INT32_MIN, 255}};
  for (const TCase& c : cases) {
    Graphic.SetTransparencyLevel(c.Level);
    EXPECT_EQ(Graphic.Sheet.Opacity, c.Opacity) << c.Level;
  }
}

TEST_F(ChipSetGraphicTest, LoadingFollowsTheName) {
  // The same name loads nothing: a changed file stays unseen.
  TPlatformBitmap bitmap = MakeTileSheet();
  EmptyTile(bitmap, 24, 0);
  Folder.Write("ChipSet/tiles.png", WritePngImage(bitmap));
  // Tile 18 is empty in the new file, so a reload would show up in its AllTransparent flag.
  Graphic.LoadGraphic("tiles");
  EXPECT_FALSE(Graphic.LowerTiles[18].AllTransparent);

  // A missing file raises and leaves the sheet cleared.
  EXPECT_ANY_THROW(Graphic.LoadGraphic("missing"));
  // The name is taken over before the failure. The sheet keeps its full size with every index 0,
  // and the tiles are analysed again, so they all count as empty.
  EXPECT_EQ(Graphic.LoadedName, "missing");
  EXPECT_EQ(Graphic.Sheet.Width(), 480);
  EXPECT_EQ(Graphic.Sheet.Pixels()[0], 0);
  EXPECT_TRUE(Graphic.LowerTiles[18].AllTransparent);

  // What the map calls when it has loaded.
  TMapChipSetGraphic& forMap = Graphic;
  // Called through the base type, as the map does. A null chip set also forgets the loaded name.
  forMap.SetChipSet(nullptr);
  EXPECT_EQ(Graphic.ChipSet, nullptr);
  EXPECT_EQ(Graphic.LoadedName, "");
}
