// Shared pieces of the audio tests: a fresh headless platform per test, a recording MIDI
// output, small MIDI and WAV file writers, captured-output analysis.
#pragma once

#include "platform/HeadlessPlatform.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformMidiSynth.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace audiotest {

// One message sent to the MIDI output, stamped with the audio clock.
struct TMidiRecord {
  uint32_t Ms;
  std::string Bytes; // hex, e.g. "B0 07 64"
  bool operator==(const TMidiRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TMidiRecord& r) {
  return out << r.Ms << ": " << r.Bytes;
}

inline std::string Hex(const uint8_t* data, size_t size) {
  std::string text;
  char buffer[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
    if (!text.empty()) text += ' ';
    text += buffer;
  }
  return text;
}

struct TMidiLog {
  std::mutex Lock;
  std::vector<TMidiRecord> Records;
  std::vector<TMidiRecord> Take() {
    std::lock_guard<std::mutex> lock(Lock);
    return std::move(Records);
  }
};

class TRecordingMidiOut : public TPlatformMidiOut {
public:
  explicit TRecordingMidiOut(std::shared_ptr<TMidiLog> log) : Log(std::move(log)) {}
  void ShortMessage(uint32_t message) override {
    uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
    int length = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
    Add(Hex(bytes, length));
  }
  void LongMessage(const uint8_t* data, size_t size) override { Add(Hex(data, size)); }
  void Reset() override { Add("reset"); }

private:
  void Add(std::string text) {
    std::lock_guard<std::mutex> lock(Log->Lock);
    Log->Records.push_back({AudioClockMs(), std::move(text)});
  }
  std::shared_ptr<TMidiLog> Log;
};

// A fresh headless platform for each test; MIDI goes to a recorder unless a test asks for the
// synthesiser.
class TAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto platform = std::make_unique<THeadlessPlatform>();
    Headless = platform.get();
    SetPlatform(std::move(platform));
    Midi = std::make_shared<TMidiLog>();
    SetMidiOutFactory([log = Midi] { return std::make_unique<TRecordingMidiOut>(log); });
  }
  void TearDown() override {
    StopAudioCapture();
    SetMidiOutFactory(nullptr);
  }

  void Advance(uint32_t ms) { Headless->Advance(ms); }

  THeadlessPlatform* Headless = nullptr;
  std::shared_ptr<TMidiLog> Midi;
  TTempFolder Temp;
};

// --- MIDI files ---

inline std::string VarLen(uint32_t value) {
  std::string bytes(1, char(value & 0x7F));
  while ((value >>= 7) != 0) bytes.insert(bytes.begin(), char(0x80 | (value & 0x7F)));
  return bytes;
}

inline std::string Be(uint32_t value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text += char((value >> (8 * i)) & 0xFF);
  return text;
}

// A track from (delta, event bytes) pairs; the end-of-track meta event is not added.
inline std::string Track(const std::vector<std::pair<uint32_t, std::string>>& events) {
  std::string body;
  for (const auto& [delta, bytes] : events) body += VarLen(delta) + bytes;
  return "MTrk" + Be(uint32_t(body.size()), 4) + body;
}

inline std::string MidiFile(int division, const std::vector<std::string>& tracks, int format = 1) {
  std::string file =
      "MThd" + Be(6, 4) + Be(format, 2) + Be(uint32_t(tracks.size()), 2) + Be(division, 2);
  for (const auto& track : tracks) file += track;
  return file;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += char(v);
  return text;
}

// --- WAV files ---

inline std::string Le(uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += char((value >> (8 * i)) & 0xFF);
  return text;
}

inline std::string Chunk(const std::string& id, const std::string& payload) {
  std::string chunk = id + Le(uint32_t(payload.size()), 4) + payload;
  if (payload.size() % 2 == 1) chunk += '\0';
  return chunk;
}

inline std::string PcmFormat(int channels, int rate, int bits, int tag = 1) {
  int block = channels * bits / 8;
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) +
         Le(bits, 2);
}

inline std::string Riff(const std::string& chunks) {
  return "RIFF" + Le(uint32_t(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// 16-bit PCM samples of a sine wave.
inline std::string Sine(int rate, int channels, double hz, double seconds, double amplitude) {
  std::string data;
  int frames = int(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    int16_t s = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) data += Le(uint16_t(s), 2);
  }
  return data;
}

inline std::string SineWav(int rate, int channels, double hz, double seconds, double amplitude) {
  return Riff(Chunk("fmt ", PcmFormat(channels, rate, 16)) +
              Chunk("data", Sine(rate, channels, hz, seconds, amplitude)));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The interleaved 16-bit samples of a WAV file whose data chunk follows a 16-byte format chunk
// (what the capture and sox write for PCM).
inline std::vector<int16_t> WavSamples(const std::string& path) {
  std::string file = ReadFile(path);
  std::vector<int16_t> samples;
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    uint32_t size = uint8_t(file[pos + 4]) | (uint8_t(file[pos + 5]) << 8) |
                    (uint8_t(file[pos + 6]) << 16) | (uint32_t(uint8_t(file[pos + 7])) << 24);
    if (file.compare(pos, 4, "data") == 0) {
      size = std::min<uint32_t>(size, uint32_t(file.size() - pos - 8));
      for (size_t i = 0; i + 1 < size; i += 2)
        samples.push_back(int16_t(uint8_t(file[pos + 8 + i]) | (uint8_t(file[pos + 9 + i]) << 8)));
      break;
    }
    pos += 8 + size + (size & 1);
  }
  return samples;
}

// RMS of one channel (0 left, 1 right) of interleaved stereo frames [from, to).
inline double Rms(const std::vector<int16_t>& stereo, int channel, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t f = from; f < to && 2 * f + 1 < stereo.size(); ++f, ++n) {
    double s = stereo[2 * f + channel];
    sum += s * s;
  }
  return n == 0 ? 0.0 : std::sqrt(sum / n);
}

inline double Db(double a, double b) {
  return 20 * std::log10(a / b);
}

inline size_t MsFrames(double ms) {
  return size_t(ms * AudioOutputRate / 1000);
}

// Runs a shell command (test tools: sox, lame); true on success.
inline bool RunTool(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// A stereo 440 Hz sine at half scale, encoded by lame.
inline std::string MakeMp3(const TTempFolder& temp, double seconds) {
  std::string wav = temp.Path() + "mp3source.wav";
  std::string mp3 = temp.Path() + "music.mp3";
  EXPECT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 " + wav + " synth " + std::to_string(seconds) +
                      " sine 440 vol 0.5"));
  EXPECT_TRUE(RunTool("lame --quiet -b 128 " + wav + " " + mp3));
  return mp3;
}

// One part of a joined MP3: a sine at half scale, encoded by lame at the part's own rate.
struct TMp3Part {
  int Rate;
  int Channels;
  double Hz;
  double Seconds;
};

// The parts encoded one by one and their files joined, as a song whose sample rate or channels
// change partway; answers the joined file's bytes.
inline std::string JoinedMp3(const TTempFolder& temp, const std::vector<TMp3Part>& parts) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    const TMp3Part& p = parts[i];
    const std::string wav = temp.Path() + "part" + std::to_string(i) + ".wav";
    const std::string mp3 = temp.Path() + "part" + std::to_string(i) + ".mp3";
    char khz[16];
    std::snprintf(khz, sizeof khz, "%g", p.Rate / 1000.0);
    EXPECT_TRUE(RunTool("sox -n -r " + std::to_string(p.Rate) + " -c " +
                        std::to_string(p.Channels) + " -b 16 " + wav + " synth " +
                        std::to_string(p.Seconds) + " sine " + std::to_string(p.Hz) + " vol 0.5"));
    EXPECT_TRUE(
        RunTool("lame --quiet -b 64 --resample " + std::string(khz) + " " + wav + " " + mp3));
    joined += ReadFile(mp3);
  }
  return joined;
}

} // namespace audiotest
