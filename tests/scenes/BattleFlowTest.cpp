/*
 * Checks the battle from its start to each way it can end, on the headless platform. A few tests
 * call the pure formulas for gauge gain, escape chance and item drops; the others work on a scene,
 * either calling single steps such as UpdateGauges and CommitHeroAction or running whole frames
 * until the scene is left. The troop is chosen in BattleSetup before the battle starts, and the
 * outcome is read back from BattleSetup.Result, the scene code and the party's counters. Victory
 * and defeat run their own loops inside a single frame call, so a frame hook has to press the keys
 * meanwhile.
 */
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_MonGroup.h"
#include "platform/VirtualKeys.h"
#include "scenes/BattleSceneSupport.h"
#include "scenes/QS_Debug.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "support/RaisesError.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

namespace {

constexpr int SlimeTroop = 1, SlimeAndBatTroop = 2, TwoBatsTroop = 3, WispTroop = 4;
constexpr int32_t EndBattleCode = 13410;

// The battle fixture: two heroes and a slime of agility 50, a bat of 100, layout 1.
class BattleFlowTest : public TBattleSceneTest {
protected:
  // Taps the decision key every few frames while the scene runs its modal loops.
  void TapDecisionWhileRunning() {
    // The key goes down in frames 0, 8, 16 and so on and up again two frames later, so each tap is
    // a separate press. The hook stays installed until another SetFrameHook call replaces it.
    Headless->SetFrameHook([this](int frame) {
      if (frame % 8 == 0) Headless->QueueKey(VK_RETURN, true);
      if (frame % 8 == 2) Headless->QueueKey(VK_RETURN, false);
    });
  }
  // Frames until the scene is left; the number of frames run, or -1 after limit frames.
  int RunUntilSceneLeft(int limit) {
    // This counts calls of Frame, not frames shown: a modal loop inside one call still counts as
    // 1. A test that needs the real number of frames compares FrameNumber instead.
    for (int i = 1; i <= limit; ++i)
      if (!Frame(*Scene)) return i;
    return -1;
  }
  TQorgPartyInfo& Party() { return *QorgPartyInfo; }
  // The index is the position in the party, starting at 0, while RemoveMember takes the hero's id.
  // After RemoveMember(2) the remaining hero is still Hero(0). The member must exist, as the
  // pointer is used unchecked.
  TQorgPlayerItem& Hero(int index) { return *Party().GetMember(index); }
  TQorgMonsterItem& Monster(int index) { return *QorgMonster->GetByIndex(index); }
  void KillHero(int index) {
    // HP is written directly, so the death condition is added by hand to make the hero dead in
    // both respects.
    Hero(index).HP = 0;
    Hero(index).AddCondition(DeathCondition);
  }
};

} // namespace

TEST(BattleGaugeTest, TheGainIsTheFullGaugeOverTheShareOfTheAgilitySum) {
  // Both divisions truncate, and the inner one comes first. For a sum of 150 and agility 50, 15000
  // div 51 is 294 and 300000 div 294 is 1020. For a sum of 1 and agility 200, 100 div 201 is 0,
  // which has to give the full gauge instead of a division by zero.
  struct Case {
    int32_t Sum, Agility, Gain;
  } cases[] = {
      {100, 50, 1530},     // two of agility 50: 300000 div (10000 div 51)
      {150, 50, 1020},     // three of them
      {300, 100, 1010},    // 300000 div (30000 div 101 = 297)
      {2, 0, 1500},        // agility 0 counts as 1 in the divisor's own divisor
      {0, 0, FullGauge},   // nothing to share: no division by zero
      {1, 200, FullGauge}, // a divisor that truncates to 0 fills at once
  };
  for (const Case& c : cases)
    EXPECT_EQ(TQorBattleScene::GaugeGain(c.Sum, c.Agility), c.Gain) << c.Sum << " " << c.Agility;
}

TEST(BattleGaugeTest, EscapeChanceFromTheAverageAgilitiesRoundsToEvenAndStaysWithin0And100) {
  // The values fit 150 less 100 x troop / party, held within 0 and 100. Troop 10 against party 8
  // gives 150 - 125 = 25, and 100 against 50 gives -50, so 0. A party average of 0 yields 0
  // without dividing.
  struct Case {
    int32_t Troop, Party, Chance;
  } cases[] = {
      {50, 50, 50},
      {100, 50, 0},
      {25, 50, 100},
      {10, 8, 25},
      {1, 200, 100},
      // 100 x 1 / 8 = 12.5 goes to 12; 100 x 3 / 8 = 37.5 to 38
      {1, 8, 100},
      {3, 8, 100},
      {9, 8, 38},
      {11, 8, 12},
      {7, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TQorBattleScene::InitialEscapeChance(c.Troop, c.Party), c.Chance)
        << c.Troop << " " << c.Party;
}

TEST(BattleGaugeTest, AChanceOf0NeverDropsAndEveryOtherDropsUpToItsRoll) {
  // A roll equal to the chance still drops, so a chance of 1 succeeds on rolls 0 and 1. By that
  // rule a chance of 0 would drop on a roll of 0, hence its separate treatment.
  struct Case {
    int32_t Chance, Roll;
    bool Drops;
  } cases[] = {{0, 0, false}, {0, 1, false}, {0, 99, false},  {1, 0, true},
               {1, 1, true},  {1, 2, false}, {50, 51, false}, {100, 99, true}};
  for (const Case& c : cases)
    EXPECT_EQ(TQorBattleScene::DropsItem(c.Chance, c.Roll), c.Drops) << c.Chance << " " << c.Roll;
}

TEST_F(BattleFlowTest, TheStartSetsUpBothSidesAndOpensThePartyCommand) {
  StartBattle();
  EXPECT_TRUE(Scene->Started);
  // The fixture's layout 1 opens with the party command, a state in which gauges stand still.
  // Tests that need them to fill set bsGauges themselves.
  EXPECT_EQ(Scene->BattleState, bsPartyCommand);
  EXPECT_EQ(QorgMonster->GetCount(), 1);
  EXPECT_EQ(Scene->EscapeChance, 50) << "equal average agility";
  EXPECT_GT(Scene->BackdropSheet.Width(), 0);
  EXPECT_TRUE(Scene->PartyCommandWindow.IsVisible());
  EXPECT_TRUE(Scene->BattleStatusWindow.IsVisible());
  EXPECT_EQ(Party().TurnCount, 0);
}

TEST_F(BattleFlowTest, EscapeChanceIs0AgainstATroopTwiceAsFastAndEachFailedTryAdds10) {
  // The bats' average of 100 against the heroes' 50 gives 150 - 200, held at 0. The first try must
  // fail whatever the random roll is, so the test needs no fixed seed.
  BattleSetup.TroopId = TwoBatsTroop;
  StartBattle();
  EXPECT_EQ(Scene->EscapeChance, 0);
  EXPECT_FALSE(Scene->TryEscape()) << "R(100) < 0 never holds";
  EXPECT_EQ(Scene->EscapeChance, 10);
  EXPECT_FALSE(Scene->BattleLineWindow.IsVisible());
  // The failed try raised the chance to 10. Setting it back to 0 leaves the first strike as the
  // only possible reason for the success below.
  Scene->EscapeChance = 0;
  BattleSetup.FirstStrike = true;
  EXPECT_TRUE(Scene->TryEscape()) << "a first strike always gets away";
  EXPECT_EQ(Scene->BattleState, bsEscaping);
}

TEST_F(BattleFlowTest, GaugesFillByStateAndWaitMode) {
  StartBattle();
  Party().RemoveMember(2); // one hero and one slime of agility 50: 1530 a frame
  // The party command stops the gauges in both modes. Wait mode 1 also stops them during command
  // input and while escaping, leaving bsGauges as the only state here that fills them.
  struct Case {
    uint8_t State;
    uint8_t WaitMode;
    bool Fills;
  } cases[] = {
      {bsPartyCommand, 0, false}, {bsGauges, 0, true},        {bsCommandInput, 0, true},
      {bsEscaping, 0, true},      {bsPartyCommand, 1, false}, {bsGauges, 1, true},
      {bsCommandInput, 1, false}, {bsEscaping, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.State) << " wait " << int(c.WaitMode));
    Scene->BattleState = c.State;
    QorgSystem->WaitMode = c.WaitMode;
    Hero(0).Gauge = 0;
    Monster(0).Gauge = 0;
    Scene->BattleStatusWindow.UpdateGauges();
    EXPECT_EQ(Hero(0).Gauge, c.Fills ? 1530 : 0);
    EXPECT_EQ(Monster(0).Gauge, c.Fills ? 1530 : 0);
  }
}

TEST_F(BattleFlowTest, AHeroIsReadyInThe197thFrameAndAMonsterActsOnlyAboveTheFullGauge) {
  StartBattle();
  Party().RemoveMember(2);
  Scene->BattleState = bsGauges;
  Hero(0).Gauge = 0;
  Monster(0).Gauge = 0;
  // 196 frames give 299880, just short of the full 300000. The next gain makes 301410, which the
  // hero's gauge cuts back to full and the monster's keeps.
  for (int frame = 1; frame <= 196; ++frame) Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_EQ(Hero(0).Gauge, 196 * 1530);
  EXPECT_EQ(Scene->ReadyQueue[0], -1);
  EXPECT_TRUE(Scene->ActionQueue.empty());
  Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_EQ(Hero(0).Gauge, FullGauge) << "capped";
  EXPECT_EQ(Scene->ReadyQueue[0], 0);
  EXPECT_EQ(Monster(0).Gauge, 197 * 1530) << "a monster is not capped";
  EXPECT_TRUE(Scene->ActionQueue.empty()) << "released in the frame after it passed the full gauge";
  // The monster's gauge is tested before any gain is added, so passing the full mark shows its
  // effect one update later. Releasing the monster empties its gauge, and no gain follows in the
  // same update.
  Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_EQ(Monster(0).Gauge, 0);
  EXPECT_EQ(Monster(0).ActionState, 1);
  EXPECT_EQ(Scene->LastActorId, -1);
  ASSERT_EQ(Scene->ActionQueue.size(), 1u);
  EXPECT_EQ(Scene->ActionQueue.front(), &Monster(0));
  EXPECT_EQ(Party().TurnCount, 1);
  EXPECT_EQ(Scene->ReadyQueue[1], -1) << "a hero is queued once";

  // Undoes the release above, so that the queue size below comes from the loop alone.
  Monster(0).ActionState = 0;
  Scene->ActionQueue.clear();
  // The limits differ by side: a hero is ready at exactly the full gauge, a monster only above it.
  // The full value comes first and queues nothing, so the second pass still starts with an empty
  // queue.
  for (int32_t gauge : {FullGauge, FullGauge + 1}) {
    Monster(0).Gauge = gauge;
    Scene->BattleState = bsPartyCommand; // no gain
    Scene->BattleStatusWindow.UpdateGauges();
    EXPECT_EQ(Scene->ActionQueue.size(), gauge > FullGauge ? 1u : 0u) << gauge;
  }
}

TEST_F(BattleFlowTest, AGaugeOverFullDuringTheHeroesAnimationIsCappedAndQueuedOnlyLater) {
  StartBattle();
  Party().RemoveMember(2);
  Scene->BattleState = bsGauges;
  Hero(0).Gauge = FullGauge + 5;
  // The flag holds back only the queueing. The cap still applies in this update, and the hero
  // enters the ready queue in the first update after the animation ends.
  QorgPlayer->AnimationRunning = true;
  Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_EQ(Hero(0).Gauge, FullGauge);
  EXPECT_EQ(Scene->ReadyQueue[0], -1) << "not while the heroes' animation plays";
  QorgPlayer->AnimationRunning = false;
  Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_EQ(Hero(0).Gauge, FullGauge);
  EXPECT_EQ(Scene->ReadyQueue[0], 0);
}

TEST_F(BattleFlowTest, MonstersHeldBackByTheFleeCommandNeitherActNorOverflow) {
  StartBattle();
  Scene->BattleState = bsGauges;
  Scene->SetMonstersMayAct(false);
  Monster(0).Gauge = 0;
  // Even at 1020 a frame, the gain for three fighters of agility 50, twice the full gauge is
  // reached after 589 frames. 3000 frames therefore show that the gauge stays at that limit.
  for (int frame = 0; frame < 3000; ++frame) Scene->BattleStatusWindow.UpdateGauges();
  EXPECT_TRUE(Scene->ActionQueue.empty());
  EXPECT_EQ(Monster(0).Gauge, 2 * FullGauge);
}

TEST_F(BattleFlowTest, CommittingAHeroActionQueuesItAndFreesTheReadySlot) {
  StartBattle();
  struct Case {
    const char* Name;
    uint8_t Kind, Basic, Target;
    bool Queued;
  } cases[] = {
      {"attack", akBasic, baAttack, atOneMonster, true},
      {"defend", akBasic, baDefend, atNone, true},
      {"change row", akBasic, baChangeRow, atNone, true},
      {"observe without a target", akBasic, baObserve, atNone, false},
      {"skill on all monsters", akSkill, baEscapeFailed, atAllMonsters, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Scene->ActionQueue.clear();
    // Hero 0 waits in the second slot behind hero 1, and -1 marks a free slot. This shows that the
    // commit removes the hero it was given and not simply the first one waiting.
    Scene->ReadyQueue = {1, 0, -1, -1, -1};
    Hero(0).Gauge = FullGauge;
    Hero(0).ActionState = 0;
    Hero(0).Action.Kind = c.Kind;
    Hero(0).Action.BasicAction = c.Basic;
    Hero(0).Action.Target = c.Target;
    // The counters are read anew for each case because they keep rising through the loop. They go
    // up even for the observe command that is not queued.
    const int32_t turns = Party().TurnCount, heroTurns = Hero(0).TurnCount;
    Scene->CommitHeroAction(0);
    EXPECT_EQ(Party().TurnCount, turns + 1);
    EXPECT_EQ(Hero(0).TurnCount, heroTurns + 1);
    EXPECT_EQ(Scene->ActionQueue.size(), c.Queued ? 1u : 0u);
    if (c.Queued) {
      EXPECT_EQ((std::array<int32_t, 5>{1, -1, -1, -1, -1}), Scene->ReadyQueue);
      EXPECT_EQ(Hero(0).Gauge, 0);
      EXPECT_EQ(Hero(0).ActionState, 1);
    } else {
      // A command that is not queued leaves the hero in the ready queue.
      EXPECT_EQ(Scene->ReadyQueue[1], 0);
    }
  }
}

TEST_F(BattleFlowTest, TheStateNeverLeavesEscapingButThroughTheEnd) {
  StartBattle();
  // SetState is what guards the escape. Other tests assign BattleState directly, which goes round
  // that rule.
  Scene->SetState(bsGauges);
  EXPECT_EQ(Scene->BattleState, bsGauges);
  Scene->SetState(bsEscaping);
  Scene->SetState(bsCommandInput);
  EXPECT_EQ(Scene->BattleState, bsEscaping);
}

TEST_F(BattleFlowTest, ABattleWhoseLastMonsterDiesIsWon60FramesLaterWithItsSpoils) {
  BattleSetup.TroopId = SlimeAndBatTroop;
  StartBattle();
  const int32_t gold = Party().Gold;
  const int32_t annExp = Hero(0).GetExp();
  // Writing HP does not end the battle by itself; CheckBattleEnd notices that no monster is left
  // and starts the countdown.
  Monster(0).HP = Monster(1).HP = 0;
  Scene->CheckBattleEnd();
  EXPECT_TRUE(Scene->VictoryPending);
  // This runs 59 frames, so the 60th falls into the RunUntilSceneLeft call below. The taps start
  // only after the loop, so no key press can have touched the countdown.
  for (int frame = 1; frame < 60; ++frame) Scene->UpdateFrame();
  EXPECT_EQ(Scene->EndPhase, bepRunning);
  EXPECT_TRUE(QorMessagePool->GetCount() == 0);

  TapDecisionWhileRunning();
  EXPECT_EQ(RunUntilSceneLeft(1), 1) << "the victory runs in one frame of the loop";
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(BattleSetup.Result, bresVictory);
  EXPECT_EQ(Party().Gold, gold + 12);
  EXPECT_EQ(Hero(0).GetExp(), annExp + 7);
  EXPECT_EQ(Party().GetOwnedCount(2), 1) << "the bat's gem drops at 100";
  EXPECT_EQ(Party().GetOwnedCount(1), 0) << "the slime's potion never drops at 0";
  EXPECT_EQ(Party().BattleCount, 1);
  EXPECT_EQ(Party().VictoryCount, 1);
  EXPECT_FALSE(Scene->Started) << "reset for the next battle";
}

TEST_F(BattleFlowTest, ADefeatShows60FramesLaterAndEndsTheGameUnlessTheBattleMayBeLost) {
  struct Case {
    bool FromEvent, CanLose;
    TSceneCode Next;
  } cases[] = {{false, false, scGameOver}, {true, false, scGameOver}, {true, true, scField}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.FromEvent << " may lose " << c.CanLose);
    // The previous case left the scene code at game over or the field, so it has to be the battle
    // again before the next start.
    QorgSystem->Scene = scBattle;
    BattleSetup.FromEvent = c.FromEvent;
    BattleSetup.CanLose = c.CanLose;
    Party().DefeatCount = 0;
    StartBattle();
    KillHero(0);
    KillHero(1);
    Scene->CheckBattleEnd();
    EXPECT_TRUE(Scene->DefeatPending);
    for (int frame = 1; frame < 60; ++frame) Scene->UpdateFrame();
    EXPECT_EQ(Scene->EndPhase, bepRunning);
    TapDecisionWhileRunning();
    EXPECT_EQ(RunUntilSceneLeft(1), 1);
    EXPECT_EQ(QorgSystem->Scene, c.Next);
    EXPECT_EQ(BattleSetup.Result, bresDefeat);
    // The defeat is counted only when the game goes on in the field; a defeat that leads to game
    // over leaves the counter at 0.
    EXPECT_EQ(Party().DefeatCount, c.Next == scField ? 1 : 0);
    EXPECT_FALSE(BattleSetup.FromEvent) << "cleared for the next battle";
    EXPECT_FALSE(BattleSetup.CanLose);
    // Without this the taps would go on into the next case and press keys during its start and
    // countdown.
    Headless->SetFrameHook(nullptr);
    for (int i = 0; i < Party().MemberCount; ++i) Hero(i).RecoverAll();
  }
}

TEST_F(BattleFlowTest, AnEmptyPartyEndsTheBattleAtOnceAsAnEscape) {
  // The party is emptied before any start, so the first frame has to find this out itself, without
  // a countdown or a key press.
  Party().RemoveMember(1);
  Party().RemoveMember(2);
  EXPECT_EQ(RunUntilSceneLeft(1), 1);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(BattleSetup.Result, bresEscape);
  EXPECT_EQ(Party().EscapeCount, 1);
}

TEST_F(BattleFlowTest, EndingTheBattleFromAnEventUnwindsInTheSameFrame) {
  TQorMonGroupItem& troop = *DBMonGroup->GetByID(SlimeTroop);
  TQorBattleEventPageItem& page = *troop.Pages.GetOrCreate(1);
  // The page's only condition is switch 1, which is turned on below before the first frame. The
  // page therefore runs, and ends the battle, within the frame that starts it.
  page.Trigger.SetFlags(1); // switch A
  page.Trigger.SwitchA = 1;
  page.Script = Script({{EndBattleCode, 0, {}}});
  QorgSystem->SetSwitch(1, 1);
  BattleSetup.FromEvent = true;
  EXPECT_EQ(RunUntilSceneLeft(1), 1);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(BattleSetup.Result, bresEnded);
  EXPECT_EQ(Party().BattleCount, 1);
  // A battle ended by an event counts as fought but as none of the three outcomes.
  EXPECT_EQ(Party().VictoryCount + Party().EscapeCount + Party().DefeatCount, 0);
  EXPECT_FALSE(QorgBattleScripter->IsRunning());
}

TEST_F(BattleFlowTest, AbortingOutsideARunningBattleDoesNothing) {
  QorgSystem->Scene = scField;
  EXPECT_NO_THROW(Scene->AbortBattle());
  EXPECT_EQ(BattleSetup.Result, -1);
  // Aborting takes both the battle as current scene and a started battle. The first half fails the
  // scene check, this half has the right scene but no start, and the result stays -1, meaning
  // none.
  QorgSystem->Scene = scBattle;
  EXPECT_NO_THROW(Scene->AbortBattle()) << "not started yet";
  EXPECT_EQ(BattleSetup.Result, -1);
}

TEST_F(BattleFlowTest, ABattleTimerThatRunsOutEndsTheBattle) {
  StartBattle();
  Party().SetTimer(0, 1);
  Party().StartTimer(0, true, true);
  // A timer set to 1 runs out in the 60th frame. The limit of 200 only makes a timer that never
  // fires fail with -1 instead of hanging.
  EXPECT_EQ(RunUntilSceneLeft(200), 60);
  EXPECT_EQ(BattleSetup.Result, bresEnded);
}

TEST_F(BattleFlowTest, LayoutZeroHasNoTranslucentWindowsButTheDatabaseKeepsItsSetting) {
  DBBattle->TranslucentWindows = 1;
  for (int32_t layout : {blGaugesOnly, blPartyCommand, blFaces}) {
    DBBattle->Layout = layout;
    // Reset works out the scene's own copy of the setting. Layout 0 turns off that copy alone, so
    // changing the layout later still finds the database value of 1.
    Scene->Reset();
    EXPECT_EQ(Scene->TranslucentWindows, layout != blGaugesOnly) << layout;
    EXPECT_EQ(DBBattle->TranslucentWindows, 1);
  }
}

TEST_F(BattleFlowTest, ThePartyCommandEscapesOnlyWhenAllowed) {
  BattleSetup.BattleCondition = bcPartyFirst;
  StartBattle();
  EXPECT_TRUE(Scene->CanPartyEscape());
  // Each condition is broken alone and put back before the next one, so every refusal has a single
  // cause.
  BattleSetup.CanEscape = false;
  EXPECT_FALSE(Scene->CanPartyEscape());
  BattleSetup.CanEscape = true;
  Party().TurnCount = 1;
  EXPECT_FALSE(Scene->CanPartyEscape()) << "only before the first turn";
  Party().TurnCount = 0;
  BattleSetup.BattleCondition = bcNormal;
  EXPECT_FALSE(Scene->CanPartyEscape()) << "normal battle without a first strike";

  BattleSetup.BattleCondition = bcPartyFirst;
  // Entry 2 is the one that escapes, as the result below confirms. The first tap depends on where
  // the frame count stands, so only leaving within 100 frames is checked, not an exact number.
  Scene->PartyCommandWindow.SetCursorIndex(2);
  TapDecisionWhileRunning();
  EXPECT_GT(RunUntilSceneLeft(100), 0);
  EXPECT_EQ(BattleSetup.Result, bresEscape);
  EXPECT_EQ(Party().EscapeCount, 1);
}

TEST_F(BattleFlowTest, FightFromThePartyCommandStartsTheGauges) {
  StartBattle();
  PressKey(*Scene, VK_DOWN);
  Frame(*Scene);
  EXPECT_EQ(Scene->PartyCommandWindow.CursorIndex, 1);
  PressKey(*Scene, VK_UP);
  Frame(*Scene);
  // An ASSERT, because the decision key acts on the entry under the cursor; on another entry the
  // checks below would say nothing about fighting.
  ASSERT_EQ(Scene->PartyCommandWindow.CursorIndex, 0);
  PressKey(*Scene, VK_RETURN);
  Frame(*Scene);
  EXPECT_EQ(Scene->BattleState, bsGauges);
  EXPECT_FALSE(Scene->PartyAuto);
  EXPECT_FALSE(Scene->PartyCommandWindow.CursorActive);
  EXPECT_EQ(Scene->PartyCommandWindow.X, -76) << "slid out";
}

TEST_F(BattleFlowTest, ATroopWithoutALivingMemberIsWonWithNothingGained) {
  BattleSetup.TroopId = WispTroop;
  const int32_t gold = Party().Gold;
  TapDecisionWhileRunning();
  // The battle starts inside the loop below, so the count of shown frames is taken here. More than
  // 60 shows that even a battle won from the outset waits for the countdown.
  const int before = FrameNumber();
  EXPECT_GT(RunUntilSceneLeft(600), 0);
  EXPECT_GT(FrameNumber() - before, 60) << "shown after the countdown";
  EXPECT_EQ(BattleSetup.Result, bresVictory);
  EXPECT_EQ(Party().Gold, gold);
}

TEST_F(BattleFlowTest, F9InTestPlayRunsTheDebuggerInsideTheBattleUntilItHandsBack) {
  TQorDebugScene debugger;
  QorDebugScene = &debugger;
  IsTestPlay = true;
  StartBattle();
  std::vector<int> scenes;
  const int start = FrameNumber();
  // The debugger runs its own loop inside one Frame call, so only a hook can release F9, press
  // Escape to leave and record the scene code meanwhile. Afterwards the scene is the battle again,
  // and scDebug shows up only in this record.
  Headless->SetFrameHook([&](int frame) {
    scenes.push_back(QorgSystem->Scene);
    if (frame == start + 3) Headless->QueueKey(VK_F9, false);
    if (frame == start + 20) Headless->QueueKey(VK_ESCAPE, true);
    if (frame == start + 22) Headless->QueueKey(VK_ESCAPE, false);
  });
  Headless->QueueKey(VK_F9, true);
  Frame(*Scene); // the key arrives with this frame's wait
  Frame(*Scene);
  // Both are globals and the debugger is a local object, so they are cleared before the checks and
  // later tests do not find a dangling pointer.
  IsTestPlay = false;
  QorDebugScene = nullptr;
  EXPECT_EQ(QorgSystem->Scene, scBattle);
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), scDebug), scenes.end());
  EXPECT_TRUE(Scene->Started) << "the battle goes on";
}

TEST_F(BattleFlowTest, TheBackgroundIsTheTerrainsPanoramaOrElseTheBackdrop) {
  struct Case {
    int32_t Terrain;
    const char* Backdrop;
    bool Panorama;
  } cases[] = {{0, "Grassland", false}, {1, "Cave", false}, {2, "Cave", true}};
  // Exactly one of the two backgrounds is loaded each time. Terrain 2 has a panorama, which wins
  // even though a backdrop name is set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Terrain);
    Scene->Reset();
    BattleSetup.TerrainId = c.Terrain;
    BattleSetup.BackdropName = c.Backdrop;
    Scene->LoadBackdrop();
    EXPECT_EQ(Scene->BackPanorama.Sheet != nullptr && Scene->BackPanorama.ImageWidth > 0,
              c.Panorama);
    EXPECT_EQ(Scene->BackdropSheet.Width() > 0, !c.Panorama);
  }
  // These checks look at what the last case left behind, so the terrain with the panorama has to
  // stay last in the table.
  EXPECT_TRUE(Scene->BackPanorama.AutoScrollX) << "the terrain's speed scrolls it";
  EXPECT_FALSE(Scene->FrontPanorama.Enabled) << "no front layer";

  BattleSetup.TerrainId = 0;
  BattleSetup.BackdropName = "Nowhere";
  EXPECT_TRUE(RaisesError([&] { Scene->LoadBackdrop(); }, CannotOpenFileText("Nowhere")));
}

TEST_F(BattleFlowTest, AMonsterThatIsNotPresentIsNotQueuedAndChoosesForNoOneElse) {
  BattleSetup.TroopId = SlimeAndBatTroop;
  StartBattle();
  Hero(0).Action.Kind = akBasic;
  Hero(0).Action.BasicAction = baDefend;
  Hero(0).Action.Target = atNone;
  // The hero is put at the back of the queue on purpose. Code that chose an action for the last
  // entry after failing to add the monster would overwrite this defend command.
  Scene->ActionQueue.push_back(&Hero(0));
  Monster(1).Present = 0;
  const int32_t turns = Party().TurnCount;
  Scene->QueueMonsterAction(1);
  EXPECT_EQ(Party().TurnCount, turns + 1) << "the turn still counts";
  ASSERT_EQ(Scene->ActionQueue.size(), 1u);
  EXPECT_EQ(Hero(0).Action.BasicAction, baDefend) << "the player's command stands";
  // The monster that is present is appended behind the hero, which shows that the call before was
  // turned down only because its monster was absent.
  Scene->QueueMonsterAction(0);
  ASSERT_EQ(Scene->ActionQueue.size(), 2u);
  EXPECT_EQ(Scene->ActionQueue.back(), &Monster(0));
  EXPECT_EQ(Hero(0).Action.BasicAction, baDefend);
}
