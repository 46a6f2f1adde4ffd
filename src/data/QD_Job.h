// Job classes of the database: the curves, learning list, ranks, flags and commands that a
// hero of the class takes.
#pragma once

#include "data/QD_Player.h"

class TQorJobLearningItem : public TCatalogItem {
public:
  explicit TQorJobLearningItem(int32_t id) : TCatalogItem(id) { TQorJobLearningItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Level;
  int32_t SkillID;
};

class TQorJobLearning : public TCatalogOf<TQorJobLearningItem> {};

class TQorJobItem : public TCatalogItem, public THeroClassTraits {
public:
  explicit TQorJobItem(int32_t id) : TCatalogItem(id) { TQorJobItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Trims the rank arrays, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  uint8_t GetConditionRank(int32_t id) const { return ConditionRanks.Get(id, DefaultRank); }
  uint8_t GetAttributeRank(int32_t id) const { return AttributeRanks.Get(id, DefaultRank); }
  void SetConditionRankCount(int32_t n) { ConditionRanks.SetCount(n, DefaultRank); }
  void SetAttributeRankCount(int32_t n) { AttributeRanks.SetCount(n, DefaultRank); }
  int32_t GetBattleCommand(int position) const { return BattleCommands.Get(position); }

  std::string Chunk2;
  int32_t BattleSet;
  TQorJobLearning Learning;
  TIdByteSet ConditionRanks, AttributeRanks;
  TBattleCommands BattleCommands;
};

class TQorJob : public TCatalogOf<TQorJobItem> {
public:
  TQorJobItem* GetByID(int32_t id) const;
};
