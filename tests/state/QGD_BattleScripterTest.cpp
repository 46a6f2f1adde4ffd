// The battle interpreter on the fixture game "troop": the pages it picks at each moment of a
// battle, its runner, and the battle commands through the fake battle services.
#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "media/MultiInput.h"
#include "platform/HeadlessPlatform.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"
#include "support/FakeWindowHost.h"
#include "support/GameStateFixture.h"
#include "support/NoEvents.h"
#include "support/RaisesError.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Troop indexes and hero ids of the fixture.
constexpr int Slime = 0, Bat = 1, Wisp = 2;
// Monsters are named by their index in the troop, counted from 0, and heroes by id. Cy is in the
// roster but does not join the party in these tests, and Wisp starts the battle hidden.
constexpr int32_t Ann = 1, Bo = 2, Cy = 3;

// Runs the real battle runner on a real game state, with fakes for the window host and the battle
// scene. A test arranges switches, heroes or monsters, starts a page or a bare script in the
// global runner and lets Update carry it out. The outcome is read from the party's gold, from the
// state objects, or from what the fake battle services logged.
class BattleScripterTest : public THeadlessTest {
protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    State = std::make_unique<TGameState>(FixtureGameFolder("troop"));
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    // This comes last because it works on the game state built above.
    NewBattle();
  }
  // A new game whose party, Ann and Bo, fights troop 1, which has no pages.
  static void NewBattle() {
    // The reset also empties the runner and its record of the pages that have run, so a test that
    // calls NewBattle in a loop can use page id 1 each time.
    GameSaveData->Reset();
    QorgSystem->Scene = scBattle;
    BattleSetup = TBattleSetup();
    BattleSetup.TroopId = 1;
    QorgPartyInfo->AddMember(Ann);
    QorgPartyInfo->AddMember(Bo);
    QorgMonster->SetupBattle(1);
    // The pages belong to the database's troop. Without the clear, a page made by one case would
    // meet the next case with its old trigger values.
    Troop().Pages.Clear();
  }
  void TearDown() override {
    // The global pointer is cleared before the poller it points to is destroyed, and the game
    // state goes before the base fixture is torn down.
    GameInput = nullptr;
    Input.reset();
    State.reset();
    THeadlessTest::TearDown();
  }

  static TQorMonGroupItem& Troop() { return *DBMonGroup->GetByID(1); }
  // The member is looked up on each call, so the lambdas in the case tables get the monster of the
  // current battle even after NewBattle has set the troop up again.
  static TQorgMonsterItem& Monster(int index) { return *QorgMonster->GetByIndex(index); }
  static TQorgPlayerItem& Hero(int32_t id) { return *QorgPlayer->GetByID(id); }
  static TQorgBattleScripter& Runner() { return *QorgBattleScripter; }

  // A page of the troop whose script adds the page id to the party's gold, so that the gold
  // tells which pages ran.
  static TQorBattleEventPageItem& AddPage(int32_t id, uint16_t tests) {
    // An id that is already there gives back the same page with the trigger values it had, so a
    // test that reuses an id must overwrite them or clear the pages first.
    TQorBattleEventPageItem& page = *Troop().Pages.GetOrCreate(id);
    page.Trigger.SetFlags(tests);
    page.Script = Script({{10310, 0, {0, 0, id}}});
    return page;
  }
  // Starts the next page at the timing and runs it to its end; the id of the page that ran, 0
  // when none started.
  static int32_t RunNextPage(int32_t timing, TQorgUnitItem* unit) {
    // The gold is compared with what it was before the call, so several pages can run one after
    // the other: with 1 in hand, page 3 leaves 4 and the result is 3.
    const int32_t gold = QorgPartyInfo->Gold;
    Runner().StartNextPage(1, timing, unit);
    if (!Runner().IsRunning()) return 0;
    Runner().Update();
    EXPECT_FALSE(Runner().IsRunning());
    return QorgPartyInfo->Gold - gold;
  }
  // The script in the battle runner, run as one battle frame runs it.
  static TQorgBattleScripter& Run(const TQorEventScriptList& script) {
    // One Update carries the script on until it ends or has to wait. Tests with a wait, a message
    // or no living monster call Update again themselves.
    Runner().Start(0, script);
    Runner().Update();
    return Runner();
  }

  // The two fakes are plain members and so exist from before SetUp until after TearDown, while
  // State and Input are created and dropped in between.
  TFakeWindowHost WindowHost;
  std::unique_ptr<TGameState> State;
  std::unique_ptr<TMultiInput> Input;
  TFakeBattleServices Battle;
};

// ---- the pages

TEST_F(BattleScripterTest, SaveDataCreatesTheBattleRunnerAndItsResetClearsIt) {
  ASSERT_NE(QorgBattleScripter.IfInstalled(), nullptr);
  // The trigger's SwitchA is left at its default, which has to mean switch 1 for the page to start
  // here.
  AddPage(1, btSwitchA);
  QorgSystem->SetSwitch(1, 1);
  Runner().StartNextPage(1, betBattleStart, nullptr);
  ASSERT_TRUE(Runner().IsRunning());
  // The page has started but has not been updated, so there is both a frame on the stack and a
  // record that page 1 ran; the reset must remove both.
  GameSaveData->Reset();
  EXPECT_FALSE(QorgBattleScripter->IsRunning());
  EXPECT_FALSE(QorgBattleScripter->HasPageRun(1));
}

// Each test of a page set up so that it holds for its battler; which timings start the page,
// with that battler acting and with none.
TEST_F(BattleScripterTest, PagesQualifyByTimingTestAndBattler) {
  // Arrange and Battler are functions because they have to run after NewBattle: values set earlier
  // would be reset, and a unit fetched earlier would belong to the previous battle. A case that
  // gives {} for Starts expects the page to start at none of the six.
  struct Case {
    const char* Name;
    uint16_t Test;
    std::function<void(TQorBattleEventTrigger&)> Arrange;
    std::function<TQorgUnitItem*()> Battler;
    // Timings 1, 2, 3 with the battler, then 1, 2, 3 without one.
    std::array<bool, 6> Starts;
  };
  auto slime = [] { return &Monster(Slime); };
  auto ann = [] { return &Hero(Ann); };
  const std::vector<Case> cases = {
      {"switch A",
       btSwitchA,
       [](TQorBattleEventTrigger& t) {
         // Tests on the game's state, such as this one, count at timings 2 and 3 but not at 1. A
         // switch has nothing to do with a battler, so both halves of the row are equal.
         t.SwitchA = 1;
         QorgSystem->SetSwitch(1, 1);
       },
       slime,
       {false, true, true, false, true, true}},
      {"switch B",
       btSwitchB,
       [](TQorBattleEventTrigger& t) {
         t.SwitchB = 2;
         QorgSystem->SetSwitch(2, 1);
       },
       slime,
       {false, true, true, false, true, true}},
      {"variable at its value",
       btVariable,
       [](TQorBattleEventTrigger& t) {
         t.Variable = 1;
         t.VariableValue = 5;
         QorgSystem->SetVariable(1, 5);
       },
       slime,
       {false, true, true, false, true, true}},
      {"battle turn",
       btTurn,
       [](TQorBattleEventTrigger& t) {
         t.TurnInterval = 2;
         t.TurnStart = 1;
         // Three steps bring a fresh battle to turn 3, and 3 is the start 1 plus one interval of
         // 2. Turn tests count at timings 1 and 3, but not at 2.
         for (int i = 0; i < 3; ++i) QorgPartyInfo->IncTurnCount();
       },
       slime,
       {true, false, true, true, false, true}},
      {"fatigue",
       btFatigue,
       [](TQorBattleEventTrigger& t) {
         // The range from 0 to 100 holds whatever state the party is in, so the row checks the
         // timings alone.
         t.FatigueMin = 0;
         t.FatigueMax = 100;
       },
       slime,
       {false, true, true, false, true, true}},
      {"monster HP",
       btMonsterHP,
       [](TQorBattleEventTrigger& t) {
         t.MonsterIndex = Slime;
         t.MonsterHPMin = 50;
         t.MonsterHPMax = 50;
         // The slime's maximum is 30, so 15 HP are exactly the 50 % that both bounds ask for.
         // Without a battler an HP test does not hold at any of the three timings.
         Monster(Slime).HP = 15;
       },
       slime,
       {false, true, true, false, false, false}},
      {"hero HP",
       btHeroHP,
       [](TQorBattleEventTrigger& t) {
         // The slime acts while the test names Bo: an HP test needs some battler, but not the one
         // it names.
         t.HeroID = Bo;
         t.HeroHPMin = 0;
         t.HeroHPMax = 25;
         Hero(Bo).HP = 20;
       },
       slime,
       {false, true, true, false, false, false}},
      {"monster's turn",
       btMonsterTurn,
       [](TQorBattleEventTrigger& t) {
         t.MonsterTurnIndex = Slime;
         // With an interval of 0 there is no repetition, and the turn count has to equal the
         // start: 2 and 2.
         t.MonsterTurnInterval = 0;
         t.MonsterTurnStart = 2;
         Monster(Slime).TurnCount = 2;
       },
       slime,
       {true, false, true, true, false, true}},
      {"hero's turn",
       btHeroTurn,
       [](TQorBattleEventTrigger& t) {
         t.HeroTurnID = Ann;
         t.HeroTurnInterval = 3;
         t.HeroTurnStart = 0;
         // Turn 6 is the start 0 plus two intervals of 3.
         Hero(Ann).TurnCount = 6;
       },
       ann,
       {true, false, true, true, false, true}},
      {"hero's command",
       btHeroCommand,
       [](TQorBattleEventTrigger& t) {
         t.CommandHeroID = Ann;
         t.CommandID = 2;
         // Unlike the turn tests, the command test fails at timing 3 too when nobody acts.
         Hero(Ann).LastCommandID = 2;
       },
       ann,
       {true, false, true, false, false, false}},
      // The tests that name a battler need that one to act.
      {"monster's turn of another member",
       btMonsterTurn,
       [](TQorBattleEventTrigger& t) {
         t.MonsterTurnIndex = Bat;
         t.MonsterTurnInterval = 0;
         t.MonsterTurnStart = 1;
         // The bat's turn count matches, but the slime acts, so the page stays out at timings 1
         // and 3. With no battler the count alone decides, and the page starts.
         Monster(Bat).TurnCount = 1;
       },
       slime,
       {false, false, false, true, false, true}},
      {"hero's turn of another hero",
       btHeroTurn,
       [](TQorBattleEventTrigger& t) {
         t.HeroTurnID = Bo;
         t.HeroTurnInterval = 0;
         t.HeroTurnStart = 1;
         Hero(Bo).TurnCount = 1;
       },
       ann,
       {false, false, false, true, false, true}},
      {"hero's command of another hero",
       btHeroCommand,
       [](TQorBattleEventTrigger& t) {
         t.CommandHeroID = Bo;
         t.CommandID = 0;
       },
       ann,
       {false, false, false, false, false, false}},
      // Tests that do not hold.
      {"switch A off", btSwitchA, [](TQorBattleEventTrigger& t) { t.SwitchA = 1; }, slime, {}},
      {"variable below its value",
       btVariable,
       [](TQorBattleEventTrigger& t) {
         t.Variable = 1;
         t.VariableValue = 5;
         // One below the value fails, while the row further up shows that equality is enough.
         QorgSystem->SetVariable(1, 4);
       },
       slime,
       {}},
      {"hero HP of a hero outside the party",
       btHeroHP,
       [](TQorBattleEventTrigger& t) {
         // A hero who exists but is not in the party makes the test fail quietly; it is not a
         // lookup error.
         t.HeroID = Cy;
         t.HeroHPMax = 100;
       },
       slime,
       {}},
      {"monster's turn that does not match",
       btMonsterTurn,
       [](TQorBattleEventTrigger& t) {
         t.MonsterTurnIndex = Slime;
         t.MonsterTurnInterval = 2;
         t.MonsterTurnStart = 1;
         // Turn 2 is one past the start, and 1 is not a multiple of the interval 2.
         Monster(Slime).TurnCount = 2;
       },
       slime,
       {}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 6; ++k) {
      // k counts through the timings twice: k = 1 is timing 2 with the battler, k = 4 is timing 2
      // without one.
      const int32_t timing = k % 3 + 1;
      const bool withBattler = k < 3;
      SCOPED_TRACE(std::string(c.Name) + ", timing " + std::to_string(timing) +
                   (withBattler ? " with the battler" : " without one"));
      // Each of the six tries needs a new battle, since a page that has run does not start again
      // and the case's own changes would add up.
      NewBattle();
      TQorBattleEventPageItem& page = AddPage(1, c.Test);
      c.Arrange(page.Trigger);
      EXPECT_EQ(RunNextPage(timing, withBattler ? c.Battler() : nullptr), c.Starts[k] ? 1 : 0);
    }
  }
}

TEST_F(BattleScripterTest, APageWithoutTestsOrUnknownTimingIsJudgedAsBattleStart) {
  AddPage(1, 0);
  for (int32_t timing : {1, 2, 3})
    EXPECT_EQ(RunNextPage(timing, nullptr), 0) << "a page without tests at timing " << timing;
  // Any other timing is battle start: the turn test counts, a battler is not needed.
  AddPage(2, btTurn);
  // Page 1 is still in the troop and is passed over again, so the result 2 is the id of the new
  // page. Its interval and start are left at their defaults, which hold on the opening turn.
  EXPECT_EQ(RunNextPage(7, nullptr), 2);
}

TEST_F(BattleScripterTest, EveryEnabledTestMustHold) {
  TQorBattleEventPageItem& page = AddPage(1, btSwitchA | btVariable);
  page.Trigger.SwitchA = 1;
  page.Trigger.Variable = 1;
  page.Trigger.VariableValue = 3;
  QorgSystem->SetSwitch(1, 1);
  // The switch is on, but variable 1 is not 3 yet. A page that is refused is not marked as run, so
  // the same page can start two lines further down.
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 0);
  QorgSystem->SetVariable(1, 3);
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 1);
}

TEST_F(BattleScripterTest, PagesRunInIdOrderOnceUntilTheFlagsAreCleared) {
  QorgSystem->SetSwitch(1, 1);
  // Ids with gaps, one beyond 100: every page there is is looked at, in id order.
  for (int32_t id : {150, 3, 1}) AddPage(id, btSwitchA).Trigger.SwitchA = 1;
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 1);
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 3);
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 150);
  // Neither at this timing nor at another before the next action is queued.
  EXPECT_EQ(RunNextPage(betAfterAction, nullptr), 0);
  // The record is kept for the page and not for the timing at which it ran.
  EXPECT_EQ(RunNextPage(betBattleStart, nullptr), 0);
  Runner().ClearPageFlags();
  // After the flags are cleared the search begins at the lowest id again, not behind page 150.
  EXPECT_EQ(RunNextPage(betBattleStart, nullptr), 1);
}

TEST_F(BattleScripterTest, AStartedPageIsAFreshFrameWithACopyOfItsScript) {
  AddPage(1, btSwitchA).Trigger.SwitchA = 1;
  QorgSystem->SetSwitch(1, 1);
  // There is no Update after the start, so the frame is seen as it was created, with its first
  // line still to run.
  Runner().StartNextPage(1, betBattleStart, nullptr);
  ASSERT_EQ(Runner().CallStack.GetCount(), 1);
  const TQorgScriptData& frame = Runner().GetTopFrame();
  EXPECT_EQ(frame.ID, 1);
  EXPECT_EQ(frame.OwnerEventId, 0);
  EXPECT_EQ(frame.LineIndex, 0);
  // A different address with the same number of lines shows that the frame holds its own list and
  // does not point into the database.
  EXPECT_NE(&frame.Lines, &Troop().Pages.FindItem(1)->Script);
  EXPECT_EQ(frame.Lines.GetCount(), Troop().Pages.FindItem(1)->Script.GetCount());
  // While it runs no other page starts.
  AddPage(2, btSwitchA).Trigger.SwitchA = 1;
  Runner().StartNextPage(1, betBattleStart, nullptr);
  EXPECT_EQ(Runner().CallStack.GetCount(), 2);
}

// HP percents are truncated, 0 for a maximum of 0, and never overflow.
TEST_F(BattleScripterTest, MonsterHPPercentBounds) {
  struct Case {
    const char* Name;
    int Member;
    int32_t MaxHP, HP, Low, High;
    bool Holds;
  };
  // 1 * 100 / 3 is 33 after truncation. 2000000000 * 100 does not fit in 32 bits, so the large
  // cases come out right only if the product is formed in a wider type. A maximum of 0 must not be
  // divided by, and it gives 0 % even with 5 HP left.
  const std::vector<Case> cases = {
      {"1 of 3 is 33", Bat, 3, 1, 33, 33, true},
      {"1 of 3 is not 34", Bat, 3, 1, 34, 100, false},
      {"a maximum of 0 is 0 %", Wisp, 0, 0, 0, 0, true},
      {"a maximum of 0 is no more", Wisp, 0, 5, 1, 100, false},
      {"large HP are whole", Slime, 2000000000, 2000000000, 100, 100, true},
      {"large HP, half", Slime, 2000000000, 1000000000, 50, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The maximum is changed in the database entry the member refers to, the current HP on the
    // member itself.
    DBMonster->GetByID(Monster(c.Member).MonsterID)->MaxHP = c.MaxHP;
    Monster(c.Member).HP = c.HP;
    // The cases share one battle, so the runner must forget that page 1 has run. AddPage then
    // returns that same page, and all three of its HP values are overwritten.
    Runner().Clear();
    TQorBattleEventPageItem& page = AddPage(1, btMonsterHP);
    page.Trigger.MonsterIndex = c.Member;
    page.Trigger.MonsterHPMin = c.Low;
    page.Trigger.MonsterHPMax = c.High;
    EXPECT_EQ(RunNextPage(betAfterAction, &Monster(Slime)), c.Holds ? 1 : 0);
  }
}

TEST_F(BattleScripterTest, HeroHPPercentOfTheNamedMember) {
  TQorBattleEventPageItem& page = AddPage(1, btHeroHP);
  page.Trigger.HeroID = Ann;
  // Both bounds count as inside the range, so with 10 and 10 exactly 10 % passes and 11 % does
  // not.
  page.Trigger.HeroHPMin = 10;
  page.Trigger.HeroHPMax = 10;
  Hero(Ann).HP = 11; // 11 of 100
  EXPECT_EQ(RunNextPage(betAfterAction, &Monster(Slime)), 0);
  Hero(Ann).HP = 10;
  EXPECT_EQ(RunNextPage(betAfterAction, &Monster(Slime)), 1);
}

TEST_F(BattleScripterTest, TurnTestsWithExtremeIntervalsDoNotFault) {
  TQorBattleEventPageItem& page = AddPage(1, btMonsterTurn);
  page.Trigger.MonsterTurnIndex = Slime;
  page.Trigger.MonsterTurnInterval = -1;
  // The count 4 minus INT_MIN does not fit in 32 bits, and INT_MIN divided by -1 overflows as
  // well. In whole numbers every distance is a multiple of -1, so the page has to start.
  page.Trigger.MonsterTurnStart = INT_MIN;
  Monster(Slime).TurnCount = 4;
  EXPECT_EQ(RunNextPage(betBeforeAction, &Monster(Slime)), 1);
}

TEST_F(BattleScripterTest, MissingTroopMemberHeroAndTroopRaiseTheirLookupMessages) {
  struct Case {
    const char* Name;
    uint16_t Test;
    std::function<void(TQorBattleEventTrigger&)> Arrange;
    int32_t Troop;
    int Message;
  };
  // Index 3 is one past the last member and -1 lies before the first; hero 4 is one past the
  // roster. The turn tests raise although the slime is the one acting, so an unknown name is an
  // error and not merely a test that fails.
  const std::vector<Case> cases = {
      {"troop", btSwitchA, [](TQorBattleEventTrigger&) {}, 9, SMonsterGroupNotFound},
      {"monster HP", btMonsterHP, [](TQorBattleEventTrigger& t) { t.MonsterIndex = 3; }, 1,
       SMonsterNotFound},
      {"monster's turn", btMonsterTurn, [](TQorBattleEventTrigger& t) { t.MonsterTurnIndex = -1; },
       1, SMonsterNotFound},
      {"hero's turn", btHeroTurn, [](TQorBattleEventTrigger& t) { t.HeroTurnID = 4; }, 1,
       SHeroNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The page is made anew for each case so that no trigger value is carried over. The run flags
    // can stay, since page 1 never gets to start here.
    Troop().Pages.Clear();
    c.Arrange(AddPage(1, c.Test).Trigger);
    EXPECT_TRUE(
        RaisesError([&] { Runner().StartNextPage(c.Troop, betBattleStart, &Monster(Slime)); },
                    LoadResString(c.Message)));
  }
}

// ---- the runner

TEST_F(BattleScripterTest, MessagesShowOneLineAtATimeOnTheTopStrip) {
  for (const char* text : {"The slime shivers.", "", "It splits!"}) QorMessagePool->Add(text);
  AddPage(1, btSwitchA).Trigger.SwitchA = 1;
  QorgSystem->SetSwitch(1, 1);
  // The flag is set by hand so that the check below can see the runner take it back to 0.
  QorgSystem->MessageActive = 1;
  Runner().StartNextPage(1, betBattleStart, nullptr);
  // Waiting messages come before the page's own lines: this Update takes one of the three from the
  // pool and shows it, and the gold does not change yet.
  Runner().Update();
  TQorMessageWindow& window = *QorMessageWindow;
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(window.Y, 0);
  EXPECT_EQ(window.Height, 32);
  EXPECT_EQ(window.GetLineCount(), 1);
  EXPECT_EQ(QorgSystem->MessageActive, 0);
  EXPECT_EQ(QorMessagePool->GetCount(), 2);
  EXPECT_TRUE(Runner().WaitingForMessage);
  // No line of the page runs while the strip shows.
  Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 0);
  // Once it has gone the empty line is dropped and the next one shows.
  window.Hide();
  Runner().Update();
  EXPECT_EQ(window.GetLineCount(), 1);
  // One Update took two messages from the pool, the empty one it dropped and the one it shows.
  EXPECT_EQ(QorMessagePool->GetCount(), 0);
  window.Hide();
  // With the pool empty and the strip gone, this Update reaches the page's line, which adds its 1
  // gold and ends the page.
  Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 1);
  EXPECT_FALSE(Runner().IsRunning());
}

TEST_F(BattleScripterTest, NoLineRunsWhileNoMonsterIsAlive) {
  // Wisp is left alone but is still hidden, and it does not keep the script going.
  for (int i : {Slime, Bat}) Monster(i).HP = 0;
  Run(Script({{10310, 0, {0, 0, 5}}}));
  EXPECT_EQ(QorgPartyInfo->Gold, 0);
  EXPECT_TRUE(Runner().IsRunning());
  // The line was held back and not skipped: as soon as one monster lives again, the next Update
  // runs it.
  Monster(Bat).HP = 1;
  Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 5);
}

TEST_F(BattleScripterTest, AWaitingPageKeepsEventsAllowedUntilItEnds) {
  // A key wait: the page stays on the stack and must be let run again next frame.
  Run(Script({{11410, 0, {0, 1}}, {10310, 0, {0, 0, 5}}}));
  ASSERT_TRUE(Runner().IsRunning());
  ASSERT_TRUE(Runner().WaitingForKey);
  EXPECT_TRUE(Battle.EventsMayRun);
}

TEST_F(BattleScripterTest, WaitCountsFramesBeforeTheNextLine) {
  // The frame of the wait line is the first of its 12.
  Run(Script({{11410, 0, {2}}, {10310, 0, {0, 0, 5}}}));
  // Run has made the first Update and the loop makes 11 more, so 12 frames pass without gold; the
  // 13th reaches the next line.
  for (int frame = 1; frame < 12; ++frame) Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 0);
  Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 5);
}

TEST_F(BattleScripterTest, EndOfAPageFlushesTheInput) {
  // The decision that closed the page's last message, latched by the poller.
  auto key = [this](bool down) {
    // The press must be pumped before the poller's next Update to be latched for it.
    TNoEvents events;
    Headless->QueueKey('Z', down);
    Headless->PumpEvents(events);
    Headless->Advance(17);
  };
  // Without a page's end the latched press reaches the next frame.
  key(true);
  Input->Update();
  ASSERT_TRUE(Input->Pressed().Contains(ibDecision));
  // The key is released and polled once, so that the press that follows counts as a new one and
  // not as the old one still held.
  key(false);
  Input->Update();
  key(true);
  // An empty script ends within its first Update. That comes after the press was latched and
  // before the poller reads it, which is where the flush has to take effect.
  Run(Script({}));
  ASSERT_FALSE(Runner().IsRunning());
  Input->Update();
  EXPECT_FALSE(Input->Pressed().Contains(ibDecision));
}

// ---- the battle commands

TEST_F(BattleScripterTest, ForceEscape) {
  struct Case {
    const char* Name;
    bool CanEscape;
    int32_t Condition;
    std::vector<int32_t> Params;
    std::vector<std::string> Log;
    bool MonstersMayAct;
    // -1 stands for no expectation of its own; the check then derives the value from the log.
    int32_t EscapeChance = -1; // when not 100 for an escape and 0 for none
  };
  // The first parameter chooses who flees: 0 the party, 1 every monster, 2 the monster whose index
  // follows, and 3 nobody. The third is the guard, of which the low byte counts, so 256 is the
  // same as 0. Heroes and monsters look alike in the log: Ann and Bo give "escape 1" and "escape
  // 2", and so do Slime and Bat. The hidden Wisp gives no entry. A flight of the party stops the
  // monsters from acting; a flight of monsters does not.
  const std::vector<Case> cases = {
      {"the party", true, 0, {0, 0, 0}, {"escape 1", "escape 2"}, false},
      {"the party, when it may not", false, 0, {0}, {}, true},
      {"the party surrounded, guarded", true, 4, {0, 0, 1}, {}, true},
      {"the party surrounded, guard's high byte only",
       true,
       4,
       {0, 0, 256},
       {"escape 1", "escape 2"},
       false},
      {"the party surrounded, a short line has no guard",
       true,
       4,
       {0, 0},
       {"escape 1", "escape 2"},
       false},
      {"every monster", true, 0, {1}, {"escape 1", "escape 2"}, true},
      {"every monster, the party surrounds, guarded", true, 3, {1, 0, 1}, {}, true},
      {"every monster, the party surrounds, unguarded",
       true,
       3,
       {1, 0, 0},
       {"escape 1", "escape 2"},
       true},
      {"one monster", true, 0, {2, Bat}, {"escape 2"}, true},
      {"one hidden monster", true, 0, {2, Wisp}, {}, true, 100},
      {"one monster, the party surrounds", true, 3, {2, Bat, 0}, {}, true},
      {"someone else", true, 0, {3}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The fake is shared by all the cases, so its log and flags are put back by hand. The chance
    // starts at 0, so a 100 must come from the command itself.
    Battle.Log.clear();
    Battle.MayAct = true;
    Battle.EscapeChance = 0;
    BattleSetup.CanEscape = c.CanEscape;
    BattleSetup.BattleCondition = c.Condition;
    Run(Script({{1006, 0, c.Params}}));
    EXPECT_EQ(Battle.Log, c.Log);
    // For example, "one hidden monster" logs nothing and yet expects its own 100, while a refused
    // escape, also with an empty log, expects 0.
    EXPECT_EQ(Battle.EscapeChance, c.EscapeChance >= 0 ? c.EscapeChance : c.Log.empty() ? 0 : 100);
    EXPECT_EQ(Battle.MayAct, c.MonstersMayAct);
  }
}

TEST_F(BattleScripterTest, ForceEscapeLeavesIncapacitatedHeroesBehind) {
  // Condition 1 has no recovery, so Ann counts as incapacitated and stays; Bo can recover from
  // condition 2 and is the only one logged.
  Hero(Ann).AddCondition(1);
  Hero(Bo).AddCondition(2); // asleep, but may wake
  Run(Script({{1006, 0, {0}}}));
  EXPECT_EQ(Battle.Log, std::vector<std::string>({"escape 2"}));
}

TEST_F(BattleScripterTest, SetHeroCombo) {
  // The parameters are the hero id, the command id and the number of times. Cy is not in the
  // party, so the roster is what counts.
  Run(Script({{1007, 0, {Cy, 2, 4}}}));
  EXPECT_EQ(Hero(Cy).ComboCommandID, 2);
  EXPECT_EQ(Hero(Cy).ComboCount, 4);
  // A hero beyond the roster changes nothing and raises nothing.
  Run(Script({{1007, 0, {4, 1, 9}}}));
  EXPECT_FALSE(Runner().IsRunning());
}

TEST_F(BattleScripterTest, ChangeMonsterHP) {
  struct Case {
    const char* Name;
    int Member;
    int32_t HP;
    std::vector<int32_t> Params; // after the troop index
    int32_t Expected;
    bool Collapses;
  };
  // The values are the direction, the kind of amount, the amount and whether it may kill. 10 % of
  // 5 HP is half a point and is raised to 1. 50 % is taken from the current 20 HP and gives 10;
  // half of the maximum 30 would leave 5. INT_MAX percent of 30 HP does not fit in 32 bits and
  // must still count as a loss large enough to kill. Raising stops at the maximum and does not
  // bring back a monster with 0 HP.
  const std::vector<Case> cases = {
      {"raise by a constant", Slime, 10, {0, 0, 5}, 15, false},
      {"raise by a variable", Slime, 10, {0, 1, 2}, 17, false},
      {"raise beyond the maximum", Slime, 28, {0, 0, 9}, 30, false},
      {"raise a fallen monster", Slime, 0, {0, 0, 9}, 0, false},
      {"lower by a constant", Slime, 10, {1, 0, 4}, 6, false},
      {"lower by 10 % of 5 HP is 1", Slime, 5, {1, 2, 10}, 4, false},
      {"lower by 50 % of the current HP", Slime, 20, {1, 2, 50}, 10, false},
      {"lower to 0 without may-kill leaves 1", Bat, 3, {1, 0, 9, 0}, 1, false},
      {"lower to 0 with may-kill", Bat, 3, {1, 0, 9, 1}, 0, true},
      {"a huge percentage kills", Slime, 30, {1, 2, INT_MAX, 1}, 0, true},
      {"an unknown amount kind is 0", Slime, 10, {1, 7, 4}, 10, false},
      {"an unknown direction", Slime, 10, {2, 0, 4}, 10, false},
  };
  // Read by the case that raises by variable 2: 10 + 7 = 17.
  QorgSystem->SetVariable(2, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorgMonsterItem& m = Monster(c.Member);
    // The battle is not rebuilt between the cases, so the HP and the timer left by the last one
    // are overwritten here.
    m.HP = c.HP;
    m.CollapseTimer = 0;
    std::vector<int32_t> params = {c.Member};
    params.insert(params.end(), c.Params.begin(), c.Params.end());
    Run(Script({{13110, 0, params}}));
    EXPECT_EQ(m.HP, c.Expected);
    // The timer starts on a kill alone; a monster kept at 1 HP does not begin to collapse.
    EXPECT_EQ(m.CollapseTimer, c.Collapses ? CollapseFrames : 0);
  }
}

TEST_F(BattleScripterTest, ChangeMonsterSPAndCondition) {
  QorgSystem->SetVariable(2, 3);
  Monster(Slime).SP = 10;
  Run(Script({{13120, 0, {Slime, 1, 0, 4}}}));
  EXPECT_EQ(Monster(Slime).SP, 6);
  // The amount comes from variable 2, so 6 + 3 gives 9.
  Run(Script({{13120, 0, {Slime, 0, 1, 2}}}));
  EXPECT_EQ(Monster(Slime).SP, 9);
  // The first line has an unknown direction and the second an unknown kind of amount; neither
  // moves the SP from 9.
  Run(Script({{13120, 0, {Slime, 2, 0, 4}}, {13120, 0, {Slime, 0, 5, 4}}}));
  EXPECT_EQ(Monster(Slime).SP, 9);

  Run(Script({{13130, 0, {Bat, 0, 3}}}));
  EXPECT_GT(Monster(Bat).GetConditionTurns(3), 0);
  EXPECT_FALSE(Monster(Bat).ActsNormally());
  // The second parameter adds with 0 and removes with 1. The unknown 2 must not be taken for a
  // removal, so the condition is still there.
  Run(Script({{13130, 0, {Bat, 2, 3}}}));
  EXPECT_GT(Monster(Bat).GetConditionTurns(3), 0);
  Run(Script({{13130, 0, {Bat, 1, 3}}}));
  EXPECT_EQ(Monster(Bat).GetConditionTurns(3), 0);
}

TEST_F(BattleScripterTest, ShowHiddenMonster) {
  ASSERT_EQ(Monster(Wisp).Present, 0);
  // Kept to show that a monster appears with the HP it already had; being shown does not heal it.
  const int32_t hp = Monster(Wisp).HP;
  Run(Script({{13150, 0, {Wisp}}}));
  EXPECT_EQ(Monster(Wisp).Present, 1);
  EXPECT_EQ(Monster(Wisp).HP, hp);
}

TEST_F(BattleScripterTest, ChangeBackdropDropsTheTerrain) {
  BattleSetup.BackdropName = "Grassland";
  BattleSetup.TerrainId = 2;
  Run(Script({{13210, 0, {}, "Cave"}}));
  EXPECT_EQ(BattleSetup.BackdropName, "Cave");
  // A backdrop set by name replaces the terrain as well, so the terrain id must go back to 0 and
  // not stay at 2.
  EXPECT_EQ(BattleSetup.TerrainId, 0);
  EXPECT_EQ(Battle.Log, std::vector<std::string>({"backdrop"}));
}

TEST_F(BattleScripterTest, ShowBattleAnimationOnTheTroop) {
  Run(Script({{13260, 0, {1, Bat, 0, 0, 0}}}));
  EXPECT_TRUE(QorgMonster->AnimationRunning);
  EXPECT_EQ(QorgMonster->AnimationID, 1);
  // A monster target is used as it stands, as an index into the troop.
  EXPECT_EQ(QorgMonster->AnimationTarget, Bat);
  EXPECT_EQ(Runner().WaitCount, 0);
  EXPECT_FALSE(QorgPlayer->AnimationRunning);
}

TEST_F(BattleScripterTest, ShowBattleAnimationOnTheHeroes) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    bool OnHeroes;
    int Target;
    int32_t Wait;
  };
  // For heroes the target is an id that becomes a party position, so Bo with id 2 gives 1, and -1
  // means all of them. The third value asks for the wait by its low byte: 1 waits the 20 frames of
  // animation 1, 256 does not. The hero flag counts only in a line of five values, so the line of
  // four plays on the troop in spite of its 1.
  const std::vector<Case> cases = {
      {"a hero by id becomes its party index", {1, Bo, 0, 1, 0}, true, 1, 0},
      {"every hero, with its wait", {1, -1, 1, 1, 0}, true, -1, 20},
      {"the wait flag's low byte", {1, -1, 256, 1, 0}, true, -1, 0},
      {"a hero outside the party: nothing, no wait", {1, Cy, 1, 1, 0}, false, 0, 0},
      {"a line of four has no hero flag", {1, Bat, 1, 1}, false, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QorgPlayer->AnimationRunning = false;
    // The case of the hero outside the party expects to find this 0 untouched.
    QorgPlayer->AnimationTarget = 0;
    QorgMonster->AnimationRunning = false;
    Runner().Start(0, Script({{13260, 0, c.Params}}));
    // The line is run directly and not through Update, so that WaitCount is read as the line left
    // it, before a frame is counted.
    ASSERT_TRUE(Runner().ExecuteLine());
    EXPECT_EQ(QorgPlayer->AnimationRunning, c.OnHeroes);
    EXPECT_EQ(QorgPlayer->AnimationTarget, c.Target);
    EXPECT_EQ(Runner().WaitCount, c.Wait);
  }
}

TEST_F(BattleScripterTest, ShowBattleAnimationWaitNeedsTheAnimation) {
  EXPECT_TRUE(RaisesError(
      [&] {
        // The wait flag is set for animation 0, which is not in the database, so the length of the
        // wait cannot be found and the lookup raises its message.
        Run(Script({{13260, 0, {0, -1, 1, 0, 0}}}));
      },
      LoadResString(SAnimationNotFound)));
}

// The battle branch of each kind; the body adds 1 to the gold, the else part 10.
TEST_F(BattleScripterTest, BattleBranchKinds) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    std::function<void()> Arrange;
    bool Holds;
  };
  // The first parameter is the kind of question: 0 a switch, 1 a variable, 2 and 3 whether a hero
  // or a monster acts normally, 4 the last target, 5 the last command. A switch is asked for on
  // with 0 and for off with 1. For a variable the last value is the comparison: 0 is equal and 3
  // greater, so 4 > 4 fails, and the unknown 6 fails although both sides are 0. A kind that is not
  // known, such as 6, does not hold.
  const std::vector<Case> cases = {
      {"switch on", {0, 1, 0}, [] { QorgSystem->SetSwitch(1, 1); }, true},
      {"switch off asked on", {0, 1, 0}, [] {}, false},
      {"switch off asked off", {0, 1, 1}, [] {}, true},
      {"variable = constant", {1, 1, 0, 4, 0}, [] { QorgSystem->SetVariable(1, 4); }, true},
      {"variable > variable",
       {1, 1, 1, 2, 3},
       [] {
         QorgSystem->SetVariable(1, 4);
         QorgSystem->SetVariable(2, 4);
       },
       false},
      {"variable, unknown comparison", {1, 1, 0, 0, 6}, [] {}, false},
      {"hero acts normally", {2, Ann}, [] {}, true},
      {"hero asleep", {2, Ann}, [] { Hero(Ann).AddCondition(2); }, false},
      {"monster acts normally", {3, Bat}, [] {}, true},
      {"monster in a rage", {3, Bat}, [] { Monster(Bat).AddCondition(3); }, false},
      {"monster targeted alone",
       {4, Bat},
       [this] {
         Battle.LastTargetKind = atOneMonster;
         Battle.LastTargetIndex = Bat;
       },
       true},
      {"monster targeted with every monster",
       {4, Bat},
       [this] {
         // An action on all the monsters counts for the bat as well when the index is the bat's.
         Battle.LastTargetKind = atAllMonsters;
         Battle.LastTargetIndex = Bat;
       },
       true},
      {"another monster targeted",
       {4, Bat},
       [this] {
         Battle.LastTargetKind = atOneMonster;
         Battle.LastTargetIndex = Slime;
       },
       false},
      {"a hero targeted",
       {4, Bat},
       [this] {
         Battle.LastTargetKind = atOneHero;
         // The index is the bat's number, but the kind says it belongs to a hero, so both have to
         // be compared.
         Battle.LastTargetIndex = Bat;
       },
       false},
      {"hero using the command",
       {5, Bo, 2},
       [this] {
         Battle.LastActorId = Bo;
         Hero(Bo).LastCommandID = 2;
       },
       true},
      {"hero using another command",
       {5, Bo, 2},
       [this] {
         Battle.LastActorId = Bo;
         Hero(Bo).LastCommandID = 1;
       },
       false},
      {"another hero acted",
       {5, Bo, 2},
       [this] {
         Battle.LastActorId = Ann;
         // Bo's last command does match; the branch fails because Ann was the last to act.
         Hero(Bo).LastCommandID = 2;
       },
       false},
      {"kind 6", {6}, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NewBattle();
    // NewBattle resets the game but not the fake, so the last action of the previous case is
    // cleared here, before Arrange sets its own.
    Battle.LastTargetKind = atNone;
    Battle.LastTargetIndex = -1;
    Battle.LastActorId = 0;
    c.Arrange();
    // The body and the else part sit one level deeper than the branch, the else and the end line.
    // If both parts ran the gold would be 11, and if neither did it would be 0, so each mistake
    // shows up as a different number.
    Run(Script({{13310, 0, c.Params},
                {10310, 1, {0, 0, 1}},
                {23310, 0, {}},
                {10310, 1, {0, 0, 10}},
                {23311, 0, {}}}));
    EXPECT_EQ(QorgPartyInfo->Gold, c.Holds ? 1 : 10);
  }
}

TEST_F(BattleScripterTest, BattleElseAfterAnEnteredBranchIsSkipped) {
  // The script begins at the else line, as if the body before it had just ended.
  Runner().Start(0, Script({{23310, 0, {}}, {10310, 1, {0, 0, 10}}, {23311, 0, {}}}));
  // The result of the entered branch is written by hand, since no branch line has run in this
  // script. The else must find it and go on to the end without adding the 10.
  ASSERT_TRUE(Runner().WriteBranchResult(1, 0, 255));
  Runner().Update();
  EXPECT_EQ(QorgPartyInfo->Gold, 0);
}

TEST_F(BattleScripterTest, EndBattleAbortsTheBattle) {
  Run(Script({{13410, 0, {}}}));
  EXPECT_EQ(Battle.Log, std::vector<std::string>({"abort"}));
}

// On the map the commands that act on the battle scene or the troop find no battle: they change
// nothing and ask nothing of it. Nor do they in the field frame that has called a battle which
// has not begun (its troop is not set up yet).
TEST_F(BattleScripterTest, BattleCommandsOutsideTheBattleDoNothing) {
  // A battle counts as present only when the scene is the battle scene and the battle has started;
  // the two cases each take away one of these conditions.
  struct TCase {
    const char* Where;
    TSceneCode Scene;
    bool Started;
  };
  for (const TCase& c : {TCase{"on the map", scField, true},
                         TCase{"before the called battle has begun", scBattle, false}}) {
    SCOPED_TRACE(c.Where);
    QorgSystem->Scene = c.Scene;
    Battle.Started = c.Started;
    Battle.Log.clear();
    QorgSystem->SetSwitch(1, 1);
    BattleSetup.BackdropName = "Grassland";
    BattleSetup.TerrainId = 2;
    const int32_t slimeHP = Monster(Slime).HP;
    // Each of these lines would leave a mark in a battle that has begun. The fixture has set up
    // the troop even on the map, so a command that skipped the check would be seen in the log, in
    // the monsters or in the set-up.
    const std::vector<TLineSpec> lines = {
        {1006, 0, {0}},
        {1006, 0, {1}},
        {13110, 0, {Slime, 1, 0, 5, 1}},
        {13120, 0, {Slime, 1, 0, 5}},
        {13130, 0, {Slime, 0, 3}},
        {13150, 0, {Wisp}},
        {13210, 0, {}, "Cave"},
        {13260, 0, {1, -1, 1, 1, 0}},
        {13410, 0, {}},
    };
    for (const TLineSpec& line : lines) {
      SCOPED_TRACE(line.Code);
      // Each line runs as a script of its own, so one that wrongly waited could not keep the next
      // from being tried.
      Runner().Start(0, Script({line}));
      Runner().Update();
    }
    EXPECT_TRUE(Battle.Log.empty());
    EXPECT_EQ(Battle.EscapeChance, 0);
    EXPECT_EQ(Monster(Slime).HP, slimeHP);
    EXPECT_EQ(Monster(Slime).GetConditionTurns(3), 0);
    EXPECT_EQ(Monster(Wisp).Present, 0);
    EXPECT_EQ(BattleSetup.BackdropName, "Grassland");
    EXPECT_EQ(BattleSetup.TerrainId, 2);
    EXPECT_FALSE(QorgPlayer->AnimationRunning);
    EXPECT_EQ(Runner().WaitCount, 0);
    // A battle branch on the troop or the last action does not hold there: its else part runs.
    for (const std::vector<int32_t>& params :
         {std::vector<int32_t>{3, Slime}, {4, Slime}, {5, Ann, 1}}) {
      // The last action is arranged to fit all three branches: the slime was the target, and Ann
      // acted with command 1. In a battle that has begun they would hold, so the else part can run
      // only because there is none.
      Battle.LastTargetKind = atOneMonster;
      Battle.LastTargetIndex = Slime;
      Battle.LastActorId = Ann;
      Hero(Ann).LastCommandID = 1;
      // The battle is not renewed in this loop, so the gold of the branch before must be taken
      // away.
      QorgPartyInfo->Gold = 0;
      Run(Script({{13310, 0, params},
                  {10310, 1, {0, 0, 1}},
                  {23310, 0, {}},
                  {10310, 1, {0, 0, 10}},
                  {23311, 0, {}}}));
      EXPECT_EQ(QorgPartyInfo->Gold, 10) << params[0];
    }
  }
}

// The commands that act on heroes act on the map as in battle.
TEST_F(BattleScripterTest, HeroCommandsAndBranchesActOnTheMapToo) {
  QorgSystem->Scene = scField;
  Run(Script({{1007, 0, {Ann, 2, 3}}}));
  EXPECT_EQ(Hero(Ann).ComboCommandID, 2);
  EXPECT_EQ(Hero(Ann).ComboCount, 3);
  // This state serves all the cases below: switch 1 is on and switch 2 off, variable 1 is 4, and
  // Bo is asleep while Ann is not.
  QorgSystem->SetSwitch(1, 1);
  QorgSystem->SetVariable(1, 4);
  Hero(Bo).AddCondition(2);
  struct Case {
    std::vector<int32_t> Params;
    bool Holds;
  };
  // Kinds 0 to 2 ask about switches, variables and heroes, which exist without a battle. Each has
  // one case that holds and one that does not, so a branch stuck on either answer would fail.
  const Case cases[] = {
      {{0, 1, 0}, true},        {{0, 2, 0}, false}, {{1, 1, 0, 4, 0}, true},
      {{1, 1, 0, 5, 0}, false}, {{2, Ann}, true},   {{2, Bo}, false},
  };
  for (const Case& c : cases) {
    QorgPartyInfo->Gold = 0;
    Run(Script({{13310, 0, c.Params},
                {10310, 1, {0, 0, 1}},
                {23310, 0, {}},
                {10310, 1, {0, 0, 10}},
                {23311, 0, {}}}));
    EXPECT_EQ(QorgPartyInfo->Gold, c.Holds ? 1 : 10) << c.Params[0] << " " << c.Params[1];
  }
}

} // namespace
