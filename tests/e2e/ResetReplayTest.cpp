// Replays on the reset fixture, where one game is left for the title while things are in
// progress and the next one begins: what the first game leaves behind must not reach the next.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// New Game once the title is shown; the party starts at (10, 8) of the room, the switchboard
// below it. After F12 at frame 500 the title is back as it first was 498 frames later.
constexpr int AfterF12 = 498;

// To the switchboard, once the game has begun.
TPlayScript& ToSwitchboard(TPlayScript& keys) {
  return keys.Press(380, "DOWN", 4);
}

class ResetReplayTest : public TReplayTest {
protected:
  // The key script played on the fixture in test play for the frames, with the options, without
  // an error.
  void Play(const TPlayScript& keys, int frames, std::vector<std::string> options) {
    options.insert(options.begin(), {"--frames", std::to_string(frames)});
    const TProgramResult result = Replay(Game(), keys, options, {"TestPlay", "", "Window"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
  }
  static std::string Game() { return FixtureGameFolder("reset"); }
  // F12 at frame 500, then the frames of the keys that follow are those of a new game.
  static TPlayScript& ThenF12(TPlayScript& keys) { return keys.TapAt(500, "F12"); }
  static int Later(int frame) { return frame + AfterF12; }
  TJsonValue Dump(const std::string& name) { return DumpSave(Game(), Work.Path() + name); }
  std::string SaveAt(int frame, const std::string& name) {
    return std::to_string(frame) + ":" + Work.Path() + name;
  }
};

// A save's state without what only the clock moves on, the save's date, and without what an
// erased picture keeps: a picture has no file after the new game's transfer, its other values
// stay as they were.
std::string StateOf(TJsonValue dump) {
  for (auto& [key, value] : dump.Members) {
    if (key == "QorgSaveHeader")
      for (auto& [field, entry] : value.Members)
        if (field == "TimeStamp") entry = TJsonValue();
    if (key != "QorgPicture") continue;
    for (TJsonValue& picture : value.Items) {
      EXPECT_EQ(At(picture, "file").Text, "");
      picture = TJsonValue();
    }
  }
  return WriteJson(dump);
}

} // namespace

TEST_F(ResetReplayTest, ANewGameAfterF12InTheMiddleOfEverythingBeginsAsTheFirstGameDid) {
  // The switchboard sets a tone, flash and shake on their way, rain, a moving picture, a
  // running timer, music, message options, every permission off, the boat elsewhere and the
  // player flashing on a route, then waits; F12 comes in the middle of it all.
  Play(TitleNewGame(), 390, {"--shot", ShotAt(380, "first"), "--save", SaveAt(380, "first.qsd")});
  TPlayScript again = TitleNewGame();
  ThenF12(ToSwitchboard(again)).TapAt(Later(220), "RETURN");
  Play(again, 390 + AfterF12,
       {"--shot", ShotAt(380 + AfterF12, "again"), "--save", SaveAt(380 + AfterF12, "again.qsd")});
  EXPECT_EQ(StateOf(Dump("again.qsd")), StateOf(Dump("first.qsd")));
  EXPECT_TRUE(MatchesGoldenShot("ResetNewGame.png", ShotPath("first")));
  EXPECT_TRUE(MatchesGoldenShot("ResetNewGame.png", ShotPath("again")));
}

TEST_F(ResetReplayTest, TheDebuggerLeftByF12OpensOnTheNextGamesValues) {
  // F9 with the switchboard's switch 3 on opens the debugger, and F12 leaves it for the title.
  // In the next game switch 3 is off, and the debugger, open again as it was left, shows it so,
  // as in a game just begun. Its group cursor blinks on from where it was left: the shots are
  // taken in the same phase of the blink.
  Play(TitleNewGame().Press(450, "F9", 4), 480, {"--shot", ShotAt(474, "first")});
  TPlayScript again = TitleNewGame();
  ThenF12(ToSwitchboard(again).Press(450, "F9", 4)).TapAt(Later(220), "RETURN");
  again.Press(Later(450), "F9", 4);
  Play(again, 490 + AfterF12, {"--shot", ShotAt(484 + AfterF12, "again")});
  EXPECT_TRUE(MatchesGoldenShot("ResetDebuggerSwitches.png", ShotPath("first")));
  EXPECT_TRUE(MatchesGoldenShot("ResetDebuggerSwitches.png", ShotPath("again")));
}
