/*
 * Tests sound playback by listening to the result: wave files are generated, played through the
 * mixer while its output is captured, and the captured samples are measured for level, length and
 * pitch. Time moves when a test advances it, so positions, fades and voice changes can be checked
 * at exact moments. Other tests cover the loading of good and broken files, the number of sounds,
 * and the names of result codes.
 */
#include "media/WavePlayer.h"

#include "media/DirectSound.h"

#include "AudioTestSupport.h"
#include "support/SharedData.h"

using namespace audiotest;

namespace {

class WavePlayer : public TAudioTest {
protected:
  // Plays the file on the music buffer and answers what the mixer produced in `ms`.
  std::vector<int16_t> Render(const std::string& file, int volume, int tempo, int balance,
                              uint32_t ms) {
    // A new player for each call keeps voices and fades of an earlier rendering out of this one.
    TWavePlayer player;
    player.Music()->LoadFromFile(file);
    std::string out = Temp.Path() + "out.wav";
    // Capture starts before Play, so the first captured frame is the first one played and tests
    // can count frames from 0. It is stopped before the file is read back.
    EXPECT_TRUE(StartAudioCapture(out));
    player.Music()->Play(volume, tempo, balance, false);
    Advance(ms);
    StopAudioCapture();
    return WavSamples(out);
  }

  // Frames until the last one that is not silent.
  static size_t AudibleFrames(const std::vector<int16_t>& stereo) {
    // Looks at the left channel alone and keeps index + 1, so complete silence gives 0 and quiet
    // stretches in the middle do not end the count.
    size_t last = 0;
    for (size_t f = 0; 2 * f < stereo.size(); ++f)
      if (stereo[2 * f] != 0) last = f + 1;
    return last;
  }

  // Counts the steps from below zero to zero or above in the left channel. A sine makes one such
  // step per cycle, so the count over a known time gives the pitch.
  static int UpwardCrossings(const std::vector<int16_t>& stereo, size_t frames) {
    int count = 0;
    for (size_t f = 1; f < frames && 2 * f < stereo.size(); ++f)
      count += stereo[2 * f - 2] < 0 && stereo[2 * f] >= 0;
    return count;
  }
};

TEST_F(WavePlayer, VolumeIsHundredthsOfADecibelAndZeroIsSilent) {
  std::string file = Temp.Write("tone.wav", SineWav(44100, 1, 1000, 0.5, 10000));
  // Volume v is played at -35 + 0.35 * v dB: 100 gives 0, 50 gives -17.5 and 1 gives -34.65.
  // Volume 0 is not the -35 of that formula but true silence. At volume 1 the peak is about 185
  // instead of 10000, so rounding weighs more and the tolerance is wider.
  std::vector<int16_t> full = Render(file, 100, 100, 50, 300);
  std::vector<int16_t> half = Render(file, 50, 100, 50, 300);
  std::vector<int16_t> one = Render(file, 1, 100, 50, 300);
  std::vector<int16_t> none = Render(file, 0, 100, 50, 300);
  size_t frames = MsFrames(300);
  ASSERT_EQ(full.size(), 2 * frames);
  EXPECT_NEAR(Rms(full, 0, 0, frames), 10000 / std::sqrt(2.0), 5);
  EXPECT_NEAR(Db(Rms(half, 0, 0, frames), Rms(full, 0, 0, frames)), -17.5, 0.1);
  EXPECT_NEAR(Db(Rms(one, 1, 0, frames), Rms(full, 1, 0, frames)), -34.65, 0.3);
  EXPECT_EQ(Rms(none, 0, 0, frames), 0.0);
  EXPECT_EQ(Rms(none, 1, 0, frames), 0.0);
}

TEST_F(WavePlayer, BalancePansInHundredthsOfADecibel) {
  std::string file = Temp.Write("tone.wav", SineWav(44100, 1, 1000, 0.5, 10000));
  size_t frames = MsFrames(300);
  // Balance 0 leaves the right channel 30 dB below the left, not silent; 100 does the reverse, and
  // 50 plays both alike.
  std::vector<int16_t> left = Render(file, 100, 100, 0, 300);
  EXPECT_NEAR(Db(Rms(left, 1, 0, frames), Rms(left, 0, 0, frames)), -30.0, 0.2);
  std::vector<int16_t> right = Render(file, 100, 100, 100, 300);
  EXPECT_NEAR(Db(Rms(right, 0, 0, frames), Rms(right, 1, 0, frames)), -30.0, 0.2);
  std::vector<int16_t> centre = Render(file, 100, 100, 50, 300);
  EXPECT_NEAR(Rms(centre, 0, 0, frames), Rms(centre, 1, 0, frames), 0.01);
}

TEST_F(WavePlayer, Tempo200DoublesThePitchAndHalvesTheLength) {
  std::string file = Temp.Write("tone.wav", SineWav(22050, 1, 441, 0.4, 8000));
  std::vector<int16_t> normal = Render(file, 100, 100, 50, 600);
  std::vector<int16_t> fast = Render(file, 100, 200, 50, 600);
  // The 0.4 s tone lasts 400 ms at tempo 100 and 200 ms at 200. A few frames of slack allow for
  // the conversion to the output rate.
  EXPECT_NEAR(double(AudibleFrames(normal)), MsFrames(400), 3);
  EXPECT_NEAR(double(AudibleFrames(fast)), MsFrames(200), 3);
  // 441 Hz makes 44 cycles in 100 ms; twice as fast, 88.
  EXPECT_NEAR(UpwardCrossings(normal, MsFrames(100)), 44, 1);
  EXPECT_NEAR(UpwardCrossings(fast, MsFrames(100)), 88, 1);
}

TEST_F(WavePlayer, FrequencyIsTheTempoShareOfTheRateHeldTo100To100000Hz) {
  struct TCase {
    int Rate, Tempo;
    uint32_t Ms;
    double Seconds;
  };
  // 22050 Hz at 200% is 44100 Hz, so 100 ms cover 4410 frames, or 0.2 s of the file. 8000 Hz at 1%
  // would be 80 Hz and is raised to 100, so one second covers 100 frames. 96000 Hz at 150% would
  // be 144000 Hz and is held to 100000, so 100 ms cover 10000 frames.
  for (const TCase& c : {TCase{22050, 200, 100, 0.2}, TCase{8000, 1, 1000, 100 / 8000.0},
                         TCase{96000, 150, 100, 10000 / 96000.0}}) {
    TWavePlayer player;
    player.Music()->LoadFromFile(Temp.Write("f.wav", SineWav(c.Rate, 1, 100, 1.0, 1000)));
    player.Music()->Play(100, c.Tempo, 50, false);
    Advance(c.Ms);
    EXPECT_NEAR(player.Music()->GetPosition(), c.Seconds, c.Seconds * 0.02) << c.Rate;
  }
}

TEST_F(WavePlayer, FiveCallsPlayVoices0To3ThenRestartVoice0) {
  TWavePlayer player;
  TWaveBuffer* sound = player.Music();
  sound->LoadFromFile(Temp.Write("s.wav", SineWav(22050, 1, 100, 1.0, 1000)));
  // The voices start at 0, 100, 200 and 300 ms, so after the loop they stand at different
  // positions, and 0.4 s can belong to voice 0 alone.
  for (int i = 0; i < 4; ++i) {
    sound->Play(100, 100, 50, false);
    Advance(100);
  }
  EXPECT_NEAR(sound->GetPosition(), 0.4, 0.005); // voice 0, started first
  sound->Play(100, 100, 50, false);
  Advance(10);
  EXPECT_NEAR(sound->GetPosition(), 0.01, 0.002); // voice 0 again, from its start
  Advance(990);
  EXPECT_TRUE(sound->IsPlaying()); // voice 3 still plays
  // This is 1500 ms after the first call. The latest start was the restart at 400 ms, and with a
  // sound of one second that pass is over as well.
  Advance(100);
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(WavePlayer, AFadeOutStartsFromTheCurrentLevel) {
  std::string file = Temp.Write("tone.wav", SineWav(44100, 1, 1000, 2.0, 10000));
  TWavePlayer player;
  player.Music()->LoadFromFile(file);
  std::string out = Temp.Path() + "out.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  player.Music()->Play(100, 100, 50, true);
  player.Music()->FadeIn(1000);
  Advance(500); // level 50
  // The duration is the time for the full range from 100 to 0, not for the rest of the way, so the
  // level falls by 10 per 100 ms and would reach 0 after 500 ms.
  player.Music()->FadeOut(1000);
  Advance(400); // 50 - 20 = 30 at 700 ms, 20 at 800 ms
  StopAudioCapture();
  std::vector<int16_t> s = WavSamples(out);
  double reference = 10000 / std::sqrt(2.0);
  // Level 30 means -35 + 10.5 = -24.5 dB and level 20 means -28 dB. The windows start 10 ms after
  // a step of the fade and end before the next, so each one measures a single level.
  EXPECT_NEAR(Db(Rms(s, 0, MsFrames(710), MsFrames(740)), reference), -35.0 + 0.35 * 30, 0.3);
  EXPECT_NEAR(Db(Rms(s, 0, MsFrames(810), MsFrames(840)), reference), -35.0 + 0.35 * 20, 0.3);
}

TEST_F(WavePlayer, FadesOfZeroOrLessTakeEffectAtOnce) {
  std::string file = Temp.Write("tone.wav", SineWav(44100, 1, 1000, 1.0, 10000));
  TWavePlayer player;
  player.Music()->LoadFromFile(file);
  std::string out = Temp.Path() + "out.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  player.Music()->Play(100, 100, 50, false);
  // The sound goes silent but keeps running, so the FadeIn(0) after 100 ms brings it back at full
  // level without another Play.
  player.Music()->FadeOut(-100);
  Advance(100);
  player.Music()->FadeIn(0);
  Advance(100);
  StopAudioCapture();
  std::vector<int16_t> s = WavSamples(out);
  EXPECT_EQ(Rms(s, 0, 0, MsFrames(100)), 0.0);
  EXPECT_NEAR(Rms(s, 0, MsFrames(100), MsFrames(200)), 10000 / std::sqrt(2.0), 5);
}

TEST_F(WavePlayer, MsAdpcmDecodesWithinOneOfTheReferenceDecoder) {
  for (int channels : {1, 2}) {
    std::string source = Temp.Path() + "source.wav";
    std::string adpcm = Temp.Path() + "adpcm.wav";
    std::string reference = Temp.Path() + "reference.wav";
    // Needs the sox program. It makes a tone, encodes it as MS ADPCM and decodes that again, so
    // both decoders start from the same compressed bytes and the loss from encoding does not count
    // as a difference.
    ASSERT_TRUE(RunTool("sox -n -r 44100 -c " + std::to_string(channels) + " -b 16 " + source +
                        " synth 0.3 sine 440 vol 0.6"));
    ASSERT_TRUE(RunTool("sox " + source + " -e ms-adpcm " + adpcm));
    ASSERT_TRUE(RunTool("sox " + adpcm + " -e signed-integer -b 16 " + reference));
    std::vector<int16_t> expected = WavSamples(reference);
    ASSERT_GT(expected.size(), 10000u);
    std::vector<int16_t> rendered = Render(adpcm, 100, 100, 50, 400);
    size_t frames = expected.size() / channels;
    ASSERT_GE(rendered.size() / 2, frames);
    int worst = 0;
    // The capture is always stereo. For a mono file, c % channels is 0 for both sides, so left and
    // right are compared with the same expected sample.
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c)
        worst =
            std::max(worst, std::abs(rendered[2 * f + c] - expected[f * channels + c % channels]));
    EXPECT_LE(worst, 1) << channels << " channels";
  }
}

TEST_F(WavePlayer, TheLargeDeltaAdpcmFileFromOutsidePlaysAtTheFloor) {
  // One block, initial step 0x7FFF, every nibble 8: two zero samples, then 114 at -32768.
  std::string path = SharedFaultFile("adpcm-large-delta.wav");
  if (path.empty()) GTEST_SKIP() << "no shared fault files";
  std::vector<int16_t> rendered = Render(path, 100, 100, 50, 20);
  // The 116 samples of the block (2 + 114) at 22050 Hz, converted to frames at the output rate.
  size_t frames = 116 * AudioOutputRate / 22050;
  ASSERT_GE(rendered.size() / 2, frames + 10);
  // Ten frames are left out at each end, to skip the two zero samples and the transitions at the
  // edges.
  for (size_t f = 10; f + 10 < frames; ++f) ASSERT_LE(rendered[2 * f], -32000) << f;
  EXPECT_EQ(AudibleFrames(rendered), frames);
}

TEST_F(WavePlayer, LoadsAroundOtherChunksAndRefusesBadFiles) {
  std::string fmt = Chunk("fmt ", PcmFormat(1, 22050, 16));
  std::string data = Chunk("data", std::string(200, '\x10'));
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Error; // null: loads
  };
  // Chunks that are not needed are skipped, and one of odd size, such as the 3 bytes of LIST, is
  // followed by a pad byte. In "data past the end", 12 + 24 + 8 bytes of headers leave 16 of the
  // 200 data bytes announced. The last two cases pass the check of the file itself and fail later,
  // so their messages are those of the sound buffer and the decoder.
  std::vector<TCase> cases = {
      {"other chunks, odd size padded",
       Riff(Chunk("LIST", "abc") + fmt + Chunk("fact", "1234") + data), nullptr},
      {"8-bit stereo", Riff(Chunk("fmt ", PcmFormat(2, 11025, 8)) + data), nullptr},
      {"not RIFF", "RIFX" + Riff(fmt + data).substr(4), "Invalid wave file"},
      {"not WAVE", Riff(fmt + data).replace(8, 4, "AVI "), "Invalid wave file"},
      {"format tag 3", Riff(Chunk("fmt ", PcmFormat(1, 22050, 32, 3)) + data), "Invalid wave file"},
      {"format chunk too short", Riff(Chunk("fmt ", PcmFormat(1, 22050, 16).substr(0, 14)) + data),
       "Invalid wave file"},
      {"3 channels", Riff(Chunk("fmt ", PcmFormat(3, 22050, 16)) + data), "Invalid wave file"},
      {"0 channels", Riff(Chunk("fmt ", PcmFormat(0, 22050, 16)) + data), "Invalid wave file"},
      {"12 bits", Riff(Chunk("fmt ", PcmFormat(1, 22050, 12)) + data), "Invalid wave file"},
      {"no data chunk", Riff(fmt + Chunk("fact", "1234")), "Invalid wave file"},
      {"data past the end", Riff(fmt + data).substr(0, 60), "Invalid wave file"},
      {"empty data", Riff(fmt + Chunk("data", "")), "DirectSound Error\r(DSERR_INVALIDPARAM)"},
      {"ADPCM without coefficients",
       Riff(Chunk("fmt ", PcmFormat(1, 22050, 4, 2).replace(12, 2, Le(256, 2)) + Le(4, 2) +
                              Le(505, 2) + Le(0, 2)) +
            data),
       "ACM Error\r(ACMERR_NOTPOSSIBLE)"},
  };
  for (const TCase& c : cases) {
    // With a new player the file name starts empty, so the check after an error shows that a
    // failed load does not leave the name behind.
    TWavePlayer player;
    std::string file = Temp.Write("case.wav", c.Bytes);
    try {
      player.Music()->LoadFromFile(file);
      EXPECT_EQ(c.Error, nullptr) << c.What << " loaded";
      EXPECT_EQ(player.Music()->FileName(), file) << c.What;
    } catch (const Exception& e) {
      ASSERT_NE(c.Error, nullptr) << c.What << ": " << e.Message;
      EXPECT_EQ(e.Message, c.Error) << c.What;
      EXPECT_EQ(player.Music()->FileName(), "") << c.What;
    }
  }
  TWavePlayer player;
  // A file that cannot be opened raises its own exception type, unlike one with bad content.
  EXPECT_THROW(player.Music()->LoadFromFile(Temp.Path() + "missing.wav"), EFOpenError);
}

TEST_F(WavePlayer, AnEmptyBufferIgnoresPlay) {
  TWavePlayer player;
  player.Music()->Play(100, 100, 50, true);
  EXPECT_FALSE(player.Music()->IsPlaying());
  EXPECT_EQ(player.Music()->GetPosition(), 0.0);
}

TEST_F(WavePlayer, SoundCountGrowsAndShrinks) {
  TWavePlayer player;
  player.SetSoundCount(16);
  EXPECT_EQ(player.SoundCount(), 16);
  ASSERT_NE(player.GetSound(15), nullptr);
  // Valid indices run from 0 to the count minus 1, so 16 sounds end at index 15 and 16 answers
  // null. A negative count is taken as 0.
  EXPECT_EQ(player.GetSound(16), nullptr);
  player.SetSoundCount(-3);
  EXPECT_EQ(player.SoundCount(), 0);
}

} // namespace

TEST(DirectSoundNames, NameTheResultCodes) {
  struct TCase {
    int32_t Code;
    const char* Sound;
    const char* Acm;
  };
  // The two tables are separate: a code known to one is unspecified in the other, so the caller
  // must ask the one matching the call that failed. 21 lies just past the last MMSYSERR code
  // tested and is in neither.
  for (const TCase& c : {TCase{DS_E_INVALIDARG, "DSERR_INVALIDPARAM", "Unspecified error"},
                         TCase{DS_E_FAIL, "DSERR_GENERIC", "Unspecified error"},
                         TCase{DirectSoundCode(150), "DSERR_BUFFERLOST", "Unspecified error"},
                         TCase{DirectSoundCode(170), "DSERR_UNINITIALIZED", "Unspecified error"},
                         TCase{1, "Unspecified error", "MMSYSERR_ERROR"},
                         TCase{7, "Unspecified error", "MMSYSERR_NOMEM"},
                         TCase{20, "Unspecified error", "MMSYSERR_NODRIVERCB"},
                         TCase{512, "Unspecified error", "ACMERR_NOTPOSSIBLE"},
                         TCase{515, "Unspecified error", "ACMERR_CANCELED"},
                         TCase{21, "Unspecified error", "Unspecified error"}}) {
    EXPECT_EQ(DirectSoundErrorName(c.Code), c.Sound) << c.Code;
    EXPECT_EQ(AcmErrorName(c.Code), c.Acm) << c.Code;
  }
}
