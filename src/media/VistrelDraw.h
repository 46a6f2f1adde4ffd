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
  bool UseMovie = true;

  // The frame board; null once the window's close has been accepted.
  TVistrelBoard* Board() { return FrameBoard.get(); }
  TPlatformRect DisplayRect() const { return Display; }
  void Present();
  int GetDisplayBits() const;

  void GetGameMousePos(int& x, int& y) const;
  void SetGameMousePos(int x, int y);
  void UpdateCursor();

  // The application hooks that Initialize installs.
  void AppIdle(bool& done);
  void AppException(std::exception_ptr error);
  void ButtonKeyDown(int virtualKey, bool repeat, bool alt);
  bool FormCloseQuery();

private:
  void ApplyScreenMode();
  void SetWindowSize();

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
};
