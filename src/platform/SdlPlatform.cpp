// The SDL back-end: one window with a renderer and a streaming RGB565 texture, events pumped
// on the main thread, timers on a thread of their own.
#include "platform/Platform.h"
#include "platform/PlatformPixels.h"
#include "platform/PlatformShownPicture.h"
#include "platform/PlatformText.h"
#include "platform/VirtualKeys.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

int VirtualKeyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  if (code == SDL_SCANCODE_0) return '0';
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1);
  switch (code) {
  case SDL_SCANCODE_KP_0:
    return VK_NUMPAD0;
  case SDL_SCANCODE_RETURN:
    return VK_RETURN;
  case SDL_SCANCODE_KP_ENTER:
    return VK_RETURN;
  case SDL_SCANCODE_ESCAPE:
    return VK_ESCAPE;
  case SDL_SCANCODE_BACKSPACE:
    return VK_BACK;
  case SDL_SCANCODE_TAB:
    return VK_TAB;
  case SDL_SCANCODE_SPACE:
    return VK_SPACE;
  case SDL_SCANCODE_LEFT:
    return VK_LEFT;
  case SDL_SCANCODE_RIGHT:
    return VK_RIGHT;
  case SDL_SCANCODE_UP:
    return VK_UP;
  case SDL_SCANCODE_DOWN:
    return VK_DOWN;
  case SDL_SCANCODE_INSERT:
    return VK_INSERT;
  case SDL_SCANCODE_DELETE:
    return VK_DELETE;
  case SDL_SCANCODE_HOME:
    return VK_HOME;
  case SDL_SCANCODE_END:
    return VK_END;
  case SDL_SCANCODE_PAGEUP:
    return VK_PRIOR;
  case SDL_SCANCODE_PAGEDOWN:
    return VK_NEXT;
  case SDL_SCANCODE_PAUSE:
    return VK_PAUSE;
  case SDL_SCANCODE_CAPSLOCK:
    return VK_CAPITAL;
  case SDL_SCANCODE_NUMLOCKCLEAR:
    return VK_NUMLOCK;
  case SDL_SCANCODE_SCROLLLOCK:
    return VK_SCROLL;
  case SDL_SCANCODE_KP_MULTIPLY:
    return VK_MULTIPLY;
  case SDL_SCANCODE_KP_PLUS:
    return VK_ADD;
  case SDL_SCANCODE_KP_MINUS:
    return VK_SUBTRACT;
  case SDL_SCANCODE_KP_PERIOD:
    return VK_DECIMAL;
  case SDL_SCANCODE_KP_DIVIDE:
    return VK_DIVIDE;
  case SDL_SCANCODE_LSHIFT:
    return VK_LSHIFT;
  case SDL_SCANCODE_RSHIFT:
    return VK_RSHIFT;
  case SDL_SCANCODE_LCTRL:
    return VK_LCONTROL;
  case SDL_SCANCODE_RCTRL:
    return VK_RCONTROL;
  case SDL_SCANCODE_LALT:
    return VK_LMENU;
  case SDL_SCANCODE_RALT:
    return VK_RMENU;
  default:
    return -1;
  }
}

class TSdlTimer;

// The timers that may rest, roused together when the key state changes.
class TTimerRoster {
public:
  void Add(TSdlTimer* timer) {
    std::lock_guard<std::mutex> lock(Mutex);
    Timers.push_back(timer);
  }
  void Remove(TSdlTimer* timer) {
    std::lock_guard<std::mutex> lock(Mutex);
    std::erase(Timers, timer);
  }
  void RouseAll();

private:
  std::mutex Mutex;
  std::vector<TSdlTimer*> Timers;
};

// A periodic callback on a thread of its own. One with a rest question waits after a call that
// it answers true until it is roused, then goes on at the times of its period.
class TSdlTimer : public TPlatformTimer {
public:
  TSdlTimer(uint32_t periodMs, std::function<void()> callback, std::function<bool()> mayRest = {},
            std::shared_ptr<TTimerRoster> roster = {})
      : Period(periodMs == 0 ? 1 : periodMs), Callback(std::move(callback)),
        MayRest(std::move(mayRest)), Roster(std::move(roster)) {
    if (Roster) Roster->Add(this);
    Thread = std::thread([this] { Run(); });
  }
  ~TSdlTimer() override {
    if (Roster) Roster->Remove(this);
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Stopping = true;
    }
    Wake.notify_all();
    Thread.join();
  }

  void Rouse() {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      ++Rousings;
    }
    Wake.notify_all();
  }

private:
  void Run() {
    const auto period = std::chrono::milliseconds(Period);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(Mutex);
    while (!Stopping) {
      next += period;
      if (Wake.wait_until(lock, next, [this] { return Stopping; })) break;
      auto now = std::chrono::steady_clock::now();
      if (now - next > 10 * period) next = now; // fell far behind
      const uint64_t seen = Rousings;
      lock.unlock();
      Callback();
      lock.lock();
      // A change after the call's own look at the keys rouses after `seen`, so it is not lost.
      if (!MayRest || !MayRest()) continue;
      Wake.wait(lock, [&] { return Stopping || Rousings != seen; });
      // The next call comes at the first of the period's times after the change.
      now = std::chrono::steady_clock::now();
      if (now > next) next += (now - next) / period * period;
    }
  }

  uint32_t Period;
  std::function<void()> Callback;
  std::function<bool()> MayRest;
  std::shared_ptr<TTimerRoster> Roster;
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Stopping = false;
  uint64_t Rousings = 0;
  std::thread Thread;
};

void TTimerRoster::RouseAll() {
  std::lock_guard<std::mutex> lock(Mutex);
  for (TSdlTimer* timer : Timers) timer->Rouse();
}

class TSdlPlatform : public TPlatform {
public:
  TSdlPlatform() : Start(std::chrono::steady_clock::now()) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A 320x240 picture scaled by whole numbers costs the software renderer little; a GL stack
    // (a software one on a virtual display) costs threads, memory and far more time.
    // SDL_RENDER_DRIVER in the environment still picks another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The software renderer writes to the window itself, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) VideoReady = true;
    KeyState.OnChange = [roster = Roster] { roster->RouseAll(); };
  }
  ~TSdlPlatform() override {
    CloseWindow();
    if (VideoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool IsHeadless() const override { return false; }

  uint32_t TimeMs() override {
    auto elapsed = std::chrono::steady_clock::now() - Start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void SleepBeforeFrame(uint32_t ms, double dueInMs) override {
    // The clock counts whole milliseconds, so up to one more may have passed already.
    if (dueInMs <= ms + 1.0) Sleep(ms);
  }
  // Wakes for the first event, so keys are pumped as they come, and otherwise at the due time.
  void IdleWait(uint32_t ms) override {
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(ms, 100)));
  }
  std::unique_ptr<TPlatformTimer> StartTimer(uint32_t periodMs,
                                             std::function<void()> callback) override {
    return std::make_unique<TSdlTimer>(periodMs, std::move(callback));
  }
  std::unique_ptr<TPlatformTimer> StartRestingTimer(uint32_t periodMs,
                                                    std::function<void()> callback,
                                                    std::function<bool()> mayRest) override {
    return std::make_unique<TSdlTimer>(periodMs, std::move(callback), std::move(mayRest), Roster);
  }

  void OpenWindow(const std::string& caption) override {
    if (Window != nullptr) return;
    if (!VideoReady)
      throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
    Window = SDL_CreateWindow(Cp932ToUtf8(caption).c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_HIDDEN);
    if (Window == nullptr)
      throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer == nullptr)
      throw std::runtime_error(std::string("Cannot create the renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SoftwareRenderer =
        SDL_GetRendererInfo(Renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
    Active = true;
    Shown.Invalidate();
  }

  void SetCaption(const std::string& caption) override {
    if (Window != nullptr) SDL_SetWindowTitle(Window, Cp932ToUtf8(caption).c_str());
  }

  void CloseWindow() override {
    if (Texture != nullptr) SDL_DestroyTexture(Texture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
  }

  bool IsWindowOpen() const override { return Window != nullptr; }

  void SetWindowedMode(int width, int height) override {
    if (Window == nullptr) return;
    SDL_SetWindowFullscreen(Window, 0);
    SDL_SetWindowResizable(Window, SDL_FALSE);
    SDL_SetWindowSize(Window, width, height);
    SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    ScreenW = width;
    ScreenH = height;
    FullScreen = false;
    Shown.Invalidate();
  }

  bool SetFullScreenMode(int width, int height) override {
    if (Window == nullptr) return false;
    int display = SDL_GetWindowDisplayIndex(Window);
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    bool realMode = display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest) &&
                    closest.w == width && closest.h == height;
    bool ok;
    if (realMode) {
      SDL_SetWindowSize(Window, width, height);
      ok = SDL_SetWindowDisplayMode(Window, &closest) == 0 &&
           SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN) == 0;
    } else {
      // No such mode: the desktop mode stands in; the picture is scaled by whole numbers.
      ok = SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    if (!ok) return false;
    ScreenW = width;
    ScreenH = height;
    FullScreen = true;
    Shown.Invalidate();
    return true;
  }

  bool IsFullScreen() const override { return FullScreen; }

  void Present(const uint16_t* pixels, int width, int height, int pitch,
               const TPlatformRect& displayRect) override {
    if (Renderer == nullptr || pixels == nullptr) return;
    // An unchanged picture is not converted, uploaded or presented again: the window still
    // shows it (an exposed or resized window has the picture invalidated first). Presenting it
    // anew through a GL renderer would cost a quarter of a core for nothing new.
    if (Shown.Take(pixels, width, height, pitch, displayRect) == TPresentWork::Show) return;
    if (!Upload(pixels, width, height, pitch, displayRect)) {
      Shown.Invalidate();
      return;
    }
    SDL_RenderSetLogicalSize(Renderer, ScreenW, ScreenH);
    SDL_RenderSetIntegerScale(Renderer, SDL_TRUE);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_Rect dest{displayRect.Left, displayRect.Top, displayRect.Width(), displayRect.Height()};
    SDL_RenderCopy(Renderer, Texture, nullptr, &dest);
    SDL_RenderPresent(Renderer);
  }

  int DisplayBits() override {
    SDL_DisplayMode mode{};
    int display = Window != nullptr ? SDL_GetWindowDisplayIndex(Window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 32;
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits == 0 ? 32 : bits;
  }

  // Frame pacing is the frame clock's own; presenting never waits for the display.
  void WaitForVerticalBlank() override {}

  void PumpEvents(TPlatformEvents& events) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Dispatch(event, events);
    if (ClosePending) {
      ClosePending = false;
      events.CloseRequested();
    }
  }

  void WaitEvent() override {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) SDL_PushEvent(&event);
  }

  void PostCloseRequest() override { ClosePending = true; }
  bool IsActive() const override { return Active; }

  void SetCursorVisible(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
  void GetMousePos(int& x, int& y) override { SDL_GetMouseState(&x, &y); }
  void SetMousePos(int x, int y) override {
    if (Window != nullptr) SDL_WarpMouseInWindow(Window, x, y);
  }

  bool IsScreenSaverEnabled() override { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }
  void SetScreenSaverEnabled(bool enabled) override {
    if (enabled)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }

  void ShowMessageBox(const std::string& caption, const std::string& text,
                      TMessageBoxIcon icon) override {
    EchoMessageBox(caption, text);
    Uint32 flags = icon == TMessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == TMessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    std::string body = Cp932ToUtf8(text);
    for (char& c : body)
      if (c == '\r') c = '\n';
    SDL_ShowSimpleMessageBox(flags, Cp932ToUtf8(caption).c_str(), body.c_str(), Window);
  }

private:
  // Puts a picture into the texture, made anew when its size or format changes.
  bool Upload(const uint16_t* pixels, int width, int height, int pitch,
              const TPlatformRect& displayRect) {
    // The software renderer scales an RGB565 picture into the window pixel by pixel, converting
    // each: a picture widened to the window's own format beforehand it only stretches.
    const bool widen = SoftwareRenderer &&
                       SDL_GetWindowPixelFormat(Window) == SDL_PIXELFORMAT_XRGB8888 &&
                       (displayRect.Width() != width || displayRect.Height() != height);
    const Uint32 format = widen ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGB565;
    if (Texture == nullptr || TextureW != width || TextureH != height || TextureFormat != format) {
      if (Texture != nullptr) SDL_DestroyTexture(Texture);
      Texture = SDL_CreateTexture(Renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (Texture == nullptr) return false;
      TextureW = width;
      TextureH = height;
      TextureFormat = format;
    }
    if (!widen) return SDL_UpdateTexture(Texture, nullptr, pixels, pitch * 2) == 0;
    void* texels = nullptr;
    int texelPitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &texels, &texelPitch) != 0) return false;
    for (int y = 0; y < height; ++y)
      WidenRgb565(pixels + static_cast<size_t>(y) * pitch,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) +
                                              static_cast<size_t>(y) * texelPitch),
                  width);
    SDL_UnlockTexture(Texture);
    return true;
  }

  void Dispatch(const SDL_Event& event, TPlatformEvents& events) {
    switch (event.type) {
    case SDL_QUIT:
      events.CloseRequested();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      Shown.Invalidate();
      break;
    case SDL_WINDOWEVENT:
      Shown.Invalidate(); // exposed, resized, restored: the window needs its picture again
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        events.CloseRequested();
      else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        SetActiveState(true, events);
      else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        SetActiveState(false, events);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int key = VirtualKeyFromScancode(event.key.keysym.scancode);
      if (key < 0) break;
      DeliverKey(events, key, event.type == SDL_KEYDOWN, event.key.repeat != 0);
      break;
    }
    case SDL_MOUSEMOTION:
      events.MouseMoved(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        KeyState.SetDown(VK_LBUTTON, event.type == SDL_MOUSEBUTTONDOWN);
      else if (event.button.button == SDL_BUTTON_RIGHT)
        KeyState.SetDown(VK_RBUTTON, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    default:
      break;
    }
  }

  void SetActiveState(bool active, TPlatformEvents& events) {
    if (Active == active) return;
    Active = active;
    if (!active) KeyState.ReleaseAll();
    KeyState.NoteChange();
    events.ActiveChanged(active);
  }

  std::chrono::steady_clock::time_point Start;
  std::shared_ptr<TTimerRoster> Roster = std::make_shared<TTimerRoster>();
  bool VideoReady = false;
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  int TextureW = 0;
  int TextureH = 0;
  Uint32 TextureFormat = 0;
  bool SoftwareRenderer = false;
  int ScreenW = 320;
  int ScreenH = 240;
  bool FullScreen = false;
  TShownPicture Shown;
  std::atomic<bool> Active{false}; // the input poller reads it on its timer thread
  bool ClosePending = false;
};

} // namespace

std::unique_ptr<TPlatform> CreateSdlPlatform() {
  return std::make_unique<TSdlPlatform>();
}
