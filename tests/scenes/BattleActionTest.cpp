/*
 * Follows battlers' actions from the queue to their effect: the checks before a start, the attack
 * formula, misses, retargeting, motion, turn conditions and message lines. DrawAttack predicts an
 * attack by seeding the generator and repeating its draws; the test then seeds it again with the
 * same number and runs the real attack. ExecuteAction's result tells whether the action may leave
 * the queue (true) or must wait (false). Action states are 0 for idle, 1 for queued and 2 for
 * running. Stone is often set on a target to rule out a miss.
 */
#include "scenes/BattleActionSupport.h"

#include "data/QD_Battle.h"
#include "data/QD_Vocabulary.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using BattleActionAttackTest = TBattleActionTest;

// What the seeded generator makes of a normal attack: the miss test, the critical test and the
// spread of the damage d, in the order the attack draws them.
struct TAttackDraws {
  // On a miss the other two keep their defaults, as nothing more is drawn.
  bool Miss = false;
  bool Critical = false;
  int32_t Damage = 0;
};

// Chances are percentages compared in hundredths: 7.5 means 750 in 10000. A critical hit outranks
// a charge, so both together give d * 3 and not d * 6. For d = 75 the spread is 75 * 4 / 10 = 30
// and the damage 75 + (0 to 30) - 15, that is 60 to 90. The calls to R must match the attack's in
// order and number, or the prediction drifts from the real blow.
TAttackDraws DrawAttack(uint32_t seed, double miss, double critical, int32_t d, bool charged) {
  RandSeed(seed);
  TAttackDraws out;
  out.Miss = R(10000) < miss * 100;
  if (out.Miss) return out;
  out.Critical = R(10000) < critical * 100;
  d = out.Critical ? d * 3 : charged ? d * 2 : d;
  // A base of 0 takes no draw and stays 0. For d = 1 the spread 4 / 10 = 0 is lifted to 1, which
  // gives 1 or 2.
  if (d >= 1) {
    const int32_t spread = std::max(1, d * 4 / 10);
    d = d + R(spread + 1) - spread / 2;
  }
  out.Damage = d;
  return out;
}

TEST_F(BattleActionAttackTest, AMonstersAttackOnAHeroFollowsTheDamageFormula) {
  struct TCase {
    const char* Name;
    int32_t Attack, Defense; // the monster's attack, the hero's defense
    int32_t Row, Condition;
    bool Charged, Critical, Defends, StrongDefense;
    int32_t Base; // worked by hand: attack / 2 - defense / 4, then the row factor
    double Miss;  // hit rate 90, equal agility: 10 %; the sheltered row adds 25
  };
  // 200 / 2 - 100 / 4 = 75, and a sheltered row takes 75 * 75 / 100 = 56. In the last case 10 / 2
  // - 50 / 4 = 5 - 12 is below zero and becomes 0. Charge, critical hit and defending leave the
  // base at 75 because they are worked in later, by DrawAttack and by the halving below.
  const TCase cases[] = {
      {"front row", 200, 100, brFront, bcNormal, false, false, false, false, 75, 10},
      {"back row takes 75 %", 200, 100, brBack, bcNormal, false, false, false, false, 56, 35},
      {"back attack: the back row is exposed", 200, 100, brBack, bcBackAttack, false, false, false,
       false, 75, 10},
      {"back attack: the front row is sheltered", 200, 100, brFront, bcBackAttack, false, false,
       false, false, 56, 35},
      {"surrounding: every row is sheltered", 200, 100, brFront, bcPartySurrounds, false, false,
       false, false, 56, 35},
      {"surrounded: no row is sheltered", 200, 100, brBack, bcPartySurrounded, false, false, false,
       false, 75, 10},
      {"a charge doubles", 200, 100, brFront, bcNormal, true, false, false, false, 75, 10},
      {"a critical hit triples and uses up the charge", 200, 100, brFront, bcNormal, true, true,
       false, false, 75, 10},
      {"defending halves", 200, 100, brFront, bcNormal, false, false, true, false, 75, 10},
      {"strong defense quarters", 200, 100, brFront, bcNormal, false, false, true, true, 75, 10},
      {"no minimum of 1", 10, 50, brFront, bcNormal, false, false, false, false, 0, 10},
  };
  for (const TCase& c : cases) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(c.Name) + ", seed " + std::to_string(seed));
      // Everything a case depends on is written anew for each seed, as the last blow may have
      // changed HP, pose and charge.
      MonsterRecord(1).Attack = c.Attack;
      MonsterRecord(1).CriticalHits = c.Critical ? 1 : 0;
      // A rate of 1 with critical hits switched on makes every blow that lands critical, hence the
      // 100 handed to DrawAttack.
      MonsterRecord(1).CriticalRate = 1;
      SetHeroStat(1, skDefense, c.Defense);
      QorgPlayer->GetByID(1)->StrongDefense = c.StrongDefense ? 1 : 0;
      BattleSetup.BattleCondition = c.Condition;
      TQorgMonsterItem& monster = Monster(0);
      TQorgPlayerItem& hero = Hero(0);
      hero.HP = 500;
      hero.Pose = 0;
      hero.Row = c.Row;
      hero.Action.Reset();
      if (c.Defends) {
        hero.Action.Kind = akBasic;
        hero.Action.BasicAction = baDefend;
      }
      monster.Charged = c.Charged ? 1 : 0;

      const TAttackDraws draws = DrawAttack(seed, c.Miss, c.Critical ? 100 : 0, c.Base, c.Charged);
      // DrawAttack has used up draws, so the generator goes back to the seed for the attack to
      // meet the same numbers.
      RandSeed(seed);
      Scene->ApplyAttack(monster, hero);

      int32_t taken = draws.Miss ? 0 : draws.Damage;
      // Two halvings in a row, each rounding down: 75 becomes 37, then 18.
      if (c.Defends) taken = c.StrongDefense ? taken / 2 / 2 : taken / 2;
      EXPECT_EQ(hero.HP, 500 - taken);
      // A charge survives a miss and is spent by a blow that lands, critical or not.
      EXPECT_EQ(monster.Charged, draws.Miss ? (c.Charged ? 1 : 0) : 0);
      if (!draws.Miss) {
        EXPECT_EQ(hero.PopupValue, taken);
      }
      if (taken > 0) {
        EXPECT_EQ(hero.Pose, 8) << "a hit hero takes the hit pose";
      }
    }
  }
}

TEST_F(BattleActionAttackTest, TargetsThatCannotActAreAlwaysHitAndVeiledOnesNever) {
  MonsterRecord(1).MissesOften = 1; // hit rate 70: a 30 % miss chance on equal agility
  TQorgMonsterItem& monster = Monster(0);
  TQorgPlayerItem& hero = Hero(0);
  int asleepHits = 0, veiledHits = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RandSeed(seed);
    hero.HP = 500;
    // Conditions persist, so the two are swapped before each blow. A blow that lands takes at
    // least 60 HP, which makes HP below 500 a sure sign of a hit.
    hero.SetConditionTurns(Sleep, 1);
    hero.SetConditionTurns(Veil, 0);
    Scene->ApplyAttack(monster, hero);
    asleepHits += hero.HP < 500 ? 1 : 0;

    hero.HP = 500;
    hero.SetConditionTurns(Sleep, 0);
    hero.SetConditionTurns(Veil, 1);
    Scene->ApplyAttack(monster, hero);
    veiledHits += hero.HP < 500 ? 1 : 0;
    EXPECT_EQ(hero.PopupTimer, 223) << "the miss word rises over the target";
  }
  // At a hit rate of 70, forty hits in a row by luck alone would come less than once in a million
  // runs.
  EXPECT_EQ(asleepHits, 40);
  EXPECT_EQ(veiledHits, 0);
}

TEST_F(BattleActionAttackTest, AHeroStrikesWithTheHandsWeaponAndItsConditions) {
  // Attack 100 with a bare weapon on defense 40: 100 / 2 - 40 / 4 = 40, front row 125 %: 50.
  TQorItemItem& sword = Item(5);
  sword.Kind = ikWeapon;
  sword.HitRate = 100;
  sword.ConditionChance = 100;
  SetEntry(sword.Conditions, Poison, 1);
  // Rank A passes on the weapon's whole chance of 100, so the poison is certain.
  SetEntry(MonsterRecord(1).ConditionRanks, Poison, 0, 1);
  TQorgPlayerItem& hero = Hero(0);
  hero.SetEquipment(esWeapon, 5);
  hero.CurrentHand = 0;
  TQorgMonsterItem& monster = Monster(0);
  Condition(Stone).Priority = 20;      // so that poison may join it
  monster.SetConditionTurns(Stone, 1); // always hit
  // Both chances are 0, yet DrawAttack still makes both draws; the attack has to do the same, even
  // on a target it cannot miss, for the spread to agree.
  const TAttackDraws draws = DrawAttack(5, 0, 0, 50, false);
  RandSeed(5);
  Scene->ApplyHeroAttack(hero, monster);
  EXPECT_EQ(monster.HP, 300 - draws.Damage);
  EXPECT_EQ(monster.GetConditionTurns(Poison), 1) << "the sword poisons";
  EXPECT_EQ(monster.BlinkTimer, 20);

  // A weapon that cures its conditions instead.
  sword.ConditionMode = 1;
  Scene->ApplyHeroAttack(hero, monster);
  EXPECT_EQ(monster.GetConditionTurns(Poison), 0);

  // The second hand holds nothing: no weapon, no condition.
  sword.ConditionMode = 0;
  // The sword is still worn in the first hand, but the strike looks at the current one.
  hero.CurrentHand = 1;
  Scene->ApplyHeroAttack(hero, monster);
  EXPECT_EQ(monster.GetConditionTurns(Poison), 0);
}

TEST_F(BattleActionAttackTest, ACriticalRateOfZeroCountsAsOneAndEveryStrikeIsCritical) {
  DBPlayer->GetByID(1)->CriticalHits = 1;
  DBPlayer->GetByID(1)->CriticalRate = 0;
  TQorgPlayerItem& hero = Hero(0);
  TQorgMonsterItem& monster = Monster(0);
  monster.SetConditionTurns(Stone, 1);
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    monster.HP = 300;
    // Cleared so that the 28 belongs to this blow. The tripled 150 has a spread of 60, so 120 to
    // 180 are taken from the 300 HP put back each time.
    QorgScreen->FlashRed = 0;
    // Unarmed, front row: (100 / 2 - 40 / 4) * 125 / 100 = 50, tripled.
    const TAttackDraws draws = DrawAttack(seed, 0, 100, 50, false);
    ASSERT_TRUE(draws.Critical);
    RandSeed(seed);
    Scene->ApplyHeroAttack(hero, monster);
    EXPECT_EQ(monster.HP, 300 - draws.Damage);
    EXPECT_EQ(QorgScreen->FlashRed, 28) << "a critical hit flashes the screen";
  }
}

TEST_F(BattleActionAttackTest, TheSpritesStrikeFallsOnADeadTargetOnlyAfterRetargeting) {
  TQorgPlayerItem& hero = Hero(0);
  hero.Action.Kind = akBasic;
  hero.Action.Target = atOneMonster;
  hero.Action.TargetIndex = 0;
  Monster(0).HP = 0;
  Monster(1).SetConditionTurns(Stone, 1);
  // The target handed in is dead: the call moves the action's index from 0 to 1 and ends without a
  // blow. The next call, given the new target, strikes, and Stone keeps it from missing.
  Scene->HeroAttackTarget(hero, Monster(0));
  EXPECT_EQ(hero.Action.TargetIndex, 1);
  EXPECT_EQ(Monster(1).HP, 300) << "this strike was aimed at the dead one";
  Scene->HeroAttackTarget(hero, Monster(1));
  EXPECT_LT(Monster(1).HP, 300);
}

// A battler whose every answer the test sets, for the miss chance alone.
class TMissUnit : public TQorgUnitItem {
public:
  TMissUnit() : TQorgUnitItem(1) { Clear(); }
  std::string GetName() const override { return "unit"; }
  int32_t GetMaxHP() const override { return 100; }
  int32_t GetMaxSP() const override { return 0; }
  int32_t GetBaseAttack() const override { return 10; }
  int32_t GetBaseDefense() const override { return 10; }
  int32_t GetBaseSpirit() const override { return 10; }
  // Both agility answers read one field, so a case sets a unit's speed in one place.
  int32_t GetBaseAgility() const override { return Agility; }
  int32_t GetHandAgility() const override { return Agility; }
  int32_t GetAttributeRank(int32_t) const override { return 2; }
  int32_t GetConditionRank(int32_t) const override { return 2; }
  double GetCriticalChance() const override { return 0; }
  int32_t GetHitRate() const override { return 90; }
  bool IgnoresEvasion() const override { return Ignores; }
  bool RaisesEvasion() const override { return Raises; }
  bool IsSameSide(const TQorgUnitItem&) const override { return false; }
  bool IsHero() const override { return false; }
  bool IsMonster() const override { return true; }
  void ChooseAction() override {}

  int32_t Agility = 50;
  bool Ignores = false, Raises = false;
};

TEST_F(BattleActionAttackTest, MissChanceFromHitRateAgilitiesAndEvasion) {
  struct TCase {
    const char* Name;
    int32_t HitRate, UserAgility, TargetAgility;
    bool Ignores, Raises, HalvedLimit;
    double Miss;
  };
  // The values fit (100 - hit rate) * (1 + target agility / user agility) / 2: 10 * (1 + 100 / 50)
  // / 2 = 15 and 10 * (1 + 1 / 2) / 2 = 7.5. Raised evasion adds 25 to the 15, while ignoring
  // evasion drops both the speed and the raise. The limit scales the hit rate, 90 * 50 / 100 = 45,
  // which leaves 55 to miss.
  const TCase cases[] = {
      {"equal agility", 90, 50, 50, false, false, false, 10},
      {"a target twice as fast", 90, 50, 100, false, false, false, 15},
      {"raised evasion", 90, 50, 100, false, true, false, 40},
      {"evasion ignored", 90, 50, 100, true, true, false, 10},
      {"a hit-rate limit of 50", 90, 50, 50, false, false, true, 55},
      {"an attacker with agility 0 counts as 1", 90, 0, 1, false, false, false, 10},
      {"a target with agility 0 counts as 1", 90, 2, 0, false, false, false, 7.5},
  };
  // Mirror is borrowed for its limit alone, and it is the attacker who holds it.
  Condition(Mirror).HitRateLimit = 50;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMissUnit user, target;
    user.Agility = c.UserAgility;
    user.Ignores = c.Ignores;
    target.Agility = c.TargetAgility;
    target.Raises = c.Raises;
    if (c.HalvedLimit) user.SetConditionTurns(Mirror, 1);
    EXPECT_DOUBLE_EQ(TQorBattleScene::MissChance(user, target, c.HitRate), c.Miss);
  }
}

TEST_F(BattleActionAttackTest, AMonsterAttackPlaysAnimationOneOnItsTargetAndHitsOnce) {
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Kind = akBasic;
  monster.Action.BasicAction = baAttack;
  monster.Action.Target = atOneHero;
  monster.Action.TargetIndex = 1;
  Hero(1).SetConditionTurns(Stone, 1); // always hit
  // The blow lands within the call while its animation is still running.
  Scene->ExecuteAttack(monster);
  EXPECT_TRUE(QorgPlayer->AnimationRunning);
  EXPECT_EQ(QorgPlayer->AnimationID, 1);
  EXPECT_EQ(QorgPlayer->AnimationTarget, 1);
  EXPECT_EQ(Hero(0).HP, 500);
  EXPECT_LT(Hero(1).HP, 500);
}

TEST_F(BattleActionAttackTest, ADoubleAttackStrikesAgainAfterTheFirstAnimation) {
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Kind = akBasic;
  monster.Action.BasicAction = baDoubleAttack;
  monster.Action.Target = atOneHero;
  monster.Action.TargetIndex = 0;
  Hero(0).SetConditionTurns(Stone, 1);
  const int before = FrameNumber();
  Scene->ExecuteAttack(monster);
  // Animation 1 has 20 frames of two ticks each; the second strike waits for its end.
  EXPECT_GE(FrameNumber() - before, 40);
  // Each blow takes at least 75 - 30 / 2 = 60, so the two together leave at most 380 HP.
  const int32_t firstSpread = 75 * 4 / 10;
  EXPECT_LE(Hero(0).HP, 500 - 2 * (75 - firstSpread / 2));
  EXPECT_TRUE(QorgPlayer->AnimationRunning) << "the second strike's animation plays";
}

TEST_F(BattleActionAttackTest, SelfDestructHitsEveryLivingHeroAndRemovesTheMonster) {
  TQorgMonsterItem& monster = Monster(0);
  Hero(1).HP = 0;
  Hero(1).SetConditionTurns(Death, 1);
  RandSeed(3);
  // attack 200 - defense 100 / 2 = 150, spread 60.
  const int32_t spread = 60;
  // No miss or critical test is drawn before the spread, so the first draw after the seed settles
  // the damage, 120 to 180.
  const int32_t expected = 150 + R(spread + 1) - spread / 2;
  RandSeed(3);
  Scene->ExecuteSelfDestruct(monster);
  EXPECT_EQ(monster.Present, 0);
  EXPECT_EQ(monster.SelfDestructTimer, SelfDestructFrames);
  EXPECT_EQ(Hero(0).HP, 500 - expected);
  EXPECT_EQ(Hero(1).HP, 0) << "the dead take nothing";
}

TEST_F(BattleActionAttackTest, RetargetingFindsTheLowestLivingIndexOfTheSide) {
  struct TCase {
    uint8_t Target;
    int32_t Index;
    bool FirstDead, SecondDead;
    int32_t NewIndex;
    bool Alive;
  };
  // An index that names a living battler is kept; otherwise the lowest living one is taken, also
  // for an index beyond the side such as 7. With nobody left the result is false. An action on a
  // whole side succeeds even when all of it is dead.
  const TCase cases[] = {
      {atOneHero, 1, false, false, 1, true},    {atOneHero, 1, false, true, 0, true},
      {atOneHero, 0, true, true, 0, false},     {atOneMonster, 0, true, false, 1, true},
      {atOneMonster, 7, false, false, 0, true}, {atAllHeroes, 0, true, true, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Target) + " " + std::to_string(c.Index));
    // Relies on the hero targets standing before the monster targets in their enumeration. The
    // side searched comes from the target, not from the acting unit, which is Monster(0)
    // throughout.
    const bool heroes = c.Target <= atAllHeroes;
    (heroes ? static_cast<TQorgUnitItem&>(Hero(0)) : Monster(0)).HP = c.FirstDead ? 0 : 100;
    (heroes ? static_cast<TQorgUnitItem&>(Hero(1)) : Monster(1)).HP = c.SecondDead ? 0 : 100;
    TQorgMonsterItem& unit = Monster(0);
    unit.Action.Target = c.Target;
    unit.Action.TargetIndex = c.Index;
    EXPECT_EQ(Scene->RetargetAction(unit), c.Alive);
    EXPECT_EQ(unit.Action.TargetIndex, c.NewIndex);
  }
}

TEST_F(BattleActionAttackTest, AHerosMotionComesFromItsWeaponOrSkillEntry) {
  struct TCase {
    const char* Name;
    int32_t Movement;
    bool Skill;
    uint8_t SkillScope;
    uint8_t Target;
    int Slot;       // where the weapon is worn; -1 none
    int32_t Facing; // 1 looks right
    int32_t Kind, X, Y, FacingAfter;
  };
  // The hero stands at (240, 100) looking left; the slime's image is 40 wide at (120, 120).
  const TCase cases[] = {
      {"a step", 1, false, 0, atOneMonster, esWeapon, 0, 1, 216, 100, 0},
      {"a jump, turned toward the target first", 2, false, 0, atOneMonster, esWeapon, 1, 2, 216,
       100, 0},
      {"a run to the near edge", 3, false, 0, atOneMonster, esWeapon, 0, 3, 140, 120, 0},
      {"no run at the whole troop", 3, false, 0, atAllMonsters, esWeapon, 0, 0, 240, 100, 0},
      {"the second hand's weapon", 1, false, 0, atOneMonster, esShield, 0, 1, 216, 100, 0},
      {"unarmed", 1, false, 0, atOneMonster, -1, 0, 0, 240, 100, 0},
      {"a skill on one enemy runs", 3, true, scpOneEnemy, atOneMonster, -1, 0, 3, 140, 120, 0},
      {"a skill on all enemies does not", 3, true, scpAllEnemies, atAllMonsters, -1, 0, 0, 240, 100,
       0},
  };
  // A width of 40 puts the image's near edge at 120 + 40 / 2 = 140, where a run ends. A step or a
  // jump goes 24 to the left: 240 - 24 = 216.
  Monster(0).Sheet->SetSize(40, 30);
  Monster(0).X = 120;
  Monster(0).Y = 120;
  TQorItemItem& sword = Item(5);
  sword.Kind = ikWeapon;
  TQorSkillItem& skill = Skill(1);
  skill.Kind = sknNormal;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Weapon and skill get the same movement, so the action's kind and the worn slot decide
    // whether it is used: a basic attack without a weapon gives kind 0.
    sword.HeroAnimations.GetByID(1)->Movement = c.Movement;
    sword.HeroAnimations.GetByID(1)->Afterimage = 1;
    skill.HeroAnimations.GetByID(1)->Movement = c.Movement;
    skill.Scope = c.SkillScope;
    TQorgPlayerItem& hero = Hero(0);
    hero.SetEquipment(esWeapon, 0);
    hero.SetEquipment(esShield, 0);
    if (c.Slot >= 0) hero.SetEquipment(c.Slot, 5);
    hero.HomeX = hero.X = 240;
    hero.HomeY = hero.Y = 100;
    hero.Facing = c.Facing;
    hero.Action.Reset();
    hero.Action.Kind = c.Skill ? akSkill : akBasic;
    hero.Action.SkillID = 1;
    hero.Action.Target = c.Target;
    // Phase 1 is where ExecuteAction leaves a hero after naming the skill.
    hero.ActionPhase = c.Skill ? 1 : 0;
    Scene->PrepareHeroMotion(hero);
    EXPECT_EQ(hero.Pose, 12);
    EXPECT_EQ(hero.PoseCounter, 0);
    EXPECT_EQ(hero.MovementKind, c.Kind);
    EXPECT_EQ(hero.MotionX, c.X);
    EXPECT_EQ(hero.MotionY, c.Y);
    EXPECT_EQ(hero.Facing, c.FacingAfter);
    EXPECT_EQ(hero.TrailX[2], 240);
  }
}

TEST_F(BattleActionAttackTest, AMonsterTurnsIntoAnotherKeepingWhatFits) {
  TQorgMonsterItem& monster = Monster(0);
  // The 300 HP of the Slime do not fit this lowered maximum, so 100 remain.
  MonsterRecord(2).MaxHP = 100;
  monster.Action.Kind = akTransform;
  monster.Action.TransformID = 2;
  monster.ActionState = 1;
  ASSERT_TRUE(Scene->ExecuteAction(monster));
  EXPECT_EQ(monster.MonsterID, 2);
  EXPECT_EQ(monster.HP, 100);
  EXPECT_EQ(monster.GetName(), "Bat");
}

using BattleActionCheckTest = TBattleActionTest;

TEST_F(BattleActionCheckTest, AnActionWaitsWhileAnotherRunsOrAnAnimationPlays) {
  TQorgPlayerItem& hero = Hero(0);
  hero.Action.Kind = akBasic;
  hero.Action.BasicAction = baDefend;
  hero.ActionState = 1;

  // The reasons to wait are tried one at a time: a running animation, a monster in state 2, a
  // party member in state 2. The queued action has to outlive these refusals, for the last call
  // still runs it.
  QorgMonster->AnimationRunning = true;
  EXPECT_FALSE(Scene->ExecuteAction(hero));
  QorgMonster->AnimationRunning = false;

  Monster(1).ActionState = 2;
  EXPECT_FALSE(Scene->ExecuteAction(hero));
  Monster(1).ActionState = 0;

  Hero(1).ActionState = 2;
  EXPECT_FALSE(Scene->ExecuteAction(hero));
  EXPECT_EQ(Hero(1).ActionState, 2);
  // A member stuck in its action because it turned to stone is let go.
  Hero(1).SetConditionTurns(Stone, 1);
  Scene->EventsMayRun = false;
  // The call that lets the stone member go still answers false; the action goes through on the
  // next one.
  EXPECT_FALSE(Scene->ExecuteAction(hero));
  EXPECT_EQ(Hero(1).ActionState, 0);
  EXPECT_TRUE(Scene->EventsMayRun);

  EXPECT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(hero.Pose, 10) << "the hero defends";
  EXPECT_EQ(hero.ActionState, 2);
}

TEST_F(BattleActionCheckTest, ActionsThatBecameImpossibleAreDropped) {
  Skill(1).SPCost = 500; // more than anyone has
  Item(1).Kind = ikMedicine;
  struct TCase {
    const char* Name;
    bool Hero;
    uint8_t Kind;
    int32_t Id;
    uint8_t Target;
    int32_t Index;
  };
  // The skill costs 500 against 100 SP for the hero and 50 for the monster, no item 1 was added to
  // the bag, and index 2 lies beyond a party of two.
  const TCase cases[] = {
      {"a hero's skill it cannot pay", true, akSkill, 1, atOneMonster, 0},
      {"a hero's item no longer owned", true, akItem, 1, atOneHero, 0},
      {"a hero's target beyond the party", true, akBasic, 0, atOneHero, 2},
      {"a monster's skill it cannot pay", false, akSkill, 1, atOneHero, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorgUnitItem& unit = c.Hero ? static_cast<TQorgUnitItem&>(Hero(0)) : Monster(0);
    unit.Action.Reset();
    unit.Action.Kind = c.Kind;
    unit.Action.SkillID = c.Id;
    unit.Action.ItemID = c.Id;
    unit.Action.Target = c.Target;
    unit.Action.TargetIndex = c.Index;
    unit.ActionState = 1;
    // Held back, so that finding it true afterwards shows that the drop released the events again.
    Scene->EventsMayRun = false;
    const int32_t hp = Hero(0).HP;
    // Dropped, so the queue goes on: a hero's action kept at its head would never run.
    EXPECT_TRUE(Scene->ExecuteAction(unit));
    EXPECT_EQ(unit.ActionState, 0);
    EXPECT_TRUE(Scene->EventsMayRun);
    EXPECT_EQ(Hero(0).HP, hp);
  }
}

TEST_F(BattleActionCheckTest, AMonsterDoesNothingWhileThePartyStrikesFirst) {
  BattleSetup.FirstStrike = true;
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Kind = akBasic;
  monster.Action.BasicAction = baChargeUp;
  // True takes the monster's turn out of the queue although it did not charge. The first strike
  // goes on; a hero's action ends it, as a later test shows.
  EXPECT_TRUE(Scene->ExecuteAction(monster));
  EXPECT_EQ(monster.Charged, 0);
  EXPECT_TRUE(BattleSetup.FirstStrike);
}

TEST_F(BattleActionCheckTest, AMonsterWithNothingToDoStopsItsFlash) {
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Reset();
  monster.StartFlash(0, 0, 0, 25, 5);
  EXPECT_TRUE(Scene->ExecuteAction(monster));
  EXPECT_EQ(monster.FlashRed, 31);
  EXPECT_EQ(monster.FlashStrength, 0);
  EXPECT_EQ(monster.FlashFrames, 0);
}

TEST_F(BattleActionCheckTest, AHeroWithNothingQueuedIsDoneAtOnce) {
  TQorgPlayerItem& hero = Hero(0);
  hero.Action.Reset();
  hero.ActionState = 0;
  EXPECT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(hero.ActionState, 0);
  // Queued without an action (an event's command): it runs as nothing and ends.
  hero.ActionState = 1;
  EXPECT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(hero.ActionState, 0);
}

TEST_F(BattleActionCheckTest, AnEventsCommandIsQueuedAndStartsTheGaugeAgain) {
  TQorBattleCMD& commands = DBBattle->Commands;
  commands.GetOrCreate(7)->Kind = bkSpecial;
  commands.GetOrCreate(8)->Kind = bkSkill;
  struct TCase {
    int32_t Command;
    bool Queued;
  };
  // The action left from before names no target and no basic action that queues by itself.
  for (const TCase& c : {TCase{7, true}, TCase{8, false}}) {
    SCOPED_TRACE(c.Command);
    Scene->ActionQueue.clear();
    TQorgPlayerItem& hero = Hero(1);
    hero.Action.Reset();
    hero.Action.BasicAction = baObserve;
    hero.LastCommandID = c.Command;
    hero.Gauge = FullGauge;
    hero.ActionState = 0;
    Scene->SetReadyHero(0, 1);
    Scene->CommitHeroAction(1);
    // Command 7, a special one, is queued even without a target, which empties the gauge and frees
    // ready place 0. Command 8, a skill with none chosen, changes nothing, so the hero stays
    // ready.
    EXPECT_EQ(Scene->ActionQueue.size(), c.Queued ? 1u : 0u);
    EXPECT_EQ(hero.Gauge, c.Queued ? 0 : FullGauge);
    EXPECT_EQ(hero.ActionState, c.Queued ? 1 : 0);
    EXPECT_EQ(Scene->GetReadyHero(0), c.Queued ? -1 : 1);
    if (c.Queued) {
      // It runs as nothing and ends, so the queue goes on.
      EXPECT_TRUE(Scene->ExecuteAction(hero));
      EXPECT_EQ(hero.ActionState, 0);
    }
  }
}

TEST_F(BattleActionCheckTest, TheActionsSwitchesAreSetAndTheFirstStrikeEnds) {
  QorgSystem->SetSwitch(2, 1);
  TQorgPlayerItem& hero = Hero(0);
  hero.Action.Kind = akBasic;
  hero.Action.BasicAction = baChangeRow;
  hero.Action.SwitchOnID = 1;
  hero.Action.SwitchOffID = 2;
  hero.ActionState = 1;
  BattleSetup.FirstStrike = true;
  EXPECT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(QorgSystem->GetSwitch(1), 1);
  EXPECT_EQ(QorgSystem->GetSwitch(2), 0);
  EXPECT_FALSE(BattleSetup.FirstStrike);
  EXPECT_EQ(hero.Pose, 11);
  // The change of row is recorded as a request for the other row, front to back.
  EXPECT_EQ(hero.RequestedRow, brBack);
}

TEST_F(BattleActionCheckTest, TurnConditionsRunForEveryoneWithTheActorLast) {
  // Poison: 10 % of 500 + 5 a turn; never fatal.
  Hero(1).SetConditionTurns(Poison, 1);
  Monster(1).SetConditionTurns(Poison, 1);
  // The poison would take 300 * 10 / 100 + 5 = 35 from these 20 HP.
  Monster(1).HP = 20;
  TQorgPlayerItem& hero = Hero(0);
  hero.SetConditionTurns(Poison, 1);
  hero.Action.Kind = akBasic;
  hero.Action.BasicAction = baDefend;
  hero.ActionState = 1;
  ASSERT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(Hero(1).HP, 500 - 55);
  EXPECT_EQ(hero.HP, 500 - 55);
  // The count climbs with each turn the condition is held, here from 1 to 2.
  EXPECT_EQ(hero.GetConditionTurns(Poison), 2);
  // 10 % of 300 + 5 is more than it has: it keeps 1 HP.
  EXPECT_EQ(Monster(1).HP, 1);
}

TEST_F(BattleActionCheckTest, TurnConditionsRecoverAfterTheirMinimumTurnsByChance) {
  int recovered = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RandSeed(seed);
    TQorgUnitItem& unit = Monster(0);
    unit.SetConditionTurns(Sleep, 1);
    // The first call finds the count at the minimum of 1 and moves it to 2 without a chance to
    // recover. The second may end the sleep at 50 %, so about 100 of the 200 seeds recover.
    Scene->ProcessTurnConditions(unit);
    ASSERT_EQ(unit.GetConditionTurns(Sleep), 2) << "not before its minimum turn";
    Scene->ProcessTurnConditions(unit);
    recovered += unit.GetConditionTurns(Sleep) == 0 ? 1 : 0;
  }
  EXPECT_GT(recovered, 70);
  EXPECT_LT(recovered, 130);
}

TEST_F(BattleActionCheckTest, TurnEffectsAreWorkedInSixtyFourBits) {
  // 9999 * 300000 / 100 overflows 32 bits; the loss is all but the last HP.
  MonsterRecord(1).MaxHP = 9999;
  Condition(Poison).HPPercentPerTurn = 300000;
  TQorgUnitItem& unit = Monster(0);
  unit.HP = 5000;
  unit.SetConditionTurns(Poison, 1);
  Scene->ProcessTurnConditions(unit);
  EXPECT_EQ(unit.HP, 1);

  // The third argument is added to the share, hence 7 for a share of 0. The last case, 2000000 *
  // 300000 / 100 = 6000000000, does not fit the result and is clamped.
  EXPECT_EQ(TQorBattleScene::PercentOf(0, 50, 7), 7);
  EXPECT_EQ(TQorBattleScene::PercentOf(9999, 300000, 0), 29997000);
  EXPECT_EQ(TQorBattleScene::PercentOf(2000000, 300000, 0), INT32_MAX);
}

using BattleActionMessageTest = TBattleActionTest;

TEST_F(BattleActionMessageTest, AMonstersBasicActionsShowTheirLineForFortyFrames) {
  struct TCase {
    uint8_t Action;
    const char* Line;
  };
  // Escape has to come last, because it takes Monster(0) out of the battle; the charge checked
  // after the loop stems from the case before it.
  const TCase cases[] = {{baDefend, "Defend"},
                         {baObserve, "Observe Battle"},
                         {baChargeUp, "Charge Up"},
                         {baEscape, "Escape"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TQorgMonsterItem& monster = Monster(0);
    monster.Action.Kind = akBasic;
    monster.Action.BasicAction = c.Action;
    int shown = 0;
    Headless->SetFrameHook([&](int) {
      shown += Scene->BattleLineWindow.IsVisible() && Scene->BattleLineWindow.Lines[0] == c.Line;
    });
    const int before = FrameNumber();
    Scene->ExecuteBasicAction(monster);
    EXPECT_EQ(FrameNumber() - before, 40);
    EXPECT_EQ(shown, 40);
    EXPECT_FALSE(Scene->BattleLineWindow.IsVisible());
  }
  EXPECT_EQ(Monster(0).Charged, 1);
  EXPECT_EQ(Monster(0).Present, 0) << "the monster fled";
  EXPECT_EQ(Monster(0).CollapseTimer, CollapseFrames);
}

TEST_F(BattleActionMessageTest, TheDecisionKeyCutsTheLineShortAfterTenFrames) {
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Kind = akBasic;
  monster.Action.BasicAction = baObserve;
  // The key is queued before the first frame, yet the line stands for ten; the upper bound of 12
  // leaves two frames for the key to take effect.
  Headless->QueueKey(VK_RETURN, true);
  const int before = FrameNumber();
  Scene->ExecuteBasicAction(monster);
  Headless->QueueKey(VK_RETURN, false);
  EXPECT_GE(FrameNumber() - before, 10);
  EXPECT_LE(FrameNumber() - before, 12);
}

TEST_F(BattleActionMessageTest, AMonsterEscapeFailsWhileThePartySurroundsIt) {
  BattleSetup.BattleCondition = bcPartySurrounds;
  TQorgMonsterItem& monster = Monster(0);
  monster.Action.Kind = akBasic;
  monster.Action.BasicAction = baEscape;
  // The failed attempt rewrites the action itself, from baEscape to baEscapeFailed, and the
  // monster stays in the battle.
  Scene->ExecuteBasicAction(monster);
  EXPECT_EQ(monster.Action.BasicAction, baEscapeFailed);
  EXPECT_EQ(monster.Present, 1);
}

} // namespace
