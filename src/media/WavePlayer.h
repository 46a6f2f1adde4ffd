// The wave player: one buffer for wave music and a list of sound-effect buffers. Each loaded
// sound holds its decoded PCM once and plays it through four voices in turn, so it can overlap
// itself four times. PCM and MS-ADPCM files; fades follow a 50 ms timer.
#pragma once

#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TPlatformSoundBuffer;
class TPlatformTimer;
class TWavePlayer;

class EDirectSoundError : public Exception {
public:
  explicit EDirectSoundError(int32_t code);
  int32_t Code;
};

class EAcmError : public Exception {
public:
  explicit EAcmError(int32_t code);
  int32_t Code;
};

class EInvalidWaveFile : public Exception {
public:
  EInvalidWaveFile() : Exception("Invalid wave file") {}
};

class TWaveBuffer {
public:
  static constexpr int VoiceCount = 4;

  explicit TWaveBuffer(TWavePlayer* player);
  ~TWaveBuffer();
  TWaveBuffer(const TWaveBuffer&) = delete;
  TWaveBuffer& operator=(const TWaveBuffer&) = delete;

  void LoadFromFile(const std::string& fileName);
  void Unload();
  // Plays the next voice in turn from its start.
  void Play(int volume, int tempo, int balance, bool loop);
  void Stop();
  // voice -1 means all four.
  void SetVolume(int voice, int volume);
  void SetBalance(int voice, int balance);
  void SetTempo(int voice, int tempo);
  void FadeIn(int ms);
  void FadeOut(int ms);
  bool IsPlaying() const;
  // Seconds into the first voice that plays; 0 when none does.
  double GetPosition() const;
  // Moves the fades on and applies every voice's volume.
  void Update();

  std::string FileName() const;

private:
  struct TVoiceState {
    int Balance = 50;
    int Volume = 100;
    int Tempo = 100;
    bool FadingIn = false;
    bool FadingOut = false;
    int FadeDuration = 0;
    int FadeLevel = 100;
    int FadeFrom = 100;
    uint32_t FadeStart = 0;
  };
  template <class F> void ForVoices(int voice, F apply);
  void ApplyVolume(int voice, uint32_t now);

  TWavePlayer* Player;
  std::array<std::unique_ptr<TPlatformSoundBuffer>, VoiceCount> Voices;
  std::string FFileName;
  int NextVoice = 0;
  int FSampleRate = 0;
  int BytesPerSecond = 0;
  std::array<TVoiceState, VoiceCount> State;
};

class TWavePlayer {
public:
  TWavePlayer();
  ~TWavePlayer();
  TWavePlayer(const TWavePlayer&) = delete;
  TWavePlayer& operator=(const TWavePlayer&) = delete;

  TWaveBuffer* Music() const { return FMusic.get(); }
  TWaveBuffer* GetSound(int index) const;
  int SoundCount() const { return static_cast<int>(Sounds.size()); }
  void SetSoundCount(int count);

  // Held by every buffer operation and by the timer, which may run on another thread.
  std::recursive_mutex Lock;

private:
  std::unique_ptr<TWaveBuffer> FMusic;
  std::vector<std::unique_ptr<TWaveBuffer>> Sounds;
  std::unique_ptr<TPlatformTimer> Timer;
};
