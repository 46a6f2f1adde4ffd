// The battle windows' plain operations that the battle flow opens and asks; their drawing,
// cursor rules and the command input come with the command input.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Status.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"

#include <algorithm>

void TQorBattleMessageWindow::OpenLines() {
  Open(0, 0, 320, 32, false);
  for (std::string& line : Lines) line.clear();
  Refresh();
}

void TQorBattleMessageWindow::SetLine(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(Lines.size()))
    throw EInvalidOperation("Assertion failed: line index in unit QS_Battle");
  Lines[static_cast<size_t>(index)] = text;
  Refresh();
}

void TQorBattleStatusWindow::OpenStatus() {
  const bool small = TQorBattleScene::SmallWindows();
  const bool wide = TQorBattleScene::Layout() != blGaugesOnly;
  Open(wide ? 76 : 104, small ? 172 : 160, wide ? 244 : 216, small ? 68 : 80, false);
  if (small) {
    TextTop = 2;
    TextRowHeight = 15;
  }
  VisibleRows = ItemCount = QorgPartyInfo->MemberCount;
}

void TQorBattleMonsterWindow::OpenList() {
  ConditionWindow.Open(0, 0, 320, 32, false);
  if (TQorBattleScene::Layout() != blGaugesOnly)
    Open(0, 256, 32, 80, false); // parked below the screen
  else if (TQorBattleScene::SmallWindows())
    Open(0, 172, 104, 68, false);
  else
    Open(0, 160, 104, 80, false);
  SetCursorActive(false);
  RebuildList();
  SetCursorActive(true);
}

void TQorBattleMonsterWindow::RebuildList() {
  if (CursorActive) return;
  const TQorgMonster& troop = *QorgMonster;
  int count = 0;
  for (int i = 0; i < troop.GetCount() && count < static_cast<int>(MonsterIndices.size()); ++i) {
    TQorgMonsterItem& monster = *troop.GetItem(i);
    if (!monster.Present || monster.HP <= 0) continue;
    monster.UpdateTopConditions();
    MonsterIndices[static_cast<size_t>(count++)] = i;
  }
  ItemCount = count;
  Refresh();
}

int32_t TQorBattleMonsterWindow::GetMonsterIndex() {
  const int entry = std::clamp(CursorIndex, 0, static_cast<int>(MonsterIndices.size()) - 1);
  return MonsterIndices[static_cast<size_t>(entry)];
}

bool TQorBattleMonsterWindow::HasConditions() {
  if (CursorIndex < 0 || CursorIndex >= ItemCount) return false;
  const TQorgMonsterItem& monster = *QorgMonster->GetByIndex(GetMonsterIndex());
  return std::any_of(monster.TopConditions.begin(), monster.TopConditions.end(),
                     [](int32_t condition) { return condition >= 1; });
}

void TQorBattleMonsterWindow::DrawConditions() {
  ConditionWindow.Refresh();
  if (CursorIndex < 0 || CursorIndex >= ItemCount) return;
  const TQorgMonsterItem& monster = *QorgMonster->GetByIndex(GetMonsterIndex());
  const TQorStatus& conditions = Linked(DBStatus, "DBStatus");
  bool drawn = false;
  for (size_t i = 0; i < monster.TopConditions.size(); ++i) {
    const int32_t id = monster.TopConditions[i];
    if (id < 1) continue;
    const TQorStatusItem& condition = *conditions.GetByID(id);
    ConditionWindow.DrawText(54 * static_cast<int>(i) + 8, 8, condition.Name,
                             static_cast<TTextColor>(condition.Color), true);
    drawn = true;
  }
  if (drawn) ConditionWindow.Draw();
}
