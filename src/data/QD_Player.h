// Heroes of the database: names and graphics, level range, critical hits, stat curves,
// experience curve, initial equipment, skills learned by level, resistance ranks, battle
// commands and battle position. The curve, rank and command blocks are shared with the job
// classes (QD_Job).
#pragma once

#include "data/Catalog.h"
#include "data/IdByteSet.h"

#include <array>

enum TStatKind {
  skMaxHP = 0,
  skMaxSP = 1,
  skAttack = 2,
  skDefense = 3,
  skSpirit = 4,
  skAgility = 5
};

inline constexpr int StatKindCount = 6;
inline constexpr int MaxStatLevel = 99;
// The rank of a condition or attribute that a hero or class does not list (C).
inline constexpr uint8_t DefaultRank = 2;

// Six blocks of 99 unsigned little-endian 16-bit values, one block per TStatKind.
struct TStatCurves {
  std::array<uint8_t, StatKindCount * MaxStatLevel * 2> Bytes;

  // Every level 1, but max SP 0.
  void Clear();
  // 0 when kind is outside 0..5 or level outside 1..99.
  int32_t Get(int kind, int level) const;
  // Ignored outside the ranges.
  void Set(int kind, int level, int32_t value);
  bool operator==(const TStatCurves&) const = default;
};

// Seven signed 32-bit battle command ids; only positions 0..5 are read.
struct TBattleCommands {
  std::array<uint8_t, 28> Bytes;

  // The seven ids; -1 is no command.
  void Fill(const std::array<int32_t, 7>& ids);
  // -1 for a position outside 0..5.
  int32_t Get(int position) const;
  bool operator==(const TBattleCommands&) const = default;
};

// The fields a class gives its heroes and a hero holds itself: the four battle flags (chunks
// 21-24), the stat curves (31), the experience curve (41-43), the condition and attribute ranks
// (71-74) and the battle commands (80).
struct THeroClassTraits {
  uint8_t TwoWeapons, EquipmentFixed, AutoBattle, StrongDefense;
  TStatCurves StatCurves;
  int32_t ExpBase, ExpInflation, ExpCorrection;
  TIdByteSet ConditionRanks, AttributeRanks;
  TBattleCommands BattleCommands;

  // The battle commands are cleared to no command at all seven positions.
  void ClearTraits();
  // Describes chunks 21-24, 31, 41-43, 71-74 and 80; leaves data alone for every other id.
  void DescribeTraits(int chunkId, TCatalogVarData& data);
  // Cuts the ranks to what differs from C and to the database's conditions and attributes,
  // as they are before the record is written.
  void TrimRanks();
  int32_t GetStatAtLevel(int kind, int level) const { return StatCurves.Get(kind, level); }
  void SetStatAtLevel(int kind, int level, int32_t value) { StatCurves.Set(kind, level, value); }
  uint8_t GetConditionRank(int32_t id) const { return ConditionRanks.Get(id, DefaultRank); }
  uint8_t GetAttributeRank(int32_t id) const { return AttributeRanks.Get(id, DefaultRank); }
  void SetConditionRankCount(int32_t n) { ConditionRanks.SetCount(n, DefaultRank); }
  void SetAttributeRankCount(int32_t n) { AttributeRanks.SetCount(n, DefaultRank); }
  int32_t GetBattleCommand(int position) const { return BattleCommands.Get(position); }
  bool operator==(const THeroClassTraits&) const = default;
};

// A skill learned at a level: the entry of a hero's learning list and of a class's alike.
class TLearnedSkillItem : public TCatalogItem {
public:
  explicit TLearnedSkillItem(int32_t id) : TCatalogItem(id) { TLearnedSkillItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Level;
  int32_t SkillID;
};

class TQorPlayerLearningItem : public TLearnedSkillItem {
public:
  using TLearnedSkillItem::TLearnedSkillItem;
};

class TQorPlayerLearning : public TCatalogOf<TQorPlayerLearningItem> {};

class TQorPlayerItem : public TCatalogItem, public THeroClassTraits {
public:
  explicit TQorPlayerItem(int32_t id) : TCatalogItem(id) { TQorPlayerItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Trims the rank arrays, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  // The item id of equipment slot 0..4; 0 outside.
  int32_t GetInitialEquipment(int slot) const;
  // Ignored outside 0..4.
  void SetInitialEquipment(int slot, int32_t id);
  // The divisor of the critical chance (100 / it percent): a stored rate below 1 counts as 1.
  int32_t GetCriticalDivisor() const { return CriticalRate < 1 ? 1 : CriticalRate; }

  std::string Title;
  std::string SpriteName;
  int32_t SpriteIndex;
  uint8_t SpriteTransparent;
  int32_t InitialLevel, MaxLevel;
  uint8_t CriticalHits;
  int32_t CriticalRate;
  std::string FaceName;
  int32_t FaceIndex;
  std::array<uint8_t, 10> InitialEquipment; // five unsigned 16-bit item ids
  int32_t UnarmedAnimation;
  int32_t JobID;
  int32_t Chunk58;
  int32_t BattleX, BattleY;
  int32_t BattleSet;
  TQorPlayerLearning Learning;
  int32_t Chunk64;
  uint8_t Chunk66;
  std::string Chunk67;
};

class TQorPlayer : public TCatalogOf<TQorPlayerItem> {
public:
  TQorPlayerItem* GetByID(int32_t id) const;
};
