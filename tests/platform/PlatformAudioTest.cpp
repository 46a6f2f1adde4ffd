/*
 * Checks clock listeners, capture to a file, voices, sample conversion and level formulas. The
 * fixture tests move a virtual clock with Advance, so positions and file sizes can be worked out
 * exactly. The last test instead lets a real SDL device drive the clock and has to wait for it.
 */
#include "platform/PlatformAudio.h"

#include "media/AudioTestSupport.h"

#include <chrono>
#include <thread>

using namespace audiotest;

namespace {

using PlatformAudio = TAudioTest;

TEST_F(PlatformAudio, TheClockListenersRunOncePerMillisecondOfTheVirtualClock) {
  // Starting at 7 shows that a listener joins at the current time. It gets the millisecond being
  // begun, so five steps give 7 to 11 while the clock ends at 12.
  Advance(7);
  std::vector<uint32_t> calls;
  auto listener = AddAudioClockListener([&](uint32_t ms) { calls.push_back(ms); });
  EXPECT_EQ(AudioClockMs(), 7u);
  Advance(5);
  EXPECT_EQ(calls, (std::vector<uint32_t>{7, 8, 9, 10, 11}));
  EXPECT_EQ(AudioClockMs(), 12u);
  listener.reset();
  Advance(5);
  EXPECT_EQ(calls.size(), 5u);
}

TEST_F(PlatformAudio, CaptureWritesExactlyTheElapsedTimeAsAWavFile) {
  std::string out = Temp.Path() + "out.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  Advance(1000);
  Advance(1);
  StopAudioCapture();
  std::string file = ReadFile(out);
  ASSERT_EQ(file.size(), 44u + 4 * MsFrames(1001));
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  // PCM, two channels, 44100 Hz, then the derived fields: 4 bytes per frame and 44100 * 4 = 176400
  // bytes per second.
  EXPECT_EQ(file.substr(20, 16),
            Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(176400, 4) + Le(4, 2) + Le(16, 2));
  EXPECT_EQ(file.substr(36, 8), "data" + Le(uint32_t(4 * MsFrames(1001)), 4));
  // The RIFF size leaves out the first eight bytes, the tag and the size itself.
  EXPECT_EQ(file.substr(4, 4), Le(uint32_t(file.size() - 8), 4));
  EXPECT_FALSE(StartAudioCapture(Temp.Path() + "no/such/folder/out.wav"));
}

TEST_F(PlatformAudio, DuplicatesShareTheSamplesButPlayOnTheirOwn) {
  auto pcm = std::make_shared<TPlatformPcm>();
  std::string data = Sine(22050, 2, 100, 1.0, 1000);
  ASSERT_TRUE(
      MakePcm(2, 22050, 16, reinterpret_cast<const uint8_t*>(data.data()), data.size(), *pcm));
  TPlatformSoundBuffer voice(pcm);
  auto copy = voice.Duplicate();
  voice.Play(false);
  Advance(100);
  copy->SetFrequency(44100);
  copy->Play(false);
  Advance(100);
  // Positions are in bytes, four per frame. The voice ran 200 ms at 22050 Hz and the copy 100 ms
  // at 44100 Hz: 4410 frames each.
  EXPECT_EQ(voice.GetCurrentPosition(), 4u * 22050 / 5);
  EXPECT_EQ(copy->GetCurrentPosition(), 4u * 22050 / 5);
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_TRUE(copy->IsPlaying());
  // The copy has 17640 frames left, which last 400 ms at its rate.
  Advance(450);
  EXPECT_FALSE(copy->IsPlaying()); // ran off its end at twice the speed
  voice.SetCurrentPosition(4 * 22049);
  voice.Play(true);
  Advance(100);
  EXPECT_TRUE(voice.IsPlaying()); // a looping voice wraps around
  EXPECT_LT(voice.GetCurrentPosition(), 4u * 22050 / 5);
}

TEST_F(PlatformAudio, ALoopingVoiceShorterThanItsStepStaysInsideItsSound) {
  // Two frames played at 100 kHz: each output frame steps over the whole sound.
  auto pcm = std::make_shared<TPlatformPcm>();
  const uint8_t two[] = {0x10, 0x00, 0x20, 0x00};
  ASSERT_TRUE(MakePcm(1, 22050, 16, two, sizeof two, *pcm));
  TPlatformSoundBuffer voice(pcm);
  // At 44100 Hz output each step is about 2.27 source frames, more than the sound's two. Taking
  // the length off once may not be enough: 1.8 + 2.27 - 2 is still past the end.
  voice.SetFrequency(100000);
  voice.Play(true);
  for (int ms = 0; ms < 50; ++ms) {
    Advance(1);
    ASSERT_TRUE(voice.IsPlaying());
    ASSERT_LT(voice.GetCurrentPosition(), sizeof two) << ms;
  }
}

TEST(PlatformPcm, ConvertsEightAndSixteenBitSamples) {
  const uint8_t eight[] = {0x00, 0x80, 0xFF};
  TPlatformPcm pcm;
  ASSERT_TRUE(MakePcm(1, 8000, 8, eight, 3, pcm));
  // Eight-bit samples are unsigned around 128, so 0xFF becomes 127 * 256 = 32512.
  EXPECT_EQ(pcm.Samples, (std::vector<int16_t>{-32768, 0, 32512}));
  EXPECT_EQ(pcm.BytesPerFrame, 1);
  const uint8_t sixteen[] = {0x01, 0x80, 0xFF, 0x7F, 0x00}; // the odd byte is dropped
  ASSERT_TRUE(MakePcm(2, 8000, 16, sixteen, 5, pcm));
  EXPECT_EQ(pcm.Samples, (std::vector<int16_t>{-32767, 32767}));
  EXPECT_EQ(pcm.Frames(), 1u);
  EXPECT_FALSE(MakePcm(1, 8000, 24, sixteen, 5, pcm));
  EXPECT_FALSE(MakePcm(3, 8000, 16, sixteen, 5, pcm));
}

TEST(PlatformAudioLevels, DecibelsAndPan) {
  EXPECT_DOUBLE_EQ(GainOfHundredthsDb(0), 1.0);
  EXPECT_NEAR(GainOfHundredthsDb(-2000), 0.1, 1e-12);
  // Exactly zero, where the formula 10^(v / 2000) would still give 0.00001.
  EXPECT_EQ(GainOfHundredthsDb(-10000), 0.0);
  double left, right;
  // A negative pan weakens the right side and a positive one the left; the other side keeps full
  // gain.
  PanGains(-3000, left, right);
  EXPECT_EQ(left, 1.0);
  EXPECT_NEAR(right, std::pow(10, -1.5), 1e-12);
  PanGains(600, left, right);
  EXPECT_NEAR(left, std::pow(10, -0.3), 1e-12);
  EXPECT_EQ(right, 1.0);
}

TEST(PlatformAudioSdl, TheDeviceCallbackDrivesTheClock) {
  SetPlatform(CreateSdlPlatform());
  {
    std::vector<uint32_t> calls;
    std::mutex lock;
    auto listener = AddAudioClockListener([&](uint32_t ms) {
      std::lock_guard<std::mutex> guard(lock);
      calls.push_back(ms);
    });
    // Waits at most about five seconds, so a device that does not run fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && AudioClockMs() < 50; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The listener goes before the lock is taken, so a call still in progress can get the lock and
    // finish.
    listener.reset();
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GE(calls.size(), 50u);
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_EQ(calls[i], calls[i - 1] + 1);
  }
  SetPlatform(nullptr);
}

} // namespace
