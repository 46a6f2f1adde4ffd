// MP3 music decoded from memory and streamed into the audio mixer, looping at its end.
#pragma once

#include <memory>
#include <string>

class TPlatformAudioHandle;

class TPlatformMp3Stream {
public:
  // The whole file's bytes; raises Exception when no MP3 stream can be found in them.
  explicit TPlatformMp3Stream(std::string data);
  ~TPlatformMp3Stream();
  TPlatformMp3Stream(const TPlatformMp3Stream&) = delete;
  TPlatformMp3Stream& operator=(const TPlatformMp3Stream&) = delete;

  // Plays from the start; at the end it seeks back to the start and goes on.
  void Start();
  // Volume and pan in hundredths of a decibel as for sound buffers; rate 1.0 normal.
  void SetVolume(int hundredthsDb);
  void SetPan(int hundredthsDb);
  void SetRate(double rate);
  // The end was reached (and playback went back to the start) at least once.
  bool HasLooped() const;
  // Seconds into the file.
  double Position() const;

  class TSource;

private:
  std::shared_ptr<TSource> Source;
  std::unique_ptr<TPlatformAudioHandle> Handle;
};
