/*
 * Generates dungeons from fixed random seeds and checks the rules that the layers have to keep,
 * with one picture compared in full. The waypoints, which are events, the party, vehicles on this
 * map and random points, have to end up on floor in the checked maps. GenerateLower runs the lower
 * layer alone with the test's own tile list, while Map.GenerateDungeon takes its tiles from
 * Map.GeneratorTiles and handles both layers. The seed is set before each run, as the results
 * depend on the order of the draws.
 */
#include "data/MapEditUtils.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <queue>
#include <string>
#include <vector>

namespace {

// Fill is a terrain autotile, so its shapes show; the rest are plain tiles.
constexpr std::array<TTileId, 18> Tiles = {4000,  5001,  5002,  5003,  5004,  5005,
                                           10001, 10002, 10003, 10004, 10005, 10006,
                                           10007, 10008, 10009, 10010, 10011, 10012};
// These repeat Tiles[0] to Tiles[5] and have to change with them. Picture also needs Face to
// DecorB to stay consecutive.
constexpr int32_t Fill = 4000, Face = 5001, UpperFace = 5002, Floor = 5003, DecorA = 5004,
                  DecorB = 5005;

// An autotile kind covers 50 ids. The shape is added to Fill, so 4000 to 4049 all count as fill.
bool IsFill(int32_t id) {
  return id >= Fill && id < Fill + 50;
}
bool IsFloor(int32_t id) {
  return id == Floor || id == DecorA || id == DecorB;
}

// The lower layer as text: '#' fill, '=' wall face, '-' upper wall face, '.' floor, 'a' and
// 'b' decorations; upper-layer objects over it as 'A', 'B', 'C'.
std::vector<std::string> Picture(const TQorMap& map) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < map.LowerLayer.Height; ++y) {
    rows.emplace_back();
    for (int32_t x = 0; x < map.LowerLayer.Width; ++x) {
      int32_t lower = map.LowerLayer.GetTile(x, y), upper = map.UpperLayer.GetTile(x, y);
      // Stays in the picture for any tile outside the test's set, which makes a stray id visible
      // in a comparison.
      char c = '?';
      // An object hides the floor below it. Each object has four ids, so 10006 gives (10006 -
      // 10001) / 4 = 1, a B.
      if (upper > EmptyUpperTile && upper <= 10012)
        c = "ABC"[(upper - 10001) / 4];
      else if (IsFill(lower))
        c = '#';
      else if (lower >= Face && lower <= DecorB)
        c = "=-.ab"[lower - Face];
      rows.back() += c;
    }
  }
  return rows;
}

// The map has ID 1, which a vehicle's start position has to name to count as being on it. Each
// test begins with a new map of 20 x 15.
class Dungeon : public ::testing::Test {
protected:
  void SetUp() override { Size(20, 15); }

  void Size(int32_t width, int32_t height) {
    Map.Width = width;
    Map.Height = height;
    Map.LowerLayer.Resize(width, height);
    Map.UpperLayer.Resize(width, height);
  }

  void AddEvent(int32_t x, int32_t y) {
    TQorEventItem* event = Map.Events.Append();
    event->X = x;
    event->Y = y;
  }

  // Builds the lower layer alone and answers its waypoints: the lower call's first draws.
  std::vector<TDungeonPoint> GenerateLower(uint32_t seed, int32_t partyX, int32_t partyY) {
    std::array<TTileId, 18> lower{};
    std::copy_n(Tiles.begin(), 6, lower.begin());
    RandSeed(seed);
    Map.LowerLayer.GenerateDungeon(false, Map.GeneratorMode, partyX, partyY, Map.Events, &Tree,
                                   lower);
    // Back to the same seed: MakeWaypoints then repeats the draws that the generator began with
    // and gives the same points. A draw added ahead of the waypoints in the generator would make
    // this list differ from the points really used.
    RandSeed(seed);
    return Map.LowerLayer.MakeWaypoints(partyX, partyY, Map.Events, &Tree);
  }

  // The cells 4-connected to (x, y) over floor tiles.
  std::vector<bool> Reachable(int32_t x, int32_t y) const {
    const TQorMapLayer& layer = Map.LowerLayer;
    std::vector<bool> seen(layer.Cells.size());
    std::queue<TDungeonPoint> todo;
    auto visit = [&](int32_t vx, int32_t vy) {
      // Has to come before the index is used, because neighbours outside the layer are asked for
      // too. With a width of 20, (-1, 3) would give index 59, the last cell of row 2.
      if (!IsFloor(layer.GetTile(vx, vy))) return;
      size_t i = static_cast<size_t>(vx + vy * layer.Width);
      if (seen[i]) return;
      // Marked when queued and not when taken out, so a cell enters the queue only once.
      seen[i] = true;
      todo.push({vx, vy});
    };
    visit(x, y);
    while (!todo.empty()) {
      TDungeonPoint p = todo.front();
      todo.pop();
      visit(p.X - 1, p.Y);
      visit(p.X + 1, p.Y);
      visit(p.X, p.Y - 1);
      visit(p.X, p.Y + 1);
    }
    return seen;
  }

  int Count(const TQorMapLayer& layer, int32_t tile) const {
    return static_cast<int>(std::count(layer.Cells.begin(), layer.Cells.end(), tile));
  }

  TQorMap Map{1};
  TQorMapTree Tree;
};

TEST_F(Dungeon, WaypointsAreEventsPartyVehiclesAndRandomPoints) {
  struct TCase {
    int32_t Width, Height, Events;
    size_t Count;
  };
  // Without party or vehicles the count is the events plus the random points: 5 random ones for
  // 300 cells, 7 for 10000, and 8 - 1 = 7 for 7500.
  for (const TCase& c :
       {TCase{20, 15, 0, 5}, TCase{20, 15, 3, 8}, TCase{100, 100, 0, 7}, TCase{150, 50, 1, 8}}) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " " << c.Events);
    TQorMap map(1);
    map.LowerLayer.Resize(c.Width, c.Height);
    for (int e = 0; e < c.Events; ++e) map.Events.Append();
    RandSeed(1);
    EXPECT_EQ(map.LowerLayer.MakeWaypoints(-1, -1, map.Events, nullptr).size(), c.Count);
  }

  // Events on the edge move one cell in; the party and the vehicles do not.
  AddEvent(0, 5);
  AddEvent(19, 14);
  AddEvent(5, 0);
  // The three numbers are the map ID, x and y.
  Tree.StartPosition.Positions[TQorMapStartPosition::KindBoat] = {1, 7, 0};
  Tree.StartPosition.Positions[TQorMapStartPosition::KindShip] = {2, 8, 0};
  Tree.StartPosition.Positions[TQorMapStartPosition::KindAirship] = {1, 19, 1};
  RandSeed(3);
  std::vector<TDungeonPoint> points = Map.LowerLayer.MakeWaypoints(0, 0, Map.Events, &Tree);
  // Holds points by reference, so after the second MakeWaypoints call it searches the new list.
  auto has = [&](int32_t x, int32_t y) {
    return std::find(points.begin(), points.end(), TDungeonPoint{x, y}) != points.end();
  };
  // As many as with three events alone above. The party, the boat and the airship take the place
  // of random points, of which two are left: 3 + 3 + 2.
  ASSERT_EQ(points.size(), 8u);
  EXPECT_TRUE(has(1, 5));
  EXPECT_TRUE(has(18, 13));
  EXPECT_TRUE(has(5, 1));
  EXPECT_TRUE(has(0, 0));  // the party
  EXPECT_TRUE(has(7, 0));  // the boat starts on this map
  EXPECT_FALSE(has(8, 0)); // the ship on another
  EXPECT_TRUE(has(19, 1));
  // A position that does not fit is kept as its low 16 bits.
  Map.Events.Clear();
  AddEvent(-2, 70000);
  RandSeed(3);
  points = Map.LowerLayer.MakeWaypoints(-1, -1, Map.Events, nullptr);
  // Cut to 16 bits, -2 is 65534 and 70000 is 4464. Neither is moved back into the layer.
  EXPECT_TRUE(has(65534, 70000 - 65536));
}

TEST_F(Dungeon, EveryWaypointIsReachableOverFloor) {
  Size(40, 30);
  AddEvent(3, 4);
  AddEvent(30, 25);
  AddEvent(0, 12);
  for (int32_t mode = 0; mode < 4; ++mode)
    for (int32_t widen = 0; widen < 2; ++widen)
      for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << mode << " widen " << widen << " seed " << seed);
        Map.GeneratorMode = mode;
        Map.WidenPassages = widen;
        std::vector<TDungeonPoint> points = GenerateLower(seed, 20, 14);
        std::vector<bool> reached = Reachable(points[0].X, points[0].Y);
        for (const TDungeonPoint& p : points)
          EXPECT_TRUE(reached[static_cast<size_t>(p.X + p.Y * 40)]) << p.X << "," << p.Y;
        // The maze's walks may leave pieces apart; the other modes join every floor cell.
        if (mode != 2)
          for (size_t i = 0; i < reached.size(); ++i)
            if (IsFloor(Map.LowerLayer.Cells[i])) {
              EXPECT_TRUE(reached[i]) << i;
            }
      }
}

TEST_F(Dungeon, WallFacesStandUnderTheCeiling) {
  Size(30, 24);
  for (int twoRows = 0; twoRows < 2; ++twoRows)
    for (int32_t mode = 0; mode < 4; ++mode)
      for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message()
                     << "two rows " << twoRows << " mode " << mode << " seed " << seed);
        Map.TwoRowWalls = static_cast<uint8_t>(twoRows);
        Map.GeneratorMode = mode;
        GenerateLower(seed, 10, 10);
        const TQorMapLayer& layer = Map.LowerLayer;
        int faces = 0;
        for (int32_t y = 1; y < 24; ++y)
          for (int32_t x = 0; x < 30; ++x) {
            // Picks the floor cells whose upper neighbour is not floor, which is where a wall has
            // to show. Row 0 is left out because it has no row above it.
            if (!IsFloor(layer.GetTile(x, y)) || IsFloor(layer.GetTile(x, y - 1))) continue;
            ++faces;
            EXPECT_EQ(layer.GetTile(x, y - 1), Face) << x << "," << y;
            if (twoRows && y >= 2) {
              EXPECT_EQ(layer.GetTile(x, y - 2), UpperFace) << x << "," << y;
            }
          }
        EXPECT_GT(faces, 0);
        if (!twoRows) {
          EXPECT_EQ(Count(layer, UpperFace), 0);
        }
        // Faces only ever stand right above floor (or above another face).
        for (int32_t y = 0; y < 24; ++y)
          for (int32_t x = 0; x < 30; ++x) {
            // On the last row this asks below the layer, where there is no floor, so a face
            // standing there fails.
            int32_t below = layer.GetTile(x, y + 1);
            if (layer.GetTile(x, y) == Face) {
              EXPECT_TRUE(IsFloor(below)) << x << "," << y;
            }
            if (layer.GetTile(x, y) == UpperFace) {
              EXPECT_EQ(below, Face) << x << "," << y;
            }
          }
      }
}

TEST_F(Dungeon, TheFillIsShapedByItsNeighbours) {
  Size(30, 20);
  for (int32_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    Map.GeneratorMode = mode;
    GenerateLower(5, 15, 10);
    const TQorMapLayer& layer = Map.LowerLayer;
    int shaped = 0;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        int32_t id = layer.GetTile(x, y);
        if (!IsFill(id)) continue;
        int mask = 0;
        // One bit per neighbour, indexed by dy + 1 and dx + 1; the middle is 0 because a cell is
        // not its own neighbour.
        const int bits[3][3] = {{MaskAboveLeft, MaskAbove, MaskAboveRight},
                                {MaskLeft, 0, MaskRight},
                                {MaskBelowLeft, MaskBelow, MaskBelowRight}};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int32_t n = layer.GetTile(x + dx, y + dy);
            // A bit is set for each neighbour that is not fill, wall faces included. A negative id
            // stands for a cell outside the layer and counts as fill, so the map's edge adds no
            // bits.
            if (n >= 0 && !IsFill(n)) mask |= bits[dy + 1][dx + 1];
          }
        // The shape is the offset from Fill. A cell whose right neighbour alone is not fill has
        // the mask MaskRight and the id 4000 + AutoTileShapeOf(MaskRight).
        EXPECT_EQ(id - Fill, AutoTileShapeOf(mask)) << x << "," << y;
        shaped += id != Fill;
      }
    EXPECT_GT(shaped, 0);
  }
}

TEST_F(Dungeon, TheClearedBorderHoldsFloorOnlyOnWaypoints) {
  Size(24, 18);
  Map.GeneratorMode = 3;
  for (int clear = 0; clear < 2; ++clear) {
    SCOPED_TRACE(clear);
    Map.ClearBorder = static_cast<uint8_t>(clear);
    // The party stands on the left edge.
    GenerateLower(2, 0, 9);
    const TQorMapLayer& layer = Map.LowerLayer;
    int ringFloor = 0;
    for (int32_t y = 0; y < 18; ++y)
      for (int32_t x = 0; x < 24; ++x)
        if ((x == 0 || y == 0 || x == 23 || y == 17) && IsFloor(layer.GetTile(x, y))) {
          ++ringFloor;
          if (clear) {
            // The party's cell is not moved inward and stays floor, so with clearing it is the one
            // ring cell left and ringFloor ends at 1.
            EXPECT_TRUE(x == 0 && y == 9) << x << "," << y;
          }
        }
    EXPECT_TRUE(IsFloor(layer.GetTile(0, 9)));
    // Open floor reaches the right and bottom edges unless they are cleared.
    EXPECT_EQ(ringFloor > 1, clear == 0);
  }
}

TEST_F(Dungeon, OpenFloorStartsBelowTheWallRows) {
  Map.GeneratorMode = 3;
  for (int twoRows = 0; twoRows < 2; ++twoRows) {
    SCOPED_TRACE(twoRows);
    Map.TwoRowWalls = static_cast<uint8_t>(twoRows);
    // The cells around a waypoint on row 2 would be floor on row 1 too.
    for (const TDungeonPoint& p : GenerateLower(4, 10, 8)) ASSERT_NE(p.Y, 2);
    std::vector<std::string> rows = Picture(Map);
    const std::string faces(18, '='), upperFaces(18, '-');
    if (twoRows) {
      EXPECT_EQ(rows[0], "#" + upperFaces + "#");
      EXPECT_EQ(rows[1], "#" + faces + "#");
    } else {
      EXPECT_EQ(rows[0], "#" + faces + "#");
    }
    // One wall row puts the first floor on row 1, two put it on row 2.
    for (int32_t x = 1; x < 19; ++x) EXPECT_TRUE(IsFloor(Map.LowerLayer.GetTile(x, twoRows + 1)));
  }
}

TEST_F(Dungeon, DecorationsAreDrawnOnTheFloor) {
  Size(60, 60);
  Map.GeneratorMode = 3;
  struct TCase {
    uint8_t A, B;
  };
  for (TCase c : {TCase{1, 1}, TCase{0, 1}, TCase{1, 0}, TCase{0, 0}}) {
    SCOPED_TRACE(testing::Message() << int{c.A} << int{c.B});
    Map.FloorDecorationA = c.A;
    Map.FloorDecorationB = c.B;
    GenerateLower(9, 30, 30);
    const TQorMapLayer& layer = Map.LowerLayer;
    int floor = Count(layer, Floor), a = Count(layer, DecorA), b = Count(layer, DecorB);
    int all = floor + a + b;
    ASSERT_GT(all, 3000);
    // Draws 1, 2, 3 of 16 give decoration A, draw 4 decoration B.
    if (c.A) {
      // With 3200 floor cells, for example, 600 are expected, give or take 80. For decoration B
      // below it would be 200, give or take 53.
      EXPECT_NEAR(a, all * 3 / 16, all / 40);
    } else {
      EXPECT_EQ(a, 0);
    }
    if (c.B) {
      EXPECT_NEAR(b, all / 16, all / 60);
    } else {
      EXPECT_EQ(b, 0);
    }
  }
}

TEST_F(Dungeon, TheUpperLayerGetsObjectsOnlyOnOpenFloor) {
  Size(40, 30);
  for (int32_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    Map.GeneratorMode = mode;
    Map.GeneratorTiles = Tiles;
    // An old tile that generation has to clear. It is not a generator tile, so if it stayed it
    // would break the count or the id check below.
    Map.UpperLayer.SetTile(3, 3, 10077);
    RandSeed(11);
    Map.GenerateDungeon(20, 15, &Tree);
    const TQorMapLayer& upper = Map.UpperLayer;
    if (mode != 3) {
      EXPECT_EQ(Count(upper, EmptyUpperTile), 40 * 30);
      continue;
    }
    // Whole 2 x 2 objects that never overlap, below the wall rows and inside the border.
    std::array<int, 3> objects{};
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        int32_t id = upper.GetTile(x, y);
        if (id == EmptyUpperTile) continue;
        // Id 10007 is part 2 of the object that begins at 10005. Parts 0 and 1 are the upper left
        // and right, 2 and 3 the lower left and right.
        int32_t part = (id - 10001) % 4, first = id - part;
        ASSERT_TRUE(id > EmptyUpperTile && id <= 10012) << id;
        if (part != 0) continue;
        ++objects[static_cast<size_t>((id - 10001) / 4)];
        // x and y belong to the upper left part. At x = 37 the right part stands at 38, still
        // inside the last column 39; at y = 27 the lower part stands at 28, above the last row 29.
        EXPECT_TRUE(x >= 1 && x <= 37 && y >= 2 && y <= 27) << x << "," << y;
        EXPECT_EQ(upper.GetTile(x + 1, y), first + 1);
        EXPECT_EQ(upper.GetTile(x, y + 1), first + 2);
        EXPECT_EQ(upper.GetTile(x + 1, y + 1), first + 3);
      }
    EXPECT_EQ(Count(upper, 10001) + Count(upper, 10005) + Count(upper, 10009),
              objects[0] + objects[1] + objects[2]);
    EXPECT_GT(objects[0], objects[1]);
    EXPECT_GT(objects[1], 0);
    EXPECT_GT(objects[2], 0);
  }
  // Without objects B and C only A is placed.
  Map.ObjectB = Map.ObjectC = 0;
  RandSeed(11);
  Map.GenerateDungeon(20, 15, &Tree);
  EXPECT_GT(Count(Map.UpperLayer, 10001), 0);
  for (int32_t id = 10005; id <= 10012; ++id) EXPECT_EQ(Count(Map.UpperLayer, id), 0) << id;
}

TEST_F(Dungeon, RoomsFollowTheRoomSize) {
  Size(40, 20);
  Map.GeneratorMode = 1;
  Map.ClearBorder = 0;
  Map.RoomWidth = 9;  // half-width 4, +0 or +1 a side
  Map.RoomHeight = 5; // half-height 2
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    std::vector<TDungeonPoint> points = GenerateLower(seed, 20, 10);
    for (const TDungeonPoint& p : points)
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx) {
          int32_t x = p.X + dx, y = p.Y + dy;
          // Rooms near the edge are cut off there. The cells checked are the sure part of a room,
          // 2 * 4 + 1 = 9 by 2 * 2 + 1 = 5, without the extra cell that a side may get.
          if (x < 0 || x >= 40 || y < 0 || y >= 20) continue;
          EXPECT_TRUE(IsFloor(Map.LowerLayer.GetTile(x, y)))
              << seed << ": " << x << "," << y << " around " << p.X << "," << p.Y;
        }
  }
}

TEST_F(Dungeon, AnySettingsStayInsideTheLayers) {
  struct TSize {
    int32_t Width, Height;
  };
  const TSize sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 3}, {4, 7}, {9, 4}};
  // Ids from many tile kinds, with 32767 and 32768 on either side of the 16-bit sign limit and
  // 65535 at the top.
  const std::array<TTileId, 18> odd = {0,    65535, 4999, 3149, 0,     65535, 0,     65535, 10000,
                                       4049, 2999,  0,    1,    32768, 32767, 10000, 0,     3};
  const int32_t roomSizes[] = {0, -7, 1000000000, INT_MAX, INT_MIN};
  AddEvent(-1, -1);
  AddEvent(INT_MAX, INT_MIN);
  AddEvent(0, 0);
  Tree.StartPosition.Positions[TQorMapStartPosition::KindAirship] = {1, -3, 99999};
  // Counts the 7 * 6 * 2 = 84 runs and also picks the room size, scroll type, seed and party
  // position, so these vary without loops of their own.
  int runs = 0;
  // Modes -1 and 4 lie outside the modes 0 to 3 that the other tests use and still have to leave
  // both layers whole.
  for (const TSize& s : sizes)
    for (int32_t mode = -1; mode <= 4; ++mode)
      for (const std::array<TTileId, 18>& tiles : {Tiles, odd}) {
        const int32_t room = roomSizes[static_cast<size_t>(runs) % std::size(roomSizes)];
        SCOPED_TRACE(testing::Message()
                     << s.Width << "x" << s.Height << " mode " << mode << " room " << room);
        Size(s.Width, s.Height);
        Map.GeneratorMode = mode;
        Map.RoomWidth = Map.RoomHeight = room;
        Map.WidenPassages = room;
        Map.SetScrollType(static_cast<uint8_t>(runs % 4));
        Map.GeneratorTiles = tiles;
        RandSeed(static_cast<uint32_t>(++runs));
        Map.GenerateDungeon(runs % 2 ? 70000 : s.Width - 1, -5, &Tree);
        ASSERT_EQ(Map.LowerLayer.Cells.size(), static_cast<size_t>(s.Width * s.Height));
        ASSERT_EQ(Map.UpperLayer.Cells.size(), static_cast<size_t>(s.Width * s.Height));
        // Only the generator tiles' kinds are drawn.
        for (TTileId id : Map.LowerLayer.Cells) {
          bool known = false;
          // Compares kinds because shaping changes the id: 4000 to 4049 all give index 6.
          // TileIndexOf would not tell enough apart, since unrelated ids such as 3150 and 4999
          // share -1.
          for (size_t i = 0; i < 6; ++i) known |= EditTileIndexOf(id) == EditTileIndexOf(tiles[i]);
          EXPECT_TRUE(known) << id;
        }
        for (TTileId id : Map.UpperLayer.Cells)
          EXPECT_TRUE(id == EmptyUpperTile ||
                      std::find(tiles.begin() + 6, tiles.end(), id) != tiles.end())
              << id;
      }
  // A layer that kept its own size when the map's is another: the layer's size counts.
  Map.SetScrollType(0);
  Map.GeneratorTiles = Tiles;
  Map.GeneratorMode = 0;
  Map.Width = 50;
  Map.LowerLayer.Resize(20, 15);
  RandSeed(1);
  Map.GenerateDungeon(10, 7, &Tree);
  EXPECT_EQ(Map.LowerLayer.Width, 20);
  EXPECT_TRUE(IsFloor(Map.LowerLayer.GetTile(10, 7)));
}

// Rooms joined by paths; the party at (15, 3) and the event at (3, 12) stand on floor.
TEST_F(Dungeon, GoldenRooms) {
  Map.GeneratorMode = 1;
  Map.GeneratorTiles = Tiles;
  AddEvent(3, 12);
  // The picture depends on this seed and on the number and order of the draws, so a change to
  // those in the generator changes the expected rows.
  RandSeed(2024);
  Map.GenerateDungeon(15, 3, &Tree);
  // clang-format off
  const std::vector<std::string> expected = {
      "#---###===========##",
      "#===###.aa...a..a.##",
      "#...###a.....b....##",
      "#a..###...aaba....##",
      "#aa.###.......a...##",
      "#a#.####b.a.a..b..##",
      "#b#.########.b....##",
      "#.#.##########.#####",
      "#a-a---#######.#####",
      "#.=.===#####--a--###",
      "#......#####==.==###",
      "#.a....-----...ba###",
      "#..b...=====.a.a.###",
      "#.aa.a.b...aa....###",
      "####################",
  };
  // clang-format on
  EXPECT_EQ(Picture(Map), expected);
  // Mode 1 places no objects, so the picture shows the lower layer alone. The event's cell (3, 12)
  // appears as b, a decoration, which counts as floor.
  EXPECT_EQ(Count(Map.UpperLayer, EmptyUpperTile), 20 * 15);
}

} // namespace
