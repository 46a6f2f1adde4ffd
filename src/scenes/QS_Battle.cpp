#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"

TQorBattleScene* QorBattleScene = nullptr;

bool CompareDrawOrder(const TOrder& a, const TOrder& b) {
  if (a.Key != b.Key) return a.Key < b.Key;
  return a.Index > b.Index;
}

int32_t TQorBattleScene::Layout() {
  return Linked(DBBattle, "DBBattle").Layout;
}

bool TQorBattleScene::SmallWindows() {
  return Linked(DBBattle, "DBBattle").SmallWindows != 0;
}

int32_t TQorBattleScene::GetReadyHero(int slot) const {
  return slot >= 0 && slot < static_cast<int>(ReadyQueue.size())
             ? ReadyQueue[static_cast<size_t>(slot)]
             : -1;
}

void TQorBattleScene::SetReadyHero(int slot, int32_t partyIndex) {
  // The last slot stays empty: it is what the others move up from.
  if (slot >= 0 && slot < static_cast<int>(ReadyQueue.size()) - 1)
    ReadyQueue[static_cast<size_t>(slot)] = partyIndex;
}
