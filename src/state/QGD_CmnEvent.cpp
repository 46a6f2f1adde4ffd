/*
 * Runs the common events of the database. Each item finds its record by its own id, so the
 * run-time list and the database need not line up by position. Update drives a parallel event's
 * script on the item's Runner, while IsAutoStartReady just reports and leaves the start to its
 * caller. Reset builds the list anew; a load reads the saved runners first and then fills in the
 * ids still lacking.
 */
#include "state/QGD_CmnEvent.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "data/QD_System.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_System.h"

TLink<TQorgCommonEvent> QorgCommonEvent("QorgCommonEvent");

namespace {

const TQorCommonEvent& Database() {
  return *DBCommonEvent;
}

bool SwitchAllows(const TQorCommonEventItem& e) {
  return !e.SwitchCondition || QorgSystem->GetSwitch(e.SwitchId) != 0;
}

} // namespace

void TQorgCommonEventItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1) d.InitData(&Runner, "Runner");
}

void TQorgCommonEventItem::Update() {
  const TQorCommonEventItem* e = Database().FindItem(ID);
  // When the switch goes off the runner is just not updated: its call stack stays, and the script
  // goes on from there once the switch is on again.
  if (e == nullptr || !SwitchAllows(*e) || e->Trigger != TQorCommonEventItem::TriggerParallel)
    return;
  if (!Runner.IsRunning()) Runner.Start(0, e->Script);
  Runner.Update();
}

bool TQorgCommonEventItem::IsAutoStartReady() const {
  const TQorCommonEventItem* e = Database().FindItem(ID);
  // A script of one entry counts as empty, as ScriptIsEmpty has it for map events, so such an
  // event is not reported as ready.
  return e != nullptr && SwitchAllows(*e) && e->Trigger == TQorCommonEventItem::TriggerAutoStart &&
         e->Script.GetCount() > 1;
}

void TQorgCommonEvent::Reset() {
  Clear();
  CreateDatabaseItems();
}

void TQorgCommonEvent::CreateDatabaseItems() {
  // The database's ids may have gaps: one item under each id it holds.
  const TQorCommonEvent& database = Database();
  for (int i = 0; i < database.GetCount(); ++i) GetOrCreate(database.GetItem(i)->ID);
}

void TQorgCommonEvent::LoadFromStream(TMemoryStream& stream) {
  if (QorgParty->SavedDatabaseCounter == DBSystem->EditCounter) {
    TCatalog::LoadFromStream(stream);
    ForgetStaleOwners();
  }
  CreateDatabaseItems();
}

void TQorgCommonEvent::ForgetStaleOwners() {
  // Only the saved events are the ones the ids were saved with; events built afresh from an
  // edited map file may give an id to another event, or to none.
  const bool savedEvents = QorgParty->SavedMapCounter == CurrentMap->EditCounter;
  const TQorgEvent& events = *QorgMap->Events;
  for (int i = 0; i < GetCount(); ++i) {
    const TQorgScriptDataList& frames = GetItem(i)->Runner.CallStack;
    for (int f = 0; f < frames.GetCount(); ++f) {
      TQorgScriptData& frame = *frames.GetItem(f);
      if (!savedEvents || events.FindItem(frame.OwnerEventId) == nullptr) frame.OwnerEventId = 0;
    }
  }
}

TQorgCommonEventItem* TQorgCommonEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SCommonEventNotFound);
}
