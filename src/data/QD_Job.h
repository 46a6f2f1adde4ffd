// Job classes of the database: the curves, learning list, ranks, flags and commands that a
// hero of the class takes.
#pragma once

#include "data/QD_Player.h"

class TQorJobLearningItem : public TLearnedSkillItem {
public:
  using TLearnedSkillItem::TLearnedSkillItem;
};

class TQorJobLearning : public TCatalogOf<TQorJobLearningItem> {};

class TQorJobItem : public TCatalogItem, public THeroClassTraits {
public:
  explicit TQorJobItem(int32_t id) : TCatalogItem(id) { TQorJobItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Trims the rank arrays, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  std::string Chunk2;
  int32_t BattleSet;
  TQorJobLearning Learning;
};

class TQorJob : public TCatalogOf<TQorJobItem> {
public:
  TQorJobItem* GetByID(int32_t id) const;
};
