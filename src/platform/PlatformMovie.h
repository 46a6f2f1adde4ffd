// Movies (AVI and MPEG program streams) decoded from memory: the picture is converted on the
// main thread as the movie clock reaches it, the sound goes into the audio mixer. The movie
// clock is the platform clock (virtual on the headless back-end) without the paused spans.
#pragma once

#include "platform/Platform.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>

enum class TMovieFailure { UnknownFileType, InvalidFileFormat, UnsupportedStream };

class EPlatformMovieError : public Exception {
public:
  EPlatformMovieError(TMovieFailure failure, const std::string& message)
      : Exception(message), Failure(failure) {}
  TMovieFailure Failure;
};

// True when the decoder library offers the AVI and MPEG readers; opens it on the first call.
bool MovieDecodingAvailable();

class TPlatformMovie {
public:
  // The whole file's bytes; raises EPlatformMovieError when no stream in them can be played.
  // Running out of memory raises EOutOfMemory, here and in Update.
  explicit TPlatformMovie(std::string data);
  ~TPlatformMovie();
  TPlatformMovie(const TPlatformMovie&) = delete;
  TPlatformMovie& operator=(const TPlatformMovie&) = delete;

  // Starts or resumes the clock and the sound; Pause holds both.
  void Run();
  void Pause();
  // Decodes up to the clock; true when another picture has become the current one.
  bool Update();
  // Every picture has been shown and the sound has played out.
  bool Ended() const;
  // Milliseconds until the next picture or the end is due (1 to 100).
  uint32_t NextDueMs() const;
  // Draws the current picture, nearest-neighbour scaled to rect, into an RGB565 picture
  // (clipped to it); black before the first picture; nothing for a movie without video.
  void DrawFrame(uint16_t* pixels, int width, int height, int pitch,
                 const TPlatformRect& rect) const;
  // Movies alive in the process (tests check that nothing is left behind).
  static int LiveCount();

  class TImpl;

private:
  std::unique_ptr<TImpl> Impl;
};
