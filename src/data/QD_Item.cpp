/*
 * Ties the numbered chunks of an item record to its fields. Items of every kind share this one
 * record, and DescribeField handles each chunk without looking at Kind, so a medicine carries
 * weapon fields at their defaults. Those defaults stand in Clear as well and must match, since a
 * value at its default is left out when written and a read then relies on Clear. Saving first fits
 * the condition and attribute lists to the database, then writes the chunks.
 */
#include "data/QD_Item.h"

#include "data/ErrorMessage.h"

void TQorItemItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const GainNames[6] = {"MaxHPGain",   "MaxSPGain",  "AttackGain",
                                           "DefenseGain", "SpiritGain", "AgilityGain"};
  if (chunkId >= 41 && chunkId <= 46) {
    // Chunk 44 gives index 3, DefenseGain; the order of GainNames has to follow that of StatGain.
    int i = chunkId - 41;
    d.InitInteger(&StatGain[i], 0, GainNames[i]);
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
    d.InitData(vkBytes, &Kind, 1, "Kind");
    break;
  case 5:
    d.InitInteger(&Price, 0, "Price");
    break;
  case 6:
    d.InitInteger(&Uses, 1, "Uses");
    break;
  case 11:
    d.InitInteger(&AttackBonus, 0, "AttackBonus");
    break;
  case 12:
    d.InitInteger(&DefenseBonus, 0, "DefenseBonus");
    break;
  case 13:
    d.InitInteger(&SpiritBonus, 0, "SpiritBonus");
    break;
  case 14:
    d.InitInteger(&AgilityBonus, 0, "AgilityBonus");
    break;
  case 15:
    d.InitData(vkBytes, &TwoHanded, 1, "TwoHanded");
    break;
  case 16:
    d.InitInteger(&SPCost, 0, "SPCost");
    break;
  case 17:
    d.InitInteger(&HitRate, 90, "HitRate");
    break;
  case 18:
    d.InitInteger(&CriticalBonus, 0, "CriticalBonus");
    break;
  case 20:
    d.InitInteger(&BattleAnimation, 1, "BattleAnimation");
    break;
  case 21:
    d.InitBoolean(&FirstStrike, 0, "FirstStrike");
    break;
  case 22:
    d.InitBoolean(&AttacksTwice, 0, "AttacksTwice");
    break;
  case 23:
    d.InitBoolean(&AttacksAll, 0, "AttacksAll");
    break;
  case 24:
    d.InitBoolean(&IgnoresEvasion, 0, "IgnoresEvasion");
    break;
  case 25:
    d.InitBoolean(&PreventsCritical, 0, "PreventsCritical");
    break;
  case 26:
    d.InitBoolean(&RaisesEvasion, 0, "RaisesEvasion");
    break;
  case 27:
    d.InitBoolean(&HalvesSPCost, 0, "HalvesSPCost");
    break;
  case 28:
    d.InitBoolean(&NoTerrainDamage, 0, "NoTerrainDamage");
    break;
  case 29:
    d.InitBoolean(&Cursed, 0, "Cursed");
    break;
  case 31:
    d.InitData(vkBytes, &MedicineScope, 1, "MedicineScope");
    break;
  case 32:
    d.InitInteger(&HPPercent, 0, "HPPercent");
    break;
  case 33:
    d.InitInteger(&HPAmount, 0, "HPAmount");
    break;
  case 34:
    d.InitInteger(&SPPercent, 0, "SPPercent");
    break;
  case 35:
    d.InitInteger(&SPAmount, 0, "SPAmount");
    break;
  case 37:
    d.InitBoolean(&MapOnly, 0, "MapOnly");
    break;
  case 38:
    d.InitBoolean(&DeadOnly, 0, "DeadOnly");
    break;
  case 51:
    d.InitData(vkBytes, &ActsAsSkill, 1, "ActsAsSkill");
    break;
  case 53:
    d.InitInteger(&SkillID, 1, "SkillID");
    break;
  case 55:
    d.InitInteger(&SwitchID, 1, "SwitchID");
    break;
  case 57:
    // This default is 1 while that of SwitchInBattle is 0, so a record with neither chunk has the
    // switch on the map and not in battle.
    d.InitBoolean(&SwitchOnMap, 1, "SwitchOnMap");
    break;
  case 58:
    d.InitBoolean(&SwitchInBattle, 0, "SwitchInBattle");
    break;
  case 61:
    // Each of the four flag lists takes two chunks, the count and then the bytes. The list itself
    // describes both, which keeps the two in step.
    HeroUsable.DescribeCount(d, "HeroUsableCount");
    break;
  case 62:
    HeroUsable.DescribeBytes(d, "HeroUsable");
    break;
  case 63:
    Conditions.DescribeCount(d, "ConditionCount");
    break;
  case 64:
    Conditions.DescribeBytes(d, "Conditions");
    break;
  case 65:
    Attributes.DescribeCount(d, "AttributeCount");
    break;
  case 66:
    Attributes.DescribeBytes(d, "Attributes");
    break;
  case 67:
    d.InitInteger(&ConditionChance, 0, "ConditionChance");
    break;
  case 68:
    d.InitInteger(&ConditionMode, 0, "ConditionMode");
    break;
  case 69:
    // The default is -1, so a 0 differs from it and counts as a value of its own.
    d.InitInteger(&Chunk69, -1, nullptr);
    break;
  case 70:
    // A nested list with one entry per hero, the entry's id being the hero's.
    d.InitData(&HeroAnimations, "HeroAnimations");
    break;
  case 71:
    d.InitBoolean(&UsableWhenEquipped, 0, "UsableWhenEquipped");
    break;
  case 72:
    JobUsable.DescribeCount(d, "JobUsableCount");
    break;
  case 73:
    JobUsable.DescribeBytes(d, "JobUsable");
    break;
  case 75:
    d.InitInteger(&ProjectilePath, 0, "ProjectilePath");
    break;
  case 76:
    d.InitInteger(&ProjectileTargets, 0, "ProjectileTargets");
    break;
  }
}

void TQorItemItem::Clear() {
  TCatalogItem::Clear();
  Description.clear();
  Kind = ikPlain;
  Price = 0;
  Uses = 1;
  AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  TwoHanded = 0;
  SPCost = 0;
  HitRate = 90;
  CriticalBonus = 0;
  BattleAnimation = 1;
  FirstStrike = AttacksTwice = AttacksAll = IgnoresEvasion = 0;
  PreventsCritical = RaisesEvasion = HalvesSPCost = NoTerrainDamage = Cursed = 0;
  MedicineScope = 0;
  HPPercent = HPAmount = SPPercent = SPAmount = 0;
  MapOnly = DeadOnly = 0;
  StatGain.fill(0);
  ActsAsSkill = 0;
  SkillID = 1;
  SwitchID = 1;
  SwitchOnMap = 1;
  SwitchInBattle = 0;
  HeroUsable.Clear();
  Conditions.Clear();
  Attributes.Clear();
  ConditionChance = 0;
  ConditionMode = 0;
  Chunk69 = -1;
  // Unlike the flag lists, which start empty, this one starts with one cleared entry, id 1, as an
  // event starts with one page.
  HeroAnimations.Reset(1);
  UsableWhenEquipped = 0;
  JobUsable.Clear();
  ProjectilePath = 0;
  ProjectileTargets = 0;
}

void TQorItemItem::SaveToStream(TMemoryStream& stream) {
  // The trims must come before WriteChunks, because chunks 63 to 66 describe the lists as they
  // stand at that moment. They change the item itself and not just what is written, and they go by
  // the database's counts at the time of saving. HeroUsable and JobUsable are written as they are.
  Conditions.Trim(0, DataBaseConditionCount());
  Attributes.Trim(0, DataBaseAttributeCount());
  WriteChunks(stream);
}

int TQorItemItem::GetEquipSlot() const {
  // The slot is worked out from the number of the kind, so the kinds from ikWeapon to ikAccessory
  // have to stay consecutive and in slot order: a Kind of 3 gives slot 2. Kinds outside that range
  // give -1, which a caller must test for before using the result as an index.
  return Kind >= ikWeapon && Kind <= ikAccessory ? Kind - 1 : -1;
}

TQorItemItem* TQorItem::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SItemNotFound);
}
