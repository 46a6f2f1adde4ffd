// Switch names of the database (the values live in the run-time system state).
#pragma once

#include "data/Catalog.h"

class TQorSwitchItem : public TCatalogItem {
public:
  explicit TQorSwitchItem(int32_t id) : TCatalogItem(id) { TQorSwitchItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
};

class TQorSwitch : public TCatalogOf<TQorSwitchItem> {
public:
  TQorSwitchItem* GetByID(int32_t id) const;
};
