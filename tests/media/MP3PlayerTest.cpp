/*
 * Plays MP3 files on the headless platform and checks the player's errors and fades. The fade test
 * captures the output to a WAV file and measures its loudness in short windows, so the order and
 * length of the Advance calls fix what each window holds.
 */
#include "media/MP3Player.h"

#include "AudioTestSupport.h"

using namespace audiotest;

namespace {

using MP3Player = TAudioTest;

TEST_F(MP3Player, AFileWithoutAnMp3StreamRaisesADirectShowError) {
  TMP3Player player;
  try {
    player.Play(Temp.Write("noise.mp3", std::string(3000, '\x11')));
    ADD_FAILURE() << "played";
  } catch (const EDirectShowError& e) {
    EXPECT_EQ(e.Message, "DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)");
    EXPECT_EQ(e.Code, VFW_E_UNSUPPORTED_STREAM);
  }
  EXPECT_FALSE(player.Playing());
  EXPECT_THROW(player.Play(Temp.Path() + "missing.mp3"), EFOpenError);
}

TEST_F(MP3Player, ASecondFadeInDoesNotRestartTheRunningOneAndAFadeOutStartsWhereItIs) {
  std::string mp3 = MakeMp3(Temp, 2.0);
  std::string out = Temp.Path() + "out.wav";
  TMP3Player player;
  ASSERT_TRUE(StartAudioCapture(out));
  player.Play(mp3);
  player.SetVolume(100);
  player.FadeIn(0);
  Advance(300); // full level
  player.FadeOut(0);
  player.FadeIn(1000);
  Advance(500);
  player.FadeIn(1000); // ignored: the level goes on rising
  Advance(300);        // 80 at 800 ms after the fade began
  player.FadeOut(1000);
  Advance(300);
  StopAudioCapture();
  std::vector<int16_t> s = WavSamples(out);
  double full = Rms(s, 0, MsFrames(100), MsFrames(300));
  // Half scale peaks at 16384, and a sine's RMS is its peak over the root of 2, about 11585.
  EXPECT_NEAR(full, 16384 / std::sqrt(2.0), 600);
  auto level = [&](double from) {
    return Db(Rms(s, 0, MsFrames(from), MsFrames(from + 30)), full);
  };
  // 75 comes to -8.75 dB. Had the second FadeIn restarted the fade at 800 ms, the level here would
  // be 25, or -26.25 dB.
  EXPECT_NEAR(level(1055), 0.35 * 75 - 35, 0.5); // 75 during 1050..1100
  EXPECT_NEAR(level(1355), 0.35 * 55 - 35, 0.5); // the fade-out from 80: 55 during 1350..1400
  EXPECT_LT(Rms(s, 0, MsFrames(305), MsFrames(345)), full / 100); // 0 and then rising from 0
}

} // namespace
