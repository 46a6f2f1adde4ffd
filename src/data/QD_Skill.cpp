/*
 * Maps the fields of a skill record to chunk numbers and defaults, and sets a new skill to the
 * same defaults in Clear. The six stat flags are handled as a run of consecutive chunks, the other
 * fields one by one. Saving first trims the condition and attribute sets by the database's counts,
 * which changes the item itself and not just the output.
 */
#include "data/QD_Skill.h"

#include "data/ErrorMessage.h"

void TQorSkillItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const AffectNames[6] = {"AffectsHP",      "AffectsSP",     "AffectsAttack",
                                             "AffectsDefense", "AffectsSpirit", "AffectsAgility"};
  if (chunkId >= 31 && chunkId <= 36) {
    // The chunk number picks both flag and name: chunk 33 gives index 2, AffectsAttack. The name
    // table has to stay in chunk order.
    int i = chunkId - 31;
    d.InitBoolean(&Affects[i], 0, AffectNames[i]);
    return;
  }
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&Description, true, "Description");
    break;
  case 3:
    d.InitString(&UseMessage1, true, "UseMessage1");
    break;
  case 4:
    d.InitString(&UseMessage2, true, "UseMessage2");
    break;
  case 7:
    d.InitInteger(&FailureMessage, 0, "FailureMessage");
    break;
  case 8:
    // Kind is a single byte, so it is described as one raw byte, while InitInteger is used on
    // 32-bit fields. No default is given here; Clear supplies the starting value.
    d.InitData(vkBytes, &Kind, 1, "Kind");
    break;
  case 9:
    d.InitInteger(&CostIsPercent, 0, "CostIsPercent");
    break;
  case 10:
    d.InitInteger(&CostPercent, 0, "CostPercent");
    break;
  case 11:
    d.InitInteger(&SPCost, 0, "SPCost");
    break;
  case 12:
    d.InitData(vkBytes, &Scope, 1, "Scope");
    break;
  case 13:
    d.InitInteger(&SwitchID, 1, "SwitchID");
    break;
  case 14:
    d.InitInteger(&BattleAnimation, 1, "BattleAnimation");
    break;
  case 16:
    d.InitData(&Sound, "Sound");
    break;
  case 18:
    d.InitBoolean(&UsableOnMap, 1, "UsableOnMap");
    break;
  case 19:
    d.InitBoolean(&UsableInBattle, 0, "UsableInBattle");
    break;
  case 20:
    d.InitInteger(&ConditionEffect, 0, "ConditionEffect");
    break;
  case 21:
    d.InitInteger(&PhysicalRate, 0, "PhysicalRate");
    break;
  case 22:
    d.InitInteger(&MagicalRate, 3, "MagicalRate");
    break;
  case 23:
    d.InitInteger(&Variance, 4, "Variance");
    break;
  case 24:
    d.InitInteger(&BasePower, 0, "BasePower");
    break;
  case 25:
    d.InitInteger(&SuccessRate, 100, "SuccessRate");
    break;
  case 37:
    d.InitBoolean(&Absorb, 0, "Absorb");
    break;
  case 38:
    d.InitBoolean(&IgnoresDefense, 0, "IgnoresDefense");
    break;
  case 39:
    d.InitBoolean(&Chunk39, 0, nullptr);
    break;
  case 41:
    // Conditions and Attributes each take two chunks, one for the count and one for the bytes,
    // both served by the same set.
    Conditions.DescribeCount(d, "ConditionCount");
    break;
  case 42:
    Conditions.DescribeBytes(d, "Conditions");
    break;
  case 43:
    Attributes.DescribeCount(d, "AttributeCount");
    break;
  case 44:
    Attributes.DescribeBytes(d, "Attributes");
    break;
  case 45:
    d.InitBoolean(&ShiftsAttributes, 0, "ShiftsAttributes");
    break;
  case 49:
    d.InitInteger(&Chunk49, -1, nullptr);
    break;
  case 50:
    d.InitData(&HeroAnimations, "HeroAnimations");
    break;
  }
}

// The values repeat the defaults passed in DescribeField, so a changed default needs changing in
// both places. The constructor relies on this method to fill the number fields, which have no
// initialisers of their own.
void TQorSkillItem::Clear() {
  TCatalogItem::Clear();
  Description.clear();
  UseMessage1.clear();
  UseMessage2.clear();
  FailureMessage = 0;
  Kind = sknNormal;
  CostIsPercent = 0;
  CostPercent = 0;
  SPCost = 0;
  Scope = scpOneEnemy;
  SwitchID = 1;
  BattleAnimation = 1;
  Sound.Clear();
  UsableOnMap = 1;
  UsableInBattle = 0;
  ConditionEffect = 0;
  PhysicalRate = 0;
  MagicalRate = 3;
  Variance = 4;
  BasePower = 0;
  SuccessRate = 100;
  Affects.fill(0);
  Absorb = IgnoresDefense = Chunk39 = 0;
  Conditions.Clear();
  Attributes.Clear();
  ShiftsAttributes = 0;
  Chunk49 = -1;
  HeroAnimations.Reset(1);
}

void TQorSkillItem::SaveToStream(TMemoryStream& stream) {
  // The 0 passed here is also what GetConditionFlag gives as the value of an unlisted id, so the
  // two have to stay equal for a dropped entry to read as before.
  Conditions.Trim(0, DataBaseConditionCount());
  Attributes.Trim(0, DataBaseAttributeCount());
  WriteChunks(stream);
}

TQorSkillItem* TQorSkill::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SSkillNotFound);
}
