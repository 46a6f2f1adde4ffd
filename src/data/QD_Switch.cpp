/*
 * Gives a switch record its single chunk, the name, and looks switches up by id.
 */
#include "data/QD_Switch.h"

#include "data/ErrorMessage.h"

void TQorSwitchItem::DescribeField(int chunkId, TCatalogVarData& data, bool) {
  if (chunkId == 1) data.InitString(&Name, true, "Name");
}

TQorSwitchItem* TQorSwitch::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SSwitchNotFound);
}
