#include "state/QGD_Unit.h"
#include "data/DataBaseObj.h"
#include "platform/Random.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"
#include "support/GameStateFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TFakeUnit : public TQorgUnitItem {
public:
  // The field defaults below are set before this body runs, and virtual calls made from it already
  // reach this class, so Clear works on a unit with valid stats.
  explicit TFakeUnit(bool hero = false) : TQorgUnitItem(1), Hero(hero) { Clear(); }
  std::string GetName() const override { return "fake"; }
  int32_t GetMaxHP() const override { return MaxHP; }
  int32_t GetMaxSP() const override { return MaxSP; }
  int32_t GetBaseAttack() const override { return Attack; }
  int32_t GetBaseDefense() const override { return Defense; }
  int32_t GetBaseSpirit() const override { return Spirit; }
  int32_t GetBaseAgility() const override { return Agility; }
  int32_t GetHandAgility() const override { return Agility; }
  // The same rank answers for each attribute, so a test sets one field and the rates are read from
  // that one column, Rate[2] by default.
  int32_t GetAttributeRank(int32_t) const override { return Rank; }
  int32_t GetConditionRank(int32_t) const override { return 2; }
  double GetCriticalChance() const override { return 0; }
  int32_t GetHitRate() const override { return 90; }
  bool IsSameSide(const TQorgUnitItem& other) const override { return other.IsHero() == Hero; }
  bool IsHero() const override { return Hero; }
  bool IsMonster() const override { return !Hero; }
  // The default WeaponAttribute of 0 matches none of the attribute ids the tests use, which begin
  // at 1, so a weapon carries no attribute until a test names one.
  bool WeaponHasAttribute(int32_t a) const override { return a == WeaponAttribute; }
  bool HalvesSPCost() const override { return HalfCost; }
  // Counts the calls and leaves Action alone, so a test can tell that a choice was asked for
  // without the action changing.
  void ChooseAction() override { ++Choices; }

  bool Hero;
  // The expected results are worked from these numbers. With a MaxSP of 100, for instance, a
  // percentage cost equals the same number of points.
  int32_t MaxHP = 500, MaxSP = 100;
  int32_t Attack = 100, Defense = 60, Spirit = 40, Agility = 30;
  int32_t Rank = 2;
  int32_t WeaponAttribute = 0;
  bool HalfCost = false;
  int Choices = 0;
};

class UnitTest : public TGameStateTest {
protected:
  // The tables are sized after EmptyDataBase, and the unit is built last because its condition
  // counters take their size from the condition table. BattleSetup is a global that outlives a
  // test, so it is put back to its defaults here. HP 200 of 500 and SP 50 of 100 leave room to see
  // both gains and losses.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    DBStatus->Reset(6);
    DBAttrib->Reset(3);
    DBSkill->Reset(2);
    BattleSetup = TBattleSetup();
    Built = std::make_unique<TFakeUnit>();
    Unit().HP = 200;
    Unit().SP = 50;
  }
  // These return references into the live database records, so a change made through them takes
  // effect at the unit's next query, even for a condition it already has.
  TQorStatusItem& Condition(int id) { return *DBStatus->GetByID(id); }
  TQorAttribItem& Attribute(int id) { return *DBAttrib->GetByID(id); }
  TQorSkillItem& Skill(int id) { return *DBSkill->GetByID(id); }

  // The unit the tests work on, built once the state is there.
  TFakeUnit& Unit() { return *Built; }
  std::unique_ptr<TFakeUnit> Built;
};

TEST_F(UnitTest, ActionResetAndClear) {
  TQorgUnitActItem action;
  action.Kind = akSkill;
  action.SkillID = 4;
  action.TargetIndex = 2;
  action.Reset();
  EXPECT_EQ(action.Kind, akNone);
  EXPECT_EQ(action.SkillID, 0);
  EXPECT_EQ(action.TargetIndex, 0);

  // Each field is first moved off its cleared value. JobOverride goes back to -1 rather than 0,
  // and the condition counters become an empty list that later calls grow again.
  Unit().Present = 0;
  Unit().JobOverride = 3;
  Unit().AttackBonus = 5;
  Unit().AddCondition(2);
  Unit().Clear();
  EXPECT_EQ(Unit().Present, 1);
  EXPECT_EQ(Unit().JobOverride, -1);
  EXPECT_EQ(Unit().AttackBonus, 0);
  EXPECT_TRUE(Unit().ConditionTurns.empty());
}

TEST_F(UnitTest, ConditionCountersGrowAndIgnoreOutOfRange) {
  EXPECT_EQ(Unit().GetConditionTurns(0), 0);
  // Even the read of id 0, which is no condition, has grown the emptied list to the table's six
  // entries.
  EXPECT_EQ(Unit().ConditionTurns.size(), 6u);
  Unit().SetConditionTurns(7, 3);
  Unit().SetConditionTurns(-1, 3);
  EXPECT_EQ(Unit().GetConditionTurns(7), 0);
  Unit().SetConditionTurns(6, 3);
  EXPECT_EQ(Unit().GetConditionTurns(6), 3);
  // Enlarging the table makes the list grow at the next access, from six entries to eight, and the
  // counter already stored for condition 6 must survive that.
  DBStatus->Reset(8);
  EXPECT_EQ(Unit().GetConditionTurns(6), 3);
  EXPECT_EQ(Unit().ConditionTurns.size(), 8u);
}

// A condition goes when its priority is ten or more below the highest one present. With 50 on top,
// 20 is 30 below and does not stay, while 41 is only 9 below and does.
TEST_F(UnitTest, InflictingRemovesConditionsTenBelowTheTop) {
  Condition(2).Priority = 50;
  Condition(3).Priority = 20;
  Condition(4).Priority = 41;
  Unit().AddCondition(2);
  Unit().AddCondition(3);
  EXPECT_EQ(Unit().GetConditionTurns(3), 0);
  Unit().AddCondition(4);
  EXPECT_EQ(Unit().GetConditionTurns(4), 1);
  EXPECT_EQ(Unit().GetConditionTurns(2), 1);
  // Death (priority 100) removes both.
  Unit().AddCondition(1);
  EXPECT_EQ(Unit().HP, 0);
  EXPECT_EQ(Unit().GetConditionTurns(2), 0);
  EXPECT_EQ(Unit().GetConditionTurns(4), 0);
  // Lifting condition 1 has to leave the unit with at least 1 HP, or it would still count as dead.
  Unit().RemoveCondition(1);
  EXPECT_EQ(Unit().HP, 1);
}

TEST_F(UnitTest, TopConditionsByPriorityTiesToHigherId) {
  Condition(2).Priority = 60;
  Condition(3).Priority = 55;
  Condition(5).Priority = 60;
  Condition(5).Name = "Poison";
  Condition(5).Color = 3;
  EXPECT_EQ(Unit().GetTopCondition(), 0);
  EXPECT_EQ(Unit().GetConditionColor(), 0);
  EXPECT_EQ(Unit().GetConditionName(), DBVocabulary->GetTerm(vtNormalCondition));
  for (int id : {2, 3, 5}) Unit().SetConditionTurns(id, 1);
  EXPECT_EQ(Unit().GetTopCondition(), 5);
  EXPECT_EQ(Unit().GetConditionName(), "Poison");
  EXPECT_EQ(Unit().GetConditionColor(), 3);
  Unit().UpdateTopConditions();
  // Conditions 5 and 2 share priority 60, so the higher id comes first, then 3 with 55. Unused
  // places of the five are filled with 0.
  EXPECT_EQ(Unit().TopConditions, (std::array<int32_t, 5>{5, 2, 3, 0, 0}));
}

// Outside battle these side effects are not under test, so the scene is set first. A restriction
// that forces an attack asks for a new choice, and one that forbids acting clears the action.
TEST_F(UnitTest, AddConditionInBattleUpdatesActionAndPose) {
  QorgSystem->Scene = scBattle;
  Condition(2).Restriction = crAttackOpponent;
  Condition(3).Restriction = crCannotAct;
  Unit().Action.Kind = akBasic;
  Unit().Charged = 1;
  Unit().AddCondition(2);
  EXPECT_EQ(Unit().Pose, ConditionPose);
  EXPECT_EQ(Unit().Charged, 0);
  EXPECT_EQ(Unit().Choices, 1);
  EXPECT_EQ(Unit().Action.Kind, akBasic);
  Unit().RemoveCondition(2);
  EXPECT_EQ(Unit().Action.Kind, akNone);

  Unit().Action.Kind = akBasic;
  Unit().AddCondition(3);
  EXPECT_EQ(Unit().Action.Kind, akNone);
  EXPECT_FALSE(Unit().CanAct());
  EXPECT_TRUE(Unit().IsIncapacitated());
  // A unit counts as incapacitated when the condition that stops it has no chance to wear off.
  // With a recovery chance of 10 it may act again, so it no longer counts.
  Condition(3).RecoveryChance = 10;
  EXPECT_FALSE(Unit().IsIncapacitated());

  // Bonus, gauge and attribute shift are given values first, so that death can be seen to wipe
  // them.
  Unit().AttackBonus = 7;
  Unit().Gauge = 1000;
  Unit().IncAttributeRank(1);
  Unit().AddCondition(1);
  EXPECT_EQ(Unit().Pose, DeadPose);
  EXPECT_EQ(Unit().AttackBonus, 0);
  EXPECT_EQ(Unit().Gauge, 0);
  EXPECT_EQ(Unit().GetAttributeShift(1), 0);
}

TEST_F(UnitTest, HPChanges) {
  // The return value is the real change, 200 to 500 being 300, while the popup shows the full 400
  // asked for.
  EXPECT_EQ(Unit().GainHP(400), 300);
  EXPECT_EQ(Unit().HP, 500);
  EXPECT_EQ(Unit().PopupValue, 400);
  EXPECT_EQ(Unit().PopupColor, 9);
  EXPECT_EQ(Unit().PopupTimer, 131);

  // With false as second argument the loss stops at 1 HP, so 500 loses 499 of the 900. With true
  // the last point goes too, and condition 1 is inflicted.
  EXPECT_EQ(Unit().LoseHP(900, false), 499);
  EXPECT_EQ(Unit().HP, 1);
  EXPECT_EQ(Unit().PopupTimer, 127);

  EXPECT_EQ(Unit().LoseHP(5, true), 1);
  EXPECT_EQ(Unit().GetConditionTurns(1), 1);
  Unit().PopupTimer = 0;
  // A unit at 0 HP can't be healed by GainHP: the call returns 0 and starts no popup, which is why
  // the timer is zeroed first.
  EXPECT_EQ(Unit().GainHP(50), 0);
  EXPECT_EQ(Unit().PopupTimer, 0);
  EXPECT_EQ(Unit().HP, 0);
  EXPECT_EQ(Unit().GetHPColor(), 5);

  Unit().HP = 30;
  // DeductHP differs in its popup: held at 1 HP it shows the 29 really lost, but when allowed to
  // kill it shows the full 100, not the 30 that were left.
  Unit().DeductHP(100, false);
  EXPECT_EQ(Unit().HP, 1);
  EXPECT_EQ(Unit().PopupValue, 29);
  Unit().HP = 30;
  Unit().DeductHP(100, true);
  EXPECT_EQ(Unit().HP, 0);
  EXPECT_EQ(Unit().PopupValue, 100);

  Unit().HP = 30;
  EXPECT_EQ(Unit().LoseHPNonFatal(100), 29);
  EXPECT_EQ(Unit().HP, 1);
  Unit().PopupTimer = 0;
  // At 1 HP there is nothing left to take, so the result is 0 and the popup timer stays untouched.
  EXPECT_EQ(Unit().LoseHPNonFatal(100), 0);
  EXPECT_EQ(Unit().PopupTimer, 0);
}

TEST_F(UnitTest, SPChangesAndColours) {
  // SP, unlike HP, can still be gained at 0 HP. From 50 the gain of 80 stops at the maximum of 100
  // and returns 50.
  Unit().HP = 0;
  EXPECT_EQ(Unit().GainSP(80), 50);
  EXPECT_EQ(Unit().LoseSP(130), 100);
  EXPECT_EQ(Unit().SP, 0);
  EXPECT_EQ(Unit().GetSPColor(), 4);
  // The warning colour 4 applies up to a quarter of the maximum: 125 of 500 HP has it, while 126
  // HP and 26 of 100 SP do not. A unit whose maximum SP is 0 keeps the normal colour.
  Unit().SP = 26;
  EXPECT_EQ(Unit().GetSPColor(), 0);
  Unit().MaxSP = 0;
  Unit().SP = 0;
  EXPECT_EQ(Unit().GetSPColor(), 0);
  Unit().HP = 125;
  EXPECT_EQ(Unit().GetHPColor(), 4);
  Unit().HP = 126;
  EXPECT_EQ(Unit().GetHPColor(), 0);
}

// A bonus may at most double the base stat or halve it, and the return value is the change made.
// Attack 100 takes +100 of the 150, then falls to -50, a change of -150. Agility 30 can lose only
// 15. Stat number 1 has no bonus, so it returns 0.
TEST_F(UnitTest, BattleBonusesClampToTheBase) {
  EXPECT_EQ(Unit().ChangeBattleBonus(2, 150), 100);
  EXPECT_EQ(Unit().ChangeBattleBonus(2, -500), -150);
  EXPECT_EQ(Unit().AttackBonus, -50);
  EXPECT_EQ(Unit().ReduceBattleBonus(3, 10), 10);
  EXPECT_EQ(Unit().DefenseBonus, -10);
  EXPECT_EQ(Unit().ChangeBattleBonus(1, 10), 0);
  EXPECT_EQ(Unit().ChangeBattleBonus(5, -100), -15);
  EXPECT_EQ(Unit().GetAgility(), 15);
}

TEST_F(UnitTest, StatConditionRules) {
  Condition(2).AffectsAttack = 1;
  Condition(2).AffectsSpirit = 1;
  Condition(2).StatEffect = 1;
  Condition(3).AffectsAttack = 1;
  Condition(3).AffectsSpirit = 1;
  Condition(3).StatEffect = 0;
  Unit().SetConditionTurns(3, 1);
  EXPECT_EQ(Unit().GetAttack(), 50);
  EXPECT_EQ(Unit().GetSpirit(), 20);
  Unit().SetConditionTurns(2, 1);
  // With a halving and a doubling condition together, attack cancels out to 100, but for spirit
  // the doubling wins: 40 becomes 80.
  EXPECT_EQ(Unit().GetAttack(), 100);
  EXPECT_EQ(Unit().GetSpirit(), 80);
  Unit().SetConditionTurns(3, 0);
  Unit().Attack = 20000;
  // The stat is capped at 9999 before the doubling, so 20000 gives 19998. At the other end the
  // result never drops below 1, even when halved.
  EXPECT_EQ(Unit().GetAttack(), 19998);
  Unit().SetConditionTurns(2, 0);
  Unit().SetConditionTurns(3, 1);
  Unit().Attack = -5;
  EXPECT_EQ(Unit().GetAttack(), 1);
}

// A shift moves a rank by one step at most in a direction, and not past the ends 0 and 4. From 4
// it can't rise, falls once to 3, then refuses. Attribute 4 is refused because the table holds
// three.
TEST_F(UnitTest, AttributeShifts) {
  Unit().Rank = 4;
  EXPECT_FALSE(Unit().IncAttributeRank(1));
  EXPECT_TRUE(Unit().DecAttributeRank(1));
  EXPECT_FALSE(Unit().DecAttributeRank(1));
  EXPECT_EQ(Unit().GetEffectiveAttributeRank(1), 3);
  EXPECT_EQ(Unit().AttributeShifts[0], 0);
  EXPECT_FALSE(Unit().DecAttributeRank(4));
  Unit().Rank = 0;
  EXPECT_FALSE(Unit().DecAttributeRank(2));
  EXPECT_TRUE(Unit().IncAttributeRank(2));
  EXPECT_FALSE(Unit().IncAttributeRank(2));
  EXPECT_EQ(Unit().GetEffectiveAttributeRank(2), 1);
}

TEST_F(UnitTest, AttackDamageRowsAndAttributes) {
  TFakeUnit target;
  target.Defense = 36;
  // 100 / 2 - 36 / 4 = 41.
  EXPECT_EQ(Unit().CalcAttackDamage(target), 41);
  TFakeUnit weak;
  weak.Attack = 10;
  target.Defense = 50;
  // 10 / 2 - 50 / 4 is negative, so the damage is held at 0.
  EXPECT_EQ(weak.CalcAttackDamage(target), 0);

  TFakeUnit hero(true);
  TFakeUnit heroTarget(true);
  heroTarget.Defense = 36;
  // From 41, an attacker in front gains a quarter (51) and a target behind then loses a quarter
  // (38). A back attack swaps the rows' meaning, so attacker row 1 and target row 0 give 38. In
  // bcPartySurrounds both changes apply to rows 1 and 0, while bcPartySurrounded applies neither
  // to rows 0 and 1.
  struct Case {
    TBattleCondition condition;
    int32_t row, targetRow, damage;
  } cases[] = {
      {bcNormal, 0, 0, 51},          {bcNormal, 0, 1, 38},     {bcPartyFirst, 1, 0, 41},
      {bcBackAttack, 1, 0, 38},      {bcBackAttack, 0, 1, 41}, {bcPartySurrounds, 1, 0, 38},
      {bcPartySurrounded, 0, 1, 41},
  };
  for (const Case& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    hero.Row = c.row;
    heroTarget.Row = c.targetRow;
    EXPECT_EQ(hero.CalcAttackDamage(heroTarget), c.damage) << int(c.condition);
  }

  BattleSetup.BattleCondition = bcPartySurrounded;
  Attribute(1).Kind = 0;
  Attribute(1).Rate[2] = 200;
  Attribute(2).Kind = 1;
  Attribute(2).Rate[2] = -100;
  Unit().WeaponAttribute = 1;
  target.Defense = 36;
  EXPECT_EQ(Unit().CalcAttackDamage(target), 82);
  struct TwoAttributes : TFakeUnit {
    bool WeaponHasAttribute(int32_t a) const override { return a == 1 || a == 2; }
  } both;
  // Rates of the two kinds multiply while both are positive: 200% and 50% give 41 again. With a
  // negative one the lower rate counts alone, so 200 and -100 give -41 and not -82.
  EXPECT_EQ(both.CalcAttackDamage(target), -41);
  Attribute(2).Rate[2] = 50;
  EXPECT_EQ(both.CalcAttackDamage(target), 41);
}

TEST_F(UnitTest, SkillEffect) {
  TQorSkillItem& s = Skill(1);
  s.BasePower = 30;
  s.PhysicalRate = 4;
  s.MagicalRate = 8;
  s.Variance = 0;
  s.Scope = scpOneEnemy;
  TFakeUnit target;
  target.Defense = 50;
  target.Spirit = 25;
  // 30 + 100*4/20 + 40*8/40 = 58; - 50*4/40 - 25*8/80 = 58 - 5 - 2 = 51.
  EXPECT_EQ(Unit().CalcSkillEffect(1, target), 51);
  s.IgnoresDefense = 1;
  EXPECT_EQ(Unit().CalcSkillEffect(1, target), 58);
  s.IgnoresDefense = 0;
  // On an ally the target's defense and spirit are not subtracted, just as with IgnoresDefense, so
  // the full 58 remains. A total below zero is held at 0.
  s.Scope = scpOneAlly;
  EXPECT_EQ(Unit().CalcSkillEffect(1, target), 58);
  s.BasePower = -500;
  EXPECT_EQ(Unit().CalcSkillEffect(1, target), 0);

  s.BasePower = 30;
  s.Variance = 5;
  // A fixed seed makes the 200 draws the same in each run. The scope is still an ally, so the
  // spread lies around 58.
  RandSeed(7);
  // h = 58 * 5 / 10 = 29: 58 - 14 .. 58 + 15.
  for (int i = 0; i < 200; ++i) {
    const int32_t p = Unit().CalcSkillEffect(1, target);
    EXPECT_GE(p, 44);
    EXPECT_LE(p, 73);
  }
}

TEST_F(UnitTest, TheSkillCostAFixedOneHalvedUpwardAShareHalvedDown) {
  // Halving 5 points gives 3, while halving 15 percent of 100 SP gives 7. A share above 100
  // percent isn't capped, so 150 costs more than the unit can hold.
  struct TCase {
    int32_t CostIsPercent, Cost;
    bool Halves;
    int32_t Expected;
  } cases[] = {{0, 5, false, 5}, {0, 5, true, 3},      {1, 15, false, 15},
               {1, 15, true, 7}, {1, 150, false, 150}, {0, 0, true, 0}};
  TQorSkillItem& s = Skill(1);
  for (const TCase& c : cases) {
    s.CostIsPercent = c.CostIsPercent;
    (c.CostIsPercent != 0 ? s.CostPercent : s.SPCost) = c.Cost;
    Unit().HalfCost = c.Halves;
    EXPECT_EQ(Unit().GetSkillCost(1), c.Expected) << c.Cost << (c.Halves ? " halved" : "");
  }
}

TEST_F(UnitTest, SkillCostAndSeals) {
  QorgSystem->Scene = scBattle;
  TQorSkillItem& s = Skill(1);
  s.SPCost = 5;
  Unit().SP = 4;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  Unit().HalfCost = true;
  Unit().SP = 3;
  EXPECT_TRUE(Unit().CanUseSkill(1));
  Unit().SP = 2;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  s.CostIsPercent = 1;
  s.CostPercent = 5; // 5 of max SP 100, halved to 2
  EXPECT_TRUE(Unit().CanUseSkill(1));
  Unit().SP = 1;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  EXPECT_FALSE(Unit().CanUseSkill(0));

  // SP is raised well above the cost so that the seal alone decides. A skill is sealed when its
  // rate reaches the seal's level: 3 against 3 is blocked, 3 against 4 is not.
  Unit().SP = 50;
  s.PhysicalRate = 3;
  Condition(2).PhysicalSeal = 1;
  Condition(2).PhysicalSealLevel = 3;
  Unit().SetConditionTurns(2, 1);
  EXPECT_FALSE(Unit().CanUseSkill(1));
  Condition(2).PhysicalSealLevel = 4;
  EXPECT_TRUE(Unit().CanUseSkill(1));

  // A hero needs its weapon to carry the skill's physical attributes.
  TFakeUnit hero(true);
  hero.SP = 50;
  Attribute(1).Kind = 0;
  s.SetAttributeCount(1);
  // Byte 0 stands for attribute 1, as the ids begin at 1. Teleporting is refused in battle even
  // when cost and weapon would allow the skill.
  s.Attributes.Bytes[0] = 1;
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.WeaponAttribute = 1;
  EXPECT_TRUE(hero.CanUseSkill(1));
  s.Kind = sknTeleport;
  EXPECT_FALSE(hero.CanUseSkill(1));
}

TEST_F(UnitTest, SkillUseInTheMenu) {
  QorgSystem->Scene = scMenu;
  TQorSkillItem& s = Skill(1);
  s.Kind = sknTeleport;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  QorgSystem->TeleportAllowed = 1;
  // Teleport needs its permission and a stored destination, and escape needs its permission and an
  // escape point whose map is not 0.
  QorgTeleport->SetDestination(4, 1, 1, false, 0);
  EXPECT_TRUE(Unit().CanUseSkill(1));
  s.Kind = sknEscape;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  QorgSystem->EscapeAllowed = 1;
  QorgTeleport->GetEscapePoint()->DestMapId = 3;
  EXPECT_TRUE(Unit().CanUseSkill(1));
  s.Kind = sknSwitch;
  s.UsableOnMap = 0;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  s.Kind = sknNormal;
  s.Scope = scpOneAlly;
  s.Affects = {};
  EXPECT_FALSE(Unit().CanUseSkill(1));
  s.SetConditionCount(3);
  // Byte 2 is condition 3. Its Persistence of 1 makes curing it useful outside battle, so a skill
  // that otherwise affects nothing becomes usable in the menu, though not in the field scene or on
  // enemies.
  s.Conditions.Bytes[2] = 1;
  Condition(3).Persistence = 1;
  EXPECT_TRUE(Unit().CanUseSkill(1));
  s.Scope = scpAllEnemies;
  EXPECT_FALSE(Unit().CanUseSkill(1));
  QorgSystem->Scene = scField;
  s.Scope = scpOneAlly;
  EXPECT_FALSE(Unit().CanUseSkill(1));
}

TEST_F(UnitTest, SkillEffectiveness) {
  TQorSkillItem& s = Skill(1);
  s.Scope = scpOneAlly;
  s.Affects = {};
  EXPECT_FALSE(Unit().IsSkillEffective(1));
  s.Affects[4] = 1;
  EXPECT_TRUE(Unit().IsSkillEffective(1));
  s.Affects = {};
  s.SetConditionCount(2);
  s.Conditions.Bytes[1] = 1;
  EXPECT_FALSE(Unit().IsSkillEffective(1));
  Unit().SetConditionTurns(2, 1);
  EXPECT_TRUE(Unit().IsSkillEffective(1));
  // At 0 HP curing condition 2 no longer helps, though its counter is still set. The skill works
  // again once it also cures condition 1, byte 0, and that follows from the HP, as no counter for
  // condition 1 was set.
  Unit().HP = 0;
  EXPECT_FALSE(Unit().IsSkillEffective(1));
  s.Conditions.Bytes[0] = 1;
  EXPECT_TRUE(Unit().IsSkillEffective(1));
  s.Scope = scpOneEnemy;
  EXPECT_FALSE(Unit().IsSkillEffective(1));
  s.Kind = sknSwitch;
  EXPECT_TRUE(Unit().IsSkillEffective(1));
}

TEST_F(UnitTest, ConditionQueriesAndBattleEnd) {
  Condition(2).HitRateLimit = 60;
  Condition(3).HitRateLimit = 80;
  Condition(3).Reflect = 1;
  Condition(4).Persistence = 1;
  Condition(5).Persistence = 1;
  Condition(5).RecoveryChance = 20;
  EXPECT_EQ(Unit().GetHitRateLimit(), 100);
  for (int id : {2, 3, 4, 5}) Unit().SetConditionTurns(id, 2);
  // The lowest limit among the active conditions counts, here 60 rather than 80.
  EXPECT_EQ(Unit().GetHitRateLimit(), 60);
  EXPECT_TRUE(Unit().HasReflect());
  EXPECT_FALSE(Unit().EvadesAllAttacks());
  EXPECT_FALSE(Unit().IsEquipmentLocked());
  Unit().DefenseBonus = 4;
  Unit().ActionState = 2;
  // Condition 4 stays with its two turns because it persists and has no recovery chance. Condition
  // 5 persists as well, but its chance of 20 makes it end with the battle.
  Unit().ResetAfterBattle();
  EXPECT_EQ(Unit().GetConditionTurns(2), 0);
  EXPECT_EQ(Unit().GetConditionTurns(3), 0);
  EXPECT_EQ(Unit().GetConditionTurns(4), 2);
  EXPECT_EQ(Unit().GetConditionTurns(5), 0);
  EXPECT_EQ(Unit().DefenseBonus, 0);
  EXPECT_EQ(Unit().ActionState, 0);
  Unit().RecoverAll();
  EXPECT_EQ(Unit().GetConditionTurns(4), 0);
  EXPECT_EQ(Unit().HP, 500);
  EXPECT_EQ(Unit().SP, 100);
  Unit().Present = 0;
  EXPECT_FALSE(Unit().IsAlive());
}

// Turns match from b onward in steps of a, so 2 and 4 give 4, 6, 8 but not 2. A step of 0 matches
// turn b alone and must be handled apart, since a remainder by 0 is undefined.
TEST_F(UnitTest, TurnMatching) {
  struct Case {
    int32_t a, b;
    std::vector<int32_t> matching;
  } cases[] = {{3, 1, {1, 4, 7}}, {0, 2, {2}}, {2, 4, {4, 6, 8}}};
  for (const Case& c : cases) {
    std::vector<int32_t> got;
    for (int32_t turn = 0; turn <= 8; ++turn) {
      Unit().TurnCount = turn;
      if (Unit().IsTurnMatching(c.a, c.b)) got.push_back(turn);
    }
    EXPECT_EQ(got, c.matching) << c.a << "," << c.b;
  }
}

TEST_F(UnitTest, FlashShakeAndMirror) {
  Unit().StartFlash(31, 10, 5, 20, 3);
  Unit().UpdateEffects();
  EXPECT_EQ(Unit().FlashFrames, 2);
  // The strength falls evenly over the flash's length: after one of three frames a third of 20 is
  // gone.
  EXPECT_DOUBLE_EQ(Unit().FlashStrength, 20.0 - 20.0 / 3);
  Unit().StartShake(4, 5, 2);
  Unit().UpdateEffects();
  EXPECT_EQ(Unit().ShakeFrames, 1);
  EXPECT_LE(std::abs(Unit().ShakeOffsetX), 6);
  // Two more updates run past the shake's two frames, after which the offset must be back at 0 so
  // the unit doesn't stay displaced.
  Unit().UpdateEffects();
  Unit().UpdateEffects();
  EXPECT_EQ(Unit().ShakeOffsetX, 0);

  Unit().Facing = 1;
  DBSystem->MirrorAnimations = 0;
  EXPECT_EQ(Unit().GetAnimationMirror(true), 0);
  DBSystem->MirrorAnimations = 1;
  EXPECT_EQ(Unit().GetAnimationMirror(true), 1);
  EXPECT_EQ(Unit().GetAnimationMirror(false), 0);
}

TEST_F(UnitTest, PopupShowsWhileTheTimerIsLow) {
  Unit().PopupSheet.SetPaletteEntry(7, 255, 255, 255);
  Unit().PopupSheet.UpdatePalette();
  Unit().ShowPopupText("x");
  EXPECT_EQ(Unit().PopupTimer, 223);
  // A marker pixel in the sheet's corner, set after the text so that drawing the text can't
  // replace it. The sheet is drawn 18 pixels left of the unit: 40 + 2 - 18 is column 24, and row
  // 31 is 30 + 1.
  Unit().PopupSheet.GetScanLine(0)[0] = 7;
  Unit().X = 40;
  Unit().Y = 30;
  TVistrelBoard board;
  board.SetSize(100, 60);
  Unit().DrawPopup(board, 2, 1);
  EXPECT_EQ(board.GetScanLine(31 - 0)[24], 0);
  // Timer 64 is a quarter turn: the text stands 8 pixels up.
  Unit().PopupTimer = 64;
  Unit().DrawPopup(board, 2, 1);
  EXPECT_NE(board.GetScanLine(31 - 8)[24], 0);
  // The marker from the previous draw would still be at row 23, so the board is cleared before
  // testing that a timer of 0 draws nothing there.
  board.Clear();
  Unit().PopupTimer = 0;
  Unit().DrawPopup(board, 2, 1);
  EXPECT_EQ(board.GetScanLine(23)[24], 0);
}

} // namespace
