#include "data/QD_Map.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/HelperUtils.h"
#include "data/QD_ChipSet.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFileRemove.h"
#include "platform/PlatformFiles.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstdio>

static_assert(std::endian::native == std::endian::little, "layers are stored little-endian");

TQorMap* CurrentMap = nullptr;

// ---- TQorMapLayer

TQorMapLayer::TQorMapLayer(TQorMap* map, TTileId defaultTile)
    : DefaultTile(defaultTile), PenTile(defaultTile), Map(map) {
  Reset();
}

void TQorMapLayer::Reset() {
  Width = 20;
  Height = 15;
  Cells.assign(static_cast<size_t>(Width * Height), DefaultTile);
}

void TQorMapLayer::Fill() {
  std::fill(Cells.begin(), Cells.end(), DefaultTile);
}

int32_t TQorMapLayer::GetTile(int32_t x, int32_t y) const {
  if (WrapX) {
    if (x < 0)
      x += Width;
    else if (x >= Width)
      x -= Width;
  }
  if (WrapY) {
    if (y < 0)
      y += Height;
    else if (y >= Height)
      y -= Height;
  }
  if (x < 0 || x >= Width || y < 0 || y >= Height) return -1;
  return Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)];
}

void TQorMapLayer::SetTile(int32_t x, int32_t y, int32_t id) {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return;
  Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)] =
      static_cast<TTileId>(id);
}

void TQorMapLayer::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<TTileId> cells(static_cast<size_t>(width) * static_cast<size_t>(height), DefaultTile);
  int32_t keepX = std::min(width, Width), keepY = std::min(height, Height);
  for (int32_t y = 0; y < keepY; ++y)
    std::copy_n(Cells.begin() + static_cast<ptrdiff_t>(y) * Width, keepX,
                cells.begin() + static_cast<ptrdiff_t>(y) * width);
  Cells = std::move(cells);
  Width = width;
  Height = height;
}

// ---- The map painter

namespace {

struct TNeighbour {
  int Dx;
  int Dy;
  // The neighbour's bit in the cell's mask.
  int Bit;
  // The bits of the neighbour's own mask that face the cell.
  int Facing;
};

// In the order the painter reshapes them.
constexpr std::array<TNeighbour, 8> Neighbours = {{
    {-1, -1, MaskAboveLeft, MaskBelowRight},
    {0, -1, MaskAbove, MaskBelow | MaskBelowLeft | MaskBelowRight},
    {1, -1, MaskAboveRight, MaskBelowLeft},
    {-1, 0, MaskLeft, MaskRight | MaskBelowRight | MaskAboveRight},
    {1, 0, MaskRight, MaskLeft | MaskBelowLeft | MaskAboveLeft},
    {-1, 1, MaskBelowLeft, MaskAboveRight},
    {0, 1, MaskBelow, MaskAbove | MaskAboveRight | MaskAboveLeft},
    {1, 1, MaskBelowRight, MaskAboveLeft},
}};

int32_t WrapInto(int32_t v, int32_t size) {
  int64_t r = int64_t{v} % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

} // namespace

int32_t TQorMapLayer::AutoTileLink(int kind) const {
  if (Map != nullptr && Map->ChipSetGraphic) return Map->ChipSetGraphic->GetAutoTileLink(kind);
  // Without a tileset picture no autotile joins another.
  return kind >= 0 && kind < 6 ? 0 : -1;
}

void TQorMapLayer::UpdateAutoTile(int32_t x, int32_t y, int mask, int32_t tileId) {
  if (x < 0 || x >= Width || y < 0 || y >= Height || tileId < 0) return;
  if (tileId < 5000 && tileId % 50 == 49) tileId -= 49;
  int kind = EditTileIndexOf(tileId);
  int keep = tileId < 5000 ? AutoTileMaskOf(tileId % 50) : 0;

  std::array<int, 8> kinds;
  int differ = 0;
  for (size_t n = 0; n < Neighbours.size(); ++n) {
    int k = EditTileIndexOf(GetTile(x + Neighbours[n].Dx, y + Neighbours[n].Dy));
    kinds[n] = k;
    bool same = k == -1 || k == kind || (kind < 6 && k < 6) || AutoTileLink(k) == kind;
    if (!same) differ |= Neighbours[n].Bit;
  }
  int bits = (differ & mask) | (keep & ~mask);
  int32_t tile = FirstTileIdOf(kind);
  if (tile < 5000) tile += AutoTileShapeOf(bits);

  if (kind < 3) {
    // Edges between shallow and deep water: a quarter whose two sides and corner face the
    // other kind gets the border piece.
    int near = 0;
    for (size_t n = 0; n < Neighbours.size(); ++n) {
      bool corner = Neighbours[n].Dx != 0 && Neighbours[n].Dy != 0;
      bool flag =
          kind == 2 ? kinds[n] < 2 : (corner ? (bits & Neighbours[n].Bit) == 0 : kinds[n] == 2);
      if (flag) near |= Neighbours[n].Bit;
    }
    auto all = [near](int b) { return (near & b) == b; };
    int edges = (all(MaskAboveLeft | MaskAbove | MaskLeft) ? 1 : 0) +
                (all(MaskAboveRight | MaskAbove | MaskRight) ? 2 : 0) +
                (all(MaskBelowLeft | MaskBelow | MaskLeft) ? 4 : 0) +
                (all(MaskBelowRight | MaskBelow | MaskRight) ? 8 : 0);
    tile += 50 * edges;
  }
  if (tile != GetTile(x, y)) SetTile(x, y, tile);
}

void TQorMapLayer::UpdateAutoTileAt(int32_t x, int32_t y, int mask, int32_t tileId) {
  if (WrapX && Width > 0) x = WrapInto(x, Width);
  if (WrapY && Height > 0) y = WrapInto(y, Height);
  UpdateAutoTile(x, y, mask, tileId);
}

void TQorMapLayer::PaintTile(int32_t x, int32_t y) {
  UpdateAutoTileAt(x, y, 0xff, PenTile);
  for (const TNeighbour& n : Neighbours)
    UpdateAutoTileAt(x + n.Dx, y + n.Dy, n.Facing, GetTile(x + n.Dx, y + n.Dy));
}

// ---- The random dungeon generator

namespace {

constexpr int16_t RoomEmpty = 32767;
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

void SetRun(TDungeonPlan& plan, int32_t fromX, int32_t toX, int32_t y, int16_t tile) {
  for (int32_t x = fromX; x <= toX; ++x) plan.Set(x, y, tile);
}

void SetColumn(TDungeonPlan& plan, int32_t x, int32_t y0, int32_t y1, int16_t tile) {
  for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plan.Set(x, y, tile);
}

// A corridor from each waypoint's predecessor corridor to the waypoint.
void DrawCorridors(TDungeonPlan& plan, const std::vector<TDungeonPoint>& waypoints, int16_t tile) {
  TDungeonPoint point;
  for (size_t j = 0; j + 1 < waypoints.size(); ++j) {
    TDungeonPoint from = j == 0 ? waypoints[0] : point, to = waypoints[j + 1];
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
    if (held != RoomEmpty && held != value) DrawRoom(rooms, {x, y}, value);
    rooms.Set(x, y, value);
  };
  int32_t dx = to.X > from.X ? 1 : -1, dy = to.Y > from.Y ? 1 : -1;
  for (int32_t x = from.X; x != to.X; x += dx) step(x, from.Y);
  for (int32_t y = from.Y; y != to.Y; y += dy) step(to.X, y);
}

void TQorMapLayer::DrawRoom(TDungeonPlan& rooms, TDungeonPoint centre, int16_t value) const {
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
      RandomWalk(plan, (Width - 2) / stepX * stepX + 1, y, HeadLeft, stepY, stepX, floor);
    }
    for (int32_t x = 1; x < Width - 1; x += stepX) {
      RandomWalk(plan, x, 1, HeadDown, stepY, stepX, floor);
      RandomWalk(plan, x, (Height - 2) / stepY * stepY + 1, HeadUp, stepY, stepX, floor);
    }
    DrawCorridors(plan, waypoints, floor);
    SetRing(plan, 0);
    break;
  }
  case 3:
    for (int32_t y = wallRows; y < Height; ++y) SetRun(plan, 1, Width - 1, y, floor);
    break;
  }

  // Shape the fill.
  PenTile = tiles[0];
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) PaintTile(x, y);

  if (Map->WidenPassages > 0) {
    for (int32_t y = 1; y < Height; ++y)
      for (int32_t x = 1; x < Width - 1; ++x)
        if (plan.IsSet(x + 1, y)) plan.Set(x, y, plan.Get(x + 1, y));
    for (int32_t y = 1; y < Height - 1; ++y)
      for (int32_t x = 1; x < Width; ++x)
        if (plan.IsSet(x, y + 1)) plan.Set(x, y, plan.Get(x, y + 1));
  }
  for (const TDungeonPoint& p : waypoints)
    for (const TNeighbour& n : Neighbours) SetCellIfInside(plan, p.X + n.Dx, p.Y + n.Dy, floor);
  if (Map->ClearBorder) SetRing(plan, 0);
  for (const TDungeonPoint& p : waypoints) plan.Set(p.X, p.Y, floor);

  for (int16_t& cell : plan.Cells) {
    if (cell != floor) continue;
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

// ---- TQorBaseMapUnit

std::string MapFileName(int32_t mapId) {
  char name[32];
  std::snprintf(name, sizeof name, "Map%.4d.qmu", mapId);
  return name;
}

void TQorBaseMapUnit::LoadUnitFromStream(TMemoryStream& stream) {
  std::string signature;
  ReadSizedString(stream, signature);
  if (signature != MapUnitSignature) RaiseBadSignature();
  LoadFromStream(stream);
}

void TQorBaseMapUnit::SaveUnitToStream(TMemoryStream& stream) {
  WriteSizedString(stream, MapUnitSignature);
  SaveToStream(stream);
}

void TQorBaseMapUnit::LoadFromFile(const std::string& fileName) {
  Clear();
  TMemoryStream stream(ReadWholeFile(fileName));
  LoadUnitFromStream(stream);
}

void TQorBaseMapUnit::SaveToFile(const std::string& fileName) {
  TMemoryStream stream;
  SaveUnitToStream(stream);
  ReplaceFileAtomically(fileName, stream.Bytes());
  Unsaved = false;
}

void TQorBaseMapUnit::LoadMap(int32_t mapId) {
  std::string name = MapFileName(mapId);
  std::string path = FindGameFile(name);
  LoadFromFile(path.empty() ? GameFolder + name : path);
  SetID(mapId);
}

void DeleteTempMapFile(int32_t mapId) {
  RemoveFile(GetTempFolder() + "MOLVEN_TEMP" + PathDelim + MapFileName(mapId));
}

void TQorBaseMapUnit::DeleteTempMap(int32_t mapId) {
  DeleteTempMapFile(mapId);
  SetID(mapId);
}

// ---- TQorMap

TQorMap::TQorMap(int32_t id)
    : TQorBaseMapUnit(id), LowerLayer(this, 0), UpperLayer(this, EmptyUpperTile) {
  TQorMap::Clear();
}

void TQorMap::CheckSize() const {
  if (Width < 1 || Height < 1 || int64_t{Width} * Height > MaxMapCells) RaiseStreamReadError();
}

void TQorMap::DescribeLayer(TQorMapLayer& layer, TCatalogVarData& d, bool reading,
                            const char* name) {
  if (reading) {
    CheckSize();
    layer.Resize(Width, Height);
  } else if (layer.Width != Width || layer.Height != Height) {
    return;
  }
  d.InitData(vkBytes, layer.Cells.data(), Width * Height * 2, name);
}

void TQorMap::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  if (chunkId >= 43 && chunkId <= 47) {
    d.InitInteger(&Chunks43To47[static_cast<size_t>(chunkId - 43)], 0, nullptr);
    return;
  }
  switch (chunkId) {
  case 1:
    d.InitInteger(&ChipSetId, 1, "ChipSetId");
    break;
  case 2:
    d.InitInteger(&Width, 20, "Width");
    break;
  case 3:
    d.InitInteger(&Height, 15, "Height");
    break;
  case 11:
    d.InitData(vkBytes, &ScrollType, 1, "ScrollType");
    break;
  case 31:
    d.InitBoolean(&UsePanorama, 0, "UsePanorama");
    break;
  case 32:
    d.InitString(&PanoramaFile, true, "PanoramaFile");
    break;
  case 33:
    d.InitBoolean(&PanoramaLoopX, 0, "PanoramaLoopX");
    break;
  case 34:
    d.InitBoolean(&PanoramaLoopY, 0, "PanoramaLoopY");
    break;
  case 35:
    d.InitBoolean(&PanoramaScrollX, 0, "PanoramaScrollX");
    break;
  case 36:
    d.InitInteger(&PanoramaSpeedX, 0, "PanoramaSpeedX");
    break;
  case 37:
    d.InitBoolean(&PanoramaScrollY, 0, "PanoramaScrollY");
    break;
  case 38:
    d.InitInteger(&PanoramaSpeedY, 0, "PanoramaSpeedY");
    break;
  case 40:
    d.InitBoolean(&Generated, 0, "Generated");
    break;
  case 41:
    d.InitInteger(&GeneratorMode, 0, "GeneratorMode");
    break;
  case 42:
    d.InitBoolean(&Chunk42, 0, nullptr);
    break;
  case 48:
    d.InitInteger(&WidenPassages, 0, "WidenPassages");
    break;
  case 49:
    d.InitInteger(&RoomWidth, 4, "RoomWidth");
    break;
  case 50:
    // Read as 2 when absent, yet the writer leaves out 1.
    d.InitInteger(&RoomHeight, 1, "RoomHeight");
    break;
  case 51:
    d.InitBoolean(&ClearBorder, 1, "ClearBorder");
    break;
  case 52:
    d.InitBoolean(&TwoRowWalls, 1, "TwoRowWalls");
    break;
  case 53:
    d.InitBoolean(&FloorDecorationA, 1, "FloorDecorationA");
    break;
  case 54:
    d.InitBoolean(&FloorDecorationB, 1, "FloorDecorationB");
    break;
  case 55:
    d.InitBoolean(&ObjectB, 1, "ObjectB");
    break;
  case 56:
    d.InitBoolean(&ObjectC, 1, "ObjectC");
    break;
  case 60:
    d.InitData(vkBytes, Chunk60.data(), 36, nullptr);
    break;
  case 61:
    d.InitData(vkBytes, Chunk61.data(), 36, nullptr);
    break;
  case 62:
    d.InitData(vkBytes, GeneratorTiles.data(), 36, "GeneratorTiles");
    break;
  case 71:
    DescribeLayer(LowerLayer, d, reading, "LowerLayer");
    break;
  case 72:
    DescribeLayer(UpperLayer, d, reading, "UpperLayer");
    break;
  case 81:
    d.InitData(&Events, "Events");
    break;
  case 91:
    d.InitInteger(&EditCounter, 0, "EditCounter");
    break;
  }
}

void TQorMap::Clear() {
  TCatalogItem::Clear();
  ChipSetId = 1;
  Width = 20;
  Height = 15;
  ScrollType = 0;
  UsePanorama = 0;
  PanoramaFile.clear();
  PanoramaLoopX = PanoramaLoopY = 0;
  PanoramaScrollX = PanoramaScrollY = 0;
  PanoramaSpeedX = PanoramaSpeedY = 0;
  Generated = 0;
  GeneratorMode = 0;
  Chunk42 = 0;
  Chunks43To47.fill(0);
  WidenPassages = 0;
  RoomWidth = 4;
  RoomHeight = 2;
  ClearBorder = TwoRowWalls = FloorDecorationA = FloorDecorationB = ObjectB = ObjectC = 1;
  // Zeroed, so a map without them does not keep the previous map's generator tiles.
  Chunk60.fill(0);
  Chunk61.fill(0);
  GeneratorTiles.fill(0);
  LowerLayer.Reset();
  UpperLayer.Reset();
  Events.Clear();
  EditCounter = 0;
  Unsaved = false;
}

void TQorMap::LoadFromStream(TMemoryStream& stream) {
  TQorBaseMapUnit::LoadFromStream(stream);
  CheckSize();
}

void TQorMap::LoadFromFile(const std::string& fileName) {
  TQorBaseMapUnit::LoadFromFile(fileName);
  SetScrollType(ScrollType);
  if (DBChipSet == nullptr) RaiseResString(STilesetNotFound);
  TQorChipSetItem* chipSet = DBChipSet->GetByID(ChipSetId);
  if (ChipSetGraphic) ChipSetGraphic->SetChipSet(chipSet);
  PreloadCharSets();
}

void TQorMap::SaveToFile(const std::string& fileName) {
  ++EditCounter;
  TQorBaseMapUnit::SaveToFile(fileName);
}

void TQorMap::SetScrollType(uint8_t scrollType) {
  ScrollType = scrollType;
  LowerLayer.WrapX = UpperLayer.WrapX = IsHorizontalLoop();
  LowerLayer.WrapY = UpperLayer.WrapY = IsVerticalLoop();
}

TTileId TQorMap::GetGeneratorTile(int index) const {
  return index >= 0 && index < 18 ? GeneratorTiles[static_cast<size_t>(index)] : 0;
}

void TQorMap::GenerateDungeon(int32_t partyX, int32_t partyY, const TQorMapTree* mapTree) {
  std::array<TTileId, 18> upper{}, lower{};
  for (int i = 0; i < 18; ++i) {
    if (i == 0 || i == 2 || i >= 6) upper[static_cast<size_t>(i)] = GetGeneratorTile(i);
    if (i < 6) lower[static_cast<size_t>(i)] = GetGeneratorTile(i);
  }
  UpperLayer.GenerateDungeon(true, GeneratorMode, -1, -1, Events, mapTree, upper);
  LowerLayer.GenerateDungeon(false, GeneratorMode, partyX, partyY, Events, mapTree, lower);
}

void TQorMap::PreloadCharSets() {
  if (!CharSetCache) return;
  CharSetCache->ClearMarks();
  try {
    for (int e = 0; e < Events.GetCount(); ++e) {
      const TQorEventPage& pages = Events.GetItem(e)->Pages;
      for (int p = 0; p < pages.GetCount(); ++p)
        if (!pages.GetItem(p)->SpriteFile.empty())
          CharSetCache->Acquire(pages.GetItem(p)->SpriteFile);
    }
  } catch (...) {
    CharSetCache->Purge();
    throw;
  }
  CharSetCache->Purge();
}
