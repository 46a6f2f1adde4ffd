// The hero command input of a battle: which ready hero gets a command, the hero command window's
// input, and the modal target, skill and item choices it runs.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Counted in frames of FrameCounter: a cursor that stays on one hero repeats the flash whenever
// the counter is a multiple of 30.
constexpr int32_t FlashPeriod = 30;
constexpr uint8_t ActionOverPose = 15;

TQorgPartyInfo& Party() {
  return *QorgPartyInfo;
}

// Takes a place in the party, not a hero ID. Ready queue entries, ActiveHeroIndex and the status
// window's CursorIndex are all such places.
TQorgPlayerItem* Member(int index) {
  return Party().GetMember(index);
}

// One of the three conditions is enough. FindAutoHero and HeroCommandFacts share this test, so a
// hero picked without a key press is also treated as acting by itself when the command is decided.
bool ActsByItself(const TQorgPlayerItem& hero) {
  return hero.AutomaticThisBattle != 0 || hero.AttacksOpponentsAtRandom() ||
         hero.AttacksAlliesAtRandom();
}

enum class TChoiceKey { None, Decision, Cancel };

// The input and one battle frame of a modal choice, and the key that decides it this frame.
TChoiceKey ChoiceFrame(TQorBattleScene& scene) {
  // The modal loops do not return to their caller between frames, so they must poll the input and
  // run the battle themselves. The input comes first, so that the frame and the two key tests
  // below see the same buttons.
  GameInput->Update();
  scene.UpdateFrame();
  // Decision is tested before cancel, so a frame with both pressed counts as a decision.
  if (ScenePressed(ibDecision)) return TChoiceKey::Decision;
  if (ScenePressed(ibCancel)) return TChoiceKey::Cancel;
  return TChoiceKey::None;
}

// Opens the skill list for the hero, on the skill the hero used last.
void OpenSkillList(TQorSkillWindow& window, const TQorgPlayerItem& hero, int32_t battleCommand) {
  window.OpenList(hero.ID, battleCommand);
  // The position comes from the hero's own last action, so it differs from hero to hero. Without a
  // stored skill the list keeps the place OpenList gave it, and a negative stored row counts as 0.
  if (hero.Action.SkillID > 0) {
    window.SetTopRow(std::max(0, hero.Action.SkillTopRow));
    window.SelectSkill(hero.Action.SkillID);
  }
}

// Opens the hero's battle items on the position the battle's item list was left at.
void OpenItemList(TQorBattleScene& scene, const TQorgPlayerItem& hero) {
  TQorItemWindow& window = scene.BattleItemWindow;
  window.OpenList(hero.ID);
  // Unlike the skill position, this one is kept in the scene and shared by the heroes. A stored
  // cursor of 0 leaves the list as OpenList set it, so the stored top row is not used then either.
  if (scene.ItemCursor > 0) {
    window.SetTopRow(std::max(0, scene.ItemTopRow));
    window.SetCursorIndex(scene.ItemCursor);
  }
}

// The skill or item list's choice: a decision takes the entry under the cursor (take answers
// whether the hero may use it) and then its target; a cancelled target choice opens the list
// again. False when the list itself is cancelled.
bool ChooseFromList(TQorBattleScene& scene, TQorWindow& window, const std::function<bool()>& take,
                    const std::function<bool()>& chooseTarget,
                    const std::function<void()>& reopen) {
  GameDisplay->Resync();
  // The loop ends in two ways: a cancel in the list answers false, and an accepted entry with an
  // accepted target answers true. A refused entry or a cancelled target goes on to WaitFrame and
  // the next round.
  for (;;) {
    const TChoiceKey key = ChoiceFrame(scene);
    if (key == TChoiceKey::Cancel) {
      PlaySceneSound(sskCancel);
      GameInput->Flush();
      window.Hide();
      return false;
    }
    if (key == TChoiceKey::Decision) {
      // take stores the entry under the cursor before it judges it, so even a refused entry is
      // remembered as the last one.
      if (!take()) {
        PlaySceneSound(sskBuzzer);
      } else {
        PlaySceneSound(sskDecision);
        // The target choice runs battle frames of its own while this list may still be open, so
        // the list's cursor is switched off until the choice comes back cancelled.
        window.SetCursorActive(false);
        if (chooseTarget()) {
          GameInput->Flush();
          window.Hide();
          return true;
        }
        // A target choice can arrange the command window again in the party command layout, so it
        // is hidden before the list returns.
        scene.HeroCommandWindow.Hide();
        reopen();
        window.SetCursorActive(true);
      }
    }
    scene.WaitFrame();
  }
}

} // namespace

// ---- The status window: hero choice

int32_t TQorBattleStatusWindow::FindAutoHero() {
  // Searches in queue order, so of two heroes who act by themselves the one nearer the front goes
  // first. The answer is a party index, not a queue slot, and -1 means that the player may choose.
  const TQorBattleScene& scene = *QorBattleScene;
  const int slots = std::min<int>(Party().MemberCount, static_cast<int>(scene.ReadyQueue.size()));
  for (int slot = 0; slot < slots; ++slot) {
    const int32_t index = scene.ReadyQueue[static_cast<size_t>(slot)];
    const TQorgPlayerItem* hero = Member(index);
    if (hero != nullptr && hero->IsAlive() && ActsByItself(*hero)) return index;
  }
  return -1;
}

// Moves to the next hero with a full gauge in the pressed direction, wrapping round the party.
// Going up from 0 in a party of four gives (-1 % 4 + 4) % 4 = 3. The last try is the starting
// hero, so when nobody else is ready the cursor stays, and when nobody is ready at all step
// answers false and changes nothing.
void TQorBattleStatusWindow::MoveCursorCustom() {
  const TInputButtons repeated = Host().RepeatedButtons();
  const int count = Party().MemberCount;
  if (count <= 0) return;
  const auto step = [&](int direction) {
    for (int tried = 1; tried <= count; ++tried) {
      const int index = ((CursorIndex + direction * tried) % count + count) % count;
      if (Member(index)->Gauge >= FullGauge) {
        CursorIndex = index;
        return true;
      }
    }
    return false;
  };
  // Up is tried only when down was not pressed or found no ready hero, so the cursor makes at most
  // one move a frame.
  const bool moved = repeated.Contains(ibDown) && step(1);
  if (!moved && repeated.Contains(ibUp)) step(-1);
}

// Each frame takes one step towards a command: nobody ready hides the cursor, the first ready hero
// switches it on, and a later frame picks a hero and calls BeginCommandInput. The gauges-only
// layout skips the picking and serves the front of the queue.
void TQorBattleStatusWindow::Update() {
  TQorWindow::Update();
  TQorBattleScene& scene = *QorBattleScene;
  const bool own = this == &scene.BattleStatusWindow;
  const int32_t layout = TQorBattleScene::Layout();

  // The hero under an active cursor flashes when the cursor comes to it, then now and then.
  if (own) {
    TQorgPlayerItem* underCursor = Member(CursorIndex);
    if (layout != blGaugesOnly && CursorVisible && CursorActive && underCursor != nullptr) {
      if (CursorIndex != LastFlashed || FrameCounter % FlashPeriod == 0) {
        underCursor->StartFlash(31, 31, 31, 24, 16);
        LastFlashed = CursorIndex;
      }
    } else {
      // With no hero remembered, the flash starts at once when the cursor becomes active again,
      // even on the same hero.
      LastFlashed = -1;
    }
  }

  // The ally window runs the gauges too; only the scene's own window chooses a hero.
  if (!UpdateGauges() || !own) return;

  if (layout == blGaugesOnly) {
    // Each ready hero gets the command window at once, in the order they became ready.
    if (scene.HeroCommandWindow.CursorActive) {
      // An active command cursor means a command is already being chosen, so the state goes back
      // to it without starting over for another hero.
      scene.SetState(bsCommandInput);
    } else if (scene.ReadyQueue[0] >= 0) {
      // ActiveHeroIndex and ActiveHero name the same hero and are set together before command
      // input begins; the later choices write into ActiveHero's action.
      scene.ActiveHeroIndex = scene.ReadyQueue[0];
      scene.ActiveHero = Member(scene.ActiveHeroIndex);
      scene.BeginCommandInput(scene.ActiveHeroIndex);
    }
    return;
  }

  // A negative first entry means the queue is empty, as its entries are filled from the front.
  if (scene.ReadyQueue[0] < 0) {
    if (CursorVisible) SetCursorVisible(false);
    return;
  }
  // The frame that switches the cursor on ends here, so a decision key held over from before
  // cannot pick a hero in that same frame.
  if (!CursorActive) {
    SetCursorIndex(scene.ReadyQueue[0]);
    SetCursorActive(true);
    scene.ArrangeCommandWindow();
    return;
  }
  // A hero who acts by itself goes before the one the player points at.
  int32_t chosen = FindAutoHero();
  // The key counts only when no hero acts by itself. On a hero whose gauge is not full it does
  // nothing, without a sound.
  if (chosen < 0 && ScenePressed(ibDecision)) {
    const TQorgPlayerItem* hero = Member(CursorIndex);
    if (hero != nullptr && hero->Gauge >= FullGauge) {
      PlaySceneSound(sskDecision);
      chosen = CursorIndex;
    }
  }
  // Both ways of choosing meet here. The cursor moves to the chosen hero first, because a hero who
  // acts by itself need not be the one under it.
  if (chosen >= 0) {
    SetCursorIndex(chosen);
    SetCursorVisible(false);
    scene.ActiveHeroIndex = chosen;
    scene.ActiveHero = Member(chosen);
    scene.BeginCommandInput(chosen);
    return;
  }
  const TInputButtons repeated = Host().RepeatedButtons();
  if (Member(CursorIndex) != nullptr && (repeated.Contains(ibUp) || repeated.Contains(ibDown)))
    scene.ArrangeCommandWindow();
}

// ---- The hero command window

void TQorCommandWindow2::Update() {
  TQorWindow::Update();
  TQorBattleScene& scene = *QorBattleScene;
  if (IsOpen() && scene.BattleState == bsCommandInput) scene.UpdateCommandInput();
}

void TQorBattleScene::UpdateCommandInput() {
  TQorCommandWindow2& window = HeroCommandWindow;
  TQorgPlayerItem* hero = ActiveHero;
  // The hero can lose the ability to act while the command window is open. Input then ends without
  // a command and the gauges run again.
  if (hero == nullptr || !hero->CanAct()) {
    window.SetCursorVisible(false);
    SetState(bsGauges);
    return;
  }
  // An inactive cursor ends the call before any key is read, so no second command is decided while
  // the first is still being completed.
  if (!window.CursorActive) return;
  // Choosing carries out the decision and any modal target choice, which can last many frames.
  // FrameDone means there is nothing to commit yet.
  const THeroCommandChoice choice = ChooseHeroCommand(*hero);
  if (!choice.FrameDone) CommitHeroCommand(*hero, choice);
}

// Collects what DecideHeroCommand needs and changes nothing itself. The command fields keep their
// defaults unless the player pressed decision for a hero who does not act by itself.
TQorBattleScene::THeroCommandFacts
TQorBattleScene::HeroCommandFacts(const TQorgPlayerItem& hero) const {
  THeroCommandFacts facts;
  facts.Layout = Layout();
  facts.ActsByItself = ActsByItself(hero);
  facts.Decision = ScenePressed(ibDecision);
  facts.Cancel = ScenePressed(ibCancel);
  if (facts.ActsByItself || !facts.Decision) return facts;
  facts.Command = hero.GetBattleCommand(HeroCommandWindow.CursorIndex);
  const TQorBattleCMDItem* entry =
      facts.Command > 0 ? DBBattle->Commands.GetByID(facts.Command) : nullptr;
  // A command of 0 or less has no database entry and gets kind -1; the command window draws such a
  // row as the entry that changes the row.
  facts.CommandKind = entry != nullptr ? entry->Kind : -1;
  facts.EscapeAllowed = CanUseEscapeCommand();
  for (int i = 0; i < Party().MemberCount; ++i) {
    const TQorgPlayerItem& member = *Member(i);
    // Counts the members whose Row equals their Facing, this hero included. With Row 0, 1, 1 and
    // Facing 1, 1, 0 the count is 1, and HeroFacesEnemy is set only if the second member is this
    // hero.
    if (member.Row != member.Facing) continue;
    ++facts.FacingRowCount;
    facts.HeroFacesEnemy = facts.HeroFacesEnemy || &member == &hero;
  }
  return facts;
}

// Applies the decision in a fixed order: sound and windows, the action's fields, the modal choice,
// and then the windows again. Unset optional fields leave the action as it was.
TQorBattleScene::THeroCommandChoice TQorBattleScene::ChooseHeroCommand(TQorgPlayerItem& hero) {
  const THeroCommandDecision d = DecideHeroCommand(HeroCommandFacts(hero));
  TQorCommandWindow2& window = HeroCommandWindow;
  TQorgUnitActItem& action = hero.Action;
  if (d.Sound) PlaySceneSound(*d.Sound);
  if (d.HideWindow) window.Hide();
  if (d.CursorInactive) window.SetCursorActive(false);
  if (d.Kind) action.Kind = *d.Kind;
  if (d.BasicAction) action.BasicAction = *d.BasicAction;
  if (d.EscapePose) hero.Pose = ActionOverPose;
  if (d.HideCursor) window.SetCursorVisible(false);
  // A choice opened below replaces this answer, so cancelling a target, skill or item leaves the
  // command undecided.
  bool decided = d.Decided;
  switch (d.Opens) {
  case hcoMonsterTarget:
    decided = SelectMonsterTarget();
    break;
  case hcoSkillList:
    decided = SelectSkill(d.Command);
    break;
  case hcoItemList:
    decided = SelectItem();
    break;
  case hcoNothing:
    break;
  }
  // Written only after the choice succeeded; a cancelled one keeps the earlier BasicAction.
  if (decided && d.BasicActionOnceChosen) action.BasicAction = *d.BasicActionOnceChosen;
  if (d.RestoreWindows) RestoreWindowsAfterCommand();
  if (d.BackToGauges) {
    SetState(bsGauges);
    // The press is spent here; the status window must not take it as a way back as well.
    GameInput->Flush();
  }
  return {d.FrameDone, decided, d.Command};
}

void TQorBattleScene::RestoreWindowsAfterCommand() {
  const int32_t layout = Layout();
  // A choice may have hidden the status window; the gauges run only while it is open, so it
  // is opened again in every layout, not only where the choice itself would reopen it.
  if (layout == blPartyCommand) BattleStatusWindow.Hide();
  if (!BattleStatusWindow.IsVisible()) BattleStatusWindow.OpenStatus();
  // OpenStatus puts the wide window at 76, so it is moved to the left edge after opening, not
  // before.
  if (layout != blGaugesOnly) BattleStatusWindow.X = 0;
  if (layout == blGaugesOnly) {
    MonsterWindow.OpenList();
    // OpenList leaves the cursor active, but here the list is only shown and no target is being
    // chosen.
    MonsterWindow.SetCursorVisible(false);
  }
}

// Ends in one of three ways: the hero is no longer queued and the queue is tidied, the command is
// stored and the gauges resume, or command input starts again for the same hero.
void TQorBattleScene::CommitHeroCommand(TQorgPlayerItem& hero, const THeroCommandChoice& choice) {
  // The hero's place in the ready queue.
  int slot = -1;
  const int slots = std::min<int>(Party().MemberCount, static_cast<int>(ReadyQueue.size()));
  for (int s = 0; s < slots; ++s) {
    const TQorgPlayerItem* member = Member(ReadyQueue[static_cast<size_t>(s)]);
    if (ReadyQueue[static_cast<size_t>(s)] < 0) break;
    // Compared by ID, because a party change can give the hero another index than the one queued.
    if (member != nullptr && member->ID == hero.ID) {
      slot = s;
      break;
    }
  }
  // After a removal the same slot is tested again, and s moves on only past an entry that stays.
  // In a party of three, indices 0 to 2 stay and 3 goes.
  if (slot < 0) {
    // The hero left the queue, by a party change for one: entries past the party go.
    for (int s = 0; s < static_cast<int>(ReadyQueue.size());)
      if (ReadyQueue[static_cast<size_t>(s)] >= Party().MemberCount)
        RemoveReadySlot(s);
      else
        ++s;
    if (ReadyQueue[0] >= 0) {
      ActiveHeroIndex = ReadyQueue[0];
      ActiveHero = Member(ActiveHeroIndex);
    }
    EnterGaugePhase();
    return;
  }
  const int32_t partyIndex = ReadyQueue[static_cast<size_t>(slot)];
  if (choice.Decided) {
    // The target is copied as the one last used before CommitHeroAction takes over the action.
    LastTargetKind = hero.Action.Target;
    LastTargetIndex = hero.Action.TargetIndex;
    LastActorId = hero.ID;
    hero.LastCommandID = choice.Command;
    CommitHeroAction(partyIndex);
    EnterGaugePhase();
    return;
  }
  // Nothing was decided, so the hero keeps its place in the queue. The cursor may have been
  // switched off for the choice and must be active, or UpdateCommandInput would return at once.
  BeginCommandInput(partyIndex);
  TQorCommandWindow2& window = HeroCommandWindow;
  if (!window.CursorActive) window.SetCursorActive(true);
  // The status window may have been opened again under the choice.
  MarkCommandedHero(partyIndex);
}

// ---- Target choices

bool TQorBattleScene::SelectMonsterTarget() {
  // The action's target is written only on a decision; a cancel leaves the earlier target in
  // place.
  TQorgUnitActItem& action = ActiveHero->Action;
  MonsterWindow.OpenList();
  if (Layout() == blPartyCommand) {
    BattleStatusWindow.OpenStatus();
    BattleStatusWindow.X = 0;
    MarkCommandedHero(ActiveHeroIndex);
    ArrangeCommandWindow();
  }
  GameDisplay->Resync();
  // True only while the loop below runs, so both ways out must clear it.
  TargetChoiceActive = true;
  MonsterWindow.SetCursorActive(true);
  for (;;) {
    const TChoiceKey key = ChoiceFrame(*this);
    if (key == TChoiceKey::Decision) break;
    if (key == TChoiceKey::Cancel) {
      PlaySceneSound(sskCancel);
      BattleStatusWindow.Hide();
      MonsterWindow.SetCursorVisible(false);
      TargetChoiceActive = false;
      // The press is used up here, so the skill or item list that opens again does not take it as
      // its own cancel.
      GameInput->Flush();
      MonsterWindow.Hide();
      return false;
    }
    WaitFrame();
  }
  TargetChoiceActive = false;
  PlaySceneSound(sskDecision);
  action.Target = atOneMonster;
  // Read before the window closes. It is the monster's index in the troop, not the row in the
  // list, which leaves out the fallen.
  action.TargetIndex = MonsterWindow.GetMonsterIndex();
  GameInput->Flush();
  MonsterWindow.Hide();
  return true;
}

// Works like the monster choice but does not set TargetChoiceActive. The cursor row is stored
// directly as the party index, and the hero's HP is not looked at.
bool TQorBattleScene::SelectAllyTarget() {
  TQorgUnitActItem& action = ActiveHero->Action;
  GameDisplay->Resync();
  AllyWindow.OpenStatus();
  const int32_t layout = Layout();
  if (layout == blPartyCommand) {
    AllyWindow.X = 0;
    ArrangeCommandWindow();
  } else if (layout == blFaces) {
    AllyWindow.X = 0;
  }
  AllyWindow.SetCursorActive(true);
  for (;;) {
    const TChoiceKey key = ChoiceFrame(*this);
    if (key == TChoiceKey::Decision) break;
    if (key == TChoiceKey::Cancel) {
      PlaySceneSound(sskCancel);
      GameInput->Flush();
      AllyWindow.Hide();
      return false;
    }
    WaitFrame();
  }
  PlaySceneSound(sskDecision);
  action.Target = atOneHero;
  action.TargetIndex = AllyWindow.CursorIndex;
  GameInput->Flush();
  AllyWindow.Hide();
  return true;
}

bool TQorBattleScene::SelectSkillTarget(int32_t skill) {
  TQorgUnitActItem& action = ActiveHero->Action;
  const TQorSkillItem& record = *DBSkill->GetByID(skill);
  // These kinds need no target. The skill window stays open here, and ChooseFromList hides it once
  // this answers true.
  if (record.Kind == sknTeleport || record.Kind == sknEscape || record.Kind == sknSwitch) {
    action.Target = atNone;
    return true;
  }
  const bool gaugesOnly = Layout() == blGaugesOnly;
  // In the gauges-only layout the list stays open during the target choice and closes after it; in
  // the others it makes room first.
  if (!gaugesOnly) BattleSkillWindow.Hide();
  bool chosen = true;
  switch (record.Scope) {
  case scpOneEnemy:
    chosen = SelectMonsterTarget();
    break;
  case scpAllEnemies:
    action.Target = atAllMonsters;
    break;
  case scpUser:
    action.Target = atOneHero;
    action.TargetIndex = ActiveHeroIndex;
    break;
  case scpOneAlly:
    chosen = SelectAllyTarget();
    break;
  case scpAllAllies:
    action.Target = atAllHeroes;
    break;
  // An unknown scope counts as a cancelled target, so the player returns to the list.
  default:
    chosen = false;
    break;
  }
  if (gaugesOnly) BattleSkillWindow.Hide();
  return chosen;
}

bool TQorBattleScene::SelectItemTarget(int32_t item) {
  TQorgUnitActItem& action = ActiveHero->Action;
  const TQorItemItem& record = *DBItem->GetByID(item);
  const bool gaugesOnly = Layout() == blGaugesOnly;
  if (!gaugesOnly) BattleItemWindow.Hide();
  bool chosen = true;
  if (record.Kind == ikMedicine) {
    if (record.MedicineScope != 0)
      action.Target = atAllHeroes;
    else
      chosen = SelectAllyTarget();
  } else if (record.Kind == ikSkillItem ||
             (record.Kind >= ikWeapon && record.Kind <= ikAccessory)) {
    // Skill items and equipment take their target from the skill they carry. The range test needs
    // the kinds from ikWeapon to ikAccessory to stay next to each other in the enum.
    chosen = SelectSkillTarget(record.SkillID);
  } else {
    action.Target = atNone;
  }
  if (gaugesOnly) BattleItemWindow.Hide();
  return chosen;
}

// ---- Skill and item choices

bool TQorBattleScene::SelectSkill(int32_t battleCommand) {
  TQorgPlayerItem& hero = *ActiveHero;
  TQorgUnitActItem& action = hero.Action;
  TQorSkillWindow& window = BattleSkillWindow;
  BattleLineWindow.Hide();
  BattleStatusWindow.Hide();
  MonsterWindow.Hide();
  OpenSkillList(window, hero, battleCommand);
  return ChooseFromList(
      *this, window,
      [&] {
        // Stored at each decision, so OpenSkillList can return to this skill after a cancelled
        // target, and on the hero's next turn.
        action.SkillTopRow = window.TopRow;
        action.SkillID = window.GetSkillId();
        return hero.CanUseSkill(action.SkillID);
      },
      [&] { return SelectSkillTarget(action.SkillID); },
      [&] { OpenSkillList(window, hero, battleCommand); });
}

bool TQorBattleScene::SelectItem() {
  TQorgPlayerItem& hero = *ActiveHero;
  TQorgUnitActItem& action = hero.Action;
  TQorItemWindow& window = BattleItemWindow;
  BattleLineWindow.Hide();
  // The hero's list is rebuilt before the window opens on it.
  hero.BuildItemList();
  if (Layout() != blFaces) BattleStatusWindow.Hide();
  MonsterWindow.Hide();
  OpenItemList(*this, hero);
  return ChooseFromList(
      *this, window,
      [&] {
        ItemTopRow = window.TopRow;
        ItemCursor = window.CursorIndex;
        action.ItemID = window.GetItemId();
        // Both the hero and the window must accept the item; otherwise the buzzer sounds and the
        // list stays open.
        return hero.CanUseItem(action.ItemID) && window.IsValidItem(action.ItemID);
      },
      [&] { return SelectItemTarget(action.ItemID); }, [&] { OpenItemList(*this, hero); });
}
