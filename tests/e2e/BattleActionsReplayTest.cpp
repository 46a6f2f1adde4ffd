// Battle tests played by the headless runner on the battle actions fixture with scripted keys:
// the damage, healing and costs of an attack, a spell on every foe, a potion, defending and the
// monsters' strikes, each against the arithmetic of its formula; the message lines and how long
// they stay; escaping or not; the windows of the three layouts; the hero's sprite in action; a
// monster's gauge; a battle fought by heroes on their own.
#include "media/VistrelPng.h"
#include "molven-data/Json.h"
#include "platform/PlatformFiles.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// What the troop's log pages write, in this order, each time they run.
enum TLogged { lgGoblinHP, lgImpHP, lgAnnHP, lgBoHP, lgAnnSP, lgBoSP, LoggedCount };
using TLogEntry = std::array<int32_t, LoggedCount>;
// The variable that counts the logged values.
constexpr int LogPointer = 100;

// The script of "FRAME KEY" pairs, each key held for two frames.
TPlayScript Keys(const std::string& presses) {
  return TPlayScript().Presses(presses);
}

// The commands of the first troop's battle, in layout 1. Fight; when both heroes are ready Ann
// attacks the goblin; when she is back Bo casts Flame; in the next turn Ann gives Bo a potion
// and Bo defends; then Ann defends; the goblin and the imp strike; Bo runs.
const TPlayScript DamageBattleKeys = Keys("150 RETURN\n"
                                          "290 RETURN 300 RETURN 310 RETURN\n"
                                          "420 RETURN 430 DOWN 440 RETURN 450 RETURN\n"
                                          "610 RETURN 620 DOWN 630 DOWN 640 DOWN 650 RETURN\n"
                                          "660 RETURN 670 DOWN 680 RETURN\n"
                                          "780 RETURN 790 DOWN 800 DOWN 810 RETURN\n"
                                          "960 RETURN 970 DOWN 980 DOWN 990 RETURN\n"
                                          "1200 RETURN 1210 DOWN 1220 DOWN 1230 DOWN 1240 DOWN\n"
                                          "1250 RETURN\n");

class BattleActionsReplayTest : public TReplayTest {
protected:
  // A battle test of the troop in battle condition 0 on the game, with the keys and options.
  TProgramResult BattleTest(const std::string& game, int troop, const TPlayScript& keys,
                            const std::vector<std::string>& options, int condition = 0) {
    return Replay(
        FixtureGameFolder(game), keys, options,
        {"BattleTest", "", "Window", std::to_string(troop), "0", std::to_string(condition), "0"});
  }
  // The same with a shot at each frame, each held against its golden once the run has ended well.
  TProgramResult BattleWithShots(const std::string& game, int troop, const TPlayScript& keys,
                                 std::vector<std::string> options,
                                 std::span<const std::pair<int, const char*>> shots) {
    for (const auto& [frame, golden] : shots)
      options.insert(options.end(), {"--shot", ShotAt(frame, golden)});
    TProgramResult result = BattleTest(game, troop, keys, options);
    if (result.Status != 0) return result;
    for (const auto& [frame, golden] : shots)
      EXPECT_TRUE(MatchesGoldenShot(golden, ShotPath(golden))) << frame;
    return result;
  }
  // In test play: New Game, one step from the start onto a trap, Fight when its battle's party
  // command opens, then the more keys.
  TProgramResult FieldBattle(const char* step, const std::string& more,
                             const std::vector<std::string>& options) {
    return Replay(FixtureGameFolder("battle2"),
                  Keys(std::string("220 RETURN 400 ") + step + " 600 RETURN " + more), options,
                  {"TestPlay", "", "Window"});
  }
  // The variables of a save as numbers, variable 1 first.
  std::vector<int32_t> SavedVariables(const std::string& game, const std::string& save) {
    return ::SavedVariables(DumpSave(FixtureGameFolder(game), save));
  }
  // The entries the log pages wrote before the save.
  std::vector<TLogEntry> SavedLog(const std::string& save, const std::string& game = "battle2") {
    const std::vector<int32_t> values = SavedVariables(game, save);
    std::vector<TLogEntry> log;
    if (values.size() < LogPointer) return log;
    const int count = values[LogPointer - 1];
    for (int i = 0; i + LoggedCount <= count; i += LoggedCount) {
      TLogEntry entry;
      for (int k = 0; k < LoggedCount; ++k) entry[static_cast<size_t>(k)] = values[i + k];
      log.push_back(entry);
    }
    return log;
  }
  // The top 32 rows of a shot, where the line and message windows open.
  static std::string TopStrip(const std::string& shot) {
    TPlatformBitmap bitmap;
    LoadPngFile(bitmap, shot);
    std::string rows;
    for (int y = 0; y < 32 && y < bitmap.Height; ++y)
      rows.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)),
                  static_cast<size_t>(bitmap.Width) * 3);
    return rows;
  }
};

} // namespace

TEST_F(BattleActionsReplayTest, EveryCommandDoesWhatItsFormulaGives) {
  const std::string save = Work.Path() + "log.qsd";
  TProgramResult result = BattleTest("battle2", 1, DamageBattleKeys,
                                     {"--frames", "1400", "--stats", "--save", "1190:" + save});
  ASSERT_EQ(result.Status, 0) << result.Err;
  // Bo's escape ends the battle test before the last frame: the troop's average agility 5
  // against the party's 50 gives 150 - 100 * 5 / 50 = 140, at most 100 percent.
  EXPECT_EQ(result.Out.find("frames 1400\n"), std::string::npos) << result.Out;

  // Each row: what happened since the entry before, and the change of every logged value as a
  // range [low, high] worked from the fixture's numbers. Ann: attack 40 + the club's 10, hit
  // rate 100 (never misses), defense 20, no critical hits; Bo: defense 12, spirit 30, SP 30,
  // Flame costs 5; the goblin: attack 30, defense 16, spirit 10; the imp: attack 24,
  // defense 8, spirit 20. A normal attack's d varies by R(L + 1) - L div 2, L = d * 4 div 10.
  struct TChange {
    int32_t Low, High;
  };
  constexpr TChange None{0, 0};
  struct TRow {
    const char* What;
    std::array<TChange, LoggedCount> Change; // goblin HP, imp HP, Ann HP, Bo HP, Ann SP, Bo SP
  };
  const TRow rows[] = {
      // The battle-start page takes 40 of Bo's 80 HP, then both log pages run once.
      {"battle start", {TChange{200, 200}, {150, 150}, {100, 100}, {40, 40}, {20, 20}, {30, 30}}},
      {"battle start, second log", {None, None, None, None, None, None}},
      {"before Ann's attack", {None, None, None, None, None, None}},
      // d = 50 div 2 - 16 div 4 = 21; the front row in condition 0: 21 * 125 div 100 = 26;
      // L = 26 * 4 div 10 = 10: 26 - 5 .. 26 + 5; no row factor on a monster.
      {"Ann attacks the goblin", {TChange{-31, -21}, None, None, None, None, None}},
      {"before Bo's Flame", {None, None, None, None, None, None}},
      // p = 30 + 30 * 10 div 40 = 37, less the target's spirit * 10 div 80, no variance, hit
      // 100: the goblin 37 - 100 div 80 = 36, the imp 37 - 200 div 80 = 35; SP 30 - 5.
      {"Bo burns every foe", {TChange{-36, -36}, {-35, -35}, None, None, None, {-5, -5}}},
      {"before Ann's potion", {None, None, None, None, None, None}},
      // No log runs after an item or a defense: the next entry shows it. The potion gives
      // 80 * 10 div 100 + 20 = 28 HP to Bo.
      {"before Bo's defense: Ann's potion", {None, None, None, {28, 28}, None, None}},
      {"before Ann's defense: Bo's changed nothing", {None, None, None, None, None, None}},
      {"before the goblin strikes: nor did Ann's", {None, None, None, None, None, None}},
      // With seed 1 the goblin strikes Ann: d = 30 div 2 - 20 div 4 = 10, L = 4, 8 .. 12, and
      // Ann defends: 4 .. 6.
      {"the goblin strikes Ann", {None, None, TChange{-6, -4}, None, None, None}},
      {"before the imp strikes", {None, None, None, None, None, None}},
      // The imp strikes Bo: d = 24 div 2 - 12 div 4 = 9, L = 3, 8 .. 11, halved while Bo
      // defends: 4 .. 5.
      {"the imp strikes Bo", {None, None, None, TChange{-5, -4}, None, None}},
  };
  const std::vector<TLogEntry> log = SavedLog(save);
  ASSERT_EQ(log.size(), std::size(rows));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(rows[i].What);
    for (size_t k = 0; k < LoggedCount; ++k) {
      const int32_t change = i == 0 ? log[i][k] : log[i][k] - log[i - 1][k];
      EXPECT_GE(change, rows[i].Change[k].Low) << "value " << k;
      EXPECT_LE(change, rows[i].Change[k].High) << "value " << k;
    }
  }
}

TEST_F(BattleActionsReplayTest, WhoMayTakeAPotionInBattleIsDecidedAsInTheMenu) {
  // Ann gives Bo the potion, whose class set bars the heroes' class while its hero set lets
  // everyone take it. Deciding by hero Bo gains 80 * 10 div 100 + 20 = 28 HP; deciding by
  // class he is refused and gains nothing.
  struct TCase {
    const char* Game;
    int32_t Gain;
  } cases[] = {{"battle2", 28}, {"battle2-byclass", 0}};
  // The log entries before and after the potion (rows 6 and 7 of the formula test).
  constexpr size_t Before = 6, After = 7;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Game);
    const std::string save = Work.Path() + c.Game + ".qsd";
    ASSERT_EQ(
        BattleTest(c.Game, 1, DamageBattleKeys, {"--frames", "1200", "--save", "1190:" + save})
            .Status,
        0);
    const std::vector<TLogEntry> log = SavedLog(save, c.Game);
    ASSERT_GT(log.size(), After);
    EXPECT_EQ(log[After][lgBoHP] - log[Before][lgBoHP], c.Gain);
  }
}

TEST_F(BattleActionsReplayTest, ASkillsAndAnItemsNameStayOnTheLineForTheirWaits) {
  // Bo's Flame is chosen at frame 450 and Ann's potion at 680: with no key held the skill's
  // name stays 30 frames (a wait of 20 to 30) and the item's 40 (10 to 40), then the line
  // window is hidden.
  struct TLine {
    const char* Name;
    int First, Last;
  } lines[] = {{"Flame", 450, 479}, {"Potion", 680, 719}};
  std::vector<std::string> options{"--frames", "730"};
  for (const TLine& line : lines)
    for (int frame : {line.First - 1, line.First, line.Last, line.Last + 1})
      options.insert(options.end(), {"--shot", ShotAt(frame, "f" + std::to_string(frame))});
  ASSERT_EQ(BattleTest("battle2", 1, DamageBattleKeys, options).Status, 0);
  for (const TLine& line : lines) {
    SCOPED_TRACE(line.Name);
    const auto strip = [&](int frame) { return TopStrip(ShotPath("f" + std::to_string(frame))); };
    EXPECT_TRUE(MatchesGoldenShot(std::string("BattleActionsLine") + line.Name + ".png",
                                  ShotPath("f" + std::to_string(line.First))));
    EXPECT_NE(strip(line.First - 1), strip(line.First)) << "the line opens at its frame";
    EXPECT_EQ(strip(line.First), strip(line.Last)) << "and stays";
    EXPECT_NE(strip(line.Last), strip(line.Last + 1)) << "until its wait is over";
  }
}

TEST_F(BattleActionsReplayTest, TheWindowsOfEachLayout) {
  struct TCase {
    const char* Game;
    TPlayScript Keys;
    std::vector<std::pair<int, const char*>> Shots; // frame, golden
  } cases[] = {
      // Layout 1: the party command; Ann's commands once she is picked; the target cursor on
      // the goblin; Bo's skills with the help line; the items; a hero as target in the ally
      // window at x 0; Bo's commands scrolled down to Run. In every layout the hero whose
      // commands are listed keeps a still status cursor and the ring over it.
      {"battle2",
       DamageBattleKeys,
       {{140, "BattleWindows1PartyCommand.png"},
        {296, "BattleWindows1HeroCommands.png"},
        {306, "BattleWindows1MonsterTarget.png"},
        {446, "BattleWindows1Skills.png"},
        {656, "BattleWindows1Items.png"},
        {666, "BattleWindows1AllyTarget.png"},
        {1245, "BattleWindows1Scrolled.png"}}},
      // Layout 0: no party command; the monster list and the gauges, Ann's commands opened by
      // themselves as she is ready, the target chosen in the monster list, then Bo's turn.
      {"battle2-gauges",
       Keys("270 RETURN 280 RETURN"),
       {{250, "BattleWindows0HeroCommands.png"},
        {276, "BattleWindows0MonsterTarget.png"},
        {290, "BattleWindows0NextHero.png"}}},
      // Layout 2: the party command beside the faces; Ann's commands above them; the items
      // at y 64.
      {"battle2-faces",
       Keys("150 RETURN 290 RETURN 300 DOWN 310 DOWN 320 DOWN 330 RETURN"),
       {{140, "BattleWindows2PartyCommand.png"},
        {296, "BattleWindows2HeroCommands.png"},
        {336, "BattleWindows2Items.png"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Game);
    ASSERT_EQ(BattleWithShots(c.Game, 1, c.Keys,
                              {"--frames", std::to_string(c.Shots.back().first + 2)}, c.Shots)
                  .Status,
              0);
  }
}

TEST_F(BattleActionsReplayTest, AHerosAttackStepsStrikesWithItsWeaponAndWalksBack) {
  // Ann's attack is committed at frame 310. Her pose counter gains 2 a frame: she steps 24
  // pixels toward the goblin (the club's movement 1) while it is below 25, in the walking
  // pose; then strikes with the first hand, the club's strip drawn behind her, its cell
  // (counter div 20) 0, 1 and 2 ten frames each until the counter passes 59, with the club's
  // battle animation on the goblin as the strike starts (its 2 frames, each shown for 2); then
  // walks back.
  const std::pair<int, const char*> shots[] = {
      {316, "BattleHeroStepsToTheTarget.png"}, {324, "BattleHeroStrikesCell0.png"},
      {336, "BattleHeroStrikesCell1.png"},     {346, "BattleHeroStrikesCell2.png"},
      {366, "BattleHeroWalksBack.png"},
  };
  ASSERT_EQ(BattleWithShots("battle2", 1, DamageBattleKeys, {"--frames", "380"}, shots).Status, 0);
}

TEST_F(BattleActionsReplayTest, TroopPagesStartOnTheirTestsAndChangeTheBattle) {
  // The sentinel's battle, with the heroes left waiting: the sentinel's own actions drive the
  // pages. Each page multiplies variable 1 by 10 and adds its number. Page 1 (party turn 2)
  // runs before the second action: it shows the hidden wisp, takes 50 percent of the
  // sentinel's 100 HP (variable 2) and 60 of Ann's 100 (variable 3). After that action page 2
  // (the sentinel at 0..50 percent; variable 4 is what it saw) gives the sentinel 20 HP back
  // (variable 5); page 3 (Ann at 0..50 percent; variable 6 what it saw, the 40 less the
  // sentinel's strike: 20 div 2 - 20 div 4 = 5, L = 2, 4 .. 6) heals Ann fully and turns
  // switch 3 on; the next look finds page 5 (switch 3), which turns switch 4 on, and the look
  // after it page 4 (switch 4), which ends the battle. Back on the field the event goes on.
  const std::string save = Work.Path() + "field.qsd";
  ASSERT_EQ(
      FieldBattle("LEFT", "",
                  {"--frames", "1500", "--shot", ShotAt(1050, "wisp"), "--save", "1490:" + save})
          .Status,
      0);
  EXPECT_TRUE(MatchesGoldenShot("BattlePagesShowTheWisp.png", ShotPath("wisp")));
  const std::vector<int32_t> variables = SavedVariables("battle2", save);
  ASSERT_GE(variables.size(), 6u);
  EXPECT_EQ(variables[0], 12354) << "the pages in the order they ran";
  EXPECT_EQ(variables[1], 50);
  EXPECT_EQ(variables[2], 40);
  EXPECT_EQ(variables[3], 50);
  EXPECT_EQ(variables[4], 70);
  EXPECT_GE(variables[5], 34);
  EXPECT_LE(variables[5], 36);
  const TJsonValue dump = DumpSave(FixtureGameFolder("battle2"), save);
  EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "00");
  // Switches 3 and 4 from the pages, 7 from the event after its battle.
  EXPECT_EQ(At(dump, "QorgSystem.Switches").Text, "00000101000001");
  EXPECT_EQ(At(dump, "QorgPlayer.0.HP").Num, 100) << "Ann fully healed";
  const TJsonValue& party = At(dump, "QorgPartyInfo");
  EXPECT_EQ(At(party, "BattleCount").Num, 1);
  for (const char* outcome : {"VictoryCount", "EscapeCount", "DefeatCount"})
    EXPECT_EQ(party.Find(outcome)->Num, 0) << "an ended battle counts no " << outcome;
}

TEST_F(BattleActionsReplayTest, ALostBattleEndsTheGameUnlessTheEventLetsItBeLost) {
  // The ogre's Quake (power 999, no variance, every hero) fells the party; 60 frames later the
  // game-over music plays for 60 frames, then the defeat line waits for the decision key.
  std::string taps;
  for (int frame = 900; frame <= 1200; frame += 40) taps += std::to_string(frame) + " RETURN ";
  struct TCase {
    const char* Step;
    const char* Scene;    // at frame 1000
    const char* Switches; // 6: the defeat case of the event that may lose
    int Battles, Defeats;
  } cases[] = {
      {"DOWN", "00", "000000000001", 1, 1},
      {"RIGHT", "07", "", 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Step);
    const std::string save = Work.Path() + c.Step + ".qsd";
    ASSERT_EQ(FieldBattle(c.Step, taps,
                          {"--frames", "1010", "--shot", ShotAt(700, std::string("quake") + c.Step),
                           "--shot", ShotAt(850, std::string("fallen") + c.Step), "--save",
                           "1000:" + save})
                  .Status,
              0);
    EXPECT_TRUE(MatchesGoldenShot("BattleOgreQuake.png", ShotPath(std::string("quake") + c.Step)));
    EXPECT_TRUE(
        MatchesGoldenShot("BattleDefeatLine.png", ShotPath(std::string("fallen") + c.Step)));
    const TJsonValue dump = DumpSave(FixtureGameFolder("battle2"), save);
    EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, c.Scene);
    EXPECT_EQ(At(dump, "QorgSystem.Switches").Text, c.Switches);
    EXPECT_EQ(At(dump, "QorgPartyInfo.BattleCount").Num, c.Battles);
    EXPECT_EQ(At(dump, "QorgPartyInfo.DefeatCount").Num, c.Defeats);
  }
}

TEST_F(BattleActionsReplayTest, AMonsterOfAgility50ActsWhenItsGaugeFormulaSays) {
  // The lone sentinel (agility 50) against Ann and Bo (50 each), layout 0; the heroes wait for
  // commands. The sentinel's page counts in variable 1 at battle start and before each of its
  // actions. The party command opens at frame 205; the gauges run from the next frame, each
  // frame adding 300000 div ((150 * 100) div 51) = 300000 div 294 = 1020.
  struct TCase {
    int Condition;
    const char* What;
    std::vector<std::pair<int, int32_t>> Counts; // after the frame, variable 1
  } cases[] = {
      // The party strikes first: the sentinel starts at 0. 294 frames give 299880, the 295th
      // 300900, which exceeds 300000, and the frame after that releases the action: frame
      // 205 + 295 + 1 = 501. Its strike plays animation 1 (2 frames, each shown twice) on a
      // hero, and no gauge moves while it plays: 3 frames after the release, then 295 of
      // gain and the release again, 501 + 3 + 295 + 1 = 800.
      {1, "from empty", {{204, 0}, {205, 1}, {500, 1}, {501, 2}, {799, 2}, {800, 3}}},
      // A back attack: the sentinel starts full, at exactly 300000, which does not release it;
      // the first gain (frame 206) takes it past, and frame 207 releases it.
      {2, "from full", {{205, 1}, {206, 1}, {207, 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> options{"--frames", std::to_string(c.Counts.back().first + 2)};
    for (const auto& [frame, count] : c.Counts)
      options.insert(options.end(),
                     {"--save", std::to_string(frame) + ":" + Work.Path() + std::to_string(frame)});
    ASSERT_EQ(BattleTest("battle2-gauges", 6, TPlayScript(), options, c.Condition).Status, 0);
    for (const auto& [frame, count] : c.Counts) {
      const std::vector<int32_t> variables =
          SavedVariables("battle2-gauges", Work.Path() + std::to_string(frame));
      EXPECT_EQ(variables.empty() ? 0 : variables[0], count) << "after frame " << frame;
    }
  }
}

TEST_F(BattleActionsReplayTest, AHeroCannotRunFromHaresThreeTimesAsFast) {
  // The hares' average agility 150 against the party's 50: 150 - 100 * 150 / 50 = -150, an
  // escape chance of 0, so Ann's Run (chosen at frame 460) fails whatever the seed draws: the
  // failure line stays its 30 frames (a wait of 10 to 30) and the battle goes on. Before it
  // the hare defends, and says so for 40 frames (10 to 40): Fight in frame 150, whose slide
  // of the windows takes one battle frame, sets the gauges going from frame 152; the hare's,
  // from half at 300000 div ((250 * 100) div 151) = 1818 a frame, exceeds 300000 after 83
  // frames (152 to 234), and it acts in the frame after, 235.
  const TPlayScript keys = Keys("150 RETURN 410 RETURN 420 DOWN 430 DOWN 440 DOWN 450 DOWN "
                                "460 RETURN");
  struct TLine {
    const char* Golden;
    int First, Last;
  } lines[] = {{"BattleMonsterDefends.png", 235, 274}, {"BattleEscapeFails.png", 462, 491}};
  std::vector<std::string> options{"--frames", "700", "--stats"};
  for (const TLine& line : lines)
    for (int frame : {line.First - 1, line.First, line.Last, line.Last + 1})
      options.insert(options.end(), {"--shot", ShotAt(frame, "f" + std::to_string(frame))});
  const auto strip = [&](int frame) { return TopStrip(ShotPath("f" + std::to_string(frame))); };
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(seed);
    std::vector<std::string> seeded = options;
    seeded.insert(seeded.end(), {"--seed", seed});
    TProgramResult result = BattleTest("battle2", 3, keys, seeded);
    ASSERT_EQ(result.Status, 0);
    EXPECT_NE(result.Out.find("frames 700\n"), std::string::npos) << "still fighting";
    for (const TLine& line : lines) {
      SCOPED_TRACE(line.Golden);
      EXPECT_TRUE(MatchesGoldenShot(line.Golden, ShotPath("f" + std::to_string(line.First))));
      EXPECT_NE(strip(line.First - 1), strip(line.First));
      EXPECT_EQ(strip(line.First), strip(line.Last));
      EXPECT_NE(strip(line.Last), strip(line.Last + 1));
    }
  }
}

TEST_F(BattleActionsReplayTest, HeroesOnTheirOwnWinAndTheVictoryTellsTheSpoils) {
  // Layout 0 and heroes who fight by themselves: no key until the troop of two slimes (3
  // experience, 4 gold and a gem at a chance of 100 each) has fallen and the victory is shown.
  // Each line then waits for the decision key: the victory word, 3 + 3 = 6 experience, 4 + 4
  // = 8 gold with the currency word, and each gem on a line of its own. The heroes, both
  // standing, take their victory pose; each gains the 6 experience, the party the gold and
  // the two gems.
  std::string taps;
  for (int frame = 500; frame <= 900; frame += 40) taps += std::to_string(frame) + " RETURN ";
  const std::pair<int, const char*> shots[] = {
      {498, "BattleVictoryWon.png"},
      {538, "BattleVictoryExperience.png"},
      {578, "BattleVictoryGold.png"},
      {618, "BattleVictoryGem.png"},
  };
  const std::string save = Work.Path() + "spoils.qsd";
  std::vector<std::string> options{"--frames", "1000", "--stats", "--save", "690:" + save};
  TProgramResult result = BattleWithShots("battle2-auto", 5, Keys(taps), options, shots);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out.find("frames 1000\n"), std::string::npos) << "the battle test ended";
  const TJsonValue dump = DumpSave(FixtureGameFolder("battle2-auto"), save);
  const TJsonValue& party = At(dump, "QorgPartyInfo");
  EXPECT_EQ(At(party, "Gold").Num, 8);
  // Potions 99 (the battle test's), gems 2.
  EXPECT_EQ(At(party, "InventoryIds").Text, "01000200");
  EXPECT_EQ(At(party, "InventoryCounts").Text, "6302");
  for (const TJsonValue& hero : At(dump, "QorgPlayer").Items)
    EXPECT_EQ(At(hero, "Exp").Num, 1506) << "level 3 at 1500, and 6 more";
}

TEST_F(BattleActionsReplayTest, TheHeroChoiceEndsWhenTheVictoryIsShown) {
  // The two slimes: Fight; Bo, picked with the cursor moved down to him while Ann is ready too,
  // casts Flame on both and fells them, and the cursor comes to the waiting Ann. Once the
  // victory is shown no cursor stays on her row, no ring over her and she does not flash.
  const std::pair<int, const char*> shots[] = {{550, "BattleVictoryEndsTheHeroChoice.png"},
                                               {600, "BattleVictoryEndsTheHeroChoice.png"}};
  ASSERT_EQ(BattleWithShots("battle2", 5,
                            Keys("150 RETURN 290 DOWN 300 RETURN 310 DOWN 320 RETURN 330 RETURN"),
                            {"--frames", "610"}, shots)
                .Status,
            0);
}

TEST_F(BattleActionsReplayTest, TheBattleOpensOnItsPicture) {
  // The battle fades in from black: its first frame, then the whole picture with the start
  // line: the backdrop, the goblin and the imp where the troop puts them, Ann and Bo in the
  // automatic layout's places facing them.
  const std::pair<int, const char*> shots[] = {{21, "BattleFirstFrame.png"},
                                               {55, "BattleStartLine.png"}};
  ASSERT_EQ(BattleWithShots("battle2", 1, TPlayScript(), {"--frames", "60"}, shots).Status, 0);
}

TEST_F(BattleActionsReplayTest, AHerosPoseFollowsWhatBefallsIt) {
  // In the first troop's battle: Ann and Bo both defending; the goblin's strike puts Ann in
  // the hit pose (with her damage popup) while Bo still defends; after Bo's successful Run
  // both heroes run off to the right, 6 pixels a frame.
  const std::pair<int, const char*> shots[] = {{1090, "BattleHeroesDefend.png"},
                                               {1100, "BattleHeroIsHit.png"},
                                               {1258, "BattleHeroesRunAway.png"}};
  ASSERT_EQ(BattleWithShots("battle2", 1, DamageBattleKeys, {"--frames", "1260"}, shots).Status, 0);
}

TEST_F(BattleActionsReplayTest, TheDefeatIsShownSixtyFramesAfterTheLastHeroFalls) {
  // The ogre's Quake fells Ann and Bo in frame 711. The countdown of 60 runs out in frame 771,
  // where the defeat begins with its wait of 60 frames (771 to 830); the defeat line opens in
  // the message window in frame 831.
  std::vector<std::string> options{"--frames", "840",
                                   "--save",   "710:" + Work.Path() + "710",
                                   "--save",   "711:" + Work.Path() + "711"};
  for (int frame : {829, 830, 831})
    options.insert(options.end(), {"--shot", ShotAt(frame, "f" + std::to_string(frame))});
  ASSERT_EQ(FieldBattle("DOWN", "", options).Status, 0);
  const auto hp = [&](const char* frame) {
    std::vector<double> values;
    const TJsonValue dump = DumpSave(FixtureGameFolder("battle2"), Work.Path() + frame);
    for (const TJsonValue& hero : At(dump, "QorgPlayer").Items)
      values.push_back(At(hero, "HP").Num);
    return values;
  };
  EXPECT_EQ(hp("710"), (std::vector<double>{100, 80}));
  EXPECT_EQ(hp("711"), (std::vector<double>{0, 0}));
  EXPECT_EQ(TopStrip(ShotPath("f829")), TopStrip(ShotPath("f830")));
  EXPECT_NE(TopStrip(ShotPath("f830")), TopStrip(ShotPath("f831")));
}
