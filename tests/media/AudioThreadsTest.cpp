// The real back-end: the sequencer steps on the audio device's thread and the wave and MP3
// timers on timer threads while the main thread changes the settings.
#include "media/MidiPlay.h"
#include "media/Sonvex.h"

#include "AudioTestSupport.h"

#include <chrono>
#include <thread>

using namespace audiotest;

namespace {

// The base fixture sets up a headless platform and the MIDI recorder; SDL then replaces the
// platform while the recorder stays. Advance does not drive the SDL clock, so these tests wait in
// real time.
class AudioThreads : public TAudioTest {
protected:
  void SetUp() override {
    TAudioTest::SetUp();
    SetPlatform(CreateSdlPlatform());
  }
  void TearDown() override {
    // The base part runs while the SDL platform is still installed: capture stops and the MIDI
    // factory is cleared before the platform goes.
    TAudioTest::TearDown();
    SetPlatform(nullptr);
  }
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
};

TEST_F(AudioThreads, TheSequencerPlaysWhileTheMainThreadChangesItsSettings) {
  std::string song = MidiFile(500, {Track({{0, Bytes({0x90, 0x40, 0x40})},
                                           {100, Bytes({0x80, 0x40, 0x00})},
                                           {0, Bytes({0xB0, 0x07, 0x64})}})});
  TMidiPlayer player;
  player.LoadFromFile(Temp.Write("song.mid", song));
  player.Play();
  int notes = 0;
  // A pass sleeps at least 2 ms, so the bound leaves 5 seconds or more for three note-ons.
  for (int i = 0; i < 2500 && notes < 3; ++i) {
    player.SetVolume(i % 101);
    player.SetBalance(i % 101);
    player.SetTempo(100 + i % 400);
    if (i % 50 == 0) player.FadeIn(30);
    (void)player.Position();
    // Take empties the log under its lock, so a note-on is counted once.
    for (const auto& r : Midi->Take()) notes += r.Bytes == "90 40 40";
    Pause();
  }
  EXPECT_GE(notes, 3); // played, and looped at least twice
  EXPECT_TRUE(player.PlayedOnce());
  player.Stop();
}

TEST_F(AudioThreads, SoundsAndMusicFadeOnTheTimerThreads) {
  ASSERT_EQ(AudioCreate(), -1);
  ASSERT_EQ(AudioEnableWave(), -1);
  std::string music = Temp.Write("music.wav", SineWav(22050, 2, 300, 0.3, 3000));
  std::string sound = Temp.Write("sound.wav", SineWav(11025, 1, 500, 0.05, 3000));
  ASSERT_EQ(AudioPlayMusic(music.c_str()), -1);
  ASSERT_EQ(AudioFadeInMusic(200), -1);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(AudioPlaySound(sound.c_str(), 100, 50 + i, i), -1);
    AudioSetMusicVolume(i);
    // Fifty pauses remain from here, at least 100 ms or the length of the fade, and the volume
    // calls go on during it.
    if (i == 50) AudioFadeOutMusic(100);
    Pause();
  }
  EXPECT_EQ(AudioIsMusicPlaying(), -1); // looping wave music, faded out
  EXPECT_EQ(AudioStopMusic(), -1);
  EXPECT_EQ(AudioIsMusicPlaying(), 0);
  EXPECT_EQ(AudioDestroy(), -1);
}

} // namespace
