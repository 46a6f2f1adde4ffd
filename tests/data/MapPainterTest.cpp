#include "data/MapEditUtils.h"
#include "data/QD_Map.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AutoTileShape, EveryMaskFallsOnItsCanonicalShape) {
  for (int s = 0; s < 47; ++s) {
    int mask = AutoTileMaskOf(s);
    EXPECT_EQ(CanonicalAutoTileMask(mask), mask) << s;
    EXPECT_EQ(AutoTileShapeOf(mask), s);
  }
  for (int s : {47, 48, 49, -1, 50}) EXPECT_EQ(AutoTileMaskOf(s), 0) << s;
  // All 256 masks land on one of the 47 shapes.
  for (int mask = 0; mask < 256; ++mask)
    EXPECT_EQ(AutoTileMaskOf(AutoTileShapeOf(mask)), CanonicalAutoTileMask(mask)) << mask;
}

TEST(AutoTileShape, TellingMasks) {
  const int cases[][2] = {
      {0, 0},
      {MaskAboveLeft, 1},
      {MaskAboveLeft | MaskBelowLeft | MaskAboveRight | MaskBelowRight, 15},
      // A closed side hides its corners.
      {MaskLeft, 16},
      {MaskLeft | MaskAboveLeft | MaskBelowLeft, 16},
      {MaskLeft | MaskAboveRight, 17},
      {MaskAbove, 20},
      {MaskRight, 24},
      {MaskBelow, 28},
      {MaskLeft | MaskRight, 32},
      {MaskAbove | MaskBelow, 33},
      {MaskAbove | MaskLeft, 34},
      {MaskAbove | MaskLeft | MaskBelowRight, 35},
      {MaskAbove | MaskLeft | MaskRight, 42},
      {0xff, 46},
      {0x1ff, 46},
  };
  for (const auto& c : cases) EXPECT_EQ(AutoTileShapeOf(c[0]), c[1]) << c[0];
}

// A plan drawn as text, '#' for set cells.
TDungeonPlan PlanOf(const std::vector<std::string>& rows) {
  TDungeonPlan plan(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 0);
  for (int32_t y = 0; y < plan.Height; ++y)
    for (int32_t x = 0; x < plan.Width; ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') plan.Set(x, y, 9);
  return plan;
}

std::vector<std::string> RowsOf(const TDungeonPlan& plan) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < plan.Height; ++y) {
    rows.emplace_back();
    for (int32_t x = 0; x < plan.Width; ++x) rows.back() += plan.IsSet(x, y) ? '#' : '.';
  }
  return rows;
}

TEST(DungeonPlan, CellsOutsideReadEmptyAndIgnoreWrites) {
  TDungeonPlan rooms(3, 2, 32767);
  rooms.Set(-1, 0, 5);
  rooms.Set(3, 1, 5);
  rooms.Set(0, 2, 5);
  SetCellIfInside(rooms, 2, 1, 7);
  SetCellIfInside(rooms, 2, -1, 7);
  EXPECT_EQ(rooms.Get(2, 1), 7);
  EXPECT_EQ(rooms.Get(-1, 0), 32767);
  EXPECT_FALSE(rooms.IsSet(3, 1));
  int set = 0;
  for (int16_t c : rooms.Cells) set += c != 32767;
  EXPECT_EQ(set, 1);
  EXPECT_TRUE(TDungeonPlan(-4, 3, 0).Cells.empty());
}

TEST(DungeonPlan, WalksStopBeforeASetCellOrTheEdge) {
  TDungeonPlan plan = PlanOf({"......#."});
  EXPECT_FALSE(WalkRow(plan, 0, 3, 0, 9)); // the end is not included
  EXPECT_EQ(RowsOf(plan)[0], "###...#.");
  EXPECT_TRUE(WalkRow(plan, 3, 8, 0, 9));
  EXPECT_EQ(RowsOf(plan)[0], "#######.");
  EXPECT_TRUE(WalkRow(plan, 7, 10, 0, 9)); // leaves the plan
  EXPECT_EQ(RowsOf(plan)[0], "########");
  plan.Set(4, 0, 0);
  EXPECT_FALSE(WalkRow(plan, 4, 4, 0, 9)); // an empty run
  EXPECT_TRUE(WalkRow(plan, 4, 2, 0, 9));  // leftward
  EXPECT_EQ(RowsOf(plan)[0], "########");

  TDungeonPlan column = PlanOf({".", ".", ".", "#", "."});
  EXPECT_TRUE(WalkColumn(column, 0, 2, -3, 9)); // upward, meets the top edge
  EXPECT_TRUE(WalkColumn(column, 0, 4, 0, 9));
  EXPECT_EQ(RowsOf(column), (std::vector<std::string>{"#", "#", "#", "#", "#"}));
}

TEST(DungeonPlan, RandomWalkRunsUntilItMeetsThePassages) {
  const std::vector<std::string> ring = {
      "#################", "#...............#", "#...............#",
      "#...............#", "#...............#", "#...............#",
      "#...............#", "#...............#", "#################"};
  int started = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    RandSeed(seed);
    int first = R(8);
    RandSeed(seed);
    TDungeonPlan plan = PlanOf(ring);
    RandomWalk(plan, 1, 4, HeadRight, 3, 4, 9);
    std::vector<std::string> rows = RowsOf(plan);
    // The first heading must be the start heading (draws 1 and 4..7); 3 is straight back and
    // turns to 0 (up).
    if (first != HeadRight && first < 4) {
      EXPECT_EQ(rows, ring);
      continue;
    }
    ++started;
    ASSERT_EQ(rows[4][1], '#');
    // The passage is a chain of straight runs from the start, all inside the ring.
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x)
        if (rows[y][x] == '#' && ring[y][x] == '.') {
          bool inRow = y == 4 || (x - 1) % 4 == 0;
          EXPECT_TRUE(inRow || (y - 1) % 3 == 0) << x << "," << y;
        }
  }
  EXPECT_GT(started, 10);
}

// A layer of its own, every cell the given tile.
struct TPainterLayer {
  TPainterLayer(int32_t width, int32_t height, TTileId tile) {
    Layer.Resize(width, height);
    std::fill(Layer.Cells.begin(), Layer.Cells.end(), tile);
  }
  TQorMap Map{1};
  TQorMapLayer Layer{&Map, 0};
};

// Links kind 7 to kind 6.
class TLinkingGraphic : public TMapChipSetGraphic {
public:
  void SetChipSet(TQorChipSetItem*) override {}
  int32_t GetAutoTileLink(int index) const override {
    if (index < 0 || index > 17) return -1;
    return index == 7 ? 6 : index < 6 ? 0 : -1;
  }
};

TEST(MapPainter, TerrainShapesFollowTheNeighbours) {
  TPainterLayer p(3, 3, 4000);
  p.Layer.UpdateAutoTile(1, 1, 0xff, 4000);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4000); // every neighbour of its own kind
  p.Layer.SetTile(0, 1, 5000);
  p.Layer.UpdateAutoTile(1, 1, 0xff, 4000);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4016); // only the left one differs: mask 25
  // Bits outside the mask keep the shape the tile id gives.
  p.Layer.SetTile(0, 1, 4000);
  p.Layer.UpdateAutoTile(1, 1, MaskAbove, 4016);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4016);
  p.Layer.UpdateAutoTile(1, 1, MaskLeft | MaskAboveLeft | MaskBelowLeft, 4016);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4000);
  // The corner cell: outside counts as its own kind; shape 49 stands for shape 0.
  p.Layer.SetTile(1, 1, 4100);
  p.Layer.UpdateAutoTile(0, 0, 0xff, 4049);
  EXPECT_EQ(p.Layer.GetTile(0, 0), 4000 + AutoTileShapeOf(MaskBelowRight));
  // A lower tile has no shapes; outside the layer nothing happens.
  p.Layer.UpdateAutoTile(2, 2, 0xff, 5007);
  EXPECT_EQ(p.Layer.GetTile(2, 2), 5007);
  p.Layer.UpdateAutoTile(3, 0, 0xff, 4000);
  p.Layer.UpdateAutoTile(0, -1, 0xff, 4000);
  EXPECT_EQ(p.Layer.Cells.size(), 9u);
}

TEST(MapPainter, LinkedKindsAndWaterKindsJoin) {
  TPainterLayer p(3, 3, 4000);
  p.Layer.SetTile(2, 1, 4050); // kind 7 to the right
  p.Layer.UpdateAutoTile(1, 1, 0xff, 4000);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4024);
  TLinkingGraphic linking;
  p.Map.ChipSetGraphic = &linking;
  p.Layer.UpdateAutoTile(1, 1, 0xff, 4000);
  EXPECT_EQ(p.Layer.GetTile(1, 1), 4000);
  // Kind 6 is not linked to kind 7: the link goes one way.
  p.Layer.UpdateAutoTile(2, 1, 0xff, 4050);
  EXPECT_EQ(p.Layer.GetTile(2, 1), 4050 + AutoTileShapeOf(MaskAbove | MaskLeft | MaskBelow));

  // Water and the animated tiles never close a side against each other.
  TPainterLayer w(3, 3, 3050);
  w.Layer.UpdateAutoTile(1, 1, 0xff, 1000);
  EXPECT_EQ(w.Layer.GetTile(1, 1), 1000);
}

TEST(MapPainter, WaterEdgesFaceTheOtherDepth) {
  // 3 x 3 cells row by row: 'a', 'b' shallow water A and B, 'c' deep water, 't' terrain.
  const std::pair<const char*, int32_t> cases[] = {
      {"cca"
       "cab"
       "aaa",
       50}, // the above-left quarter faces deep water
      {"tca"
       "cab"
       "aaa",
       1}, // a terrain corner there: an inner corner instead
      {"ccc"
       "cac"
       "ccc",
       750},
      {"bcb"
       "bbb"
       "bcb",
       1000}, // deep water above and below: no quarter has both of its sides on it
      {"ccc"
       "ccb"
       "cbb",
       2400}, // deep water: the below-right quarter faces shallow water
      {"ccc"
       "ccc"
       "ccc",
       2000},
  };
  for (const auto& [cells, expected] : cases) {
    SCOPED_TRACE(cells);
    TPainterLayer p(3, 3, 0);
    for (int i = 0; i < 9; ++i) {
      const char c = cells[i];
      p.Layer.SetTile(i % 3, i / 3, c == 'a' ? 0 : c == 'b' ? 1000 : c == 'c' ? 2000 : 4000);
    }
    p.Layer.UpdateAutoTile(1, 1, 0xff, p.Layer.GetTile(1, 1));
    EXPECT_EQ(p.Layer.GetTile(1, 1), expected);
  }
  // Deep water at the layer's edge meets the outside as shallow water.
  TPainterLayer edge(1, 1, 2000);
  edge.Layer.UpdateAutoTile(0, 0, 0xff, 2000);
  EXPECT_EQ(edge.Layer.GetTile(0, 0), 2750);
}

TEST(MapPainter, PaintTileReshapesTheNeighbours) {
  TPainterLayer p(5, 3, 4000);
  p.Layer.PenTile = 5000;
  p.Layer.PaintTile(2, 1);
  const int32_t expected[3][5] = {
      {4000, 4000 + AutoTileShapeOf(MaskBelowRight), 4000 + AutoTileShapeOf(MaskBelow),
       4000 + AutoTileShapeOf(MaskBelowLeft), 4000},
      {4000, 4000 + AutoTileShapeOf(MaskRight), 5000, 4000 + AutoTileShapeOf(MaskLeft), 4000},
      {4000, 4000 + AutoTileShapeOf(MaskAboveRight), 4000 + AutoTileShapeOf(MaskAbove),
       4000 + AutoTileShapeOf(MaskAboveLeft), 4000},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(p.Layer.GetTile(x, y), expected[y][x]) << x << "," << y;
}

TEST(MapPainter, PaintingTheFirstColumnOfALoopingLayerReshapesTheLast) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    TPainterLayer p(5, 3, 4000);
    p.Layer.WrapX = wrap;
    p.Layer.PenTile = 5000;
    p.Layer.PaintTile(0, 1);
    EXPECT_EQ(p.Layer.GetTile(4, 0), wrap ? 4000 + AutoTileShapeOf(MaskBelowRight) : 4000);
    EXPECT_EQ(p.Layer.GetTile(4, 1), wrap ? 4000 + AutoTileShapeOf(MaskRight) : 4000);
    EXPECT_EQ(p.Layer.GetTile(4, 2), wrap ? 4000 + AutoTileShapeOf(MaskAboveRight) : 4000);
    EXPECT_EQ(p.Layer.GetTile(1, 1), 4000 + AutoTileShapeOf(MaskLeft));
    // A position outside is wrapped in as well.
    p.Layer.PenTile = 5001;
    p.Layer.PaintTile(10, 1);
    EXPECT_EQ(p.Layer.GetTile(0, 1), wrap ? 5001 : 5000);
  }
}

} // namespace
