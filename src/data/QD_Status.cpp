/*
 * Maps the fields of a condition record to chunks, with some defaults that depend on the id:
 * condition 1 has its own colour, priority, persistence and restriction. DescribeField and Clear
 * both test the ID, so it must be set before either runs, which the constructor ensures by passing
 * it to the base class first. Defaults given in both methods have to agree. Loading adds one step
 * for condition 1, clearing two of its texts.
 */
#include "data/QD_Status.h"

#include "data/ErrorMessage.h"

void TQorStatusItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const ChanceNames[5] = {"InflictChanceA", "InflictChanceB", "InflictChanceC",
                                             "InflictChanceD", "InflictChanceE"};
  static const int32_t ChanceDefaults[5] = {100, 80, 60, 30, 0};
  static const char* const MessageNames[5] = {"Message1", "Message2", "Message3", "Message4",
                                              "Message5"};
  if (chunkId >= 11 && chunkId <= 15) {
    // Chunk 13 gives index 2, so InflictChanceC with default 60.
    int i = chunkId - 11;
    d.InitInteger(&InflictChance[i], ChanceDefaults[i], ChanceNames[i]);
    return;
  }
  if (chunkId >= 51 && chunkId <= 55) {
    // Chunk 51 is Messages[0] and chunk 55 is Messages[4]; LoadFromStream relies on this numbering
    // when it clears two of them.
    int i = chunkId - 51;
    d.InitString(&Messages[i], true, MessageNames[i]);
    return;
  }
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitData(vkBytes, &Persistence, 1, "Persistence");
    break;
  case 3:
    // Condition 1's own defaults are its writer's too, so every value survives a round trip.
    d.InitInteger(&Color, IsDeath() ? 5 : 6, "Color");
    break;
  case 4:
    // Must equal the value Clear sets for the same id: 100 for condition 1, 50 for the others.
    d.InitInteger(&Priority, IsDeath() ? 100 : 50, "Priority");
    break;
  case 5:
    d.InitData(vkBytes, &Restriction, 1, "Restriction");
    break;
  case 21:
    d.InitInteger(&MinTurns, 0, "MinTurns");
    break;
  case 22:
    d.InitInteger(&RecoveryChance, 0, "RecoveryChance");
    break;
  case 23:
    d.InitInteger(&DamageReleaseChance, 0, "DamageReleaseChance");
    break;
  case 30:
    d.InitInteger(&StatEffect, 0, "StatEffect");
    break;
  case 31:
    d.InitBoolean(&AffectsAttack, 0, "AffectsAttack");
    break;
  case 32:
    d.InitBoolean(&AffectsDefense, 0, "AffectsDefense");
    break;
  case 33:
    d.InitBoolean(&AffectsSpirit, 0, "AffectsSpirit");
    break;
  case 34:
    d.InitBoolean(&AffectsAgility, 0, "AffectsAgility");
    break;
  case 35:
    d.InitInteger(&HitRateLimit, 100, "HitRateLimit");
    break;
  case 36:
    d.InitBoolean(&EvadeAll, 0, "EvadeAll");
    break;
  case 37:
    d.InitBoolean(&Reflect, 0, "Reflect");
    break;
  case 38:
    d.InitBoolean(&EquipmentLocked, 0, "EquipmentLocked");
    break;
  case 39:
    d.InitInteger(&BattlePose, 6, "BattlePose");
    break;
  case 41:
    d.InitBoolean(&PhysicalSeal, 0, "PhysicalSeal");
    break;
  case 42:
    d.InitInteger(&PhysicalSealLevel, 0, "PhysicalSealLevel");
    break;
  case 43:
    d.InitBoolean(&MagicalSeal, 0, "MagicalSeal");
    break;
  case 44:
    d.InitInteger(&MagicalSealLevel, 0, "MagicalSealLevel");
    break;
  case 45:
    d.InitInteger(&HPEffectMode, 0, "HPEffectMode");
    break;
  case 46:
    d.InitInteger(&SPEffectMode, 0, "SPEffectMode");
    break;
  case 61:
    d.InitInteger(&HPPercentPerTurn, 0, "HPPercentPerTurn");
    break;
  case 62:
    d.InitInteger(&HPFixedPerTurn, 0, "HPFixedPerTurn");
    break;
  case 63:
    d.InitInteger(&HPStepInterval, 0, "HPStepInterval");
    break;
  case 64:
    d.InitInteger(&HPPerStepInterval, 0, "HPPerStepInterval");
    break;
  case 65:
    d.InitInteger(&SPPercentPerTurn, 0, "SPPercentPerTurn");
    break;
  case 66:
    d.InitInteger(&SPFixedPerTurn, 0, "SPFixedPerTurn");
    break;
  case 67:
    d.InitInteger(&SPStepInterval, 0, "SPStepInterval");
    break;
  case 68:
    d.InitInteger(&SPPerStepInterval, 0, "SPPerStepInterval");
    break;
  }
}

void TQorStatusItem::Clear() {
  TCatalogItem::Clear();
  // Condition 1 starts as persistent and unable to act, the others as neither. Persistence and
  // Restriction are described as raw bytes without a default, so DescribeField has no matching
  // value to keep in step.
  Persistence = IsDeath() ? 1 : 0;
  Color = IsDeath() ? 5 : 6;
  Priority = IsDeath() ? 100 : 50;
  Restriction = IsDeath() ? crCannotAct : crNone;
  // Repeats ChanceDefaults of DescribeField, from A at 100 down to E at 0.
  InflictChance = {100, 80, 60, 30, 0};
  MinTurns = RecoveryChance = DamageReleaseChance = 0;
  StatEffect = 0;
  AffectsAttack = AffectsDefense = AffectsSpirit = AffectsAgility = 0;
  HitRateLimit = 100;
  EvadeAll = Reflect = EquipmentLocked = 0;
  BattlePose = 6;
  PhysicalSeal = MagicalSeal = 0;
  PhysicalSealLevel = MagicalSealLevel = 0;
  HPEffectMode = SPEffectMode = 0;
  for (std::string& m : Messages) m.clear();
  HPPercentPerTurn = HPFixedPerTurn = HPStepInterval = HPPerStepInterval = 0;
  SPPercentPerTurn = SPFixedPerTurn = SPStepInterval = SPPerStepInterval = 0;
}

void TQorStatusItem::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Runs after the base load, since texts cleared before it could be filled again from the stream.
  // Indexes 2 and 3 are chunks 53 and 54, so condition 1 keeps its first two texts and its last.
  if (IsDeath()) {
    Messages[2].clear();
    Messages[3].clear();
  }
}

TQorStatusItem* TQorStatus::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SConditionNotFound);
}
