// Common events of the database: scripts that run on their own or when called.
#pragma once

#include "data/QD_Event.h"

class TQorCommonEventItem : public TQorBaseEventPageItem {
public:
  enum : uint8_t { TriggerAutoStart = 3, TriggerParallel = 4, TriggerCall = 5 };

  explicit TQorCommonEventItem(int32_t id) : TQorBaseEventPageItem(id) {
    TQorCommonEventItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  // 3 auto-start, 4 parallel; any other value: only when called.
  uint8_t Trigger;
  uint8_t SwitchCondition;
  int32_t SwitchId;
};

class TQorCommonEvent : public TCatalogOf<TQorCommonEventItem> {
public:
  TQorCommonEventItem* GetByID(int32_t id) const;
  TQorCommonEventItem* GetByIndex(int index) const;
};
