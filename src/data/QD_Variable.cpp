/*
 * Describes a variable's name as chunk 1 and looks variables up with SVariableNotFound as the
 * error.
 */
#include "data/QD_Variable.h"

#include "data/ErrorMessage.h"

void TQorVariableItem::DescribeField(int chunkId, TCatalogVarData& data, bool) {
  if (chunkId == 1) data.InitString(&Name, true, "Name");
}

TQorVariableItem* TQorVariable::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SVariableNotFound);
}
