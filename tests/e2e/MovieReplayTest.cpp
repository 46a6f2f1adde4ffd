// A movie on the map, played by the headless runner: the movie fixture's hall plays, as the game
// starts, two movies joined whose sound turns from stereo (a tone on the left only) to mono.
#include "platform/PlatformFiles.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t Rate = 44100;

class MovieReplayTest : public TReplayTest {};

} // namespace

TEST_F(MovieReplayTest, AMovieWhoseSoundTurnsFromStereoToMonoPlaysToItsEnd) {
  const std::string wav = Work.Path() + "out.wav";
  TProgramResult result =
      Replay(FixtureGameFolder("movie"), TPlayScript().TapAt(30, "RETURN"),
             {"--frames", "300", "--audio", wav}, {"TestPlay", "HideTitle", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");

  // The runner's 16-bit stereo output after its 44-byte header.
  const std::string bytes = ReadWholeFile(wav);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  const size_t frames = samples.size() / 2;
  auto loud = [&](size_t frame, int channel) {
    return std::abs(samples[2 * frame + static_cast<size_t>(channel)]) > 1000;
  };
  // After the decision sound and the new game's fade (a second of output), the tone starts on the
  // left alone; the right joins it when the mono half begins.
  size_t left = Rate;
  while (left < frames && !loud(left, 0)) ++left;
  size_t right = Rate;
  while (right < frames && !loud(right, 1)) ++right;
  ASSERT_LT(left, frames) << "no sound on the left";
  ASSERT_LT(right, frames) << "no sound on the right";
  EXPECT_NEAR(static_cast<double>(right - left), 0.5 * Rate, 0.1 * Rate)
      << "the stereo half lasts half a second";
  // Both sides sound through the mono half's middle.
  const size_t middle = right + Rate / 4;
  double sum[2] = {0, 0};
  for (size_t f = middle; f < middle + Rate / 10 && f < frames; ++f)
    for (int c = 0; c < 2; ++c) sum[c] += std::pow(samples[2 * f + static_cast<size_t>(c)], 2.0);
  for (int c = 0; c < 2; ++c) EXPECT_GT(std::sqrt(sum[c] / (Rate / 10)), 1500.0) << "channel " << c;
}
