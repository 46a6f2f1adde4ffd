// Replays on the scenecall fixture, where scenes called by event commands meet what else runs on
// the field: a parallel common event that calls a scene of its own before the script whose
// scene has just ended has read how it ended, and one that opens the save screen and goes on
// after it, in the game saved there too; and a map event's parallel page whose battle changes
// that event's page.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/HexBytes.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// After New Game the party starts at (10, 8) of the room, the trap below it, the merchant on its
// right, the scribe on its left and the watchman above it.
class SceneCallReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("scenecall"); }
  // The key script played in test play for the frames without an error, and the state saved ten
  // frames before their end.
  TJsonValue PlayToSave(const TPlayScript& keys, int frames, const std::string& game = Game()) {
    return PlayAndDump(game, keys, frames - 10, {"--frames", std::to_string(frames)},
                       {"TestPlay", "", "Window"});
  }
  // The switches that are on, switch 1 first.
  static std::vector<int> SwitchesOn(const TJsonValue& dump) {
    const std::string bytes = Bytes(At(dump, "QorgSystem.Switches").Text);
    std::vector<int> on;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] != 0) on.push_back(static_cast<int>(i) + 1);
    return on;
  }
};

} // namespace

TEST_F(SceneCallReplayTest, ABattleStartedBeforeTheLastOneWasReadLeavesItsOutcome) {
  // Down onto the trap: the goblin's page turns switch 1 on and fells it; the decision key goes
  // through the victory's messages. Back on the field, common event 1 starts a second battle,
  // which its page ends at once. The trap's script then takes its victory case (switch 3), not
  // a case for how the second battle ended.
  TPlayScript keys = TitleNewGame();
  keys.Press(380, "DOWN", 4);
  for (int frame = 700; frame <= 980; frame += 40) keys.TapAt(frame, "RETURN");
  const TJsonValue dump = PlayToSave(keys, 1300);
  const TJsonValue& party = At(dump, "QorgPartyInfo");
  ASSERT_EQ(At(party, "BattleCount").Num, 2) << "both battles were fought";
  EXPECT_EQ(At(party, "VictoryCount").Num, 1);
  EXPECT_EQ(SwitchesOn(dump), (std::vector<int>{3, 6}));
}

TEST_F(SceneCallReplayTest, AShopOpenedBeforeTheLastOneWasReadLeavesItsOutcome) {
  // Right into the merchant: a potion is bought in the first shop, which is then left; back on
  // the field, common event 2 opens a second shop, left without a trade. The merchant's script
  // then takes its traded case (switch 7), not the case of the second shop.
  const TJsonValue dump = PlayToSave(TitleNewGame()
                                         .Press(380, "RIGHT", 4)
                                         .TapAt(440, "RETURN")
                                         .TapAt(480, "RETURN")
                                         .TapAt(560, "ESCAPE")
                                         .TapAt(650, "ESCAPE"),
                                     800);
  EXPECT_EQ(At(dump, "QorgPartyInfo.InventoryIds").Text, "0100") << "the potion";
  EXPECT_EQ(SwitchesOn(dump), (std::vector<int>{7, 9}));
}

TEST_F(SceneCallReplayTest, ASaveFromAParallelCommonEventGoesOnAfterItsLineWhenLoaded) {
  // Left into the scribe: common event 3 opens the save screen, the game is saved in slot 1,
  // and the common event goes on: variable 1 becomes 1 and switch 3 goes off.
  TTempFolder game;
  CopyGameFolder(Game(), game);
  const TPlayScript keys = TitleNewGame().Press(380, "LEFT", 4).TapAt(480, "RETURN");
  const TJsonValue played = PlayToSave(keys, 600, game.Path());
  EXPECT_EQ(SavedVariable(played, 1), 1);
  EXPECT_EQ(SwitchesOn(played), std::vector<int>{});
  const TJsonValue saved = DumpSave(game.Path(), game.Path() + "Save01.qsd");
  ASSERT_EQ(SavedVariable(saved, 1), 0) << "saved before the lines after the save";
  // Loaded, the common event goes on after its save line: it does not open the save screen
  // again, and adds 1 once.
  const TJsonValue loaded = PlayToSave(TitleContinue(), 500, game.Path());
  EXPECT_EQ(At(loaded, "QorgSystem.Scene").Text, "00");
  EXPECT_EQ(SavedVariable(loaded, 1), 1);
  EXPECT_EQ(SwitchesOn(loaded), std::vector<int>{});
}

TEST_F(SceneCallReplayTest, ABattleThatChangesThePageOfTheEventThatStartedItEndsItsScript) {
  // Up into the watchman: the sentry's parallel page starts a battle, whose page turns switch
  // 11 on and ends it. Back on the field the sentry shows its chest page, and the script of its
  // old page, which would turn switch 12 on after the battle, has stopped with that page.
  const TPlayScript keys = TitleNewGame().Press(380, "UP", 4);
  const TProgramResult result = Replay(
      Game(), keys, {"--frames", "650", "--shot", ShotAt(640, "back")}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("SceneCallSentryChangedInBattle.png", ShotPath("back")));
  const TJsonValue dump = PlayToSave(keys, 650);
  EXPECT_EQ(At(dump, "QorgPartyInfo.BattleCount").Num, 1);
  EXPECT_EQ(SwitchesOn(dump), (std::vector<int>{10, 11}));
}
