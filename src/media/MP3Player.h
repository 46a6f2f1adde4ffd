// The MP3 music player: one file at a time, looping endlessly, with volume, balance, tempo and
// fades that a 50 ms timer applies.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TPlatformMp3Stream;
class TPlatformTimer;

// A graph call that failed: "DirectShow Error\r(NAME)" with the result code's name.
class EDirectShowError : public Exception {
public:
  EDirectShowError(const std::string& message, int32_t code) : Exception(message), Code(code) {}
  int32_t Code;
};

// The media framework's "unsupported stream" result.
inline constexpr int32_t VFW_E_UNSUPPORTED_STREAM = int32_t(0x80040265);

class TMP3Player {
public:
  TMP3Player();
  ~TMP3Player();
  TMP3Player(const TMP3Player&) = delete;
  TMP3Player& operator=(const TMP3Player&) = delete;

  // Raises EDirectShowError when the file holds no MP3 stream.
  void Play(const std::string& fileName);
  void Stop();
  void FadeIn(int ms);
  void FadeOut(int ms);
  void SetVolume(int volume);
  void SetBalance(int balance);
  void SetTempo(int tempo);
  // Advances a running fade and applies the volume (also every timer tick).
  void ApplyVolume();
  // Seconds into the file.
  double GetPosition() const;

  bool Playing() const;
  bool PlayedOnce() const;

private:
  void ApplyVolumeLocked();

  mutable std::mutex Lock; // the timer may run on another thread
  std::unique_ptr<TPlatformMp3Stream> Graph;
  bool FPlaying = false;
  int Balance = 0;
  int Volume = 0;
  int Tempo = 0;
  bool FadingIn = false;
  bool FadingOut = false;
  int FadeDuration = 0;
  int FadeLevel = 0;
  int FadeFrom = 0;
  uint32_t FadeStart = 0;
  std::unique_ptr<TPlatformTimer> Timer;
};
