// The mixer's cost per second of audio, mixed on the headless back-end's virtual clock, with its
// share of a core (the time a second of audio takes, in percent of a second): the demo's battle
// song on the synthesiser (up to 95 voices at once, as the game plays it), and that song with 16
// looping sound voices and an MP3 beside it.
#include "media/MP3Player.h"
#include "media/Sonvex.h"
#include "platform/HeadlessPlatform.h"
#include "platform/PlatformFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

std::string Le(uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += char((value >> (8 * i)) & 0xFF);
  return text;
}

std::string Be(uint32_t value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text += char((value >> (8 * i)) & 0xFF);
  return text;
}

std::string SineWav(int rate, double hz, double seconds) {
  std::string data;
  for (int i = 0; i < int(rate * seconds); ++i)
    data += Le(uint16_t(int16_t(3000 * std::sin(2 * M_PI * hz * i / rate))), 2);
  std::string fmt = Le(1, 2) + Le(1, 2) + Le(rate, 4) + Le(rate * 2, 4) + Le(2, 2) + Le(16, 2);
  std::string chunks = "fmt " + Le(16, 4) + fmt + "data" + Le(uint32_t(data.size()), 4) + data;
  return "RIFF" + Le(uint32_t(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// Chords on four channels, one every half second, each held until the next, for a minute.
std::string Song() {
  const std::string now(1, '\0'), halfSecond = "\x83\x74"; // deltas of 0 and 500 ticks
  std::string body;
  for (int beat = 0; beat < 120; ++beat) {
    auto key = [beat](int c) { return char(48 + 4 * c + beat % 12); };
    for (int c = 0; c < 4; ++c) body += now + char(0x90 + c) + key(c) + char(0x60);
    for (int c = 0; c < 4; ++c)
      body += (c == 0 ? halfSecond : now) + char(0x80 + c) + key(c) + '\0';
  }
  body += std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(500, 2) + "MTrk" +
         Be(uint32_t(body.size()), 4) + body;
}

void Write(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// A headless platform on its virtual clock and the benchmark's folder, with the song in it:
// the demo's battle song, or the chords when the demo game is not built.
THeadlessPlatform* StartHeadless(std::string& folder, bool& battleSong) {
  auto platform = std::make_unique<THeadlessPlatform>();
  THeadlessPlatform* headless = platform.get();
  SetPlatform(std::move(platform));
  folder = IncludeTrailingPathDelimiter(TempFolder()) + "molven-audio-bench/";
  ForceDirectories(folder);
  const std::string battle = std::string(MOLVEN_DEMO_DIR) + "/Music/Battle.mid";
  battleSong = FileExists(battle);
  Write(folder + "song.mid", battleSong ? ReadWholeFile(battle) : Song());
  return headless;
}

// Advances the clock a second an iteration; the share of a core is the CPU time a second takes.
void MixSeconds(benchmark::State& state, THeadlessPlatform& headless, std::string label,
                bool battleSong) {
  const std::clock_t start = std::clock();
  for (auto _ : state) headless.Advance(1000);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  state.counters["core_percent"] = 100 * seconds / static_cast<double>(state.iterations());
  if (!battleSong) label += ", four-note chords (no demo game built)";
  state.SetLabel(label);
}

// The audio device with the song playing on the synthesiser.
THeadlessPlatform* StartSong(std::string& folder, bool& battleSong) {
  THeadlessPlatform* headless = StartHeadless(folder, battleSong);
  AudioCreate();
  AudioEnableMidi();
  AudioPlayMusic((folder + "song.mid").c_str());
  return headless;
}

void StopAudio() {
  AudioDestroy();
  SetPlatform(nullptr);
}

void BM_BattleSongOneSecond(benchmark::State& state) {
  std::string folder;
  bool battleSong;
  THeadlessPlatform* headless = StartSong(folder, battleSong);
  headless->Advance(200);
  MixSeconds(state, *headless, "per second of audio", battleSong);
  StopAudio();
}

void BM_MixOneSecond(benchmark::State& state) {
  std::string folder;
  bool battleSong;
  THeadlessPlatform* headless = StartSong(folder, battleSong);
  std::string mp3 = folder + "music.mp3";
  bool haveMp3 =
      std::system(("sox -n -r 44100 -c 2 -b 16 " + folder + "music.wav synth 60 sine 440 " +
                   "2>/dev/null && lame --quiet " + folder + "music.wav " + mp3)
                      .c_str()) == 0;
  AudioEnableWave();
  for (int i = 0; i < 16; ++i) {
    const std::string sound = folder + "se" + std::to_string(i) + ".wav";
    Write(sound, SineWav(22050, 300 + 20 * i, 30));
    AudioPlaySound(sound.c_str(), 80, 100 + i, 50);
  }
  // The MP3 plays beside the MIDI song on a player of its own.
  TMP3Player mp3Player;
  if (haveMp3) {
    mp3Player.Play(mp3);
    mp3Player.FadeIn(0);
    mp3Player.SetVolume(100);
  }
  headless->Advance(200);
  MixSeconds(state, *headless,
             haveMp3 ? "per second of audio" : "per second of audio, without MP3 (no lame)",
             battleSong);
  StopAudio();
}

// The synthesiser with nothing to play: a song played and stopped, its tails long faded.
void BM_QuietSynthOneSecond(benchmark::State& state) {
  std::string folder;
  bool battleSong;
  THeadlessPlatform* headless = StartSong(folder, battleSong);
  headless->Advance(2000);
  AudioStopMusic();
  headless->Advance(10000);
  MixSeconds(state, *headless, "per second of audio", true);
  StopAudio();
}

} // namespace

BENCHMARK(BM_BattleSongOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietSynthOneSecond)->Unit(benchmark::kMillisecond);
