/*
 * Checks skills and the effect routines beneath them against numbers worked by hand. HPSkill
 * shapes a skill record, Aim writes it and its target into an action, and the strike then takes
 * one of two paths: a monster's PerformSkill does everything in one call, while a hero's strike is
 * split into the calls that StrikeHeroSkill makes in order. Other tests call the routines for
 * damage, draining, stats, conditions and ranks directly. Records, HP and conditions outlive a
 * loop's case, so the loops put back what they depend on.
 */
#include "scenes/BattleActionSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

class BattleActionSkillTest : public TBattleActionTest {
protected:
  // A normal skill without variance that always succeeds and changes HP.
  TQorSkillItem& HPSkill(int32_t id, uint8_t scope, int32_t base) {
    // The record belongs to the database, so changes made through the returned reference count in
    // battle. Fields not set here, such as Attributes, Conditions and Absorb, keep whatever they
    // held.
    TQorSkillItem& s = Skill(id);
    s.Name = "Skill" + std::to_string(id);
    s.Kind = sknNormal;
    s.Scope = scope;
    s.BasePower = base;
    s.PhysicalRate = 0;
    s.MagicalRate = 0;
    s.Variance = 0;
    s.SuccessRate = 100;
    s.SPCost = 0;
    s.BattleAnimation = 1;
    // The first entry stands for HP; tests below use the second for SP, the third for attack, the
    // fourth for defense and the last for agility.
    s.Affects = {1, 0, 0, 0, 0, 0};
    return s;
  }
  // Writes the action without queueing it. Tests on a whole side pass index 0.
  static void Aim(TQorgUnitItem& user, int32_t skill, uint8_t target, int32_t index) {
    user.Action.Reset();
    user.Action.Kind = akSkill;
    user.Action.SkillID = skill;
    user.Action.Target = target;
    user.Action.TargetIndex = index;
  }
  // The sprite's call-backs in the order its strike makes them.
  void StrikeHeroSkill(TQorgPlayerItem& hero) {
    // Starting the animation arms the reflection, and the check may then turn the strike round,
    // once. The check must come before the effect, since it decides which side is hit.
    Scene->PlaySkillAnimation(hero);
    if (Scene->CheckSkillReflection(hero)) {
      EXPECT_FALSE(Scene->CheckSkillReflection(hero));
    }
    Scene->ApplySkillToTargets(hero);
  }
};

TEST_F(BattleActionSkillTest, ASwitchSkillTurnsItsSwitchOnAndHidesTheMessageWindow) {
  TQorSkillItem& call = Skill(1);
  call.Name = "Call";
  call.Kind = sknSwitch;
  call.SwitchID = 2;
  for (bool byHero : {true, false}) {
    SCOPED_TRACE(byHero ? "a hero's" : "a monster's");
    // Cleared for each user, or the hero's pass would leave the switch on and the monster's would
    // prove nothing.
    QorgSystem->SetSwitch(2, 0);
    QorMessageWindow->OpenOneLine();
    QorMessageWindow->AddLine("Listen!");
    if (byHero) {
      Aim(Hero(0), 1, atNone, 0);
      StrikeHeroSkill(Hero(0));
    } else {
      Aim(Monster(0), 1, atNone, 0);
      Scene->PerformSkill(Monster(0));
    }
    EXPECT_EQ(QorgSystem->GetSwitch(2), 1);
    EXPECT_FALSE(QorMessageWindow->IsVisible());
  }
}

TEST_F(BattleActionSkillTest, AHeroSkillOnAllMonstersFollowsThePowerFormula) {
  // Hero: attack 100, spirit 50. Slime: defense 40, spirit 20; Bat: defense 80, spirit 20.
  struct TCase {
    const char* Name;
    int32_t Physical, Magical;
    bool IgnoresDefense;
    int32_t BatFireRank; // -1: the skill carries no fire
    std::array<int32_t, 2> Power;
  };
  // Physical: 100 + 50 - 10 = 140 on the Slime and 100 + 50 - 20 = 130 on the Bat. Magical: 100 +
  // 25 - 5 = 120 on both. Ignoring defense drops the last term, and fire scales the result: 130 *
  // 200 / 100 = 260 at rank A, 0 at rank E.
  const TCase cases[] = {
      // 100 + 100 * 10 / 20 - defense * 10 / 40
      {"physical", 10, 0, false, -1, {140, 130}},
      // 100 + 50 * 20 / 40 - 20 * 20 / 80
      {"magical", 0, 20, false, -1, {120, 120}},
      {"ignoring defense", 10, 0, true, -1, {150, 150}},
      // fire: rank C 100 %, rank A 200 %
      {"fire on a weak bat", 10, 0, false, 0, {140, 260}},
      {"fire on an immune bat", 10, 0, false, 4, {140, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorSkillItem& s = HPSkill(1, scpAllEnemies, 100);
    s.PhysicalRate = c.Physical;
    s.MagicalRate = c.Magical;
    s.IgnoresDefense = c.IgnoresDefense ? 1 : 0;
    // Skill and monster records survive from case to case, so the fire of one must be wiped before
    // the next.
    s.Attributes.Clear();
    MonsterRecord(2).AttributeRanks.Clear();
    if (c.BatFireRank >= 0) {
      SetEntry(s.Attributes, Fire, 1);
      SetEntry(MonsterRecord(2).AttributeRanks, Fire, static_cast<uint8_t>(c.BatFireRank), 2);
    }
    // 300 HP outlast the hardest strike, 260, so each loss can be read in full.
    for (int i = 0; i < 2; ++i) Monster(i).HP = 300;
    Aim(Hero(0), 1, atAllMonsters, 0);
    StrikeHeroSkill(Hero(0));
    EXPECT_EQ(Monster(0).HP, 300 - c.Power[0]);
    EXPECT_EQ(Monster(1).HP, 300 - c.Power[1]);
    EXPECT_EQ(QorgMonster->AnimationID, 1);
    EXPECT_EQ(QorgMonster->AnimationTarget, -1) << "the animation plays on the whole troop";
  }
}

TEST_F(BattleActionSkillTest, AMonsterPaysForItsSkillAndNamesItForThirtyFrames) {
  TQorSkillItem& s = HPSkill(1, scpOneEnemy, 60);
  s.SPCost = 15;
  TQorgMonsterItem& monster = Monster(0);
  Aim(monster, 1, atOneHero, 0);
  // State 1 marks the action as queued; a hero's goes on to 2 while it runs.
  monster.ActionState = 1;
  Scene->MessageLineIndex = 1;
  const int before = FrameNumber();
  ASSERT_TRUE(Scene->ExecuteAction(monster));
  // 30 frames of the name, then the animation's 40 ticks.
  EXPECT_EQ(FrameNumber() - before, 30 + 40);
  EXPECT_EQ(Scene->BattleLineWindow.Lines[0], "Skill1");
  EXPECT_EQ(monster.SP, 35);
  EXPECT_EQ(Hero(0).HP, 440);
  EXPECT_EQ(monster.FlashRed + monster.FlashGreen + monster.FlashBlue, 93) << "it flashed white";
}

TEST_F(BattleActionSkillTest, AMonsterSkillWaitsForItsAnimationOnlyOnTheHeroes) {
  // The animation has 20 frames, 40 ticks. On the heroes the effect comes after them; on the
  // troop it lands at once while the animation goes on.
  struct Case {
    const char* Name;
    uint8_t Scope, Target;
    int32_t Index;
    int Frames;
    bool TroopAnimationRuns;
  } cases[] = {
      {"on one hero", scpOneEnemy, atOneHero, 0, 40, false},
      {"on all heroes", scpAllEnemies, atAllHeroes, 0, 40, false},
      {"on one monster", scpOneAlly, atOneMonster, 0, 0, true},
      {"on the troop", scpAllAllies, atAllMonsters, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HPSkill(1, c.Scope, 50);
    // Both animations are stopped first, because a troop animation left running by one case would
    // be read as the next one's.
    QorgPlayer->StopAnimation();
    QorgMonster->AnimationRunning = false;
    for (int i = 0; i < 2; ++i) {
      Hero(i).HP = 500;
      Monster(i).HP = 100;
    }
    Aim(Monster(1), 1, c.Target, c.Index);
    const int before = FrameNumber();
    // Called without ExecuteAction, so the 30 frames of the skill's name are not spent. Ally and
    // enemy are seen from the monster's side: the ally scopes heal the troop, 100 + 50 = 150, and
    // the enemy scopes hurt the heroes, 500 - 50 = 450.
    Scene->PerformSkill(Monster(1));
    EXPECT_EQ(FrameNumber() - before, c.Frames);
    EXPECT_EQ(QorgMonster->AnimationRunning, c.TroopAnimationRuns);
    if (c.Target == atOneMonster || c.Target == atAllMonsters)
      EXPECT_EQ(Monster(0).HP, 150) << "healed while the animation plays";
    else
      EXPECT_EQ(Hero(0).HP, 450);
  }
}

TEST_F(BattleActionSkillTest, AHerosSkillOnlyStartsItsMotion) {
  TQorSkillItem& s = HPSkill(1, scpOneEnemy, 60);
  s.SPCost = 15;
  TQorgPlayerItem& hero = Hero(0);
  Aim(hero, 1, atOneMonster, 0);
  hero.ActionState = 1;
  const int before = FrameNumber();
  // A hero's skill is spread over later frames: this call spends the 30 frames of the name, sets
  // the action running and returns. Cost and damage wait for the strike, so SP and the monster's
  // HP are still whole.
  ASSERT_TRUE(Scene->ExecuteAction(hero));
  EXPECT_EQ(FrameNumber() - before, 30);
  EXPECT_EQ(hero.ActionState, 2);
  EXPECT_EQ(hero.ActionPhase, 1);
  EXPECT_EQ(hero.SP, 100) << "the sprite pays when it strikes";
  EXPECT_EQ(Monster(0).HP, 300);
}

TEST_F(BattleActionSkillTest, ASkillThatNeverSucceedsShowsTheMissWord) {
  HPSkill(1, scpOneEnemy, 100).SuccessRate = 0;
  Aim(Hero(0), 1, atOneMonster, 0);
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    RandSeed(seed);
    Monster(0).PopupTimer = 0;
    StrikeHeroSkill(Hero(0));
    EXPECT_EQ(Monster(0).HP, 300);
    EXPECT_EQ(Monster(0).PopupTimer, 223);
  }
}

TEST_F(BattleActionSkillTest, AnEvadableSkillMissesByTheTargetsAgility) {
  // Success 80 leaves 20 % to miss; a target twice as fast makes it 30 %.
  TQorSkillItem& s = HPSkill(1, scpOneEnemy, 100);
  s.FailureMessage = 3;
  s.SuccessRate = 80;
  MonsterRecord(1).Agility = 100;
  int hits = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RandSeed(seed);
    // Restored before each strike, so HP below 300 means that this very strike hit, and the target
    // never runs out of HP.
    Monster(0).HP = 300;
    Aim(Hero(0), 1, atOneMonster, 0);
    StrikeHeroSkill(Hero(0));
    hits += Monster(0).HP < 300 ? 1 : 0;
  }
  // 20 % to miss grows by half to 30 %, so about 140 of the 200 strikes should hit; the bounds
  // leave 30 on either side.
  EXPECT_GT(hits, 110);
  EXPECT_LT(hits, 170);
}

TEST_F(BattleActionSkillTest, AMonsterSkillReflectedByAHeroHitsTheMonster) {
  HPSkill(1, scpOneEnemy, 100);
  TQorgMonsterItem& monster = Monster(0);
  Aim(monster, 1, atOneHero, 1);
  Scene->PerformSkill(monster);
  EXPECT_EQ(Hero(1).HP, 400) << "without reflection the hero takes it";
  EXPECT_EQ(monster.HP, 300);

  // The same action is performed again below: it costs no SP and still names Hero(1).
  Hero(1).HP = 500;
  Hero(1).SetConditionTurns(Mirror, 1);
  Scene->PerformSkill(monster);
  EXPECT_EQ(Hero(1).HP, 500);
  EXPECT_EQ(monster.HP, 200);
  EXPECT_EQ(QorgMonster->AnimationTarget, 0) << "the animation came back to the user";
  EXPECT_EQ(Scene->ReflectingUser, nullptr);
}

TEST_F(BattleActionSkillTest, AMonsterSkillOnAllHeroesReflectsOntoTheWholeTroop) {
  HPSkill(1, scpAllEnemies, 100);
  // One mirror is enough for the whole side: Hero(1) has none and still takes nothing, and
  // Monster(0) is hit although Monster(1) cast the skill.
  Hero(0).SetConditionTurns(Mirror, 1);
  Aim(Monster(1), 1, atAllHeroes, 0);
  Scene->PerformSkill(Monster(1));
  EXPECT_EQ(Hero(0).HP, 500);
  EXPECT_EQ(Hero(1).HP, 500);
  EXPECT_EQ(Monster(0).HP, 200);
  EXPECT_EQ(Monster(1).HP, 200);
}

TEST_F(BattleActionSkillTest, AHeroSkillReflectedByAMonsterHitsTheHero) {
  HPSkill(1, scpOneEnemy, 100);
  Monster(1).SetConditionTurns(Mirror, 1);
  TQorgPlayerItem& hero = Hero(1);
  Aim(hero, 1, atOneMonster, 1);
  // The calls of a hero's strike are made one at a time here to look at the state between them:
  // the first arms the reflection, the check turns animation and effect to the hero at index 1,
  // and a second check finds the reflection spent.
  Scene->PlaySkillAnimation(hero);
  EXPECT_TRUE(Scene->ReflectionArmed);
  ASSERT_TRUE(Scene->CheckSkillReflection(hero));
  EXPECT_EQ(QorgPlayer->AnimationTarget, 1) << "the animation turns to the hero";
  EXPECT_FALSE(Scene->CheckSkillReflection(hero)) << "one reflection a strike";
  Scene->ApplySkillToTargets(hero);
  EXPECT_EQ(hero.HP, 400);
  EXPECT_EQ(Monster(1).HP, 300);

  // The next strike starts unreflected until the monster turns it again.
  Monster(1).SetConditionTurns(Mirror, 0);
  StrikeHeroSkill(hero);
  EXPECT_EQ(Monster(1).HP, 200);
}

TEST_F(BattleActionSkillTest, AReflectedSkillOnAllMonstersHitsEveryHero) {
  HPSkill(1, scpAllEnemies, 100);
  // The mirror of Monster(1) turns the strike away from Monster(0) too.
  Monster(1).SetConditionTurns(Mirror, 1);
  Aim(Hero(0), 1, atAllMonsters, 0);
  StrikeHeroSkill(Hero(0));
  EXPECT_EQ(Hero(0).HP, 400);
  EXPECT_EQ(Hero(1).HP, 400);
  EXPECT_EQ(Monster(0).HP, 300);
}

TEST_F(BattleActionSkillTest, AbsorbingTakesAtMostWhatTheTargetHas) {
  struct TCase {
    const char* Name;
    int32_t TargetHP, Amount;
    bool Defends;
    int32_t Drained;
  };
  // The drain is limited by the target's HP: 50 when 80 are asked of a monster with 50. A defender
  // gives 80 / 2 = 40, and a drain of nothing reports false.
  const TCase cases[] = {
      {"the whole amount", 300, 80, false, 80},
      {"no more than the target has", 50, 80, false, 50},
      {"a defender gives half", 300, 80, true, 40},
      {"nothing", 300, 0, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorgMonsterItem& target = Monster(0);
    target.HP = c.TargetHP;
    // The second case empties the monster and starts its collapse, so the timer is cleared before
    // the next.
    target.CollapseTimer = 0;
    target.Action.Reset();
    if (c.Defends) {
      target.Action.Kind = akBasic;
      target.Action.BasicAction = baDefend;
    }
    Hero(0).HP = 100;
    EXPECT_EQ(Scene->AbsorbHP(Hero(0), target, c.Amount, 100), c.Drained > 0);
    EXPECT_EQ(target.HP, c.TargetHP - c.Drained);
    EXPECT_EQ(Hero(0).HP, 100 + c.Drained);
    EXPECT_EQ(target.CollapseTimer, target.HP == 0 ? CollapseFrames : 0);
  }
  // SP obeys the same limit: 30 of the 80 asked, so the hero has 10 + 30 = 40. The second call
  // finds nothing left and returns false.
  Monster(1).SP = 30;
  Hero(0).SP = 10;
  EXPECT_TRUE(Scene->AbsorbSP(Hero(0), Monster(1), 80, 100));
  EXPECT_EQ(Monster(1).SP, 0);
  EXPECT_EQ(Hero(0).SP, 40);
  EXPECT_FALSE(Scene->AbsorbSP(Hero(0), Monster(1), 80, 100));
}

TEST_F(BattleActionSkillTest, AnAbsorbingSkillMovesHPFromTheTargetToTheUser) {
  HPSkill(1, scpOneEnemy, 120).Absorb = 1;
  Hero(0).HP = 100;
  Aim(Hero(0), 1, atOneMonster, 0);
  StrikeHeroSkill(Hero(0));
  EXPECT_EQ(Monster(0).HP, 180);
  EXPECT_EQ(Hero(0).HP, 220);
}

TEST_F(BattleActionSkillTest, RevivalGivesThePowerOrItsShareOfMaxHPAndIsClamped) {
  struct TCase {
    const char* Name;
    bool ChangesHP;
    int32_t Base;
    bool Dead;
    int32_t HP; // max HP 500
  };
  // With HP among the affected values the power counts as points, otherwise as a percentage: 500 *
  // 30 / 100 = 150. The revival's one HP is not added on top, so the first case ends at 50 and not
  // 51.
  const TCase cases[] = {
      {"the power in HP", true, 50, true, 50},
      {"the power as a percentage of max HP", false, 30, true, 150},
      {"no power: the one HP of the revival", false, 0, true, 1},
      {"no more than max HP", true, 2000, true, 500},
      {"a living target is healed", true, 50, false, 350},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorSkillItem& s = HPSkill(3, scpOneAlly, c.Base);
    s.Affects[0] = c.ChangesHP ? 1 : 0;
    s.ConditionEffect = 0; // an ally skill with condition effect 0 cures
    SetEntry(s.Conditions, Death, 1);
    TQorgPlayerItem& target = Hero(1);
    target.HP = 300;
    if (c.Dead) target.AddCondition(Death);
    // Confirms that adding Death emptied HP, on which the revival cases rest.
    ASSERT_EQ(target.HP == 0, c.Dead);
    Aim(Hero(0), 3, atOneHero, 1);
    Scene->ApplySkillToTargets(Hero(0));
    EXPECT_EQ(target.HP, c.HP);
    EXPECT_EQ(target.GetConditionTurns(Death), 0);
    EXPECT_GE(target.PopupValue, 0) << "no negative healing shows";
  }
}

TEST_F(BattleActionSkillTest, AllySkillsRaiseStatsAndSkipTheDead) {
  TQorSkillItem& s = HPSkill(4, scpAllAllies, 30);
  s.Affects = {0, 1, 1, 0, 0, 0};
  Hero(0).SP = 100; // full: SP still counts as raised
  Hero(1).HP = 0;
  Hero(1).SetConditionTurns(Death, 1);
  Hero(1).SP = 10;
  Aim(Hero(0), 4, atAllHeroes, 0);
  Scene->ApplySkillToTargets(Hero(0));
  EXPECT_EQ(Hero(0).SP, 100);
  EXPECT_EQ(Hero(0).AttackBonus, 30);
  EXPECT_EQ(Hero(0).PopupTimer, 0) << "something changed: no miss word";
  EXPECT_EQ(Hero(1).SP, 10) << "the dead are skipped";
  EXPECT_EQ(Hero(1).AttackBonus, 0);
}

TEST_F(BattleActionSkillTest, EnemySkillsWithoutHPLowerStatsAndShiftAttributes) {
  TQorSkillItem& s = HPSkill(5, scpOneEnemy, 40);
  // Defense and agility are lowered, each by no more than half its base: 40 is asked, but 40 / 2 =
  // 20 and 50 / 2 = 25 are the limits. HP is not listed and stays at 300.
  s.Affects = {0, 0, 0, 1, 0, 1};
  s.ShiftsAttributes = 1;
  SetEntry(s.Attributes, Fire, 1);
  Aim(Hero(0), 5, atOneMonster, 0);
  StrikeHeroSkill(Hero(0));
  EXPECT_EQ(Monster(0).DefenseBonus, -20) << "no lower than half the base defense 40";
  EXPECT_EQ(Monster(0).AgilityBonus, -25);
  EXPECT_EQ(Monster(0).GetAttributeShift(Fire), -1);
  EXPECT_EQ(Monster(0).HP, 300);
}

TEST_F(BattleActionSkillTest, StatChangesAreCappedAt999) {
  // Large values keep other limits out of the way: SP has room for 999 more, and half of attack
  // 5000 is 2500, so a bonus of -999 is not stopped by the half-of-base limit.
  MonsterRecord(1).MaxSP = 5000;
  MonsterRecord(1).Attack = 5000;
  struct TCase {
    bool Raise;
    int Kind;
    int32_t Amount;
    int32_t StartSP, SP, Bonus;
    bool Result;
  };
  // Kind 1 is SP and kind 2 attack. SP goes 100 + 999 = 1099 and back to 100. An amount of 0
  // reports false, yet raising SP that is already at its maximum of 5000 reports true although
  // nothing moves.
  const TCase cases[] = {
      {true, 1, 5000, 100, 1099, 0, true},  {false, 1, 5000, 1099, 100, 0, true},
      {true, 2, 5000, 100, 100, 999, true}, {false, 2, 5000, 100, 100, -999, true},
      {false, 1, 0, 100, 100, 0, false},    {true, 1, 10, 5000, 5000, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Raise) + " kind " + std::to_string(c.Kind));
    TQorgMonsterItem& monster = Monster(0);
    monster.SP = c.StartSP;
    monster.AttackBonus = 0;
    const bool result = c.Raise ? Scene->RaiseStat(monster, c.Kind, c.Amount, 100)
                                : Scene->LowerStat(monster, c.Kind, c.Amount, 100);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(monster.SP, c.SP);
    EXPECT_EQ(monster.AttackBonus, c.Bonus);
  }
}

using BattleActionEffectTest = TBattleActionTest;

TEST_F(BattleActionEffectTest, NegativeDamageHealsOnce) {
  TQorgPlayerItem& hero = Hero(0);
  hero.HP = 300;
  // The arguments after the amount are the hit chance in percent, the chance in tenths of
  // releasing a condition such as Sleep, and the popup's timer.
  EXPECT_TRUE(Scene->ApplyDamage(hero, -30, 100, 0, 128));
  EXPECT_EQ(hero.HP, 330);
  hero.HP = 490;
  Scene->ApplyDamage(hero, -30, 100, 0, 128);
  EXPECT_EQ(hero.HP, 500);
  hero.HP = 300;
  hero.Action.Kind = akBasic;
  hero.Action.BasicAction = baDefend;
  Scene->ApplyDamage(hero, -30, 100, 0, 128);
  EXPECT_EQ(hero.HP, 315) << "defending halves healing damage too";
}

TEST_F(BattleActionEffectTest, DamageIsCappedAndKillsCollapseMonsters) {
  MonsterRecord(1).MaxHP = 20000;
  TQorgMonsterItem& monster = Monster(0);
  monster.HP = 20000;
  EXPECT_TRUE(Scene->ApplyDamage(monster, 50000, 100, 0, 128));
  EXPECT_EQ(monster.HP, 20000 - 9999);
  EXPECT_EQ(monster.BlinkTimer, 20);
  EXPECT_EQ(monster.PopupTimer, 128);
  // 10001 HP are left before this blow and 2 after it; the next one stops at 0.
  Scene->ApplyDamage(monster, 9999, 100, 0, 128);
  Scene->ApplyDamage(monster, 9999, 100, 0, 128);
  EXPECT_EQ(monster.HP, 0);
  EXPECT_EQ(monster.CollapseTimer, CollapseFrames);
  EXPECT_FALSE(Scene->ApplyDamage(Monster(1), 10, 0, 0, 128)) << "hit 0 never takes effect";
  EXPECT_EQ(Monster(1).HP, 300);
}

TEST_F(BattleActionEffectTest, DamageMayWakeASleeper) {
  int woken = 0;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    RandSeed(seed);
    // HP and Sleep are restored for every seed; 5 / 10 of 100 % makes about 50 wakings in 100.
    Monster(0).HP = 300;
    Monster(0).SetConditionTurns(Sleep, 1);
    Scene->ApplyDamage(Monster(0), 1, 100, 5, 128);
    woken += Monster(0).GetConditionTurns(Sleep) == 0 ? 1 : 0;
  }
  // Release 5 tenths, then the sleep's own 100 %.
  EXPECT_GT(woken, 30);
  EXPECT_LT(woken, 70);
}

TEST_F(BattleActionEffectTest, ConditionsAreInflictedByChanceAndRank) {
  struct TCase {
    const char* Name;
    int32_t Chance;
    uint8_t Rank;
    int Expected; // in 1000
  };
  // Ranks A, B and C let 100, 80 and 60 % of the chance through: 50 * 80 / 100 = 40 %, or 400 in
  // 1000.
  const TCase cases[] = {
      {"rank A: the whole chance", 100, 0, 1000},
      {"rank C: 60 %", 100, 2, 600},
      {"half the chance at rank B", 50, 1, 400},
      {"rank E: never", 100, 4, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MonsterRecord(1).ConditionRanks.Clear();
    SetEntry(MonsterRecord(1).ConditionRanks, Poison, c.Rank, 1);
    RandSeed(11);
    int inflicted = 0;
    for (int i = 0; i < 1000; ++i) {
      // Cleared before each try, since a condition already held also reports true.
      Monster(0).SetConditionTurns(Poison, 0);
      const bool result = Scene->InflictCondition(Monster(0), Poison, c.Chance);
      ASSERT_EQ(result, Monster(0).GetConditionTurns(Poison) == 1);
      inflicted += result ? 1 : 0;
    }
    EXPECT_NEAR(inflicted, c.Expected, 60);
  }
}

TEST_F(BattleActionEffectTest, AHeldOrOutrankedConditionIsNotInflictedAgain) {
  TQorgMonsterItem& monster = Monster(0);
  monster.SetConditionTurns(Poison, 3);
  EXPECT_TRUE(Scene->InflictCondition(monster, Poison, 100));
  EXPECT_EQ(monster.GetConditionTurns(Poison), 3) << "held: its turns go on";
  monster.SetConditionTurns(Poison, 0);
  monster.SetConditionTurns(Stone, 1);
  // Priority 20 is 10 or more below the held 90: removed at once.
  EXPECT_FALSE(Scene->InflictCondition(monster, Poison, 100));
  EXPECT_EQ(monster.GetConditionTurns(Poison), 0);
}

TEST_F(BattleActionEffectTest, InflictingDeathCollapsesTheMonster) {
  SetEntry(MonsterRecord(1).ConditionRanks, Death, 0, 1);
  TQorgMonsterItem& monster = Monster(0);
  EXPECT_TRUE(Scene->InflictCondition(monster, Death, 100));
  EXPECT_EQ(monster.HP, 0);
  EXPECT_EQ(monster.CollapseTimer, CollapseFrames);
}

TEST_F(BattleActionEffectTest, ConditionsAreCuredByChance) {
  TQorgMonsterItem& monster = Monster(0);
  EXPECT_FALSE(Scene->CureCondition(monster, Poison, 100)) << "not held";
  monster.SetConditionTurns(Poison, 2);
  RandSeed(4);
  int cured = 0;
  for (int i = 0; i < 1000; ++i) {
    // Put back each time, so that every draw starts from a held condition.
    monster.SetConditionTurns(Poison, 2);
    const bool result = Scene->CureCondition(monster, Poison, 30);
    ASSERT_EQ(result, monster.GetConditionTurns(Poison) == 0);
    cured += result ? 1 : 0;
  }
  EXPECT_NEAR(cured, 300, 60);
  monster.SetConditionTurns(Poison, 2);
  EXPECT_FALSE(Scene->CureCondition(monster, Poison, 0));
  EXPECT_TRUE(Scene->CureCondition(monster, Poison, 100));
  EXPECT_EQ(monster.GetConditionTurns(Poison), 0);
}

TEST_F(BattleActionEffectTest, AttributeRanksShiftByChanceOncePerDirection) {
  TQorgMonsterItem& monster = Monster(0);
  EXPECT_FALSE(Scene->DecAttributeRank(monster, Fire, 0));
  // The rank starts at 2 (C) and may move one step either way. Lowering it gives 1, where fire
  // does 150 % instead of 100; two raises lead back to 2 and on to 3, and a further one is
  // refused.
  EXPECT_TRUE(Scene->DecAttributeRank(monster, Fire, 100));
  EXPECT_FALSE(Scene->DecAttributeRank(monster, Fire, 100)) << "already lowered";
  EXPECT_EQ(monster.GetEffectiveAttributeRank(Fire), 1);
  EXPECT_TRUE(Scene->IncAttributeRank(monster, Fire, 100));
  EXPECT_TRUE(Scene->IncAttributeRank(monster, Fire, 100));
  EXPECT_FALSE(Scene->IncAttributeRank(monster, Fire, 100));
  EXPECT_EQ(monster.GetEffectiveAttributeRank(Fire), 3);
}

} // namespace
