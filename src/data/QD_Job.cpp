#include "data/QD_Job.h"

#include "data/ErrorMessage.h"

// ---- TQorJobLearningItem

void TQorJobLearningItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1)
    d.InitInteger(&Level, 1, "Level");
  else if (chunkId == 2)
    d.InitInteger(&SkillID, 1, "SkillID");
}

void TQorJobLearningItem::Clear() {
  TCatalogItem::Clear();
  Level = 1;
  SkillID = 1;
}

// ---- TQorJobItem

void TQorJobItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&Chunk2, true, nullptr);
    break;
  case 21:
    d.InitBoolean(&TwoWeapons, 0, "TwoWeapons");
    break;
  case 22:
    d.InitBoolean(&EquipmentFixed, 0, "EquipmentFixed");
    break;
  case 23:
    d.InitBoolean(&AutoBattle, 0, "AutoBattle");
    break;
  case 24:
    d.InitBoolean(&StrongDefense, 0, "StrongDefense");
    break;
  case 31:
    d.InitData(vkBytes, StatCurves.Bytes.data(), static_cast<int32_t>(StatCurves.Bytes.size()),
               "StatCurves");
    break;
  case 41:
    d.InitInteger(&ExpBase, 300, "ExpBase");
    break;
  case 42:
    d.InitInteger(&ExpInflation, 300, "ExpInflation");
    break;
  case 43:
    d.InitInteger(&ExpCorrection, 0, "ExpCorrection");
    break;
  case 62:
    d.InitInteger(&BattleSet, 1, "BattleSet");
    break;
  case 63:
    d.InitData(&Learning, "Learning");
    break;
  case 71:
    ConditionRanks.DescribeCount(d, "ConditionRankCount");
    break;
  case 72:
    ConditionRanks.DescribeBytes(d, "ConditionRanks");
    break;
  case 73:
    AttributeRanks.DescribeCount(d, "AttributeRankCount");
    break;
  case 74:
    AttributeRanks.DescribeBytes(d, "AttributeRanks");
    break;
  case 80:
    d.InitData(vkBytes, BattleCommands.Bytes.data(), 28, "BattleCommands");
    break;
  }
}

void TQorJobItem::Clear() {
  TCatalogItem::Clear();
  Chunk2.clear();
  TwoWeapons = EquipmentFixed = AutoBattle = StrongDefense = 0;
  StatCurves.Clear();
  ExpBase = 300;
  ExpInflation = 300;
  ExpCorrection = 0;
  BattleSet = 1;
  Learning.Clear();
  ConditionRanks.Clear();
  AttributeRanks.Clear();
  BattleCommands.Fill({-1, -1, -1, -1, -1, -1, 0});
}

void TQorJobItem::SaveToStream(TMemoryStream& stream) {
  TrimRanks(ConditionRanks, AttributeRanks);
  WriteChunks(stream);
}

TQorJobItem* TQorJob::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SJobNotFound);
}
