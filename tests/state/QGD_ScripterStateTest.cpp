/*
 * Runs short scripts of state commands and checks what they leave in the switches, variables,
 * timers, gold, items and party. A test sets the state through the same objects the commands
 * change, hands its lines to Run and reads those objects back. State lasts for a whole test, so
 * tables whose cases could disturb one another reset or overwrite what they compare. Unknown
 * operations do nothing, while nonzero ids that name no hero or item raise.
 */
#include "state/ScripterCommandFixture.h"

#include "data/ErrorMessage.h"
#include "platform/Random.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Ship.h"
#include "support/FakeBattleServices.h"
#include "support/RaisesError.h"

#include <climits>
#include <set>

namespace {

using StateCommandTest = ScripterCommandTest;

// The parameters are the target kind, the first id, the last id and the operation. Kind 0 takes
// one id, 1 a range and 2 the id that a variable holds; operation 0 switches on, 1 off and 2
// toggles. Toggling 2..4 from 1 0 1 0 0 0 turns 2 and 4 on and 3 off.
TEST_F(StateCommandTest, SwitchesOverRangesAndIndirectIds) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    std::vector<uint8_t> Expected; // switches 1..6
  };
  const Case cases[] = {
      {"one on", {0, 2, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {"one off", {0, 1, 0, 1}, {0, 0, 1, 0, 0, 0}},
      {"range toggled", {1, 2, 4, 2}, {1, 1, 0, 1, 0, 0}},
      {"range backwards does nothing", {1, 4, 2, 0}, {1, 0, 1, 0, 0, 0}},
      {"id held in variable 7", {2, 7, 0, 0}, {1, 0, 1, 0, 1, 0}},
      {"unknown operation", {1, 1, 6, 3}, {1, 0, 1, 0, 0, 0}},
      {"unknown range kind acts as one id", {9, 6, 1, 0}, {1, 0, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    System->Clear();
    System->SetSwitch(1, 1);
    System->SetSwitch(3, 1);
    System->SetVariable(7, 5);
    Run(Script({{10210, 0, c.Params}}));
    std::vector<uint8_t> seen;
    for (int id = 1; id <= 6; ++id) seen.push_back(System->GetSwitch(id));
    EXPECT_EQ(seen, c.Expected);
  }
}

TEST_F(StateCommandTest, CommandsOnWhatPagesTestRefreshThePages) {
  struct Case {
    TQorEventScriptList Line;
    bool Refreshes;
  };
  Party->AddMember(1);
  const Case cases[] = {
      {Script({{10210, 0, {0, 5, 0, 9}}}), true}, // even when nothing changes
      {Script({{10220, 0, {0, 5, 0, 0, 0, 1}}}), true},
      {Script({{10230, 0, {2, 0, 0, 0, 0, 0}}}), true},
      {Script({{10320, 0, {0, 0, 4, 0, 1}}}), true},
      {Script({{10330, 0, {0, 0, 1}}}), true},
      {Script({{10310, 0, {0, 0, 5}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line.GetLine(0)->Code);
    // The sign shows its second page while switch 1 is on; setting it directly refreshes nothing.
    System->SetSwitch(1, 1);
    // The switch is already on here, so page 1 shows that the sign still waits for a refresh and
    // that the next expectation tests the command.
    EXPECT_EQ(SignPage(), 1);
    Run(c.Line);
    EXPECT_EQ(SignPage(), c.Refreshes ? 2 : 1);
    System->SetSwitch(1, 0);
    Run(c.Line);
    EXPECT_EQ(SignPage(), 1);
  }
}

TEST_F(StateCommandTest, SwitchRangesBeyondTheStoreEndQuickly) {
  // The range spans 2 to the power 32 ids. It has to be cut to 1..MaxStoredId before the loop, or
  // the command would walk over four billion ids and an int32_t counter could not step past
  // INT_MAX.
  Run(Script({{10210, 0, {1, INT_MIN, INT_MAX, 0}}}));
  EXPECT_EQ(System->GetSwitch(1), 1);
  EXPECT_EQ(System->GetSwitch(MaxStoredId), 1);
  EXPECT_EQ(System->SwitchCount, MaxStoredId);
}

// Variables 1..3 hold 5, -7 and 9 before each case.
TEST_F(StateCommandTest, VariableOperationsAndClamps) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    std::vector<int32_t> Expected; // variables 1..3
  };
  // The parameters are target kind, first id, last id, operation, operand kind and operand.
  // Results are held within -9999999..9999999. Adding variable 1 to 1..3 first makes it 5 + 5 =
  // 10, then -7 + 10 = 3 and 9 + 10 = 19. The product 5 * INT_MAX is 10737418235, past 32 bits, so
  // it needs a wider type before the clamp.
  const Case cases[] = {
      {"set", {0, 1, 0, 0, 0, 42}, {42, -7, 9}},
      {"add a variable to a range sees earlier targets", {1, 1, 3, 1, 1, 1}, {10, 3, 19}},
      {"subtract", {0, 3, 0, 2, 0, 10}, {5, -7, -1}},
      {"multiply", {0, 2, 0, 3, 0, 3}, {5, -21, 9}},
      {"divide truncates toward zero", {0, 2, 0, 4, 0, 2}, {5, -3, 9}},
      {"remainder takes the dividend's sign", {0, 2, 0, 5, 0, 4}, {5, -3, 9}},
      {"divide by 0 divides by 1", {0, 1, 0, 4, 0, 0}, {5, -7, 9}},
      {"remainder by 0 is by 1", {0, 2, 0, 5, 0, 0}, {5, 0, 9}},
      {"add clamps high", {0, 1, 0, 1, 0, 9999999}, {9999999, -7, 9}},
      {"subtract clamps low", {0, 2, 0, 2, 0, 9999999}, {5, -9999999, 9}},
      {"multiply is exact before the clamp", {0, 1, 0, 3, 0, INT_MAX}, {9999999, -7, 9}},
      {"set clamps a constant", {0, 3, 0, 0, 0, INT_MIN}, {5, -7, -9999999}},
      {"unknown operation leaves the value", {0, 1, 0, 6, 0, 3}, {5, -7, 9}},
      {"indirect target", {2, 3, 0, 0, 0, 77}, {5, -7, 9}},
      {"variable operand", {0, 1, 0, 0, 1, 3}, {9, -7, 9}},
      {"variable of a variable", {0, 1, 0, 0, 2, 4}, {9, -7, 9}},
      {"unknown operand kind is 0", {0, 3, 0, 0, 9, 4}, {5, -7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    System->Clear();
    System->SetVariable(1, 5);
    System->SetVariable(2, -7);
    System->SetVariable(3, 9);
    System->SetVariable(4, 3); // variable 4 names variable 3
    Run(Script({{10220, 0, c.Params}}));
    EXPECT_EQ(std::vector<int32_t>({Var(1), Var(2), Var(3)}), c.Expected);
  }
  // The indirect target is variable 9, the id that variable 3 holds.
  EXPECT_EQ(Var(9), 0);
  // The loop compares variables 1..3 and clears between cases, so the 77 of the indirect row has
  // not been checked yet. The row runs again alone to see where the value lands.
  System->Clear();
  System->SetVariable(3, 9);
  Run(Script({{10220, 0, {2, 3, 0, 0, 0, 77}}}));
  EXPECT_EQ(Var(9), 77);
}

TEST_F(StateCommandTest, AddingAVariableToARangeThatHoldsIt) {
  for (int id = 1; id <= 3; ++id) System->SetVariable(id, 5);
  // Variable 1 is read again for each target: it becomes 5 + 5 = 10 first, and 2 and 3 then get 5
  // + 10 = 15. Reading the operand once before the loop would give 10, 10, 10.
  Run(Script({{10220, 0, {1, 1, 3, 1, 1, 1}}}));
  EXPECT_EQ(std::vector<int32_t>({Var(1), Var(2), Var(3)}), std::vector<int32_t>({10, 15, 15}));
}

TEST_F(StateCommandTest, RandomOperandInEitherOrderOverTheWholeRange) {
  RandSeed(7);
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    // The bounds come highest first, and both ends belong to the range. With 200 draws over six
    // values, the set must fill up to exactly 5..10.
    Run(Script({{10220, 0, {0, 1, 0, 0, 3, 10, 5}}}));
    seen.insert(Var(1));
  }
  EXPECT_EQ(seen, std::set<int32_t>({5, 6, 7, 8, 9, 10}));
  Run(Script({{10220, 0, {0, 1, 0, 0, 3, 4, 4}}}));
  EXPECT_EQ(Var(1), 4);
  // The widest span needs 33 bits; every draw lands inside it, spread over both halves.
  std::set<bool> halves;
  for (int i = 0; i < 100; ++i) {
    Run(Script({{10220, 0, {0, 1, 0, 0, 3, INT_MIN, INT_MAX}}}));
    // The draw is clamped when it is stored, so nearly all values from the full span end at a
    // limit. That also keeps abs away from INT_MIN, whose absolute value does not fit an int.
    EXPECT_LE(std::abs(Var(1)), 9999999);
    halves.insert(Var(1) >= 0);
  }
  EXPECT_EQ(halves.size(), 2u);
  // Each target of a range draws its own value.
  Run(Script({{10220, 0, {1, 1, 50, 0, 3, 1, 1000000}}}));
  std::set<int32_t> values;
  for (int id = 1; id <= 50; ++id) values.insert(Var(id));
  EXPECT_GT(values.size(), 40u);
}

TEST_F(StateCommandTest, ItemHeroAndPartyOperands) {
  Party->AddItems(4, 7);
  Party->AddMember(2);
  Party->AddMember(3);
  Party->Gold = 1234;
  Party->SetTimer(0, 90);
  Party->SetTimer(1, 5);
  Party->BattleCount = 6;
  Party->VictoryCount = 5;
  Party->DefeatCount = 1;
  Party->EscapeCount = 2;
  System->SaveCount = 3;
  TQorgPlayerItem& hero = *Heroes->GetByID(2);
  hero.Equip(esWeapon, 1);
  hero.Equip(esShield, 3);
  hero.HP = 77;
  hero.SP = 11;
  hero.AttackBonus = 2; // a battle bonus counts in the effective attack
  struct Case {
    int32_t Kind, P5, P6, Expected;
  };
  // Kind 4 reads an item, 5 a hero and 7 the party, with P5 as the item, the hero or the party
  // figure. P6 picks the hero's figure.
  const Case cases[] = {
      {4, 4, 0, 7},  {4, 4, 1, 0},  {4, 4, 2, 0},    {5, 2, 0, 1},  {5, 2, 1, 0},
      {5, 2, 2, 77}, {5, 2, 3, 11}, {5, 2, 4, 110},  {5, 2, 5, 21}, {5, 2, 6, 31 + 5 + 2},
      {5, 2, 7, 34}, {5, 2, 8, 40}, {5, 2, 9, 50},   {5, 2, 10, 1}, {5, 2, 11, 3},
      {5, 2, 14, 0}, {5, 2, 15, 0}, {7, 0, 0, 1234}, {7, 1, 0, 90}, {7, 2, 0, 2},
      {7, 3, 0, 3},  {7, 4, 0, 6},  {7, 5, 0, 5},    {7, 6, 0, 1},  {7, 7, 0, 2},
      {7, 9, 0, 5},  {7, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "operand " << c.Kind << " " << c.P5 << " " << c.P6);
    // No row expects -1, so an operand that left the variable alone would be caught, even in the
    // rows that expect 0.
    System->SetVariable(1, -1);
    Run(Script({{10220, 0, {0, 1, 0, 0, c.Kind, c.P5, c.P6}}}));
    EXPECT_EQ(Var(1), c.Expected);
  }
}

TEST_F(StateCommandTest, CharacterOperands) {
  // The index is the stored direction and the value the digit the operand returns. On a numeric
  // keypad these are the four straight directions clockwise from 8, then the four diagonal ones
  // clockwise from 9.
  const int32_t digits[8] = {8, 6, 2, 4, 9, 3, 1, 7};
  for (int32_t direction = 0; direction < 8; ++direction) {
    QorgParty->Direction = static_cast<TDirection>(direction);
    Run(Script({{10220, 0, {0, 1, 0, 0, 6, 10001, 3}}}));
    EXPECT_EQ(Var(1), digits[direction]) << direction;
  }
  QorgParty->MapId = 1;
  QorgParty->X = 4;
  QorgParty->Y = 6;
  QorgAirship->X = 9;
  // The expected screen position is asked of the character itself once it is placed, so no pixel
  // numbers are fixed here. Code 10001 stands for the player and 10004 for the airship.
  const int32_t screenX = QorgParty->GetScreenX(), screenY = QorgParty->GetScreenY();
  Run(Script({{10220, 0, {0, 1, 0, 0, 6, 10001, 0}},
              {10220, 0, {0, 2, 0, 0, 6, 10001, 1}},
              {10220, 0, {0, 3, 0, 0, 6, 10001, 2}},
              {10220, 0, {0, 4, 0, 0, 6, 10001, 4}},
              {10220, 0, {0, 5, 0, 0, 6, 10001, 5}},
              {10220, 0, {0, 6, 0, 0, 6, 10004, 1}},
              {10220, 0, {0, 7, 0, 0, 6, 10001, 6}}}));
  EXPECT_EQ(std::vector<int32_t>({Var(1), Var(2), Var(3), Var(4), Var(5), Var(6), Var(7)}),
            std::vector<int32_t>({1, 4, 6, screenX, screenY, 9, 0}));
  // A common event's frame has no event of its own; no event 99 stands on the map.
  for (int32_t code : {10005, 99})
    EXPECT_TRUE(RaisesError(
        [&] {
          Run(Script({{10220, 0, {0, 1, 0, 0, 6, code, 3}}}));
        },
        LoadResString(SEventNotFound)))
        << code;
}

TEST_F(StateCommandTest, MissingHeroesItemsAndMonstersRaiseTheirLookupMessages) {
  struct Case {
    TQorEventScriptList Line;
    int Message;
  };
  // Removing raises like adding: the id is looked up before the question of whether the hero is a
  // member or the item is held.
  const Case cases[] = {
      {Script({{10220, 0, {0, 1, 0, 0, 5, 6, 0}}}), SHeroNotFound},
      {Script({{10330, 0, {0, 0, 9}}}), SHeroNotFound},
      {Script({{10330, 0, {1, 0, 6}}}), SHeroNotFound},
      {Script({{10320, 0, {0, 0, 5, 0, 1}}}), SItemNotFound},
      {Script({{10320, 0, {1, 0, 5, 0, 1}}}), SItemNotFound},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(RaisesError([&] { Run(c.Line); }, LoadResString(c.Message)))
        << c.Line.GetLine(0)->Code;
}

TEST_F(StateCommandTest, IdZeroIsNoItemAndNoHero) {
  // Directly or from a variable that holds 0: the commands do nothing and look nothing up.
  Party->AddMember(1);
  Party->AddItems(4, 3);
  System->SetVariable(7, 0);
  // The last line is the witness: variable 1 gets its 42 when none of the seven lines before it
  // raised or stopped the script.
  Run(Script({{10320, 0, {0, 0, 0, 0, 5}},
              {10320, 0, {1, 1, 7, 0, 5}},
              {10330, 0, {0, 0, 0}},
              {10330, 0, {1, 1, 7}},
              {10450, 0, {1, 1, 0, 0, 0}},
              {10450, 0, {1, 1, 0, 1, 7}},
              {10420, 0, {2, 7, 0, 0, 2}},
              {10220, 0, {0, 1, 0, 0, 0, 42}}}));
  EXPECT_EQ(Var(1), 42) << "the script ran to its end";
  EXPECT_EQ(Party->InventoryCount, 1);
  EXPECT_EQ(Party->GetOwnedCount(4), 3);
  EXPECT_EQ(Party->MemberCount, 1);
  EXPECT_EQ(Heroes->GetByID(1)->GetLevel(), 1);
  EXPECT_EQ(Heroes->GetByID(1)->GetEquipment(esWeapon), 0);
}

TEST_F(StateCommandTest, MonsterOperands) {
  EXPECT_TRUE(RaisesError(
      [&] {
        Run(Script({{10220, 0, {0, 1, 0, 0, 8, 0, 0}}}));
      },
      LoadResString(SMonsterNotFound)));
  // The operand counts monsters from 0 and the group from 1, so operand 0 reads the monster with
  // id 1.
  TQorgMonsterItem& slime = *QorgMonster->GetOrCreate(1);
  slime.Setup(1);
  slime.HP = 7;
  Run(Script({{10220, 0, {0, 1, 0, 0, 8, 0, 0}},
              {10220, 0, {0, 2, 0, 0, 8, 0, 2}},
              {10220, 0, {0, 3, 0, 0, 8, 0, 8}}}));
  EXPECT_EQ(std::vector<int32_t>({Var(1), Var(2), Var(3)}), std::vector<int32_t>({7, 12, 0}));
}

TEST_F(StateCommandTest, GoldAtItsLimits) {
  struct Case {
    int32_t Start;
    std::vector<int32_t> Params;
    int32_t Expected;
  };
  // The parameters are the direction, the amount kind and the amount. The result stays within
  // 0..999999: 999990 + 100 stops at the top and 10 - 11 at 0. Adding INT_MAX to 999999 does not
  // fit 32 bits, so a plain int sum would overflow.
  const Case cases[] = {
      {10, {0, 0, 5}, 15}, {999990, {0, 0, 100}, 999999}, {999999, {0, 0, INT_MAX}, 999999},
      {10, {1, 0, 4}, 6},  {10, {1, 0, 11}, 0},           {10, {1, 0, INT_MAX}, 0},
      {10, {0, 1, 2}, 17}, // the amount in variable 2
      {10, {2, 0, 5}, 10},
  };
  for (const Case& c : cases) {
    Party->Gold = c.Start;
    System->SetVariable(2, 7);
    Run(Script({{10310, 0, c.Params}}));
    EXPECT_EQ(Party->Gold, c.Expected) << c.Start << " " << c.Params[0] << " " << c.Params[2];
  }
}

TEST_F(StateCommandTest, ItemsUpTo99AndDownToNone) {
  System->SetVariable(5, 4);
  System->SetVariable(6, 60);
  Run(Script({{10320, 0, {0, 1, 5, 1, 6}},    // item 4 (variable 5), 60 of it (variable 6)
              {10320, 0, {0, 0, 4, 0, 60}},   // 120 are 99
              {10320, 0, {0, 0, 3, 0, 2}},    //
              {10320, 0, {1, 0, 3, 0, 5}},    // more than held removes the entry
              {10320, 0, {2, 0, 1, 0, 5}}})); // unknown kind
  EXPECT_EQ(Party->GetOwnedCount(4), 99);
  EXPECT_EQ(Party->GetOwnedCount(3), 0);
  // One entry is left, for item 4. An item brought down to nothing loses its entry instead of
  // staying with a count of 0.
  EXPECT_EQ(Party->InventoryCount, 1);
  EXPECT_EQ(Party->GetOwnedCount(1), 0);
}

TEST_F(StateCommandTest, MembersJoinOnceAndAtMostFour) {
  Run(Script({{10330, 0, {0, 0, 1}},
              {10330, 0, {0, 0, 1}}, // twice
              {10330, 0, {0, 0, 2}},
              {10330, 0, {0, 0, 3}},
              {10330, 0, {0, 0, 4}},
              {10330, 0, {0, 0, 5}}, // a fifth
              {10330, 0, {1, 0, 2}},
              {10330, 0, {1, 0, 5}}, // not a member
              {10330, 0, {3, 0, 5}}}));
  std::vector<int32_t> members;
  for (int i = 0; i < Party->MemberCount; ++i) members.push_back(Party->GetMemberId(i));
  EXPECT_EQ(members, std::vector<int32_t>({1, 3, 4}));
  // Nine lines make nine checks: a check follows even when the line changed nothing, such as the
  // second join of hero 1 or the unknown operation 3.
  EXPECT_EQ(GameOverChecks(), 9);
  // The player shows the leader; off the field no game-over check runs.
  System->Scene = scMenu;
  EXPECT_EQ(QorgParty->SpriteIndex, 0);
  // With hero 1 gone hero 3 leads, so the player's sprite index changes from 0 to 2.
  Run(Script({{10330, 0, {1, 0, 1}}}));
  EXPECT_EQ(QorgParty->SpriteIndex, 2);
  EXPECT_EQ(GameOverChecks(), 9);
  EXPECT_EQ(Party->MemberCount, 2);
}

TEST_F(StateCommandTest, InBattleThePartyChangePlacesTheNewHeroAndTheQueueFollowsTheHeroes) {
  TFakeBattleServices battle;
  for (int32_t id : {1, 2, 3}) Party->AddMember(id);
  System->Scene = scBattle;
  // Cy, Ann and Bo are ready in that order; Ann leaves, so Bo and Cy move up one place.
  battle.ReadyQueue = {2, 0, 1, -1, -1};
  Run(Script({{10330, 0, {1, 0, 1}}}));
  // The queue holds places in the party, not hero ids. Ann's place 0 is taken out, Cy's 2 becomes
  // 1, Bo's 1 becomes 0, and the free end is filled with -1. Left as it was, the queue would point
  // at the wrong heroes.
  EXPECT_EQ(battle.ReadyQueue, (std::array<int32_t, 5>{1, 0, -1, -1, -1}));
  EXPECT_EQ(std::count(battle.Log.begin(), battle.Log.end(), "status"), 1);
  // Di joins: placed at her home with her battle set-up; the queue stays.
  TQorgPlayerItem& di = *Heroes->GetByID(4);
  // The odd position shows that the join really moves her; the check against -100 further down
  // makes sure that her home is not that same value.
  di.X = di.Y = -100;
  Run(Script({{10330, 0, {0, 0, 4}}}));
  EXPECT_EQ(battle.ReadyQueue, (std::array<int32_t, 5>{1, 0, -1, -1, -1}));
  EXPECT_EQ(std::count(battle.Log.begin(), battle.Log.end(), "status"), 2);
  EXPECT_EQ(di.GraphicsLoaded, 1);
  EXPECT_EQ(di.X, di.HomeX);
  EXPECT_EQ(di.Y, di.HomeY);
  EXPECT_NE(di.X, -100);
  // On the map the queue and the status window are the battle's own business.
  System->Scene = scField;
  Run(Script({{10330, 0, {1, 0, 4}}}));
  EXPECT_EQ(std::count(battle.Log.begin(), battle.Log.end(), "status"), 2);
}

TEST_F(StateCommandTest, Timers) {
  System->SetVariable(3, 12);
  // The parameters are operation, amount kind, amount, visible, in battle and timer. Timer 0 is
  // the first, and both 1 and 7 reach the second.
  Run(Script({{10230, 0, {0, 0, 30, 0, 0, 0}},   // timer 1: 30 s
              {10230, 0, {0, 1, 3, 0, 0, 1}},    // timer 2: variable 3's 12 s
              {10230, 0, {1, 0, 0, 1, 0, 0}},    // start timer 1, visible
              {10230, 0, {1, 0, 0, 0, 1, 7}}})); // start timer 2, in battle
  EXPECT_EQ(Party->GetTimer1Seconds(), 30);
  EXPECT_EQ(Party->GetTimer2Seconds(), 12);
  EXPECT_EQ(Party->Timer1Running, 1);
  EXPECT_EQ(Party->Timer1Visible, 1);
  EXPECT_EQ(Party->Timer1InBattle, 0);
  EXPECT_EQ(Party->Timer2Running, 1);
  EXPECT_EQ(Party->Timer2Visible, 0);
  EXPECT_EQ(Party->Timer2InBattle, 1);
  // Operation 2 stops timer 1 alone, and operation 5 is unknown, so timer 2 must still run.
  Run(Script({{10230, 0, {2, 0, 0, 0, 0, 0}}, {10230, 0, {5, 0, 0, 0, 0, 1}}}));
  EXPECT_EQ(Party->Timer1Running, 0);
  EXPECT_EQ(Party->Timer2Running, 1);
}

TEST_F(StateCommandTest, AMissingStateObjectIsNamed) {
  QorgPartyInfo = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Run(Script({{10310, 0, {0, 0, 5}}})); }, "QorgPartyInfo"));
  QorgPartyInfo = Party; // the save data frees it
}

} // namespace
