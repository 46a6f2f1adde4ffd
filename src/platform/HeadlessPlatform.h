// The headless back-end: no window and no devices. A virtual clock that moves only when the
// program sleeps or waits (so runs are deterministic), timer callbacks run from that clock,
// key events scripted by frame, the last presented board kept, message boxes echoed to
// standard error.
#pragma once

#include "platform/Platform.h"

#include <vector>

class THeadlessPlatform : public TPlatform {
public:
  THeadlessPlatform();
  ~THeadlessPlatform() override;

  bool IsHeadless() const override { return true; }

  uint32_t TimeMs() override { return static_cast<uint32_t>(Now); }
  // 1 January 2026 at midnight plus the virtual clock, so runs repeat exactly.
  double LocalDateTime() override { return 46023.0 + static_cast<double>(Now) / 86400000.0; }
  void Sleep(uint32_t ms) override { Advance(ms); }
  void IdleWait(uint32_t ms) override { Advance(ms); }
  std::unique_ptr<TPlatformTimer> StartTimer(uint32_t periodMs,
                                             std::function<void()> callback) override;
  // A resting timer's due times pass without a call until the key state changes.
  std::unique_ptr<TPlatformTimer> StartRestingTimer(uint32_t periodMs,
                                                    std::function<void()> callback,
                                                    std::function<bool()> mayRest) override;
  // Ticks that passed without a call because their timer rested.
  int RestedTicks() const { return Rested; }

  void OpenWindow(const std::string& caption) override;
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void CloseWindow() override { WindowOpen = false; }
  bool IsWindowOpen() const override { return WindowOpen; }
  void SetWindowedMode(int width, int height) override;
  bool SetFullScreenMode(int width, int height) override;
  bool IsFullScreen() const override { return FullScreen; }
  void Present(const uint16_t* pixels, int width, int height, int pitch,
               const TPlatformRect& displayRect) override;
  int DisplayBits() override { return 32; }
  bool HasVideoOverlay() const override { return false; }
  void WaitForVerticalBlank() override {}

  void PumpEvents(TPlatformEvents& events) override;
  void WaitEvent() override;
  void PostCloseRequest() override { CloseRequestPending = true; }
  bool IsActive() const override { return Active; }

  void SetCursorVisible(bool visible) override { CursorVisible = visible; }
  void GetMousePos(int& x, int& y) override;
  void SetMousePos(int x, int y) override;

  bool IsScreenSaverEnabled() override { return ScreenSaverEnabled; }
  void SetScreenSaverEnabled(bool enabled) override { ScreenSaverEnabled = enabled; }

  void ShowMessageBox(const std::string& caption, const std::string& text,
                      TMessageBoxIcon icon) override;

  void FrameCompleted() override;

  // --- Controls for tests and tools ---

  // Moves the virtual clock on, running every timer callback that falls due on the way.
  void Advance(uint32_t ms);
  void SetTimeMs(uint32_t ms) { Now = ms; }
  // With fast off, every advance of the virtual clock also sleeps as long in real time.
  void SetFast(bool fast) { Fast = fast; }

  // A key event for frame number `frame` (frames count from 1): it is delivered during the
  // frame before, so that frame's input update sees it. A tap is a down and an up together.
  void ScheduleKey(int frame, int virtualKey, bool down);
  // Delivered by the next pump.
  void QueueKey(int virtualKey, bool down, bool repeat = false);
  // Frames passed (calls of FrameCompleted).
  int FrameNumber() const { return Frames; }
  // Called after each frame with its number; may post a close request, write the last picture.
  void SetFrameHook(std::function<void(int frame)> hook) { FrameHook = std::move(hook); }
  // Called by WaitEvent (the program waits for a message while inactive); by default it only
  // moves the clock on by 10 ms.
  void SetWaitEventHook(std::function<void()> hook) { WaitEventHook = std::move(hook); }
  void SetActive(bool active);

  // The last presented board (RGB565, 320 x 240 or what was presented), and how often.
  const std::vector<uint16_t>& PresentedPixels() const { return Presented; }
  int PresentedWidth() const { return PresentedW; }
  int PresentedHeight() const { return PresentedH; }
  TPlatformRect PresentedRect() const { return PresentedDisplayRect; }
  int PresentCount() const { return Presents; }

  struct TMessageBoxRecord {
    std::string Caption;
    std::string Text;
  };
  const std::vector<TMessageBoxRecord>& MessageBoxes() const { return Boxes; }
  const std::string& WindowCaption() const { return Caption; }
  int WindowWidth() const { return ClientW; }
  int WindowHeight() const { return ClientH; }
  bool CursorIsVisible() const { return CursorVisible; }

private:
  struct TTimerSlot;
  class TTimerHandle;
  struct TScheduledKey {
    int Frame;
    int VirtualKey;
    bool Down;
  };
  struct TQueuedKey {
    int VirtualKey;
    bool Down;
    bool Repeat;
  };

  uint64_t Now = 0;
  bool Fast = true;
  bool Advancing = false;
  std::vector<std::shared_ptr<TTimerSlot>> Timers;
  int Rested = 0;

  bool WindowOpen = false;
  bool FullScreen = false;
  int ClientW = 0;
  int ClientH = 0;
  std::string Caption;
  bool Active = true;
  bool ActiveChangePending = false;
  bool CloseRequestPending = false;
  bool CursorVisible = true;
  bool ScreenSaverEnabled = true;
  int MouseX = 0;
  int MouseY = 0;

  std::vector<TScheduledKey> Scheduled;
  std::vector<TQueuedKey> Queue;
  int Frames = 0;
  std::function<void(int)> FrameHook;
  std::function<void()> WaitEventHook;

  std::vector<uint16_t> Presented;
  int PresentedW = 0;
  int PresentedH = 0;
  TPlatformRect PresentedDisplayRect;
  int Presents = 0;
  std::vector<TMessageBoxRecord> Boxes;
};
