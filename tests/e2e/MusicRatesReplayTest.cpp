// A song whose sample rate changes partway, heard in the headless runner's sound output: the
// music fixture's hall plays its inn tune, here three parts joined (44.1, 22.05 and 48 kHz).
#include "media/AudioTestSupport.h"
#include "support/GameStateFixture.h"
#include "support/MusicHallReplay.h"
#include "support/SoundLikeness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int Rate = SoundRate;

class MusicRatesReplayTest : public TMusicHallReplayTest {};

} // namespace

TEST_F(MusicRatesReplayTest, EachPartOfTheSongPlaysAtItsOwnPitchAndSpeed) {
  const std::vector<audiotest::TMp3Part> parts = {
      {44100, 2, 440, 0.2}, {22050, 2, 660, 0.2}, {48000, 2, 880, 0.2}};
  TTempFolder game;
  CopyGameFolder(FixtureGameFolder("music"), game);
  game.Write("Music/InnTune.mp3", audiotest::JoinedMp3(Work, parts));
  ASSERT_NO_FATAL_FAILURE(HearTheHall(game.Path()));

  // The song plays for a second before the other song: its three parts in order, then the
  // first again as it loops.
  const std::vector<TToneRun> runs = ToneRuns(Left, {440, 660, 880}, Onset, Onset + 9 * Rate / 10);
  ASSERT_EQ(runs.size(), parts.size() + 1) << ::testing::PrintToString(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Tone, static_cast<int>(i % parts.size())) << i;
    // The part's length less the window's, give or take a step at each end (the loop's first
    // part is cut off by the other song).
    if (i < parts.size()) {
      EXPECT_NEAR(runs[i].Length * 1000.0 / Rate, parts[i].Seconds * 1000 - 30, 25) << i;
    }
  }
}
