/*
 * Ties the numbered chunks of a tileset record to its tables and answers questions about single
 * tiles. Clear and DescribeField have to agree on the defaults: a table the writer leaves out is
 * one that still holds what Clear fills in. A lookup by tile id turns the id into a table index
 * with TileIndexOf and hands it to the lookup by index, which does the bounds check.
 */
#include "data/QD_ChipSet.h"

#include "data/ErrorMessage.h"

#include <algorithm>
#include <bit>

// Terrain is described as raw bytes, so its 16-bit entries reach the file in the machine's own
// byte order.
static_assert(std::endian::native == std::endian::little, "tables are stored little-endian");

void TQorChipSetItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&GraphicName, true, "GraphicName");
    break;
  // The size is in bytes: 162 entries of two bytes make 324.
  case 3:
    if (reading || std::any_of(Terrain.begin(), Terrain.end(), [](int16_t t) { return t != 1; }))
      d.InitData(vkBytes, Terrain.data(), LowerTileCount * 2, "Terrain");
    break;
  case 4:
    if (reading || std::any_of(LowerPassability.begin(), LowerPassability.end(),
                               [](uint8_t p) { return p != 15; }))
      d.InitData(vkBytes, LowerPassability.data(), LowerTileCount, "LowerPassability");
    break;
  case 5:
    // Entry 0, the empty upper cell, is not looked at.
    if (reading || std::any_of(UpperPassability.begin() + 1, UpperPassability.end(),
                               [](uint8_t p) { return p != 15; }))
      d.InitData(vkBytes, UpperPassability.data(), UpperTileCount, "UpperPassability");
    break;
  case 11:
    d.InitInteger(&AnimationType, 0, "AnimationType");
    break;
  case 12:
    d.InitInteger(&AnimationSpeed, 0, "AnimationSpeed");
    break;
  }
}

void TQorChipSetItem::Clear() {
  TCatalogItem::Clear();
  GraphicName.clear();
  Terrain.fill(1);
  LowerPassability.fill(15);
  UpperPassability.fill(15);
  // Entry 0 has PassAbove on top of the four sides, 15 + 16 = 31, so the writer's test against 15
  // has to start at entry 1.
  UpperPassability[0] = 31;
  AnimationType = 0;
  AnimationSpeed = 0;
}

int TQorChipSetItem::TileIndexOf(int32_t tileId) {
  if (tileId < 3000) return tileId / 1000;
  if (tileId < 4000) return tileId < 3150 ? (tileId - 3000) / 50 + 3 : -1;
  if (tileId < 5000) return tileId < 4600 ? (tileId - 4000) / 50 + 6 : -1;
  // 5143 gives 161, the last lower entry; 5144 gives 162, which the lookups answer with 0.
  if (tileId < 10000) return tileId - 5000 + 18;
  return std::min(tileId - 10000, UpperTileCount - 1);
}

int32_t TQorChipSetItem::GetTerrainAt(int index) const {
  return index >= 0 && index < LowerTileCount ? Terrain[static_cast<size_t>(index)] : 0;
}

uint8_t TQorChipSetItem::GetLowerPassabilityAt(int index) const {
  return index >= 0 && index < LowerTileCount ? LowerPassability[static_cast<size_t>(index)] : 0;
}

uint8_t TQorChipSetItem::GetUpperPassabilityAt(int index) const {
  return index >= 0 && index < UpperTileCount ? UpperPassability[static_cast<size_t>(index)] : 0;
}

// The index no longer tells the layer: 5002 and 10020 both give 20. Pass ids of lower tiles here.
int32_t TQorChipSetItem::GetTerrainOfTile(int32_t tileId) const {
  return GetTerrainAt(TileIndexOf(tileId));
}

uint8_t TQorChipSetItem::GetLowerPassability(int32_t tileId) const {
  return GetLowerPassabilityAt(TileIndexOf(tileId));
}

uint8_t TQorChipSetItem::GetUpperPassability(int32_t tileId) const {
  return GetUpperPassabilityAt(TileIndexOf(tileId));
}

TQorChipSetItem* TQorChipSet::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, STilesetNotFound);
}
