/*
 * Exercises what a battle item does once a hero uses it: healing, revival, curing, casting a skill
 * and turning on a switch. SetUp stocks two medicines in the shared database and the party's bag,
 * UseOn writes the chosen item and target into a hero's action, and a test then runs either the
 * whole use through UseItem or the effect alone through ApplyMedicine. The action has to be filled
 * before either call, since both are handed battlers but not the item.
 */
#include "scenes/BattleActionSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class BattleActionItemTest : public TBattleActionTest {
protected:
  void SetUp() override {
    TBattleActionTest::SetUp();
    TQorItemItem& potion = Item(1);
    potion.Name = "Potion";
    potion.Kind = ikMedicine;
    potion.HPPercent = 10;
    potion.HPAmount = 20;
    potion.SPPercent = 50;
    TQorItemItem& phoenix = Item(2);
    phoenix.Name = "Feather";
    phoenix.Kind = ikMedicine;
    phoenix.DeadOnly = 1;
    phoenix.HPPercent = 50;
    SetEntry(phoenix.Conditions, Death, 1);
    QorgPartyInfo->AddItems(1, 2);
    QorgPartyInfo->AddItems(2, 1);
  }
  // Resets first so that nothing of an earlier action survives, then fills in the choice; nothing
  // is queued or run here.
  static void UseOn(TQorgUnitItem& user, int32_t item, uint8_t target, int32_t index) {
    user.Action.Reset();
    user.Action.Kind = akItem;
    user.Action.ItemID = item;
    user.Action.Target = target;
    user.Action.TargetIndex = index;
  }
};

TEST_F(BattleActionItemTest, MedicineOnAHeroHealsByItsPercentAndAmount) {
  TQorgPlayerItem& user = Hero(0);
  TQorgPlayerItem& target = Hero(1);
  target.HP = 100;
  target.SP = 10;
  UseOn(user, 1, atOneHero, 1);
  Scene->MessageLineIndex = 1; // the medicine's message lines then keep line 0
  const int before = FrameNumber();
  std::vector<std::string> shown;
  std::vector<int> poses;
  Headless->SetFrameHook([&](int) {
    // A hidden window is recorded as an empty text, so a single frame without the name would break
    // the comparison with forty times "Potion" below.
    shown.push_back(Scene->BattleLineWindow.IsVisible() ? Scene->BattleLineWindow.Lines[0] : "");
    poses.push_back(user.Pose);
  });
  Scene->UseItem(user);
  // 500 * 10 / 100 + 20 HP and 100 * 50 / 100 SP.
  EXPECT_EQ(target.HP, 170);
  EXPECT_EQ(target.SP, 60);
  EXPECT_EQ(target.PopupValue, 70);
  EXPECT_EQ(user.HP, 500);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(1), 1) << "one potion is used up";
  EXPECT_EQ(user.ActionPhase, 2);
  ASSERT_FALSE(poses.empty());
  EXPECT_EQ(poses.front(), 6) << "the item pose";
  // The item's name shows for 40 frames; the heal follows them.
  EXPECT_EQ(FrameNumber() - before, 40);
  EXPECT_EQ(shown, std::vector<std::string>(40, "Potion"));
  EXPECT_FALSE(Scene->BattleLineWindow.IsVisible());
}

TEST_F(BattleActionItemTest, MedicineOnThePartyReachesEveryMember) {
  Hero(0).HP = 100;
  Hero(1).HP = 480;
  UseOn(Hero(0), 1, atAllHeroes, 0);
  Scene->UseItem(Hero(0));
  EXPECT_EQ(Hero(0).HP, 170);
  // 480 + 70 would be 550; healing stops at max HP 500.
  EXPECT_EQ(Hero(1).HP, 500);
}

TEST_F(BattleActionItemTest, AnItemForTheDeadRevivesAndLeavesTheLivingAlone) {
  struct TCase {
    const char* Name;
    int32_t Percent;
    bool Dead;
    int32_t HP;
  };
  // Half of 500 gives 250 and not 251, so the one HP of the revival is not added to a real
  // healing.
  const TCase cases[] = {
      {"half of max HP", 50, true, 250},
      {"no healing: the one HP of the revival", 0, true, 1},
      {"a living hero", 50, false, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Item(2).HPPercent = c.Percent;
    TQorgPlayerItem& target = Hero(1);
    target.HP = 300;
    // Adding Death also takes HP to 0; the item removes it again, so the next case starts with a
    // living hero.
    if (c.Dead) target.AddCondition(Death);
    UseOn(Hero(0), 2, atOneHero, 1);
    Scene->ApplyMedicine(Hero(0), target);
    EXPECT_EQ(target.HP, c.HP);
    EXPECT_EQ(target.GetConditionTurns(Death), 0);
  }
}

TEST_F(BattleActionItemTest, MedicineSkipsAHeroWhoMayNotUseIt) {
  // Hero ids count from 1: the entry for id 2, which is Hero(1), becomes 0, and the fill of 1
  // keeps id 1 allowed if the set has to grow.
  SetEntry(Item(1).HeroUsable, 2, 0, 1);
  Hero(1).HP = 100;
  UseOn(Hero(0), 1, atOneHero, 1);
  Scene->ApplyMedicine(Hero(0), Hero(1));
  EXPECT_EQ(Hero(1).HP, 100);
  Hero(0).HP = 100;
  Scene->ApplyMedicine(Hero(0), Hero(0));
  EXPECT_EQ(Hero(0).HP, 170);
}

TEST_F(BattleActionItemTest, MedicineCuresItsConditions) {
  // Poison alone is listed, so Sleep keeps its 2 turns.
  SetEntry(Item(1).Conditions, Poison, 1);
  Hero(0).SetConditionTurns(Poison, 2);
  Hero(0).SetConditionTurns(Sleep, 2);
  UseOn(Hero(1), 1, atOneHero, 0);
  Scene->ApplyMedicine(Hero(1), Hero(0));
  EXPECT_EQ(Hero(0).GetConditionTurns(Poison), 0);
  EXPECT_EQ(Hero(0).GetConditionTurns(Sleep), 2);
}

TEST_F(BattleActionItemTest, AnItemThatCastsASkillStrikesWithoutCost) {
  TQorSkillItem& bolt = Skill(1);
  bolt.Name = "Bolt";
  bolt.Kind = sknNormal;
  bolt.Scope = scpOneEnemy;
  bolt.BasePower = 90;
  // With no rates and no variance the strike does exactly its base power: 300 - 90 = 210.
  bolt.PhysicalRate = bolt.MagicalRate = bolt.Variance = 0;
  bolt.SuccessRate = 100;
  bolt.SPCost = 40;
  bolt.BattleAnimation = 1;
  bolt.Affects = {1, 0, 0, 0, 0, 0};
  TQorItemItem& rod = Item(3);
  rod.Name = "Rod";
  rod.Kind = ikSkillItem;
  rod.SkillID = 1;
  QorgPartyInfo->AddItems(3, 1);
  TQorgPlayerItem& user = Hero(0);
  UseOn(user, 3, atOneMonster, 0);
  Scene->MessageLineIndex = 1;
  Scene->UseItem(user);
  EXPECT_EQ(Monster(0).HP, 210);
  EXPECT_EQ(user.SP, 100) << "an item's skill costs no SP";
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(3), 0);
  EXPECT_EQ(Scene->BattleLineWindow.Lines[0], "Rod");
}

TEST_F(BattleActionItemTest, ASwitchItemTurnsItsSwitchOn) {
  TQorItemItem& horn = Item(4);
  horn.Name = "Horn";
  horn.Kind = ikSwitchItem;
  horn.SwitchID = 1;
  QorgPartyInfo->AddItems(4, 1);
  UseOn(Hero(0), 4, atNone, 0);
  // A message left open is hidden, so the pages after the action may run.
  QorMessageWindow->OpenOneLine();
  QorMessageWindow->AddLine("Blow it!");
  Scene->UseItem(Hero(0));
  EXPECT_EQ(QorgSystem->GetSwitch(1), 1);
  EXPECT_FALSE(Scene->BattleLineWindow.IsVisible());
  EXPECT_FALSE(QorMessageWindow->IsVisible());
}

} // namespace
