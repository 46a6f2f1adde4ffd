// The main menu played by the headless runner: on the menu fixture, where the party starts with
// a hurt leader, items of every kind and two places to go; and on the demo game.
#include "molven-data/Json.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A key script built step by step: each step waits long enough for the menu's fades, and a
// shot is taken once the picture has settled.
class TKeyScript {
public:
  explicit TKeyScript(int frame) : Frame(frame) {}
  void Tap(const char* key, int wait = 20) {
    Lines += std::to_string(Frame) + " " + key + " tap\n";
    Frame += wait;
  }
  // Held for two frames, which moves a cursor by one entry.
  void Move(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Lines += std::to_string(Frame) + " " + key + " down\n";
      Lines += std::to_string(Frame + 2) + " " + key + " up\n";
      Frame += 8;
    }
    Frame += 4;
  }
  void Shot(const std::string& name) {
    Frame += 10;
    Shots[name] = Frame;
    Frame += 2;
  }
  // The frame after which the state is saved.
  int Mark() const { return Frame; }

  int Frame;
  std::string Lines;
  std::map<std::string, int> Shots;
};

// The header's time stamp comes from the wall clock, even when the frames run on the virtual one.
void ClearTimeStamp(TJsonValue& dump) {
  for (auto& [chunk, record] : dump.Members)
    if (chunk == "QorgSaveHeader")
      for (auto& [field, value] : record.Members)
        if (field == "TimeStamp") value = TJsonValue::Number(0);
}

class MenuReplayTest : public ::testing::Test {
protected:
  TProgramResult Replay(const std::string& game, const TKeyScript& keys,
                        const std::vector<std::string>& options,
                        const std::vector<std::string>& player = {"TestPlay", "", "Window"}) {
    std::vector<std::string> args{game,       "--fast",
                                  "--frames", std::to_string(keys.Frame + 10),
                                  "--input",  Work.Write("keys.txt", keys.Lines)};
    for (const auto& [name, frame] : keys.Shots)
      args.insert(args.end(), {"--shot", std::to_string(frame) + ":" + Shot(name)});
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.insert(args.end(), player.begin(), player.end());
    return RunProgram("tools/molven-replay", args, {"XDG_CONFIG_HOME=" + Config.Path()});
  }
  std::string Shot(const std::string& name) { return Work.Path() + name + ".png"; }
  // A save file as the data tool shows it.
  TJsonValue Dump(const std::string& save) {
    setenv("MOLVEN_GAME_DIR", Game.Path().c_str(), 1);
    const int status = RunDataTool(Work, "dump '" + save + "'");
    unsetenv("MOLVEN_GAME_DIR");
    EXPECT_EQ(status, 0) << ReadWholeFile(Work.Path() + "err");
    return ParseJson(ReadWholeFile(Work.Path() + "out"));
  }
  TTempFolder Work;
  TTempFolder Config;
  TTempFolder Game;
};

} // namespace

TEST_F(MenuReplayTest, APotionABookTheEquipmentTheOrderASwitchASaveAndQuit) {
  CopyGameFolder(FixtureGameFolder("menu"), Game);
  // New Game at 80; the start gives the items and leaves Tess at 20 of 50 HP.
  TKeyScript keys(200);
  keys.Lines = "80 RETURN tap\n";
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
  const int savedAt = keys.Mark();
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
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayOpened.png", Shot("opened")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayPotion.png", Shot("potion"))) << "Tess at 45";
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayBook.png", Shot("book"))) << "one book left";
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayBlade.png", Shot("blade")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayCapOff.png", Shot("capoff")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayOrdered.png", Shot("ordered")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayLever.png", Shot("lever")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplaySaved.png", Shot("saved")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayTitle.png", Shot("title")));

  // The slot holds the state of its frame; only the wall-clock time stamp differs.
  TJsonValue slot = Dump(Game.Path() + "Save01.qsd"), now = Dump(state);
  ClearTimeStamp(slot);
  ClearTimeStamp(now);
  EXPECT_EQ(WriteJson(slot), WriteJson(now));
  // The heroes: Tess at 45 HP with the blade, Rook with Heal once; the party in its new order
  // and the inventory without what was used; the lever's switch turned off again by its event.
  TJsonValue picked = TJsonValue::Object();
  picked.Add("QorgPlayer", *slot.Find("QorgPlayer"));
  picked.Add("QorgPartyInfo", *slot.Find("QorgPartyInfo"));
  picked.Add("Switches", *slot.Find("QorgSystem")->Find("Switches"));
  EXPECT_TRUE(MatchesGoldenText("MenuReplaySaved.json", WriteJson(picked)));
}

TEST_F(MenuReplayTest, TessWarpsToTheRoomsCornerAndFleesToTheEscapePoint) {
  CopyGameFolder(FixtureGameFolder("menu"), Game);
  // Warp (3 SP) to the first destination, the room at 4,10; a step right; then Flee (2 SP) to
  // the escape point at 16,12, facing down. Each leaves the menu at once and fades the field in.
  TKeyScript keys(200);
  keys.Lines = "80 RETURN tap\n";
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
      Replay(Game.Path(), keys, {"--save", std::to_string(keys.Mark()) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayDestinations.png", Shot("destinations")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayWarped.png", Shot("warped")));
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayEscaped.png", Shot("escaped")));
  const TJsonValue dump = Dump(state);
  const TJsonValue& party = *dump.Find("QorgParty");
  EXPECT_EQ(party.Find("X")->Num, 16);
  EXPECT_EQ(party.Find("Y")->Num, 12);
  EXPECT_EQ(party.Find("Direction")->Text, "02") << "facing down";
  EXPECT_EQ(dump.Find("QorgPlayer")->Items.at(0).Find("SP")->Num, 10 - 3 - 2);
}

TEST_F(MenuReplayTest, TheDemoMenuListsItsCommands) {
  // New Game at 220, the town by 380; every command has its word.
  TKeyScript keys(400);
  keys.Lines = "220 RETURN tap\n";
  keys.Tap("ESCAPE", 40);
  keys.Shot("demo");
  TProgramResult result =
      Replay(std::string(MOLVEN_BINARY_DIR) + "/demo/", keys, {}, {"", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("MenuReplayDemo.png", Shot("demo")));
}
