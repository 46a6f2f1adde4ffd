// The demo game played through by the headless runner, as a newcomer would play it: the town's
// people with their faces, choices and number input, the shop, the inn and the chest; the
// pictures at still moments against goldens and the state at the end against its dump.
#include "molven-data/Json.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/ReplayKeys.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// New Game is chosen once the title is shown; Lantern Town is on the screen 170 frames later,
// the party at (12, 7).
constexpr int NewGameFrame = 220;

class DemoReplayTest : public ::testing::Test {
protected:
  void SetUp() override { CopyGameFolder(std::string(MOLVEN_BINARY_DIR) + "/demo/", Game); }
  void TearDown() override { unsetenv("MOLVEN_GAME_DIR"); }

  // A shot after this frame of the script, compared with the golden of that name at the end.
  void Shoot(TPlayScript& keys, const std::string& golden) { Shots[golden] = keys.Shot(); }
  TProgramResult Replay(const TPlayScript& keys, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{Game.Path(), "--fast",
                                  "--frames",  std::to_string(keys.Frame + 10),
                                  "--input",   Work.Write("keys.txt", keys.Lines)};
    for (const auto& [golden, frame] : Shots)
      args.insert(args.end(), {"--shot", std::to_string(frame) + ":" + ShotPath(golden)});
    args.insert(args.end(), options.begin(), options.end());
    for (const char* player : {"--", "", "", "Window"}) args.push_back(player);
    return RunProgram("tools/molven-replay", args, {"XDG_CONFIG_HOME=" + Config.Path()});
  }
  void ExpectGoldenShots() {
    for (const auto& [golden, frame] : Shots)
      EXPECT_TRUE(MatchesGoldenShot(golden, ShotPath(golden))) << "frame " << frame;
  }
  std::string ShotPath(const std::string& golden) { return Work.Path() + golden; }
  // A save file as the data tool shows it.
  TJsonValue Dump(const std::string& save) {
    setenv("MOLVEN_GAME_DIR", Game.Path().c_str(), 1);
    EXPECT_EQ(RunDataTool(Work, "dump '" + save + "'"), 0) << ReadWholeFile(Work.Path() + "err");
    return ParseJson(ReadWholeFile(Work.Path() + "out"));
  }
  // What a play-through changes: the party's members, gold and items, the heroes' names, levels
  // and HP, the switches and the variables.
  std::string Progress(const TJsonValue& dump) {
    TJsonValue picked = TJsonValue::Object();
    const TJsonValue& party = *dump.Find("QorgPartyInfo");
    for (const char* field : {"MemberIds", "InventoryIds", "InventoryCounts", "Gold"})
      if (const TJsonValue* value = party.Find(field)) picked.Add(field, *value);
    TJsonValue heroes = TJsonValue::Array();
    for (const TJsonValue& hero : dump.Find("QorgPlayer")->Items) {
      TJsonValue h = TJsonValue::Object();
      for (const char* field : {"ID", "Name", "Level", "HP", "SP"})
        if (const TJsonValue* value = hero.Find(field)) h.Add(field, *value);
      heroes.Items.push_back(h);
    }
    picked.Add("Heroes", heroes);
    const TJsonValue& system = *dump.Find("QorgSystem");
    for (const char* field : {"Switches", "Variables"})
      if (const TJsonValue* value = system.Find(field)) picked.Add(field, *value);
    return WriteJson(picked);
  }

  TTempFolder Work, Config, Game;
  std::map<std::string, int> Shots;
};

} // namespace

TEST_F(DemoReplayTest, TheTownsPeopleTheShopTheInnAndTheChest) {
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  // The elder, below the road: his face, the question and the choice it leads to.
  keys.Walk("LEFT", 5);
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  Shoot(keys, "DemoElderFace.png");
  keys.Tap("RETURN", 40);
  Shoot(keys, "DemoElderChoice.png");
  keys.Tap("RETURN", 40);
  Shoot(keys, "DemoElderSmiles.png");
  keys.Tap("RETURN");
  // The seer: a number of two digits, 07, which is her lucky one (an Ether).
  keys.Walk("LEFT", 2);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Move("RIGHT");
  keys.Move("UP", 7);
  Shoot(keys, "DemoSeerNumber.png");
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  // The merchant across the counter: one Potion.
  keys.Walk("RIGHT", 5);
  keys.Walk("UP", 2);
  keys.Tap("RETURN", 80);
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN", 40);
  Shoot(keys, "DemoShopPicker.png");
  keys.Tap("RETURN", 40);
  keys.Tap("ESCAPE", 40);
  keys.Tap("ESCAPE", 80);
  keys.Tap("RETURN");
  // The inn across its counter: a night for 10 G, the inn's tune, and morning.
  keys.Walk("DOWN", 1);
  keys.Walk("RIGHT", 3);
  keys.Walk("DOWN", 3);
  keys.Walk("RIGHT", 2);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  Shoot(keys, "DemoInnOffer.png");
  keys.Tap("RETURN", 720);
  Shoot(keys, "DemoInnRested.png");
  keys.Tap("RETURN");
  // The chest by the pond: two Potions and 50 G.
  keys.Walk("DOWN", 1);
  keys.Walk("LEFT", 12);
  keys.Walk("UP", 3);
  keys.Walk("LEFT", 2);
  keys.Tap("RETURN", 60);
  Shoot(keys, "DemoChestOpened.png");
  keys.Tap("RETURN", 40);
  const std::string state = Work.Path() + "state.qsd";
  TProgramResult result = Replay(keys, {"--save", std::to_string(keys.Frame) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  ExpectGoldenShots();
  // 100 G from the elder, 50 from the chest, less a Potion and a night: the seer's Ether, the
  // Potions, the elder met and the chest opened, the number 7, every hero rested.
  EXPECT_TRUE(MatchesGoldenText("DemoTownProgress.json", Progress(Dump(state))));
}
