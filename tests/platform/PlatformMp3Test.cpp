#include "platform/PlatformMp3.h"

#include "media/AudioTestSupport.h"
#include "support/SoundLikeness.h"

#include <cmath>

using namespace audiotest;

namespace {

using PlatformMp3 = TAudioTest;

// A song joined from parts at 44.1, 22.05 and 48 kHz: each part is heard at its own pitch for
// its own length, in order, and after the end the first part comes back as it was, at any tempo
// and whether a part is stereo or mono.
TEST_F(PlatformMp3, EachPartOfASongWhoseRateChangesPlaysAtItsOwnPitchAndSpeed) {
  struct TCase {
    const char* Name;
    std::vector<TMp3Part> Parts;
    double Tempo;
  };
  const TCase cases[] = {
      {"three rates", {{44100, 2, 440, 0.4}, {22050, 2, 660, 0.4}, {48000, 2, 880, 0.4}}, 1.0},
      {"three rates faster",
       {{44100, 2, 440, 0.4}, {22050, 2, 660, 0.4}, {48000, 2, 880, 0.4}},
       1.5},
      {"a mono part", {{48000, 2, 440, 0.4}, {22050, 1, 660, 0.4}, {44100, 2, 880, 0.4}}, 1.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder work;
    const std::string out = work.Path() + "out.wav";
    TPlatformMp3Stream stream(JoinedMp3(work, c.Parts));
    stream.SetRate(c.Tempo);
    ASSERT_TRUE(StartAudioCapture(out));
    stream.Start();
    // Into the third part, then past the end and into the first part again.
    const uint32_t third = uint32_t(1000 / c.Tempo);
    Advance(third);
    EXPECT_NEAR(stream.Position(), 1.0, 0.03) << "seconds into the file";
    Advance(uint32_t(1700 / c.Tempo) - third);
    StopAudioCapture();

    std::vector<double> tones;
    for (const TMp3Part& p : c.Parts) tones.push_back(p.Hz * c.Tempo);
    const std::vector<double> left = LeftChannel(ReadFile(out));
    const std::vector<TToneRun> runs = ToneRuns(left, tones, 0, left.size());
    ASSERT_EQ(runs.size(), 4u) << ::testing::PrintToString(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i].Tone, int(i % 3));
      if (i == 3) break; // cut off by the end of the capture
      const double ms = runs[i].Length * 1000.0 / AudioOutputRate;
      // The tone's length less the window's, give or take a step at each end.
      EXPECT_NEAR(ms, c.Parts[i].Seconds * 1000 / c.Tempo - 30, 25);
    }
    // Both sides sound in every part.
    const std::vector<int16_t> stereo = WavSamples(out);
    for (const TToneRun& r : runs)
      EXPECT_GT(Rms(stereo, 1, r.From, r.From + r.Length), 8000) << "right, part " << r.Tone;
  }
}

} // namespace
