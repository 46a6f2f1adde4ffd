#include "state/QGD_CmnEvent.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_System.h"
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
  if (e == nullptr || !SwitchAllows(*e) || e->Trigger != TQorCommonEventItem::TriggerParallel)
    return;
  if (!Runner.IsRunning()) Runner.Start(0, e->Script);
  Runner.Update();
}

bool TQorgCommonEventItem::IsAutoStartReady() const {
  const TQorCommonEventItem* e = Database().FindItem(ID);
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
  if (QorgParty->SavedDatabaseCounter == DBSystem->EditCounter) TCatalog::LoadFromStream(stream);
  CreateDatabaseItems();
}

TQorgCommonEventItem* TQorgCommonEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SCommonEventNotFound);
}
