// Mutated MIDI, wave and MP3 files load or fail with an exception, never worse.
#include "media/MP3Player.h"
#include "media/MidiPlay.h"
#include "media/WavePlayer.h"

#include "AudioTestSupport.h"

#include <random>

using namespace audiotest;

namespace {

using AudioFuzz = TAudioTest;

// Makes one to eight random edits: a random byte, a byte of 0xFF, up to 16 bytes removed, or the
// end cut off at a random place. A cut at 0 empties the string, and the loop must then stop,
// because the next position would be taken modulo 0.
std::string Mutate(std::string bytes, std::mt19937& random) {
  int edits = 1 + int(random() % 8);
  for (int i = 0; i < edits && !bytes.empty(); ++i) {
    size_t at = random() % bytes.size();
    switch (random() % 4) {
    case 0:
      bytes[at] = char(random());
      break;
    case 1:
      bytes[at] = char(0xFF);
      break;
    case 2:
      bytes.erase(at, 1 + random() % 16);
      break;
    default:
      bytes.resize(at);
      break;
    }
  }
  return bytes;
}

TEST_F(AudioFuzz, MutatedFilesLoadOrRaise) {
  // The generator gives the same sequence for the same seed, so a failing round comes back on the
  // next run as long as the input files are the same.
  std::mt19937 random(7);
  std::string midi = MidiFile(96, {Track({{0, Bytes({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})},
                                          {0, Bytes({0xF0, 0x03, 0x7E, 0x09, 0xF7})},
                                          {10, Bytes({0x90, 0x40, 0x40})},
                                          {5, Bytes({0x41, 0x40})},
                                          {5, Bytes({0xB0, 0x6F, 0x00})},
                                          {20, Bytes({0xC1, 0x05})}}),
                                   Track({{3, Bytes({0xE0, 0x00, 0x40})}})});
  // The LIST chunk stands before the format and has an odd length of 3, so the reader cannot count
  // on a fixed header layout.
  std::string pcm = Riff(Chunk("LIST", "abc") + Chunk("fmt ", PcmFormat(2, 8000, 16)) +
                         Chunk("data", Sine(8000, 2, 400, 0.01, 1000)));
  std::string adpcm = Temp.Path() + "adpcm.wav";
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 " + Temp.Path() + "s.wav synth 0.05 sine 300"));
  ASSERT_TRUE(RunTool("sox " + Temp.Path() + "s.wav -e ms-adpcm " + adpcm));
  std::string adpcmBytes = ReadFile(adpcm);
  std::string mp3 = ReadFile(MakeMp3(Temp, 0.1));

  // The players live through all rounds, so each load also has to cope with what a failed or
  // half-played file left behind.
  TMidiPlayer midiPlayer;
  TWavePlayer wavePlayer;
  TMP3Player mp3Player;
  for (int round = 0; round < 300; ++round) {
    std::string file = Temp.Write("fuzz.bin", Mutate(midi, random));
    try {
      midiPlayer.LoadFromFile(file);
      midiPlayer.Play();
    } catch (const Exception&) {}
    for (const std::string* wave : {&pcm, &adpcmBytes}) {
      file = Temp.Write("fuzz.bin", Mutate(*wave, random));
      try {
        wavePlayer.Music()->LoadFromFile(file);
        wavePlayer.Music()->Play(100, 100, 50, true);
      } catch (const Exception&) {}
    }
    // MP3 files are tried in every tenth round only, 30 of the 300.
    if (round % 10 == 0) {
      file = Temp.Write("fuzz.bin", Mutate(mp3, random));
      try {
        mp3Player.Play(file);
      } catch (const Exception&) {}
    }
    // Gives whatever did load 20 ms to play, so that damage which shows only in playback is
    // reached too.
    Advance(20);
  }
}

} // namespace
