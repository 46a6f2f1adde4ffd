/*
 * Turns map tile ids into squares of a tileset sheet counted in 8-pixel cells. SetChipSet leads
 * through LoadGraphic to Analyse, which records for each tile where its picture lies and whether
 * it is opaque or transparent. Autotiles are put together from four quarters, whose cells come
 * from shape tables built once and shared by all objects. DrawTile picks the quarters or the whole
 * cell for an id and a frame counter; it needs a chipset to have been set, as it reads the
 * animation settings from it.
 */
#include "graphics/GR_ChipSet.h"

#include "data/QD_ChipSet.h"
#include "data/RuntimeData.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

constexpr int CellSize = 8;

// Base cells of tile indices 0..17: water, the three animated tiles, the terrain autotiles.
// clang-format off
constexpr std::array<TSheetCell, 18> BaseCells{{
    {0, 0}, {0, 0}, {0, 0}, {6, 8}, {8, 8}, {10, 8},
    {0, 16}, {6, 16}, {0, 24}, {6, 24}, {12, 0}, {18, 0},
    {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}}};
// clang-format on

[[noreturn]] void AssertionFailed() {
  throw Exception("Assertion failed (GR_ChipSet)");
}

// The bits follow the quarter order top-left, top-right, bottom-left, bottom-right, so quarter q
// has the bit 1 << q.
enum : int { cornerTopLeft = 1, cornerTopRight = 2, cornerBottomLeft = 4, cornerBottomRight = 8 };
enum : int { sideLeft = 1, sideTop = 2, sideRight = 4, sideBottom = 8 };

// The closed sides and the inner corners (as corner bits) of shapes 0..48.
void ShapeSides(int shape, int& sides, int& corners) {
  static constexpr int sideGroups[4] = {sideLeft, sideTop, sideRight, sideBottom};
  // Within each one-side group, the two bits of (s - first) name these corners.
  static constexpr int groupCorners[4][2] = {{cornerTopRight, cornerBottomRight},
                                             {cornerBottomRight, cornerBottomLeft},
                                             {cornerBottomLeft, cornerTopLeft},
                                             {cornerTopLeft, cornerTopRight}};
  sides = 0;
  corners = 0;
  if (shape < 16) {
    if (shape & 1) corners |= cornerTopLeft;
    if (shape & 2) corners |= cornerTopRight;
    // Shape numbers count the corners clockwise while the corner bits run in reading order, so the
    // number can't be used as the mask: shape 4 gives cornerBottomRight, which is 8.
    if (shape & 4) corners |= cornerBottomRight;
    if (shape & 8) corners |= cornerBottomLeft;
  } else if (shape < 32) {
    // Shape 22 is group 1 with bits 2: the top side is closed and the bottom-left corner is set.
    const int group = (shape - 16) / 4, bits = (shape - 16) % 4;
    sides = sideGroups[group];
    if (bits & 1) corners |= groupCorners[group][0];
    if (bits & 2) corners |= groupCorners[group][1];
  } else if (shape < 47) {
    // Shapes 32..46: sides and corners. 47 and 48 are shape 0.
    static constexpr int more[15][2] = {{sideLeft | sideRight, 0},
                                        {sideTop | sideBottom, 0},
                                        {sideTop | sideLeft, 0},
                                        {sideTop | sideLeft, cornerBottomRight},
                                        {sideTop | sideRight, 0},
                                        {sideTop | sideRight, cornerBottomLeft},
                                        {sideBottom | sideRight, 0},
                                        {sideBottom | sideRight, cornerTopLeft},
                                        {sideBottom | sideLeft, 0},
                                        {sideBottom | sideLeft, cornerTopRight},
                                        {sideTop | sideLeft | sideRight, 0},
                                        {sideTop | sideLeft | sideBottom, 0},
                                        {sideLeft | sideBottom | sideRight, 0},
                                        {sideTop | sideRight | sideBottom, 0},
                                        {sideLeft | sideTop | sideRight | sideBottom, 0}};
    sides = more[shape - 32][0];
    corners = more[shape - 32][1];
  }
}

TSheetCell Cell(int x, int y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

int QuarterCorner(int hx, int hy) {
  return hy == 0 ? (hx == 0 ? cornerTopLeft : cornerTopRight)
                 : (hx == 0 ? cornerBottomLeft : cornerBottomRight);
}

// Cells are relative to a block 6 cells wide and 8 high: the shape 49 picture at its top left, the
// inner corners at column 4, and from row 2 on a frame of 3 x 3 tiles.
TSheetCell TerrainQuarter(int shape, int hx, int hy) {
  if (shape == 49) return Cell(hx, hy);
  int sides, corners;
  ShapeSides(shape, sides, corners);
  // No shape sets an inner corner on a quarter that touches one of its closed sides, so testing
  // corners before sides loses no edge.
  if (corners & QuarterCorner(hx, hy)) return Cell(4 + hx, hy);
  // Frame column 0 left, 1 centre, 2 right; a quarter between two closed sides takes its own.
  auto frameIndex = [](bool low, bool high, int half) {
    if (low && high) return half == 0 ? 0 : 2;
    return low ? 0 : high ? 2 : 1;
  };
  // Shape 32, closed left and right, takes its upper left quarter from cell (0, 4) and its upper
  // right one from (5, 4), so both edges fit into one tile.
  const int c = frameIndex(sides & sideLeft, sides & sideRight, hx);
  const int r = frameIndex(sides & sideTop, sides & sideBottom, hy);
  return Cell(2 * c + hx, 2 + 2 * r + hy);
}

// Kinds 0 and 2 share the edge pieces at column 0 and kind 1 has its own at column 6. Kind 2 has
// its own open water at row 14 and its own shape 49 picture at row 12. These are the cells of the
// first animation frame; DrawTile adds the shift for later ones.
TSheetCell WaterQuarter(int kind, int shape, int hx, int hy) {
  const int edgeColumn = kind == 1 ? 6 : 0;
  if (shape == 49) return kind == 2 ? Cell(hx, 12 + hy) : Cell(edgeColumn + hx, hy);
  int sides, corners;
  ShapeSides(shape, sides, corners);
  // A quarter looks only at the two sides it touches. With the left side closed (shape 16), the
  // top-left quarter of kind 0 takes piece 1, cell (0, 2), and the top-right one open water, cell
  // (1, 8).
  const bool horizontal = sides & (hx == 0 ? sideLeft : sideRight);
  const bool vertical = sides & (hy == 0 ? sideTop : sideBottom);
  int piece;
  if (horizontal && vertical)
    piece = 0;
  else if (horizontal)
    piece = 1;
  else if (vertical)
    piece = 2;
  else if (corners & QuarterCorner(hx, hy))
    piece = 3;
  else
    return Cell(hx, (kind == 2 ? 14 : 8) + hy);
  return Cell(edgeColumn + hx, 2 * piece + hy);
}

using TShapeTable = std::array<TQuarterCells, 50>;

std::array<TShapeTable, 4> BuildQuarterTables() {
  std::array<TShapeTable, 4> tables{};
  for (int t = 0; t < 4; ++t)
    for (int s = 0; s < 50; ++s)
      for (int q = 0; q < 4; ++q) {
        const int hx = q % 2, hy = q / 2;
        tables[t][s][q] = t == qtTerrain ? TerrainQuarter(s, hx, hy) : WaterQuarter(t, s, hx, hy);
      }
  return tables;
}

const std::array<TShapeTable, 4>& QuarterTables() {
  // Built on the first call and kept for the rest of the program, so the references handed out
  // stay valid.
  static const std::array<TShapeTable, 4> tables = BuildQuarterTables();
  return tables;
}

TPlatformRect PixelRect(int x, int y, int width, int height) {
  return {x, y, x + width, y + height};
}

TPlatformRect CellRect(TSheetCell cell, int cells) {
  return PixelRect(cell.X * CellSize, cell.Y * CellSize, cells * CellSize, cells * CellSize);
}

// A square of cells drawn as a square of the given side: at its own size (the field's tiles) a
// plain draw, as the stretching one would draw it.
void DrawSquare(TVistrelBoard& board, int x, int y, int side, TVistrelSheet& sheet, TSheetCell cell,
                int cells) {
  if (side == cells * CellSize)
    board.Draw(x, y, sheet, CellRect(cell, cells));
  else
    board.StretchDraw(PixelRect(x, y, side, side), sheet, CellRect(cell, cells));
}

// Six tiles make a row and 16 rows a block 12 cells wide, the first block at column 24. Index 18
// lies at cell (24, 0) and index 114, the first of the second block, at (36, 0).
TSheetCell LowerTileCell(int i) {
  return Cell((i - 18) / 96 * 12 + i % 6 * 2 + 24, (i - 18) % 96 / 6 * 2);
}

// Adding 48 starts the upper tiles halfway down the block in which the lower ones end: index 0
// lies at cell (36, 16), index 48 at (48, 0) and index 143 at (58, 30).
TSheetCell UpperTileCell(int i) {
  return Cell((i + 48) / 96 * 12 + i % 6 * 2 + 36, (i + 48) % 96 / 6 * 2);
}

// A modulo that stays non-negative for a counter that has wrapped below zero.
int Mod(int32_t value, int divisor) {
  // For value -1 and divisor 4 the first remainder is -1, and adding 4 makes it 3.
  return (value % divisor + divisor) % divisor;
}

} // namespace

// A shape outside 0..49 takes the nearest valid one; the table is not checked and must be one of
// the four.
const TQuarterCells& GetShapeQuarters(TQuarterTable table, int shape) {
  return QuarterTables()[static_cast<size_t>(table)][static_cast<size_t>(std::clamp(shape, 0, 49))];
}

TQorChipSetGraphic::TQorChipSetGraphic() {
  // 60 x 32 cells, which the last upper tile, two cells wide at (58, 30), just fills.
  Sheet.SetSize(480, 256);
  // The whole map is drawn from it every frame.
  Sheet.KeepColours = true;
}

// The chipset is kept as a plain pointer and read at each DrawTile, so it must outlive its use
// here. Null gives an empty name, which clears the sheet.
void TQorChipSetGraphic::SetChipSet(TQorChipSetItem* chipSet) {
  ChipSet = chipSet;
  LoadGraphic(chipSet ? chipSet->GraphicName : std::string());
}

void TQorChipSetGraphic::LoadGraphic(const std::string& name) {
  if (name == LoadedName) return;
  // The name is noted before the load, so a file that failed is not tried again until another name
  // has been set.
  LoadedName = name;
  Sheet.Clear();
  // The tables describe the cleared sheet should the load fail.
  Analyse();
  if (name.empty()) return;
  try {
    const std::string fileName = FindResourceFile(name, "ChipSet", ImageExtensions);
    if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
    Sheet.LoadFromFile(fileName, true);
  } catch (...) {
    // Drops whatever a broken load left behind, so that the sheet agrees with the tables made
    // above.
    Sheet.Clear();
    throw;
  }
  Analyse();
}

void TQorChipSetGraphic::Analyse() {
  // The two areas cover the pictures of all three water kinds and their frames, so the kinds share
  // one answer.
  const bool waterOpaque =
      Sheet.IsAreaOpaque(PixelRect(0, 0, 96, 64)) && Sheet.IsAreaOpaque(PixelRect(0, 64, 48, 64));
  for (int i = 0; i < 18; ++i) {
    TLowerTileInfo& tile = LowerTiles[static_cast<size_t>(i)];
    const TSheetCell base = BaseCells[static_cast<size_t>(i)];
    tile.SourceCell = base;
    tile.AllTransparent = false;
    if (i < 3) {
      tile.AutoTileLink = 0;
      tile.AllOpaque = waterOpaque;
    } else if (i < 6) {
      tile.AutoTileLink = 0;
      // The four frames of an animated tile lie one below the other, and the tile counts as opaque
      // only when all of them are.
      tile.AllOpaque = Sheet.IsAreaOpaque(PixelRect(base.X * CellSize, base.Y * CellSize, 16, 64));
    } else {
      const TPlatformRect joinPicture =
          PixelRect(base.X * CellSize + 16, base.Y * CellSize, 16, 16);
      // The link is the lowest autotile whose shape 49 picture equals this tile's join picture,
      // the square right of its own shape 49 picture. Without a match it stays -1, while water and
      // animated tiles hold 0.
      tile.AutoTileLink = -1;
      for (int j = 6; j < 18; ++j)
        if (Sheet.IsSameArea(joinPicture, CellRect(BaseCells[static_cast<size_t>(j)], 2))) {
          tile.AutoTileLink = j;
          break;
        }
      // The whole block is tested, so a single transparent pixel in it makes every shape of the
      // terrain count as not opaque.
      tile.AllOpaque = Sheet.IsAreaOpaque(PixelRect(base.X * CellSize, base.Y * CellSize, 48, 64));
    }
  }
  for (int i = 18; i < LowerTileCount; ++i) {
    TLowerTileInfo& tile = LowerTiles[static_cast<size_t>(i)];
    tile.SourceCell = LowerTileCell(i);
    tile.AutoTileLink = 0;
    tile.AllTransparent = Sheet.IsAreaTransparent(CellRect(tile.SourceCell, 2));
    tile.AllOpaque = Sheet.IsAreaOpaque(CellRect(tile.SourceCell, 2));
  }
  for (int i = 0; i < UpperTileCount; ++i) {
    TUpperTileInfo& tile = UpperTiles[static_cast<size_t>(i)];
    tile.SourceCell = UpperTileCell(i);
    tile.AllTransparent = Sheet.IsAreaTransparent(CellRect(tile.SourceCell, 2));
  }
}

void TQorChipSetGraphic::SetTransparencyLevel(int level) {
  // Level 3 gives 165, and from level 9 on the result is 0. The product is taken in 64 bits so
  // that a huge level can't overflow.
  Sheet.Opacity = static_cast<int>(std::clamp<int64_t>(255 - 30 * int64_t{level}, 0, 255));
}

bool TQorChipSetGraphic::IsTileOpaque(int32_t tileId) const {
  if (tileId >= 100000) return false;
  // These ranges lie past the last animated tile and the last terrain; DrawTile draws nothing for
  // them.
  if ((tileId >= 3150 && tileId < 4000) || (tileId >= 4600 && tileId < 5000)) return false;
  const int index = TQorChipSetItem::TileIndexOf(tileId);
  // Keeps a negative id, one from 10000 to 99999 or an index past the table from reaching the
  // array: it raises instead.
  if (tileId < 0 || tileId >= 10000 || index >= LowerTileCount) AssertionFailed();
  return LowerTiles[static_cast<size_t>(index)].AllOpaque;
}

int32_t TQorChipSetGraphic::GetAutoTileLink(int index) const {
  if (index < 0 || index > 17) return -1;
  return LowerTiles[static_cast<size_t>(index)].AutoTileLink;
}

void TQorChipSetGraphic::DrawCell(TVistrelBoard& board, int x, int y, int size, TSheetCell cell) {
  DrawSquare(board, x, y, size, Sheet, cell, 2);
}

void TQorChipSetGraphic::DrawQuarters(TVistrelBoard& board, int x, int y, int size,
                                      const TCellNumbers& columns, const TCellNumbers& rows) {
  // An odd size is rounded down, as each quarter gets the same whole number of pixels: 15 fills
  // 14.
  const int q = size / 2;
  const int left = columns[0], top = rows[0];
  // Quarters that are neighbours in the sheet just as in the tile make up one picture, so a single
  // draw does for all four.
  if (columns[1] == left + 1 && rows[1] == top && columns[2] == left && rows[2] == top + 1 &&
      columns[3] == left + 1 && rows[3] == top + 1) {
    DrawSquare(board, x, y, 2 * q, Sheet, Cell(left, top), 2);
    return;
  }
  // At the map's own size the four quarters need no scaling and go to the board in one call.
  if (q == CellSize) {
    std::array<TPlatformRect, 4> quarters;
    for (size_t i = 0; i < 4; ++i)
      quarters[i] = PixelRect(columns[i] * CellSize, rows[i] * CellSize, CellSize, CellSize);
    board.DrawQuarters(x, y, Sheet, quarters);
    return;
  }
  for (size_t i = 0; i < 4; ++i)
    DrawSquare(board, x + int(i % 2) * q, y + int(i / 2) * q, q, Sheet, Cell(columns[i], rows[i]),
               1);
}

void TQorChipSetGraphic::DrawTile(TVistrelBoard& board, int x, int y, int size, int32_t tileId,
                                  int32_t counter) {
  if (tileId < 0 || !ChipSet) AssertionFailed();
  if (tileId < 3000) {
    // Id 1234 is kind 1 with edges 4 and shape 34. Each of the low four edge bits replaces one
    // quarter, here bit 2 the bottom-left one, with the border picture.
    const int kind = tileId / 1000, edges = tileId % 1000 / 50;
    const TQuarterCells& shape = QuarterTables()[static_cast<size_t>(kind)][tileId % 50];
    const int32_t t = ChipSet->AnimationSpeed != 0 ? counter / 12 : counter / 24;
    static constexpr int pingPong[4] = {0, 1, 2, 1};
    // At step 5 the three-frame cycle shows frame 2 and the back-and-forth one frame 1.
    const int frame = ChipSet->AnimationType != 0 ? Mod(t, 3) : pingPong[Mod(t, 4)];
    TCellNumbers columns, rows;
    for (size_t b = 0; b < 4; ++b) {
      const bool border = edges & (1 << b);
      // Each frame lies two cells right of the one before, for border and shape quarters alike.
      columns[b] = (border ? int(b % 2) : shape[b].X) + 2 * frame;
      rows[b] = border ? (kind == 2 ? 12 : 10) + int(b / 2) : shape[b].Y;
    }
    DrawQuarters(board, x, y, size, columns, rows);
  } else if (tileId < 4000) {
    if (tileId >= 3150) return;
    const TSheetCell base = BaseCells[static_cast<size_t>((tileId - 3000) / 50 + 3)];
    // The frame changes every 6 counts and lies two cells further down: counter 20 gives frame 3,
    // six cells below the base.
    DrawCell(board, x, y, size, Cell(base.X, base.Y + 2 * Mod(counter / 6, 4)));
  } else if (tileId < 5000) {
    if (tileId >= 4600) return;
    // Id 4130 gives base cell 8, the third terrain, and shape 30.
    const TSheetCell base = BaseCells[static_cast<size_t>((tileId - 4000) / 50 + 6)];
    const TQuarterCells& shape = QuarterTables()[qtTerrain][tileId % 50];
    TCellNumbers columns, rows;
    for (size_t b = 0; b < 4; ++b) {
      columns[b] = shape[b].X + base.X;
      rows[b] = shape[b].Y + base.Y;
    }
    DrawQuarters(board, x, y, size, columns, rows);
  } else if (tileId < 10000) {
    // Ids 5000..5143 map to indices 18..161; a higher one raises.
    const int index = tileId - 5000 + 18;
    if (index >= LowerTileCount) AssertionFailed();
    const TLowerTileInfo& tile = LowerTiles[static_cast<size_t>(index)];
    // Skipping an empty tile changes nothing only while the sheet is drawn with transparency;
    // without it the tile's pixels still have to be drawn.
    if (tile.AllTransparent && Sheet.Transparent) return;
    DrawCell(board, x, y, size, tile.SourceCell);
  } else if (tileId < 20000) {
    // Ids above 10143 show the last upper tile, and ids from 20000 on draw nothing.
    const TUpperTileInfo& tile = UpperTiles[static_cast<size_t>(std::min(tileId - 10000, 143))];
    if (tile.AllTransparent && Sheet.Transparent) return;
    DrawCell(board, x, y, size, tile.SourceCell);
  }
}
