// The music fixture's hall heard in the headless runner's sound output: New Game at once (the
// title is hidden), and the song that the hall's event plays.
#pragma once

#include "support/Replay.h"

#include <cstddef>
#include <string>
#include <vector>

class TMusicHallReplayTest : public TReplayTest {
protected:
  // Plays the game (the music fixture or a copy of it) for 400 frames. Left is the sound
  // output's left channel, more than six seconds of it; Onset is where the hall's song starts,
  // after the decision sound and the new game's fade: the first sound after a second of output,
  // before the third. Anything else fails the test: call it in ASSERT_NO_FATAL_FAILURE.
  void HearTheHall(const std::string& game);

  std::vector<double> Left;
  size_t Onset = 0;
};
