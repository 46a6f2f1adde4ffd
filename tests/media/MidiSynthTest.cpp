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
};

TEST_F(MidiSynth, IsSilentBeforeTheFirstNoteOnAndAudibleAfterIt) {
  // Piano, then a chord at tick 1000 (1 ms a tick): it starts at tick 750, so the chord sounds
  // 390 ms after Play.
  std::string song = MidiFile(500, {Track({{0, Bytes({0xC0, 0x00})},
                                           {1000, Bytes({0x90, 0x3C, 0x70})},
                                           {0, Bytes({0x90, 0x40, 0x70})},
                                           {600, Bytes({0x80, 0x3C, 0x00})},
                                           {0, Bytes({0x80, 0x40, 0x00})}})});
  std::string out = Temp.Path() + "out.wav";
  TMidiPlayer player;
  player.LoadFromFile(Temp.Write("song.mid", song));
  ASSERT_TRUE(StartAudioCapture(out));
  player.Play();
  Advance(800);
  StopAudioCapture();
  std::vector<int16_t> s = WavSamples(out);
  ASSERT_EQ(s.size(), 2 * MsFrames(800));
  for (int c = 0; c < 2; ++c) {
    EXPECT_LT(Rms(s, c, 0, MsFrames(385)), 1.0) << c;
    EXPECT_GT(Rms(s, c, MsFrames(400), MsFrames(700)), 300.0) << c;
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
