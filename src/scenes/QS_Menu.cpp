#include "scenes/QS_Menu.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>

TQorMenuScene* QorMenuScene = nullptr;

namespace {

constexpr int PartyRowHeight = 58;

const std::string& Term(int chunkId) {
  return DBVocabulary->GetTerm(chunkId);
}

int MemberCount() {
  return QorgPartyInfo->MemberCount;
}

TQorgPlayerItem& Member(int index) {
  return *QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(index));
}

bool Pressed(TInputButton button) {
  return GameInput->Pressed().Contains(button);
}

// The experience figures, or dashes once the hero can rise no further.
std::string ExperienceText(const TQorgPlayerItem& hero) {
  if (hero.GetLevel() >= hero.GetMaxLevel()) return "-------/-------";
  return FormatNumber("%7d", hero.GetExp()) + FormatNumber("/%7d", hero.GetNextLevelExp());
}

// Left or right with two or more members: the member before or after, wrapping around.
int32_t NeighbourMember(int32_t heroId) {
  const int count = MemberCount();
  const int step = Pressed(ibLeft) ? -1 : Pressed(ibRight) ? 1 : 0;
  if (step == 0 || count < 2) return 0;
  int index = 0;
  while (index < count && QorgPartyInfo->GetMemberId(index) != heroId) ++index;
  if (index == count) index = 0;
  return QorgPartyInfo->GetMemberId((index + step + count) % count);
}

// The five slot words and the names of what the hero wears.
void DrawEquipmentSlots(TQorWindow& window, const TQorgPlayerItem& hero) {
  window.DrawText(8, 8, Term(vtWeapon), 1, true);
  window.DrawText(8, 24, Term(hero.TwoWeapons != 0 ? vtWeapon : vtShield), 1, true);
  window.DrawText(8, 40, Term(vtArmor), 1, true);
  window.DrawText(8, 56, Term(vtHelmet), 1, true);
  window.DrawText(8, 72, Term(vtAccessory), 1, true);
  for (int slot = 0; slot < EquipSlotCount; ++slot) {
    const int32_t item = hero.GetEquipment(slot);
    if (item > 0) window.DrawText(68, 16 * slot + 8, DBItem->GetByID(item)->Name, 0, true);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorMenuCommandWindow

void TQorMenuCommandWindow::DrawItem(int x, int y, int index) {
  const int n = DBSystem->MenuCommandCount;
  if (index == n) {
    DrawText(x, y, Term(vtMenuQuit), 0, false);
    return;
  }
  const int members = MemberCount();
  int word = 0;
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
  InsetX = 64;
  ItemWidth = 160;
  ItemHeight = 48;
  RowHeight = PartyRowHeight;
  VisibleRows = ItemCount = count;
}

void TQorMenuStatusWindow1::Draw() {
  TQorWindow::Draw();
  if (!IsVisible()) return;
  const int count = MemberCount();
  for (int i = 0; i < count; ++i) {
    const int x = X + (Member(i).Row == brBack ? 12 : 4);
    QorgPartyInfo->DrawFace(i, x, Y + PartyRowHeight * i + 8);
  }
}

// ---------------------------------------------------------------------------------------------
// TQorStatusViewWindow

void TQorStatusViewWindow::OpenStatus(int32_t heroId) {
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
  if (hero.GetJobID() > 0) DrawText(44, 104, DBJob->GetByID(hero.GetJobID())->Name, 0, true);
  DrawText(8, 120, LoadResString(SWordTitle), 1, true);
  DrawText(44, 136, hero.GetTitle(), 0, true);
  DrawText(8, 152, LoadResString(SWordCondition), 1, true);
  DrawText(44, 168, hero.GetConditionName(), hero.GetConditionColor(), true);
  DrawText(8, 184, Term(vtLevel), 1, true);
  DrawText(74, 184, FormatNumber("%2d", hero.GetLevel()), 0, true);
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
  if (ConfirmWindow.CursorActive) {
    ConfirmWindow.Update();
    if (Pressed(ibDecision) && ConfirmWindow.CursorIndex == 0) {
      PlaySceneSound(sskDecision);
      ApplyNewOrder();
      Done = true;
    } else if (Pressed(ibDecision) || Pressed(ibCancel)) {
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
  if (Pressed(ibDecision)) {
    const int p = CursorIndex;
    if (OldOrder[p] == 0) {
      PlaySceneSound(sskBuzzer);
    } else {
      PlaySceneSound(sskDecision);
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
  } else if (Pressed(ibCancel)) {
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
  for (int i = 0; i < MemberCount(); ++i)
    if (OldOrder[i] != 0)
      DrawText(8, 16 * i + 8, QorgPlayer->GetByID(OldOrder[i])->GetName(), 0, true);
  for (int k = 0; k < PickCount; ++k)
    NewOrderWindow.DrawText(8, 16 * k + 8, Member(PickedFrom[k]).GetName(), 0, true);
}

void TQorSortWindow::ApplyNewOrder() {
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

void TQorEndWindow::Update() {
  QuestionWindow.Update();
  TQorWindow::Update();
}

void TQorEndWindow::Draw() {
  QuestionWindow.Draw();
  TQorWindow::Draw();
}

// ---------------------------------------------------------------------------------------------
// TQorMenuScene

TQorMenuScene::TQorMenuScene() {
  TQorMenuScene::Reset();
}

void TQorMenuScene::Reset() {
  TQorScene::Reset();
  Started = false;
  CommandWindow.Hide();
  MenuGoldWindow.Hide();
  PartyWindow.Hide();
  EndWindow.Hide();
  StatusWindow.Hide();
  SortWindow.Hide();
}

int32_t TQorMenuScene::CommandUnderCursor() const {
  return DBSystem->GetMenuCommand(CommandWindow.CursorIndex);
}

void TQorMenuScene::Start() {
  Reset();
  BlackOutScreen();
  MenuState = msCommands;
  Started = true;
  const int n = DBSystem->MenuCommandCount;
  // A list longer than the screen scrolls.
  CommandWindow.Open(0, 0, 88, std::min(16 * n + 32, 240), false);
  MenuGoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  PartyWindow.OpenList();
  BuildCommandList();
  CommandWindow.SetCursorActive(true);
  SaveFileSetup.FromMenu = false;
  FadeIn(20);
}

void TQorMenuScene::BuildCommandList() {
  CommandWindow.ItemCount = DBSystem->MenuCommandCount + 1;
  CommandWindow.Refresh();
}

void TQorMenuScene::ClearScreen() {
  SceneScreen().FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  GameDisplay->Present();
}

void TQorMenuScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  Reset();
  QorgSystem->Scene = scField;
}

void TQorMenuScene::FinishFast() {
  FadeOut(4);
  BlackOutScreen();
  Reset();
  QorgSystem->Scene = scField;
}

void TQorMenuScene::BeginStateChange(bool clear) {
  FadeOut(20);
  if (clear) ClearScreen();
}

void TQorMenuScene::ShowCommands() {
  BeginStateChange(false);
  MenuState = msCommands;
  PartyWindow.OpenList();
  FadeIn(20);
}

void TQorMenuScene::ShowQuitConfirm() {
  BeginStateChange(true);
  MenuState = msQuitConfirm;
  EndWindow.OpenQuestion();
  FadeIn(20);
}

void TQorMenuScene::ShowStatus() {
  BeginStateChange(true);
  MenuState = msStatus;
  StatusWindow.OpenStatus(QorgPartyInfo->GetMemberId(PartyWindow.CursorIndex));
  MenuGoldWindow.OpenAndRefresh(0, 208, 124, 32, false);
  FadeIn(20);
}

void TQorMenuScene::ShowOrder() {
  BeginStateChange(true);
  MenuState = msOrder;
  SortWindow.OpenLists();
  FadeIn(20);
}

void TQorMenuScene::Update() {
  if (!Started) Start();
  switch (MenuState) {
  case msCommands:
    UpdateCommands();
    break;
  case msQuitConfirm:
    UpdateQuitConfirm();
    break;
  case msStatus:
    UpdateStatus();
    break;
  case msOrder:
    UpdateOrder();
    break;
  default:
    break;
  }
}

void TQorMenuScene::UpdateCommands() {
  CommandWindow.Update();
  PartyWindow.Update();
  if (CommandWindow.CursorActive) {
    if (Pressed(ibCancel)) {
      PlaySceneSound(sskCancel);
      Finish();
    } else if (Pressed(ibDecision)) {
      if (CommandWindow.CursorIndex == DBSystem->MenuCommandCount) {
        PlaySceneSound(sskDecision);
        ShowQuitConfirm();
      } else {
        ChooseCommand(CommandUnderCursor());
      }
    }
    return;
  }
  if (Pressed(ibDecision)) {
    const int32_t command = CommandUnderCursor();
    if (command == mcSkill && !Member(PartyWindow.CursorIndex).CanAct()) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    PartyWindow.SetCursorVisible(false);
    CommandWindow.SetCursorActive(true);
    ChooseHero(command);
  } else if (Pressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    PartyWindow.SetCursorVisible(false);
    CommandWindow.SetCursorActive(true);
  }
}

void TQorMenuScene::ChooseCommand(int32_t command) {
  const int members = MemberCount();
  switch (command) {
  case mcSave:
    if (QorgSystem->SaveAllowed == 0) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    Finish();
    QorgSystem->Scene = scSaveFile;
    SaveFileSetup.SaveMode = true;
    SaveFileSetup.FromMenu = true;
    return;
  case mcOrder:
    if (members < 2) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    ShowOrder();
    return;
  case mcWaitMode:
    PlaySceneSound(sskDecision);
    QorgSystem->WaitMode = QorgSystem->WaitMode != 0 ? 0 : 1;
    BuildCommandList();
    CommandWindow.SetCursorActive(true);
    return;
  case mcStatus:
  case mcRow:
    if (members == 0) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    CommandWindow.SetCursorActive(false);
    PartyWindow.SetCursorIndex(0);
    PartyWindow.SetCursorActive(true);
    return;
  case mcItem:
  case mcSkill:
  case mcEquipment:
    // Not offered yet: refused like a command without members.
    PlaySceneSound(sskBuzzer);
    return;
  default:
    return;
  }
}

void TQorMenuScene::ChooseHero(int32_t command) {
  switch (command) {
  case mcStatus:
    ShowStatus();
    break;
  case mcRow:
    ChangeRow(Member(PartyWindow.CursorIndex));
    break;
  default:
    break;
  }
}

void TQorMenuScene::ChangeRow(TQorgPlayerItem& hero) {
  int front = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (Member(i).Row == brFront) ++front;
  // The last hero in front stays there.
  const int32_t row = front < 2 ? brFront : (hero.Row == brFront ? brBack : brFront);
  hero.Row = row;
  hero.RequestedRow = row;
}

void TQorMenuScene::UpdateQuitConfirm() {
  EndWindow.Update();
  if (Pressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    if (EndWindow.CursorIndex == 0) {
      QorgSystem->FadeOutMusic(400);
      FinishFast();
      GameDisplay->Reset();
    }
    EndWindow.Hide();
    ShowCommands();
  } else if (Pressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    EndWindow.Hide();
    ShowCommands();
  }
}

void TQorMenuScene::UpdateStatus() {
  StatusWindow.Update();
  if (!Pressed(ibCancel)) return;
  PlaySceneSound(sskCancel);
  StatusWindow.Hide();
  MenuGoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  ShowCommands();
}

void TQorMenuScene::UpdateOrder() {
  SortWindow.Update();
  if (!SortWindow.Done) return;
  PartyWindow.Hide();
  SortWindow.Hide();
  ShowCommands();
}

void TQorMenuScene::Draw() {
  if (!Started) return;
  SceneScreen().FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  switch (MenuState) {
  case msQuitConfirm:
    EndWindow.Draw();
    break;
  case msStatus:
    StatusWindow.Draw();
    MenuGoldWindow.Draw();
    break;
  case msOrder:
    SortWindow.Draw();
    break;
  case msCommands:
    CommandWindow.Draw();
    MenuGoldWindow.Draw();
    PartyWindow.Draw();
    break;
  default:
    break;
  }
}
