/*
 * Runs a battle from its opening to the return to the field. Update starts the battle on its first
 * call, advances it through UpdateFrame and then acts on BattleState. Full gauges put heroes into
 * ReadyQueue and monsters into ActionQueue; CommitHeroAction moves a hero from the first to the
 * second, and ExecuteQueuedAction works on its front. CheckBattleEnd marks defeat or victory, and
 * UpdateFrame counts down to the closing lines. The waits call UpdateFrame in loops of their own,
 * so EndBattle leaves them by throwing EQorBattleEnd, which Update catches.
 */
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Status.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// CheckBattleEnd loads this into EndCountdown; counted down once per UpdateFrame, it reaches 0 on
// the sixtieth frame after that.
constexpr int32_t EndDelayFrames = 60;
constexpr int32_t EscapeChanceStep = 10;
constexpr uint8_t RunAwayPose = 16;

TQorgPartyInfo& Party() {
  return *QorgPartyInfo;
}

const std::string& Term(int chunkId) {
  return DBVocabulary->GetTerm(chunkId);
}

void PlaySound(const TQorSound& sound) {
  QorgSystem->PlaySound(sound);
}

// A command of the kind that is there for the troop's pages.
bool IsEventCommand(int32_t commandId) {
  // An ID that finds no command counts as not being an event's.
  const TQorBattleCMDItem* command = DBBattle->Commands.FindItem(commandId);
  return command != nullptr && command->Kind == bkSpecial;
}

bool EveryMemberIncapacitated() {
  // An empty party gives true; CheckBattleEnd ends such a battle before it asks.
  for (int i = 0; i < Party().MemberCount; ++i)
    if (!Party().GetMember(i)->IsIncapacitated()) return false;
  return true;
}

} // namespace

int32_t TQorBattleScene::GaugeGain(int32_t agilitySum, int32_t agility) {
  // With an agility sum of 200 and an agility of 49 the divisor is 20000 / 50 = 400, so about 400
  // steps fill the gauge. The lower bound keeps the division from a zero or negative agility term,
  // 64 bits keep the sum times 100 from overflowing, and a quotient of 0 fills the gauge at once.
  const int64_t divisor = (int64_t{agilitySum} * 100) / std::max<int64_t>(1, int64_t{agility} + 1);
  return divisor > 0 ? static_cast<int32_t>(FullGauge / divisor) : FullGauge;
}

// ---- Frame step

void TQorBattleScene::Update() {
  // EndBattle can throw from deep inside waits and events, during the start too, so Start lies
  // within the try as well.
  try {
    if (!Started) Start();
    UpdateFrame();
    switch (BattleState) {
    case bsPartyCommand:
      UpdatePartyCommand();
      break;
    case bsGauges:
      if (BattleStatusWindow.BackRequested && Layout() != blGaugesOnly)
        ReturnToPartyCommand();
      else
        ExecuteQueuedAction();
      break;
    case bsCommandInput:
      // Queued actions go on while a hero's command is being chosen.
      ExecuteQueuedAction();
      break;
    case bsEscaping:
      UpdateEscape();
      break;
    default:
      break;
    }
  } catch (const EQorBattleEnd&) {
    // The battle has ended; EndBattle chose the next scene.
  }
}

void TQorBattleScene::UpdatePartyCommand() {
  if (ScenePressed(ibDecision)) {
    switch (PartyCommandWindow.CursorIndex) {
    case 0:
    case 1:
      PlaySceneSound(sskDecision);
      if (PartyCommandWindow.CursorIndex == 0)
        ChooseFight();
      else
        ChooseAuto();
      ActiveHeroIndex = -1;
      SlideWindowsOut();
      EnterGaugePhase();
      return;
    case 2:
      // An escape chosen here begins without TryEscape's roll.
      if (CanPartyEscape()) {
        PlaySceneSound(sskDecision);
        StartEscape();
      } else {
        PlaySceneSound(sskBuzzer);
      }
      return;
    default:
      break;
    }
  }
  // Layout 0 has no party command window: the gauges start at once.
  if (Layout() == blGaugesOnly) {
    ActiveHeroIndex = -1;
    SlideWindowsOut();
    EnterGaugePhase();
  }
}

void TQorBattleScene::ReturnToPartyCommand() {
  PlaySceneSound(sskCancel);
  DrawPartyCommands();
  BattleStatusWindow.SetCursorVisible(false);
  if (Layout() == blFaces) HeroCommandWindow.Hide();
  SlideWindowsIn();
  PartyCommandWindow.SetCursorActive(true);
  BattleState = bsPartyCommand; // the one return that does not go through SetState
  // While this is set UpdateGauges stops before filling, and the next bsGauges frame would come
  // straight back here.
  BattleStatusWindow.BackRequested = false;
}

// Shared by Update and the waiting loops, so it can run again inside Victory, Defeat or an event
// page. Those two methods set EndPhase before they wait, which keeps the bepRunning branch from
// starting them a second time.
void TQorBattleScene::UpdateFrame() {
  QorgScreen->Update();
  QorgPlayer->Update();
  QorgMonster->Update();
  TQorgBattleScripter& events = *QorgBattleScripter;
  if (EndPhase == bepRunning) {
    // While an outcome counts down the frame ends early, so the battle windows, the events and the
    // timers stand still.
    if (DefeatPending) {
      if (--EndCountdown < 1) Defeat();
      ++BattleStatusWindow.FrameCounter;
      return;
    }
    if (VictoryPending) {
      if (--EndCountdown >= 1) return;
      Victory();
      return;
    }
    CheckBattleEnd();
    // The windows are updated only when no event or message is in the way and WaitFrames is not
    // sitting out a held cancel key.
    if (!events.IsWaiting() && !events.WaitingForKey && !QorMessageWindow->IsOpen() &&
        !CancelHeld) {
      MonsterWindow.RebuildList();
      MonsterWindow.Update();
      HeroCommandWindow.Update();
      BattleStatusWindow.Update();
      PartyCommandWindow.Update();
      BattleSkillWindow.Update();
      BattleItemWindow.Update();
      AllyWindow.Update();
    }
  } else if (EndPhase == bepVictoryShown) {
    BattleStatusWindow.Update();
  }
  if (!events.IsWaiting()) {
    BattleLineWindow.Update();
    QorMessageWindow->Update();
  }
  // Pages stand still while battler animations run on either side.
  if (EventsMayRun && !QorgPlayer->AnimationRunning && !QorgMonster->AnimationRunning)
    events.Update();
  BackPanorama.Update();
  FrontPanorama.Update();
  UpdateTimers();
  if (IsTestPlay && Platform().IsKeyDown(VK_F9)) RunDebugger();
}

void TQorBattleScene::RunDebugger() {
  TQorgSystem& system = *QorgSystem;
  TQorDebugScene& debug = *QorDebugScene;
  system.Scene = scDebug;
  // The debugger hands back to the battle while a troop is set up.
  while (system.Scene == scDebug) {
    GameInput->Update();
    debug.Update();
    // Drawing is skipped once the lag reaches half the allowed maximum, so that the loop can catch
    // up.
    if (GameDisplay->GetLag() < GameDisplay->MaxLag() / 2) {
      debug.Draw();
      GameDisplay->Present();
    }
    GameDisplay->WaitFrame();
  }
}

void TQorBattleScene::UpdateTimers() {
  TQorgPartyInfo& party = Party();
  // A timer that is not meant to run in battle is left out here, so it cannot end the battle by
  // standing at zero.
  const bool first = party.Timer1Running && party.Timer1InBattle;
  const bool second = party.Timer2Running && party.Timer2InBattle;
  if (!first && !second) return;
  party.UpdateTimers();
  if (first && party.GetTimer1Seconds() == 0) EndBattle(bresEnded);
  if (second && party.GetTimer2Seconds() == 0) EndBattle(bresEnded);
}

// From frame minimum on, a held decision or shift key cuts the wait short: WaitFrames(10, 80)
// lasts 10 to 80 frames, WaitFrames(30, 30) lasts 30. A held cancel key then prolongs it until
// released, with CancelHeld keeping UpdateFrame from updating the windows. The flush at the end
// keeps leftover input from the code that follows.
void TQorBattleScene::WaitFrames(int32_t minimum, int32_t maximum) {
  CancelHeld = false;
  GameDisplay->Resync();
  for (int32_t frame = 1; frame <= maximum; ++frame) {
    GameInput->Update();
    UpdateFrame();
    WaitFrame();
    const TInputButtons held = GameInput->Held();
    if (frame >= minimum && (held.Contains(ibDecision) || held.Contains(ibShift))) break;
  }
  while (GameInput->Held().Contains(ibCancel)) {
    CancelHeld = true;
    GameInput->Update();
    UpdateFrame();
    WaitFrame();
  }
  CancelHeld = false;
  GameInput->Flush();
}

// ---- Start

void TQorBattleScene::Start() {
  Reset();
  // Set before the waits below, since AbortBattle ignores a battle that has not started.
  Started = true;
  LoadBackdrop();
  const int condition = BattleSetup.BattleCondition;
  // A back attack or a surrounded party cancels the first strike, and with it the certain escape
  // that TryEscape would grant.
  if (condition == bcBackAttack || condition == bcPartySurrounded) BattleSetup.FirstStrike = false;
  QorgMonster->SetupBattle(BattleSetup.TroopId);
  QorgPlayer->SetupBattle();
  Party().ResetTurnCount();
  QorgPlayer->ResetTurnCounters();
  QorgMonster->ResetTurnCounters();
  QorgScreen->StartFlash(0, 0, 0, 0, 0, 0);
  // Needs both sides set up first, since it compares their average agility.
  EscapeChance = InitialEscapeChance(QorgMonster->GetAverageAgility(), Party().GetAverageAgility());
  ShowScreen(QorgSystem->GetBattleStartShowTransition());

  // The troop's set-up may have turned a surround into condition 1.
  const int shown = BattleSetup.BattleCondition;
  const std::string& startText = Term(vtBattleStart);
  if (!startText.empty()) {
    BattleLineWindow.OpenLines();
    BattleLineWindow.SetLine(0, startText);
    WaitFrames(10, 80);
  }
  // The three cases that favour the party announce it with a line; the two that favour the troop
  // get a pause without a line of their own.
  if (shown == bcPartyFirst || shown == bcPartySurrounds ||
      (BattleSetup.FirstStrike && shown == bcNormal)) {
    BattleLineWindow.OpenLines();
    BattleLineWindow.SetLine(0, Term(vtFirstStrike));
    WaitFrames(30, 70);
    BattleLineWindow.Hide();
  } else if (shown == bcBackAttack || shown == bcPartySurrounded) {
    WaitFrames(30, 70);
  }
  QorgPlayer->RefreshFacing();
  QorgMonster->RefreshFacing();
  OpenPartyCommand();
}

int32_t TQorBattleScene::InitialEscapeChance(int32_t troopAgility, int32_t partyAgility) {
  // Equal agility gives 150 - 100 = 50. A troop of 60 against a party of 80 gives 75, and from one
  // and a half times the party's agility on the chance is 0. The early return avoids dividing by
  // zero.
  if (partyAgility <= 0) return 0;
  const double c = std::nearbyint(100.0 * troopAgility / partyAgility);
  return static_cast<int32_t>(std::clamp(150.0 - c, 0.0, 100.0));
}

// ---- Time gauges

bool TQorBattleStatusWindow::UpdateGauges() {
  // Advances the gauges by one frame. The result is true only in bsGauges with no return to the
  // party command requested; gauges may have grown even when it is false, as during command input.
  TQorBattleScene& scene = *QorBattleScene;
  if (scene.EndPhase != bepRunning || EveryMemberIncapacitated() ||
      QorgBattleScripter->IsRunning() || !IsOpen())
    return false;
  const uint8_t state = scene.BattleState;
  if (TQorBattleScene::Layout() != blGaugesOnly && state == bsGauges && ScenePressed(ibCancel)) {
    BackRequested = true;
    SetCursorVisible(false);
  }
  if (state != bsPartyCommand && BackRequested) return false;

  TQorgPartyInfo& party = Party();
  const TQorgMonster& troop = *QorgMonster;
  // Battlers count by Present alone, so one that is down still slows the others' gauges while it
  // is present.
  int64_t sum = 0;
  for (int i = 0; i < party.MemberCount; ++i)
    if (party.GetMember(i)->Present) sum += party.GetMember(i)->GetAgility();
  for (int i = 0; i < troop.GetCount(); ++i)
    if (troop.GetItem(i)->Present) sum += troop.GetItem(i)->GetAgility();
  // Capped so that the sum times 100 still fits into 32 bits.
  const int32_t agilitySum =
      static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max() / 100));

  const bool heroAnimation = QorgPlayer->AnimationRunning;
  // With WaitMode 0 the gauges also run while a command is chosen, otherwise only in bsGauges.
  // Animations on either side stop them in both modes.
  const bool gaugesRun = state != bsPartyCommand && !heroAnimation && !troop.AnimationRunning &&
                         (QorgSystem->WaitMode == 0 || state == bsGauges);
  for (int i = 0; i < party.MemberCount; ++i) {
    TQorgPlayerItem& hero = *party.GetMember(i);
    if (!hero.CanAct()) continue;
    // One above FullGauge is the sign of a filled gauge. It is then set back to FullGauge, so a
    // waiting hero can pass the mark again on a later frame and be offered once more to
    // AddReadyHero, which ignores a hero already queued.
    if (hero.ActionState == 0 && gaugesRun)
      hero.Gauge = std::min<int64_t>(int64_t{hero.Gauge} +
                                         TQorBattleScene::GaugeGain(agilitySum, hero.GetAgility()),
                                     FullGauge + 1);
    if (hero.Gauge > FullGauge) {
      hero.Gauge = FullGauge;
      if (!heroAnimation) scene.AddReadyHero(i);
    }
  }
  UpdateMonsterGauges(agilitySum);
  if (state != bsGauges) return false;

  if (scene.ReadyQueue[0] != -1) {
    const int slots = std::min(party.MemberCount, 4);
    for (int slot = 0; slot < slots; ++slot) {
      const int32_t index = scene.ReadyQueue[static_cast<size_t>(slot)];
      if (index < 0) continue;
      const TQorgPlayerItem* hero = party.GetMember(index);
      // The loop stops after one removal, because the removal changes the slots it is walking;
      // another hero who cannot act is dropped on a later frame.
      if (hero == nullptr || !hero->CanAct()) {
        scene.RemoveReadySlot(slot);
        break;
      }
    }
  }
  return true;
}

void TQorBattleStatusWindow::UpdateMonsterGauges(int32_t agilitySum) {
  TQorBattleScene& scene = *QorBattleScene;
  TQorgMonster& troop = *QorgMonster;
  if (QorgPlayer->AnimationRunning || troop.AnimationRunning) return;
  const uint8_t state = scene.BattleState;
  const bool gaugesRun =
      state != bsPartyCommand && (QorgSystem->WaitMode == 0 || state == bsGauges);
  for (int i = 0; i < troop.GetCount(); ++i) {
    TQorgMonsterItem& monster = *troop.GetItem(i);
    if (!monster.IsAlive()) continue;
    // Any surplus above full is lost, and monsters later in the list neither act nor gain in this
    // frame.
    if (monster.Gauge > FullGauge && scene.MonstersMayActFlag) {
      monster.Gauge = 0;
      monster.ActionState = 1;
      scene.LastActorId = -1;
      scene.QueueMonsterAction(i);
      return; // one monster a frame
    }
    // Held back above full while monsters may not act, so it never overflows.
    if (gaugesRun && monster.ActionState == 0)
      monster.Gauge = static_cast<int32_t>(std::min<int64_t>(
          int64_t{monster.Gauge} + TQorBattleScene::GaugeGain(agilitySum, monster.GetAgility()),
          2 * FullGauge));
  }
}

void TQorBattleScene::AddReadyHero(int32_t partyIndex) {
  // Slots fill from the front in the order heroes become ready, and -1 marks a free one. With all
  // four taken the hero is not added, but its full gauge lets a later frame try again.
  for (int slot = 0; slot < 4; ++slot) {
    int32_t& entry = ReadyQueue[static_cast<size_t>(slot)];
    if (entry == partyIndex) return;
    if (entry == -1) {
      entry = partyIndex;
      return;
    }
  }
}

// ---- Queues

void TQorBattleScene::CommitHeroAction(int32_t partyIndex) {
  TQorgPlayerItem* hero = Party().GetMember(partyIndex);
  // The turn counts rise even when the action turns out not to be queued.
  Party().IncTurnCount();
  if (hero != nullptr) {
    hero->IncTurnCount();
    const TQorgUnitActItem& action = hero->Action;
    const uint8_t basic = action.BasicAction;
    // An event's command keeps whatever action the hero had; it is queued all the same, so its
    // pages run and the hero's gauge starts again instead of the hero being asked again at once.
    if (action.Target != atNone || basic == baAttack || basic == baDefend || basic == baEscape ||
        basic == baEscapeFailed || basic == baChangeRow || action.Kind == akAutomatic ||
        IsEventCommand(hero->LastCommandID)) {
      ActionQueue.push_back(hero);
      if (action.Kind == akAutomatic) hero->ChooseAction();
      HeroCommandWindow.SetCursorVisible(false);
      // The gauge is emptied only for a hero found in the ready queue. ActionState 1 then keeps
      // UpdateGauges from refilling it while the action is under way.
      for (int slot = 0; slot < 4; ++slot) {
        if (ReadyQueue[static_cast<size_t>(slot)] != partyIndex) continue;
        RemoveReadySlot(slot);
        hero->Gauge = 0;
        hero->ActionState = 1;
        break;
      }
    }
  }
  QorgBattleScripter->ClearPageFlags();
}

void TQorBattleScene::QueueMonsterAction(int32_t troopIndex) {
  TQorgMonsterItem& monster = *QorgMonster->GetByIndex(troopIndex);
  Party().IncTurnCount();
  monster.IncTurnCount();
  // Only the monster just queued chooses: an absent one must not re-choose for the battler
  // queued before it, which may be a hero with the player's command.
  if (monster.Present) {
    ActionQueue.push_back(&monster);
    monster.ChooseAction();
  }
  QorgBattleScripter->ClearPageFlags();
}

// Works on the front action and returns early while ExecuteAction reports it unfinished, so the
// next call takes up the same battler, its events before the action included.
void TQorBattleScene::ExecuteQueuedAction() {
  if (DefeatPending || VictoryPending || ActionQueue.empty()) return;
  TQorgUnitItem& head = *ActionQueue.front();
  RunBattleEvents(&head, betBeforeAction);
  if (!ExecuteAction(head)) return;
  // Monsters are closed off here. For a hero this method neither runs the events after the action
  // nor resets ActionState.
  if (head.IsMonster()) RunBattleEvents(&head, betAfterAction);
  // Defending lasts until the battler's next action.
  if (head.Action.BasicAction != baDefend) head.Action.Kind = akNone;
  if (head.IsMonster()) {
    head.ActionState = 0;
    EventsMayRun = true;
  }
  // The queue may have changed while the action and its events ran, so the front is compared
  // before it is popped.
  if (!ActionQueue.empty() && ActionQueue.front() == &head) ActionQueue.pop_front();
  CheckBattleEnd();
}

void TQorBattleScene::CheckBattleEnd() {
  TQorgPartyInfo& party = Party();
  bool anyPresent = false;
  for (int i = 0; i < party.MemberCount; ++i)
    anyPresent = anyPresent || party.GetMember(i)->Present;
  // With nobody present the battle ends at once as an escape, with no countdown. EndBattle throws,
  // so nothing below runs.
  if (!anyPresent) EndBattle(bresEscape);
  // The countdown starts when the outcome is first seen, not again on every check.
  const bool defeat = EveryMemberIncapacitated();
  if (defeat && !DefeatPending) EndCountdown = EndDelayFrames;
  // Assigned afresh on each check, so a revival can withdraw a pending defeat. Defeat is decided
  // before victory: when both sides are down at once, the party has lost.
  DefeatPending = defeat;
  if (defeat) return;
  const bool victory = QorgMonster->CountAlive() == 0;
  if (victory && !VictoryPending) {
    EndCountdown = EndDelayFrames;
    MonsterWindow.OpenList();
  }
  VictoryPending = victory;
}

// ---- Battle events and messages

void TQorBattleScene::RunBattleEvents(TQorgUnitItem* unit, int32_t timing) {
  // Finishes the page that is running, then starts the pages for this timing one after another
  // until none starts. After an action it gives way to a line, a message or a waiting event that
  // is still there.
  TQorgBattleScripter& events = *QorgBattleScripter;
  if (timing == betAfterAction && (BattleLineWindow.IsVisible() || QorMessageWindow->IsVisible() ||
                                   events.IsWaiting() || events.WaitingForKey))
    return;
  CheckBattleEnd();
  for (;;) {
    while (events.IsRunning()) {
      // A line that had to wait cleared the flag; the page goes on in the next frame.
      EventsMayRun = true;
      GameInput->Update();
      UpdateFrame();
      // A page that ends within this update costs no extra frame.
      if (events.IsRunning()) WaitFrame();
    }
    // The running page may have led to the game over; throwing leaves the battle without starting
    // another page.
    if (QorgSystem->Scene == scGameOver) throw EQorBattleEnd();
    CheckBattleEnd();
    events.StartNextPage(BattleSetup.TroopId, timing, unit);
    if (!events.IsRunning()) return;
  }
}

void TQorBattleScene::FlushMessages() {
  MessageLineIndex = 0;
  TQorMessagePool& pool = *QorMessagePool;
  TQorMessageWindow& window = *QorMessageWindow;
  // Each message that adds a line is shown by itself until its window begins to close. An empty
  // one adds no line, so the outer loop goes on to the next without waiting.
  while (pool.GetCount() > 0) {
    QorgSystem->MessageActive = 0;
    window.OpenOneLine();
    while (pool.GetCount() > 0 && window.GetLineCount() == 0) {
      const std::string line = pool.Pop();
      if (line.empty()) break;
      window.AddLine(line);
    }
    if (window.GetLineCount() == 0) continue;
    while (window.IsVisible() && window.CloseStep == 0) {
      GameInput->Update();
      UpdateFrame();
      WaitFrame();
    }
  }
  window.Hide();
}

// ---- Victory, defeat and escape

void TQorBattleScene::Victory() {
  EndPhase = bepVictoryShown;
  EndHeroChoice();
  QorgSystem->PlayMusic(QorgSystem->GetVictoryMusic(), false);
  WaitFrames(30, 30);
  BattleLineWindow.Hide();

  int64_t exp = 0, gold = 0;
  std::vector<int32_t> drops;
  const TQorgMonster& troop = *QorgMonster;
  for (int i = 0; i < troop.GetCount(); ++i) {
    const TQorgMonsterItem& monster = *troop.GetItem(i);
    // Only monsters still present give experience, gold and drops.
    if (!monster.Present) continue;
    exp += monster.GetExp();
    gold += monster.GetGold();
    const int32_t item = monster.GetDropItem();
    if (item > 0 && DropsItem(monster.GetDropChance(), R(100))) drops.push_back(item);
  }
  // The 64-bit sums are capped before they are narrowed, so that many large rewards cannot
  // overflow.
  const int32_t expGained = static_cast<int32_t>(std::min<int64_t>(exp, MaxExp));
  const int32_t goldFound = static_cast<int32_t>(std::min<int64_t>(gold, 999999));

  TQorMessagePool& pool = *QorMessagePool;
  pool.Clear();
  pool.Add(Term(vtVictory) + "\\|");
  if (expGained > 0)
    pool.Add(std::to_string(expGained) + HalfSpace + Term(vtExperienceGained) + "\\.");
  if (goldFound > 0)
    pool.Add(Term(vtGoldFoundBefore) + HalfSpace + std::to_string(goldFound) + Term(vtCurrency) +
             Term(vtGoldFoundAfter) + "\\.");
  for (int32_t item : drops) pool.Add(DBItem->GetByID(item)->Name + Term(vtItemFound) + "\\.");
  FlushMessages();

  TQorgPartyInfo& party = Party();
  for (int i = 0; i < party.MemberCount; ++i) {
    TQorgPlayerItem& hero = *party.GetMember(i);
    // The amount is not shared out: with 120 points and three heroes standing, each of the three
    // gets 120. Heroes at 0 HP get nothing.
    if (hero.HP > 0) hero.GainExp(expGained, true);
  }
  party.AddGold(goldFound);
  for (int32_t item : drops) party.AddItems(item, 1);
  // The first pass emptied the pool; this one shows what has been added to it since.
  FlushMessages();
  EndBattle(bresVictory);
}

void TQorBattleScene::Defeat() {
  // In this phase UpdateFrame checks for no outcome and updates none of the battle's choice
  // windows, so the waits below just keep the scene and the message moving.
  EndPhase = bepDefeatShown;
  EndHeroChoice();
  QorgSystem->PlayMusic(QorgSystem->GetGameOverMusic(), false);
  WaitFrames(60, 60);
  BattleLineWindow.Hide();
  TQorMessageWindow& window = *QorMessageWindow;
  window.OpenOneLine();
  window.AddLine(Term(vtDefeat));
  while (window.IsVisible() && window.CloseStep == 0) {
    GameInput->Update();
    UpdateFrame();
    WaitFrame();
  }
  window.Hide();
  EndBattle(bresDefeat);
}

// No hero is chosen any more: the status cursor, the ring over its hero and the hero's flash
// would otherwise stay through the closing lines.
void TQorBattleScene::EndHeroChoice() {
  BattleStatusWindow.SetCursorVisible(false);
}

void TQorBattleScene::StartEscape() {
  PlaySound(QorgSystem->GetEscapeSound());
  // Update finishes the escape through UpdateEscape on a later pass; here the heroes who can still
  // run just take their pose.
  SetState(bsEscaping);
  EndHeroChoice();
  for (int i = 0; i < Party().MemberCount; ++i) {
    TQorgPlayerItem& hero = *Party().GetMember(i);
    if (!hero.IsIncapacitated()) hero.Pose = RunAwayPose;
  }
}

bool TQorBattleScene::TryEscape() {
  const bool lucky = R(100) < EscapeChance;
  // A first strike makes the escape succeed whatever the roll.
  if (lucky || BattleSetup.FirstStrike) {
    for (int i = 0; i < Party().MemberCount; ++i) Party().GetMember(i)->Action.Kind = akNone;
    StartEscape();
    return true;
  }
  BattleLineWindow.OpenLines();
  BattleLineWindow.SetLine(0, Term(vtEscapeFailure));
  WaitFrames(10, 30);
  BattleLineWindow.Hide();
  // A chance of 75 becomes 85 after one failure and 95 after two. The min keeps the addition from
  // overflowing; there is no cap at 100.
  EscapeChance = std::min(EscapeChance, std::numeric_limits<int32_t>::max() - EscapeChanceStep) +
                 EscapeChanceStep;
  return false;
}

void TQorBattleScene::UpdateEscape() {
  // One call completes the escape: the wait loops over UpdateFrame and not Update, so this state
  // is not entered again, and EndBattle throws.
  for (int i = 0; i < Party().MemberCount; ++i) Party().GetMember(i)->Action.Kind = akNone;
  PlaySound(QorgSystem->GetEscapeSound());
  WaitFrames(10, 30);
  EndBattle(bresEscape);
}

// ---- Battle end

void TQorBattleScene::AbortBattle() {
  // Does nothing outside a started battle. Within one it does not return normally, so callers must
  // let the exception pass up to Update.
  if (QorgSystem->Scene != scBattle || !Started) return;
  EndBattle(bresEnded);
}

void TQorBattleScene::EndBattle(int32_t result) {
  // Read before they are reset below, since the choice of the next scene depends on them.
  const bool fromEvent = BattleSetup.FromEvent;
  const bool canLose = BattleSetup.CanLose;
  BattleSetup.SetResult(result);
  // The next battle sets these again for itself.
  BattleSetup.FromEvent = false;
  BattleSetup.CanLose = false;

  TQorgPlayer& heroes = *QorgPlayer;
  for (int i = 0; i < heroes.GetCount(); ++i) heroes.GetItem(i)->ResetAfterBattle();
  // The screen is erased before Reset clears the battle behind it.
  EraseScreen(QorgSystem->GetBattleEndEraseTransition());
  Reset();
  // Keeps UpdateFrame from checking for an outcome again during the wait of a battle test.
  EndPhase = bepEnded;
  QorgScreen->StartFlash(0, 0, 0, 0, 0, 0);

  TQorgSystem& system = *QorgSystem;
  if (IsBattleTest) {
    WaitFrames(30, 30);
    system.Scene = scGameOver;
    throw EQorBattleEnd();
  }
  // A defeat returns to the field if the battle may be lost, or if it came from no event and
  // DefeatContinues is set; otherwise the game is over.
  const bool defeatEndsGame = fromEvent || DBBattle->DefeatContinues == 0;
  if (result == bresDefeat && !canLose && defeatEndsGame) {
    system.Scene = scGameOver;
    throw EQorBattleEnd();
  }
  ReturnToField(result, fromEvent);
  throw EQorBattleEnd();
}

void TQorBattleScene::ReturnToField(int32_t result, bool fromEvent) {
  TQorgSystem& system = *QorgSystem;
  TQorgPartyInfo& party = Party();
  party.IncBattleCount();
  // A battle closed with bresEnded raises the battle count but none of these three.
  if (result == bresVictory) party.IncVictoryCount();
  if (result == bresEscape) party.IncEscapeCount();
  if (result == bresDefeat) party.IncDefeatCount();
  QorgMap->Events->RefreshPages();
  system.Scene = scField;
  RemoveBattleConditionsOfArmour();

  const TQorBattle& settings = *DBBattle;
  // These settings serve only battles that no event started. The common event is called with or
  // without the transfer.
  if (result == bresDefeat && !fromEvent) {
    if (settings.DefeatTransfer) {
      TFieldServices& field = *FieldServices;
      field.RequestTransfer(settings.DefeatMap, settings.DefeatX, settings.DefeatY,
                            settings.DefeatDirection);
      field.PerformTransfer();
    }
    QorgScripter->CallCommonEvent(settings.DefeatCommonEvent);
  }

  TQorMusic music;
  music.Assign(system.Music[msBeforeBattle]);
  // Cleared on the local object, so the stored track keeps its own fade-in.
  music.FadeIn = 0;
  system.PlayMusic(music, false);
  // A field that was black before the battle stays black until its event shows it, so it must
  // not fade itself in either.
  TQorFieldScene& field = *QorFieldScene;
  if (!BattleSetup.StartedFromBlack) field.ShowScreen(system.GetBattleEndShowTransition());
  field.FadedIn = true;
}

void TQorBattleScene::RemoveBattleConditionsOfArmour() {
  TQorgPartyInfo& party = Party();
  const TQorItem& items = *DBItem;
  const TQorStatus& conditions = *DBStatus;
  for (int i = 0; i < party.MemberCount; ++i) {
    TQorgPlayerItem& hero = *party.GetMember(i);
    // The slots from esShield to esAccessory are searched for armour with ConditionMode 1. Of the
    // conditions flagged on it, those with Persistence 0 are removed and the others stay with the
    // hero.
    for (int slot = esShield; slot <= esAccessory; ++slot) {
      const int32_t id = hero.GetEquipment(slot);
      if (id <= 0) continue;
      const TQorItemItem& item = *items.GetByID(id);
      if (item.ConditionMode != 1 || !item.IsArmor()) continue;
      // Relies on condition IDs running from 1 to the count without gaps.
      for (int c = 1; c <= conditions.GetCount(); ++c)
        if (item.GetConditionFlag(c) && conditions.GetByID(c)->Persistence == 0)
          hero.RemoveCondition(c);
    }
  }
}
