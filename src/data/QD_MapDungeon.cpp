// The random dungeon generator of generated maps: the floor plan, its corridors, rooms and maze
// walks, and the painting of both layers from it.
#include "data/QD_Map.h"

#include "data/QD_MapTree.h"
#include "platform/Random.h"

#include <algorithm>

namespace {

constexpr int16_t RoomEmpty = 32767;
// A room label is this plus the waypoint's index, so labels stay apart from the empty mark up to
// index 2766.
constexpr int16_t RoomValue = 30000;

int16_t PlanTile(TTileId tile) {
  return static_cast<int16_t>(tile);
}

// Waypoints are stored as unsigned 16-bit values.
TDungeonPoint Waypoint(int32_t x, int32_t y) {
  return {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
}

void SetRing(TDungeonPlan& plan, int16_t tile) {
  for (int32_t y = 0; y < plan.Height; ++y) {
    plan.Set(0, y, tile);
    plan.Set(plan.Width - 1, y, tile);
  }
  for (int32_t x = 0; x < plan.Width; ++x) {
    plan.Set(x, 0, tile);
    plan.Set(x, plan.Height - 1, tile);
  }
}

// Both ends count, and a run with fromX beyond toX draws nothing, so callers pass the smaller x
// first.
void SetRun(TDungeonPlan& plan, int32_t fromX, int32_t toX, int32_t y, int16_t tile) {
  for (int32_t x = fromX; x <= toX; ++x) plan.Set(x, y, tile);
}

void SetColumn(TDungeonPlan& plan, int32_t x, int32_t y0, int32_t y1, int16_t tile) {
  for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plan.Set(x, y, tile);
}

// A corridor from each waypoint's predecessor corridor to the waypoint.
void DrawCorridors(TDungeonPlan& plan, const std::vector<TDungeonPoint>& waypoints, int16_t tile) {
  // Holds where the last corridor allows a branch. Each later corridor starts from it, so all of
  // them hang together in one network.
  TDungeonPoint point;
  for (size_t j = 0; j + 1 < waypoints.size(); ++j) {
    TDungeonPoint from = j == 0 ? waypoints[0] : point, to = waypoints[j + 1];
    // Two points on one row or column need no choice of bend, and then R is not called.
    if (from.X != to.X && from.Y != to.Y && R(2) >= 1)
      TQorMapLayer::DrawCorridorB(plan, from, to, tile, point);
    else
      TQorMapLayer::DrawCorridorA(plan, from, to, tile, point);
  }
}

} // namespace

void TQorMapLayer::DrawCorridorA(TDungeonPlan& plan, TDungeonPoint from, TDungeonPoint to,
                                 int16_t tile, TDungeonPoint& corridorPoint) {
  corridorPoint = to;
  bool left = from.X >= to.X;
  // The column stands at the larger x in both cases. From (10, 2) to (4, 7) this draws row 7 from
  // 4 to 10 and column 10 from 2 to 7; from (4, 2) to (10, 7) it draws row 2 and the same column.
  int32_t y = left ? to.Y : from.Y;
  for (int32_t x = left ? to.X : from.X; x <= (left ? from.X : to.X); ++x) {
    plan.Set(x, y, tile);
    if (R(16) == 15) corridorPoint = {x, y};
  }
  SetColumn(plan, left ? from.X : to.X, from.Y, to.Y, tile);
}

void TQorMapLayer::DrawCorridorB(TDungeonPlan& plan, TDungeonPoint from, TDungeonPoint to,
                                 int16_t tile, TDungeonPoint& corridorPoint) {
  corridorPoint = to;
  // Mirrors DrawCorridorA, with the column at the smaller x: from (10, 2) to (4, 7) gives row 2
  // and column 4.
  if (from.X >= to.X) {
    SetRun(plan, to.X, from.X, from.Y, tile);
    SetColumn(plan, to.X, from.Y, to.Y, tile);
  } else {
    SetRun(plan, from.X, to.X, to.Y, tile);
    SetColumn(plan, from.X, from.Y, to.Y, tile);
  }
}

void TQorMapLayer::DrawRoomPath(TDungeonPlan& rooms, TDungeonPoint from, TDungeonPoint to,
                                int16_t value) const {
  auto step = [&](int32_t x, int32_t y) {
    int16_t held = rooms.Get(x, y);
    // The room takes the path's own label, so the next steps inside it draw no further room until
    // the path meets another label.
    if (held != RoomEmpty && held != value) DrawRoom(rooms, {x, y}, value);
    rooms.Set(x, y, value);
  };
  int32_t dx = to.X > from.X ? 1 : -1, dy = to.Y > from.Y ? 1 : -1;
  for (int32_t x = from.X; x != to.X; x += dx) step(x, from.Y);
  // Stops short of the end point, which PaintPlan covers with the room it draws around each
  // waypoint afterwards.
  for (int32_t y = from.Y; y != to.Y; y += dy) step(to.X, y);
}

void TQorMapLayer::DrawRoom(TDungeonPlan& rooms, TDungeonPoint centre, int16_t value) const {
  // These are half sizes: a RoomWidth of 4 gives h = 2, and with R(2) adding 0 or 1 on each side
  // the room is 5 to 7 cells wide before clipping to the plan. 64 bits keep a huge stored size
  // from overflowing the sums.
  int64_t h = Map != nullptr ? Map->RoomWidth / 2 : 0, k = Map != nullptr ? Map->RoomHeight / 2 : 0;
  int64_t left = std::max<int64_t>(0, centre.X - R(2) - h);
  int64_t top = std::max<int64_t>(0, centre.Y - R(2) - k);
  int64_t right = std::min<int64_t>(centre.X + R(2) + h, rooms.Width - 1);
  int64_t bottom = std::min<int64_t>(centre.Y + R(2) + k, rooms.Height - 1);
  for (int64_t y = top; y <= bottom; ++y)
    for (int64_t x = left; x <= right; ++x)
      rooms.Set(static_cast<int32_t>(x), static_cast<int32_t>(y), value);
}

std::vector<TDungeonPoint> TQorMapLayer::MakeWaypoints(int32_t partyX, int32_t partyY,
                                                       const TQorEvent& events,
                                                       const TQorMapTree* mapTree) const {
  int eventCount = events.GetCount();
  // With 3 events on a 20 x 15 map this is 3 + 0 + 5 = 8. The entries after the events are filled
  // at random first, then partly overwritten by vehicle starts and the party.
  int count = eventCount + (Width + Height) / 100 + 5;
  std::vector<TDungeonPoint> points(static_cast<size_t>(count));
  // Events on the map's edge are moved one cell in.
  auto inward = [](int32_t v, int32_t size) {
    if (v == 0) return 1;
    if (v == size - 1) return size - 2;
    return v;
  };
  for (int e = 0; e < eventCount; ++e) {
    const TQorEventItem& event = *events.GetItem(e);
    points[static_cast<size_t>(e)] = Waypoint(inward(event.X, Width), inward(event.Y, Height));
  }
  for (int i = eventCount; i < count; ++i) {
    // On a 20 x 15 map x falls in 1..18 and y in 2..13, which keeps these points off the border
    // and leaves two rows above them.
    int32_t x = R(Width - 2) + 1;
    int32_t y = R(Height - 3) + 2;
    points[static_cast<size_t>(i)] = Waypoint(x, y);
  }
  if (mapTree != nullptr && Map != nullptr)
    for (int vehicle = TQorMapStartPosition::KindBoat; vehicle <= TQorMapStartPosition::KindAirship;
         ++vehicle) {
      const TQorMapStartPosition& start = mapTree->StartPosition;
      if (start.GetMapID(vehicle) != 0 && start.GetMapID(vehicle) == Map->ID)
        points[static_cast<size_t>(eventCount + vehicle)] =
            Waypoint(start.GetX(vehicle), start.GetY(vehicle));
    }
  if (partyX >= 0) points[static_cast<size_t>(eventCount)] = Waypoint(partyX, partyY);
  for (int j = 0; j < count; ++j)
    std::swap(points[static_cast<size_t>(j)], points[static_cast<size_t>(R(count))]);
  return points;
}

void TQorMapLayer::GenerateDungeon(bool upper, int32_t mode, int32_t partyX, int32_t partyY,
                                   const TQorEvent& events, const TQorMapTree* mapTree,
                                   const std::array<TTileId, 18>& generatorTiles) {
  if (Map == nullptr) return;
  int wallRows = Map->TwoRowWalls ? 2 : 1;
  std::array<TTileId, 18> tiles = generatorTiles;
  // A decoration switched off becomes plain floor, so the random choice in PaintPlan needs no test
  // of its own.
  if (!Map->FloorDecorationA) tiles[4] = tiles[3];
  if (!Map->FloorDecorationB) tiles[5] = tiles[3];
  TDungeonPlan plan(Width, Height, 0);
  std::vector<TDungeonPoint> waypoints = MakeWaypoints(partyX, partyY, events, mapTree);
  if (upper) {
    Fill();
    if (mode == 3) GenerateUpper(plan, wallRows, tiles);
  } else {
    PaintPlan(plan, wallRows, mode, waypoints, tiles);
  }
}

void TQorMapLayer::GenerateUpper(TDungeonPlan& plan, int wallRows,
                                 const std::array<TTileId, 18>& tiles) {
  // One flag runs through the whole scan: a drawn object that does not fit here may fit in a
  // later cell.
  bool flag = false;
  auto tryObject = [&](int32_t x, int32_t y, bool enabled, int odds, size_t tested, size_t first) {
    if (enabled && R(odds) == 0) flag = true;
    if (plan.IsSet(x, y)) flag = false;
    if (tiles[tested] != DefaultTile && plan.IsSet(x + 1, y)) flag = false;
    if (tiles[tested + 1] != DefaultTile && plan.IsSet(x, y + 1)) flag = false;
    if (tiles[tested + 2] != DefaultTile && plan.IsSet(x + 1, y + 1)) flag = false;
    if (!flag) return;
    // q runs over the 2 x 2 block: odd values are the right column, 2 and 3 the lower row. The
    // plan is set too, so that later objects keep off.
    for (int32_t q = 0; q < 4; ++q) {
      TTileId tile = tiles[first + static_cast<size_t>(q)];
      SetTile(x + q % 2, y + q / 2, tile);
      plan.Set(x + q % 2, y + q / 2, PlanTile(tile));
    }
  };
  // The parts an object tests are not all its own: A and C test their first three, B its last
  // three.
  for (int32_t y = wallRows; y <= Height - 3; ++y)
    for (int32_t x = 1; x <= Width - 3; ++x) {
      tryObject(x, y, true, 32, 6, 6);
      tryObject(x, y, Map->ObjectB != 0, 64, 11, 10);
      tryObject(x, y, Map->ObjectC != 0, 128, 14, 14);
    }
}

void TQorMapLayer::PaintPlan(TDungeonPlan& plan, int wallRows, int32_t mode,
                             const std::vector<TDungeonPoint>& waypoints,
                             const std::array<TTileId, 18>& tiles) {
  std::fill(Cells.begin(), Cells.end(), tiles[0]);
  const int16_t floor = PlanTile(tiles[3]);
  switch (mode) {
  case 0:
    DrawCorridors(plan, waypoints, floor);
    break;
  case 1: {
    TDungeonPlan rooms(Width, Height, RoomEmpty);
    for (size_t j = 0; j + 1 < waypoints.size(); ++j)
      DrawRoomPath(rooms, waypoints[j], waypoints[j + 1], static_cast<int16_t>(RoomValue + j));
    for (size_t j = 0; j < waypoints.size(); ++j)
      DrawRoom(rooms, waypoints[j], static_cast<int16_t>(RoomValue + j));
    for (size_t i = 0; i < plan.Cells.size(); ++i)
      if (rooms.Cells[i] != RoomEmpty) plan.Cells[i] = floor;
    break;
  }
  case 2: {
    // The ring stops the walks before they leave the map.
    SetRing(plan, floor);
    const int32_t stepX = 4;
    const bool widen = Map->WidenPassages > 0;
    const int32_t stepY = Map->TwoRowWalls ? (widen ? 6 : 8) : (widen ? 5 : 6);
    for (int32_t y = 1; y < Height - 1; y += stepY) {
      RandomWalk(plan, 1, y, HeadRight, stepY, stepX, floor);
      // Starts from the far end on the same grid: a width of 20 gives 18 / 4 * 4 + 1 = 17, a
      // column that steps of 4 from 1 also reach.
      RandomWalk(plan, (Width - 2) / stepX * stepX + 1, y, HeadLeft, stepY, stepX, floor);
    }
    for (int32_t x = 1; x < Width - 1; x += stepX) {
      RandomWalk(plan, x, 1, HeadDown, stepY, stepX, floor);
      RandomWalk(plan, x, (Height - 2) / stepY * stepY + 1, HeadUp, stepY, stepX, floor);
    }
    // Corridors tie the waypoints in, as the walks are not given them. The ring then goes back to
    // wall.
    DrawCorridors(plan, waypoints, floor);
    SetRing(plan, 0);
    break;
  }
  case 3:
    // Starts below the wall rows, leaving row 0, or rows 0 and 1, for the faces painted later.
    for (int32_t y = wallRows; y < Height; ++y) SetRun(plan, 1, Width - 1, y, floor);
    break;
  }

  // Shape the fill.
  PenTile = tiles[0];
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) PaintTile(x, y);

  if (Map->WidenPassages > 0) {
    // Copies from the right neighbour while moving right, so each cell reads one not yet changed
    // and floor grows by a single column. The second pass does the same upward: a lone cell at (5,
    // 5) ends as a 2 x 2 block from (4, 4) to (5, 5).
    for (int32_t y = 1; y < Height; ++y)
      for (int32_t x = 1; x < Width - 1; ++x)
        if (plan.IsSet(x + 1, y)) plan.Set(x, y, plan.Get(x + 1, y));
    for (int32_t y = 1; y < Height - 1; ++y)
      for (int32_t x = 1; x < Width; ++x)
        if (plan.IsSet(x, y + 1)) plan.Set(x, y, plan.Get(x, y + 1));
  }
  for (const TDungeonPoint& p : waypoints)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) SetCellIfInside(plan, p.X + dx, p.Y + dy, floor);
  // The order matters: clearing the border undoes surrounds that reach it, and the waypoints are
  // set after it so that one on the edge stays floor.
  if (Map->ClearBorder) SetRing(plan, 0);
  for (const TDungeonPoint& p : waypoints) plan.Set(p.X, p.Y, floor);

  for (int16_t& cell : plan.Cells) {
    if (cell != floor) continue;
    // Of the sixteen results, 1 to 3 give tile 4, 4 gives tile 5 and the other twelve keep the
    // floor tile.
    int r = R(16);
    if (r >= 1 && r <= 3)
      cell = PlanTile(tiles[4]);
    else if (r == 4)
      cell = PlanTile(tiles[5]);
  }

  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      if (plan.IsSet(x, y)) {
        PenTile = static_cast<TTileId>(plan.Get(x, y));
        PaintTile(x, y);
      }

  // Wall faces under the ceiling; a wall too thin to show its faces becomes floor.
  constexpr int32_t None = -1;
  for (int32_t y = 1; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      if (!plan.IsSet(x, y)) continue;
      int32_t face = None, second = None;
      // With two-row walls, floor at rows 10 and 7 around walls at 9 and 8 turns both walls into
      // floor; if 7 is wall too, row 9 gets tile 1 and row 8 tile 2. The plan itself is not
      // changed, so cells further down are still judged by the walls it held.
      if (!plan.IsSet(x, y - 1)) face = y >= 2 && plan.IsSet(x, y - 2) ? tiles[3] : tiles[1];
      if (Map->TwoRowWalls && y >= 2 && !plan.IsSet(x, y - 1) && !plan.IsSet(x, y - 2)) {
        second = tiles[2];
        if (y >= 3 && plan.IsSet(x, y - 3)) second = face = tiles[3];
      }
      if (face != None && face != 0) {
        PenTile = static_cast<TTileId>(face);
        PaintTile(x, y - 1);
      }
      if (second != None) {
        PenTile = static_cast<TTileId>(second);
        PaintTile(x, y - 2);
      }
    }
}

// ---- TQorMap

void TQorMap::GenerateDungeon(int32_t partyX, int32_t partyY, const TQorMapTree* mapTree) {
  // Entries that a layer is not given stay 0.
  std::array<TTileId, 18> upper{}, lower{};
  for (int i = 0; i < 18; ++i) {
    if (i == 0 || i == 2 || i >= 6) upper[static_cast<size_t>(i)] = GetGeneratorTile(i);
    if (i < 6) lower[static_cast<size_t>(i)] = GetGeneratorTile(i);
  }
  UpperLayer.GenerateDungeon(true, GeneratorMode, -1, -1, Events, mapTree, upper);
  LowerLayer.GenerateDungeon(false, GeneratorMode, partyX, partyY, Events, mapTree, lower);
}
