/*
 * Describes the stored fields of monsters and their actions, and resets both to their defaults. A
 * monster holds its actions as a nested catalog and its condition and attribute ranks as byte
 * sets, where an id not listed reads as a default rank. Saving first trims those sets against the
 * database's counts, then writes the chunks, so it also changes the monster in memory. Values in
 * Clear and DescribeField must match, because a field at its default may be missing from the data.
 */
#include "data/QD_Monster.h"

#include "data/ErrorMessage.h"

// ---- TQorMonsterActItem

void TQorMonsterActItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitData(vkBytes, &Kind, 1, "Kind");
    break;
  case 2:
    d.InitData(vkBytes, &BasicAction, 1, "BasicAction");
    break;
  case 3:
    // SkillID and TransformID are both stored whatever Kind says; Kind decides which one counts.
    d.InitInteger(&SkillID, 1, "SkillID");
    break;
  case 4:
    d.InitInteger(&TransformID, 1, "TransformID");
    break;
  case 5:
    d.InitData(vkBytes, &ConditionType, 1, "ConditionType");
    break;
  case 6:
    d.InitInteger(&ConditionA, 0, "ConditionA");
    break;
  case 7:
    d.InitInteger(&ConditionB, 0, "ConditionB");
    break;
  case 8:
    d.InitInteger(&ConditionSwitch, 1, "ConditionSwitch");
    break;
  case 9:
    // Switching on and switching off have separate flags and ids, so one action can do both, on
    // different switches.
    d.InitBoolean(&SetSwitchOn, 0, "SetSwitchOn");
    break;
  case 10:
    d.InitInteger(&SwitchOnID, 1, "SwitchOnID");
    break;
  case 11:
    d.InitBoolean(&SetSwitchOff, 0, "SetSwitchOff");
    break;
  case 12:
    d.InitInteger(&SwitchOffID, 1, "SwitchOffID");
    break;
  case 13:
    d.InitInteger(&Rating, 50, "Rating");
    break;
  }
}

void TQorMonsterActItem::Clear() {
  TCatalogItem::Clear();
  Kind = 0;
  BasicAction = 0;
  SkillID = 1;
  TransformID = 1;
  // Type 0 means always, so the zero limits and switch 1 below play no part until another type is
  // chosen.
  ConditionType = 0;
  ConditionA = ConditionB = 0;
  ConditionSwitch = 1;
  SetSwitchOn = 0;
  SwitchOnID = 1;
  SetSwitchOff = 0;
  SwitchOffID = 1;
  Rating = 50;
}

// ---- TQorMonsterItem

void TQorMonsterItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&GraphicName, true, "GraphicName");
    break;
  case 3:
    d.InitInteger(&Hue, 0, "Hue");
    break;
  case 4:
    d.InitInteger(&MaxHP, 10, "MaxHP");
    break;
  case 5:
    d.InitInteger(&MaxSP, 10, "MaxSP");
    break;
  case 6:
    d.InitInteger(&Attack, 10, "Attack");
    break;
  case 7:
    d.InitInteger(&Defense, 10, "Defense");
    break;
  case 8:
    d.InitInteger(&Spirit, 10, "Spirit");
    break;
  case 9:
    d.InitInteger(&Agility, 10, "Agility");
    break;
  case 10:
    d.InitBoolean(&Transparent, 0, "Transparent");
    break;
  case 11:
    d.InitInteger(&Exp, 0, "Exp");
    break;
  case 12:
    d.InitInteger(&Gold, 0, "Gold");
    break;
  case 13:
    d.InitInteger(&DropItem, 0, "DropItem");
    break;
  case 14:
    // The chance starts at 100 but has no effect while DropItem is 0, the default.
    d.InitInteger(&DropChance, 100, "DropChance");
    break;
  case 21:
    d.InitBoolean(&CriticalHits, 0, "CriticalHits");
    break;
  case 22:
    // This is a divisor, not a percentage: 30 means 100 / 30, about 3.3 percent, and a larger
    // number makes criticals rarer. It is stored as read; GetCriticalDivisor raises values below 1
    // to 1.
    d.InitInteger(&CriticalRate, 30, "CriticalRate");
    break;
  case 26:
    d.InitBoolean(&MissesOften, 0, "MissesOften");
    break;
  case 28:
    d.InitBoolean(&Flying, 0, "Flying");
    break;
  case 31:
    // Chunks 31 and 32 share one set, as do 33 and 34, so count and bytes must be kept together
    // for each.
    ConditionRanks.DescribeCount(d, "ConditionRankCount");
    break;
  case 32:
    ConditionRanks.DescribeBytes(d, "ConditionRanks");
    break;
  case 33:
    AttributeRanks.DescribeCount(d, "AttributeRankCount");
    break;
  case 34:
    AttributeRanks.DescribeBytes(d, "AttributeRanks");
    break;
  case 42:
    d.InitData(&Actions, "Actions");
    break;
  }
}

void TQorMonsterItem::Clear() {
  TCatalogItem::Clear();
  GraphicName.clear();
  Hue = 0;
  MaxHP = MaxSP = Attack = Defense = Spirit = Agility = 10;
  Transparent = 0;
  Exp = Gold = 0;
  DropItem = 0;
  DropChance = 100;
  CriticalHits = 0;
  CriticalRate = 30;
  MissesOften = 0;
  Flying = 0;
  // With the sets empty, condition ranks read as 1 and attribute ranks as 2 through the getters.
  ConditionRanks.Clear();
  AttributeRanks.Clear();
  // The action left has kind 0, condition 0 and rating 50, so a new monster always has a basic
  // action to use.
  Actions.Reset(1);
}

void TQorMonsterItem::SaveToStream(TMemoryStream& stream) {
  // Must come before WriteChunks, which describes the count and bytes of these sets. The limits
  // come from the database, so its condition and attribute lists have to be in place when a
  // monster is saved.
  ConditionRanks.Trim(MonsterDefaultConditionRank, DataBaseConditionCount());
  AttributeRanks.Trim(MonsterDefaultAttributeRank, DataBaseAttributeCount());
  WriteChunks(stream);
}

// Raises for an unknown id, so callers needn't test the result for null.
TQorMonsterItem* TQorMonster::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SMonsterNotFound);
}
