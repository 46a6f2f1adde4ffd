/*
 * Loads, saves and edits one map, whose signed file holds a record of chunks that DescribeField
 * ties to fields for both reading and writing. Loading clears the record, checks the signature and
 * reads the chunks, then sets the layers' loops, hands over the tileset and caches the sprites. A
 * layer is a row-by-row grid of tile ids, saved when its size agrees with the map's. The painter
 * writes a tile and reshapes the cells around it, asking the tileset graphic which autotile kinds
 * join.
 */
#include "data/QD_Map.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/HelperUtils.h"
#include "data/QD_ChipSet.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstdio>

static_assert(std::endian::native == std::endian::little, "layers are stored little-endian");

TLink<TQorMap> CurrentMap("CurrentMap");

namespace {

// v brought into 0..size - 1 by whole sizes.
int32_t WrapInto(int32_t v, int32_t size) {
  // The remainder takes the sign of v, so in a size of 20 both -1 and -41 give -1 and become 19.
  // The caller must keep out a size of 0.
  int64_t r = int64_t{v} % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

} // namespace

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
  // By whole layers: a looping layer smaller than the view is asked for cells several widths
  // away.
  if (WrapX && Width > 0) x = WrapInto(x, Width);
  if (WrapY && Height > 0) y = WrapInto(y, Height);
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
  // Rows are copied one at a time because the row length changes: from 20 to 30 wide, row 1 moves
  // from offset 20 to offset 30 and its last ten cells keep the default tile.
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

} // namespace

int32_t TQorMapLayer::AutoTileLink(int kind) const {
  if (Map != nullptr && Map->ChipSetGraphic) return Map->ChipSetGraphic->GetAutoTileLink(kind);
  // Without a tileset picture no autotile joins another.
  return kind >= 0 && kind < 6 ? 0 : -1;
}

void TQorMapLayer::UpdateAutoTile(int32_t x, int32_t y, int mask, int32_t tileId) {
  if (x < 0 || x >= Width || y < 0 || y >= Height || tileId < 0) return;
  // Shape 49 is handled as shape 0 of its kind, so 4049 becomes 4000.
  if (tileId < 5000 && tileId % 50 == 49) tileId -= 49;
  int kind = EditTileIndexOf(tileId);
  int keep = tileId < 5000 ? AutoTileMaskOf(tileId % 50) : 0;

  std::array<int, 8> kinds;
  int differ = 0;
  for (size_t n = 0; n < Neighbours.size(); ++n) {
    int k = EditTileIndexOf(GetTile(x + Neighbours[n].Dx, y + Neighbours[n].Dy));
    kinds[n] = k;
    // Four cases join: no tile kind at all, the same kind, two kinds below 6, or a neighbour whose
    // link names this kind. The link is asked of the neighbour, not of this cell.
    bool same = k == -1 || k == kind || (kind < 6 && k < 6) || AutoTileLink(k) == kind;
    if (!same) differ |= Neighbours[n].Bit;
  }
  // Bits inside mask are taken afresh, the rest from the old shape. With 0xff nothing of the old
  // shape is left; with MaskRight alone, just the right border can change.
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
    // A cell of kind 0 with kind 2 above and to the left, nothing else of kind 2 and a joining
    // corner between them, sets the first quarter: edges is 1 and the tile moves on by 50. All
    // four quarters give 15, or 750 ids.
    int edges = (all(MaskAboveLeft | MaskAbove | MaskLeft) ? 1 : 0) +
                (all(MaskAboveRight | MaskAbove | MaskRight) ? 2 : 0) +
                (all(MaskBelowLeft | MaskBelow | MaskLeft) ? 4 : 0) +
                (all(MaskBelowRight | MaskBelow | MaskRight) ? 8 : 0);
    tile += 50 * edges;
  }
  if (tile != GetTile(x, y)) SetTile(x, y, tile);
}

// Painting at the edge of a looping map reaches the cells on the far side through this. On an axis
// that does not loop the coordinate stays outside and UpdateAutoTile drops it.
void TQorMapLayer::UpdateAutoTileAt(int32_t x, int32_t y, int mask, int32_t tileId) {
  if (WrapX && Width > 0) x = WrapInto(x, Width);
  if (WrapY && Height > 0) y = WrapInto(y, Height);
  UpdateAutoTile(x, y, mask, tileId);
}

void TQorMapLayer::PaintTile(int32_t x, int32_t y) {
  // The pen tile goes down first, since the neighbours read this cell to find their new borders.
  // Each of them is then redrawn with its own tile.
  UpdateAutoTileAt(x, y, 0xff, PenTile);
  for (const TNeighbour& n : Neighbours)
    UpdateAutoTileAt(x + n.Dx, y + n.Dy, n.Facing, GetTile(x + n.Dx, y + n.Dy));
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
  // Runs before the file is read, so after a failed read the previous map's fields are gone.
  Clear();
  TMemoryStream stream(ReadWholeFile(fileName));
  LoadUnitFromStream(stream);
}

void TQorBaseMapUnit::SaveToFile(const std::string& fileName) {
  // The content is built whole in memory first, so an error while writing the chunks leaves the
  // file on disk as it was.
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
  // Gives the plain fields their first values, as they have no initialisers. The layers receive
  // this map while it is still being built, which works because their constructor just stores the
  // pointer.
  TQorMap::Clear();
}

void TQorMap::CheckSize() const {
  // Multiplied in 64 bits: 70000 by 70000 is 4900000000, which int32_t cannot hold.
  if (Width < 1 || Height < 1 || int64_t{Width} * Height > MaxMapCells) RaiseStreamReadError();
}

void TQorMap::DescribeLayer(TQorMapLayer& layer, TCatalogVarData& d, bool reading,
                            const char* name) {
  // Width and Height must be read before a layer, as they fix how many bytes it takes; without
  // their chunks the 20 x 15 of Clear holds. The check comes ahead of Resize so that a refused
  // size allocates nothing.
  if (reading) {
    CheckSize();
    layer.Resize(Width, Height);
  } else if (layer.Width != Width || layer.Height != Height) {
    return;
  }
  d.InitData(vkBytes, layer.Cells.data(), Width * Height * 2, name);
}

// A new field needs its chunk here and its start value in Clear, since a chunk absent from the
// file leaves the field as Clear set it.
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
  // DescribeLayer checks the size just for a file that holds a layer; this covers one with none.
  CheckSize();
}

void TQorMap::LoadFromFile(const std::string& fileName) {
  TQorBaseMapUnit::LoadFromFile(fileName);
  // Reading the chunk or clearing changes ScrollType alone, so the layers' wrap flags are brought
  // in line here.
  SetScrollType(ScrollType);
  TQorChipSetItem* chipSet = DBChipSet->GetByID(ChipSetId);
  if (ChipSetGraphic) ChipSetGraphic->SetChipSet(chipSet);
  PreloadCharSets();
}

void TQorMap::SaveToFile(const std::string& fileName) {
  // Raised before the write so that the file holds the new number.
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

void TQorMap::PreloadCharSets() {
  if (!CharSetCache) return;
  // Marks are cleared, the sets of the pages are acquired, and Purge drops what is left unmarked,
  // so a set shared with the previous map need not be dropped and loaded again.
  CharSetCache->ClearMarks();
  try {
    // Pages side by side mostly show the same set: one asked again in a row is held already.
    const std::string* last = nullptr;
    for (int e = 0; e < Events.GetCount(); ++e) {
      const TQorEventPage& pages = Events.GetItem(e)->Pages;
      for (int p = 0; p < pages.GetCount(); ++p) {
        const std::string& name = pages.GetItem(p)->SpriteFile;
        if (name.empty() || (last != nullptr && name == *last)) continue;
        CharSetCache->Acquire(name);
        last = &name;
      }
    }
  } catch (...) {
    // A failed load still purges, so sheets that no page has marked so far do not linger, and the
    // error goes on to the caller.
    CharSetCache->Purge();
    throw;
  }
  CharSetCache->Purge();
}
