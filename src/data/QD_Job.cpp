/*
 * Maps the stored chunks of a job class to its fields, passing any chunk id not listed here to the
 * shared hero traits, and clears, trims, writes and looks up such records.
 */
#include "data/QD_Job.h"

#include "data/ErrorMessage.h"

// ---- TQorJobItem

void TQorJobItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&Chunk2, true, nullptr);
    break;
  case 62:
    d.InitInteger(&BattleSet, 1, "BattleSet");
    break;
  case 63:
    d.InitData(&Learning, "Learning");
    break;
  default:
    DescribeTraits(chunkId, d);
  }
}

// The constructor relies on this as well, since BattleSet has no initialiser.
void TQorJobItem::Clear() {
  TCatalogItem::Clear();
  Chunk2.clear();
  ClearTraits();
  BattleSet = 1;
  Learning.Clear();
  // A new class's unread seventh command is 0, a hero's is none.
  BattleCommands.Fill({-1, -1, -1, -1, -1, -1, 0});
}

void TQorJobItem::SaveToStream(TMemoryStream& stream) {
  TrimRanks();
  WriteChunks(stream);
}

TQorJobItem* TQorJob::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SJobNotFound);
}
