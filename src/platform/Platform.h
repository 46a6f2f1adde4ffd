// The platform back-end: window and presentation, events and keys, clock and timers, message
// boxes, the screen saver. Two back-ends implement it: SDL (the player) and headless (tests and
// tools: no window, a virtual clock, scripted input, captured frames).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct TPlatformRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPlatformRect&) const = default;
};

enum class TMessageBoxIcon { None, Error, Warning, Information };

// What the back-end delivers while pumping events. Handlers may raise.
class TPlatformEvents {
public:
  virtual ~TPlatformEvents() = default;
  // repeat: the key was already down (auto-repeat); alt: an Alt key is held.
  virtual void KeyDown(int virtualKey, bool repeat, bool alt) = 0;
  virtual void KeyUp(int virtualKey) = 0;
  virtual void CloseRequested() = 0;
  virtual void ActiveChanged(bool active) = 0;
  virtual void MouseMoved(int clientX, int clientY) = 0;
};

// A periodic callback; stopped (and never called again) when destroyed.
class TPlatformTimer {
public:
  virtual ~TPlatformTimer() = default;
};

// The state of every key by Windows virtual-key code, kept by the event pump on the main
// thread and read by the input poller on its timer thread: down flags, and a latch of the keys
// that went down since the latch was last taken (so a tap between two polls is not lost).
class TKeySnapshot {
public:
  bool IsDown(int virtualKey) const;
  // Takes and empties the press latch in one atomic exchange per word.
  std::array<uint64_t, 4> TakePressLatch();
  void SetDown(int virtualKey, bool down);
  void ReleaseAll();

  // Counts the changes of the key state (every SetDown and ReleaseAll) and of the application's
  // active state (NoteChange), so that a poller of the keys can rest while the count stands.
  uint32_t Changes() const { return ChangeCount.load(std::memory_order_acquire); }
  void NoteChange();
  // Called after every change, on the thread that made it; set by the back-end before any
  // timer starts.
  std::function<void()> OnChange;

private:
  std::array<std::atomic<uint64_t>, 4> Down{};
  std::array<std::atomic<uint64_t>, 4> Latch{};
  std::atomic<uint32_t> ChangeCount{0};
};

class TPlatform {
public:
  virtual ~TPlatform() = default;
  virtual bool IsHeadless() const = 0;

  // Clock: milliseconds of the multimedia time.
  virtual uint32_t TimeMs() = 0;
  // The local date and time as days since 30 December 1899, the time of day as the fraction.
  virtual double LocalDateTime();
  virtual void Sleep(uint32_t ms) = 0;
  // The frame wait's short sleep, taken when its frame is due `dueInMs` from now. The SDL
  // back-end leaves a sleep that ends before the due time to the wait for that time, which
  // follows at once (one wake-up a frame instead of two); the headless one sleeps as asked.
  virtual void SleepBeforeFrame(uint32_t ms, double dueInMs) {
    (void)dueInMs;
    Sleep(ms);
  }
  // Called while a loop waits for a due time ms ahead: sleeps at most 1 ms (SDL), or moves
  // the virtual clock on by ms (headless).
  virtual void IdleWait(uint32_t ms) = 0;
  // Starts a periodic callback. SDL: on a timer thread. Headless: on the thread that moves the
  // virtual clock, once for every period that passes.
  virtual std::unique_ptr<TPlatformTimer> StartTimer(uint32_t periodMs,
                                                     std::function<void()> callback) = 0;
  // The same for a callback that reads only the key state and the active state, and whose calls
  // change nothing while those stand: when `mayRest` answers true after a call, the calls pause
  // until the key snapshot's change count moves, then go on at the period's own times, as if
  // they had never paused. A back-end may also never rest.
  virtual std::unique_ptr<TPlatformTimer> StartRestingTimer(uint32_t periodMs,
                                                            std::function<void()> callback,
                                                            std::function<bool()> mayRest);

  // Window. The caption is CP932.
  virtual void OpenWindow(const std::string& caption) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void CloseWindow() = 0;
  virtual bool IsWindowOpen() const = 0;
  // A window whose client area is width x height, centred, not resizable.
  virtual void SetWindowedMode(int width, int height) = 0;
  // Exclusive full screen with a width x height display; false when that mode cannot be set.
  // Where no such real mode exists, desktop full screen with the picture scaled by whole
  // numbers and centred stands in for it.
  virtual bool SetFullScreenMode(int width, int height) = 0;
  virtual bool IsFullScreen() const = 0;
  // Shows a board (RGB565, top-down, pitch in pixels) in the display rectangle of the client
  // area or screen, black elsewhere.
  virtual void Present(const uint16_t* pixels, int width, int height, int pitch,
                       const TPlatformRect& displayRect) = 0;
  // Bits per pixel of the desktop (the game waits below 16).
  virtual int DisplayBits() = 0;
  // Whether a movie can be shown over the presented picture; where it cannot, the display
  // draws the movie's frames onto its board instead.
  virtual bool HasVideoOverlay() const { return true; }
  virtual void WaitForVerticalBlank() = 0;

  // Events. Pump dispatches everything pending; WaitEvent blocks until something arrives.
  virtual void PumpEvents(TPlatformEvents& events) = 0;
  virtual void WaitEvent() = 0;
  // Asks for the window to be closed, as its close button does: the next pump delivers
  // CloseRequested.
  virtual void PostCloseRequest() = 0;
  virtual bool IsActive() const = 0;
  TKeySnapshot& Keys() { return KeyState; }
  // The physical key state (the high bit of the asynchronous key state).
  bool IsKeyDown(int virtualKey) const { return KeyState.IsDown(virtualKey); }

  // Mouse pointer, in client coordinates.
  virtual void SetCursorVisible(bool visible) = 0;
  virtual void GetMousePos(int& x, int& y) = 0;
  virtual void SetMousePos(int x, int y) = 0;

  virtual bool IsScreenSaverEnabled() = 0;
  virtual void SetScreenSaverEnabled(bool enabled) = 0;

  // A modal box with an OK button; caption and text are CP932. Always echoed to standard
  // error as "CAPTION: TEXT".
  virtual void ShowMessageBox(const std::string& caption, const std::string& text,
                              TMessageBoxIcon icon) = 0;

  // Called by the frame wait each time a frame has passed; the headless back-end counts frames
  // here and runs its scripted input and frame hooks.
  virtual void FrameCompleted() {}

protected:
  // What both back-ends do with a key event of their device: the key's state, and for a left
  // or right Shift, Ctrl or Alt the generic key too (down while either side is); then the
  // event, repeating when the key was already down or the device says so, with the Alt state.
  void DeliverKey(TPlatformEvents& events, int virtualKey, bool down, bool deviceRepeat);

  TKeySnapshot KeyState;
};

// The back-end in use; a headless one is made on first use when none was set.
TPlatform& Platform();
void SetPlatform(std::unique_ptr<TPlatform> platform);

std::unique_ptr<TPlatform> CreateSdlPlatform();

// Writes "CAPTION: TEXT" (converted to UTF-8) and a newline to standard error.
void EchoMessageBox(const std::string& caption, const std::string& text);
