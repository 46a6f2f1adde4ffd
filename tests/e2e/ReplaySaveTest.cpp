// The headless runner's --save: the game state after a frame, in the save-file format.
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/Replay.h"
#include "support/SaveChunks.h"
#include "support/TempFolder.h"

#include "platform/PlatformFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ReplaySaveTest : public TGameStateTest {
protected:
  TProgramResult Replay(const std::vector<std::string>& args) { return RunReplay(args, Out); }
  std::string Demo = DemoGameFolder();
  TTempFolder Out;
};

TEST_F(ReplaySaveTest, TheStateAfterEachFrameIsAWholeSaveFile) {
  const std::string first = Out.Path() + "first.qsd", second = Out.Path() + "second.qsd";
  // After the logo and the title's fade in, which the play time does not count.
  TProgramResult result = Replay(
      {Demo, "--fast", "--frames", "260", "--save", "240:" + first, "--save", "250:" + second});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const auto chunks1 = ChunksOf(ReadWholeFile(first)), chunks2 = ChunksOf(ReadWholeFile(second));
  ASSERT_EQ(chunks1.size(), 15u);
  EXPECT_EQ(chunks1.begin()->first, 100);
  EXPECT_EQ(chunks1.rbegin()->first, 114);
  EXPECT_NE(Hex(chunks1.at(101)), Hex(chunks2.at(101))) << "the play time moved on";

  // The title's state: the system record holds the frames the loop has played.
  Reopen(Demo);
  TMemoryStream system(chunks2.at(101));
  QorgSystem->LoadFromStream(system);
  EXPECT_GT(QorgSystem->FrameCount, 5);
}

TEST_F(ReplaySaveTest, AFileThatCannotBeWrittenFailsTheRun) {
  TProgramResult result =
      Replay({Demo, "--fast", "--frames", "3", "--save", "2:" + Out.Path() + "no/such/s.qsd"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_NE(result.Err.find("molven-replay: Cannot create file"), std::string::npos) << result.Err;
}

} // namespace
