// The field played by the headless runner on the field fixture: walking at the speed table's pace
// to the edge of the map, a touch event's teleport with its transition from a map that stops at
// its edges to one that loops, a save from an event that a later Continue gives back whole, and a
// game over that fades in and returns to the title.
#include "data/StreamUtils.h"
#include "platform/PlatformFiles.h"
#include "state/QGD_Party.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"
#include "support/SaveChunks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Where the party stands in a save file's party record: map, x, y, direction.
std::vector<int32_t> PartyPlace(const std::string& partyRecord) {
  TMemoryStream in(partyRecord);
  QorgParty->LoadFromStream(in);
  return {QorgParty->MapId, QorgParty->X, QorgParty->Y, static_cast<int32_t>(QorgParty->Direction)};
}

// After New Game the party starts at (2, 2) of the yard.

class FieldReplayTest : public TReplayTest {
protected:
  void SetUp() override { CopyGameFolder(FixtureGameFolder("field"), Game); }
  TProgramResult Replay(const TPlayScript& keys, int frames, std::vector<std::string> options) {
    options.insert(options.begin(), {"--frames", std::to_string(frames)});
    return TReplayTest::Replay(Game.Path(), keys, options, {"TestPlay", "", "Window"});
  }
  // The value of a --shot, its file kept in Shots.
  std::string Shot(int frame, const std::string& name) {
    Shots.push_back(ShotPath(name));
    return ShotAt(frame, name);
  }
  TTempFolder Game;
  std::vector<std::string> Shots;
};

} // namespace

TEST_F(FieldReplayTest, ATouchEventTeleportsWithATransitionOntoALoopingMap) {
  // Three tiles down to the gate, which sends the party to (1, 1) of the looping ring.
  const std::string dump = Work.Path() + "ring.qsd";
  TProgramResult result =
      Replay(TitleNewGame().Press(400, "DOWN", 52), 560,
             {"--shot", Shot(380, "yard"), "--shot", Shot(450, "leaving"), "--shot",
              Shot(470, "arriving"), "--shot", Shot(540, "ring"), "--save", "540:" + dump});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The yard stops at its corner; the ring's view near its corner shows its far edges.
  const char* goldens[] = {"FieldReplayYard.png", "FieldReplayGateFadesOut.png",
                           "FieldReplayRingFadesIn.png", "FieldReplayRing.png"};
  for (size_t i = 0; i < Shots.size(); ++i) EXPECT_TRUE(MatchesGoldenShot(goldens[i], Shots[i]));

  TGameState state(Game.Path());
  EXPECT_EQ(PartyPlace(ChunksOf(ReadWholeFile(dump)).at(104)), (std::vector<int32_t>{2, 1, 1, 2}));
}

TEST_F(FieldReplayTest, ASaveFromAnEventComesBackWholeAfterContinue) {
  // Right into the scribe, who opens the save screen; down twice to slot 3 and save.
  const std::string saved = Work.Path() + "saved.qsd", loaded = Work.Path() + "loaded.qsd";
  TProgramResult first = Replay(TitleNewGame()
                                    .Press(400, "RIGHT", 30)
                                    .Press(480, "DOWN")
                                    .Press(490, "DOWN")
                                    .TapAt(500, "RETURN"),
                                620, {"--shot", Shot(498, "slots"), "--save", "610:" + saved});
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_TRUE(MatchesGoldenShot("FieldReplaySaveSlots.png", Shots[0]));
  ASSERT_TRUE(FileExists(Game.Path() + "Save03.qsd"));

  // A new run: Continue, the list opens on slot 3, load it.
  TProgramResult second =
      Replay(TPlayScript().Press(220, "DOWN").TapAt(230, "RETURN").TapAt(300, "RETURN"), 480,
             {"--shot", Shot(460, "loaded"), "--save", "470:" + loaded});
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_TRUE(MatchesGoldenShot("FieldReplayLoaded.png", Shots[1]));

  // Every record is the same but for what time alone moves on in each run: the header's date,
  // the system's play time, and the waiting counters of the party and the map's events.
  auto before = ChunksOf(ReadWholeFile(saved)), after = ChunksOf(ReadWholeFile(loaded));
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [id, bytes] : before) {
    if (id == 100 || id == 101 || id == 104 || id == 111) continue;
    EXPECT_TRUE(after.at(id) == bytes) << "chunk " << id;
  }
  TGameState state(Game.Path());
  EXPECT_EQ(PartyPlace(before.at(104)), PartyPlace(after.at(104)));
  EXPECT_EQ(PartyPlace(after.at(104)), (std::vector<int32_t>{1, 4, 2, 1})) << "facing the scribe";
  auto systemOf = [](const std::string& bytes) {
    TMemoryStream in(bytes);
    QorgSystem->LoadFromStream(in);
    QorgSystem->FrameCount = 0;
    TMemoryStream out;
    QorgSystem->SaveToStream(out);
    return out.Bytes();
  };
  EXPECT_TRUE(systemOf(before.at(101)) == systemOf(after.at(101)));
  EXPECT_EQ(QorgSystem->SaveCount, 1);
}

TEST_F(FieldReplayTest, GameOverFadesInAndReturnsToTheTitle) {
  // Two tiles left into the pit; the decision key leaves the game-over picture.
  TProgramResult result = Replay(
      TitleNewGame().Press(400, "LEFT", 20).TapAt(700, "RETURN"), 1000,
      {"--shot", Shot(500, "fading"), "--shot", Shot(690, "shown"), "--shot", Shot(990, "title")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("FieldReplayGameOverFadesIn.png", Shots[0]));
  EXPECT_TRUE(MatchesGoldenShot("GameOverScene.png", Shots[1]));
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicTitle.png", Shots[2]));
}

TEST_F(FieldReplayTest, HeldUpThePartyWalksAtItsSpeedAndTheMapsEdgeStopsIt) {
  // From (2, 2) up: speed 4 covers 32 of a tile's 256 steps a frame, a tile each 8 frames, and
  // the yard does not loop, so its top row is as far as the party goes.
  struct TPlace {
    int Frame, Y, StepsLeft;
  } const expected[] = {{400, 1, 224}, {402, 1, 160}, {404, 1, 96}, {406, 1, 32}, {408, 0, 224},
                        {410, 0, 160}, {412, 0, 96},  {414, 0, 32}, {416, 0, 0},  {460, 0, 0}};
  std::vector<std::string> options;
  for (const TPlace& place : expected) {
    options.push_back("--save");
    options.push_back(std::to_string(place.Frame) + ":" + Work.Path() +
                      std::to_string(place.Frame) + ".qsd");
  }
  TProgramResult result = Replay(TitleNewGame().Press(400, "UP", 70), 480, options);
  ASSERT_EQ(result.Status, 0) << result.Err;
  TGameState state(Game.Path());
  for (const TPlace& place : expected) {
    SCOPED_TRACE(place.Frame);
    const std::string dump = Work.Path() + std::to_string(place.Frame) + ".qsd";
    EXPECT_EQ(PartyPlace(ChunksOf(ReadWholeFile(dump)).at(104)),
              (std::vector<int32_t>{1, 2, place.Y, 0}));
    EXPECT_EQ(QorgParty->StepProgress, place.StepsLeft);
  }
}
