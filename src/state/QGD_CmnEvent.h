// The run-time side of the database's common events: the parallel runner of each.
#pragma once

#include "data/Catalog.h"
#include "data/QD_CmnEvent.h"
#include "state/QGD_Scripter.h"

#include <functional>

class TQorgCommonEventItem : public TCatalogItem {
public:
  explicit TQorgCommonEventItem(int32_t id) : TCatalogItem(id) { TQorgCommonEventItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The runner keeps its state.
  void Clear() override { TCatalogItem::Clear(); }

  // Once per field frame: a parallel common event whose switch allows it runs one frame.
  void Update(const TQorCommonEvent& database, const std::function<bool(int32_t)>& getSwitch);
  bool IsAutoStartReady(const TQorCommonEvent& database,
                        const std::function<bool(int32_t)>& getSwitch) const;

  TQorgRegularScripter Runner;
};

class TQorgCommonEvent : public TCatalogOf<TQorgCommonEventItem> {
public:
  // Items 1..count, count being the number of database common events.
  void Reset(int count) {
    DatabaseCount = count;
    TCatalog::Reset(count);
  }
  // The saved list counts only when the database is unchanged since the save; afterwards
  // items 1..count exist in any case.
  void LoadFromStream(TMemoryStream& stream) override;
  TQorgCommonEventItem* GetByIndex(int index) const;

  // Set by the save data: the player's saved database edit counter matches the database's.
  bool SavedDatabaseCurrent = true;
  int DatabaseCount = 0;
};

// The run's common events; the save data creates them.
extern TQorgCommonEvent* QorgCommonEvent;
