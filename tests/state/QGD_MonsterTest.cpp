/*
 * Checks how a battle troop is built from database records and how its members then face, choose
 * actions, transform, fade and draw. A test edits the global tables, has SetupBattle turn group 1
 * into live members, often through Single, and reads those members back. Group members and layout
 * switches must be in place before SetupBattle, while several monster properties are read from the
 * record later, so a change to them shows without a new setup. BattleSetup is shared both ways:
 * SetupBattle reads the battle condition from it and may write another one back.
 */
#include "state/QGD_Monster.h"
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/GameStateFixture.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each test the same small world: three monsters, one empty monster group, two skills, three
// conditions and two living heroes. The helpers return references into the global tables, so a
// test shapes its records by assigning through them.
class MonsterTest : public TGameStateTest {
protected:
  // The base fixture has to run first, since the tables and the party used here are reached
  // through global links. Monster 1 gets a different number in each stat from Attack to
  // DropChance, so a getter that read the wrong field would fail its check. Monster 3 has Agility
  // 0 to give the troop average an easy half.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    DBMonster->Reset(3);
    DBMonGroup->Reset(1);
    DBSkill->Reset(2);
    DBStatus->Reset(3);
    TQorMonsterItem& slime = Monster(1);
    slime.Name = "Slime";
    slime.MaxHP = 500;
    slime.MaxSP = 500;
    slime.Attack = 11;
    slime.Defense = 12;
    slime.Spirit = 13;
    slime.Agility = 14;
    slime.Exp = 5;
    slime.Gold = 6;
    slime.DropItem = 7;
    slime.DropChance = 8;
    Monster(2).MaxHP = 100;
    Monster(2).MaxSP = 200;
    Monster(3).Agility = 0;
    // Two heroes in the party, standing at 40 and 60.
    DBPlayer->Reset(2);
    // Members are added by database ID, 1 and 2, but Hero() takes the party index, so Hero(0) is
    // ID 1. HP 50 makes both count as living targets.
    QorgPlayer->ResetHeroes();
    for (int32_t id : {1, 2}) QorgPartyInfo->AddMember(id);
    for (int i : {0, 1}) Hero(i).HP = 50;
    Hero(0).X = 40;
    Hero(1).X = 60;
    QorgSystem->Scene = scBattle;
    // BattleSetup is a global that tests change and SetupBattle writes to, so it goes back to its
    // defaults here. The fixed seed below keeps the random choices the same from run to run.
    BattleSetup = TBattleSetup();
    RandSeed(7);
  }
  TQorgPlayerItem& Hero(int index) { return *QorgPartyInfo->GetMember(index); }
  // Runs the troop's animation to its end; how many ticks it ran and in how many of them it
  // flashed the screen.
  std::pair<int, int> RunAnimation() {
    // FlashMode is set to 2 before each Update as a marker; a tick that leaves another value there
    // counts as a flash. The limit of 100 ticks turns an animation that never ends into a failed
    // comparison instead of a hang.
    int ticks = 0, flashes = 0;
    while (Troop().AnimationRunning && ticks < 100) {
      QorgScreen->FlashMode = 2;
      Troop().Update();
      ++ticks;
      if (QorgScreen->FlashMode != 2) ++flashes;
    }
    return {ticks, flashes};
  }
  TQorMonsterItem& Monster(int id) { return *DBMonster->GetByID(id); }
  TQorMonGroupItem& Group() { return *DBMonGroup->GetByID(1); }
  // Only the database group grows here. The live troop changes at the next SetupBattle.
  TQorMonGroupMonsterItem& AddMember(int32_t monster, int32_t x, int32_t y, bool hidden) {
    TQorMonGroupMonsterItem& m = *Group().Members.Append();
    m.MonsterID = monster;
    m.X = x;
    m.Y = y;
    m.Hidden = hidden ? 1 : 0;
    return m;
  }
  // The first member of a one-member troop.
  TQorgMonsterItem& Single(int32_t monster) {
    // The member is appended, not replaced, so a second call in one test would set up a troop of
    // two.
    AddMember(monster, 100, 100, false);
    Troop().SetupBattle(1);
    return *Troop().GetByIndex(0);
  }
  // Grows the action list until the index exists, so actions can be filled in without appending
  // them first.
  TQorMonsterActItem& Act(TQorMonsterItem& m, int index) {
    while (m.Actions.GetCount() <= index) m.Actions.Append();
    return *m.Actions.GetItem(index);
  }

  TQorgMonster& Troop() { return *QorgMonster; }
};

// Covers both the values copied at setup and the ranks that fall back to a default. Attribute
// ranks are stored from byte 0 for attribute 1; attribute 2 lies past the stored count of one and
// reads as 2, and condition 3, for which no rank was set, reads as 1. CriticalRate 4 means one hit
// in four, hence 25 percent.
TEST_F(MonsterTest, SetupTakesTheDatabaseMonster) {
  Monster(1).CriticalHits = 1;
  Monster(1).CriticalRate = 4;
  Monster(1).MissesOften = 1;
  Monster(1).SetAttributeRankCount(1);
  Monster(1).AttributeRanks.Bytes[0] = 4;
  TQorgMonsterItem& m = Single(1);
  EXPECT_EQ(m.ID, 1);
  EXPECT_EQ(m.GetName(), "Slime");
  EXPECT_EQ(m.HP, 500);
  EXPECT_EQ(m.SP, 500);
  EXPECT_EQ(m.GetBaseAttack(), 11);
  EXPECT_EQ(m.GetBaseDefense(), 12);
  EXPECT_EQ(m.GetBaseSpirit(), 13);
  EXPECT_EQ(m.GetBaseAgility(), 14);
  EXPECT_EQ(m.GetExp(), 5);
  EXPECT_EQ(m.GetGold(), 6);
  EXPECT_EQ(m.GetDropItem(), 7);
  EXPECT_EQ(m.GetDropChance(), 8);
  EXPECT_DOUBLE_EQ(m.GetCriticalChance(), 25.0);
  EXPECT_EQ(m.GetHitRate(), 70);
  EXPECT_EQ(m.GetAttributeRank(1), 4);
  EXPECT_EQ(m.GetAttributeRank(2), 2);
  EXPECT_EQ(m.GetConditionRank(3), 1);
  EXPECT_EQ(m.JobOverride, 0);
  EXPECT_TRUE(m.IsMonster());
  EXPECT_FALSE(m.IsHero());
  EXPECT_TRUE(m.IsSameSide(m));
  EXPECT_FALSE(m.IsSameSide(Hero(0)));
  // A missing image is no error: the sheets stay empty.
  EXPECT_EQ(m.Sheet->Width(), 0);
  // These edits come after setup and still change the results, so both getters must read the
  // database record at the time of the call.
  Monster(1).CriticalHits = 0;
  Monster(1).MissesOften = 0;
  EXPECT_DOUBLE_EQ(m.GetCriticalChance(), 0.0);
  EXPECT_EQ(m.GetHitRate(), 90);
}

TEST_F(MonsterTest, IndexOutsideTheTroopAndMissingRecordsRaise) {
  Single(1);
  EXPECT_EQ(Troop().GetByIndex(0)->ID, 1);
  EXPECT_TRUE(RaisesError([&] { Troop().GetByIndex(1); },
                          "Event script referenced a monster that does not exist."));
  // The group table holds one record, so ID 2 is missing. The next case keeps the group valid but
  // points its member at monster 9 of three, so the failure comes from the monster lookup instead.
  EXPECT_THROW(Troop().SetupBattle(2), Exception);
  Group().Members.GetItem(0)->MonsterID = 9;
  EXPECT_THROW(Troop().SetupBattle(1), Exception);
}

// In a back attack the X position is mirrored across a width of 320, so 60 becomes 260. Y is not
// mirrored, only limited: 300 becomes 230. A hidden member gets an empty gauge whatever the
// condition.
TEST_F(MonsterTest, ManualPlacementAndGauges) {
  struct Case {
    int Condition;
    bool FirstStrike;
    int32_t X;
    int32_t Gauge;
  };
  const Case cases[] = {
      {bcNormal, false, 60, FullGauge / 2},
      {bcNormal, true, 60, 0},
      {bcPartyFirst, false, 60, 0},
      {bcBackAttack, false, 260, FullGauge},
      // Without the automatic layout surrounding falls back to conditions 1 and 2.
      {bcPartySurrounds, false, 60, 0},
      {bcPartySurrounded, false, 260, FullGauge},
  };
  AddMember(1, 60, 90, false);
  AddMember(1, 70, 300, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Condition);
    // Has to be set again in each round, because SetupBattle replaces a surround condition it
    // cannot use.
    BattleSetup.BattleCondition = c.Condition;
    BattleSetup.FirstStrike = c.FirstStrike;
    Troop().SetupBattle(1);
    // The group is unchanged between rounds, so a count of 2 also shows that each setup rebuilds
    // the troop instead of adding to it. ASSERT stops here because the lookups below need both
    // members.
    ASSERT_EQ(Troop().GetCount(), 2);
    const TQorgMonsterItem& first = *Troop().GetByIndex(0);
    const TQorgMonsterItem& hidden = *Troop().GetByIndex(1);
    EXPECT_EQ(first.X, c.X);
    EXPECT_EQ(first.Y, 90);
    EXPECT_EQ(first.Gauge, c.Gauge);
    EXPECT_EQ(hidden.Present, 0);
    EXPECT_EQ(hidden.Gauge, 0);
    EXPECT_EQ(hidden.Y, 230); // clamped
    EXPECT_EQ(Troop().TroopID, 1);
  }
}

// The fourth argument is the number of members to place and the fifth is the place among them.
// Members 0 and 2 are present, so they take places 0 and 1 of 2. The hidden member is placed as if
// it were present too: place 1 of 3.
TEST_F(MonsterTest, AutomaticPlacementCountsPresentMembers) {
  DBBattle->AutoLayout = 1;
  Group().AutoLayout = 1;
  AddMember(1, 0, 0, false);
  AddMember(1, 0, 0, true);
  AddMember(1, 0, 0, false);
  BattleSetup.BattleCondition = bcPartySurrounded;
  Troop().SetupBattle(1);
  const int c = bcPartySurrounded;
  EXPECT_EQ(Troop().GetByIndex(0)->X, DBBattle->GetMonsterBattleX(c, 0, 0, 2, 0, 0));
  EXPECT_EQ(Troop().GetByIndex(1)->X, DBBattle->GetMonsterBattleX(c, 0, 0, 3, 1, 0));
  EXPECT_EQ(Troop().GetByIndex(2)->X, DBBattle->GetMonsterBattleX(c, 0, 0, 2, 1, 0));
  EXPECT_EQ(Troop().GetByIndex(2)->Facing, DBBattle->GetMonsterFacing(c, 1));
  EXPECT_EQ(Troop().GetByIndex(2)->Gauge, FullGauge);
}

// The hidden member at index 0 stays hidden, and index 1 must show under each seed so that the
// troop is never empty. The other three are drawn at random: 50 seeds times 3 members gives at
// most 150 shown, and the total must lie strictly between none and all.
TEST_F(MonsterTest, RandomMembersAlwaysShowTheFirstPresentOne) {
  Group().RandomMembers = 1;
  AddMember(1, 10, 100, true);
  for (int i = 0; i < 4; ++i) AddMember(1, 10, 100, false);
  int shown = 0;
  for (uint32_t seed = 0; seed < 50; ++seed) {
    RandSeed(seed);
    Troop().SetupBattle(1);
    EXPECT_EQ(Troop().GetByIndex(0)->Present, 0);
    EXPECT_EQ(Troop().GetByIndex(1)->Present, 1);
    for (int i = 2; i < 5; ++i) shown += Troop().GetByIndex(i)->Present;
  }
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 150);
}

// In a normal battle a member faces 1 only when it stands to the right of the rightmost hero: 60
// gives 0 and 61 gives 1. In a back attack it faces 0 only when left of the leftmost hero: 40
// gives 1 and 39 gives 0. In the surround cases K decides, not X.
TEST_F(MonsterTest, BattleFacing) {
  TQorgMonsterItem& m = Single(1);
  struct Case {
    int Condition, K;
    int32_t X;
    int Facing;
  };
  // Heroes stand at 40 and 60.
  const Case cases[] = {
      {bcNormal, 0, 50, 0},        {bcNormal, 0, 60, 0},         {bcNormal, 0, 61, 1},
      {bcPartyFirst, 0, 70, 1},    {bcBackAttack, 0, 40, 1},     {bcBackAttack, 0, 39, 0},
      {bcPartySurrounds, 0, 0, 1}, {bcPartySurrounded, 1, 0, 0},
  };
  for (const Case& c : cases) {
    m.X = c.X;
    EXPECT_EQ(m.GetBattleFacing(c.Condition, c.K), c.Facing) << c.Condition << " " << c.X;
  }
  // With the hero at 60 gone the rightmost one stands at 40, so X 50, which gave 0 above, now
  // gives 1.
  Hero(1).Present = 0;
  m.X = 50;
  EXPECT_EQ(m.GetBattleFacing(bcNormal, 0), 1);
  // The automatic layout is off, so SetupBattle turns this into bcPartyFirst and facing depends on
  // X again. The member at 100 is right of the remaining hero at 40; the two at 0 are not.
  BattleSetup.BattleCondition = bcPartySurrounds;
  AddMember(1, 0, 0, true);
  AddMember(1, 0, 0, false);
  Troop().SetupBattle(1);
  Troop().RefreshFacing();
  EXPECT_EQ(Troop().GetByIndex(0)->Facing, 1);
  EXPECT_EQ(Troop().GetByIndex(1)->Facing, 0);
  EXPECT_EQ(Troop().GetByIndex(2)->Facing, 0);
}

// An action's weight is its rating minus the best rating plus 10: 50 gives 10, 45 gives 5 and 40
// gives 0, which rules the third action out. Of 1500 choices about 1000 and 500 are expected, and
// the tolerance of 80 is over four standard deviations.
TEST_F(MonsterTest, WeightsKeepActionsWithinNineOfTheBest) {
  TQorMonsterItem& record = Monster(1);
  const int32_t ratings[] = {50, 45, 40};
  for (int i = 0; i < 3; ++i) {
    Act(record, i).Kind = akBasic;
    Act(record, i).BasicAction = i == 0 ? baDefend : i == 1 ? baObserve : baChargeUp;
    Act(record, i).Rating = ratings[i];
  }
  TQorgMonsterItem& m = Single(1);
  std::array<int, 3> counts{};
  for (int n = 0; n < 1500; ++n) {
    m.ChooseAction();
    ASSERT_EQ(m.Action.Kind, akBasic);
    // Using the difference as an index relies on baDefend, baObserve and baChargeUp being
    // consecutive values in that order.
    ++counts[m.Action.BasicAction - baDefend];
  }
  EXPECT_EQ(counts[2], 0);
  // Weights 10 and 5.
  EXPECT_NEAR(counts[0], 1000, 80);
  EXPECT_NEAR(counts[1], 500, 80);
}

// At first HP is at 100 percent and switch 4 is off, so neither action qualifies. Each is then
// enabled alone, which makes the choice certain despite the random draw. HP 150 of 500 is exactly
// 30 percent, so the upper bound of the range is inclusive.
TEST_F(MonsterTest, ConditionsDecideWhichActionsCount) {
  TQorMonsterItem& record = Monster(1);
  TQorMonsterActItem& low = Act(record, 0);
  low.Kind = akBasic;
  low.BasicAction = baSelfDestruct;
  low.ConditionType = 4; // own HP percent
  low.ConditionA = 0;
  low.ConditionB = 30;
  low.Rating = 9;
  TQorMonsterActItem& onSwitch = Act(record, 1);
  onSwitch.Kind = akTransform;
  onSwitch.TransformID = 2;
  onSwitch.ConditionType = 1;
  onSwitch.ConditionSwitch = 4;
  onSwitch.Rating = 9;
  // The switch ID is passed on to the chosen action only along with its flag. No switch-off flag
  // is set, so SwitchOffID is expected to be 0.
  onSwitch.SetSwitchOn = 1;
  onSwitch.SwitchOnID = 8;
  TQorgMonsterItem& m = Single(1);
  m.ChooseAction();
  EXPECT_EQ(m.Action.Kind, akNone); // nothing passes
  QorgSystem->SetSwitch(4, 1);
  m.ChooseAction();
  EXPECT_EQ(m.Action.Kind, akTransform);
  EXPECT_EQ(m.Action.TransformID, 2);
  EXPECT_EQ(m.Action.SwitchOnID, 8);
  EXPECT_EQ(m.Action.SwitchOffID, 0);
  QorgSystem->SetSwitch(4, 0);
  m.HP = 150; // 30 percent
  m.ChooseAction();
  EXPECT_EQ(m.Action.BasicAction, baSelfDestruct);
  EXPECT_EQ(m.Action.Target, atAllHeroes);
}

TEST_F(MonsterTest, SkillActionsNeedSPAndATarget) {
  TQorSkillItem& heal = *DBSkill->GetByID(1);
  heal.Scope = scpUser;
  heal.SPCost = 10;
  TQorSkillItem& fire = *DBSkill->GetByID(2);
  fire.Scope = scpOneEnemy;
  fire.SPCost = 600;
  TQorMonsterItem& record = Monster(1);
  Act(record, 0).Kind = akSkill;
  Act(record, 0).SkillID = 1;
  Act(record, 0).Rating = 5;
  Act(record, 1).Kind = akSkill;
  Act(record, 1).SkillID = 2;
  Act(record, 1).Rating = 5;
  TQorgMonsterItem& m = Single(1);
  // Fire costs too much; healing has nothing to heal.
  m.ChooseAction();
  EXPECT_EQ(m.Action.Kind, akNone);
  // HP is still full, so it is this effect on condition 1 that gives the skill a use and lets the
  // action qualify.
  heal.Affects[0] = 1;
  m.ChooseAction();
  EXPECT_EQ(m.Action.Kind, akSkill);
  EXPECT_EQ(m.Action.SkillID, 1);
  EXPECT_EQ(m.Action.Target, atOneMonster);
  EXPECT_EQ(m.Action.TargetIndex, 0);
  // Swapping the costs around the member's 500 SP leaves fire as the only affordable skill, so the
  // choice is certain again.
  fire.SPCost = 0;
  heal.SPCost = 600;
  m.ChooseAction();
  EXPECT_EQ(m.Action.SkillID, 2);
  EXPECT_EQ(m.Action.Target, atOneHero);
}

TEST_F(MonsterTest, ChargedOrConfusedMembersIgnoreTheirPatterns) {
  Act(Monster(1), 0).Kind = akBasic;
  Act(Monster(1), 0).BasicAction = baDefend;
  Act(Monster(1), 0).Rating = 5;
  TQorgMonsterItem& m = Single(1);
  // With the first hero down, index 1 is the only valid target. Twenty rounds make it unlikely
  // that a random pick including the fallen hero would go unnoticed.
  Hero(0).HP = 0;
  m.Charged = 1;
  for (int n = 0; n < 20; ++n) {
    m.ChooseAction();
    EXPECT_EQ(m.Action.BasicAction, baAttack);
    EXPECT_EQ(m.Action.Target, atOneHero);
    EXPECT_EQ(m.Action.TargetIndex, 1);
  }
  m.Charged = 0;
  DBStatus->GetByID(2)->Restriction = crAttackAlly;
  m.AddCondition(2);
  m.ChooseAction();
  EXPECT_EQ(m.Action.Target, atOneMonster);
  // This condition is added without removing the one before, so being unable to act has to win
  // over attacking an ally.
  DBStatus->GetByID(3)->Restriction = crCannotAct;
  m.AddCondition(3);
  m.ChooseAction();
  EXPECT_EQ(m.Action.Kind, akNone);
}

// The values are only cut down, never refilled: 400 HP becomes 100 and 300 SP becomes 200 under
// monster 2. Going back to monster 1, with a maximum of 500, leaves the 50 HP alone.
TEST_F(MonsterTest, TransformCutsHPAndSPToTheNewMaximum) {
  TQorgMonsterItem& m = Single(1);
  m.SP = 300;
  m.HP = 400;
  m.Transform(2);
  EXPECT_EQ(m.MonsterID, 2);
  EXPECT_EQ(m.SP, 200);
  EXPECT_EQ(m.HP, 100);
  EXPECT_EQ(m.FlashFrames, 20);
  EXPECT_EQ(m.FlashRed, 31);
  m.HP = 50;
  m.Transform(1);
  EXPECT_EQ(m.HP, 50);
}

TEST_F(MonsterTest, TroopTotals) {
  AddMember(1, 0, 0, false);
  AddMember(3, 0, 0, true);
  Troop().SetupBattle(1);
  EXPECT_EQ(Troop().CountAlive(), 1);
  EXPECT_EQ(Troop().GetAverageAgility(), 7); // the hidden member counts
  // Agilities 1 and 0 average 0.5, and the result must be 1, not 0.
  Monster(1).Agility = 1;
  EXPECT_EQ(Troop().GetAverageAgility(), 1);
  Troop().GetByIndex(0)->TurnCount = 3;
  Troop().ResetTurnCounters();
  EXPECT_EQ(Troop().GetByIndex(0)->TurnCount, 0);
  Troop().Clear();
  EXPECT_EQ(Troop().GetCount(), 0);
  EXPECT_EQ(Troop().TroopID, 0);
}

TEST_F(MonsterTest, MemberTimersAndVisibility) {
  TQorgMonsterItem& m = Single(1);
  m.HP = 0;
  EXPECT_FALSE(m.IsVisible());
  // HP is 0, so the running collapse is the only thing that keeps the member visible. It starts at
  // 36 and reads 35 after one Update.
  m.StartCollapse();
  m.SetBlink(2);
  m.PopupTimer = 3;
  const int32_t pose = m.PoseCounter;
  EXPECT_TRUE(m.IsVisible());
  m.Update();
  EXPECT_EQ(m.CollapseTimer, 35);
  EXPECT_EQ(m.BlinkTimer, 1);
  // The popup timer does not count down from 3 here: the first Update takes it to -1, where it
  // stays. The blink timer does count down and stops at 0.
  EXPECT_EQ(m.PopupTimer, -1);
  EXPECT_EQ(m.PoseCounter, pose + 1);
  m.Update();
  m.Update();
  EXPECT_EQ(m.BlinkTimer, 0);
  EXPECT_EQ(m.PopupTimer, -1);
  const int32_t order = m.GetDrawOrder();
  m.StartSelfDestruct();
  // The extra 1000 puts a self-destructing member later in the drawing order than its position
  // alone would.
  EXPECT_EQ(m.GetDrawOrder(), order + 1000);
}

TEST_F(MonsterTest, AnimationIdZeroIsAPauseWithTheAttackSound) {
  Single(1);
  // ID 0 needs no animation record. It still keeps AnimationRunning set for 20 ticks, and none of
  // them touches the screen flash.
  Troop().ShowAnimation(0, 0, 0);
  EXPECT_EQ(RunAnimation(), std::make_pair(20, 0));
}

// Twenty frames at two ticks each give 40 ticks, 39 of which write the flash. Target -2 is the one
// that also waits on timings; the record has none, so it ends on its first tick.
TEST_F(MonsterTest, AnimationsRunTwoTicksAFrame) {
  DBAnimation->Reset(1); // 20 empty frames, no timings
  Single(1);
  struct Case {
    int Target;
    int Ticks, Flashes;
  };
  // The whole screen also stops after the last timing.
  const Case cases[] = {{0, 40, 39}, {-1, 40, 39}, {-2, 1, 0}};
  for (const Case& c : cases) {
    Troop().ShowAnimation(1, 0, c.Target);
    EXPECT_EQ(RunAnimation(), std::make_pair(c.Ticks, c.Flashes)) << c.Target;
  }
}

// A 2 x 2 image whose top-left pixel is red, the rest transparent.
void PaintSheet(TVistrelSheet& sheet, int x) {
  // The column x of the top row is chosen by the caller, so two sheets painted at 0 and 1 can be
  // told apart on the board.
  sheet.SetSize(2, 2);
  sheet.SetPaletteEntry(1, 255, 0, 0);
  sheet.UpdatePalette();
  sheet.GetScanLine(0)[x] = 1;
}

// Pixels are returned as y times width plus x, so on a board 10 wide 44 means row 4, column 4.
std::vector<int> RedPixels(const TVistrelBoard& board) {
  std::vector<int> found;
  for (int y = 0; y < board.Height(); ++y)
    for (int x = 0; x < board.Width(); ++x)
      if (board.GetScanLine(y)[x] != 0) found.push_back(y * board.Width() + x);
  return found;
}

// The 2 x 2 image is centred on (5, 5) and so covers rows and columns 4 and 5. Facing 0 uses the
// normal sheet, with its pixel at 44; facing 1 uses the mirrored one, with its pixel at 45. A
// blink timer of 5 falls in a hidden phase and 10 in a shown one.
TEST_F(MonsterTest, DrawingPicksTheImageAndHides) {
  TQorgMonsterItem& m = Single(1);
  TVistrelBoard board;
  board.SetSize(10, 10);
  // Without an image the member is invisible.
  m.Draw(board);
  EXPECT_TRUE(RedPixels(board).empty());
  PaintSheet(*m.Sheet, 0);
  PaintSheet(*m.MirroredSheet, 1);
  m.X = 5;
  m.Y = 5;
  struct Case {
    int Facing, Blink;
    int32_t HP;
    bool Flying;
    std::vector<int> Red;
  };
  const Case cases[] = {
      {0, 0, 1, false, {44}},  {1, 0, 1, false, {45}}, {0, 5, 1, false, {}},
      {0, 10, 1, false, {44}}, {0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    board.Clear();
    m.Facing = c.Facing;
    m.BlinkTimer = c.Blink;
    m.HP = c.HP;
    m.Draw(board);
    EXPECT_EQ(RedPixels(board), c.Red) << c.Facing << " " << c.Blink << " " << c.HP;
  }
  // A collapsing member is drawn though it has no HP.
  board.Clear();
  m.HP = 0;
  m.BlinkTimer = 0;
  m.Facing = 0;
  m.StartCollapse();
  m.Draw(board);
  EXPECT_EQ(RedPixels(board), std::vector<int>{44});
  // Flying bobs by up to 4 pixels.
  Monster(1).Flying = 1;
  // At this count the bob is at its full 4 pixels downwards, which moves the pixel from row 4 to
  // row 8. The collapse started above is still running, so the member is drawn despite having no
  // HP.
  m.PoseCounter = 64;
  board.Clear();
  m.Draw(board);
  EXPECT_EQ(RedPixels(board), std::vector<int>{84});
}

// Collapse gives 7 per remaining tick, so 36 gives 252, and self-destruct gives 12, so 20 gives
// 240. When both run, collapse wins: 10 gives 70. A transparent monster is scaled by 160 out of
// 255, so 252 becomes 158. Both sheets get the value whichever way the member faces.
TEST_F(MonsterTest, OpacityFollowsTheFades) {
  TQorgMonsterItem& m = Single(1);
  PaintSheet(*m.Sheet, 0);
  TVistrelBoard board;
  board.SetSize(4, 4);
  struct Case {
    int32_t Collapse, SelfDestruct;
    bool Transparent;
    int Opacity;
  };
  const Case cases[] = {
      {0, 0, false, 255},  {36, 0, false, 252}, {10, 20, false, 70},
      {0, 20, false, 240}, {0, 0, true, 160},   {36, 0, true, 158},
  };
  for (const Case& c : cases) {
    m.CollapseTimer = c.Collapse;
    m.SelfDestructTimer = c.SelfDestruct;
    Monster(1).Transparent = c.Transparent ? 1 : 0;
    m.Draw(board);
    EXPECT_EQ(m.Sheet->Opacity, c.Opacity) << c.Collapse << " " << c.SelfDestruct;
    EXPECT_EQ(m.MirroredSheet->Opacity, c.Opacity);
  }
  // No Update runs before the drawing, so the flash is still at its starting strength of 16.
  m.StartFlash(31, 0, 0, 16, 10);
  m.Draw(board);
  EXPECT_EQ(m.Sheet->ColorControl1.FlashRed, 31);
  EXPECT_EQ(m.Sheet->ColorControl1.FlashStrength, 16);
}

TEST_F(MonsterTest, TheSurroundConditionTheTroopUsesIsWrittenBack) {
  struct Case {
    int Condition;
    bool AutoLayout;
    int Written;
  };
  // Surrounding needs the automatic layout and two heroes or two present monsters.
  const Case cases[] = {
      {bcPartySurrounds, false, bcPartyFirst},    {bcPartySurrounded, false, bcBackAttack},
      {bcPartySurrounds, true, bcPartySurrounds}, {bcPartySurrounded, true, bcPartySurrounded},
      {bcBackAttack, false, bcBackAttack},
  };
  AddMember(1, 60, 90, false);
  AddMember(1, 80, 90, false);
  for (const Case& c : cases) {
    // Only the battle-wide switch varies; this test leaves the group's own AutoLayout alone.
    DBBattle->AutoLayout = c.AutoLayout ? 1 : 0;
    BattleSetup.BattleCondition = c.Condition;
    Troop().SetupBattle(1);
    EXPECT_EQ(BattleSetup.BattleCondition, c.Written) << c.Condition << " " << c.AutoLayout;
  }
  // The damage rows read the written condition: a back attack favours the back row, which a
  // surrounded party never has.
  DBBattle->AutoLayout = 0;
  BattleSetup.BattleCondition = bcPartySurrounded;
  Troop().SetupBattle(1);
  TQorgPlayerItem& hero = Hero(0);
  hero.Row = brBack;
  TQorgMonsterItem& target = *Troop().GetByIndex(0);
  const int32_t favoured = hero.CalcAttackDamage(target);
  // Set after SetupBattle, so nothing replaces it. The back-row hero loses the back attack bonus,
  // and multiplying the plain damage by 125 percent must give the earlier figure.
  BattleSetup.BattleCondition = bcPartySurrounded;
  EXPECT_EQ(hero.CalcAttackDamage(target) * 125 / 100, favoured);
}

// The troop reaches the party, the system state and the screen directly; without one of them
// a rule names it instead of reading through nothing.
TEST_F(MonsterTest, BattleRulesWithoutTheirLinksNameThem) {
  TQorgMonsterItem& m = Single(1);
  PaintSheet(*m.Sheet, 0);
  TVistrelBoard board;
  board.SetSize(4, 4);
  // The addresses are kept before the links are cleared. Each link is put back before the next is
  // taken away, so a rule can only name the one that is missing.
  TQorgPartyInfo* party = &*QorgPartyInfo;
  TQorgScreen* screen = &*QorgScreen;
  TQorgSystem* system = &*QorgSystem;
  QorgPartyInfo = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Troop().RefreshFacing(); }, "QorgPartyInfo"));
  QorgPartyInfo = party;
  QorgScreen = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { m.Draw(board); }, "QorgScreen"));
  QorgScreen = screen;
  QorgSystem = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { m.AddCondition(2); }, "QorgSystem"));
  QorgSystem = system;
  // With the links restored the same calls must succeed, which shows that the missing link alone
  // caused the errors.
  m.Draw(board);
  Troop().RefreshFacing();
}

} // namespace
