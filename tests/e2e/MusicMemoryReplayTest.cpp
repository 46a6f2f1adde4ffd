// The music kept in memory, heard in the headless runner's sound output: on the music fixture a
// song plays, is kept in memory while another plays, and is given back from its beginning.
#include "support/GameStateFixture.h"
#include "support/MusicHallReplay.h"
#include "support/SoundLikeness.h"

#include <gtest/gtest.h>

namespace {

constexpr int Rate = SoundRate;

class MusicMemoryReplayTest : public TMusicHallReplayTest {};

} // namespace

TEST_F(MusicMemoryReplayTest, TheKeptSongComesBackFromItsBeginning) {
  // The hall's event plays the inn's song for a second, keeps it, plays the battle song for a
  // second and gives the kept one back.
  ASSERT_NO_FATAL_FAILURE(HearTheHall(FixtureGameFolder("music")));
  const size_t half = Rate / 4;
  // Two seconds later (two waits of a second and the commands' frames) it starts again.
  EXPECT_GT(BestLikeness(Left, Onset, Onset + 17 * Rate / 10, Onset + 23 * Rate / 10, half), 0.9);
  // In between the battle song is another sound.
  EXPECT_LT(BestLikeness(Left, Onset, Onset + 11 * Rate / 10, Onset + 15 * Rate / 10, half), 0.5);
}
