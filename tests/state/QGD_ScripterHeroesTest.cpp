/*
 * Runs the commands that change heroes, vehicles and system settings from short scripts and
 * compares the resulting state. Scripts go through the fixture's Run, mostly against a party of
 * heroes 1 and 2, while heroes 3 to 5 exist outside it to show who a command reaches. Many tests
 * put several lines in one script, so later lines start from what earlier ones left, and tables
 * reset the heroes between rows. Beside ordinary values the tests use extreme amounts, unknown
 * kinds and missing ids, which are variously clamped, ignored or answered with an exception.
 */
#include "state/ScripterCommandFixture.h"

#include "data/ErrorMessage.h"
#include "platform/Random.h"
#include "state/QGD_Ship.h"
#include "support/RaisesError.h"

#include <climits>
#include <set>

namespace {

class HeroCommandTest : public ScripterCommandTest {
protected:
  // The base has to run first, because it sets up the game that Party belongs to. Hero 1 is added
  // first and so leads the party, which the sprite test relies on.
  void SetUp() override {
    ScripterCommandTest::SetUp();
    Party->AddMember(1);
    Party->AddMember(2);
  }
  TQorgPlayerItem& Hero(int32_t id) { return *Heroes->GetByID(id); }
};

// The first parameter chooses the target: 0 the party, 1 the hero whose id follows, 2 the hero
// whose id is in the variable that follows. Any other kind, here 3, reaches nobody and raises
// nothing.
TEST_F(HeroCommandTest, TargetsThePartyOneHeroOrTheHeroInAVariable) {
  System->SetVariable(9, 4);
  struct Case {
    std::vector<int32_t> Params;
    std::vector<int32_t> Levels; // heroes 1..5
  };
  // In the third row variable 9 holds 4, so hero 4 goes from level 1 to 1 + 2 = 3 and the others
  // stay at 1.
  const Case cases[] = {
      {{0, 0, 0, 0, 2}, {3, 3, 1, 1, 1}},
      {{1, 3, 0, 0, 2}, {1, 1, 3, 1, 1}},
      {{2, 9, 0, 0, 2}, {1, 1, 1, 3, 1}},
      {{3, 3, 0, 0, 2}, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Puts the levels back to 1 for the next row; clearing the log lets the checks be counted per
    // row.
    Heroes->ResetHeroes();
    Services.Log.clear();
    Run(Script({{10420, 0, c.Params}}));
    std::vector<int32_t> levels;
    for (int id = 1; id <= 5; ++id) levels.push_back(Hero(id).GetLevel());
    EXPECT_EQ(levels, c.Levels) << c.Params[0];
    // One check follows each command with a known target kind, and none follows the unknown kind.
    EXPECT_EQ(GameOverChecks(), c.Params[0] <= 2 ? 1 : 0);
  }
  // An unknown kind is ignored, but a known kind with a hero that does not exist is an error.
  EXPECT_THROW(Run(Script({{10420, 0, {1, 6, 0, 0, 2}}})), Exception);
}

TEST_F(HeroCommandTest, ExperienceAndLevels) {
  struct Case {
    const char* Name;
    // The command code comes first and its parameters after it, so one table can hold both the
    // experience and the level command.
    std::vector<int32_t> Line;
    int32_t Level, Exp;
  };
  // Level 2 needs 20 experience, level 3 60; the maximum level is 50.
  const Case cases[] = {
      {"gain 20", {10410, 1, 1, 0, 0, 20, 0}, 2, 20},
      {"gain the variable's 60", {10410, 1, 1, 0, 1, 3, 0}, 3, 60},
      {"lose more than held", {10410, 1, 1, 1, 0, 500, 0}, 1, 0},
      {"gain everything", {10410, 1, 1, 0, 0, INT_MAX, 0}, 50, 9999999},
      {"two levels", {10420, 1, 1, 0, 0, 2, 0}, 3, 50},
      {"levels beyond the maximum", {10420, 1, 1, 0, 0, INT_MAX, 0}, 50, -1},
      {"levels below 1", {10420, 1, 1, 1, 0, INT_MAX, 0}, 1, 0},
      {"unknown kind", {10420, 1, 1, 2, 0, 5, 0}, 1, 0},
  };
  // Serves the row whose operand kind is 1: its 3 is then a variable id and the amount is 60.
  System->SetVariable(3, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Heroes->ResetHeroes();
    const std::vector<int32_t>& p = c.Line;
    Run(Script({{p[0], 0, std::vector<int32_t>(p.begin() + 1, p.end())}}));
    EXPECT_EQ(Hero(1).GetLevel(), c.Level);
    // A negative entry means that the row does not check experience; real experience does not fall
    // below 0.
    if (c.Exp >= 0) {
      EXPECT_EQ(Hero(1).GetExp(), c.Exp);
    }
  }
}

// The last parameter asks for messages. The first script raises a level silently, the second
// raises another and must leave text in the pool.
TEST_F(HeroCommandTest, LevelUpMessagesGoToThePoolWhenAsked) {
  Run(Script({{10420, 0, {1, 1, 0, 0, 1, 0}}}));
  EXPECT_EQ(Pool.GetCount(), 0);
  Run(Script({{10420, 0, {1, 1, 0, 0, 1, 1}}}));
  EXPECT_GT(Pool.GetCount(), 0);
}

TEST_F(HeroCommandTest, StatModifiersSkillsAndConditions) {
  const int32_t attack = Hero(1).GetAttack();
  Run(Script({{10430, 0, {1, 1, 0, skAttack, 0, 7}},
              {10430, 0, {1, 1, 1, skAgility, 0, 5}},
              {10430, 0, {1, 1, 0, 9, 0, 5}}, // no such stat
              {10440, 0, {1, 1, 0, 0, 2}},
              {10440, 0, {1, 1, 0, 0, 2}},
              {10440, 0, {1, 1, 0, 0, 3}},
              {10440, 0, {1, 1, 1, 0, 3}},
              {10480, 0, {1, 1, 0, 2}}}));
  EXPECT_EQ(Hero(1).GetAttack(), attack + 7);
  EXPECT_EQ(Hero(1).AgilityModifier, -5);
  // Skill 2 was learned twice and is listed once; skill 3 was learned and then forgotten.
  EXPECT_EQ(Hero(1).Skills, std::vector<int32_t>({2}));
  EXPECT_EQ(Hero(1).GetTopCondition(), 2);
  Run(Script({{10480, 0, {1, 1, 1, 2}}}));
  EXPECT_EQ(Hero(1).GetTopCondition(), 0);
  // Amounts beyond every limit stop at the limit.
  Run(Script(
      {{10430, 0, {1, 1, 1, skMaxHP, 0, INT_MIN}}, {10430, 0, {1, 1, 0, skSpirit, 0, INT_MAX}}}));
  // Taking away INT_MIN has to count as a huge gain. Its negation does not fit 32 bits, so the
  // command has to limit the amount without overflowing.
  EXPECT_EQ(Hero(1).MaxHPModifier, 9999);
  EXPECT_EQ(Hero(1).SpiritModifier, 999);
}

TEST_F(HeroCommandTest, HitPointsSpellPointsDeathAndFullRecovery) {
  TQorgPlayerItem& ann = Hero(1);
  // Both maxima are read first, since every step below is measured from them.
  const int32_t maxHP = ann.GetMaxHP(), maxSP = ann.GetMaxSP();
  Run(Script({{10460, 0, {1, 1, 1, 0, 30, 0}}, {10470, 0, {1, 1, 1, 0, 5}}}));
  EXPECT_EQ(ann.HP, maxHP - 30);
  EXPECT_EQ(ann.SP, maxSP - 5);
  Run(Script({{10460, 0, {1, 1, 0, 0, 10, 0}}, {10470, 0, {1, 1, 0, 0, INT_MAX}}}));
  // 30 taken and 10 given back leave 20 missing, while the spell points stop at their maximum
  // however large the gain.
  EXPECT_EQ(ann.HP, maxHP - 20);
  EXPECT_EQ(ann.SP, maxSP);
  Run(Script({{10460, 0, {1, 1, 1, 0, INT_MAX, 0}}})); // may not kill
  // With 0 as the last parameter the loss stops at 1 hit point. The next line takes 5 with a 1
  // there, and the hero dies.
  EXPECT_EQ(ann.HP, 1);
  Run(Script({{10460, 0, {1, 1, 1, 0, 5, 1}}})); // may kill
  EXPECT_EQ(ann.HP, 0);
  EXPECT_EQ(ann.GetTopCondition(), DeathCondition);
  Run(Script({{10460, 0, {1, 1, 0, 0, 50, 0}}})); // the dead gain nothing
  EXPECT_EQ(ann.HP, 0);
  // Full recovery also lifts death, which the plain gain of 50 above could not. Target kind 0
  // means the whole party.
  Run(Script({{10490, 0, {0, 0}}}));
  EXPECT_EQ(ann.HP, maxHP);
  EXPECT_EQ(ann.GetTopCondition(), 0);
}

TEST_F(HeroCommandTest, SimulatedAttack) {
  // Defence 30 and spirit 40: power 100 with defence factor 400 deals 70.
  TQorgPlayerItem& ann = Hero(1);
  const int32_t maxHP = ann.GetMaxHP();
  // The parameters after the target are power, defence factor, spirit factor, variance, the store
  // flag and the variable. A defence factor of 400 subtracts the defence once: 100 - 30 = 70.
  Run(Script({{10500, 0, {1, 1, 100, 400, 0, 0, 1, 7}}}));
  EXPECT_EQ(Var(7), 70);
  EXPECT_EQ(ann.HP, maxHP - 70);
  // Spirit factor 800 takes 40 more; a negative result deals nothing; the low byte of P6 of 256
  // is 0, so no variable is written.
  Run(Script(
      {{10500, 0, {1, 1, 100, 400, 800, 0, 1, 8}}, {10500, 0, {1, 1, 10, 400, 0, 0, 256, 9}}}));
  // 100 - 30 - 40 = 30. The second line comes to 10 - 30 = -20, which counts as 0, so the hit
  // points have lost 70 + 30 in all.
  EXPECT_EQ(Var(8), 30);
  EXPECT_EQ(Var(9), 0);
  EXPECT_EQ(ann.HP, maxHP - 100);
  // Variance 5: L = 35, so 70 + R(36) - 17 lies in 53..88, and the draws spread over it.
  std::set<int32_t> seen;
  // A fixed seed makes the 300 draws the same on each run, so the demand that every value turns up
  // cannot fail by chance.
  RandSeed(3);
  for (int i = 0; i < 300; ++i) {
    // Without this the damage would add up over the rounds and kill the hero.
    ann.RecoverAll();
    Run(Script({{10500, 0, {1, 1, 100, 400, 0, 5, 1, 7}}}));
    ASSERT_GE(Var(7), 53);
    ASSERT_LE(Var(7), 88);
    seen.insert(Var(7));
  }
  // 53 to 88 are 36 different values, so both ends are reached and none is left out.
  EXPECT_EQ(seen.size(), 36u);
  // It may kill.
  Run(Script({{10500, 0, {1, 1, INT_MAX, 0, 0, 10, 0, 0}}}));
  // The largest power together with the widest variance used here must not overflow into a small
  // or negative result.
  EXPECT_EQ(ann.HP, 0);
}

TEST_F(HeroCommandTest, Equipment) {
  TQorgPlayerItem& ann = Hero(1);
  Run(Script({{10450, 0, {1, 1, 0, 0, 1}}, {10450, 0, {1, 1, 0, 0, 3}}}));
  EXPECT_EQ(ann.GetEquipment(esWeapon), 1);
  EXPECT_EQ(ann.GetEquipment(esShield), 3);
  Run(Script({{10450, 0, {1, 1, 1, 5}}}));
  // A removal with 5 empties all the slots at once, where the two lines before filled two of them.
  for (int slot = 0; slot < EquipSlotCount; ++slot) EXPECT_EQ(ann.GetEquipment(slot), 0);
  // A two-weapon hero: a second one-handed weapon goes into the free second hand; a two-handed
  // one replaces the first.
  TQorgPlayerItem& bo = Hero(2);
  bo.TwoWeapons = 1;
  Run(Script({{10450, 0, {1, 2, 0, 0, 1}}, {10450, 0, {1, 2, 0, 0, 1}}}));
  EXPECT_EQ(bo.GetEquipment(esWeapon), 1);
  // The shield slot doubles as the second hand, so the same weapon id can stand in both.
  EXPECT_EQ(bo.GetEquipment(esShield), 1);
  Run(Script({{10450, 0, {1, 2, 1, 1}}, {10450, 0, {1, 2, 0, 0, 2}}, {10450, 0, {1, 2, 0, 0, 1}}}));
  EXPECT_EQ(bo.GetEquipment(esShield), 0);
  EXPECT_EQ(bo.GetEquipment(esWeapon), 1);    // the axe needs both hands: the sword took hand 1
  Run(Script({{10450, 0, {1, 2, 0, 0, 4}}})); // medicine fits no slot
  EXPECT_EQ(bo.GetEquipment(esShield), 0);
  // Medicine exists and is merely passed over; item 5 raises an exception instead.
  EXPECT_THROW(Run(Script({{10450, 0, {1, 2, 0, 0, 5}}})), Exception);
}

TEST_F(HeroCommandTest, InBattleEquipmentReloadsTheBattleGraphicsOfAHeroWhoHoldsAWeapon) {
  TQorgPlayerItem& ann = Hero(1);
  System->Scene = scBattle;
  // A sheet of a size that a reload replaces.
  auto loaded = [&] { return ann.PoseSheets[0].Width() != 4; };
  auto mark = [&] { ann.PoseSheets[0].SetSize(4, 4); };
  mark();
  Run(Script({{10450, 0, {1, 1, 0, 0, 3}}})); // a shield alone
  // The hero holds no weapon yet, so the change of equipment leaves the sheet alone.
  EXPECT_FALSE(loaded());
  Run(Script({{10450, 0, {1, 1, 0, 0, 1}}})); // the sword
  EXPECT_TRUE(loaded());
  mark();
  Run(Script({{10450, 0, {1, 1, 1, 3}}})); // the shield off, the sword still held
  EXPECT_TRUE(loaded());
  mark();
  System->Scene = scField;
  Run(Script({{10450, 0, {1, 1, 0, 0, 3}}}));
  EXPECT_FALSE(loaded()) << "only in battle";
}

TEST_F(HeroCommandTest, ClassAndBattleCommands) {
  Run(Script({{1008, 0, {1, 1, 2, 0, 0, 0, 0}}}));
  EXPECT_EQ(Hero(1).GetJobID(), 2);
  Run(Script({{1009, 0, {1, 1, 3, 1}}}));
  // Changing a single battle command gives the hero a list of their own, recorded in this flag.
  EXPECT_EQ(Hero(1).CustomCommands, 1);
  bool found = false;
  for (int p = 0; p < 7; ++p) found = found || Hero(1).GetBattleCommand(p) == 3;
  EXPECT_TRUE(found);
  // The last parameter 0 takes the command away again, and no position may keep it.
  Run(Script({{1009, 0, {1, 1, 3, 0}}}));
  for (int p = 0; p < 7; ++p) EXPECT_NE(Hero(1).GetBattleCommand(p), 3);
}

TEST_F(HeroCommandTest, NamesTitlesSpritesAndFaces) {
  Run(Script({{10610, 0, {2}, "Zed"},
              {10620, 0, {2}, "Ranger"},
              {10630, 0, {1, 6, 1}, "Objects"},
              {10640, 0, {2, 6}, "Faces"}}));
  EXPECT_EQ(Hero(2).GetName(), "Zed");
  EXPECT_EQ(Hero(2).GetTitle(), "Ranger");
  EXPECT_EQ(Hero(1).GetSpriteName(), "Objects");
  EXPECT_EQ(Hero(1).GetSpriteIndex(), 6);
  EXPECT_EQ(Hero(1).GetSpriteTransparency(), 3);
  // The player character shows the leader's new sprite.
  EXPECT_EQ(QorgParty->SpriteName, "Objects");
  // Hero 1 leads the party, so the character on the map has to follow at once.
  EXPECT_EQ(QorgParty->SpriteIndex, 6);
  EXPECT_EQ(Hero(2).GetFaceName(), "Faces");
  EXPECT_EQ(Hero(2).GetFaceIndex(), 6);
  // Compares the message too, so another error raised on the way does not pass for the missing
  // hero.
  EXPECT_TRUE(RaisesError(
      [&] {
        Run(Script({{10610, 0, {6}, "Nobody"}}));
      },
      LoadResString(SHeroNotFound)));
}

TEST_F(HeroCommandTest, VehicleSprites) {
  Run(Script({{10650, 0, {1, 4}, "Objects"},
              {10650, 0, {2, 5}, "Objects"},
              {10650, 0, {3, 6}, "People"}}));
  EXPECT_EQ(QorgShip->SpriteName, "Objects");
  EXPECT_EQ(QorgShip->SpriteIndex, 4);
  EXPECT_EQ(QorgAirship->SpriteIndex, 5);
  // Kind 3 names no vehicle. Looking at all three shows that its sprite did not land on any of
  // them.
  for (const TQorgShip* vehicle : {&QorgBoat.Get(), &QorgShip.Get(), &QorgAirship.Get()})
    EXPECT_NE(vehicle->SpriteName, "People");
}

TEST_F(HeroCommandTest, SystemMusicSoundsAndTransitions) {
  Run(Script({{10660, 0, {0, 500, 90, 110, 40}, "Fight"},
              {10660, 0, {6, 0, 100, 100, 50}, "Sad"},
              {10660, 0, {7, 0, 100, 100, 50}, "Nowhere"},
              {10670, 0, {11, 80, 100, 50}, "Gulp"},
              {10670, 0, {12, 80, 100, 50}, "Nowhere"},
              {10690, 0, {0, 7}},
              {10690, 0, {5, 12}},
              {10690, 0, {6, 3}}}));
  const TQorMusic& battle = System->GetBattleMusic();
  EXPECT_EQ(battle.FileName, "Fight");
  EXPECT_EQ(battle.FadeIn, 500);
  EXPECT_EQ(battle.Volume, 90);
  EXPECT_EQ(battle.Tempo, 110);
  EXPECT_EQ(battle.Balance, 40);
  EXPECT_EQ(System->GetGameOverMusic().FileName, "Sad");
  EXPECT_EQ(System->GetItemUseSound().FileName, "Gulp");
  EXPECT_EQ(System->GetItemUseSound().Volume, 80);
  EXPECT_EQ(System->GetTransferEraseTransition(), 7);
  EXPECT_EQ(System->GetBattleEndShowTransition(), 12);
  // Kind 7 for music and 12 for sounds lie just past the last valid ones. Searching the whole
  // arrays shows that neither name was written into some other entry.
  for (const TQorMusic& music : System->Music) EXPECT_NE(music.FileName, "Nowhere");
  for (const TQorSound& sound : System->Sounds) EXPECT_NE(sound.FileName, "Nowhere");
}

TEST_F(HeroCommandTest, SystemGraphic) {
  Run(Script({{10680, 0, {1, 1}, "Classic"}}));
  EXPECT_EQ(System->GetSystemGraphicName(), "Classic");
  EXPECT_EQ(System->GetWallpaperMode(), 1);
  EXPECT_EQ(System->GetFontChoice(), 1);
  // The name is checked by opening the file, so a graphic that does not exist raises an error
  // naming it.
  EXPECT_TRUE(RaisesError(
      [&] {
        Run(Script({{10680, 0, {0, 0}, "Missing"}}));
      },
      "Cannot open file \"Missing\"."));
}

} // namespace
