// The battle commands of the battle settings; heroes and classes name theirs by these ids.
#pragma once

#include "data/Catalog.h"

enum TBattleCommandKind : int32_t {
  bkAttack = 0,
  bkSkill = 1,
  bkSkillSubset = 2,
  bkDefend = 3,
  bkItem = 4,
  bkEscape = 5,
  bkSpecial = 6, // for events
};

class TQorBattleCMDItem : public TCatalogItem {
public:
  explicit TQorBattleCMDItem(int32_t id) : TCatalogItem(id) { TQorBattleCMDItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Kind; // TBattleCommandKind
};

class TQorBattleCMD : public TCatalogOf<TQorBattleCMDItem> {
public:
  TQorBattleCMDItem* GetByIndex(int index) const;
  TQorBattleCMDItem* GetByID(int32_t id) const;
};
