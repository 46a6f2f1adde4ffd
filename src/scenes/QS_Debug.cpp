/*
 * Lets the player browse the game's switches and variables in groups of ten and change them. The
 * left window picks a group, the right one lists its ids, and a small editor changes a variable.
 * Update hands each frame's keys to the first of the three whose cursor is active, so moving on or
 * back means passing the active cursor along. The page kind, groups and row are kept outside the
 * scene, so they outlast its Reset and the next Start resumes there. Groups and rows count from 0
 * but ids from 1: id = group * 10 + row + 1.
 */
#include "scenes/QS_Debug.h"

#include "data/DataBaseObj.h"
#include "data/HelperUtils.h"
#include "data/QD_Switch.h"
#include "data/QD_Variable.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_System.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

TLink<TQorDebugScene> QorDebugScene("QorDebugScene");

uint8_t DebugPageKind = 0;
// The tens of a group are its page and the last digit its row: group 23 is row 3 of page 2 and
// holds ids 231 to 240. Switches and variables each keep their own.
int32_t DebugSwitchGroup = 0;
int32_t DebugVariableGroup = 0;
int32_t DebugItemCursor = 0;

namespace {

constexpr int GroupRows = 10;
// The editor has one column more than this, for the sign. ValueText and its "%.7lld" format depend
// on the same width.
constexpr int ValueDigits = 7;

enum TDebugKind : uint8_t { dkSwitches = 0, dkVariables = 1 };

TQorgSystem& System() {
  return *QorgSystem;
}

int IdCount(uint8_t kind) {
  return kind == dkSwitches ? DBSwitch->GetCount() : DBVariable->GetCount();
}

// Answers a reference, so assigning to the result changes the remembered group itself.
int32_t& GroupOf(uint8_t kind) {
  return kind == dkSwitches ? DebugSwitchGroup : DebugVariableGroup;
}

int32_t& CurrentGroup() {
  return GroupOf(DebugPageKind);
}

// Pages of 100 ids; a kind without ids still has page 0.
int32_t LastPage(uint8_t kind) {
  // 100 ids give 99 / 100 = page 0 and 101 give page 1. With no ids, -1 / 100 is cut towards zero,
  // which is again 0.
  return (IdCount(kind) - 1) / 100;
}

std::string IdName(uint8_t kind, int32_t id) {
  // The cast gives both branches of the choice the same pointer type. An id without an entry gets
  // an empty name.
  const TCatalogItem* item = kind == dkSwitches ? static_cast<TCatalogItem*>(DBSwitch->FindItem(id))
                                                : DBVariable->FindItem(id);
  return item != nullptr ? item->Name : std::string();
}

// Takes 64 bits so that a value outside the 32-bit range can be limited before it is narrowed.
int32_t ClampValue(int64_t value) {
  const int64_t max = TQorDebugValueWindow::MaxValue;
  return static_cast<int32_t>(value < -max ? -max : value > max ? max : value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorDebugLeftWindow

void TQorDebugLeftWindow::OpenList() {
  Open(0, 32, 96, 176, false);
  SetCursorActive(true);
  SetCursorIndex(CurrentGroup() % GroupRows);
  Refresh();
}

void TQorDebugLeftWindow::Refresh() {
  TQorWindow::Refresh();
  const char letter = DebugPageKind == dkSwitches ? 'S' : 'V';
  for (int i = 0; i < GroupRows; ++i) {
    // The page's first hundred plus ten for each row: group 23 starts from 200, and row 3 reads
    // 0231-0240. Ranges past the last id are listed too.
    const int32_t first = (CurrentGroup() / 10) * 100 + 10 * i;
    DrawText(8, 16 * i + 8,
             std::string{letter, HalfSpace, '[', HalfSpace} + FormatNumber("%.4d", first + 1) +
                 "-" + FormatNumber("%.4d", first + 10) + HalfSpace + "]",
             0, true);
  }
}

// ---------------------------------------------------------------------------------------------
// TQorDebugRightWindow

void TQorDebugRightWindow::OpenList() {
  Open(96, 32, 224, 176, false);
  // The row is set without making the cursor active, because the scene starts in the group window.
  CursorIndex = DebugItemCursor;
  Refresh();
}

void TQorDebugRightWindow::Refresh() {
  TQorWindow::Refresh();
  const TQorgSystem& system = System();
  const int count = IdCount(DebugPageKind);
  for (int i = 0; i < GroupRows; ++i) {
    const int32_t id = CurrentGroup() * 10 + i + 1;
    // Rows past the last id stay blank, and UpdateItems refuses a decision on them.
    if (id > count) continue;
    const int y = 16 * i + 8;
    DrawText(8, y, FormatNumber("%.4d:", id) + IdName(DebugPageKind, id), 0, true);
    if (DebugPageKind == dkSwitches)
      DrawText(180, y, system.GetSwitch(id) == 1 ? "[ ON ]" : std::string("[\001OFF\001]"), 0,
               true);
    else
      DrawText(168, y, FormatNumber("%8d", system.GetVariable(id)), 0, true);
  }
}

// ---------------------------------------------------------------------------------------------
// TQorDebugValueWindow

void TQorDebugValueWindow::OpenEditor() {
  Columns = ValueDigits + 1;
  Open(120, 104, 110, 32, false);
  ItemCount = ValueDigits + 1;
  ColumnWidth = 12;
  ItemWidth = 6;
  Value = ClampValue(Value);
  // Editing starts on the last column, the units; column 0 is the sign.
  SetCursorIndex(ValueDigits);
  SetCursorActive(true);
  Refresh();
}

std::string TQorDebugValueWindow::ValueText() const {
  // Widened first: the magnitude of the smallest 32-bit value does not fit in 32 bits.
  const int64_t value = Value;
  const int64_t magnitude = value < 0 ? -value : value;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%.7lld", static_cast<long long>(magnitude));
  return (value < 0 ? "-" : "+") + std::string(digits);
}

// The base Update runs first, so the column edited below is the one the cursor stands on after
// this frame's input.
void TQorDebugValueWindow::Update() {
  TQorWindow::Update();
  if (!IsVisible()) return;
  const TInputButtons repeated = Host().RepeatedButtons();
  const bool up = repeated.Contains(ibUp), down = repeated.Contains(ibDown);
  if (!up && !down) return;
  Host().PlaySystemSound(sskCursor);
  std::string text = ValueText();
  const int column = CursorIndex;
  if (column == 0) {
    // At 0 the sign does not hold: minus zero is stored as 0 and shows as plus again.
    text[0] = text[0] == '-' ? '+' : '-';
  } else if (column > 0 && column < static_cast<int>(text.size())) {
    const int digit = text[static_cast<size_t>(column)] - '0';
    // Each digit turns by itself, without carry or borrow: down takes 0 to (0 + 9) % 10 = 9, and
    // up takes 9 to 0.
    text[static_cast<size_t>(column)] =
        static_cast<char>('0' + (down ? digit + 9 : digit + 1) % 10);
  }
  const int64_t magnitude = std::strtoll(text.c_str() + 1, nullptr, 10);
  // The edited text can exceed the limit, so it is clamped again, and the next ValueText shows the
  // limited value.
  Value = ClampValue(text[0] == '-' ? -magnitude : magnitude);
}

void TQorDebugValueWindow::Draw() {
  if (IsVisible()) {
    // The text is drawn anew each frame: the old glyphs go first, or they would show through.
    ContentsSheet.FillRect({0, InsetY, Width, InsetY + ItemHeight}, 0);
    for (int i = 0; i < ItemCount; ++i)
      if (i != CursorIndex) RedrawItem(i, false);
    RedrawItem(CursorIndex, true);
    const std::string text = ValueText();
    for (size_t i = 0; i < text.size(); ++i)
      DrawText(8 + 12 * static_cast<int>(i), 8, text.substr(i, 1), 0, true);
  }
  TQorWindow::Draw();
}

// ---------------------------------------------------------------------------------------------
// TQorDebugScene

TQorDebugScene::TQorDebugScene() {
  // Named with its class because a virtual call in a constructor does not reach a derived class's
  // override.
  TQorDebugScene::Reset();
}

void TQorDebugScene::Reset() {
  TQorScene::Reset();
  // Makes the next Update call Start, which opens the windows again.
  Started = false;
  GroupWindow.Hide();
  ItemWindow.Hide();
  ValueWindow.Hide();
}

void TQorDebugScene::Start() {
  Started = true;
  // The remembered places are put back inside this game's lists.
  if (DebugPageKind > dkVariables) DebugPageKind = dkSwitches;
  // With 250 ids the last page is 2, so the highest group allowed is 2 * 10 + 9 = 29. Its row may
  // still lie past the last id and list nothing.
  for (uint8_t kind : {dkSwitches, dkVariables})
    GroupOf(kind) = Clamp(GroupOf(kind), 0, LastPage(kind) * 10 + GroupRows - 1);
  DebugItemCursor = Clamp(DebugItemCursor, 0, GroupRows - 1);
  GroupWindow.OpenList();
  ItemWindow.OpenList();
}

void TQorDebugScene::Finish() {
  // Saved before Reset hides the windows. The groups need no saving, as they are changed in place.
  DebugItemCursor = ItemWindow.CursorIndex;
  Reset();
  TQorgSystem& system = System();
  // A troop with monsters in it means the page was opened from a battle, so the game goes back
  // there.
  system.Scene = QorgMonster->GetCount() > 0 ? scBattle : scField;
  TQorgMap& map = *QorgMap;
  // Event pages can depend on the switches and variables changed here, so they are chosen again.
  if (map.Events != nullptr) map.Events->RefreshPages();
}

void TQorDebugScene::Update() {
  if (!Started) {
    Start();
  } else if (!ValuesShown) {
    ItemWindow.Refresh();
    ItemWindow.RedrawItem(ItemWindow.CursorIndex, true);
  }
  ValuesShown = true;
  GroupWindow.Update();
  ItemWindow.Update();
  ValueWindow.Update();
  // One branch runs a frame, so the press that passes the cursor to the next window is not also
  // taken by that window.
  if (GroupWindow.CursorActive)
    UpdateGroups();
  else if (ItemWindow.CursorActive)
    UpdateItems();
  else if (ValueWindow.CursorActive)
    UpdateEditor();
}

void TQorDebugScene::ShowGroups() {
  GroupWindow.Refresh();
  ItemWindow.Refresh();
  GroupWindow.SetCursorActive(true);
}

void TQorDebugScene::UpdateGroups() {
  // Stays bound to the kind shown at entry. Once the page kind changes below, the new group has to
  // be reached through GroupOf(other).
  int32_t& group = CurrentGroup();
  const int row = GroupWindow.CursorIndex;
  if (row != group % GroupRows) {
    // Keeps the page and replaces the row: group 23 with the cursor on row 5 becomes 25.
    group = (group / 10) * 10 + row;
    ItemWindow.Refresh();
  }
  const uint8_t other = DebugPageKind == dkSwitches ? dkVariables : dkSwitches;
  if (SceneRepeated(ibRight)) {
    PlaySceneSound(sskCursor);
    // Past the last page the list goes on at the other kind's first page, on the same row. Left
    // does the reverse and lands on the other kind's last page, so the two kinds form one ring.
    if (group / 10 < LastPage(DebugPageKind)) {
      group += 10;
    } else {
      GroupOf(other) = row;
      DebugPageKind = other;
    }
    ShowGroups();
  } else if (SceneRepeated(ibLeft)) {
    PlaySceneSound(sskCursor);
    if (group / 10 > 0) {
      group -= 10;
    } else {
      GroupOf(other) = LastPage(other) * 10 + row;
      DebugPageKind = other;
    }
    ShowGroups();
  }
  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    GroupWindow.SetCursorActive(false);
    ItemWindow.SetCursorActive(true);
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    Finish();
  }
}

void TQorDebugScene::UpdateItems() {
  if (ScenePressed(ibDecision)) {
    const int32_t id = CurrentGroup() * 10 + ItemWindow.CursorIndex + 1;
    // A blank row is ignored without a sound.
    if (id > IdCount(DebugPageKind)) return;
    PlaySceneSound(sskDecision);
    TQorgSystem& system = System();
    if (DebugPageKind == dkSwitches) {
      // Any value but 1 shows as off, so it turns on.
      system.SetSwitch(id, system.GetSwitch(id) == 1 ? 0 : 1);
      ItemWindow.Refresh();
      ItemWindow.SetCursorActive(true);
    } else {
      ItemWindow.SetCursorActive(false);
      // The value is handed over before the editor opens, because OpenEditor clamps and shows what
      // it finds there.
      ValueWindow.Value = system.GetVariable(id);
      ValueWindow.OpenEditor();
    }
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    GroupWindow.SetCursorActive(true);
    ItemWindow.SetCursorVisible(false);
  }
}

void TQorDebugScene::UpdateEditor() {
  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    ValueWindow.Hide();
    // The editor opens only from the variables page, so the variable group is used directly. The
    // row still stands on the edited id, since the item cursor was inactive meanwhile.
    System().SetVariable(DebugVariableGroup * 10 + ItemWindow.CursorIndex + 1,
                         ClampValue(ValueWindow.Value));
    ItemWindow.Refresh();
    ItemWindow.SetCursorActive(true);
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    // Cancelling drops the edited value; the variable was not touched while editing.
    ValueWindow.Hide();
    ItemWindow.SetCursorActive(true);
  }
}

void TQorDebugScene::Draw() {
  if (!Started) return;
  // The whole screen is filled first, so nothing of the scene before shows between the windows.
  // The editor is drawn last because it lies over the other two.
  SceneScreen().FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  GroupWindow.Draw();
  ItemWindow.Draw();
  ValueWindow.Draw();
}
