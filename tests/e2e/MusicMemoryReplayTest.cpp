// The music kept in memory, heard in the headless runner's sound output: on the music fixture a
// song plays, is kept in memory while another plays, and is given back from its beginning.
#include "platform/PlatformFiles.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int Rate = 44100;

// The left channel of the runner's 16-bit stereo output.
std::vector<double> LeftChannel(const std::string& wav) {
  std::vector<double> left;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
    int16_t sample;
    std::memcpy(&sample, wav.data() + at, sizeof sample);
    left.push_back(sample);
  }
  return left;
}

// How alike two stretches of the same length are: 1 for the same sound, near 0 for unrelated ones.
double Likeness(const std::vector<double>& s, size_t a, size_t b, size_t length) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < length; ++i) {
    ab += s[a + i] * s[b + i];
    aa += s[a + i] * s[a + i];
    bb += s[b + i] * s[b + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The best likeness of the stretch at a with any stretch starting between from and to.
double BestLikeness(const std::vector<double>& s, size_t a, size_t from, size_t to, size_t length) {
  double best = -1;
  for (size_t b = from; b < to && b + length <= s.size(); ++b)
    best = std::max(best, Likeness(s, a, b, length));
  return best;
}

class MusicMemoryReplayTest : public TReplayTest {};

} // namespace

TEST_F(MusicMemoryReplayTest, TheKeptSongComesBackFromItsBeginning) {
  // New Game at once (the title is hidden); the hall's event then plays the inn's song for a
  // second, keeps it, plays the battle song for a second and gives the kept one back.
  const std::string wav = Work.Path() + "out.wav";
  TProgramResult result =
      Replay(FixtureGameFolder("music"), TPlayScript().TapAt(30, "RETURN").Lines,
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
