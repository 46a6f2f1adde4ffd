/*
 * Plays the game through the headless runner into a WAV file and searches its left channel for the
 * start of the song.
 */
#include "support/MusicHallReplay.h"

#include "platform/PlatformFiles.h"
#include "support/SoundLikeness.h"

#include <cmath>

void TMusicHallReplayTest::HearTheHall(const std::string& game) {
  const std::string wav = Work.Path() + "out.wav";
  TProgramResult result =
      Replay(game, TPlayScript().TapAt(30, "RETURN"), {"--frames", "400", "--audio", wav},
             {"TestPlay", "HideTitle", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  Left = LeftChannel(ReadWholeFile(wav));
  ASSERT_GT(Left.size(), static_cast<size_t>(6 * SoundRate));
  // A sample of 200 or more either way counts as sound. If there is none, Onset ends at
  // Left.size(), which the last check rejects.
  Onset = SoundRate;
  while (Onset < Left.size() && std::abs(Left[Onset]) < 200) ++Onset;
  ASSERT_LT(Onset, static_cast<size_t>(3 * SoundRate));
}
