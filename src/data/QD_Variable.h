// Variable names of the database (the values live in the run-time system state).
#pragma once

#include "data/Catalog.h"

class TQorVariableItem : public TCatalogItem {
public:
  explicit TQorVariableItem(int32_t id) : TCatalogItem(id) { TQorVariableItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
};

class TQorVariable : public TCatalogOf<TQorVariableItem> {
public:
  TQorVariableItem* GetByID(int32_t id) const;
};
