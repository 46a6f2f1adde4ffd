// The music kept in memory, heard in the headless runner's sound output: on the music fixture a
// song plays, is kept in memory while another plays, and is given back from its beginning.
#include "platform/PlatformFiles.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/SoundLikeness.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int Rate = SoundRate;

class MusicMemoryReplayTest : public TReplayTest {};

} // namespace

TEST_F(MusicMemoryReplayTest, TheKeptSongComesBackFromItsBeginning) {
  // New Game at once (the title is hidden); the hall's event then plays the inn's song for a
  // second, keeps it, plays the battle song for a second and gives the kept one back.
  const std::string wav = Work.Path() + "out.wav";
  TProgramResult result =
      Replay(FixtureGameFolder("music"), TPlayScript().TapAt(30, "RETURN"),
             {"--frames", "400", "--audio", wav}, {"TestPlay", "HideTitle", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::vector<double> left = LeftChannel(ReadWholeFile(wav));
  ASSERT_GT(left.size(), static_cast<size_t>(6 * Rate));

  // The song starts after the decision sound and the new game's fade: the first sound after a
  // second of output.
  size_t onset = Rate;
  while (onset < left.size() && std::abs(left[onset]) < 200) ++onset;
  ASSERT_LT(onset, static_cast<size_t>(3 * Rate));
  const size_t half = Rate / 4;
  // Two seconds later (two waits of a second and the commands' frames) it starts again.
  EXPECT_GT(BestLikeness(left, onset, onset + 17 * Rate / 10, onset + 23 * Rate / 10, half), 0.9);
  // In between the battle song is another sound.
  EXPECT_LT(BestLikeness(left, onset, onset + 11 * Rate / 10, onset + 15 * Rate / 10, half), 0.5);
}
