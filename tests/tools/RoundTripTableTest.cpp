// Every data file the build makes, and saves taken in each of its games, dump, build back to
// their own bytes, and dump again to the same JSON.
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/ReplayKeys.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The demo and every fixture game, as folders below the build folder.
std::vector<std::string> BuiltGames() {
  std::vector<std::string> games;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(MOLVEN_BINARY_DIR) + "/fixtures"))
    if (entry.is_directory()) games.push_back("fixtures/" + entry.path().filename().string());
  std::sort(games.begin(), games.end());
  games.insert(games.begin(), "demo");
  return games;
}

class RoundTripTableTest : public ::testing::Test {
protected:
  void TearDown() override { unsetenv("MOLVEN_GAME_DIR"); }

  // Dump, build, and dump the built file again.
  void ExpectRoundTrip(const std::string& path) {
    SCOPED_TRACE(path);
    const std::string json = RoundTripThroughJson(Temp, ReadWholeFile(path));
    EXPECT_EQ(RoundTripThroughJson(Temp, ReadWholeFile(Temp.Path() + "b.bin")), json);
  }

  // The game's data files, and saves taken in it.
  void ExpectGameRoundTrips(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string game = std::string(MOLVEN_BINARY_DIR) + "/" + name + "/";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".qdb" && extension != ".qmt" && extension != ".qmu") continue;
      ExpectRoundTrip(entry.path().string());
      ++files;
    }
    EXPECT_GE(files, 2) << "a database and a map tree at least";

    // At the title, on the field after New Game, and in a battle test: a game that has no
    // start position or no troop 1 writes only the saves it reaches.
    const std::string keys = Temp.Write("keys.txt", TitleNewGame().Lines);
    const std::string settings = "XDG_CONFIG_HOME=" + Temp.Path();
    const std::vector<std::vector<std::string>> runs = {
        {game, "--frames", "400", "--input", keys, "--save", "20:" + Temp.Path() + "title.qsd",
         "--save", "399:" + Temp.Path() + "field.qsd", "--fast"},
        {game, "--frames", "80", "--save", "60:" + Temp.Path() + "battle.qsd", "--fast", "--",
         "BattleTest", "", "Window", "1", "0", "0", "0"},
    };
    for (const auto& args : runs) RunProgram("tools/molven-replay", args, {settings});
    setenv("MOLVEN_GAME_DIR", game.c_str(), 1);
    int saves = 0;
    for (const char* save : {"title.qsd", "field.qsd", "battle.qsd"}) {
      if (!FileExists(Temp.Path() + save)) continue;
      ExpectRoundTrip(Temp.Path() + save);
      RemoveFile(Temp.Path() + save);
      ++saves;
    }
    EXPECT_GE(saves, 1);
    unsetenv("MOLVEN_GAME_DIR");
  }

  TTempFolder Temp;
};

// The games are found when the test runs, so that the list of tests does not depend on what
// the build has made so far; they are dealt out over a fixed number of shards, which run side by
// side.
constexpr int RoundTripShards = 4;

class RoundTripShardTest : public RoundTripTableTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTripShardTest, DataFilesAndSavesOfEveryBuiltGameRebuildToTheirOwnBytes) {
  const std::vector<std::string> games = BuiltGames();
  EXPECT_GT(games.size(), 10u) << "the demo and the fixtures";
  for (size_t i = static_cast<size_t>(GetParam()); i < games.size(); i += RoundTripShards)
    ExpectGameRoundTrips(games[i]);
}

INSTANTIATE_TEST_SUITE_P(Shards, RoundTripShardTest, ::testing::Range(0, RoundTripShards));

} // namespace
