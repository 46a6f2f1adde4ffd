// The title, the load list and the way out of the title, played by the headless runner on the
// demo game and on the fixture game.
#include "platform/Platform.h"
#include "platform/PlatformFiles.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The logo, the slow fade in and the window's opening are over by then.
constexpr int TitleShownFrame = 200;

class TitleReplayTest : public TReplayTest {
protected:
  // A title picture after frame TitleShownFrame.
  TProgramResult ShootTitle(const std::string& game, const std::vector<std::string>& player) {
    std::vector<std::string> args{game,       "--fast",
                                  "--frames", std::to_string(TitleShownFrame),
                                  "--shot",   ShotAt(TitleShownFrame, "shot"),
                                  "--"};
    args.insert(args.end(), player.begin(), player.end());
    return Replay(args);
  }
  TTempFolder Game;
  std::string Shot = ShotPath("shot");
};

} // namespace

TEST_F(TitleReplayTest, TheTitleOfTheDemoAndOfTheFixtureGame) {
  struct TCase {
    std::string Game;
    std::vector<std::string> Player;
    const char* Golden;
  } cases[] = {
      {DemoGameFolder(), {"", "", "Window"}, "ReplayDemoTitle.png"},
      {DemoGameFolder(), {"", "HideTitle", "Window"}, "ReplayDemoTitleHidden.png"},
      {FixtureGameFolder("basic"), {"TestPlay", "", "Window"}, "ReplayBasicTitle.png"},
      {FixtureGameFolder("basic"),
       {"TestPlay", "HideTitle", "Window"},
       "ReplayBasicTitleHidden.png"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    TProgramResult result = ShootTitle(c.Game, c.Player);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(MatchesGoldenShot(c.Golden, Shot));
  }
}

TEST_F(TitleReplayTest, TheReadmePictureIsTheDemoTitle) {
  // docs/Title.png is made by this very run (see the README).
  TProgramResult result = ShootTitle(DemoGameFolder(), {"", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(ReadWholeFile(Shot) ==
              ReadWholeFile(std::string(MOLVEN_SOURCE_DIR) + "/docs/Title.png"));
}

TEST_F(TitleReplayTest, QuitEndsTheProgram) {
  // Down twice to Quit (a key must be held to move the cursor), then the decision key.
  const TPlayScript keys = TPlayScript().Press(220, "DOWN").Press(230, "DOWN").TapAt(240, "RETURN");
  TProgramResult result =
      Replay(DemoGameFolder(), keys, {"--frames", "2000", "--stats"}, {"", "", "Window"});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const size_t at = result.Out.find("frames ");
  ASSERT_NE(at, std::string::npos) << result.Out;
  const int frames = std::stoi(result.Out.substr(at + 7));
  EXPECT_GT(frames, 240);
  EXPECT_LT(frames, 300) << "closed after the fade out";
}

TEST_F(TitleReplayTest, NewGameStartsOnTheMapAndTheDirectionKeysWalk) {
  // New Game: Lantern Town at the start position; then two tiles down.
  const std::string start = ShotPath("start"), walked = ShotPath("walked");
  TProgramResult result =
      Replay(DemoGameFolder(), TitleNewGame().Press(400, "DOWN", 40),
             {"--frames", "600", "--shot", ShotAt(380, "start"), "--shot", ShotAt(590, "walked")},
             {"", "", "Window"});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayDemoNewGame.png", start));
  EXPECT_TRUE(MatchesGoldenShot("ReplayDemoWalked.png", walked));
}

TEST_F(TitleReplayTest, ContinueOpensTheLoadListOnTheNewestSave) {
  CopyGameFolder(FixtureGameFolder("basic"), Game);
  {
    // A game saved on the fixture's map, in slot 3.
    TGameState state(Game.Path());
    QorgParty->MapId = 1;
    GameSaveData->SaveSlot(3);
  }
  // Down to Continue, into the list: its picture; cancel: the title again on Continue.
  const TPlayScript keys = TPlayScript()
                               .Press(80, "DOWN")
                               .TapAt(90, "RETURN")
                               .TapAt(130, "ESCAPE")
                               .TapAt(180, "RETURN")
                               .TapAt(220, "RETURN");
  const std::string list = ShotPath("list"), again = ShotPath("again"), loaded = ShotPath("loaded");
  TProgramResult result = Replay(Game.Path(), keys,
                                 {"--frames", "400", "--shot", ShotAt(120, "list"), "--shot",
                                  ShotAt(170, "again"), "--shot", ShotAt(390, "loaded")},
                                 {"TestPlay", "", "Window"});
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicLoadList.png", list));
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicTitleAgain.png", again));
  // The load puts the party back on the saved map.
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicLoaded.png", loaded));
}

// A slot whose summary reads well but whose game cannot be loaded does not end the program: one
// cut to half lists as empty, one whose party stands on a missing map buzzes and stays listed,
// and the player then loads another.
TEST_F(TitleReplayTest, ADamagedSlotIsPassedOverAndAnotherLoads) {
  CopyGameFolder(FixtureGameFolder("basic"), Game);
  {
    TGameState state(Game.Path());
    QorgParty->MapId = 1;
    QorgParty->X = 3;
    QorgParty->Y = 4;
    QorgPartyInfo->Gold = 1234;
    GameSaveData->SaveSlot(1);
    Platform().Sleep(1000);
    QorgParty->MapId = 99; // no such map
    QorgPartyInfo->Gold = 99;
    GameSaveData->SaveSlot(2);
    Platform().Sleep(1000);
    QorgParty->MapId = 1;
    GameSaveData->SaveSlot(3);
  }
  const std::string third = ReadWholeFile(Game.Path() + "Save03.qsd");
  Game.Write("Save03.qsd", third.substr(0, third.size() / 2));
  // Continue: the list on slot 2, the newest that can be listed. Slot 2 buzzes and the list comes
  // back; up to slot 1, which loads.
  const TPlayScript keys = TPlayScript()
                               .Press(80, "DOWN")
                               .TapAt(90, "RETURN")
                               .TapAt(130, "RETURN")
                               .Press(240, "UP")
                               .TapAt(260, "RETURN");
  const std::string save = Work.Path() + "end.qsd";
  TProgramResult result =
      Replay(Game.Path(), keys,
             {"--frames", "430", "--shot", ShotAt(120, "list"), "--shot", ShotAt(230, "again"),
              "--shot", ShotAt(420, "loaded"), "--save", "420:" + save},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicDamagedSlots.png", ShotPath("list")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicDamagedSlots.png", ShotPath("again")))
      << "the same list after the failed load";
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicLoadedSlot1.png", ShotPath("loaded")));
  const TJsonValue dump = DumpSave(Game.Path(), save);
  EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "00") << "on the field";
  EXPECT_EQ(At(dump, "QorgParty.MapId").Num, 1);
  EXPECT_EQ(At(dump, "QorgParty.X").Num, 3);
  EXPECT_EQ(At(dump, "QorgParty.Y").Num, 4);
  EXPECT_EQ(At(dump, "QorgPartyInfo.Gold").Num, 1234);
}

TEST_F(TitleReplayTest, ATappedDirectionMovesTheCursorAPressWithinAFrameDoesNot) {
  // As the README writes the input lines: down twice to Quit, then the decision key. A tap is
  // seen held through its frame; a down and an up in the same frame never are.
  struct TCase {
    TPlayScript Keys;
    bool Quits;
  } cases[] = {
      {TPlayScript().TapAt(220, "DOWN").TapAt(230, "DOWN").TapAt(240, "RETURN"), true},
      {TPlayScript().Press(220, "DOWN", 0).Press(230, "DOWN", 0).TapAt(240, "RETURN"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys.Lines);
    TProgramResult result =
        Replay(DemoGameFolder(), c.Keys, {"--frames", "600", "--stats"}, {"", "", "Window"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const size_t at = result.Out.find("frames ");
    ASSERT_NE(at, std::string::npos) << result.Out;
    const int frames = std::stoi(result.Out.substr(at + 7));
    if (c.Quits)
      EXPECT_LT(frames, 300) << "Quit was chosen";
    else
      EXPECT_EQ(frames, 600) << "New Game was chosen";
  }
}
