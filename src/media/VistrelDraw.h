// The display component: it turns the main window into the game's screen (window at 1x or 2x,
// or full screen at 320x240 or 640x480), shows the frame board, handles the display keys, and
// drives the frame loop with its pacing.
#pragma once

#include "media/DirectShow.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TScreenMode { smWindow = 0, smFullScreen = 1 };

// Return to the title: unwinds the frame loop to the idle handler, which swallows it.
class EVistrelDrawReset {};

// The application is terminating: ends the frame loop without any message.
class EVistrelDrawAbort : public EAbort {};

class EDirectDrawError : public Exception {
public:
  explicit EDirectDrawError(int32_t code);
  int32_t Code;
};

class TPlatformMovie;

class TVistrelDraw;
// The program's one display, owned by the main form.
extern TLink<TVistrelDraw> GameDisplay;

class TVistrelDraw {
public:
  // Builds the 320x240 board and chains the application's close query (the form's own runs
  // first).
  TVistrelDraw();
  ~TVistrelDraw();
  TVistrelDraw(const TVistrelDraw&) = delete;
  TVistrelDraw& operator=(const TVistrelDraw&) = delete;

  std::function<void()> OnMain;
  std::function<void()> OnModeChange;

  // --- Frame clock ---
  int FrameRate() const { return Rate; }
  void SetFrameRate(int value);
  int MaxLag() const { return LagLimit; }
  void SetMaxLag(int value);
  // Milliseconds since construction.
  int32_t GetElapsedTime() const;
  // Frames behind the clock, rounded to the nearest (ties to even); negative when ahead.
  int GetLag() const;
  void WaitFrame();
  void Resync();
  void ProcessMessages();
  [[noreturn]] void Reset();

  // Set while the idle handler runs the loop; the display keys act only then.
  bool InMain = false;

  // --- Display ---
  void Initialize();
  TScreenMode ScreenMode() const { return Mode; }
  void SetScreenMode(TScreenMode value);
  void ToggleScreenMode();
  bool ScreenZoom() const { return Zoom; }
  void SetScreenZoom(bool value);
  bool LowResolution() const { return LowRes; }
  void SetLowResolution(bool value);
  bool UseMovie() const { return MoviesOn; }
  void SetUseMovie(bool value);

  // The frame board; null once the window's close has been accepted.
  TVistrelBoard* Board() { return FrameBoard.get(); }
  TPlatformRect DisplayRect() const { return Display; }
  void Present();
  int GetDisplayBits() const;

  void GetGameMousePos(int& x, int& y) const;
  void SetGameMousePos(int x, int y);
  void UpdateCursor();

  // --- Movies ---
  // Plays a movie file (CP932 name) over the picture at a rectangle in game pixels and returns
  // when it has ended; nothing without the movie graph (UseMovie off).
  void PlayMovie(const std::string& fileName, int x, int y, int width, int height);
  bool MoviePlaying() const { return Playing; }
  // Where the running movie is shown in the client area or on the screen; empty when none.
  TPlatformRect VideoWindowRect() const { return VideoWindow; }

  // The application hooks that Initialize installs.
  void AppIdle(bool& done);
  void AppException(std::exception_ptr error);
  void ButtonKeyDown(int virtualKey, bool repeat, bool alt);
  bool FormCloseQuery();

private:
  void ApplyScreenMode();
  void SetWindowSize();
  void CreateFilterGraph();
  void PlaceVideoWindow();
  void ShowMovieFrame();
  void EndMovie() noexcept;

  uint32_t StartTime;
  int32_t ClockBase = 0;
  int32_t FrameCount = 0;
  double FrameTime = 50.0;
  int Rate = 20;
  int LagLimit = 4;

  bool Initialized = false;
  TScreenMode Mode = smFullScreen;
  bool Zoom = false;
  bool LowRes = true;
  TPlatformRect Display{0, 0, 320, 240};
  std::unique_ptr<TVistrelBoard> FrameBoard;
  std::function<bool()> PreviousCloseQuery;
  bool SavedScreenSaver = true;

  bool MoviesOn = true;
  // The movie graph: made ready while UseMovie is on; the movie is rendered into it.
  bool GraphReady = false;
  std::unique_ptr<TPlatformMovie> Movie;
  TPlatformRect MovieRect;
  TPlatformRect VideoWindow;
  bool Playing = false;
  std::vector<uint16_t> MoviePicture;
};
