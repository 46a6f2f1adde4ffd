// Items of the database: weapons, armour, medicine, skill books, seeds, skill items, switch
// items and plain items, with prices, uses, bonuses, flags, effects and who may use them.
#pragma once

#include "data/Catalog.h"
#include "data/IdByteSet.h"
#include "data/QD_BattleWeapon.h"

#include <array>

enum TItemKind : uint8_t {
  ikPlain = 0,
  ikWeapon = 1,
  ikShield = 2,
  ikArmor = 3,
  ikHelmet = 4,
  ikAccessory = 5,
  ikMedicine = 6,
  ikBook = 7,
  ikSeed = 8,
  ikSkillItem = 9,
  ikSwitchItem = 10,
};

class TQorItemItem : public TCatalogItem {
public:
  explicit TQorItemItem(int32_t id) : TCatalogItem(id) { TQorItemItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Every field at its read default; one hero animation entry, id 1.
  void Clear() override;
  // Trims the condition and attribute sets, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  uint8_t IsUsableByHero(int32_t heroId) const { return HeroUsable.Get(heroId, 1); }
  // By class id + 1 (1 stands for no class).
  uint8_t IsUsableByJob(int32_t jobIdPlusOne) const { return JobUsable.Get(jobIdPlusOne, 1); }
  uint8_t GetConditionFlag(int32_t id) const { return Conditions.Get(id, 0); }
  uint8_t GetAttributeFlag(int32_t id) const { return Attributes.Get(id, 0); }
  void SetConditionCount(int32_t n) { Conditions.SetCount(n, 0); }
  void SetAttributeCount(int32_t n) { Attributes.SetCount(n, 0); }
  // Kinds 1..5 give equipment slots 0..4; other kinds -1.
  int GetEquipSlot() const;
  bool IsWeapon() const { return Kind == ikWeapon; }
  bool IsArmor() const { return Kind >= ikShield && Kind <= ikAccessory; }
  bool IsTwoHandedWeapon() const { return IsWeapon() && TwoHanded == 1; }

  std::string Description;
  uint8_t Kind; // TItemKind
  int32_t Price;
  int32_t Uses; // 0 unlimited
  int32_t AttackBonus, DefenseBonus, SpiritBonus, AgilityBonus;
  uint8_t TwoHanded;
  int32_t SPCost;
  int32_t HitRate;
  int32_t CriticalBonus;
  int32_t BattleAnimation;
  uint8_t FirstStrike, AttacksTwice, AttacksAll, IgnoresEvasion;
  uint8_t PreventsCritical, RaisesEvasion, HalvesSPCost, NoTerrainDamage, Cursed;
  uint8_t MedicineScope; // 0 one hero, 1 all heroes
  int32_t HPPercent, HPAmount, SPPercent, SPAmount;
  uint8_t MapOnly, DeadOnly;
  // Seed gains, in TStatKind order.
  std::array<int32_t, 6> StatGain;
  uint8_t ActsAsSkill;
  int32_t SkillID;
  int32_t SwitchID;
  uint8_t SwitchOnMap, SwitchInBattle;
  TIdByteSet HeroUsable;
  TIdByteSet Conditions;
  TIdByteSet Attributes;
  int32_t ConditionChance;
  int32_t ConditionMode;
  int32_t Chunk69;
  TQorCBAData HeroAnimations;
  uint8_t UsableWhenEquipped;
  TIdByteSet JobUsable;
  int32_t ProjectilePath;
  int32_t ProjectileTargets;
};

class TQorItem : public TCatalogOf<TQorItemItem> {
public:
  TQorItemItem* GetByID(int32_t id) const;
};
