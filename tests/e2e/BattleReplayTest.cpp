// Battles played by the headless runner on the battle fixture: an ambush on the field whose
// troop page ends the battle, a battle won when the troop's page kills it, an encounter on the
// demo's meadow, and what the ends leave in the game state.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

namespace {

// New Game at frame 220; the ambush starts its battle on the first field frame.
TPlayScript NewGame() {
  return TPlayScript().Press(220, "RETURN");
}

class BattleReplayTest : public TReplayTest {
protected:
  using TReplayTest::Replay;
  // The key script played on the battle fixture.
  TProgramResult Replay(const TPlayScript& keys, const std::vector<std::string>& options,
                        const std::vector<std::string>& player) {
    return Replay(FixtureGameFolder("battle"), keys, options, player);
  }
  // The scene, the switches and the party's counters, gold and items of a save the replay wrote.
  std::string SavedSceneSwitchesAndCounters(const std::string& save) {
    const TJsonValue dump = DumpSave(FixtureGameFolder("battle"), save);
    TJsonValue picked = TJsonValue::Object();
    const TJsonValue& system = At(dump, "QorgSystem");
    picked.Add("Scene", At(system, "Scene"));
    picked.Add("Switches", At(system, "Switches"));
    const TJsonValue& party = At(dump, "QorgPartyInfo");
    for (const char* field : {"BattleCount", "VictoryCount", "EscapeCount", "DefeatCount",
                              "TurnCount", "Gold", "InventoryIds", "InventoryCounts"})
      picked.Add(field, *party.Find(field));
    return WriteJson(picked);
  }
};

} // namespace

TEST_F(BattleReplayTest, AnAmbushEndedByItsTroopsPageGoesBackToTheFieldAndItsEventGoesOn) {
  const std::string save = Work.Path() + "back.qsd";
  TProgramResult result =
      Replay(NewGame(), {"--frames", "620", "--save", "600:" + save}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // Back on the field (scene 0) with one battle counted under no outcome; the event after its
  // battle line turned switch 1 on.
  EXPECT_TRUE(MatchesGoldenText("BattleReplayAmbush.json", SavedSceneSwitchesAndCounters(save)));
}

TEST_F(BattleReplayTest, ABattleBegunOnABlackScreenLeavesTheFieldBlackUntilItsEventShowsIt) {
  // After the ambush, a step right onto the event that erases the screen, fights the slime
  // whose page ends the battle at once (back on the field by frame 790), waits two seconds and
  // shows the screen again (from frame 905). Meanwhile the field stays black.
  TPlayScript keys = NewGame();
  keys.Press(600, "RIGHT", 6);
  TProgramResult result = Replay(
      keys, {"--frames", "1010", "--shot", ShotAt(850, "waiting"), "--shot", ShotAt(1000, "shown")},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayBlackFieldWaits.png", ShotPath("waiting")));
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayBlackFieldShown.png", ShotPath("shown")));
}

TEST_F(BattleReplayTest, AnEncounterOnTheDemosMeadowOpensTheBattle) {
  // New Game in Lantern Town, east through the gate onto the meadows, on along the road and
  // into the grass until the meadow's troop of slimes is met (at frame 880 with seed 1).
  const TPlayScript keys = TPlayScript()
                               .TapAt(220, "RETURN")
                               .Press(400, "RIGHT", 200)
                               .Press(620, "RIGHT", 180)
                               .Press(810, "DOWN", 90);
  const std::string before = Work.Path() + "before.qsd", battle = Work.Path() + "battle.qsd";
  TProgramResult result =
      Replay(DemoGameFolder(), keys,
             {"--frames", "1000", "--save", "850:" + before, "--save", "990:" + battle},
             {"", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const auto scene = [&](const std::string& save) {
    return At(DumpSave(DemoGameFolder(), save), "QorgSystem.Scene").Text;
  };
  EXPECT_EQ(scene(before), "00") << "still walking";
  EXPECT_EQ(scene(battle), "02") << "the battle scene";
}

TEST_F(BattleReplayTest, ATroopKilledByItsOwnPageIsWonWithItsSpoilsAndTheFieldGoesOn) {
  // After the ambush, a step down onto the tile that starts the battle of a slime and a bat
  // whose battle-start page takes all their HP; the decision key every 20 frames closes each
  // line of the victory. The victory word is "Won", the byte 0xFD (no character of CP932: a
  // blank of one byte) and "!", which the blank must not swallow.
  TPlayScript keys = NewGame();
  keys.Press(600, "DOWN", 6);
  for (int frame = 700; frame <= 1200; frame += 20) keys.Press(frame, "RETURN");
  const std::string save = Work.Path() + "won.qsd";
  TProgramResult result =
      Replay(keys,
             {"--frames", "1300", "--shot", ShotAt(780, "won"), "--shot", ShotAt(840, "word"),
              "--shot", ShotAt(900, "exp"), "--shot", ShotAt(980, "gem"), "--shot",
              ShotAt(1140, "field"), "--save", "1290:" + save},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayVictoryWon.png", ShotPath("won")));
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayVictoryWord.png", ShotPath("word")));
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayVictoryExp.png", ShotPath("exp")));
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayVictoryGem.png", ShotPath("gem")));
  EXPECT_TRUE(MatchesGoldenShot("BattleReplayVictoryField.png", ShotPath("field")));
  // Two battles, one won; 5 + 7 gold and the bat's gem (the slime's potion never drops at a
  // chance of 0); the event after the battle turned switch 2 on.
  EXPECT_TRUE(MatchesGoldenText("BattleReplayVictory.json", SavedSceneSwitchesAndCounters(save)));
}

TEST_F(BattleReplayTest, ABattleTestEndsTheProgramWhenItsBattleEnds) {
  struct Case {
    const char* Name;
    std::string Troop, Condition;
    TPlayScript Keys;
    const char* Golden; // the party command at frame 250
  } cases[] = {
      // The troop's page ends the battle as it opens.
      {"ended by the troop", "5", "0", TPlayScript(), nullptr},
      // Party first: Run is offered, chosen with two steps down, and the party gets away.
      {"escaped", "1", "1",
       TPlayScript().Press(300, "DOWN").Press(310, "DOWN").Press(320, "RETURN"),
       "BattleReplayTestRun.png"},
      // A normal battle without a first strike: Run is grey.
      {"normal", "1", "0", TPlayScript(), "BattleReplayTestNoRun.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProgramResult result =
        Replay(c.Keys, {"--frames", "1000", "--stats", "--shot", ShotAt(250, "start")},
               {"BattleTest", "", "Window", c.Troop, "0", c.Condition, "0"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const bool ended = result.Out.find("frames 1000\n") == std::string::npos;
    EXPECT_EQ(ended, c.Golden == nullptr || !c.Keys.Lines.empty()) << result.Out;
    if (c.Golden != nullptr) {
      EXPECT_TRUE(MatchesGoldenShot(c.Golden, ShotPath("start")));
    }
  }
}
