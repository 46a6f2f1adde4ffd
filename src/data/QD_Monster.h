// Monsters of the database with their weighted action patterns.
#pragma once

#include "data/Catalog.h"
#include "data/IdByteSet.h"

class TQorMonsterActItem : public TCatalogItem {
public:
  explicit TQorMonsterActItem(int32_t id) : TCatalogItem(id) { TQorMonsterActItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  uint8_t Kind;        // 0 basic action, 1 skill, 2 transform
  uint8_t BasicAction; // TBasicBattleAction
  int32_t SkillID;
  int32_t TransformID;
  // 0 always, 1 switch on, 2 turn, 3 monsters present, 4 own HP percent, 5 own SP percent,
  // 6 party average level, 7 party fatigue.
  uint8_t ConditionType;
  int32_t ConditionA, ConditionB;
  int32_t ConditionSwitch;
  uint8_t SetSwitchOn;
  int32_t SwitchOnID;
  uint8_t SetSwitchOff;
  int32_t SwitchOffID;
  int32_t Rating;
};

class TQorMonsterAct : public TCatalogOf<TQorMonsterActItem> {};

// The rank of a condition a monster does not list (B) and of an attribute (C).
inline constexpr uint8_t MonsterDefaultConditionRank = 1;
inline constexpr uint8_t MonsterDefaultAttributeRank = 2;

class TQorMonsterItem : public TCatalogItem {
public:
  explicit TQorMonsterItem(int32_t id) : TCatalogItem(id) { TQorMonsterItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Every field at its read default; one action, id 1.
  void Clear() override;
  // Trims the rank arrays, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  uint8_t GetConditionRank(int32_t id) const {
    return ConditionRanks.Get(id, MonsterDefaultConditionRank);
  }
  uint8_t GetAttributeRank(int32_t id) const {
    return AttributeRanks.Get(id, MonsterDefaultAttributeRank);
  }
  void SetConditionRankCount(int32_t n) { ConditionRanks.SetCount(n, MonsterDefaultConditionRank); }
  void SetAttributeRankCount(int32_t n) { AttributeRanks.SetCount(n, MonsterDefaultAttributeRank); }
  // The divisor of the critical chance (100 / it percent): a stored rate below 1 counts as 1.
  int32_t GetCriticalDivisor() const { return CriticalRate < 1 ? 1 : CriticalRate; }

  std::string GraphicName;
  int32_t Hue;
  int32_t MaxHP, MaxSP, Attack, Defense, Spirit, Agility;
  uint8_t Transparent;
  int32_t Exp;
  int32_t Gold;
  int32_t DropItem;
  int32_t DropChance;
  uint8_t CriticalHits;
  int32_t CriticalRate;
  uint8_t MissesOften;
  uint8_t Flying;
  TIdByteSet ConditionRanks, AttributeRanks;
  TQorMonsterAct Actions;
};

class TQorMonster : public TCatalogOf<TQorMonsterItem> {
public:
  TQorMonsterItem* GetByID(int32_t id) const;
};
