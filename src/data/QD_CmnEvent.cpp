/*
 * Ties a common event's chunks to its trigger and switch fields and leaves the script to the base
 * class.
 */
#include "data/QD_CmnEvent.h"

#include "data/ErrorMessage.h"

void TQorCommonEventItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 11:
    d.InitData(vkBytes, &Trigger, 1, "Trigger");
    break;
  case 12:
    d.InitBoolean(&SwitchCondition, 0, "SwitchCondition");
    break;
  case 13:
    d.InitInteger(&SwitchId, 1, "SwitchId");
    break;
  default:
    // Chunk 21 is the script's length and 22 its bytes; DescribeScript ignores other numbers.
    DescribeScript(chunkId, d, reading, 21);
  }
}

void TQorCommonEventItem::Clear() {
  // Also resets the script, unless a read is under way.
  TQorBaseEventPageItem::Clear();
  Trigger = TriggerCall;
  SwitchCondition = 0;
  SwitchId = 1;
}

TQorCommonEventItem* TQorCommonEvent::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SCommonEventNotFound);
}

TQorCommonEventItem* TQorCommonEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SCommonEventNotFound);
}
