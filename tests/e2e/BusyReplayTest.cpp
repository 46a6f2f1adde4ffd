// The busy field played by the headless runner: water and terrain autotiles over the whole view,
// a hundred people walking about, rain, ten pictures standing and ten turning, each picture
// drawn as two blended halves, and a message, at several moments of the pictures' turn.
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

namespace {

class BusyReplayTest : public TReplayTest {};

} // namespace

TEST_F(BusyReplayTest, TheCrowdTheRainAndTheTurningPicturesDrawAsBefore) {
  struct TShot {
    int Frame;
    const char* Golden;
  } shots[] = {
      {420, "BusyReplayShown.png"}, {555, "BusyReplayTurning.png"}, {1333, "BusyReplayLater.png"}};
  std::vector<std::string> options = {"--frames", "1340"};
  for (const TShot& shot : shots) {
    options.push_back("--shot");
    options.push_back(ShotAt(shot.Frame, std::to_string(shot.Frame)));
  }
  const TProgramResult result = TReplayTest::Replay(FixtureGameFolder("busy"), TitleNewGame(),
                                                    options, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  for (const TShot& shot : shots)
    EXPECT_TRUE(MatchesGoldenShot(shot.Golden, ShotPath(std::to_string(shot.Frame))))
        << "frame " << shot.Frame;
}
