// Skills of the database: cost, scope, animation, power formula inputs, the stats changed and
// the conditions and attributes carried.
#pragma once

#include "data/Catalog.h"
#include "data/IdByteSet.h"
#include "data/QD_BattleWeapon.h"
#include "data/QD_System.h"

#include <array>

enum TSkillKind : uint8_t {
  sknNormal = 0,
  sknTeleport = 1,
  sknEscape = 2,
  sknSwitch = 3,
  // 4 and above: normal skills of skill subset kind - 4.
  sknFirstSubset = 4,
};

enum TSkillScope : uint8_t {
  scpOneEnemy = 0,
  scpAllEnemies = 1,
  scpUser = 2,
  scpOneAlly = 3,
  scpAllAllies = 4,
};

class TQorSkillItem : public TCatalogItem {
public:
  explicit TQorSkillItem(int32_t id) : TCatalogItem(id) { TQorSkillItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Every field at its read default; one hero animation entry, id 1.
  void Clear() override;
  // Trims the condition and attribute sets, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  uint8_t GetConditionFlag(int32_t id) const { return Conditions.Get(id, 0); }
  uint8_t GetAttributeFlag(int32_t id) const { return Attributes.Get(id, 0); }
  void SetConditionCount(int32_t n) { Conditions.SetCount(n, 0); }
  void SetAttributeCount(int32_t n) { Attributes.SetCount(n, 0); }
  // Kind 0, or 4 and above.
  bool IsNormalSkill() const { return Kind == sknNormal || Kind >= sknFirstSubset; }

  std::string Description;
  std::string UseMessage1, UseMessage2;
  int32_t FailureMessage;
  uint8_t Kind; // TSkillKind
  int32_t CostIsPercent;
  int32_t CostPercent;
  int32_t SPCost;
  uint8_t Scope; // TSkillScope
  int32_t SwitchID;
  int32_t BattleAnimation;
  TQorSound Sound;
  uint8_t UsableOnMap, UsableInBattle;
  int32_t ConditionEffect;
  int32_t PhysicalRate, MagicalRate;
  int32_t Variance;
  int32_t BasePower;
  int32_t SuccessRate;
  // The stats the power changes: HP, SP, attack, defense, spirit, agility.
  std::array<uint8_t, 6> Affects;
  uint8_t Absorb, IgnoresDefense;
  uint8_t Chunk39;
  TIdByteSet Conditions;
  TIdByteSet Attributes;
  uint8_t ShiftsAttributes;
  int32_t Chunk49;
  TQorCBAData HeroAnimations;
};

class TQorSkill : public TCatalogOf<TQorSkillItem> {
public:
  TQorSkillItem* GetByID(int32_t id) const;
};
