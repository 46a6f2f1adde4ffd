// Troops of the database: their members, the terrain they may be met on, and their battle
// event pages.
#pragma once

#include "data/Catalog.h"
#include "data/IdByteSet.h"
#include "data/QD_Event.h"

#include <array>

class TQorMonGroupMonsterItem : public TCatalogItem {
public:
  explicit TQorMonGroupMonsterItem(int32_t id) : TCatalogItem(id) {
    TQorMonGroupMonsterItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t MonsterID;
  int32_t X, Y;
  uint8_t Hidden; // absent until an event command shows it
};

class TQorMonGroupMonster : public TCatalogOf<TQorMonGroupMonsterItem> {};

// The enabled tests of a battle event page's condition (bits of chunk 1).
enum TBattleTriggerFlag : uint16_t {
  btSwitchA = 1 << 0,
  btSwitchB = 1 << 1,
  btVariable = 1 << 2,
  btTurn = 1 << 3,
  btFatigue = 1 << 4,
  btMonsterHP = 1 << 5,
  btHeroHP = 1 << 6,
  btMonsterTurn = 1 << 7,
  btHeroTurn = 1 << 8,
  btHeroCommand = 1 << 9,
};

// The condition of a battle event page; a page with no test enabled never runs.
class TQorBattleEventTrigger : public TCatalogBaseItem {
public:
  TQorBattleEventTrigger() { TQorBattleEventTrigger::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  uint16_t GetFlags() const { return static_cast<uint16_t>(Flags[0] | (Flags[1] << 8)); }
  void SetFlags(uint16_t flags) {
    Flags[0] = static_cast<uint8_t>(flags);
    Flags[1] = static_cast<uint8_t>(flags >> 8);
  }
  bool HasTest(TBattleTriggerFlag flag) const { return (GetFlags() & flag) != 0; }

  std::array<uint8_t, 2> Flags;
  int32_t SwitchA, SwitchB;
  int32_t Variable, VariableValue;
  int32_t TurnInterval, TurnStart;
  int32_t FatigueMin, FatigueMax;
  int32_t MonsterIndex, MonsterHPMin, MonsterHPMax;
  int32_t HeroID, HeroHPMin, HeroHPMax;
  int32_t MonsterTurnIndex, MonsterTurnInterval, MonsterTurnStart;
  int32_t HeroTurnID, HeroTurnInterval, HeroTurnStart;
  int32_t CommandHeroID, CommandID;
};

// A battle event page: its condition and its script (chunk 11 the length, chunk 12 the bytes).
class TQorBattleEventPageItem : public TQorBaseEventPageItem {
public:
  explicit TQorBattleEventPageItem(int32_t id) : TQorBaseEventPageItem(id) {
    TQorBattleEventPageItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // No test enabled; the script is the single end line.
  void Clear() override;

  TQorBattleEventTrigger Trigger;
};

class TQorBattleEventPage : public TCatalogOf<TQorBattleEventPageItem> {};

class TQorMonGroupItem : public TCatalogItem {
public:
  explicit TQorMonGroupItem(int32_t id) : TCatalogItem(id) { TQorMonGroupItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // No members, one page (id 1).
  void Clear() override;

  // The byte of the terrain set; 1 (may be met) outside it.
  uint8_t CanAppearOnTerrain(int32_t terrainId) const { return Terrains.Get(terrainId, 1); }

  TQorMonGroupMonster Members;
  int32_t AutoLayout;
  TIdByteSet Terrains;
  uint8_t RandomMembers;
  TQorBattleEventPage Pages;
};

class TQorMonGroup : public TCatalogOf<TQorMonGroupItem> {
public:
  TQorMonGroupItem* GetByID(int32_t id) const;
};
