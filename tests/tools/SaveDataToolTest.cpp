// molven-data on save files: a dump shows the game state as the game reads it, and a build
// gives back the same bytes; both read the game the save belongs to.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "molven-data/MolvenData.h"
#include "platform/PlatformFiles.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/SaveData.h"
#include "support/DataTool.h"
#include "support/GameStateFixture.h"
#include "support/RecordBytes.h"
#include "support/ReplayKeys.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SaveDataToolTest : public TGameStateTest {
protected:
  void TearDown() override {
    unsetenv("MOLVEN_GAME_DIR");
    TGameStateTest::TearDown();
  }
  TTempFolder Temp;
};

TEST_F(SaveDataToolTest, TheReplaysStateOfTheDemoDumpsAndBuildsBackToTheSameBytes) {
  const std::string demo = std::string(MOLVEN_BINARY_DIR) + "/demo/";
  const std::string save = Temp.Path() + "s.qsd";
  // A game just begun: New Game once the title is shown.
  TProgramResult replay =
      RunProgram("tools/molven-replay",
                 {demo, "--frames", "400", "--input",
                  Temp.Write("keys.txt", TPlayScript().TapAt(220, "RETURN").Lines), "--save",
                  "399:" + save, "--fast"},
                 {"XDG_CONFIG_HOME=" + Temp.Path()});
  ASSERT_EQ(replay.Status, 0) << replay.Err;
  setenv("MOLVEN_GAME_DIR", demo.c_str(), 1);
  const std::string json = RoundTripThroughJson(Temp, ReadWholeFile(save));
  EXPECT_EQ(RoundTripThroughJson(Temp, ReadWholeFile(Temp.Path() + "b.bin")), json)
      << "dump, build and dump again";

  const TJsonValue dump = ParseJson(json);
  EXPECT_EQ(dump.Find("kind")->Text, "save");
  for (const TSaveChunk& chunk : TQorgSaveData::Chunks())
    EXPECT_NE(dump.Find(chunk.Name), nullptr) << chunk.Name;
  // The heroes as the demo's database starts them.
  Reopen(demo);
  const TJsonValue& heroes = *dump.Find("QorgPlayer");
  ASSERT_EQ(heroes.Items.size(), static_cast<size_t>(QorgPlayer->GetCount()));
  for (const TJsonValue& hero : heroes.Items) {
    const TQorgPlayerItem& expected =
        *QorgPlayer->GetByID(static_cast<int32_t>(hero.Find("ID")->Num));
    EXPECT_EQ(hero.Find("Level")->Num, expected.GetLevel());
    EXPECT_EQ(hero.Find("HP")->Num, expected.HP);
    EXPECT_GT(expected.HP, 0);
    std::string equipment;
    for (int32_t item : expected.Equipment)
      equipment += ToHex(std::string{static_cast<char>(item), static_cast<char>(item >> 8)});
    EXPECT_EQ(hero.Find("Equipment")->Text, equipment);
  }
}

// A game on its map, saved beside the game: the folder of the file is the game's.
TEST_F(SaveDataToolTest, AFieldSaveRoundTripsAndAnEditedFieldReachesTheGame) {
  TTempFolder game;
  CopyGameFolder(FixtureGameFolder("basic"), game);
  Reopen(game.Path());
  QorgParty->SetPosition(1, 12, 9);
  QorgMap->Events->GetByID(1)->X = 15;
  QorgScripter->Start(0, DBCommonEvent->GetByID(1)->Script);
  GameSaveData->SaveSlot(1);
  TMemoryStream extra;
  extra.WriteBytes(ReadWholeFile(game.Path() + "Save01.qsd"));
  extra.WriteBytes(Chunk(120, "later"));
  game.Write("Save01.qsd", extra.Bytes());

  const std::string json = RoundTripThroughJson(game, extra.Bytes());
  EXPECT_NE(json.find("\"chunk120\": \"6c61746572\""), std::string::npos) << "kept as it was";
  // Hero 1 takes the sword in the JSON.
  const std::string from = "\"Equipment\": \"00000000000000000000\"";
  const size_t at = json.find(from);
  ASSERT_NE(at, std::string::npos);
  std::string edited = json;
  edited.replace(at, from.size(), "\"Equipment\": \"02000000000000000000\"");
  game.Write("edited.json", edited);
  ASSERT_EQ(
      RunDataTool(game, "build '" + game.Path() + "edited.json' '" + game.Path() + "Save02.qsd'"),
      0)
      << ReadWholeFile(game.Path() + "err");
  Reopen(game.Path());
  ASSERT_TRUE(GameSaveData->LoadSlot(2));
  EXPECT_EQ(QorgPlayer->GetByID(1)->GetEquipment(0), 2);
  EXPECT_EQ(QorgMap->Events->GetByID(1)->X, 15);
  EXPECT_TRUE(QorgScripter->IsRunning());
}

} // namespace
