// Tilesets of the database: terrain and passability of every tile of a tileset image.
#pragma once

#include "data/Catalog.h"

#include <array>
#include <string>

inline constexpr int LowerTileCount = 162;
inline constexpr int UpperTileCount = 144;

// Passability bits; the four sides in the characters' passage order.
enum : uint8_t {
  PassDown = 0x01,
  PassLeft = 0x02,
  PassRight = 0x04,
  PassUp = 0x08,
  PassAbove = 0x10,
  PassWall = 0x20,
  PassCounter = 0x40,
};

class TQorChipSetItem : public TCatalogItem {
public:
  explicit TQorChipSetItem(int32_t id) : TCatalogItem(id) { TQorChipSetItem::Clear(); }
  // Terrain and passability are always read; the writer leaves them out at their defaults.
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  bool DescribesTheIdsOfItsClass() const override { return false; }
  void Clear() override;

  // The index of a tile id in the tables: water 0-2, animated 3-5, terrain autotiles 6-17,
  // lower tiles from 18 (no upper bound), upper tiles 0-143 (clamped). Ids no map holds
  // (3150..3999, 4600..4999) are invalid tiles and give -1, which no table has.
  static int TileIndexOf(int32_t tileId);
  // The tables by tile id; 0 when the index lies outside the table.
  int32_t GetTerrainOfTile(int32_t tileId) const;
  uint8_t GetLowerPassability(int32_t tileId) const;
  uint8_t GetUpperPassability(int32_t tileId) const;
  // The tables by tile index; 0 outside.
  int32_t GetTerrainAt(int index) const;
  uint8_t GetLowerPassabilityAt(int index) const;
  uint8_t GetUpperPassabilityAt(int index) const;

  // Base name in folder "ChipSet".
  std::string GraphicName;
  std::array<int16_t, LowerTileCount> Terrain;
  std::array<uint8_t, LowerTileCount> LowerPassability;
  std::array<uint8_t, UpperTileCount> UpperPassability;
  // 0: water frames 0, 1, 2, 1; else 0, 1, 2.
  int32_t AnimationType;
  // 0: a water frame every 24 frames; else every 12.
  int32_t AnimationSpeed;
};

class TQorChipSet : public TCatalogOf<TQorChipSetItem> {
public:
  TQorChipSetItem* GetByID(int32_t id) const;
};
