/*
 * Describes a battle command's name and kind, makes attack the default kind, and finds commands by
 * list position or by id, raising SBattleCommandNotFound when there is none.
 */
#include "data/QD_BattleCMD.h"

#include "data/ErrorMessage.h"

void TQorBattleCMDItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1)
    d.InitString(&Name, false, "Name");
  else if (chunkId == 2)
    d.InitInteger(&Kind, 0, "Kind");
}

void TQorBattleCMDItem::Clear() {
  TCatalogItem::Clear();
  Kind = bkAttack;
}

TQorBattleCMDItem* TQorBattleCMD::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SBattleCommandNotFound);
}

TQorBattleCMDItem* TQorBattleCMD::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SBattleCommandNotFound);
}
