/*
 * Runs the party menu as a set of states: MenuState picks the handler that Update calls and the
 * windows that Draw paints. The Show and Return methods change the state between a fade out and a
 * fade in, so the switch isn't seen. UsedItemId and UsedSkillId carry a choice from its list to
 * the targets: a non-zero item id means that the item pays, zero that the chosen hero pays in SP.
 * Leaving goes through Finish or FinishFast, which reset the scene so that the next Update starts
 * it afresh.
 */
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

TLink<TQorMenuScene> QorMenuScene("QorMenuScene");

using namespace QorMenu;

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
  TargetWindow.Hide();
  MenuItemWindow.Hide();
  MenuSkillWindow.Hide();
  TeleportWindow.Hide();
  EquipWindow.Hide();
  EndWindow.Hide();
  StatusWindow.Hide();
  SortWindow.Hide();
}

// Meant for the rows above quit. UpdateCommands tests for the quit row first, and while a hero is
// being chosen the cursor still rests on the command that asked for one.
int32_t TQorMenuScene::CommandUnderCursor() const {
  return DBSystem->GetMenuCommand(CommandWindow.CursorIndex);
}

void TQorMenuScene::Start() {
  // Reset clears Started, so it has to run before Started is set below.
  Reset();
  BlackOutScreen();
  MenuState = msCommands;
  Started = true;
  // As high as the commands and quit need; a list longer than the screen scrolls.
  const int64_t height = 16 * int64_t(CommandLines()) + 32;
  // Four commands give 16 * 4 + 32 = 96 pixels, and 13 reach the full 240. The product is worked
  // out in 64 bits so that a huge count is cut to 240 and doesn't overflow first.
  CommandWindow.Open(0, 0, 88, static_cast<int>(std::min<int64_t>(height, 240)), false);
  MenuGoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  PartyWindow.OpenList();
  BuildCommandList();
  CommandWindow.SetCursorActive(true);
  // Drops a mark left by an earlier visit to the save screen; ChooseCommand sets it again when
  // saving is chosen.
  SaveFileSetup.FromMenu = false;
  FadeIn(20);
}

void TQorMenuScene::BuildCommandList() {
  // The extra row is quit, so its index equals CommandLines().
  CommandWindow.ItemCount = CommandLines() + 1;
  CommandWindow.Refresh();
}

void TQorMenuScene::ClearScreen() {
  SceneScreen().FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  GameDisplay->Present();
}

// The usual way out. It sets the scene to the field, so a caller that wants another scene must set
// its own afterwards, as saving does.
void TQorMenuScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  Reset();
  // An item used up, or a switch an item or a skill turned on, may change the map's pages.
  QorgMap->RefreshEvents();
  QorgSystem->Scene = scField;
}

// A quicker way out for a journey or for quitting. It doesn't refresh the event pages itself;
// TravelTo steps the events once the party has moved.
void TQorMenuScene::FinishFast() {
  FadeOut(4);
  BlackOutScreen();
  Reset();
  QorgSystem->Scene = scField;
}

// With clear set, the plain background is presented while the screen is dark, so the old windows
// are gone before the new state draws its own.
void TQorMenuScene::BeginStateChange(bool clear) {
  FadeOut(20);
  if (clear) ClearScreen();
}

// The command window isn't opened again, so this leaves its cursor on the command last used. The
// party list is, since heroes may have changed in the state just left.
void TQorMenuScene::ShowCommands() {
  BeginStateChange(false);
  MenuState = msCommands;
  TargetWindow.Hide();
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
  // The gold window is shared with the command screen and is made wider here; UpdateStatus puts it
  // back to 88 on leaving.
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
  // Start leaves MenuState at msCommands, so the first update goes straight on to the command
  // handler.
  if (!Started) Start();
  switch (MenuState) {
  case msCommands:
    UpdateCommands();
    break;
  case msItems:
    UpdateItems();
    break;
  case msItemTargets:
    UpdateItemTargets();
    break;
  case msSkills:
    UpdateSkills();
    break;
  case msSkillTargets:
    UpdateSkillTargets();
    break;
  case msTeleports:
    UpdateTeleports();
    break;
  case msEquipment:
    UpdateEquipment();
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
  // The command list and the party list take turns. While the command cursor is inactive, the keys
  // belong to the choice of a hero.
  if (CommandWindow.CursorActive) {
    if (ScenePressed(ibCancel)) {
      PlaySceneSound(sskCancel);
      Finish();
    } else if (ScenePressed(ibDecision)) {
      if (CommandWindow.CursorIndex == CommandLines()) {
        PlaySceneSound(sskDecision);
        ShowQuitConfirm();
      } else {
        ChooseCommand(CommandUnderCursor());
      }
    }
    return;
  }
  if (ScenePressed(ibDecision)) {
    const int32_t command = CommandUnderCursor();
    // A hero who can't act is refused for skills only; equipment, status and row stay open to
    // them.
    if (command == mcSkill && !Member(PartyWindow.CursorIndex).CanAct()) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    // The cursor is hidden but its index is kept, because ChooseHero and ChosenHero read it. The
    // command cursor is made active now, so that it has the keys when the menu comes back to this
    // state.
    PartyWindow.SetCursorVisible(false);
    CommandWindow.SetCursorActive(true);
    ChooseHero(command);
  } else if (ScenePressed(ibCancel)) {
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
    // Must follow Finish, which has just set the scene to the field.
    QorgSystem->Scene = scSaveFile;
    SaveFileSetup.SaveMode = true;
    SaveFileSetup.FromMenu = true;
    return;
  case mcOrder:
    // A party of one has no order to change.
    if (members < 2) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    ShowOrder();
    return;
  case mcWaitMode:
    PlaySceneSound(sskDecision);
    // Any value other than 0 counts as on and becomes 0. The list is then built again so that its
    // text can follow the new mode.
    QorgSystem->WaitMode = QorgSystem->WaitMode != 0 ? 0 : 1;
    BuildCommandList();
    CommandWindow.SetCursorActive(true);
    return;
  case mcItem:
    if (members == 0) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    ShowItems();
    return;
  case mcSkill:
  case mcEquipment:
  case mcStatus:
  case mcRow:
    if (members == 0) {
      PlaySceneSound(sskBuzzer);
      return;
    }
    PlaySceneSound(sskDecision);
    // Only the first half of the choice: the hero comes next, and UpdateCommands reads the command
    // from the cursor that stays where it is.
    CommandWindow.SetCursorActive(false);
    PartyWindow.SetCursorIndex(0);
    PartyWindow.SetCursorActive(true);
    return;
  default:
    return;
  }
}

void TQorMenuScene::ChooseHero(int32_t command) {
  switch (command) {
  case mcSkill:
    ShowSkills();
    break;
  case mcEquipment:
    ShowEquipment();
    break;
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

// Switches a hero between the rows but keeps someone in front. With two in front, one may step
// back; the other then finds a count of 1 and stays. A hero at the back may come forward at any
// count.
void TQorMenuScene::ChangeRow(TQorgPlayerItem& hero) {
  int front = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (Member(i).Row == brFront) ++front;
  // The last hero in front stays there.
  const int32_t row = front < 2 ? brFront : (hero.Row == brFront ? brBack : brFront);
  hero.Row = row;
  hero.RequestedRow = row;
}

// The hero picked on the command screen, who pays for skills. TargetMember is the one under the
// target cursor and may be somebody else.
TQorgPlayerItem& TQorMenuScene::ChosenHero() const {
  return Member(PartyWindow.CursorIndex);
}

TQorgPlayerItem& TQorMenuScene::TargetMember() const {
  return Member(TargetWindow.CursorIndex);
}

void TQorMenuScene::ShowItems() {
  BeginStateChange(true);
  MenuState = msItems;
  MenuItemWindow.OpenList(0);
  FadeIn(20);
}

void TQorMenuScene::ShowItemTargets() {
  BeginStateChange(true);
  MenuState = msItemTargets;
  // Kept before the list is hidden, so that ReturnToItems can put the player back on the same row.
  ItemListTop = MenuItemWindow.TopRow;
  ItemListCursor = MenuItemWindow.CursorIndex;
  MenuItemWindow.Hide();
  const TQorItemItem& item = *DBItem->GetByID(UsedItemId);
  const bool allMedicine = item.Kind == ikMedicine && item.MedicineScope == 1;
  // Only a skill item brings a scope of its own; -1 matches none of the scopes that OpenTargetList
  // treats apart.
  const int scope = item.Kind == ikSkillItem ? DBSkill->GetByID(item.SkillID)->Scope : -1;
  OpenTargetList(scope, allMedicine);
  RefreshItemTargetInfo();
  FadeIn(20);
}

void TQorMenuScene::ReturnToItems() {
  BeginStateChange(false);
  MenuState = msItems;
  TargetWindow.Hide();
  MenuItemWindow.OpenList(0);
  // Using up the last item can leave the list with no rows, and then there is no place to go back
  // to. Otherwise the top row is restored before the cursor.
  if (MenuItemWindow.ItemCount > 0) {
    MenuItemWindow.SetTopRow(ItemListTop);
    MenuItemWindow.SetCursorIndex(ItemListCursor);
    MenuItemWindow.SetCursorActive(true);
    MenuItemWindow.UpdateHelp();
  }
  FadeIn(20);
}

void TQorMenuScene::ShowSkills() {
  BeginStateChange(true);
  MenuState = msSkills;
  MenuSkillWindow.OpenList(ChosenHero().ID, 0);
  FadeIn(20);
}

void TQorMenuScene::ShowSkillTargets() {
  BeginStateChange(true);
  MenuState = msSkillTargets;
  // The counterpart of the item list's saved place, read again by ReturnToSkills.
  SkillListTop = MenuSkillWindow.TopRow;
  SkillListCursor = MenuSkillWindow.CursorIndex;
  MenuSkillWindow.Hide();
  OpenTargetList(DBSkill->GetByID(UsedSkillId)->Scope, false);
  RefreshSkillTargetInfo();
  FadeIn(20);
}

void TQorMenuScene::ReturnToSkills() {
  BeginStateChange(true);
  MenuState = msSkills;
  TargetWindow.Hide();
  MenuSkillWindow.OpenList(ChosenHero().ID, 0);
  MenuSkillWindow.SetTopRow(SkillListTop);
  MenuSkillWindow.SetCursorIndex(SkillListCursor);
  MenuSkillWindow.SetCursorActive(true);
  MenuSkillWindow.UpdateHelp();
  FadeIn(20);
}

void TQorMenuScene::ShowTeleports() {
  BeginStateChange(true);
  MenuState = msTeleports;
  // The list still visible is the one that led here. Only its place is saved, and that must happen
  // before both are hidden.
  if (MenuItemWindow.IsVisible()) {
    ItemListTop = MenuItemWindow.TopRow;
    ItemListCursor = MenuItemWindow.CursorIndex;
  }
  if (MenuSkillWindow.IsVisible()) {
    SkillListTop = MenuSkillWindow.TopRow;
    SkillListCursor = MenuSkillWindow.CursorIndex;
  }
  MenuItemWindow.Hide();
  MenuSkillWindow.Hide();
  TeleportWindow.OpenList();
  FadeIn(20);
}

void TQorMenuScene::ShowEquipment() {
  BeginStateChange(true);
  MenuState = msEquipment;
  EquipWindow.OpenEquipment(ChosenHero().ID);
  FadeIn(20);
}

// scope: the skill's, -1 for an item that is no skill.
void TQorMenuScene::OpenTargetList(int scope, bool allMembers) {
  TargetWindow.OpenList();
  const int members = MemberCount();
  // For the whole party the list becomes a single entry as tall as the rows together, less 10
  // pixels: three members give three row heights minus 10. The cursor frames everyone and has
  // nowhere to move.
  if (allMembers || scope == scpAllAllies) {
    TargetWindow.ItemCount = 1;
    TargetWindow.ItemHeight = PartyRowHeight * members - 10;
  } else if (scope == scpUser) {
    // One entry pushed down to the chosen hero's row: hero 2 lies two row heights plus 8 down. Its
    // index is 0 whoever is framed, so UseSkillOnTargets takes the user and not TargetMember for
    // this scope.
    TargetWindow.ItemCount = 1;
    TargetWindow.InsetY = PartyRowHeight * PartyWindow.CursorIndex + 8;
  }
}

// Called on entry and after each use that worked, so that the heroes and the number held are drawn
// from the present state.
void TQorMenuScene::RefreshItemTargetInfo() {
  TargetWindow.Refresh();
  TargetWindow.NamePane.Refresh();
  TargetWindow.NamePane.DrawText(8, 8, DBItem->GetByID(UsedItemId)->Name, 0, true);
  TargetWindow.CountPane.Refresh();
  TargetWindow.CountPane.DrawText(8, 8, Term(vtNumberHeld), 1, true);
  TargetWindow.CountPane.DrawText(
      116, 8, FormatNumber("%2d", QorgPartyInfo->GetOwnedCount(UsedItemId)), 0, true);
  TargetWindow.SetCursorActive(true);
}

void TQorMenuScene::RefreshSkillTargetInfo() {
  const TQorSkillItem& skill = *DBSkill->GetByID(UsedSkillId);
  TargetWindow.Refresh();
  TargetWindow.NamePane.Refresh();
  TargetWindow.NamePane.DrawText(8, 8, skill.Name, 0, true);
  TQorWindow& pane = TargetWindow.CountPane;
  pane.Refresh();
  pane.DrawText(8, 8, Term(vtSPCost), 1, true);
  const int32_t cost = ChosenHero().GetSkillCost(UsedSkillId);
  if (skill.CostIsPercent == 0)
    pane.DrawText(110, 8, FormatNumber("%3d", cost), 0, true);
  else if (skill.CostPercent > 99)
    pane.DrawText(104, 8, FormatNumber("%3d%", cost), 0, true);
  else
    pane.DrawText(110, 8, FormatNumber("%2d%", cost), 0, true);
  TargetWindow.SetCursorActive(true);
}

// ---- Items

namespace {

// Tells which items act through their SkillID: skill items, and those marked as usable when
// equipped. Both then follow the skill path, with the item as payment.
bool ActsAsSkill(const TQorItemItem& item) {
  return item.UsableWhenEquipped != 0 || item.Kind == ikSkillItem;
}

} // namespace

void TQorMenuScene::UpdateItems() {
  MenuItemWindow.Update();
  if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    MenuItemWindow.Hide();
    ShowCommands();
    return;
  }
  if (!ScenePressed(ibDecision)) return;
  const int32_t itemId = MenuItemWindow.GetItemId();
  if (!QorgPartyInfo->CanUseItem(itemId)) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  // Set before the skill id, and left non-zero through the following states: PaySkillCost and the
  // return from the teleport list go by it.
  UsedItemId = itemId;
  PlaySceneSound(sskDecision);
  const TQorItemItem& item = *DBItem->GetByID(itemId);
  if (ActsAsSkill(item)) {
    UsedSkillId = item.SkillID;
    // A normal skill needs a target. The other kinds act at once or ask for a destination in
    // UseSkillByKind.
    if (DBSkill->GetByID(UsedSkillId)->IsNormalSkill())
      ShowItemTargets();
    else
      UseSkillByKind();
  } else if (item.Kind == ikMedicine || item.Kind == ikBook || item.Kind == ikSeed) {
    ShowItemTargets();
  } else if (item.Kind == ikSwitchItem) {
    // The switch is turned on before Finish, whose page refresh then sees it.
    QorgPartyInfo->UseItem(itemId);
    QorgSystem->SetSwitch(item.SwitchID, true);
    Finish();
  }
}

void TQorMenuScene::UpdateItemTargets() {
  TargetWindow.Update();
  if (ScenePressed(ibDecision)) {
    UseItemOnTargets();
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    ReturnToItems();
  }
}

void TQorMenuScene::UseItemOnTargets() {
  // The target list stays open after a use, so the count is asked each time: with two held, the
  // third try gets the buzzer.
  if (QorgPartyInfo->GetOwnedCount(UsedItemId) <= 0) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  const TQorItemItem& item = *DBItem->GetByID(UsedItemId);
  if (ActsAsSkill(item)) {
    UseSkillOnTargets();
    return;
  }
  bool success = false;
  switch (item.Kind) {
  case ikMedicine:
    if (item.MedicineScope == 0) {
      success = TargetMember().ApplyMedicine(item);
    } else if (item.MedicineScope == 1) {
      // The call stands before the || so that it is made for everyone. The other way round, the
      // first member who was helped would end the treatment of the rest.
      for (int i = 0; i < MemberCount(); ++i) success = Member(i).ApplyMedicine(item) || success;
    }
    break;
  case ikBook:
    success = TargetMember().ApplyBook(item);
    break;
  case ikSeed:
    success = TargetMember().ApplySeed(item);
    break;
  default:
    break;
  }
  // When nobody was affected, the item is kept.
  if (!success) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  QorgSystem->PlaySound(QorgSystem->GetItemUseSound());
  QorgPartyInfo->UseItem(UsedItemId);
  RefreshItemTargetInfo();
}

// ---- Skills

void TQorMenuScene::UpdateSkills() {
  MenuSkillWindow.Update();
  if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    MenuSkillWindow.Hide();
    ShowCommands();
    return;
  }
  if (!ScenePressed(ibDecision)) return;
  const int32_t skill = MenuSkillWindow.GetSkillId();
  if (!ChosenHero().CanUseSkill(skill)) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  // Zero marks a skill of the hero's own; a number left from an item would make that item pay.
  UsedItemId = 0;
  UsedSkillId = skill;
  PlaySceneSound(sskDecision);
  UseSkillByKind();
}

void TQorMenuScene::UpdateSkillTargets() {
  TargetWindow.Update();
  if (ScenePressed(ibDecision)) {
    UseSkillOnTargets();
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    ReturnToSkills();
  }
}

// Escape and switch skills pay here and then leave the menu. A teleport is paid for only when a
// destination is confirmed, so that backing out costs nothing.
void TQorMenuScene::UseSkillByKind() {
  const TQorSkillItem& skill = *DBSkill->GetByID(UsedSkillId);
  switch (skill.Kind) {
  case sknTeleport:
    ShowTeleports();
    break;
  case sknEscape:
    QorgSystem->PlaySound(skill.Sound);
    // Paid while the menu's choice still stands, since TravelTo closes the menu.
    PaySkillCost();
    TravelTo(-1);
    break;
  case sknSwitch:
    QorgSystem->PlaySound(skill.Sound);
    PaySkillCost();
    QorgSystem->SetSwitch(skill.SwitchID, true);
    Finish();
    break;
  default:
    ShowSkillTargets();
    break;
  }
}

void TQorMenuScene::PaySkillCost() {
  if (UsedItemId != 0)
    QorgPartyInfo->UseItem(UsedItemId);
  else
    ChosenHero().LoseSP(ChosenHero().GetSkillCost(UsedSkillId));
}

// Finds who performs the skill, applies it by scope, and takes the payment only if at least one
// target was affected.
void TQorMenuScene::UseSkillOnTargets() {
  TQorgPlayerItem* user = nullptr;
  if (UsedItemId != 0) {
    const TQorItemItem& item = *DBItem->GetByID(UsedItemId);
    for (int i = 0; i < MemberCount(); ++i) {
      TQorgPlayerItem& member = Member(i);
      // For an item, the performer is the member of the highest level who may use it and can act.
      // The strict comparison keeps the first among equals: levels 12, 15 and 15 choose the second
      // member.
      if (!member.MayUse(item) || !member.CanAct()) continue;
      if (user == nullptr || member.GetLevel() > user->GetLevel()) user = &member;
    }
  } else if (ChosenHero().CanUseSkill(UsedSkillId)) {
    user = &ChosenHero();
  }
  // Reached when nobody may use the item, or when the hero can no longer use the skill, for
  // instance after repeated use has spent the SP.
  if (user == nullptr) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  const TQorSkillItem& skill = *DBSkill->GetByID(UsedSkillId);
  bool success = false;
  switch (skill.Scope) {
  case scpUser:
    success = user->ApplySkillEffect(*user, UsedSkillId);
    break;
  case scpOneAlly:
    success = TargetMember().ApplySkillEffect(*user, UsedSkillId);
    break;
  case scpAllAllies:
    // As with medicine, the effect is tried on everyone before the results are joined.
    for (int i = 0; i < MemberCount(); ++i)
      success = Member(i).ApplySkillEffect(*user, UsedSkillId) || success;
    break;
  default:
    break;
  }
  if (!success) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  const TQorAnimationItem& animation = *DBAnimation->GetByID(skill.BattleAnimation);
  // Only the sound of the animation is used here: the first timing whose sound isn't "(OFF)"
  // plays, and the rest are passed over.
  for (int i = 0; i < animation.Timings.GetCount(); ++i) {
    const TQorSound& sound = animation.Timings.GetItem(i)->Sound;
    if (sound.FileName == "(OFF)") continue;
    QorgSystem->PlaySound(sound);
    break;
  }
  if (UsedItemId != 0) {
    QorgPartyInfo->UseItem(UsedItemId);
    RefreshItemTargetInfo();
  } else {
    // The cost is taken before the redraw, so the window shows the SP that is left.
    user->LoseSP(user->GetSkillCost(UsedSkillId));
    RefreshSkillTargetInfo();
  }
}

// ---- Teleports and equipment

void TQorMenuScene::UpdateTeleports() {
  TeleportWindow.Update();
  if (ScenePressed(ibDecision)) {
    QorgSystem->PlaySound(DBSkill->GetByID(UsedSkillId)->Sound);
    PaySkillCost();
    // Rows count from 0 and the teleport list from 1: the first row asks for entry 1. The menu's
    // -1 for escape thus never comes from a row.
    TravelTo(TeleportWindow.CursorIndex + 1);
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    TeleportWindow.Hide();
    // The item id tells which list opened this one; ShowTeleports saved that list's place.
    if (UsedItemId != 0)
      ReturnToItems();
    else
      ReturnToSkills();
  }
}

// teleportIndex: the entry of the teleport list, -1 for the escape point.
void TQorMenuScene::TravelTo(int teleportIndex) {
  // The menu is closed first, so the journey runs with the field as the current scene. The events
  // step once at the destination while the screen is still dark, and only then does the field fade
  // in.
  FinishFast();
  TQorgTeleportItem* target =
      teleportIndex < 0 ? QorgTeleport->GetEscapePoint() : QorgTeleport->GetByIndex(teleportIndex);
  target->Execute();
  QorFieldScene->StepEvents();
  FieldScene->FadeIn(2);
}

void TQorMenuScene::UpdateEquipment() {
  EquipWindow.Update();
  // The equipment window hides itself when it is done, and that is the signal to go back.
  if (!EquipWindow.IsVisible()) ShowCommands();
}

void TQorMenuScene::UpdateQuitConfirm() {
  EndWindow.Update();
  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    // The first row quits. Another row goes back to the commands, just as Cancel does.
    if (EndWindow.CursorIndex == 0) {
      QorgSystem->FadeOutMusic(400);
      FinishFast();
      GameDisplay->Reset();
    }
    EndWindow.Hide();
    ShowCommands();
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    EndWindow.Hide();
    ShowCommands();
  }
}

void TQorMenuScene::UpdateStatus() {
  StatusWindow.Update();
  if (!ScenePressed(ibCancel)) return;
  PlaySceneSound(sskCancel);
  StatusWindow.Hide();
  // Undoes the wider gold window of the status screen before the commands are shown.
  MenuGoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  ShowCommands();
}

void TQorMenuScene::UpdateOrder() {
  SortWindow.Update();
  // The sorting window handles its own keys and reports the end through Done. ShowCommands then
  // opens the party list again in the order now in force.
  if (!SortWindow.Done) return;
  PartyWindow.Hide();
  SortWindow.Hide();
  ShowCommands();
}

void TQorMenuScene::Draw() {
  // Until Start has run, and again after Reset, the menu leaves the board alone.
  if (!Started) return;
  SceneScreen().FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  // Windows are picked by state and not by whether they are visible, so one left open by an
  // earlier state doesn't show through. Items and skills share the target window.
  switch (MenuState) {
  case msItems:
    MenuItemWindow.Draw();
    break;
  case msItemTargets:
  case msSkillTargets:
    TargetWindow.Draw();
    break;
  case msSkills:
    MenuSkillWindow.Draw();
    break;
  case msTeleports:
    TeleportWindow.Draw();
    break;
  case msEquipment:
    EquipWindow.Draw();
    break;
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
