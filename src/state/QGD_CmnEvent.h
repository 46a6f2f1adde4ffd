// The run-time side of the database's common events: the parallel runner of each.
#pragma once

#include "data/Catalog.h"
#include "data/QD_CmnEvent.h"
#include "platform/SysUtils.h"
#include "state/QGD_Scripter.h"

class TQorgCommonEventItem : public TCatalogItem {
public:
  explicit TQorgCommonEventItem(int32_t id) : TCatalogItem(id) { TQorgCommonEventItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The runner keeps its state.
  void Clear() override { TCatalogItem::Clear(); }

  // Once per field frame: a parallel common event whose switch allows it runs one frame.
  void Update();
  bool IsAutoStartReady() const;

  TQorgRegularScripter Runner;
};

class TQorgCommonEvent : public TCatalogOf<TQorgCommonEventItem> {
public:
  // One item for each database common event, under its id.
  void Reset();
  // The saved list counts only when the database is the one the game was saved with (the
  // player character's saved edit counter); afterwards every database common event has its
  // item in any case.
  void LoadFromStream(TMemoryStream& stream) override;
  TQorgCommonEventItem* GetByIndex(int index) const;
  // An item under each database common event's id that the list lacks, as the list's reader
  // gives them after the saved items.
  void CreateDatabaseItems();

private:
  // The runners outlive the map's events, which a load has just built: a page a runner called
  // keeps its event only when it is still the one saved; else the page runs on without an
  // owner, as after a transfer.
  void ForgetStaleOwners();
};

// The run's common events; the save data creates them.
extern TLink<TQorgCommonEvent> QorgCommonEvent;
