// Name entry played by the headless runner on the name fixture: New Game starts it for hero 1
// with an empty name on the letters page; the typed name is the hero's in the saved state.
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"
#include "support/ReplayKeys.h"

#include <gtest/gtest.h>

namespace {

// New Game on the title, and the name entry is on the screen by this frame.
constexpr int NameShownFrame = 240;

class NameReplayTest : public TReplayTest {
protected:
  TJsonValue DumpSave(const std::string& save) { return TReplayTest::DumpSave(Game, save); }
  std::string Game = FixtureGameFolder("name");
};

const TJsonValue& Hero(const TJsonValue& dump, int id) {
  return EntryWithId(At(dump, "QorgPlayer"), id);
}

} // namespace

TEST_F(NameReplayTest, ATypedNameIsTheHerosNameInTheSave) {
  // "A", "c" and "e" from the first row; to the page cell (up lands on Done, left skips the
  // empty cell) and the symbols; one symbol glyph below it; up to the letters cell and right
  // to Done.
  const std::vector<std::string> letters = {"RETURN", "RIGHT", "RIGHT", "RIGHT",
                                            "RIGHT",  "RIGHT", "RIGHT", "RIGHT",
                                            "RETURN", "RIGHT", "RIGHT", "RETURN"};
  const std::vector<std::string> symbols = {"UP", "LEFT", "RETURN", "DOWN", "RETURN"};
  const std::vector<std::string> done = {"UP", "RIGHT", "RETURN"};
  TPlayScript keys;
  keys.TapAt(80, "RETURN");
  const int symbolsFrame = keys.PressEach(NameShownFrame, letters) + 20;
  const int doneFrame = keys.PressEach(symbolsFrame, symbols) + 20;
  const int endFrame = keys.PressEach(doneFrame, done) + 40;
  const std::string save = Work.Path() + "named.qsd";
  TProgramResult result = Replay(
      Game, keys,
      {"--frames", std::to_string(endFrame + 1), "--shot", ShotAt(NameShownFrame - 1, "start"),
       "--shot", ShotAt(symbolsFrame - 1, "letters"), "--shot", ShotAt(doneFrame - 1, "symbols"),
       "--shot", ShotAt(endFrame, "field"), "--save", std::to_string(endFrame) + ":" + save},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameStart.png", ShotPath("start")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameLetters.png", ShotPath("letters")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameSymbols.png", ShotPath("symbols")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameBackOnTheField.png", ShotPath("field")));

  const TJsonValue dump = DumpSave(save);
  EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "00");
  EXPECT_EQ(At(Hero(dump, 1), "Name").Text, "Ace$G");
}

TEST_F(NameReplayTest, ACurrentDoubleByteNameLosesWholeCharactersOnly) {
  // Hero 1 keeps the name Done brings back; then the person below the party asks for hero 2's
  // name on the symbols page, starting from the current one. "!" is added, and cancel takes
  // it alone, then the last double-byte character: never one byte of it.
  const std::vector<std::string> keepName = {"UP", "LEFT", "RETURN", "RETURN"};
  TPlayScript keys;
  keys.TapAt(80, "RETURN");
  const int talkFrame = keys.PressEach(NameShownFrame, keepName) + 40;
  keys.Press(talkFrame, "RETURN");
  const int secondShownFrame = talkFrame + 36;
  const std::vector<std::string> shorten = {"RETURN", "ESCAPE", "ESCAPE", "UP", "LEFT", "RETURN"};
  const int endFrame = keys.PressEach(secondShownFrame, shorten) + 40;
  const std::string save = Work.Path() + "renamed.qsd";
  TProgramResult result = Replay(Game, keys,
                                 {"--frames", std::to_string(endFrame + 1), "--shot",
                                  ShotAt(secondShownFrame - 1, "current"), "--save",
                                  std::to_string(endFrame) + ":" + save},
                                 {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameCurrentName.png", ShotPath("current")));

  const TJsonValue dump = DumpSave(save);
  EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "00");
  EXPECT_EQ(At(Hero(dump, 1), "Name").Text, "\x01") << "the database's name";
  EXPECT_EQ(At(Hero(dump, 2), "Name").Text, "\xE3\x83\x9F") << "the first character alone";
}

TEST_F(NameReplayTest, ThePageCellsFrameSpansItsLabel) {
  // Up from "A" to the last row and right to the page cell: its frame spans "<Symbol>", and
  // after the page changes, "<Letter>", 48 pixels each.
  const std::vector<std::string> toPageCell = {"UP",    "RIGHT", "RIGHT", "RIGHT",
                                               "RIGHT", "RIGHT", "RIGHT"};
  TPlayScript keys;
  keys.TapAt(80, "RETURN");
  const int symbolFrame = keys.PressEach(NameShownFrame, toPageCell) + 20;
  const int letterFrame = keys.PressEach(symbolFrame, {"RETURN"}) + 20;
  TProgramResult result =
      Replay(Game, keys,
             {"--frames", std::to_string(letterFrame + 1), "--shot",
              ShotAt(symbolFrame - 1, "symbol"), "--shot", ShotAt(letterFrame, "letter")},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameSymbolCell.png", ShotPath("symbol")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayNameLetterCell.png", ShotPath("letter")));
}
