/*
 * Runs the game from the application's idle event, paces it with a frame clock and scales its
 * 320x240 board onto a window or the full screen. Initialize hooks the events, AppIdle calls
 * OnMain, and WaitFrame pumps messages while it waits, so key, mode and close handlers run nested
 * inside the game's own code. The mode and zoom routines keep the Display rectangle, which Present
 * and the movie placement draw by. Exceptions unwind that nesting: one for a reset, one for
 * termination.
 */
#include "media/VistrelDraw.h"

#include "media/DirectDraw.h"
#include "platform/Application.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformMovie.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

TLink<TVistrelDraw> GameDisplay("GameDisplay");

EDirectDrawError::EDirectDrawError(int32_t code)
    : Exception("DirectDraw Error\r(" + DirectDrawErrorName(code) + ")"), Code(code) {}

TVistrelDraw::TVistrelDraw() : StartTime(Platform().TimeMs()) {
  FrameBoard = std::make_unique<TVistrelBoard>();
  FrameBoard->SetSize(320, 240);
  // The earlier close handler is kept so that FormCloseQuery can ask it first and the destructor
  // can put it back.
  PreviousCloseQuery = Application.OnCloseQuery;
  Application.OnCloseQuery = [this] { return FormCloseQuery(); };
}

TVistrelDraw::~TVistrelDraw() {
  // These handlers capture this, so they must be gone before the object is.
  if (Initialized) {
    Application.OnIdle = nullptr;
    Application.OnException = nullptr;
    Application.OnKeyDown = nullptr;
    Application.OnActivate = nullptr;
    Application.OnMouseMove = nullptr;
    Platform().CloseWindow();
  }
  Application.OnCloseQuery = PreviousCloseQuery;
}

// --- Frame clock ---

void TVistrelDraw::SetFrameRate(int value) {
  // Zero would make FrameTime infinite, so such rates are ignored and the old one stays. A rate of
  // 50 gives 20 ms.
  if (value <= 0) return;
  Rate = value;
  FrameTime = 1000.0 / value;
}

void TVistrelDraw::SetMaxLag(int value) {
  LagLimit = value <= 1 ? 1 : value;
}

int32_t TVistrelDraw::GetElapsedTime() const {
  return static_cast<int32_t>(Platform().TimeMs() - StartTime);
}

int TVistrelDraw::GetLag() const {
  // Frames behind schedule, negative when early. With ClockBase 1000, FrameCount 3 and 20 ms
  // frames, the next frame is due at 1060; at 1100 the lag is (100 - 60) / 20 = 2.
  double lag = (GetElapsedTime() - ClockBase - FrameCount * FrameTime) / FrameTime;
  return RoundEven(lag);
}

void TVistrelDraw::WaitFrame() {
  for (;;) {
    Platform().SleepBeforeFrame(1, ClockBase + FrameCount * FrameTime - GetElapsedTime());
    // Beyond the limit the missed frames are dropped; otherwise they would be made up in a burst
    // without waiting.
    if (GetLag() > LagLimit) Resync();
    int32_t waitStart = GetElapsedTime();
    for (;;) {
      ProcessMessages();
      double due = ClockBase + FrameCount * FrameTime;
      int32_t elapsed = GetElapsedTime();
      if (elapsed > due) break;
      // The test above needs elapsed to be past due, not equal to it, hence the extra millisecond:
      // due at 1060 and now 1050 waits 11.
      Platform().IdleWait(static_cast<uint32_t>(std::floor(due - elapsed)) + 1);
    }
    // After Rate frames the base moves by exactly one second, so rounding in FrameTime cannot
    // build up into drift.
    if (++FrameCount >= Rate) {
      ClockBase += 1000;
      FrameCount = 0;
    }
    Platform().FrameCompleted();
    // A wait this long means that something held up the message handling, and that time must not
    // count as lag.
    if (GetElapsedTime() > waitStart + 2 * FrameTime) Resync();
    if (GetDisplayBits() >= 16 && Application.Active()) return;
    // In the background the game does not advance; it resumes with a fresh clock.
    Application.WaitMessage();
    Resync();
  }
}

void TVistrelDraw::Resync() {
  // The wait comes before the clock is read, so its duration is not part of the new schedule.
  if (Initialized) Platform().WaitForVerticalBlank();
  ClockBase = GetElapsedTime();
  FrameCount = 0;
}

void TVistrelDraw::ProcessMessages() {
  Application.ProcessMessages();
  // Throwing leaves the game's code from whatever depth it was waiting at, with no flag for its
  // callers to test.
  if (Application.Terminated()) throw EVistrelDrawAbort();
}

void TVistrelDraw::Reset() {
  // The catch in AppIdle ends this, so it may only be called beneath OnMain or the wait that
  // follows it.
  throw EVistrelDrawReset();
}

void TVistrelDraw::AppIdle(bool& done) {
  done = false; // the idle event comes again at once
  // OnMain pumps messages itself, and an idle event raised there must not start a second run
  // inside the first.
  if (InMain) return;
  InMain = true;
  // Clears the flag on exceptions too; left set, it would make every later idle call return at
  // once.
  struct TLeave {
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{InMain};
  try {
    if (OnMain) OnMain();
    // Holds even an empty or quickly returning OnMain to the frame rate.
    WaitFrame();
  } catch (const EVistrelDrawReset&) {
    // The next idle call runs OnMain again from its start: the return to the title.
  }
}

void TVistrelDraw::AppException(std::exception_ptr error) {
  if (Mode == smFullScreen) SetScreenMode(smWindow);
  std::string text;
  try {
    // Rethrown only to sort it by type. Windows code 14 means out of memory, so it gets the same
    // text as bad_alloc.
    std::rethrow_exception(error);
  } catch (const EWin32Error& e) {
    text = e.ErrorCode == 14 ? "Insufficient memory." : e.Message;
  } catch (const std::bad_alloc&) {
    text = "Insufficient memory.";
  } catch (const std::exception& e) {
    text = e.what();
  }
  Application.ErrorShown = true;
  Platform().ShowMessageBox(Application.Title, text, TMessageBoxIcon::Error);
  Application.Terminate();
}

// --- Display ---

void TVistrelDraw::Initialize() {
  Application.OnException = [this](std::exception_ptr error) { AppException(error); };
  Application.OnKeyDown = [this](int key, bool repeat, bool alt) {
    ButtonKeyDown(key, repeat, alt);
  };
  Application.OnActivate = [this](bool) { UpdateCursor(); };
  Application.OnMouseMove = [this](int, int) { UpdateCursor(); };
  Application.OnIdle = [this](bool& done) { AppIdle(done); };
  Platform().OpenWindow(Application.Title);
  Initialized = true;
  if (MoviesOn) CreateFilterGraph();
  // The setting is read before it is switched off, so that FormCloseQuery can restore it.
  SavedScreenSaver = Platform().IsScreenSaverEnabled();
  Platform().SetScreenSaverEnabled(false);
  ApplyScreenMode();
  int x, y;
  GetGameMousePos(x, y);
  SetGameMousePos(x, y);
  UpdateCursor();
}

void TVistrelDraw::SetScreenMode(TScreenMode value) {
  if (value == Mode) return;
  // Before the window exists the mode is only noted; Initialize applies it.
  if (!Initialized) {
    Mode = value;
    return;
  }
  if (Mode == smFullScreen)
    for (int i = 0; i < 3; ++i) Present(); // every buffer shows the current board
  // Read under the old mode and set under the new one, the pointer keeps its place on the board:
  // full-screen (200, 100) with zoom is board point (100, 50).
  int x, y;
  GetGameMousePos(x, y);
  Mode = value;
  ApplyScreenMode();
  if (Playing) PlaceVideoWindow();
  SetGameMousePos(x, y);
  Resync();
}

void TVistrelDraw::ToggleScreenMode() {
  SetScreenMode(Mode == smWindow ? smFullScreen : smWindow);
}

void TVistrelDraw::SetScreenZoom(bool value) {
  if (value == Zoom) return;
  Zoom = value;
  if (!Initialized) return;
  // Zoom changes only the rectangle here, not the display mode. Unzoomed, the board sits in the
  // middle of 640x480: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
  if (Mode == smFullScreen) {
    if (LowRes)
      Display = {0, 0, 320, 240};
    else if (Zoom)
      Display = {0, 0, 640, 480};
    else
      Display = {160, 120, 480, 360};
  } else {
    SetWindowSize();
  }
  if (Playing) PlaceVideoWindow();
  Resync();
}

void TVistrelDraw::SetLowResolution(bool value) {
  if (value == LowRes) return;
  LowRes = value;
  if (Initialized && Mode == smFullScreen) ApplyScreenMode();
}

void TVistrelDraw::ApplyScreenMode() {
  Platform().SetCursorVisible(false);
  // A guard, so the cursor is put right even when the mode change throws.
  struct TShowCursorAgain {
    TVistrelDraw& Owner;
    ~TShowCursorAgain() { Owner.UpdateCursor(); }
  } showAgain{*this};
  if (Playing) Movie->Pause();
  if (Mode == smFullScreen) {
    if (LowRes) {
      if (Platform().SetFullScreenMode(320, 240))
        Display = {0, 0, 320, 240};
      else
        LowRes = false;
    }
    if (!LowRes) {
      if (!Platform().SetFullScreenMode(640, 480)) throw EDirectDrawError(DD_E_NOTIMPL);
      Display = Zoom ? TPlatformRect{0, 0, 640, 480} : TPlatformRect{160, 120, 480, 360};
    }
  } else {
    SetWindowSize();
  }
  if (OnModeChange) OnModeChange();
  if (Playing) Movie->Run();
}

void TVistrelDraw::SetWindowSize() {
  Display = Zoom ? TPlatformRect{0, 0, 640, 480} : TPlatformRect{0, 0, 320, 240};
  Platform().SetWindowedMode(Display.Width(), Display.Height());
}

void TVistrelDraw::Present() {
  // The board is gone once FormCloseQuery has agreed to close.
  if (!FrameBoard) return;
  if (Mode == smWindow && GetDisplayBits() < 16) return;
  FrameBoard->StretchToCanvas(Display);
}

int TVistrelDraw::GetDisplayBits() const {
  return Platform().DisplayBits();
}

void TVistrelDraw::GetGameMousePos(int& x, int& y) const {
  Platform().GetMousePos(x, y);
  // In these cases the position already counts in board pixels. Otherwise (300, 200) becomes (150,
  // 100) with zoom and (140, 80) without; over the unzoomed border the result lies outside the
  // board.
  if (Mode == smWindow || LowRes) return;
  if (Zoom) {
    x /= 2;
    y /= 2;
  } else {
    x -= 160;
    y -= 120;
  }
}

void TVistrelDraw::SetGameMousePos(int x, int y) {
  if (Mode == smFullScreen && !LowRes) {
    if (Zoom) {
      x *= 2;
      y *= 2;
    } else {
      x += 160;
      y += 120;
    }
  }
  Platform().SetMousePos(x, y);
}

void TVistrelDraw::UpdateCursor() {
  Platform().SetCursorVisible(!Application.Active());
}

void TVistrelDraw::ButtonKeyDown(int virtualKey, bool repeat, bool alt) {
  // A held key's auto-repeat is no new press of a display key.
  if (!InMain || repeat) return;
  if (virtualKey == VK_F4 && !alt) ToggleScreenMode();
  if (virtualKey == VK_RETURN && alt) ToggleScreenMode();
  if (virtualKey == VK_F5) SetScreenZoom(!Zoom);
  if (virtualKey == VK_F12) Reset();
}

bool TVistrelDraw::FormCloseQuery() {
  // A missing board marks a close already agreed to, so a repeated query does not undo things
  // twice.
  if (!FrameBoard) return true;
  // The earlier handler can refuse, so it is asked before anything is given up.
  if (PreviousCloseQuery && !PreviousCloseQuery()) return false;
  Platform().SetScreenSaverEnabled(SavedScreenSaver);
  FrameBoard.reset();
  if (Mode == smFullScreen && Initialized) {
    Platform().WaitForVerticalBlank();
    Platform().SetWindowedMode(Display.Width(), Display.Height()); // the desktop's mode again
  }
  return true;
}

// --- Movies ---

namespace {

int32_t MovieFailureCode(TMovieFailure failure) {
  switch (failure) {
  case TMovieFailure::UnknownFileType:
    return VFW_E_UNKNOWN_FILE_TYPE;
  case TMovieFailure::InvalidFileFormat:
    return VFW_E_INVALID_FILE_FORMAT;
  case TMovieFailure::UnsupportedStream:
    break;
  }
  return VFW_E_UNSUPPORTED_STREAM;
}

// Script values far outside the screen are held where the sums below cannot overflow.
int Bounded(int value, int low) {
  // The limit is 16777216, so corner plus size is at most 33554432, and doubling that for zoom
  // still fits an int. A width of -5 becomes 0.
  return std::clamp(value, low, 1 << 24);
}

} // namespace

void TVistrelDraw::SetUseMovie(bool value) {
  if (value == MoviesOn) return;
  MoviesOn = value;
  if (value) {
    // Without a window this waits for Initialize, which looks at MoviesOn.
    if (Initialized) CreateFilterGraph();
  } else {
    Movie.reset();
    GraphReady = false;
  }
}

void TVistrelDraw::CreateFilterGraph() {
  if (GraphReady) return;
  // The system profile's "AMovieDraw" value, set to 0 around the graph's creation and written
  // back afterwards, has no counterpart here: nothing to save or restore.
  // Whether the decoder can be used is known when a movie plays: opening it costs start-up.
  GraphReady = true;
}

// Blocks until the movie ends but pumps messages, so display keys, reset and closing still work
// during playback.
void TVistrelDraw::PlayMovie(const std::string& fileName, int x, int y, int width, int height) {
  if (!GraphReady) return;
  Movie.reset();
  GraphReady = false;
  CreateFilterGraph();
  if (!MovieDecodingAvailable()) throw EDirectShowError("Unable to use DirectShow", 0);
  // As on creation, the "AMovieDraw" value to hold at 0 during playback does not exist here.
  // Set before anything can fail, so that every way out ends the movie the same way.
  struct TEnd {
    TVistrelDraw& Owner;
    ~TEnd() { Owner.EndMovie(); }
  } end{*this};

  x = Bounded(x, -(1 << 24));
  y = Bounded(y, -(1 << 24));
  MovieRect = {x, y, x + Bounded(width, 0), y + Bounded(height, 0)};
  try {
    Movie = std::make_unique<TPlatformMovie>(ReadCp932File(fileName));
  } catch (const EFOpenError&) {
    CheckDirectShow(VFW_E_NOT_FOUND);
  } catch (const EPlatformMovieError& e) {
    CheckDirectShow(MovieFailureCode(e.Failure));
  }
  // Playing is still false, so this only works out the rectangle and draws nothing.
  PlaceVideoWindow();
  Playing = true;
  Movie->Run();
  for (;;) {
    // Drawn before the end is tested, so a frame that arrives together with the end is still
    // shown.
    if (Movie->Update()) ShowMovieFrame();
    if (Movie->Ended()) break;
    ProcessMessages();
    if (!Application.Active()) {
      Movie->Pause();
      Platform().SetCursorVisible(true);
      while (!Application.Active()) {
        Application.WaitMessage();
        ProcessMessages();
      }
      Movie->Run();
      Platform().SetCursorVisible(false);
    }
    Platform().IdleWait(Movie->NextDueMs());
  }
}

// Runs from a destructor, possibly while an exception unwinds, hence noexcept. Playing goes first
// so that PlaceVideoWindow draws nothing, and the resync keeps the movie's running time out of the
// game's lag.
void TVistrelDraw::EndMovie() noexcept {
  Playing = false;
  Movie.reset();
  MovieRect = {};
  PlaceVideoWindow();
  MoviePicture.clear();
  MoviePicture.shrink_to_fit();
  Resync();
}

void TVistrelDraw::PlaceVideoWindow() {
  // Only a 640-wide display doubles the board. A movie at (10, 20) then starts at (20, 40), or at
  // (170, 140) on the unzoomed full screen.
  int scale = Display.Width() == 640 ? 2 : 1;
  VideoWindow = {Display.Left + scale * MovieRect.Left, Display.Top + scale * MovieRect.Top,
                 Display.Left + scale * MovieRect.Right, Display.Top + scale * MovieRect.Bottom};
  // An empty rectangle would otherwise turn into an empty one at Display's corner.
  if (MovieRect == TPlatformRect{}) VideoWindow = {};
  ShowMovieFrame();
}

// Without a video overlay the movie is drawn onto the board; with one it is shown over the
// presented picture at the video window's size.
void TVistrelDraw::ShowMovieFrame() {
  if (!Playing || !Movie || !FrameBoard) return;
  if (Mode == smWindow && GetDisplayBits() < 16) return;
  if (!Platform().HasVideoOverlay()) {
    Movie->DrawFrame(FrameBoard->GetBits(), FrameBoard->Width(), FrameBoard->Height(),
                     FrameBoard->Width(), MovieRect);
    Present();
    return;
  }
  int width = Display.Width(), height = Display.Height();
  int scale = width == 640 ? 2 : 1;
  MoviePicture.resize(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    const uint16_t* source = FrameBoard->GetScanLine(row / scale);
    uint16_t* target = MoviePicture.data() + static_cast<size_t>(row) * width;
    // With scale 2, columns 0 and 1 both read source pixel 0, and rows pair up the same way. The
    // movie goes onto this enlarged copy, so the board keeps its own picture.
    for (int column = 0; column < width; ++column) target[column] = source[column / scale];
  }
  // The copy starts at Display's corner, so that offset is taken off again.
  TPlatformRect inPicture{VideoWindow.Left - Display.Left, VideoWindow.Top - Display.Top,
                          VideoWindow.Right - Display.Left, VideoWindow.Bottom - Display.Top};
  Movie->DrawFrame(MoviePicture.data(), width, height, width, inPicture);
  Platform().Present(MoviePicture.data(), width, height, width, Display);
}
