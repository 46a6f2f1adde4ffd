// Conditions of the database (death, poison, confusion, ...): priority, action restriction,
// stat effects, recovery and the per-turn and per-step HP and SP effects. Condition 1 is death.
#pragma once

#include "data/Catalog.h"

#include <array>

enum TConditionRestriction : uint8_t {
  crNone = 0,
  crCannotAct = 1,
  crAttackOpponent = 2,
  crAttackAlly = 3,
};

class TQorStatusItem : public TCatalogItem {
public:
  explicit TQorStatusItem(int32_t id) : TCatalogItem(id) { TQorStatusItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Condition 1 starts as death: persists, colour 5, priority 100, cannot act.
  void Clear() override;
  // Condition 1 drops its texts of chunks 53 and 54.
  void LoadFromStream(TMemoryStream& stream) override;

  uint8_t Persistence; // 0 ends with the battle, 1 persists
  int32_t Color;
  int32_t Priority;
  uint8_t Restriction; // TConditionRestriction
  std::array<int32_t, 5> InflictChance;
  int32_t MinTurns;
  int32_t RecoveryChance;
  int32_t DamageReleaseChance;
  int32_t StatEffect; // 0 halves, 1 doubles
  uint8_t AffectsAttack, AffectsDefense, AffectsSpirit, AffectsAgility;
  int32_t HitRateLimit;
  uint8_t EvadeAll, Reflect, EquipmentLocked;
  int32_t BattlePose;
  uint8_t PhysicalSeal;
  int32_t PhysicalSealLevel;
  uint8_t MagicalSeal;
  int32_t MagicalSealLevel;
  int32_t HPEffectMode, SPEffectMode; // 0 damage, 1 heal, other nothing
  std::array<std::string, 5> Messages;
  int32_t HPPercentPerTurn, HPFixedPerTurn, HPStepInterval, HPPerStepInterval;
  int32_t SPPercentPerTurn, SPFixedPerTurn, SPStepInterval, SPPerStepInterval;

private:
  bool IsDeath() const { return ID == 1; }
};

class TQorStatus : public TCatalogOf<TQorStatusItem> {
public:
  TQorStatusItem* GetByID(int32_t id) const;
};
