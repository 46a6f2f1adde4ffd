// The main menu played by the headless runner: on the menu fixture, where the party starts with
// a hurt leader, items of every kind and two places to go; and on the demo game.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

namespace {

// The header's time stamp comes from the wall clock, even when the frames run on the virtual one.
void ClearTimeStamp(TJsonValue& dump) {
  for (auto& [chunk, record] : dump.Members)
    if (chunk == "QorgSaveHeader")
      for (auto& [field, value] : record.Members)
        if (field == "TimeStamp") value = TJsonValue::Number(0);
}

class MenuReplayTest : public TReplayTest {
protected:
  TProgramResult Replay(const std::string& game, const TPlayScript& keys,
                        const std::vector<std::string>& options,
                        const std::vector<std::string>& player = {"TestPlay", "", "Window"}) {
    return TReplayTest::Replay(game, keys, options, player);
  }
  TTempFolder Game;
};

} // namespace

TEST_F(MenuReplayTest, APotionABookTheEquipmentTheOrderASwitchASaveAndQuit) {
  CopyGameFolder(FixtureGameFolder("menu"), Game);
  // New Game at 80; the start gives the items and leaves Tess at 20 of 50 HP.
  TPlayScript keys(200, 20);
  keys.TapAt(80, "RETURN");
  keys.Tap("ESCAPE", 40);
  keys.Shot("opened");
  // A potion (a tenth of 50 and 20) on Tess.
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("potion");
  keys.Tap("ESCAPE");
  // The book: Tess knows its skill, Rook learns it, and a second copy teaches him nothing.
  keys.Move("RIGHT");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("book");
  keys.Tap("ESCAPE");
  keys.Tap("ESCAPE");
  // Tess's equipment: the blade previewed and put on, the cap put on, previewed off and off.
  keys.Move("DOWN", 2);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("blade");
  keys.Tap("RETURN");
  keys.Move("DOWN", 3);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("capoff");
  keys.Tap("RETURN");
  keys.Tap("ESCAPE");
  // The order Mira, Tess, Rook.
  keys.Move("DOWN", 4);
  keys.Tap("RETURN");
  keys.Move("DOWN", 2);
  keys.Tap("RETURN");
  keys.Move("UP", 2);
  keys.Tap("RETURN");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("ordered");
  // The lever: the menu closes and the common event on its switch speaks.
  keys.Move("UP", 6);
  keys.Tap("RETURN");
  keys.Move("RIGHT");
  keys.Move("DOWN", 2);
  keys.Tap("RETURN", 60);
  keys.Shot("lever");
  keys.Tap("RETURN", 40);
  // Saved from the menu in slot 1, then back in the menu.
  keys.Tap("ESCAPE", 40);
  keys.Move("DOWN", 3);
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN", 0);
  const int savedAt = keys.Frame;
  keys.Frame += 60;
  keys.Shot("saved");
  // Quit, yes: the title.
  keys.Move("DOWN", 9);
  keys.Tap("RETURN");
  keys.Tap("RETURN", 80);
  keys.Shot("title");

  const std::string state = Work.Path() + "state.qsd";
  TProgramResult result =
      Replay(Game.Path(), keys, {"--save", std::to_string(savedAt) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayOpened.png", ShotPath("opened")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayPotion.png", ShotPath("potion"))) << "Tess at 45";
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayBook.png", ShotPath("book"))) << "one book left";
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayBlade.png", ShotPath("blade")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayCapOff.png", ShotPath("capoff")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayOrdered.png", ShotPath("ordered")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayLever.png", ShotPath("lever")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplaySaved.png", ShotPath("saved")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayTitle.png", ShotPath("title")));

  // The slot holds the state of its frame; only the wall-clock time stamp differs.
  TJsonValue slot = DumpSave(Game.Path(), Game.Path() + "Save01.qsd"),
             now = DumpSave(Game.Path(), state);
  ClearTimeStamp(slot);
  ClearTimeStamp(now);
  EXPECT_EQ(WriteJson(slot), WriteJson(now));
  // The heroes: Tess at 45 HP with the blade, Rook with Heal once; the party in its new order
  // and the inventory without what was used; the lever's switch turned off again by its event.
  TJsonValue picked = TJsonValue::Object();
  picked.Add("QorgPlayer", At(slot, "QorgPlayer"));
  picked.Add("QorgPartyInfo", At(slot, "QorgPartyInfo"));
  picked.Add("Switches", At(slot, "QorgSystem.Switches"));
  EXPECT_TRUE(MatchesGoldenText("MenuReplaySaved.json", WriteJson(picked)));
}

TEST_F(MenuReplayTest, TessWarpsToTheRoomsCornerAndFleesToTheEscapePoint) {
  CopyGameFolder(FixtureGameFolder("menu"), Game);
  // Warp (3 SP) to the first destination, the room at 4,10; a step right; then Flee (2 SP) to
  // the escape point at 16,12, facing down. Each leaves the menu at once and fades the field in.
  TPlayScript keys(200, 20);
  keys.TapAt(80, "RETURN");
  // Skills, Tess, and the skill that the key leads to from the first.
  auto useSkill = [&keys](const char* key) {
    keys.Tap("ESCAPE", 40);
    keys.Move("DOWN");
    keys.Tap("RETURN");
    keys.Tap("RETURN");
    keys.Move(key);
    keys.Tap("RETURN", 40);
  };
  useSkill("RIGHT");
  keys.Shot("destinations");
  keys.Tap("RETURN", 80);
  keys.Shot("warped");
  // A step to the right, so the escape's facing shows.
  keys.Move("RIGHT");
  keys.Frame += 30;
  useSkill("DOWN");
  keys.Frame += 40;
  keys.Shot("escaped");
  const std::string state = Work.Path() + "state.qsd";
  TProgramResult result =
      Replay(Game.Path(), keys, {"--save", std::to_string(keys.Frame) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayDestinations.png", ShotPath("destinations")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayWarped.png", ShotPath("warped")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayEscaped.png", ShotPath("escaped")));
  const TJsonValue dump = DumpSave(Game.Path(), state);
  const TJsonValue& party = At(dump, "QorgParty");
  EXPECT_EQ(At(party, "X").Num, 16);
  EXPECT_EQ(At(party, "Y").Num, 12);
  EXPECT_EQ(At(party, "Direction").Text, "02") << "facing down";
  EXPECT_EQ(At(dump, "QorgPlayer.0.SP").Num, 10 - 3 - 2);
}

TEST_F(MenuReplayTest, TheDemoMenuListsItsCommands) {
  // New Game at 220, the town by 380; every command has its word.
  TPlayScript keys(400, 20);
  keys.TapAt(220, "RETURN");
  keys.Tap("ESCAPE", 40);
  keys.Shot("demo");
  TProgramResult result = Replay(DemoGameFolder(), keys, {}, {"", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayDemo.png", ShotPath("demo")));
}
