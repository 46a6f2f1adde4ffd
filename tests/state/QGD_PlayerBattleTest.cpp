/*
 * Checks how heroes behave in battle: what their equipment grants, how hard they hit, how the
 * automatic choice scores and picks an action, and how the party is placed, drawn and animated.
 * Tests write straight into the global database records and the live hero, party and monster
 * objects, call one battle method, then compare its result with hand-worked numbers. The first
 * fixture rebuilds that shared state before a test runs, and the second builds on it by putting
 * three living heroes into the party. Database fields have to be set before the call that reads
 * them, and a random result is predicted by drawing from a seed and then setting the same seed
 * again.
 */
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Attrib.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "platform/Random.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"
#include "support/GameStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The values are database ids counted from 1, so they can be stored directly in an equipment slot,
// where 0 means empty.
enum : int32_t { Sword = 1, Axe = 2, Shield = 3, Mail = 4, Helm = 5, Ring = 6 };

// Hero 1 "Ann" at level 1: max HP 200, max SP 40, attack 100, defense 40, agility 50. Items 1
// and 2 are weapons (the sword adds 20 attack), 3 a shield, 4 to 6 armour of kinds 3 to 5.
// Monster 1 has defense 40 and 500 HP. Conditions: 1 death, 2 cannot act (no recovery), 3
// attacks opponents, 4 attacks allies.
class PlayerBattleTest : public TGameStateTest {
protected:
  // The order matters: the database is emptied and filled first, and the live heroes are reset
  // afterwards, so that whatever the reset reads from the hero records is already there.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    BattleSetup = TBattleSetup();
    DBPlayer->Reset(3);
    for (int32_t id : {1, 2, 3}) {
      TQorPlayerItem& hero = *DBPlayer->GetByID(id);
      hero.InitialLevel = 1;
      hero.SetStatAtLevel(skMaxHP, 1, 200);
      hero.SetStatAtLevel(skMaxSP, 1, 40);
      hero.SetStatAtLevel(skAttack, 1, 100);
      hero.SetStatAtLevel(skDefense, 1, 40);
      hero.SetStatAtLevel(skAgility, 1, 50);
    }
    DBItem->Reset(6);
    Item(Sword).Kind = ikWeapon;
    Item(Sword).AttackBonus = 20;
    Item(Axe).Kind = ikWeapon;
    Item(Shield).Kind = ikShield;
    Item(Mail).Kind = ikArmor;
    Item(Helm).Kind = ikHelmet;
    Item(Ring).Kind = ikAccessory;
    DBStatus->Reset(4);
    DBStatus->GetByID(2)->Restriction = crCannotAct;
    DBStatus->GetByID(3)->Restriction = crAttackOpponent;
    DBStatus->GetByID(4)->Restriction = crAttackAlly;
    // The sizes match the 4 conditions and 2 attributes created here. Tests write single bytes
    // such as Conditions.Bytes[condition - 1], which needs the arrays to be sized beforehand.
    for (int i = 0; i < 6; ++i) {
      Item(i + 1).SetConditionCount(4);
      Item(i + 1).SetAttributeCount(2);
    }
    DBAttrib->Reset(2);
    DBSkill->Reset(3);
    DBMonster->Reset(1);
    DBMonster->GetByID(1)->MaxHP = 500;
    DBMonster->GetByID(1)->Defense = 40;
    QorgPlayer->ResetHeroes();
    // Removing index 0 until the count reaches 0 avoids skipping members, since the rest move up
    // after a removal.
    while (QorgPartyInfo->MemberCount > 0)
      QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(0));
    QorgSystem->Scene = scBattle;
    // Gives tests that set no seed of their own the same draws on each run.
    RandSeed(11);
  }
  static TQorItemItem& Item(int32_t id) { return *DBItem->GetByID(id); }
  TQorgPlayerItem& Ann() { return *QorgPlayer->GetByID(1); }
  // Troop members of monster 1 with these HP (0: dead).
  void SetTroop(const std::vector<int32_t>& hp) {
    for (size_t i = 0; i < hp.size(); ++i) {
      // Ids start at 1 while Monster() takes an index from 0. HP is written after Setup so that
      // the wanted value stands whatever Setup stores. Members left from a longer earlier troop
      // are not removed here, so a test that sets a second troop has to call QorgMonster->Clear()
      // first.
      TQorgMonsterItem& m = *QorgMonster->GetOrCreate(static_cast<int32_t>(i) + 1);
      m.Setup(1);
      m.HP = hp[i];
    }
  }
  TQorgMonsterItem& Monster(int index) { return *QorgMonster->GetByIndex(index); }
  // Returns the shared database record, so changes last until the next SetUp. Calling it again
  // puts kind, HP effect and variance back but does not touch scope, power or cost. A variance of
  // 0 keeps the expected scores exact.
  static TQorSkillItem& Skill(int32_t id) {
    TQorSkillItem& s = *DBSkill->GetByID(id);
    s.Kind = sknNormal;
    s.Affects[0] = 1;
    s.Variance = 0;
    s.SetConditionCount(4);
    return s;
  }
  // The generator's next n draws of R(100) / 100 from the seed the test set.
  static std::vector<double> Fractions(uint32_t seed, int n) {
    // The seed is set twice: once to draw the preview and once to rewind, so the code under test
    // gets the same values. The preview only fits code that draws R(100) in the same order with no
    // other draw in between.
    RandSeed(seed);
    std::vector<double> f;
    for (int i = 0; i < n; ++i) f.push_back(R(100) / 100.0);
    RandSeed(seed);
    return f;
  }

  TFakeBattleServices Battle;
};

TEST_F(PlayerBattleTest, WeaponAndArmourFlagsByWhereTheItemIs) {
  using TFlag = uint8_t TQorItemItem::*;
  using TQuery = std::function<bool(const TQorgPlayerItem&)>;
  // The case table keeps references to these function objects, so they are named variables that
  // live as long as the table.
  const TQuery firstStrike = [](const TQorgPlayerItem& h) { return h.HasFirstStrike(); };
  const TQuery twice = [](const TQorgPlayerItem& h) { return h.AttacksTwice(); };
  const TQuery all = [](const TQorgPlayerItem& h) { return h.AttacksAll(); };
  const TQuery ignores = [](const TQorgPlayerItem& h) { return h.IgnoresEvasion(); };
  const TQuery prevents = [](const TQorgPlayerItem& h) { return h.PreventsCritical(); };
  const TQuery raises = [](const TQorgPlayerItem& h) { return h.RaisesEvasion(); };
  const TQuery halves = [](const TQorgPlayerItem& h) { return h.HalvesSPCost(); };
  const TQuery terrain = [](const TQorgPlayerItem& h) { return h.NoTerrainDamage(); };
  // The slot is where the item is worn and the hand is the one striking. The same axe in slot 1
  // gives AttacksTwice with hand 1 but not with hand 0, while its FirstStrike counts even when
  // hand 0 strikes.
  const struct {
    const char* name;
    TFlag flag;
    const TQuery& query;
    int slot;
    int32_t item;
    int hand;
    bool expected;
  } cases[] = {
      // Any weapon in either hand.
      {"first strike, second hand", &TQorItemItem::FirstStrike, firstStrike, 1, Axe, 0, true},
      {"attacks all, second hand", &TQorItemItem::AttacksAll, all, 1, Axe, 0, true},
      {"first strike on armour", &TQorItemItem::FirstStrike, firstStrike, 2, Mail, 0, false},
      // Only the hand now striking.
      {"twice, striking hand", &TQorItemItem::AttacksTwice, twice, 1, Axe, 1, true},
      {"twice, other hand", &TQorItemItem::AttacksTwice, twice, 1, Axe, 0, false},
      {"ignores evasion, striking", &TQorItemItem::IgnoresEvasion, ignores, 0, Sword, 0, true},
      {"ignores evasion, other", &TQorItemItem::IgnoresEvasion, ignores, 0, Sword, 1, false},
      // Any armour piece, the shield included; never a weapon.
      {"prevents critical, shield", &TQorItemItem::PreventsCritical, prevents, 1, Shield, 0, true},
      {"prevents critical, weapon", &TQorItemItem::PreventsCritical, prevents, 0, Sword, 0, false},
      {"raises evasion, ring", &TQorItemItem::RaisesEvasion, raises, 4, Ring, 0, true},
      {"halves SP, helm", &TQorItemItem::HalvesSPCost, halves, 3, Helm, 0, true},
      {"halves SP, weapon", &TQorItemItem::HalvesSPCost, halves, 0, Sword, 0, false},
      {"no terrain damage, mail", &TQorItemItem::NoTerrainDamage, terrain, 2, Mail, 0, true},
  };
  for (const auto& c : cases) {
    // A single item carries the flag and it is the only one worn, so a true answer can come from
    // nowhere else. The flag is cleared at the end of the pass because items are shared by the
    // cases.
    Item(c.item).*c.flag = 1;
    TQorgPlayerItem& hero = Ann();
    hero.Equipment.fill(0);
    // With two weapons allowed, slot 1 counts as a weapon hand, which the second-hand cases depend
    // on.
    hero.TwoWeapons = 1;
    hero.Equipment[c.slot] = c.item;
    hero.CurrentHand = c.hand;
    EXPECT_EQ(c.query(hero), c.expected) << c.name;
    Item(c.item).*c.flag = 0;
  }
}

TEST_F(PlayerBattleTest, SPCostHitRateAndCriticalChanceOfTheHand) {
  Item(Sword).SPCost = 3;
  Item(Sword).HitRate = 80;
  Item(Sword).CriticalBonus = 5;
  Item(Axe).HitRate = -1;
  Item(Shield).CriticalBonus = 50;
  TQorPlayerItem& record = *DBPlayer->GetByID(1);
  // The base chance is 100 / divisor, given only to heroes with CriticalHits, and the striking
  // weapon's bonus is added on top: 100 / 4 + 5 = 30 for the sword. Without CriticalHits the bonus
  // of 5 remains. An empty hand, a shield or a weapon with a negative hit rate falls back to a hit
  // rate of 90, and the shield's bonus of 50 is ignored, leaving 100 / 5 = 20.
  const struct {
    int32_t first, second;
    int hand;
    uint8_t criticalHits;
    int32_t divisor;
    int32_t cost, hitRate;
    double critical;
  } cases[] = {
      {Sword, 0, 0, 1, 4, 3, 80, 25 + 5},
      {Sword, 0, 1, 1, 4, 0, 90, 25},
      {0, Axe, 1, 0, 4, 0, 90, 0},
      {0, Shield, 1, 1, 5, 0, 90, 20},
      {Sword, 0, 0, 0, 0, 3, 80, 5},
      // A divisor of 0 in the data counts as 1: every hit is critical, nothing divides by 0.
      {0, 0, 0, 1, 0, 0, 90, 100},
  };
  for (const auto& c : cases) {
    record.CriticalHits = c.criticalHits;
    record.CriticalRate = c.divisor;
    TQorgPlayerItem& hero = Ann();
    hero.TwoWeapons = 1;
    hero.Equipment = {c.first, c.second, 0, 0, 0};
    hero.CurrentHand = c.hand;
    EXPECT_EQ(hero.GetWeaponSPCost(), c.cost) << c.first << "/" << c.second << " " << c.hand;
    EXPECT_EQ(hero.GetHitRate(), c.hitRate) << c.first << "/" << c.second << " " << c.hand;
    EXPECT_DOUBLE_EQ(hero.GetCriticalChance(), c.critical) << c.first << "/" << c.second;
    EXPECT_TRUE(std::isfinite(hero.GetCriticalChance()));
  }
}

TEST_F(PlayerBattleTest, ConditionChancesOfWeaponsAndResistanceOfArmour) {
  // Conditions are numbered from 1 but their bytes from 0, hence the - 1. Mode 0 makes armour
  // protect from the condition.
  auto inflicts = [](int32_t item, int32_t condition, int32_t chance, int32_t mode) {
    Item(item).Conditions.Bytes[condition - 1] = 1;
    Item(item).ConditionChance = chance;
    Item(item).ConditionMode = mode;
  };
  inflicts(Sword, 3, 30, 0);
  inflicts(Axe, 3, 60, 0);
  inflicts(Helm, 3, 40, 0);
  inflicts(Ring, 3, 70, 1); // inflicts rather than protects
  inflicts(Mail, 4, -5, 0);
  TQorgPlayerItem& hero = Ann();
  hero.TwoWeapons = 1;
  hero.Equipment = {Sword, Axe, Mail, Helm, Ring};
  // Both weapons cause condition 3, and the higher chance counts: 60, not 30 + 60 = 90. The hand
  // query below sees only the weapon in CurrentHand.
  EXPECT_EQ(hero.GetWeaponConditionChance(3), 60);
  EXPECT_EQ(hero.GetWeaponConditionChance(4), 0);
  EXPECT_EQ(hero.GetHandConditionChance(3), 30);
  hero.CurrentHand = 1;
  EXPECT_EQ(hero.GetHandConditionChance(3), 60);
  // The helm's 40 is the answer because the ring, despite its higher 70, is in mode 1, and the
  // weapons' chances have no part in resistance.
  EXPECT_EQ(hero.GetConditionResistance(3), 40);
  EXPECT_EQ(hero.GetConditionResistance(4), 0); // a negative chance protects from nothing
  EXPECT_EQ(hero.GetConditionResistance(2), 0);

  // A weapon's own set and chance, never below 0.
  Item(Axe).ConditionChance = -20;
  // CurrentHand is still 1, so the axe's -20 is read and raised to 0. Over both weapons the
  // sword's 30 is now the highest.
  EXPECT_EQ(hero.GetHandConditionChance(3), 0);
  EXPECT_EQ(hero.GetWeaponConditionChance(3), 30);
}

TEST_F(PlayerBattleTest, HandAttackDamageByRowsAndTheHandsAttribute) {
  // Physical attribute 1 deals 150 % to the monster's rank C.
  DBAttrib->GetByID(1)->Kind = 0;
  DBAttrib->GetByID(1)->Rate[2] = 150;
  Item(Axe).AttackBonus = 40;
  Item(Axe).Attributes.Bytes[0] = 1;
  SetTroop({500});
  TQorgPlayerItem& hero = Ann();
  TQorgPlayerItem& ally = *QorgPlayer->GetByID(2); // defense 40
  hero.TwoWeapons = 1;
  hero.Equipment = {Sword, Axe, 0, 0, 0};
  // The row factor of the attacker and that of the target depend on the battle condition. A
  // fraction is dropped: 50 * 1.25 = 62.5 gives 62, and a hero target at 75 % then takes 46. Only
  // hero targets have a row, so targetRow changes the onHero column alone.
  const struct {
    TBattleCondition condition;
    int hand;
    int32_t row, targetRow;
    int32_t onMonster, onHero;
  } cases[] = {
      // Sword hand: attack 120, 120 / 2 - 40 / 4 = 50.
      {bcNormal, 0, 0, 0, 62, 62},          // front row x 1.25
      {bcNormal, 0, 1, 1, 50, 37},          // a back-row hero target takes 75 %
      {bcPartyFirst, 0, 0, 1, 62, 46},      //
      {bcBackAttack, 0, 1, 0, 62, 46},      // the back row is favoured
      {bcBackAttack, 0, 0, 1, 50, 50},      //
      {bcPartySurrounds, 0, 1, 1, 62, 46},  // always both factors
      {bcPartySurrounded, 0, 0, 1, 50, 50}, // never
      // Axe hand: attack 140, 70 - 10 = 60; the axe's attribute 150 % on the monster (rank C)
      // and on the ally (rank C).
      {bcNormal, 1, 0, 0, 112, 112}, // 60 * 1.25 = 75, * 1.5 = 112
      {bcNormal, 1, 1, 1, 90, 67},   // 60 * 1.5 = 90, * 0.75 = 67
  };
  for (const auto& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    hero.CurrentHand = c.hand;
    hero.Row = c.row;
    ally.Row = c.targetRow;
    EXPECT_EQ(hero.CalcHandAttackDamage(Monster(0)), c.onMonster)
        << int(c.condition) << " hand " << c.hand << " row " << c.row;
    EXPECT_EQ(hero.CalcHandAttackDamage(ally), c.onHero)
        << int(c.condition) << " hand " << c.hand << " target row " << c.targetRow;
  }
  // The normal attack of everyone else counts both weapons and either hand's attribute.
  BattleSetup.BattleCondition = bcPartySurrounded;
  hero.CurrentHand = 0;
  // The attack is 100 + 20 + 40 = 160, which gives 80 - 10 = 70 and, with the axe's attribute,
  // 105. The attribute applies although the current hand holds the sword, which has none. The
  // surrounded condition switches the row factors off, so the difference from the 50 below comes
  // from the weapons alone.
  EXPECT_EQ(hero.CalcAttackDamage(Monster(0)), (160 / 2 - 10) * 150 / 100);
  EXPECT_EQ(hero.CalcHandAttackDamage(Monster(0)), 50);
}

// Bonuses and modifiers here outweigh the base stats of 100 and 50 many times over. Each getter
// has to stop at 1 by itself, because a caller may divide by agility without checking it.
TEST_F(PlayerBattleTest, StatsNeverReachZeroSoNoAgilityDivides) {
  TQorgPlayerItem& hero = Ann();
  Item(Mail).AgilityBonus = -500;
  Item(Mail).AttackBonus = -500;
  hero.Equipment[esArmor] = Mail;
  hero.AgilityModifier = -999;
  hero.AttackModifier = -999;
  hero.AgilityBonus = -999;
  EXPECT_EQ(hero.GetBaseAgility(), 1);
  EXPECT_EQ(hero.GetAgility(), 1);
  EXPECT_EQ(hero.GetHandAgility(), 1);
  EXPECT_EQ(hero.GetHandAttack(), 1);
}

TEST_F(PlayerBattleTest, StrikeAnimationsOfBothHands) {
  Item(Sword).BattleAnimation = 7;
  Item(Axe).BattleAnimation = 8;
  Item(Shield).BattleAnimation = 9;
  DBPlayer->GetByID(1)->UnarmedAnimation = 3;
  // The first animation belongs to the first weapon found, so an axe held only in the second hand
  // gives 8 as the first strike and no second one (0). With no weapon at all the unarmed animation
  // 3 is used. A shield's animation 9 is never played, even when it is the only thing held.
  const struct {
    uint8_t twoWeapons;
    int32_t first, second;
    int32_t firstAnimation, secondAnimation;
  } cases[] = {
      {1, Sword, Axe, 7, 8}, {1, 0, Axe, 8, 0},    {1, Sword, 0, 7, 0},
      {1, 0, 0, 3, 0},       {0, 0, Shield, 3, 0}, {0, Sword, Shield, 7, 0},
  };
  for (const auto& c : cases) {
    TQorgPlayerItem& hero = Ann();
    hero.TwoWeapons = c.twoWeapons;
    hero.Equipment = {c.first, c.second, 0, 0, 0};
    EXPECT_EQ(hero.GetFirstHandAnimation(), c.firstAnimation) << c.first << "/" << c.second;
    EXPECT_EQ(hero.GetSecondHandAnimation(), c.secondAnimation) << c.first << "/" << c.second;
  }
}

TEST_F(PlayerBattleTest, AttackScoresFavourKillsAndTheFirstLivingMonster) {
  TQorgPlayerItem& hero = Ann();
  hero.Equipment[esWeapon] = Sword; // 62 damage in the front row
  SetTroop({0, 100, 50, 200});
  // Three fractions serve four monsters, because the dead one at index 0 uses none. A draw made
  // for it would shift f[0] to f[2] by one and fail the checks that follow.
  const std::vector<double> f = Fractions(5, 3);
  EXPECT_EQ(hero.ScoreAttackOnTarget(Monster(0)), 0.0); // dead: no draw
  // The first living monster: 0.62 * 1.5 + 0.5 = 1.43.
  EXPECT_DOUBLE_EQ(hero.ScoreAttackOnTarget(Monster(1)), f[0] + 1.43 * 1.5);
  // The sword's 62 damage is more than the 50 HP left, so the share is replaced by a flat 1.5
  // instead of 62 / 50 = 1.24. Index 3 is neither a kill nor the first living monster and keeps
  // its plain share, 62 / 200 = 0.31.
  EXPECT_DOUBLE_EQ(hero.ScoreAttackOnTarget(Monster(2)), f[1] + 1.5 * 1.5); // a kill
  EXPECT_DOUBLE_EQ(hero.ScoreAttackOnTarget(Monster(3)), f[2] + 0.31 * 1.5);

  // Healing damage (an attribute of rate -100) scores below 0 and draws nothing.
  DBAttrib->GetByID(1)->Kind = 0;
  DBAttrib->GetByID(1)->Rate[2] = -100;
  Item(Sword).Attributes.Bytes[0] = 1;
  const std::vector<double> g = Fractions(6, 1);
  EXPECT_DOUBLE_EQ(hero.ScoreAttackOnTarget(Monster(3)), -62.0 / 200);
  // If scoring had used up a random number, this draw would be the second after the seed and would
  // no longer be tied to g[0].
  EXPECT_EQ(R(100) / 100.0, g[0]);

  // The best over the troop, starting at 0.
  Item(Sword).Attributes.Bytes[0] = 0;
  // Living monsters are scored in troop order, so h[0] to h[2] belong to indexes 1 to 3. The
  // random part can change which of them is best, so the test takes the maximum instead of naming
  // a winner.
  const std::vector<double> h = Fractions(8, 3);
  EXPECT_DOUBLE_EQ(hero.ScoreAttack(),
                   std::max({h[0] + 1.43 * 1.5, h[1] + 1.5 * 1.5, h[2] + 0.31 * 1.5}));
}

TEST_F(PlayerBattleTest, SkillScoresOnEnemiesAndAllies) {
  TQorgPlayerItem& hero = Ann(); // max SP 40
  TQorgPlayerItem& ally = *QorgPlayer->GetByID(2);
  TQorSkillItem& bolt = Skill(1);
  bolt.Scope = scpOneEnemy;
  bolt.BasePower = 80;
  bolt.SPCost = 10;
  TQorSkillItem& heal = Skill(2);
  heal.Scope = scpOneAlly;
  heal.BasePower = 50;
  heal.SPCost = 10;
  TQorSkillItem& revive = Skill(3);
  revive.Scope = scpOneAlly;
  revive.BasePower = 300;
  revive.Conditions.Bytes[DeathCondition - 1] = 1;
  SetTroop({100, 60, 0});
  // Enemies: 80 of 100 HP less 10 / 40 * 0.25 of the SP, then as the first living monster.
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(1, Monster(0)), (0.8 - 0.0625) * 1.5 + 0.5);
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(1, Monster(1)), 1.5 - 0.0625); // a kill
  // A dead monster scores 0 before any cost is taken off, so the result does not turn negative.
  EXPECT_EQ(hero.ScoreSkillOnTarget(1, Monster(2)), 0.0);
  bolt.Affects[0] = 0;
  // With Affects[0] at 0 the skill does not touch HP, so even what was a kill a moment ago is
  // worth nothing.
  EXPECT_EQ(hero.ScoreSkillOnTarget(1, Monster(1)), 0.0);

  // Allies: the HP it would restore of the maximum, less 10 / 40 * 0.125.
  ally.HP = 120;
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(2, ally), 50.0 / 200 - 0.03125);
  ally.HP = 190;
  // Only the 10 HP that are missing count, not the full power of 50, giving 0.05 - 0.03125 =
  // 0.01875.
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(2, ally), 10.0 / 200 - 0.03125);
  ally.HP = 200;
  // With nothing to heal the score is exactly 0 and the SP cost is not subtracted. Otherwise it
  // would be -0.03125.
  EXPECT_EQ(hero.ScoreSkillOnTarget(2, ally), 0.0);
  ally.HP = 0;
  // A dead ally is worth nothing to a heal that does not remove the death condition. The revival
  // skill below scores its power / 1000 plus 1 for the same ally.
  EXPECT_EQ(hero.ScoreSkillOnTarget(2, ally), 0.0);
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(3, ally), 300 / 1000.0 + 1);

  // Without SP the cost counts for nothing.
  DBPlayer->GetByID(1)->SetStatAtLevel(skMaxSP, 1, 0);
  ally.HP = 120;
  // The heal costs 10 SP against a maximum of 0, so the cost share would divide by 0. It is left
  // out, and 50 / 200 remains.
  EXPECT_DOUBLE_EQ(hero.ScoreSkillOnTarget(2, ally), 0.25);
  // A battler of maximum HP 0 scores 0 rather than dividing by it.
  DBMonster->GetByID(1)->MaxHP = 0;
  // HP is set above 0 so that the target is not passed over as dead and its maximum of 0 is what
  // decides the result.
  Monster(0).HP = 5;
  EXPECT_EQ(hero.ScoreSkillOnTarget(2, Monster(0)), 0.0);
}

TEST_F(PlayerBattleTest, SkillScoreBySkillScope) {
  TQorgPlayerItem& hero = Ann();
  hero.SP = 40;
  QorgPartyInfo->AddMember(1);
  QorgPartyInfo->AddMember(2);
  QorgPlayer->GetByID(2)->HP = 150;
  hero.HP = 100;
  SetTroop({100, 60});
  // Single-target scopes take the best target and the others add them up. The first monster gives
  // 0.8 * 1.5 + 0.5 = 1.7 and the second is a kill worth 1.5, so the results are 1.7 and 3.2.
  // Among the allies the hero lacks 100 HP and gains 80, while the other lacks 50 and can gain
  // only that, giving 0.4 and 0.65.
  const struct {
    TSkillScope scope;
    int32_t power;
    double score; // before the random fraction
  } cases[] = {
      {scpOneEnemy, 80, 0.8 * 1.5 + 0.5},           // the first living beats the kill
      {scpAllEnemies, 80, (0.8 * 1.5 + 0.5) + 1.5}, // both
      {scpUser, 80, 80.0 / 200},                    // itself: 100 of 200 HP
      {scpOneAlly, 80, 80.0 / 200},                 // the more hurt of the two
      {scpAllAllies, 80, 80.0 / 200 + 50.0 / 200},  // both
  };
  for (const auto& c : cases) {
    TQorSkillItem& s = Skill(1);
    s.Scope = c.scope;
    s.BasePower = c.power;
    s.SPCost = 0;
    // One fraction is enough for every scope: it is added once to the finished skill score, not
    // once per target.
    const std::vector<double> f = Fractions(3, 1);
    EXPECT_DOUBLE_EQ(hero.ScoreSkill(1), c.score + f[0]) << int(c.scope);
  }
  // Unusable (too costly) or not a normal skill: 0.
  Skill(1).SPCost = 41;
  // The hero has 40 SP, so a cost of 41 is the smallest that rules the skill out. No fraction is
  // added either, which keeps an unusable skill level with an action worth 0.
  EXPECT_EQ(hero.ScoreSkill(1), 0.0);
  // The cost goes back to 0 first, so the kind alone explains the second 0.
  Skill(1).SPCost = 0;
  Skill(1).Kind = sknEscape;
  EXPECT_EQ(hero.ScoreSkill(1), 0.0);
}

TEST_F(PlayerBattleTest, ChooseActionUnderConditions) {
  TQorgPlayerItem& hero = Ann();
  hero.HP = 200;
  QorgPartyInfo->AddMember(1);
  QorgPartyInfo->AddMember(2);
  SetTroop({100, 100, 100});

  hero.AddCondition(2); // cannot act
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, akNone);
  hero.RemoveCondition(2);

  hero.AddCondition(3); // attacks opponents at random
  // The expected target is drawn from the same seed with R(3), one value for each living monster.
  // This holds only while the target is the first thing ChooseAction draws under this condition.
  RandSeed(4);
  const int monster = R(3);
  RandSeed(4);
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, akBasic);
  EXPECT_EQ(hero.Action.BasicAction, baAttack);
  EXPECT_EQ(hero.Action.Target, atOneMonster);
  EXPECT_EQ(hero.Action.TargetIndex, monster);
  hero.RemoveCondition(3);

  // Confused into attacking allies, any member of the party may be struck, itself included.
  hero.AddCondition(4);
  // The entries are party indexes. Comparing with R(2) proves each single choice, and the 20 seeds
  // together show that both members are reachable, the confused hero among them.
  std::vector<bool> struck(2, false);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    RandSeed(seed);
    const int expected = R(2);
    RandSeed(seed);
    hero.ChooseAction();
    EXPECT_EQ(hero.Action.Target, atOneHero);
    EXPECT_EQ(hero.Action.TargetIndex, expected);
    struck[static_cast<size_t>(hero.Action.TargetIndex)] = true;
  }
  EXPECT_TRUE(struck[0]) << "the hero itself";
  EXPECT_TRUE(struck[1]);
}

TEST_F(PlayerBattleTest, ChooseActionBetweenSkillsAndTheAttack) {
  TQorgPlayerItem& hero = Ann();
  hero.Equipment[esWeapon] = Sword; // 62 damage
  hero.HP = 200;
  hero.SP = 40;
  // The hero with id 2 joins first, so Ann stands at index 1. A target index confused with an id,
  // or with the order of ids, would show up in the healing cases.
  QorgPartyInfo->AddMember(2);
  QorgPartyInfo->AddMember(1); // party index 1
  TQorSkillItem& heal = Skill(1);
  heal.Scope = scpOneAlly;
  heal.BasePower = 80;
  TQorSkillItem& bolt = Skill(2);
  bolt.Scope = scpOneEnemy;
  bolt.BasePower = 80;
  TQorSkillItem& self = Skill(3);
  self.Scope = scpUser;
  self.BasePower = 80;
  for (TQorSkillItem* s : {&heal, &bolt, &self}) s->Affects[0] = 1;

  struct Case {
    const char* name;
    std::vector<int32_t> skills, troop;
    int32_t defense, allyHP, heroHP;
    uint8_t kind, target;
    int32_t skill, index;
  };
  // No seed is needed, because a fraction is below 1 and the decisive gaps are wider or the losing
  // side is a plain 0. For "sword kills" the first monster gives (62 / 500 * 1.5 + 0.5) * 1.5 =
  // 1.029 against 1.5 * 1.5 = 2.25 for the second, a gap of 1.22. In "equal at 0" the heal must
  // get no fraction added, or it would beat the attack.
  const Case cases[] = {
      // Nobody alive to strike and nobody hurt: equal scores of 0, the attack wins.
      {"equal at 0", {1}, {0, 0}, 40, 200, 200, akBasic, atOneMonster, 0, 0},
      // Against defense 1000 the sword does nothing: a kill by the bolt on the one living
      // monster (2.75 + r) beats the attack on it (0.75 + r).
      {"bolt kills", {1, 2}, {0, 60}, 1000, 200, 200, akSkill, atOneMonster, 2, 1},
      // Nobody hurt: the kill by the sword (2.25 + r) beats the 0.124 on the first (1.03 + r).
      {"sword kills", {1}, {500, 50}, 40, 200, 200, akBasic, atOneMonster, 0, 1},
      // Healing the more hurt ally; the attack has nothing living.
      {"heal ally", {1}, {0}, 40, 40, 190, akSkill, atOneHero, 1, 0},
      {"heal itself", {3}, {0}, 40, 200, 40, akSkill, atOneHero, 3, 1},
  };
  for (const Case& c : cases) {
    hero.Skills = c.skills;
    DBMonster->GetByID(1)->Defense = c.defense;
    // SetTroop only creates or overwrites, so without Clear the second monster of a case would
    // live on in a later case with a troop of one.
    QorgMonster->Clear();
    SetTroop(c.troop);
    QorgPlayer->GetByID(2)->HP = c.allyHP;
    hero.HP = c.heroHP;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action.Kind, c.kind) << c.name;
    EXPECT_EQ(hero.Action.Target, c.target) << c.name;
    EXPECT_EQ(hero.Action.TargetIndex, c.index) << c.name;
    EXPECT_EQ(hero.Action.SkillID, c.skill) << c.name;
  }

  // Two allies equally hurt: the lower index; all monsters at once for an all-striking weapon.
  hero.Skills = {1};
  // The troop is still the single dead monster of the last case, so the attack scores 0 and the
  // heal is chosen. Both allies score 80 / 200, and the first one found is kept.
  QorgPlayer->GetByID(2)->HP = 100;
  hero.HP = 100;
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.TargetIndex, 0);
  Item(Sword).AttacksAll = 1;
  // With no skills left the attack is the only action, so the check is about its target alone.
  hero.Skills.clear();
  QorgMonster->Clear();
  SetTroop({500, 500});
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, akBasic);
  EXPECT_EQ(hero.Action.Target, atAllMonsters);
}

// The party's battle services

class PartyBattleTest : public PlayerBattleTest {
protected:
  void SetUp() override {
    PlayerBattleTest::SetUp();
    for (int32_t id : {1, 2, 3}) {
      QorgPartyInfo->AddMember(id);
      // The fixture below left the party empty and ids are added in order, so index id - 1 is the
      // hero with that id. HP above 0 makes all three able to act.
      Hero(id - 1).HP = 100;
    }
  }
  // Takes a party index, not a hero id. A hero who has left the party has to be reached through
  // QorgPlayer->GetByID instead.
  TQorgPlayerItem& Hero(int index) { return *QorgPartyInfo->GetMember(index); }
};

TEST_F(PartyBattleTest, AutomaticLayoutByConditionFormationAndRow) {
  DBBattle->AutoLayout = 1;
  Hero(1).Row = brBack;
  // Counts through the conditions by their numeric values, so each of them is tried with both
  // formations.
  for (int32_t condition = bcNormal; condition <= bcPartySurrounded; ++condition)
    for (int32_t formation : {0, 1}) {
      BattleSetup.BattleCondition = condition;
      BattleSetup.Formation = formation;
      QorgPlayer->SetupBattle();
      for (int k = 0; k < 3; ++k) {
        const TQorgPlayerItem& hero = Hero(k);
        // The front row passes an offset of 24, the back row 0, and hero 1 was put in the back so
        // that both occur. The expected position comes from the database's own layout functions,
        // so this test covers what SetupBattle adds: the minimum of 24 for x and the 24 taken off
        // y.
        const int rowOffset = hero.Row == brFront ? 24 : 0;
        const int x = DBBattle->GetHeroBattleX(condition, formation, 0, 3, k, rowOffset);
        const int y = DBBattle->GetHeroBattleY(condition, formation, 0, 3, k);
        const std::string where =
            "condition " + std::to_string(condition) + " formation " + std::to_string(formation);
        EXPECT_EQ(hero.HomeX, std::max(x, 24)) << where << " hero " << k;
        EXPECT_EQ(hero.HomeY, y - 24) << where << " hero " << k;
        EXPECT_EQ(hero.X, hero.HomeX);
        EXPECT_EQ(hero.Y, hero.HomeY);
        // When the party surrounds the troop, heroes face alternate ways by index. Otherwise they
        // start with 0.
        EXPECT_EQ(hero.Facing, condition == bcPartySurrounds ? k % 2 : 0) << where;
      }
    }
  // The back row stands 24 pixels further from the troop in a normal battle.
  BattleSetup.BattleCondition = bcNormal;
  QorgPlayer->SetupBattle();
  // Changing Row moves nobody until the next SetupBattle, so the position read below is still the
  // front one. Hero 2 stays in front, because a party entirely in the back would be moved forward
  // again.
  Hero(0).Row = Hero(1).Row = brBack;
  const int32_t front = Hero(0).HomeX;
  QorgPlayer->SetupBattle();
  EXPECT_EQ(Hero(0).HomeX, front + 24);
}

TEST_F(PartyBattleTest, ManualLayoutFromTheHeroesPositions) {
  DBPlayer->GetByID(1)->BattleX = 100;
  DBPlayer->GetByID(1)->BattleY = 120;
  DBPlayer->GetByID(2)->BattleX = 30; // beside the left edge
  DBPlayer->GetByID(2)->BattleY = 60;
  // The front row subtracts 24 from x: 100 becomes 76, while 30 would become 6 and is raised to
  // 24. A back attack first mirrors the position, 320 - 100 = 220 for the back row, and the front
  // row again takes off 24, giving 196.
  const struct {
    TBattleCondition condition;
    int32_t row, x1, x2;
  } cases[] = {
      {bcNormal, brFront, 76, 24},          {bcNormal, brBack, 100, 30},
      {bcBackAttack, brFront, 196, 266},    {bcBackAttack, brBack, 220, 290},
      {bcPartySurrounded, brFront, 76, 24},
  };
  for (const auto& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    Hero(0).Row = Hero(1).Row = c.row; // the third stays in front
    QorgPlayer->SetupBattle();
    EXPECT_EQ(Hero(0).HomeX, c.x1) << int(c.condition) << " row " << c.row;
    EXPECT_EQ(Hero(1).HomeX, c.x2) << int(c.condition) << " row " << c.row;
    // The vertical position is used as it is stored, without the 24 pixels that the automatic
    // layout takes off.
    EXPECT_EQ(Hero(0).HomeY, 120);
    EXPECT_EQ(Hero(1).Y, 60);
  }
}

TEST_F(PartyBattleTest, EveryoneToTheFrontWhenNoFrontMemberCanAct) {
  DBStatus->GetByID(2)->RecoveryChance = 0; // cannot act, for good
  const struct {
    const char* name;
    std::array<int32_t, 3> rows;
    bool frontIncapacitated;
    std::array<int32_t, 3> after;
  } cases[] = {
      {"all in the back", {1, 1, 1}, false, {0, 0, 0}},
      {"the front cannot act", {0, 1, 1}, true, {0, 0, 0}},
      {"the front can act", {0, 1, 1}, false, {0, 1, 1}},
  };
  for (const auto& c : cases) {
    // Rows are written again for each case, since SetupBattle may have changed them in the case
    // before. RequestedRow is checked along with Row, because a request left at the old row would
    // disagree with the move.
    for (int k = 0; k < 3; ++k) Hero(k).Row = c.rows[k];
    if (c.frontIncapacitated) Hero(0).AddCondition(2);
    QorgPlayer->SetupBattle();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Hero(k).Row, c.after[k]) << c.name << " hero " << k;
      EXPECT_EQ(Hero(k).RequestedRow, c.after[k]) << c.name << " hero " << k;
    }
    Hero(0).RemoveCondition(2);
  }
}

TEST_F(PartyBattleTest, GaugesByConditionAndFirstStrike) {
  DBStatus->GetByID(2)->RecoveryChance = 0;
  Item(Axe).FirstStrike = 1;
  // Two kinds of first strike meet here: the firstStrike column is the battle-wide setting, while
  // hero 1 carries a weapon with the flag. Either one lifts the normal half gauge to full. Neither
  // helps in a back attack or when the party is surrounded, where the gauge starts at 0.
  const struct {
    TBattleCondition condition;
    bool firstStrike;
    int32_t plain, quick;
  } cases[] = {
      {bcNormal, false, FullGauge / 2, FullGauge},     {bcNormal, true, FullGauge, FullGauge},
      {bcPartyFirst, false, FullGauge, FullGauge},     {bcBackAttack, true, 0, 0},
      {bcPartySurrounds, false, FullGauge, FullGauge}, {bcPartySurrounded, false, 0, 0},
  };
  Hero(1).Equipment[esWeapon] = Axe;
  Hero(2).AddCondition(2);
  for (const auto& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    BattleSetup.FirstStrike = c.firstStrike;
    // Set again before each set-up as a marker that differs from an emptied gauge, so an untouched
    // gauge can be recognised.
    Hero(2).Gauge = 1234;
    QorgPlayer->SetupBattle();
    EXPECT_EQ(Hero(0).Gauge, c.plain) << int(c.condition) << " " << c.firstStrike;
    EXPECT_EQ(Hero(1).Gauge, c.quick) << int(c.condition) << " " << c.firstStrike;
    EXPECT_EQ(Hero(2).Gauge, 1234) << "an incapacitated hero keeps its gauge";
  }
}

TEST_F(PartyBattleTest, BattleSetUpStartsEachSprite) {
  Battle.PartyAuto = true;
  TQorgPlayerItem& hero = Hero(0);
  // These are leftovers of an earlier battle, all different from the starting values, so each
  // check below fails if its field is not reset.
  hero.ActionState = 2;
  hero.RememberedPose = 5;
  hero.PopupTimer = 100;
  hero.StartFlash(31, 0, 0, 31, 10);
  hero.GraphicsLoaded = 1; // from an earlier battle
  QorgPlayer->SetupBattle();
  EXPECT_EQ(hero.ActionState, 0);
  EXPECT_EQ(hero.RememberedPose, 0);
  EXPECT_EQ(hero.PopupTimer, 0);
  EXPECT_EQ(hero.PoseAnimationPose, 18);
  EXPECT_EQ(hero.FlashStrength, 0);
  EXPECT_EQ(hero.GraphicsLoaded, 1);
  // GraphicsLoaded was 1 on entry, yet the new PartyAuto setting was taken over. SetupBattle
  // therefore starts the sprite afresh despite the old flag, unlike a bare InitBattle call.
  EXPECT_EQ(hero.AutomaticThisBattle, 1);

  // Once loaded, a second start keeps the battle's own settings.
  Battle.PartyAuto = false;
  // PartyAuto is now false, so the 1 can survive only if InitBattle leaves the setting alone while
  // GraphicsLoaded is set. Clearing that flag makes the next call read it again.
  hero.AutomaticThisBattle = 1;
  hero.InitBattle();
  EXPECT_EQ(hero.AutomaticThisBattle, 1);
  hero.GraphicsLoaded = 0;
  hero.InitBattle();
  EXPECT_EQ(hero.AutomaticThisBattle, 0);
  // PartyAuto is still false here, so the hero's own AutoBattle is enough to make it act
  // automatically.
  hero.AutoBattle = 1;
  hero.GraphicsLoaded = 0;
  hero.InitBattle();
  EXPECT_EQ(hero.AutomaticThisBattle, 1);
}

TEST_F(PartyBattleTest, FacingTowardTheTroop) {
  SetTroop({100, 100, 100});
  Monster(0).X = 100;
  Monster(1).X = 200;
  Monster(2).X = 300;
  // Its x of 300 lies to the right of every hero, so it would matter if it were counted. In a back
  // attack the hero at 250 would then have monsters on both sides and face 1 instead of 0.
  Monster(2).Present = 0;
  const std::array<int32_t, 3> x = {50, 150, 250};
  // Facing is 1 toward higher x. The hero at 50 has both present monsters on its right and gets 1,
  // the one at 250 has both on its left and gets 0. The hero at 150 stands between them, and there
  // the condition decides: 0 normally, 1 in a back attack. In the two surrounding conditions the
  // index decides and the positions are ignored.
  const struct {
    TBattleCondition condition;
    std::array<int32_t, 3> facing;
  } cases[] = {
      {bcNormal, {1, 0, 0}},         {bcPartyFirst, {1, 0, 0}},      {bcBackAttack, {1, 1, 0}},
      {bcPartySurrounds, {0, 1, 0}}, {bcPartySurrounded, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    for (int k = 0; k < 3; ++k) Hero(k).X = x[k];
    QorgPlayer->RefreshFacing();
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Hero(k).Facing, c.facing[k]) << int(c.condition) << " hero " << k;
  }
}

TEST_F(PartyBattleTest, RelayoutPlacesTheNewMemberAndKeepsTheOthers) {
  DBPlayer->GetByID(3)->BattleX = 30;
  DBPlayer->GetByID(3)->BattleY = 90;
  // The third hero leaves before the set-up, so this battle has never placed or started it when it
  // joins again below.
  QorgPartyInfo->RemoveMember(3);
  QorgPlayer->SetupBattle();
  Hero(0).Gauge = 777;
  Hero(0).Pose = 10;
  // An x away from home shows that Relayout puts present members back in place, while the gauge
  // and pose set above must survive.
  Hero(0).X = 5;
  // Reached by id, because at this point the hero is not in the party and has no party index.
  TQorgPlayerItem& newcomer = *QorgPlayer->GetByID(3);
  newcomer.GraphicsLoaded = 1; // from an earlier battle
  newcomer.ActionState = 1;
  newcomer.Row = brFront;
  newcomer.RequestedRow = brBack;
  Battle.PartyAuto = true;
  QorgPartyInfo->AddMember(3);
  QorgPlayer->Relayout();
  EXPECT_EQ(Hero(0).Gauge, 777);
  EXPECT_EQ(Hero(0).Pose, 10);
  EXPECT_EQ(Hero(0).X, Hero(0).HomeX);
  // The stored x of 30 less the 24 of the front row. SetupBattle would have raised this to 24.
  EXPECT_EQ(newcomer.HomeX, 6) << "no minimum of 24";
  EXPECT_EQ(newcomer.Y, 90);
  EXPECT_EQ(newcomer.ActionState, 0);
  // The old request for the back row is dropped in favour of the row the hero actually has.
  EXPECT_EQ(newcomer.RequestedRow, brFront);
  EXPECT_EQ(newcomer.AutomaticThisBattle, 1);
}

TEST_F(PartyBattleTest, AnimationOnHeroesFlashesTheTargetsAndEnds) {
  DBAnimation->Reset(1); // 20 frames
  TQorAnimationTimingItem& timing = *DBAnimation->GetByID(1)->Timings.Append();
  timing.Frame = 3;
  timing.FlashScope = 1;
  timing.FlashRed = 31;
  timing.FlashStrength = 12;
  timing.ShakeScope = 1;
  // A target of 0 or more is a party index, -1 stands for the whole party and -2 for the screen.
  // The 20 frames take 40 updates, two for each frame, so stopping after frame 3 takes 6. The
  // empty braces leave all three flags false.
  const struct {
    int target;
    std::array<bool, 3> flashed;
    int ticks;
  } cases[] = {{1, {false, true, false}, 40}, {-1, {true, true, true}, 40}, {-2, {}, 6}};
  // The whole screen: no battler flashes, and it stops after the last timing (frame 3).
  for (const auto& c : cases) {
    for (int k = 0; k < 3; ++k) {
      // Wipes the flash and shake left by the previous case, which would otherwise count as
      // effects of this one.
      Hero(k).StartFlash(0, 0, 0, 0, 0);
      Hero(k).StartShake(0, 0, 0);
    }
    QorgPlayer->ShowAnimation(1, 0, c.target);
    std::array<bool, 3> flashed{}, shaken{};
    int ticks = 0;
    // The limit of 100 ends the loop if the animation never stops, so the test fails on the tick
    // count instead of hanging.
    while (QorgPlayer->AnimationRunning && ticks < 100) {
      QorgPlayer->Update();
      ++ticks;
      for (int k = 0; k < 3; ++k) {
        // Effects wear off while the animation goes on, so they are collected at each update
        // instead of being read at the end.
        flashed[k] = flashed[k] || Hero(k).FlashRed == 31;
        shaken[k] = shaken[k] || Hero(k).ShakeFrames > 0;
      }
    }
    EXPECT_EQ(ticks, c.ticks) << c.target;
    EXPECT_EQ(flashed, c.flashed) << c.target;
    EXPECT_EQ(shaken, c.flashed) << c.target;
  }
  QorgPlayer->ShowAnimation(1, 0, 0);
  QorgPlayer->StopAnimation();
  EXPECT_FALSE(QorgPlayer->AnimationRunning);
  // Stopping also has to drop the graphic's pointer to the animation record, not just clear the
  // running flag.
  EXPECT_EQ(QorgPlayer->AnimationGraphic->Animation, nullptr);
  QorgPlayer->ShowAnimation(0, 0, 0); // nothing to show: over at the next frame
  QorgPlayer->Update();
  EXPECT_FALSE(QorgPlayer->AnimationRunning);
}

TEST_F(PartyBattleTest, TurnCountersOfTheParty) {
  // All counters are set while the three are still members, because Hero(2) needs the third one in
  // the party.
  for (int k = 0; k < 3; ++k) Hero(k).TurnCount = 4;
  QorgPartyInfo->RemoveMember(3);
  QorgPlayer->ResetTurnCounters();
  EXPECT_EQ(Hero(0).TurnCount, 0);
  EXPECT_EQ(Hero(1).TurnCount, 0);
  // Only current members are reset, so the hero who left keeps its 4.
  EXPECT_EQ(QorgPlayer->GetByID(3)->TurnCount, 4);
}

} // namespace
