#include "media/MidiPlay.h"

#include "AudioTestSupport.h"

using namespace audiotest;

namespace {

class MidiSynth : public TAudioTest {
protected:
  void SetUp() override {
    TAudioTest::SetUp();
    SetMidiOutFactory(nullptr); // the real synthesiser
  }

  // The track's events from Play for `ms` milliseconds: the captured stereo samples.
  std::vector<int16_t> PlayCaptured(const std::vector<std::pair<uint32_t, std::string>>& notes,
                                    uint32_t ms) {
    std::string out = Temp.Path() + "out.wav";
    TMidiPlayer player;
    player.LoadFromFile(Temp.Write("song.mid", MidiFile(500, {Track(notes)})));
    EXPECT_TRUE(StartAudioCapture(out));
    player.Play();
    Advance(ms);
    StopAudioCapture();
    std::vector<int16_t> samples = WavSamples(out);
    EXPECT_EQ(samples.size(), 2 * MsFrames(ms));
    samples.resize(2 * MsFrames(ms));
    return samples;
  }
};

TEST_F(MidiSynth, IsSilentBeforeTheFirstNoteOnAndAudibleAfterIt) {
  // Piano, then a chord at tick 1000 (1 ms a tick): it starts at tick 750, so the chord sounds
  // 390 ms after Play.
  std::vector<int16_t> s = PlayCaptured({{0, Bytes({0xC0, 0x00})}, // piano
                                         {1000, Bytes({0x90, 0x3C, 0x70})},
                                         {0, Bytes({0x90, 0x40, 0x70})},
                                         {600, Bytes({0x80, 0x3C, 0x00})},
                                         {0, Bytes({0x80, 0x40, 0x00})}},
                                        800);
  for (int c = 0; c < 2; ++c) {
    EXPECT_LT(Rms(s, c, 0, MsFrames(385)), 1.0) << c;
    EXPECT_GT(Rms(s, c, MsFrames(400), MsFrames(700)), 300.0) << c;
  }
}

TEST_F(MidiSynth, FallsSilentAfterItsTailsAndSoundsAtOnceOnTheNextNote) {
  // A chord at tick 1000 (390 ms after Play), held 600 ticks, then a lone note at tick 5000
  // (4390 ms): between the first chord's tails and the second note the output is silence to the
  // sample, and the second note starts on time.
  std::vector<int16_t> s = PlayCaptured({{0, Bytes({0xC0, 0x00})}, // piano
                                         {1000, Bytes({0x90, 0x3C, 0x70})},
                                         {0, Bytes({0x90, 0x40, 0x70})},
                                         {600, Bytes({0x80, 0x3C, 0x00})},
                                         {0, Bytes({0x80, 0x40, 0x00})},
                                         {3400, Bytes({0x90, 0x43, 0x70})},
                                         {600, Bytes({0x80, 0x43, 0x00})}},
                                        4800);
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT(Rms(s, c, MsFrames(400), MsFrames(700)), 300.0) << c;
    EXPECT_GT(Rms(s, c, MsFrames(1000), MsFrames(1100)), 10.0) << c << ": the chord's tail";
    EXPECT_GT(Rms(s, c, MsFrames(4400), MsFrames(4700)), 300.0) << c;
  }
  size_t loud = MsFrames(4390);
  while (loud < MsFrames(4800) && std::abs(s[2 * loud]) < 100) ++loud;
  EXPECT_LT(loud, MsFrames(4400)) << "the second note is late";
  size_t sleeping = MsFrames(3500);
  while (sleeping < MsFrames(4385) && s[2 * sleeping] == 0 && s[2 * sleeping + 1] == 0) ++sleeping;
  EXPECT_EQ(sleeping, MsFrames(4385)) << "a sample off zero before the second note";
}

TEST_F(MidiSynth, ANoteOnOfVelocity0EndsTheNoteAsANoteOffDoes) {
  // An organ note at 390 ms, ended 300 ms later by each kind of note-off, or never.
  auto organ = [this](const std::string& end) {
    std::vector<std::pair<uint32_t, std::string>> notes = {{0, Bytes({0xC0, 0x13})},
                                                           {1000, Bytes({0x90, 0x3C, 0x70})}};
    if (!end.empty()) notes.push_back({300, end});
    notes.push_back({1000, Bytes({0xB0, 0x07, 0x64})}); // the song goes on past the end
    return PlayCaptured(notes, 1600);
  };
  std::vector<int16_t> noteOff = organ(Bytes({0x80, 0x3C, 0x40}));
  std::vector<int16_t> velocity0 = organ(Bytes({0x90, 0x3C, 0x00}));
  std::vector<int16_t> held = organ("");
  EXPECT_TRUE(noteOff == velocity0);
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT(Rms(held, c, MsFrames(1200), MsFrames(1500)), 300.0) << c;
    EXPECT_LT(Rms(velocity0, c, MsFrames(1200), MsFrames(1500)),
              Rms(held, c, MsFrames(1200), MsFrames(1500)) / 10)
        << c;
  }
}

TEST_F(MidiSynth, ClosesWhileItsSoundFontIsStillLoading) {
  // The soundfont loads in the background; closing at once must wait for it, not free under it.
  for (int i = 0; i < 3; ++i) {
    TMidiPlayer player;
    Advance(1);
  }
}

} // namespace
