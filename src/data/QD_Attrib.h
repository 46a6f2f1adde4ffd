// Attributes of the database: physical or magical elements with a damage rate per resistance
// rank A..E.
#pragma once

#include "data/Catalog.h"

#include <array>

class TQorAttribItem : public TCatalogItem {
public:
  explicit TQorAttribItem(int32_t id) : TCatalogItem(id) { TQorAttribItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // The damage rate in percent of rank 0..4; 0 for any other rank.
  int32_t GetRate(int rank) const;

  uint8_t Kind; // 0 physical, 1 magical
  std::array<int32_t, 5> Rate;
};

class TQorAttrib : public TCatalogOf<TQorAttribItem> {
public:
  TQorAttribItem* GetByID(int32_t id) const;
};
