/*
 * Drives the sound facade through its free Audio routines, which answer -1 for success and 0 for
 * failure, and then looks at the players behind it. AudioCreate must come first, then the MIDI and
 * wave players are enabled, and AudioDestroy ends it; outside that span the routines answer 0.
 * Music goes to one of three players by its content or, for MP3, its extension. Sounds share 16
 * slots of the wave player, and the tests follow which slot is reused, cut or kept by a lock as
 * time is advanced by hand.
 */
#include "media/AudioSonvex.h"
#include "media/MP3Player.h"
#include "media/MidiPlay.h"
#include "media/Sonvex.h"
#include "media/WavePlayer.h"

#include "AudioTestSupport.h"

using namespace audiotest;

namespace {

class AudioFacade : public TAudioTest {
protected:
  void SetUp() override {
    TAudioTest::SetUp();
    ASSERT_EQ(AudioCreate(), -1);
    ASSERT_EQ(AudioEnableMidi(), -1);
    ASSERT_EQ(AudioEnableWave(), -1);
  }
  void TearDown() override {
    AudioDestroy();
    TAudioTest::TearDown();
  }

  // Valid only between AudioCreate and AudioDestroy, that is, within a test body.
  TAudioSonvex& Facade() { return *SonvexAudio; }

  // The same number gives the same path again, so a test can call this both to make a sound and to
  // name it. Each call rewrites the file, with the length given in that call.
  std::string Sound(int i, double seconds = 2.0) {
    return Temp.Write("se" + std::to_string(i) + ".wav",
                      SineWav(8000, 1, 400 + 10 * i, seconds, 3000));
  }

  std::string Mp3(double seconds) { return MakeMp3(Temp, seconds); }

  std::string SlotName(int slot) { return Facade().Wave()->GetSound(slot)->FileName(); }

  std::string Song() {
    return MidiFile(500,
                    {Track({{0, Bytes({0x90, 0x40, 0x40})}, {2000, Bytes({0x80, 0x40, 0x00})}})});
  }
};

// A plain TEST, since the fixture would create the facade. The first round ends by creating and
// destroying it, so the second asks the same questions after the destruction. A second AudioCreate
// in a row is refused with 0.
TEST(AudioRoutines, AnswerZeroWithoutTheFacade) {
  for (int round = 0; round < 2; ++round) { // before AudioCreate and after AudioDestroy
    EXPECT_EQ(AudioDestroy(), 0);
    EXPECT_EQ(AudioEnableMidi(), 0);
    EXPECT_EQ(AudioEnableWave(), 0);
    EXPECT_EQ(AudioDisableWave(), 0);
    EXPECT_EQ(AudioPlayMusic("x.mid"), 0);
    EXPECT_EQ(AudioFadeInMusic(100), 0);
    EXPECT_EQ(AudioFadeOutMusic(100), 0);
    EXPECT_EQ(AudioSetMusicVolume(50), 0);
    EXPECT_EQ(AudioSetMusicTempo(50), 0);
    EXPECT_EQ(AudioSetMusicBalance(50), 0);
    EXPECT_EQ(AudioStopMusic(), 0);
    EXPECT_EQ(AudioIsMusicPlaying(), 0);
    EXPECT_EQ(AudioHasMusicPlayedOnce(), 0);
    EXPECT_EQ(AudioPlaySound("x.wav", 100, 100, 50), 0);
    EXPECT_EQ(AudioStopSounds(), 0);
    EXPECT_EQ(AudioLockSound("x.wav"), 0);
    EXPECT_EQ(AudioUnlockSound("x.wav"), 0);
    EXPECT_EQ(AudioGetMusicPosition(), 0);
    if (round == 0) {
      EXPECT_EQ(AudioCreate(), -1);
      EXPECT_EQ(AudioCreate(), 0);
      EXPECT_EQ(AudioDestroy(), -1);
    }
  }
}

TEST_F(AudioFacade, MusicIsToldApartByContent) {
  std::string riff = SineWav(8000, 1, 300, 0.5, 3000);
  // MIDI content under a wave name, and the other way round.
  EXPECT_EQ(AudioPlayMusic(Temp.Write("a.wav", Song()).c_str()), -1);
  EXPECT_TRUE(Facade().Midi()->Playing());
  EXPECT_EQ(AudioIsMusicPlaying(), -1);

  EXPECT_EQ(AudioPlayMusic(Temp.Write("b.mid", riff).c_str()), -1);
  EXPECT_FALSE(Facade().Midi()->Playing());
  EXPECT_TRUE(Facade().Wave()->Music()->IsPlaying());
  // More than twice the length of the 0.5 s wave, so it would have ended long ago without looping.
  Advance(1200); // a wave as music loops
  EXPECT_TRUE(Facade().Wave()->Music()->IsPlaying());
  EXPECT_EQ(AudioHasMusicPlayedOnce(), 0); // wave music does not count

  std::string mp3 = Mp3(0.3);
  EXPECT_EQ(AudioPlayMusic(mp3.c_str()), -1);
  EXPECT_FALSE(Facade().Wave()->Music()->IsPlaying());
  EXPECT_TRUE(Facade().MP3()->Playing());

  std::string mp3Bytes = ReadFile(mp3);
  // MP3 data needs the extension, so the same bytes fail as .txt, and the extension alone does not
  // help a file of other content. The MP3 from above is still playing at the first name, which
  // shows that a failed start also ends the old music.
  for (const std::string& name :
       {Temp.Write("music.txt", mp3Bytes), Temp.Write("broken.MP3", std::string(2000, 'x')),
        Temp.Write("short.mid", "MTh"), Temp.Write("bad.mid", "MThd" + std::string(20, '\0')),
        Temp.Path() + "missing.mid"}) {
    EXPECT_EQ(AudioPlayMusic(name.c_str()), 0) << name;
    EXPECT_EQ(AudioIsMusicPlaying(), 0) << name;
  }
  // An upper-case extension still names MP3.
  EXPECT_EQ(AudioPlayMusic(Temp.Write("upper.MP3", mp3Bytes).c_str()), -1);
}

TEST_F(AudioFacade, MusicPlayedOnceAfterAnMp3Loops) {
  EXPECT_EQ(AudioPlayMusic(Mp3(0.3).c_str()), -1);
  AudioFadeInMusic(0);
  AudioSetMusicVolume(100);
  AudioSetMusicTempo(100);
  AudioSetMusicBalance(50);
  // 200 ms is still within the first pass of the 0.3 s file. The 400 ms after it bring the total
  // to 600, past the end and into a repeat.
  Advance(200);
  EXPECT_EQ(AudioHasMusicPlayedOnce(), 0);
  Advance(400);
  EXPECT_EQ(AudioHasMusicPlayedOnce(), -1);
  EXPECT_EQ(AudioIsMusicPlaying(), -1);
  EXPECT_EQ(AudioStopMusic(), -1);
  EXPECT_EQ(AudioHasMusicPlayedOnce(), 0);
}

TEST_F(AudioFacade, Mp3IsRenderedWithVolumeAndBalance) {
  std::string mp3 = Mp3(1.0);
  std::string out = Temp.Path() + "out.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  ASSERT_EQ(AudioPlayMusic(mp3.c_str()), -1);
  AudioFadeInMusic(0);
  AudioSetMusicVolume(100);
  AudioSetMusicTempo(100);
  AudioSetMusicBalance(0);
  Advance(400);
  AudioSetMusicVolume(50);
  AudioSetMusicBalance(50);
  Advance(400);
  StopAudioCapture();
  std::vector<int16_t> s = WavSamples(out);
  // The windows of 100 to 350 ms and 450 to 700 ms keep clear of the start and of the change at
  // 400 ms. The left channel of the first one is the reference for the decibels: with balance 0
  // the right lies 30 below it, and at volume 50 in the middle both lie 17.5 below.
  double left = Rms(s, 0, MsFrames(100), MsFrames(350));
  EXPECT_GT(left, 5000); // a sine at half scale
  EXPECT_NEAR(Db(Rms(s, 1, MsFrames(100), MsFrames(350)), left), -30.0, 0.5);
  EXPECT_NEAR(Db(Rms(s, 0, MsFrames(450), MsFrames(700)), left), -17.5, 0.5);
  EXPECT_NEAR(Db(Rms(s, 1, MsFrames(450), MsFrames(700)), left), -17.5, 0.5);
}

TEST_F(AudioFacade, MusicPositionIsTheMidiTickOrTheWaveSecond) {
  ASSERT_EQ(AudioPlayMusic(Temp.Write("a.mid", Song()).c_str()), -1);
  Advance(641);
  EXPECT_EQ(AudioGetMusicPosition(), Facade().Midi()->Position());
  EXPECT_EQ(AudioGetMusicPosition(), 500); // from tick 0, 500 steps after the start-up
  ASSERT_EQ(AudioPlayMusic(Temp.Write("b.wav", SineWav(8000, 1, 300, 3.0, 3000)).c_str()), -1);
  // 1.5 s into a wave of 3 s, which has not looped yet; the position is cut to whole seconds and
  // gives 1.
  Advance(1500);
  EXPECT_EQ(AudioGetMusicPosition(), 1);
}

TEST_F(AudioFacade, MusicSettingsReachEveryPlayer) {
  ASSERT_EQ(AudioPlayMusic(Temp.Write("a.mid", Song()).c_str()), -1);
  Advance(200);
  // Throws away the messages from the start of the song, so that at(0) below is the first one the
  // call in question sent. Volume 50 then appears as 32 in hexadecimal.
  Midi->Take();
  EXPECT_EQ(AudioSetMusicVolume(50), -1);
  EXPECT_EQ(Midi->Take().at(0).Bytes, "B0 07 32");
  EXPECT_EQ(AudioSetMusicBalance(0), -1);
  EXPECT_EQ(Midi->Take().at(0).Bytes, "B0 0A 00");
  EXPECT_EQ(AudioFadeOutMusic(0), -1);
  EXPECT_EQ(Midi->Take().at(0).Bytes, "B0 07 00");
}

TEST_F(AudioFacade, TheSameSoundFiveTimesStaysInOneSlot) {
  std::string se = Sound(0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(AudioPlaySound(se.c_str(), 100, 100, 50), -1);
    Advance(100);
  }
  EXPECT_EQ(Facade().FindSoundSlot(se), 0);
  for (int slot = 1; slot < 16; ++slot) EXPECT_EQ(SlotName(slot), "") << slot;
  // Voice 0 was started again by the fifth call.
  EXPECT_NEAR(Facade().Wave()->GetSound(0)->GetPosition(), 0.1, 0.01);
}

TEST_F(AudioFacade, WithAllSlotsPlayingTheNextSlotInTurnIsCut) {
  // The sounds last 2 s and no time passes, so all 16 slots are still busy when the 17th sound
  // comes.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(AudioPlaySound(Sound(i).c_str(), 100, 100, 50), -1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(SlotName(i), Sound(i));
  ASSERT_EQ(AudioPlaySound(Sound(16).c_str(), 100, 100, 50), -1);
  EXPECT_EQ(SlotName(0), Sound(16)); // (15 + 1) mod 16
  ASSERT_EQ(AudioPlaySound(Sound(17).c_str(), 100, 100, 50), -1);
  EXPECT_EQ(SlotName(1), Sound(17));
  EXPECT_EQ(AudioStopSounds(), -1);
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(Facade().Wave()->GetSound(i)->IsPlaying());
}

TEST_F(AudioFacade, LockedMenuSoundsStayResidentAcrossReturnsToTheTitle) {
  std::vector<std::string> menu = {Sound(100, 0.1), Sound(101, 0.1), Sound(102, 0.1),
                                   Sound(103, 0.1)};
  for (int title = 0; title < 3; ++title) {
    // What a reset does: lock the menu sounds again; a movie drops and remakes the wave player.
    for (int again = 0; again < 2; ++again) // a sound already held keeps its slot
      for (const auto& m : menu) ASSERT_EQ(AudioLockSound(m.c_str()), -1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(SlotName(i), menu[i]) << title;
      EXPECT_TRUE(Facade().IsLocked(i)) << title;
    }
    for (int i = 4; i < 16; ++i) EXPECT_FALSE(Facade().IsLocked(i)) << title;
    // Every other slot busy: new sounds take turns among the unlocked slots only.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(AudioPlaySound(Sound(i).c_str(), 100, 100, 50), -1);
    // The twelve sounds before these fill slots 4 to 15, so six more have to cut some of them. The
    // turn must step over slots 0 to 3, which only their locks protect.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(AudioPlaySound(Sound(20 + i).c_str(), 100, 100, 50), -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SlotName(i), menu[i]) << title;
    // A menu sound plays from its own slot.
    ASSERT_EQ(AudioPlaySound(menu[2].c_str(), 100, 100, 50), -1);
    EXPECT_TRUE(Facade().Wave()->GetSound(2)->IsPlaying());
    EXPECT_EQ(Facade().FindSoundSlot(menu[2]), 2);
    AudioStopSounds();
    // Dropping the wave player also drops the locks, which is why each round locks again and finds
    // the menu sounds back in slots 0 to 3.
    ASSERT_EQ(AudioDisableWave(), -1);
    ASSERT_EQ(AudioEnableWave(), -1);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(Facade().IsLocked(i)) << title;
  }
}

TEST_F(AudioFacade, UnlockedSoundsCanBeReplacedAndAllLockedSlotsStillTakeTurns) {
  for (int i = 0; i < 16; ++i) ASSERT_EQ(AudioLockSound(Sound(i, 0.1).c_str()), -1);
  // Unlocking leaves the sound loaded, but makes slot 5 the only one that a new sound may take.
  EXPECT_EQ(AudioUnlockSound(Sound(5, 0.1).c_str()), -1);
  EXPECT_FALSE(Facade().IsLocked(5));
  EXPECT_EQ(Facade().FindLockedSlot(Sound(5, 0.1)), -1);
  EXPECT_EQ(Facade().FindSoundSlot(Sound(5, 0.1)), 5); // still loaded
  ASSERT_EQ(AudioPlaySound(Sound(40).c_str(), 100, 100, 50), -1);
  EXPECT_EQ(SlotName(5), Sound(40));
  // With this lock no slot is free to take. The turn last stood at slot 5, so the next sound goes
  // to (5 + 1) mod 16 = 6 despite its lock.
  ASSERT_EQ(AudioLockSound(Sound(40).c_str()), -1);
  // Every slot locked: the next in turn is taken all the same.
  ASSERT_EQ(AudioPlaySound(Sound(41).c_str(), 100, 100, 50), -1);
  EXPECT_EQ(SlotName(6), Sound(41));
}

TEST_F(AudioFacade, WithoutAWavePlayerSoundsFailAndStopSoundsSucceeds) {
  ASSERT_EQ(AudioDisableWave(), -1);
  EXPECT_EQ(AudioPlaySound(Sound(0).c_str(), 100, 100, 50), 0);
  // The facade still exists here, and with no wave player there is nothing to stop, which counts
  // as success. Without the facade the same call answers 0.
  EXPECT_EQ(AudioStopSounds(), -1);
  EXPECT_EQ(AudioPlayMusic(Temp.Write("b.wav", SineWav(8000, 1, 300, 0.5, 3000)).c_str()), 0);
  EXPECT_EQ(AudioPlaySound((Temp.Path() + "missing.wav").c_str(), 100, 100, 50), 0);
}

} // namespace
