/*
 * Describes how troops, their members and their battle event pages are stored, and gives each its
 * starting values. A troop holds its members and pages as nested catalogs, and each page holds one
 * trigger and a script. DescribeField ties a chunk id to a field and a default, while Clear, which
 * the constructors also run, sets the value that stays when a chunk is absent. The two sets of
 * defaults therefore have to agree.
 */
#include "data/QD_MonGroup.h"

#include "data/ErrorMessage.h"

// ---- TQorMonGroupMonsterItem

void TQorMonGroupMonsterItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&MonsterID, 1, "MonsterID");
    break;
  case 2:
    d.InitInteger(&X, 0, "X");
    break;
  case 3:
    d.InitInteger(&Y, 0, "Y");
    break;
  case 4:
    d.InitBoolean(&Hidden, 0, "Hidden");
    break;
  }
}

void TQorMonGroupMonsterItem::Clear() {
  TCatalogItem::Clear();
  // Ids start from 1 here, so a member without chunk 1 refers to monster 1, not to none.
  MonsterID = 1;
  X = Y = 0;
  Hidden = 0;
}

// ---- TQorBattleEventTrigger

void TQorBattleEventTrigger::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  struct TField {
    int32_t TQorBattleEventTrigger::*Member;
    int32_t Default;
    const char* Name;
  };
  using T = TQorBattleEventTrigger;
  // The position in this table is the file format: entry 0 is chunk 2 and entry 21 is chunk 23.
  // Inserting or moving an entry would shift the chunk ids of those after it.
  static const TField Fields[22] = {
      {&T::SwitchA, 1, "SwitchA"},
      {&T::SwitchB, 1, "SwitchB"},
      {&T::Variable, 1, "Variable"},
      {&T::VariableValue, 0, "VariableValue"},
      {&T::TurnInterval, 0, "TurnInterval"},
      {&T::TurnStart, 0, "TurnStart"},
      {&T::FatigueMin, 0, "FatigueMin"},
      {&T::FatigueMax, 100, "FatigueMax"},
      {&T::MonsterIndex, 0, "MonsterIndex"},
      {&T::MonsterHPMin, 0, "MonsterHPMin"},
      {&T::MonsterHPMax, 100, "MonsterHPMax"},
      {&T::HeroID, 1, "HeroID"},
      {&T::HeroHPMin, 0, "HeroHPMin"},
      {&T::HeroHPMax, 100, "HeroHPMax"},
      {&T::MonsterTurnIndex, 0, "MonsterTurnIndex"},
      {&T::MonsterTurnInterval, 0, "MonsterTurnInterval"},
      {&T::MonsterTurnStart, 0, "MonsterTurnStart"},
      {&T::HeroTurnID, 1, "HeroTurnID"},
      {&T::HeroTurnInterval, 0, "HeroTurnInterval"},
      {&T::HeroTurnStart, 0, "HeroTurnStart"},
      {&T::CommandHeroID, 1, "CommandHeroID"},
      {&T::CommandID, 1, "CommandID"},
  };
  if (chunkId == 1) {
    // Stored low byte first, as GetFlags reads it: btHeroTurn, bit 8, is the bytes 0 and 1.
    d.InitData(vkBytes, Flags.data(), 2, "Flags");
  } else if (chunkId >= 2 && chunkId <= 23) {
    // Chunk 9 gives index 7, so FatigueMax with default 100; the member pointer then picks that
    // field in this object.
    const TField& f = Fields[chunkId - 2];
    d.InitInteger(&(this->*f.Member), f.Default, f.Name);
  }
}

void TQorBattleEventTrigger::Clear() {
  // With both bytes 0 no test is enabled, so the values below take effect only once a flag is set.
  Flags = {0, 0};
  SwitchA = SwitchB = 1;
  Variable = 1;
  VariableValue = 0;
  TurnInterval = TurnStart = 0;
  FatigueMin = 0;
  // The ranges start at 0 to 100, the widest percentage span, so enabling a test alone doesn't
  // narrow it.
  FatigueMax = 100;
  MonsterIndex = MonsterHPMin = 0;
  MonsterHPMax = 100;
  HeroID = 1;
  HeroHPMin = 0;
  HeroHPMax = 100;
  MonsterTurnIndex = MonsterTurnInterval = MonsterTurnStart = 0;
  HeroTurnID = 1;
  HeroTurnInterval = HeroTurnStart = 0;
  CommandHeroID = 1;
  CommandID = 1;
}

// ---- TQorBattleEventPageItem

void TQorBattleEventPageItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  // Chunk 2 is taken here first; all other ids go to the script description, whose chunks start at
  // 11.
  if (chunkId == 2)
    d.InitData(&Trigger, "Trigger");
  else
    DescribeScript(chunkId, d, reading, 11);
}

void TQorBattleEventPageItem::Clear() {
  TQorBaseEventPageItem::Clear();
  // The base class knows nothing of Trigger, so it has to be reset separately or old conditions
  // would survive.
  Trigger.Clear();
}

// ---- TQorMonGroupItem

void TQorMonGroupItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitData(&Members, "Members");
    break;
  case 3:
    d.InitInteger(&AutoLayout, 0, "AutoLayout");
    break;
  case 4:
    // The count and the bytes of one terrain set travel as two chunks, 4 and 5, and both must
    // refer to the same set.
    Terrains.DescribeCount(d, "TerrainCount");
    break;
  case 5:
    Terrains.DescribeBytes(d, "Terrains");
    break;
  case 6:
    d.InitBoolean(&RandomMembers, 0, "RandomMembers");
    break;
  case 11:
    d.InitData(&Pages, "Pages");
    break;
  }
}

void TQorMonGroupItem::Clear() {
  TCatalogItem::Clear();
  Members.Clear();
  AutoLayout = 0;
  Terrains.Clear();
  RandomMembers = 0;
  // The page left behind has no test enabled, so a new troop has a page but no event that runs.
  Pages.Reset(1);
}

TQorMonGroupItem* TQorMonGroup::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SMonsterGroupNotFound);
}
