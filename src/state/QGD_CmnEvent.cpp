#include "state/QGD_CmnEvent.h"

#include "data/ErrorMessage.h"

TQorgCommonEvent* QorgCommonEvent = nullptr;

namespace {

bool SwitchAllows(const TQorCommonEventItem& e, const std::function<bool(int32_t)>& getSwitch) {
  return !e.SwitchCondition || getSwitch(e.SwitchId);
}

} // namespace

void TQorgCommonEventItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1) d.InitData(&Runner, "Runner");
}

void TQorgCommonEventItem::Update(const TQorCommonEvent& database,
                                  const std::function<bool(int32_t)>& getSwitch) {
  const TQorCommonEventItem* e = database.FindItem(ID);
  if (e == nullptr || !SwitchAllows(*e, getSwitch) ||
      e->Trigger != TQorCommonEventItem::TriggerParallel)
    return;
  if (!Runner.IsRunning()) Runner.Start(0, e->Script);
  Runner.Update();
}

bool TQorgCommonEventItem::IsAutoStartReady(const TQorCommonEvent& database,
                                            const std::function<bool(int32_t)>& getSwitch) const {
  const TQorCommonEventItem* e = database.FindItem(ID);
  return e != nullptr && SwitchAllows(*e, getSwitch) &&
         e->Trigger == TQorCommonEventItem::TriggerAutoStart && e->Script.GetCount() > 1;
}

void TQorgCommonEvent::LoadFromStream(TMemoryStream& stream) {
  if (SavedDatabaseCurrent) TCatalog::LoadFromStream(stream);
  for (int32_t id = 1; id <= DatabaseCount; ++id) GetOrCreate(id);
}

TQorgCommonEventItem* TQorgCommonEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SCommonEventNotFound);
}
