// The menu's windows: what each lists and draws and how its cursor moves. The scene that opens
// them and acts on their choices lives in QS_Menu.cpp.
#include "scenes/QS_Menu.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Animation.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_MapTree.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <climits>

namespace QorMenu {

const std::string& Term(int chunkId) {
  return DBVocabulary->GetTerm(chunkId);
}

// A count read from a file is kept where the quit line's index still fits.
int CommandLines() {
  return std::clamp(DBSystem->MenuCommandCount, 0, INT32_MAX - 1);
}

int MemberCount() {
  return QorgPartyInfo->MemberCount;
}

// Turns a place in the party order into the hero standing there. The result of the lookup is
// dereferenced unchecked, so the index must lie between 0 and MemberCount() - 1.
TQorgPlayerItem& Member(int index) {
  return *QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(index));
}

} // namespace QorMenu

using namespace QorMenu;

namespace {

// The experience figures, or dashes once the hero can rise no further.
std::string ExperienceText(const TQorgPlayerItem& hero) {
  // The dashes fill 7 + 1 + 7 characters, the same width as the two figures and the slash below,
  // so both forms take the same room.
  if (hero.GetLevel() >= hero.GetMaxLevel()) return "-------/-------";
  return FormatNumber("%7d", hero.GetExp()) + FormatNumber("/%7d", hero.GetNextLevelExp());
}

// Left or right with two or more members: the member before or after, wrapping around.
int32_t NeighbourMember(int32_t heroId) {
  // Returns the neighbour's hero ID, or 0 when the hero on show should stay: no key, or nobody to
  // step to. Callers test for 0 before they fade. Left wins if both keys are pressed.
  const int count = MemberCount();
  const int step = ScenePressed(ibLeft) ? -1 : ScenePressed(ibRight) ? 1 : 0;
  if (step == 0 || count < 2) return 0;
  int index = 0;
  while (index < count && QorgPartyInfo->GetMemberId(index) != heroId) ++index;
  // A hero who is not in the party is treated as standing in the first place.
  if (index == count) index = 0;
  // Adding count keeps the left operand of % from going negative: from place 0 of 4, a step left
  // gives (0 - 1 + 4) % 4 = 3, the last member.
  return QorgPartyInfo->GetMemberId((index + step + count) % count);
}

// The five slot words and the names of what the hero wears.
void DrawEquipmentSlots(TQorWindow& window, const TQorgPlayerItem& hero) {
  window.DrawText(8, 8, Term(vtWeapon), 1, true);
  // A hero with two weapons carries the second one in the shield's slot, so the slot is labelled
  // as a weapon too.
  window.DrawText(8, 24, Term(hero.TwoWeapons != 0 ? vtWeapon : vtShield), 1, true);
  window.DrawText(8, 40, Term(vtArmor), 1, true);
  window.DrawText(8, 56, Term(vtHelmet), 1, true);
  window.DrawText(8, 72, Term(vtAccessory), 1, true);
  for (int slot = 0; slot < EquipSlotCount; ++slot) {
    const int32_t item = hero.GetEquipment(slot);
    // An empty slot keeps its label and gets no name. The rows match the labels above: slot 4
    // lands at 16 * 4 + 8 = 72, beside the accessory word.
    if (item > 0) window.DrawText(68, 16 * slot + 8, DBItem->GetByID(item)->Name, 0, true);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorMenuCommandWindow

void TQorMenuCommandWindow::DrawItem(int x, int y, int index) {
  // Quit is not in the database's list. It takes the first index after it, so this test must come
  // before GetMenuCommand() is asked for a code.
  if (index == CommandLines()) {
    DrawText(x, y, Term(vtMenuQuit), 0, false);
    return;
  }
  const int members = MemberCount();
  int word = 0;
  // With an empty party the commands that need a hero are greyed. Save, order and wait mode
  // replace this default with a rule of their own below.
  bool greyed = members == 0;
  switch (DBSystem->GetMenuCommand(index)) {
  case mcItem:
    word = vtMenuItems;
    break;
  case mcSkill:
    word = vtMenuSkills;
    break;
  case mcEquipment:
    word = vtMenuEquipment;
    break;
  case mcSave:
    word = vtMenuSave;
    // Saving depends on the system flag alone, so it can stay available with an empty party.
    greyed = QorgSystem->SaveAllowed == 0;
    break;
  case mcStatus:
    word = vtMenuStatus;
    break;
  case mcRow:
    word = vtMenuRow;
    break;
  case mcOrder:
    word = vtMenuOrder;
    greyed = members < 2;
    break;
  case mcWaitMode:
    // The word shows the mode that is set now, and the line is never greyed.
    word = QorgSystem->WaitMode != 0 ? vtMenuWaitOn : vtMenuWaitOff;
    greyed = false;
    break;
  default:
    return; // an unknown code keeps its line empty
  }
  DrawText(x, y, Term(word), greyed ? 3 : 0, false);
}

// ---------------------------------------------------------------------------------------------
// TQorMenuStatusWindow1

void TQorMenuStatusWindow1::OpenList() {
  // The texts are drawn once, at opening, from the heroes' figures at that moment. The faces are
  // left to Draw(), so a change of row moves a face without the list being opened again.
  Hide();
  Open(88, 0, 232, 240, false);
  const int count = MemberCount();
  for (int i = 0; i < count; ++i) {
    const TQorgPlayerItem& hero = Member(i);
    const int y = PartyRowHeight * i;
    DrawText(64, y + 8, hero.GetName(), 0, true);
    DrawText(152, y + 8, hero.GetTitle(), 0, true);
    DrawText(64, y + 24, Term(vtLevelShort), 1, true);
    DrawText(158, y + 24, Term(vtHPShort), 1, true);
    DrawText(158, y + 40, Term(vtSPShort), 1, true);
    DrawText(76, y + 24, FormatNumber("%2d", hero.GetLevel()), 0, true);
    DrawText(106, y + 24, hero.GetConditionName(), hero.GetConditionColor(), true);
    DrawText(64, y + 40, ExperienceText(hero), 0, true);
    DrawText(170, y + 24, FormatNumber("%4d", hero.HP), hero.GetHPColor(), true);
    DrawText(170, y + 40, FormatNumber("%4d", hero.SP), hero.GetSPColor(), true);
    DrawText(194, y + 24, FormatNumber("/%4d", hero.GetMaxHP()), 0, true);
    DrawText(194, y + 40, FormatNumber("/%4d", hero.GetMaxSP()), 0, true);
  }
  // The cursor starts at 64, where the names do, and leaves the faces uncovered. Rows are 58 apart
  // and 48 high, which leaves 10 pixels between two members.
  InsetX = 64;
  ItemWidth = 160;
  ItemHeight = 48;
  RowHeight = PartyRowHeight;
  // Every member is a visible row, so the list has nothing to scroll; four members take 4 * 58 =
  // 232 of the window's 240 pixels.
  VisibleRows = ItemCount = count;
}

void TQorMenuStatusWindow1::Draw() {
  TQorWindow::Draw();
  // The faces are drawn separately from the window, so without this check they would stay on the
  // screen after it is hidden.
  if (!IsVisible()) return;
  const int count = MemberCount();
  for (int i = 0; i < count; ++i) {
    const int x = X + (Member(i).Row == brBack ? 12 : 4);
    // DrawFace() gets the member's place in the party, not the hero ID, and a position with the
    // window's own X and Y added, unlike the DrawText() calls, which count from the window's
    // corner.
    QorgPartyInfo->DrawFace(i, x, Y + PartyRowHeight * i + 8);
  }
}

// ---------------------------------------------------------------------------------------------
// TQorMenuStatusWindow2

void TQorMenuStatusWindow2::OpenList() {
  // The two side panes are opened here without any text; this class opens, draws and hides them,
  // but does not fill them.
  NamePane.Open(0, 0, 136, 32, false);
  CountPane.Open(0, 32, 136, 32, false);
  Open(136, 0, 184, 240, false);
  InsetX = 64;
  ItemWidth = 112;
  ItemHeight = 48;
  RowHeight = PartyRowHeight;
  VisibleRows = ItemCount = MemberCount();
}

// Draws all members anew from their current figures, so the list can follow a change in HP, SP or
// condition without being opened again.
void TQorMenuStatusWindow2::Refresh() {
  TQorWindow::Refresh();
  for (int i = 0; i < MemberCount(); ++i) {
    const TQorgPlayerItem& hero = Member(i);
    const int y = PartyRowHeight * i;
    DrawText(64, y + 8, hero.GetName(), 0, true);
    DrawText(64, y + 24, Term(vtLevelShort), 1, true);
    DrawText(110, y + 24, Term(vtHPShort), 1, true);
    DrawText(110, y + 40, Term(vtSPShort), 1, true);
    DrawText(76, y + 24, FormatNumber("%2d", hero.GetLevel()), 0, true);
    DrawText(64, y + 40, hero.GetConditionName(), hero.GetConditionColor(), true);
    DrawText(122, y + 24, FormatNumber("%4d", hero.HP), hero.GetHPColor(), true);
    // SP has three digits here and starts 6 pixels, one character, further right than HP. Both
    // figures therefore end at 146, where the slash begins: 122 + 4 * 6 and 128 + 3 * 6.
    DrawText(128, y + 40, FormatNumber("%3d", hero.SP), hero.GetSPColor(), true);
    DrawText(146, y + 24, FormatNumber("/%4d", hero.GetMaxHP()), 0, true);
    DrawText(146, y + 40, FormatNumber("/%4d", hero.GetMaxSP()), 0, true);
  }
}

void TQorMenuStatusWindow2::Hide() {
  NamePane.Hide();
  CountPane.Hide();
  TQorWindow::Hide();
}

void TQorMenuStatusWindow2::Draw() {
  NamePane.Draw();
  CountPane.Draw();
  TQorWindow::Draw();
  if (!IsVisible()) return;
  for (int i = 0; i < MemberCount(); ++i)
    QorgPartyInfo->DrawFace(i, X + 8, Y + PartyRowHeight * i + 8);
}

// ---------------------------------------------------------------------------------------------
// TQorTeleportWindow

void TQorTeleportWindow::OpenList() {
  Columns = 2;
  Open(0, 160, 320, 80, false);
  // Entry 0 of the teleport list is the escape point, so the list is one line shorter than the
  // stored entries.
  ItemCount = QorgTeleport->GetCount() - 1;
  SetCursorActive(true);
  Refresh();
}

void TQorTeleportWindow::DrawItem(int x, int y, int index) {
  const int32_t mapId = QorgTeleport->GetByIndex(index + 1)->DestMapId;
  DrawText(x, y, MapTree->GetByID(mapId)->Name, 0, false);
}

// ---------------------------------------------------------------------------------------------
// TQorEquipWindow

namespace {

// Colour 3 marks a loss, 2 a gain and 0 no change: against an old value of 50, 45 gives 3 and 55
// gives 2.
TTextColor CompareStatColor(int32_t value, int32_t old) {
  return value < old ? 3 : value > old ? 2 : 0;
}

// The order must match the vocabulary entries that follow vtAttack, as the stat pane pairs value k
// with the word vtAttack + k.
std::array<int32_t, 4> EffectiveStats(const TQorgPlayerItem& hero) {
  return {hero.GetAttack(), hero.GetDefense(), hero.GetSpirit(), hero.GetAgility()};
}

} // namespace

void TQorEquipSubWindow1::Refresh() {
  TQorWindow::Refresh();
  const TQorgPlayerItem& hero = Owner.Hero();
  // These are the values the preview is compared with. Refresh must therefore run while the hero
  // wears the real equipment, not a candidate, or the comparison would be made against the
  // candidate itself.
  OldStats = EffectiveStats(hero);
  DrawText(8, 8, hero.GetName(), 0, true);
  for (int k = 0; k < 4; ++k) {
    const int y = 16 * k + 24;
    DrawText(8, y, Term(vtAttack + k), 1, true);
    DrawText(56, y, FormatNumber("%4d", OldStats[k]), 0, true);
    DrawText(80, y, "->", 1, true);
  }
  DrawPreview();
}

// Repaints only the column to the right of the arrows, so the names and old values stay as
// Refresh() drew them. It can be called on its own whenever the candidate changes.
void TQorEquipSubWindow1::DrawPreview() {
  // The column is 18 pixels wide and 64 high, four rows of 16. Background and contents are both
  // renewed first, otherwise each new figure would be drawn over the last one.
  const TPlatformRect column{98, 24, 98 + 18, 24 + 64};
  SkinSheet.Transparent = false;
  WindowSheet.Draw(column.Left, column.Top, SkinSheet, column);
  ContentsSheet.FillRect(column, 0);
  // While a slot is being chosen there is no candidate, and the column stays empty. This is how
  // the figures disappear after a cancel.
  if (!Owner.CursorActive) return;
  const std::array<int32_t, 4> stats = EffectiveStats(Owner.Hero());
  for (int k = 0; k < 4; ++k)
    DrawText(92, 16 * k + 24, FormatNumber("%4d", stats[k]),
             CompareStatColor(stats[k], OldStats[k]), true);
}

void TQorEquipSubWindow2::Refresh() {
  TQorWindow::Refresh();
  DrawEquipmentSlots(*this, Owner.Hero());
}

TQorgPlayerItem& TQorEquipWindow::Hero() const {
  return *QorgPlayer->GetByID(HeroId);
}

void TQorEquipWindow::OpenEquipment(int32_t heroId) {
  // The hero and the slot are set before anything is refreshed, because the panes reach the hero
  // through Owner.Hero() and the candidate list depends on the slot.
  HeroId = heroId;
  Columns = 2;
  Slot = 0;
  PreviewIndex = -1;
  HelpWindow.Open(0, 0, 320, 32, false);
  StatPane.Open(0, 32, 124, 96, false);
  SlotPane.Open(124, 32, 196, 96, false);
  SlotPane.SetCursorActive(true);
  Open(0, 128, 320, 112, false);
  RefreshAll();
}

void TQorEquipWindow::RefreshAll() {
  StatPane.Refresh();
  SlotPane.Refresh();
  Refresh();
}

void TQorEquipWindow::Refresh() {
  // The list belongs to one slot of one hero. When either changes, an old cursor or scroll
  // position could point past the end of the new list, so both go back to the top.
  CursorIndex = 0;
  TopRow = 0;
  const TQorgPlayerItem& hero = Hero();
  // A hero whose equipment is fixed is offered no candidates at all.
  ItemCount = hero.EquipmentFixed != 0 ? 0 : hero.CountEquippable(Slot);
  TQorWindow::Refresh();
  UpdateHelp();
}

void TQorEquipWindow::DrawItem(int x, int y, int index) {
  const int32_t item = Hero().GetEquippable(Slot, index);
  if (item == 0) return; // the empty choice
  DrawText(x, y, DBItem->GetByID(item)->Name, 0, false);
  DrawText(x + 120, y, FormatNumber(": %2d", QorgPartyInfo->GetOwnedCount(item)), 0, false);
}

// Describes the worn item while a slot is chosen and the candidate under the cursor after that. An
// empty slot, the empty choice and a cursor outside the list all leave 0, which clears the text.
void TQorEquipWindow::UpdateHelp() {
  int32_t item = 0;
  if (!ChoosingCandidate())
    item = Hero().GetEquipment(Slot);
  else if (CursorIndex < ItemCount)
    item = Hero().GetEquippable(Slot, CursorIndex);
  HelpWindow.SetText(item > 0 ? DBItem->GetByID(item)->Description : std::string());
}

// SavedEquipment is filled when a slot is decided on, and both paths to this method lie after
// that. Called earlier, it would write zeros, or another hero's items, into the slots.
void TQorEquipWindow::RestoreEquipment() {
  Hero().Equipment = SavedEquipment;
}

void TQorEquipWindow::BackToSlots() {
  SetCursorVisible(false);
  SlotPane.SetCursorActive(true);
  RestoreEquipment();
}

// Runs in one of two modes. While a slot is chosen, the keys change slot or hero or open the
// candidate list; while a candidate is chosen, the hero really wears it for the preview until a
// decision or a cancel puts the saved equipment back.
void TQorEquipWindow::Update() {
  TQorWindow::Update();
  UpdateHelp();
  SlotPane.Update();
  TQorgPlayerItem& hero = Hero();

  // Acts only when the cursor has moved to another line; the -1 set on entering the list makes the
  // first candidate count as a move.
  if (ChoosingCandidate() && CursorIndex != PreviewIndex) {
    PreviewIndex = CursorIndex;
    // Each preview starts from the saved set, so nothing of the previous candidate is carried into
    // the next one's stats.
    RestoreEquipment();
    hero.SetEquipment(Slot, hero.GetEquippable(Slot, CursorIndex));
    StatPane.DrawPreview();
  }

  if (!ChoosingCandidate()) {
    if (SlotPane.CursorIndex != Slot) {
      Slot = SlotPane.CursorIndex;
      Refresh();
    }
    if (ScenePressed(ibDecision)) {
      const int32_t worn = hero.GetEquipment(Slot);
      // The slot cannot be opened if the hero's equipment is fixed or locked, or if the worn item
      // is cursed. The test for worn > 0 keeps an empty slot from being looked up in the item
      // database.
      if (hero.EquipmentFixed != 0 || (worn > 0 && DBItem->GetByID(worn)->Cursed != 0) ||
          hero.IsEquipmentLocked()) {
        PlaySceneSound(sskBuzzer);
        return;
      }
      PlaySceneSound(sskDecision);
      // Must be taken before the first preview changes the hero. That preview comes with the next
      // update, as this branch returns below, which also keeps the same key press from confirming
      // a candidate at once.
      SavedEquipment = hero.Equipment;
      SlotPane.SetCursorActive(false);
      SetCursorActive(true);
      PreviewIndex = -1;
    } else if (ScenePressed(ibCancel)) {
      PlaySceneSound(sskCancel);
      Hide();
    } else if (const int32_t next = NeighbourMember(HeroId); next != 0) {
      PlaySceneSound(sskCursor);
      MenuScene.FadeOut(20);
      // The hero is exchanged between the fades, and everything is refreshed because stats, slots
      // and candidates all belong to the hero.
      HeroId = next;
      RefreshAll();
      MenuScene.FadeIn(20);
    }
    return;
  }

  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    // The candidate is read before the list is left. BackToSlots() then undoes the preview, so
    // that Equip() finds the slot as it really was and not already holding the candidate.
    const int32_t candidate = hero.GetEquippable(Slot, CursorIndex);
    BackToSlots();
    hero.Equip(Slot, candidate);
    // The changed stats now become the old values for the next comparison.
    RefreshAll();
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    BackToSlots();
    Refresh();
    // The old values were never changed by the preview, so after a cancel it is enough to repaint
    // the preview column.
    StatPane.DrawPreview();
  }
}

// The candidate list is left only by its decision and its cancel, which put the equipment back
// themselves; hiding touches no hero, as a reset to the title hides the screen after the game
// state has been cleared.
void TQorEquipWindow::Hide() {
  HelpWindow.Hide();
  StatPane.Hide();
  SlotPane.Hide();
  TQorWindow::Hide();
}

void TQorEquipWindow::Draw() {
  TQorWindow::Draw();
  HelpWindow.Draw();
  StatPane.Draw();
  SlotPane.Draw();
}

// ---------------------------------------------------------------------------------------------
// TQorStatusViewWindow

void TQorStatusViewWindow::OpenStatus(int32_t heroId) {
  // Also serves to change heroes: Update() calls it again for the neighbour, and the three panes
  // are opened and filled anew. The window's own texts are left to Draw(), which reads HeroId.
  HeroId = heroId;
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(heroId);

  HpPane.Open(124, 0, 196, 64, false);
  HpPane.Refresh();
  HpPane.DrawText(8, 8, Term(vtHP), 1, true);
  HpPane.DrawText(8, 24, Term(vtSP), 1, true);
  HpPane.DrawText(8, 40, Term(vtExperience), 1, true);
  HpPane.DrawText(74, 8, FormatNumber("%4d", hero.HP), hero.GetHPColor(), true);
  HpPane.DrawText(74, 24, FormatNumber("%4d", hero.SP), hero.GetSPColor(), true);
  HpPane.DrawText(98, 8, FormatNumber("/%7d", hero.GetMaxHP()), 0, true);
  HpPane.DrawText(98, 24, FormatNumber("/%7d", hero.GetMaxSP()), 0, true);
  HpPane.DrawText(56, 40, ExperienceText(hero), 0, true);

  AbilityPane.Open(124, 64, 196, 80, false);
  const int32_t stats[] = {hero.GetAttack(), hero.GetDefense(), hero.GetSpirit(),
                           hero.GetAgility()};
  for (int k = 0; k < 4; ++k) {
    AbilityPane.DrawText(8, 16 * k + 8, Term(vtAttack + k), 1, true);
    AbilityPane.DrawText(74, 16 * k + 8, FormatNumber("%4d", stats[k]), 0, true);
  }

  EquipPane.Open(124, 144, 196, 96, false);
  DrawEquipmentSlots(EquipPane, hero);

  Open(0, 0, 124, 208, false);
  Refresh();
}

void TQorStatusViewWindow::Hide() {
  HpPane.Hide();
  AbilityPane.Hide();
  EquipPane.Hide();
  TQorWindow::Hide();
}

void TQorStatusViewWindow::Update() {
  TQorWindow::Update();
  // Only stepping through the party is handled here; closing the screen is left to the caller.
  const int32_t next = NeighbourMember(HeroId);
  if (next == 0) return;
  PlaySceneSound(sskCursor);
  MenuScene.FadeOut(20);
  OpenStatus(next);
  MenuScene.FadeIn(20);
}

void TQorStatusViewWindow::Draw() {
  TQorWindow::Draw();
  HpPane.Draw();
  AbilityPane.Draw();
  EquipPane.Draw();
  if (!IsVisible()) return;
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(HeroId);
  DrawText(92, 8, LoadResString(hero.Row == brBack ? SWordBack : SWordFront), 0, true);
  DrawText(8, 56, LoadResString(SWordName), 1, true);
  DrawText(44, 72, hero.GetName(), 0, true);
  DrawText(8, 88, LoadResString(SWordClass), 1, true);
  // A hero without a class has a job ID of 0, which is not looked up; the space under the label
  // stays empty.
  if (hero.GetJobID() > 0) DrawText(44, 104, DBJob->GetByID(hero.GetJobID())->Name, 0, true);
  DrawText(8, 120, LoadResString(SWordTitle), 1, true);
  DrawText(44, 136, hero.GetTitle(), 0, true);
  DrawText(8, 152, LoadResString(SWordCondition), 1, true);
  DrawText(44, 168, hero.GetConditionName(), hero.GetConditionColor(), true);
  DrawText(8, 184, Term(vtLevel), 1, true);
  DrawText(74, 184, FormatNumber("%2d", hero.GetLevel()), 0, true);
  // DrawFace() wants a place in the party while the screen knows only a hero ID, so the place is
  // searched for. A hero outside the party gets no face.
  for (int i = 0; i < MemberCount(); ++i)
    if (QorgPartyInfo->GetMemberId(i) == HeroId) QorgPartyInfo->DrawFace(i, X + 8, Y + 8);
}

// ---------------------------------------------------------------------------------------------
// TQorSortWindow

void TQorSortWindow::OpenLists() {
  Done = false;
  NewOrderWindow.Open(164, 48, 88, 80, false);
  Open(68, 48, 88, 80, false);
  ResetPicks();
}

void TQorSortWindow::ResetPicks() {
  // OldOrder holds hero IDs, with 0 for a place that is empty or already picked. NewOrder holds
  // the picks and PickedFrom the place each came from, both valid up to PickCount. The arrays have
  // room for four members.
  PickCount = 0;
  OldOrder.fill(0);
  NewOrder.fill(0);
  PickedFrom.fill(0);
  const int count = MemberCount();
  for (int i = 0; i < count; ++i) OldOrder[i] = QorgPartyInfo->GetMemberId(i);
  ItemCount = count;
  SetCursorIndex(0);
  SetCursorActive(true);
}

void TQorSortWindow::Hide() {
  NewOrderWindow.Hide();
  ConfirmWindow.Hide();
  TQorWindow::Hide();
}

void TQorSortWindow::Update() {
  TQorWindow::Update();
  NewOrderWindow.Update();
  // Once all are picked, the question takes over the keys, and the lists stay as they are until it
  // is answered.
  if (ConfirmWindow.CursorActive) {
    ConfirmWindow.Update();
    if (ScenePressed(ibDecision) && ConfirmWindow.CursorIndex == 0) {
      PlaySceneSound(sskDecision);
      ApplyNewOrder();
      Done = true;
    } else if (ScenePressed(ibDecision) || ScenePressed(ibCancel)) {
      PlaySceneSound(sskCancel);
      Refresh();
      NewOrderWindow.Refresh();
      ConfirmWindow.Hide();
      ResetPicks();
    }
    return;
  }
  if (!CursorActive) return;

  const int count = MemberCount();
  if (ScenePressed(ibDecision)) {
    const int p = CursorIndex;
    if (OldOrder[p] == 0) {
      PlaySceneSound(sskBuzzer);
    } else {
      PlaySceneSound(sskDecision);
      // Drawing adds names but does not remove any, so both lists are wiped here and DrawNames()
      // fills them again below.
      Refresh();
      NewOrderWindow.Refresh();
      NewOrder[PickCount] = OldOrder[p];
      PickedFrom[PickCount] = p;
      OldOrder[p] = 0;
      ++PickCount;
      if (PickCount == count) {
        SetCursorVisible(false);
        ConfirmWindow.Open(120, 144, 80, 48, false);
        ConfirmWindow.DrawText(8, 8, LoadResString(SWordConfirm), 0, true);
        ConfirmWindow.DrawText(8, 24, LoadResString(SWordRedo), 0, true);
        ConfirmWindow.SetCursorActive(true);
      }
    }
  } else if (ScenePressed(ibCancel)) {
    // With nothing left to take back, cancel closes the window and the party keeps its order.
    if (PickCount == 0) {
      Done = true;
      return;
    }
    PlaySceneSound(sskCancel);
    Refresh();
    --PickCount;
    OldOrder[PickedFrom[PickCount]] = NewOrder[PickCount];
    NewOrder[PickCount] = 0;
    NewOrderWindow.Refresh();
  }
  DrawNames();
}

// The names are drawn again each frame, as picks take them from one list to the other.
void TQorSortWindow::DrawNames() {
  // Heroes not yet picked keep their own rows, so a pick leaves a gap and the cursor's line still
  // matches the index in OldOrder.
  for (int i = 0; i < MemberCount(); ++i)
    if (OldOrder[i] != 0)
      DrawText(8, 16 * i + 8, QorgPlayer->GetByID(OldOrder[i])->GetName(), 0, true);
  // PickedFrom can be used as a place in the party because the party itself is not touched until
  // the new order is confirmed.
  for (int k = 0; k < PickCount; ++k)
    NewOrderWindow.DrawText(8, 16 * k + 8, Member(PickedFrom[k]).GetName(), 0, true);
}

void TQorSortWindow::ApplyNewOrder() {
  // The count is kept beforehand, as the party is emptied before it is filled again. Removing from
  // the end leaves the places still to be read unchanged. NewOrder must be complete, which holds
  // because the question opens only after the last pick.
  const int count = MemberCount();
  for (int i = count - 1; i >= 0; --i) QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(i));
  for (int k = 0; k < count; ++k) QorgPartyInfo->AddMember(NewOrder[k]);
  QorgParty->RefreshSprite();
}

void TQorSortWindow::Draw() {
  TQorWindow::Draw();
  NewOrderWindow.Draw();
  ConfirmWindow.Draw();
}

// ---------------------------------------------------------------------------------------------
// TQorEndWindow

void TQorEndWindow::OpenQuestion() {
  const std::string& question = Term(vtEndGameQuestion);
  const std::string& yes = Term(vtEndGameYes);
  const std::string& no = Term(vtEndGameNo);
  // Reckons 6 pixels a character and 8 of margin on each side, centred on x = 160: a question of
  // 20 characters is 136 wide and starts at 160 - 68 = 92.
  const int questionWidth = 6 * static_cast<int>(question.size()) + 16;
  QuestionWindow.Open(160 - questionWidth / 2, 72, questionWidth, 32, false);
  QuestionWindow.DrawText(8, 8, question, 0, true);
  const int width = 6 * static_cast<int>(std::max(yes.size(), no.size())) + 16;
  Open(160 - width / 2, 120, width, 48, false);
  DrawText(8, 8, yes, 0, true);
  DrawText(8, 24, no, 0, true);
  SetCursorActive(true);
}

void TQorEndWindow::Hide() {
  QuestionWindow.Hide();
  TQorWindow::Hide();
}

// Moves the cursor but does not act on an answer; that is left to the caller.
void TQorEndWindow::Update() {
  QuestionWindow.Update();
  TQorWindow::Update();
}

void TQorEndWindow::Draw() {
  QuestionWindow.Draw();
  TQorWindow::Draw();
}
