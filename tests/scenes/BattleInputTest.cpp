#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "platform/VirtualKeys.h"
#include "scenes/BattleSceneSupport.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Positions in the heroes' command windows; the row change follows the six commands.
enum : int {
  AttackAt = 0,
  MagicAt = 1,
  GuardAt = 2,
  ItemsAt = 3,
  FleeAt = 4,
  PleaAt = 5,
  RowAt = 6,
};
// Command ids by kind: attack, skill, defend, item, escape, one for the troop's pages.
constexpr int32_t Commands[] = {1, 2, 3, 4, 5, 6};
constexpr int32_t CommandKinds[] = {bkAttack, bkSkill, bkDefend, bkItem, bkEscape, bkSpecial};
// Skills: on all enemies, on one enemy, on one ally, one more on all enemies, and one that
// turns a switch on and needs no target.
constexpr int32_t Storm = 1, Bolt = 2, Mend = 3, Beacon = 5;
// Items: the fixture's potion (one hero) and gem (no use), a tonic for the whole party, a wand
// that casts Bolt, a rod that Ann holds and that casts Storm, and a bell that turns a switch.
constexpr int32_t Potion = 1, Gem = 2, Tonic = 3, Wand = 4, Rod = 5, Bell = 6;
constexpr int32_t Confusion = 2;

// The battle fixture (two heroes and a slime, all of agility 50) with six battle commands for
// both heroes, skills for Ann, three kinds of item and a condition that confuses.
class BattleInputTest : public TBattleSceneTest {
protected:
  void SetUp() override {
    TBattleSceneTest::SetUp();
    BattleSetup.CanEscape = true;
    BuildDatabase();
  }

  // A new battle in the layout, past its start texts and the party command: the gauges run.
  // Monsters never act, so only the heroes' actions reach the queue.
  void StartIn(int32_t layout) {
    QorgSystem->Scene = scBattle;
    Scene->Reset();
    DBBattle->Layout = layout;
    StartBattle();
    Scene->SetMonstersMayAct(false);
    if (layout != blGaugesOnly) {
      ASSERT_EQ(Scene->BattleState, bsPartyCommand);
      PressKey(*Scene, VK_RETURN);
    }
    Frame(*Scene);
    ASSERT_EQ(Scene->BattleState, bsGauges);
  }
  // What the hero choice does for a ready hero: its command window opens for input.
  void GiveCommandTo(int index) {
    Hero(index).Gauge = FullGauge;
    Hero(index).ActionState = 0;
    Scene->AddReadyHero(index);
    Scene->ActiveHeroIndex = index;
    Scene->ActiveHero = &Hero(index);
    Scene->BeginCommandInput(index);
    Host->Sounds.clear();
  }
  // A monster's action seems to run, so queued actions wait and can be looked at.
  void HoldTheQueue() { QorgMonster->GetItem(0)->ActionState = 2; }
  // Presses the keys one after another, eight frames apart, while the scene runs, inside its
  // modal choices too; eachFrame looks on at every frame.
  void PressInTurn(std::vector<int> keys, std::function<void()> eachFrame = nullptr) {
    const int start = FrameNumber();
    Headless->SetFrameHook([this, start, keys, eachFrame](int frame) {
      if (eachFrame) eachFrame();
      const int k = (frame - start) / 8, phase = (frame - start) % 8;
      if (k < 0 || k >= static_cast<int>(keys.size())) return;
      if (phase == 1) Headless->QueueKey(keys[static_cast<size_t>(k)], true);
      if (phase == 2) Headless->QueueKey(keys[static_cast<size_t>(k)], false);
    });
  }
  // Frames until the condition holds; false when it did not within limit frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame(*Scene);
    }
    return done();
  }
  bool Queued(const TQorgPlayerItem& hero) const {
    for (const TQorgUnitItem* unit : Scene->ActionQueue)
      if (unit == &hero) return true;
    return false;
  }
  TQorgPartyInfo& Party() { return *QorgPartyInfo; }
  TQorgPlayerItem& Hero(int index) { return *Party().GetMember(index); }

private:
  static void BuildDatabase() {
    TQorBattleCMD& commands = DBBattle->Commands;
    for (size_t i = 0; i < std::size(Commands); ++i) {
      auto& command = *static_cast<TQorBattleCMDItem*>(commands.GetOrCreate(Commands[i]));
      command.Name = "Command" + std::to_string(Commands[i]);
      command.Kind = CommandKinds[i];
    }
    for (int index = 0; index < 2; ++index) {
      TQorgPlayerItem& hero = *QorgPartyInfo->GetMember(index);
      hero.CustomCommands = 1;
      for (size_t i = 0; i < std::size(Commands); ++i) hero.BattleCommands[i] = Commands[i];
    }

    DBSkill->Reset(5);
    const uint8_t scopes[] = {scpAllEnemies, scpOneEnemy, scpOneAlly, scpAllEnemies, scpAllEnemies};
    for (int32_t id = 1; id <= 5; ++id) {
      TQorSkillItem& skill = *DBSkill->GetByID(id);
      skill.Name = "Skill" + std::to_string(id);
      skill.Scope = scopes[id - 1];
      skill.SPCost = 0;
      skill.UsableInBattle = 1;
      for (int index = 0; index < 2; ++index) QorgPartyInfo->GetMember(index)->LearnSkill(id);
    }

    DBSkill->GetByID(Beacon)->Kind = sknSwitch;

    auto& wand = *static_cast<TQorItemItem*>(DBItem->GetOrCreate(Wand));
    wand.Name = "Wand";
    wand.Kind = ikSkillItem;
    wand.SkillID = Bolt;
    auto& rod = *static_cast<TQorItemItem*>(DBItem->GetOrCreate(Rod));
    rod.Name = "Rod";
    rod.Kind = ikWeapon;
    rod.UsableWhenEquipped = 1;
    rod.SkillID = Storm;
    QorgPartyInfo->GetMember(0)->SetEquipment(esWeapon, Rod);
    QorgPartyInfo->AddItems(Wand, 1);
    auto& bell = *static_cast<TQorItemItem*>(DBItem->GetOrCreate(Bell));
    bell.Name = "Bell";
    bell.Kind = ikSwitchItem;
    bell.SwitchInBattle = 1;
    QorgPartyInfo->AddItems(Bell, 1);

    auto& tonic = *static_cast<TQorItemItem*>(DBItem->GetOrCreate(Tonic));
    tonic.Name = "Tonic";
    tonic.Kind = ikMedicine;
    tonic.MedicineScope = 1;
    tonic.HPAmount = 10;
    QorgPartyInfo->AddItems(Potion, 3);
    QorgPartyInfo->AddItems(Gem, 1);
    QorgPartyInfo->AddItems(Tonic, 2);

    auto& confusion = *static_cast<TQorStatusItem*>(DBStatus->GetOrCreate(Confusion));
    confusion.Name = "Confused";
    confusion.Restriction = crAttackAlly;
  }
};

} // namespace

TEST_F(BattleInputTest, InLayoutZeroTheFirstReadyHeroGetsItsCommandsWithoutAKey) {
  StartIn(blGaugesOnly);
  Hero(0).Gauge = Hero(1).Gauge = FullGauge;
  Scene->ReadyQueue = {1, 0, -1, -1, -1};
  Frame(*Scene);
  EXPECT_EQ(Scene->BattleState, bsCommandInput);
  EXPECT_EQ(Scene->ActiveHeroIndex, 1) << "the first in the ready queue";
  EXPECT_EQ(Scene->ActiveHero, &Hero(1));
  EXPECT_EQ(Scene->HeroCommandWindow.HeroId, Hero(1).ID);
  EXPECT_TRUE(Scene->HeroCommandWindow.CursorActive);
  EXPECT_EQ(Scene->HeroCommandWindow.X, 28);
  EXPECT_TRUE(Scene->BattleStatusWindow.CursorVisible);
  EXPECT_EQ(Scene->BattleStatusWindow.CursorIndex, 1);
}

TEST_F(BattleInputTest, InLayoutsOneAndTwoOnlyAHeroWithAFullGaugeCanBePicked) {
  for (int32_t layout : {blPartyCommand, blFaces}) {
    SCOPED_TRACE(layout);
    StartIn(layout);
    TQorBattleStatusWindow& status = Scene->BattleStatusWindow;
    Hero(0).Gauge = FullGauge;
    Hero(1).Gauge = 0;
    Scene->ReadyQueue = {0, -1, -1, -1, -1};
    Frame(*Scene);
    ASSERT_TRUE(status.CursorActive) << "the cursor comes to the ready hero";
    EXPECT_EQ(status.CursorIndex, 0);
    EXPECT_EQ(Scene->BattleState, bsGauges) << "no hero without the decision key";

    PressKey(*Scene, VK_DOWN);
    Frame(*Scene);
    EXPECT_EQ(status.CursorIndex, 0) << "the other hero is not ready";
    status.SetCursorIndex(1);
    Host->Sounds.clear();
    PressKey(*Scene, VK_RETURN);
    Frame(*Scene);
    EXPECT_EQ(Scene->BattleState, bsGauges) << "a hero whose gauge is not full";
    EXPECT_FALSE(Played(sskDecision));

    Hero(1).Gauge = FullGauge;
    Scene->AddReadyHero(1);
    status.SetCursorIndex(0);
    PressKey(*Scene, VK_UP); // wraps to the last member
    Frame(*Scene);
    ASSERT_EQ(status.CursorIndex, 1);
    EXPECT_EQ(Scene->HeroCommandWindow.HeroId, Hero(1).ID) << "placed for the hero under it";
    PressKey(*Scene, VK_RETURN);
    Frame(*Scene);
    EXPECT_TRUE(Played(sskDecision));
    EXPECT_EQ(Scene->BattleState, bsCommandInput);
    EXPECT_EQ(Scene->ActiveHeroIndex, 1);
    EXPECT_TRUE(Scene->HeroCommandWindow.CursorActive);
    EXPECT_EQ(Scene->HeroCommandWindow.X, layout == blFaces ? 0 : 244);
  }
}

TEST_F(BattleInputTest, AHeroWhoActsByItselfIsTakenFirstAndActsWithoutInput) {
  struct Case {
    const char* Name;
    bool Confused, Automatic;
  } cases[] = {{"confused", true, false}, {"automatic", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartIn(blPartyCommand);
    HoldTheQueue();
    Hero(0).Gauge = Hero(1).Gauge = FullGauge;
    Scene->ReadyQueue = {0, 1, -1, -1, -1};
    if (c.Confused) Hero(1).AddCondition(Confusion);
    Hero(1).AutomaticThisBattle = c.Automatic;
    Frame(*Scene); // the cursor comes to the first ready hero
    ASSERT_EQ(Scene->BattleStatusWindow.CursorIndex, 0);
    EXPECT_TRUE(RunUntil([&] { return Queued(Hero(1)); }, 5)) << "no key is pressed";
    EXPECT_EQ(Hero(1).LastCommandID, -1);
    EXPECT_EQ(Scene->LastActorId, Hero(1).ID);
    EXPECT_EQ(Hero(1).Gauge, 0);
    EXPECT_EQ(Scene->ReadyQueue[0], 0) << "the other hero still waits";
    EXPECT_FALSE(Queued(Hero(0)));
    Hero(1).RemoveCondition(Confusion);
  }
}

TEST_F(BattleInputTest, CancellingTheMonsterChoiceReturnsToTheSameHeroInEveryLayout) {
  for (int32_t layout : {blGaugesOnly, blPartyCommand, blFaces}) {
    SCOPED_TRACE(layout);
    StartIn(layout);
    HoldTheQueue();
    GiveCommandTo(1);
    PressInTurn({VK_RETURN, VK_ESCAPE});
    ASSERT_TRUE(RunUntil([&] { return Played(sskCancel); }));
    Frame(*Scene);
    EXPECT_EQ(Scene->BattleState, bsCommandInput);
    EXPECT_EQ(Scene->ActiveHero, &Hero(1));
    EXPECT_EQ(Scene->HeroCommandWindow.HeroId, Hero(1).ID);
    EXPECT_TRUE(Scene->HeroCommandWindow.CursorActive);
    EXPECT_FALSE(Scene->TargetChoiceActive);
    EXPECT_TRUE(Scene->ActionQueue.empty());
    EXPECT_TRUE(Scene->BattleStatusWindow.IsOpen()) << "the gauges need it";
    EXPECT_EQ(Scene->MonsterWindow.IsVisible(), layout == blGaugesOnly);

    // And through to the end: Attack on the slime.
    PressInTurn({VK_RETURN, VK_RETURN});
    ASSERT_TRUE(RunUntil([&] { return Queued(Hero(1)); }));
    EXPECT_EQ(Hero(1).Action.Kind, akBasic);
    EXPECT_EQ(Hero(1).Action.BasicAction, baAttack);
    EXPECT_EQ(Hero(1).Action.Target, atOneMonster);
    EXPECT_EQ(Hero(1).Action.TargetIndex, 0);
    EXPECT_EQ(Hero(1).LastCommandID, Commands[0]);
    EXPECT_EQ(Scene->LastTargetKind, atOneMonster);
    EXPECT_EQ(Scene->LastTargetIndex, 0);
    EXPECT_EQ(Scene->BattleState, bsGauges);
    Headless->SetFrameHook(nullptr);
  }
}

TEST_F(BattleInputTest, EachKindOfCommandCommitsItsAction) {
  struct Case {
    const char* Name;
    int Position;
    std::vector<int> Keys;
    uint8_t Kind, Basic, Target;
    int32_t TargetIndex; // -1: not looked at
    int32_t SkillId, ItemId;
  } cases[] = {
      {"attack", AttackAt, {VK_RETURN, VK_RETURN}, akBasic, baAttack, atOneMonster, 0, 0, 0},
      {"skill on all",
       MagicAt,
       {VK_RETURN, VK_RETURN},
       akSkill,
       baEscapeFailed,
       atAllMonsters,
       -1,
       Storm,
       0},
      {"skill on one",
       MagicAt,
       {VK_RETURN, VK_RIGHT, VK_RETURN, VK_RETURN},
       akSkill,
       baEscapeFailed,
       atOneMonster,
       0,
       Bolt,
       0},
      {"skill on an ally",
       MagicAt,
       {VK_RETURN, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN},
       akSkill,
       baEscapeFailed,
       atOneHero,
       1,
       Mend,
       0},
      {"skill without a target",
       MagicAt,
       {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN},
       akSkill,
       baEscapeFailed,
       atNone,
       -1,
       Beacon,
       0},
      {"defend", GuardAt, {VK_RETURN}, akBasic, baDefend, atNone, -1, 0, 0},
      {"item for the party",
       ItemsAt,
       {VK_RETURN, VK_DOWN, VK_RETURN},
       akItem,
       baAttack,
       atAllHeroes,
       -1,
       0,
       Tonic},
      {"item for one",
       ItemsAt,
       {VK_RETURN, VK_RETURN, VK_DOWN, VK_RETURN},
       akItem,
       baAttack,
       atOneHero,
       1,
       0,
       Potion},
      {"item that casts on one",
       ItemsAt,
       {VK_RETURN, VK_DOWN, VK_RIGHT, VK_RETURN, VK_RETURN},
       akItem,
       baAttack,
       atOneMonster,
       0,
       0,
       Wand},
      {"equipment used as an item",
       ItemsAt,
       {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN},
       akItem,
       baAttack,
       atAllMonsters,
       -1,
       0,
       Rod},
      {"escape", FleeAt, {VK_RETURN}, akBasic, baEscape, atNone, -1, 0, 0},
      // The troop's pages decide; the action stays as it was.
      {"for the pages", PleaAt, {VK_RETURN}, akBasic, baObserve, atNone, -1, 0, 0},
      {"change row", RowAt, {VK_RETURN}, akBasic, baChangeRow, atNone, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartIn(blPartyCommand);
    HoldTheQueue();
    Hero(0).Action.Reset();
    Hero(0).Action.Kind = akBasic;
    Hero(0).Action.BasicAction = baObserve;
    GiveCommandTo(0);
    Scene->HeroCommandWindow.SetCursorIndex(c.Position);
    PressInTurn(c.Keys);
    ASSERT_TRUE(RunUntil([&] { return Queued(Hero(0)); }));
    const TQorgUnitActItem& action = Hero(0).Action;
    EXPECT_EQ(action.Kind, c.Kind);
    EXPECT_EQ(action.BasicAction, c.Basic);
    EXPECT_EQ(action.Target, c.Target);
    if (c.TargetIndex >= 0) {
      EXPECT_EQ(action.TargetIndex, c.TargetIndex);
    }
    if (c.SkillId > 0) {
      EXPECT_EQ(action.SkillID, c.SkillId);
    }
    if (c.ItemId > 0) {
      EXPECT_EQ(action.ItemID, c.ItemId);
    }
    const int32_t command = c.Position < RowAt ? Commands[c.Position] : -1;
    EXPECT_EQ(Hero(0).LastCommandID, command);
    EXPECT_EQ(Scene->LastTargetKind, c.Target);
    EXPECT_EQ(Scene->LastActorId, Hero(0).ID);
    EXPECT_EQ(Scene->BattleState, bsGauges);
    EXPECT_EQ(Scene->ReadyQueue[0], -1);
    Headless->SetFrameHook(nullptr);
  }
}

TEST_F(BattleInputTest, AHeroAloneInTheRowFacingTheEnemyCannotChangeRow) {
  struct Case {
    const char* Name;
    int32_t Rows[2], Facings[2];
    int Hero;
    bool Refused;
  } cases[] = {
      {"both in front", {brFront, brFront}, {0, 0}, 0, false},
      {"alone in front", {brFront, brBack}, {0, 0}, 0, true},
      {"the one behind", {brFront, brBack}, {0, 0}, 1, false},
      // Attacked from behind the back row faces the enemy.
      {"alone behind, facing back", {brBack, brFront}, {1, 1}, 0, true},
      {"both behind, facing back", {brBack, brBack}, {1, 1}, 1, false},
  };
  StartIn(blPartyCommand);
  HoldTheQueue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Scene->ActionQueue.clear();
    Scene->ReadyQueue = {-1, -1, -1, -1, -1};
    for (int i = 0; i < 2; ++i) {
      Hero(i).Row = Hero(i).RequestedRow = c.Rows[i];
      Hero(i).Facing = c.Facings[i];
    }
    GiveCommandTo(c.Hero);
    Scene->HeroCommandWindow.SetCursorIndex(RowAt);
    PressKey(*Scene, VK_RETURN);
    Frame(*Scene);
    EXPECT_EQ(Played(sskBuzzer), c.Refused);
    EXPECT_EQ(Queued(Hero(c.Hero)), !c.Refused);
    EXPECT_EQ(Scene->BattleState, c.Refused ? bsCommandInput : bsGauges);
    if (c.Refused) {
      EXPECT_TRUE(Scene->HeroCommandWindow.CursorActive) << "the input goes on";
    } else {
      EXPECT_EQ(Hero(c.Hero).Action.BasicAction, baChangeRow);
    }
  }
}

TEST_F(BattleInputTest, TheEscapeCommandIsRefusedWhenTheBattleForbidsItOrThePartyIsSurrounded) {
  struct Case {
    int32_t Condition;
    bool CanEscape, Refused;
  } cases[] = {
      {bcPartySurrounded, true, true}, {bcNormal, false, true},         {bcNormal, true, false},
      {bcBackAttack, true, false},     {bcPartySurrounds, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "condition " << c.Condition << " " << c.CanEscape);
    StartIn(blPartyCommand);
    // Set after the start, which may turn a surround of a small troop into a first strike.
    BattleSetup.BattleCondition = c.Condition;
    BattleSetup.CanEscape = c.CanEscape;
    HoldTheQueue();
    GiveCommandTo(0);
    Scene->HeroCommandWindow.SetCursorIndex(FleeAt);
    PressKey(*Scene, VK_RETURN);
    Frame(*Scene);
    EXPECT_EQ(Played(sskBuzzer), c.Refused);
    EXPECT_EQ(Played(sskDecision), !c.Refused);
    EXPECT_EQ(Queued(Hero(0)), !c.Refused);
    EXPECT_EQ(Scene->BattleState, c.Refused ? bsCommandInput : bsGauges);
    EXPECT_EQ(Scene->HeroCommandWindow.CursorActive, c.Refused);
  }
}

TEST_F(BattleInputTest, TheSkillListReopensOnTheHerosLastSkillAndTheItemListOnTheLastPosition) {
  StartIn(blPartyCommand);
  HoldTheQueue();
  const auto choose = [&](int hero, int position, std::vector<int> keys) {
    GiveCommandTo(hero);
    Scene->HeroCommandWindow.SetCursorIndex(position);
    PressInTurn(std::move(keys));
    EXPECT_TRUE(RunUntil([&] { return Queued(Hero(hero)); }));
    Headless->SetFrameHook(nullptr);
    Scene->ActionQueue.clear();
  };
  // Ann takes the fourth skill, two columns in: a row down and one to the right.
  choose(0, MagicAt, {VK_RETURN, VK_DOWN, VK_RIGHT, VK_RETURN});
  ASSERT_EQ(Hero(0).Action.SkillID, 4);
  choose(0, MagicAt, {VK_RETURN, VK_RETURN});
  EXPECT_EQ(Hero(0).Action.SkillID, 4) << "opened on her last skill";
  choose(1, MagicAt, {VK_RETURN, VK_RETURN});
  EXPECT_EQ(Hero(1).Action.SkillID, Storm) << "Bo's own list starts at its top";

  // Items: the list is the battle's, whoever uses it.
  choose(0, ItemsAt, {VK_RETURN, VK_DOWN, VK_RETURN});
  ASSERT_EQ(Hero(0).Action.ItemID, Tonic);
  EXPECT_EQ(Scene->ItemCursor, 2);
  choose(1, ItemsAt, {VK_RETURN, VK_RETURN});
  EXPECT_EQ(Hero(1).Action.ItemID, Tonic);
}

TEST_F(BattleInputTest, AnItemThatCannotBeUsedBuzzesAndTheListStaysOpen) {
  StartIn(blPartyCommand);
  HoldTheQueue();
  GiveCommandTo(0);
  Scene->HeroCommandWindow.SetCursorIndex(ItemsAt);
  // The gem, then cancel back to the commands.
  PressInTurn({VK_RETURN, VK_RIGHT, VK_RETURN, VK_ESCAPE});
  ASSERT_TRUE(RunUntil([&] { return Played(sskCancel); }));
  EXPECT_TRUE(Played(sskBuzzer));
  EXPECT_FALSE(Queued(Hero(0)));
  EXPECT_FALSE(Scene->BattleItemWindow.IsVisible());
  Frame(*Scene);
  EXPECT_EQ(Scene->BattleState, bsCommandInput);
  EXPECT_TRUE(Scene->HeroCommandWindow.CursorActive);
}

TEST_F(BattleInputTest, WhileAHeroTargetIsChosenBothOpenStatusWindowsRunTheGauges) {
  // Three battlers of agility 50 gain 1020 a frame. The ally window runs the gauges as the
  // status window does: with both open (an item in layout 2) they gain twice; a skill list or,
  // outside layout 2, an item list hides the status window, so only the ally window runs them.
  struct Case {
    const char* Name;
    int32_t Layout;
    int Position;
    std::vector<int> Keys;
    uint8_t WaitMode;
    int32_t ListGain, AllyGain;
  } cases[] = {
      {"potion, faces", blFaces, ItemsAt, {VK_RETURN, VK_RETURN, VK_RETURN}, 0, 1020, 2040},
      {"potion", blPartyCommand, ItemsAt, {VK_RETURN, VK_RETURN, VK_RETURN}, 0, 0, 1020},
      {"mend", blPartyCommand, MagicAt, {VK_RETURN, VK_DOWN, VK_RETURN, VK_RETURN}, 0, 0, 1020},
      {"potion, faces, wait mode", blFaces, ItemsAt, {VK_RETURN, VK_RETURN, VK_RETURN}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartIn(c.Layout);
    HoldTheQueue();
    QorgSystem->WaitMode = c.WaitMode;
    GiveCommandTo(1);
    Hero(0).Gauge = 0;
    Scene->HeroCommandWindow.SetCursorIndex(c.Position);
    std::vector<int32_t> listGains, allyGains;
    int32_t last = 0;
    PressInTurn(c.Keys, [&] {
      const int32_t gain = Hero(0).Gauge - last;
      last = Hero(0).Gauge;
      if (Scene->AllyWindow.IsOpen()) allyGains.push_back(gain);
      if (Scene->BattleSkillWindow.IsOpen() || Scene->BattleItemWindow.IsOpen())
        listGains.push_back(gain);
    });
    ASSERT_TRUE(RunUntil([&] { return Queued(Hero(1)); }));
    Headless->SetFrameHook(nullptr);
    ASSERT_GT(allyGains.size(), 2u);
    ASSERT_GT(listGains.size(), 2u);
    // The first frame of each window still ran before it opened.
    for (size_t i = 1; i < allyGains.size(); ++i) EXPECT_EQ(allyGains[i], c.AllyGain) << i;
    for (size_t i = 1; i < listGains.size(); ++i) EXPECT_EQ(listGains[i], c.ListGain) << i;
    EXPECT_EQ(Hero(1).Action.Target, atOneHero);
    EXPECT_EQ(Hero(1).Action.TargetIndex, 0);
  }
}

TEST_F(BattleInputTest, AfterASkillOrAnItemTheGaugesGoOnInEveryLayout) {
  // The skill list, and the item list outside layout 2, hide the status window; the gauges run
  // only while it is open, so the battle would stand still if it stayed hidden.
  struct Choice {
    const char* Name;
    int Position;
    std::vector<int> Keys;
    bool Completed;
  } choices[] = {
      {"skill", MagicAt, {VK_RETURN, VK_RETURN}, true},
      {"item", ItemsAt, {VK_RETURN, VK_DOWN, VK_RETURN}, true},
      {"skill cancelled", MagicAt, {VK_RETURN, VK_ESCAPE}, false},
      {"item cancelled", ItemsAt, {VK_RETURN, VK_ESCAPE}, false},
  };
  for (int32_t layout : {blGaugesOnly, blPartyCommand, blFaces}) {
    for (const Choice& c : choices) {
      SCOPED_TRACE(testing::Message() << c.Name << " in layout " << layout);
      StartIn(layout);
      HoldTheQueue();
      QorgSystem->WaitMode = 0;
      GiveCommandTo(0);
      Scene->HeroCommandWindow.SetCursorIndex(c.Position);
      PressInTurn(c.Keys);
      ASSERT_TRUE(RunUntil([&] { return c.Completed ? Queued(Hero(0)) : Played(sskCancel); }));
      Headless->SetFrameHook(nullptr);
      Frame(*Scene);
      EXPECT_TRUE(Scene->BattleStatusWindow.IsOpen());
      EXPECT_EQ(Scene->BattleState, c.Completed ? bsGauges : bsCommandInput);
      Hero(1).Gauge = 0;
      Frame(*Scene);
      EXPECT_GT(Hero(1).Gauge, 0) << "the gauges run";
      EXPECT_EQ(Scene->BattleStatusWindow.X, layout == blGaugesOnly ? 104 : 0);
      EXPECT_EQ(Scene->MonsterWindow.IsVisible(), layout == blGaugesOnly);
    }
  }
}

TEST_F(BattleInputTest, CancelLeavesAHerosCommandsAndASecondCancelTheHeroChoice) {
  for (int32_t layout : {blPartyCommand, blFaces}) {
    SCOPED_TRACE(layout);
    StartIn(layout);
    HoldTheQueue();
    GiveCommandTo(0);
    PressKey(*Scene, VK_ESCAPE);
    Frame(*Scene);
    EXPECT_TRUE(Played(sskCancel));
    EXPECT_EQ(Scene->BattleState, bsGauges) << "one step back, not two";
    EXPECT_FALSE(Scene->HeroCommandWindow.CursorActive);
    EXPECT_EQ(Scene->ReadyQueue[0], 0) << "the hero still waits for its command";
    EXPECT_TRUE(Scene->BattleStatusWindow.CursorActive) << "back to choosing a hero";
    PressKey(*Scene, VK_ESCAPE);
    Frame(*Scene);
    EXPECT_EQ(Scene->BattleState, bsPartyCommand);
  }
  // Layout 0 has no way back.
  StartIn(blGaugesOnly);
  GiveCommandTo(0);
  PressKey(*Scene, VK_ESCAPE);
  Frame(*Scene);
  EXPECT_FALSE(Played(sskCancel));
  EXPECT_EQ(Scene->BattleState, bsCommandInput);
}

TEST_F(BattleInputTest, AHeroWhoCanNoLongerActOrLeftThePartyLosesTheCommandWindow) {
  StartIn(blPartyCommand);
  HoldTheQueue();
  GiveCommandTo(1);
  Hero(1).HP = 0;
  Hero(1).AddCondition(DeathCondition);
  Frame(*Scene);
  EXPECT_EQ(Scene->BattleState, bsGauges);
  EXPECT_FALSE(Scene->HeroCommandWindow.CursorActive);
  EXPECT_EQ(Scene->ReadyQueue[0], -1) << "cleaned out of the ready queue";
  Hero(1).RecoverAll();

  // Bo leaves while Ann waits behind him: his entry goes, Ann's comes first.
  Hero(0).Gauge = FullGauge;
  Scene->ReadyQueue = {-1, -1, -1, -1, -1};
  GiveCommandTo(1);
  Scene->AddReadyHero(0);
  TQorgPlayerItem& bo = Hero(1);
  Party().RemoveMember(bo.ID);
  Frame(*Scene);
  EXPECT_EQ(Scene->ReadyQueue[0], 0);
  EXPECT_EQ(Scene->ReadyQueue[1], -1);
  EXPECT_EQ(Scene->ActiveHero, &Hero(0));
  EXPECT_FALSE(Queued(bo));
}

TEST_F(BattleInputTest, TheHeroUnderTheCursorFlashesWhenTheCursorComesAndEvery30Frames) {
  StartIn(blPartyCommand);
  Hero(0).Gauge = Hero(1).Gauge = FullGauge;
  Scene->ReadyQueue = {0, 1, -1, -1, -1};
  Frame(*Scene); // the cursor comes to Ann
  Frame(*Scene);
  TQorBattleStatusWindow& status = Scene->BattleStatusWindow;
  EXPECT_EQ(status.LastFlashed, 0);
  EXPECT_GT(Hero(0).FlashFrames, 0);
  PressKey(*Scene, VK_DOWN);
  Frame(*Scene);
  EXPECT_EQ(status.CursorIndex, 1);
  EXPECT_EQ(status.LastFlashed, 1);
  EXPECT_GT(Hero(1).FlashFrames, 0);
  // Then again when the frame counter reaches a multiple of 30.
  Hero(1).FlashFrames = 0;
  while (status.FrameCounter % 30 != 29) Frame(*Scene);
  EXPECT_EQ(Hero(1).FlashFrames, 0);
  Frame(*Scene);
  EXPECT_GT(Hero(1).FlashFrames, 0);
}

TEST_F(BattleInputTest, AnItemWithoutATargetLeavesNoTargetFromTheHerosActionBefore) {
  StartIn(blPartyCommand);
  HoldTheQueue();
  // Left from a potion given to a hero who has since left the party.
  Hero(0).Action.Target = atOneHero;
  Hero(0).Action.TargetIndex = 3;
  GiveCommandTo(0);
  Scene->HeroCommandWindow.SetCursorIndex(ItemsAt);
  PressInTurn({VK_RETURN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN});
  ASSERT_TRUE(RunUntil([&] { return Queued(Hero(0)); }));
  EXPECT_EQ(Hero(0).Action.ItemID, Bell);
  EXPECT_EQ(Hero(0).Action.Target, atNone);
  EXPECT_EQ(Scene->LastTargetKind, atNone);
  EXPECT_TRUE(TQorBattleScene::IsActionValid(Hero(0))) << "so it is not dropped";
}
