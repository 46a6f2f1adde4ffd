/*
 * Drives TVistrelDraw on a headless platform and checks its frame clock, keys, screen modes,
 * closing and error box. Time, window activity and key presses come from the Headless object, so
 * frame times can be compared to the millisecond. Resync sets the start of the clock, WaitFrame
 * counts frames from there, and GetLag tells how many frames the count is behind. Tests that need
 * a window or a board call Initialize first.
 */
#include "media/VistrelDraw.h"
#include "platform/VirtualKeys.h"
#include "support/HeadlessFixture.h"

#include <new>
#include <vector>

namespace {

// MakeDisplay leaves Resync and Initialize to the tests, since the clock start and the screen mode
// have to be chosen before them.
class VistrelDrawTest : public THeadlessTest {
protected:
  // A display at 60 frames per second with a lag limit of 20, as the shell sets it.
  std::unique_ptr<TVistrelDraw> MakeDisplay() {
    auto display = std::make_unique<TVistrelDraw>();
    display->SetFrameRate(60);
    display->SetMaxLag(20);
    return display;
  }
};

} // namespace

TEST_F(VistrelDrawTest, FramesAreDueFromTheBlockStartAfterResync) {
  auto display = MakeDisplay();
  Headless->SetTimeMs(1000);
  display->Resync();
  std::vector<uint32_t> returns;
  for (int i = 0; i < 7; ++i) {
    display->WaitFrame();
    returns.push_back(Headless->TimeMs());
  }
  // Frame n, from 0, is due at 1000 + n * 1000 / 60, counted from the resync and not from the
  // previous return, so rounding does not add up. A wait returns on the first whole millisecond
  // past the due time: 1016.67 gives 1017, and 1050 exactly gives 1051.
  EXPECT_EQ(returns, (std::vector<uint32_t>{1001, 1017, 1034, 1051, 1067, 1084, 1101}));
}

TEST_F(VistrelDrawTest, ABlockHoldsExactlyFrameRateFrames) {
  auto display = MakeDisplay();
  Headless->SetTimeMs(1000);
  display->Resync();
  for (int i = 0; i < 60; ++i) display->WaitFrame();
  EXPECT_EQ(Headless->TimeMs(), 1984u); // the 60th frame was due at 1983.33
  display->WaitFrame();
  EXPECT_EQ(Headless->TimeMs(), 2001u); // the 61st at 2000 exactly
  EXPECT_EQ(Headless->FrameNumber(), 61);
}

TEST_F(VistrelDrawTest, LagRoundsToNearestWithTiesToEven) {
  TVistrelDraw display; // 20 frames per second: 50 ms a frame
  // At 50 ms a frame, 25 ms is 0.5 frames and rounds to 0, 75 is 1.5 and rounds to 2, and 125 is
  // 2.5 and also rounds to 2.
  struct TCase {
    uint32_t Time;
    int Lag;
  } cases[] = {{0, 0}, {24, 0}, {25, 0}, {26, 1}, {75, 2}, {125, 2}, {450, 9}, {500, 10}};
  for (const TCase& c : cases) {
    Headless->SetTimeMs(c.Time);
    EXPECT_EQ(display.GetLag(), c.Lag) << c.Time;
  }
}

TEST_F(VistrelDrawTest, ResyncHappensPastTheMaximumLagOnly) {
  // After the sleep 333 is 334 ms, or 20.04 frames: lag 20 is within the limit, and counting the
  // frame leaves 19. 349 becomes 350 ms, or 21 frames, so the clock restarts at lag 0 and the
  // counted frame makes it -1.
  struct TCase {
    uint32_t Time; // before the wait's 1 ms sleep
    int LagAfter;
  } cases[] = {{333, 19}, {349, -1}}; // lag 20 keeps the backlog, lag 21 drops it
  for (const TCase& c : cases) {
    auto display = MakeDisplay();
    Headless->SetTimeMs(0);
    display->Resync();
    Headless->SetTimeMs(c.Time);
    display->WaitFrame();
    EXPECT_EQ(display->GetLag(), c.LagAfter) << c.Time;
  }
}

TEST_F(VistrelDrawTest, FrameRateAndMaxLagSetters) {
  TVistrelDraw display;
  EXPECT_EQ(display.FrameRate(), 20);
  EXPECT_EQ(display.MaxLag(), 4);
  // Rates of zero or below are ignored and the old rate stays, whereas a lag limit of 0 is raised
  // to 1.
  display.SetFrameRate(0);
  display.SetFrameRate(-5);
  EXPECT_EQ(display.FrameRate(), 20);
  display.SetMaxLag(0);
  EXPECT_EQ(display.MaxLag(), 1);
  display.SetMaxLag(20);
  EXPECT_EQ(display.MaxLag(), 20);
}

TEST_F(VistrelDrawTest, NoFrameRunsInTheBackgroundAndTheClockStartsAfresh) {
  auto display = MakeDisplay();
  display->Resync();
  display->WaitFrame();
  Headless->SetActive(false);
  int waits = 0;
  uint32_t reactivated = 0;
  // Each event wait moves the clock 500 ms, and the third reactivates the application, so 1500 ms,
  // the time of 90 frames, pass without one being run.
  Headless->SetWaitEventHook([&] {
    ++waits;
    Headless->Advance(500);
    if (waits == 3) {
      Headless->SetActive(true);
      reactivated = Headless->TimeMs();
    }
  });
  display->WaitFrame();
  EXPECT_EQ(waits, 3);
  uint32_t back = Headless->TimeMs();
  EXPECT_LE(back, reactivated + 2) << "the first frame after the return is due at once";
  display->WaitFrame(); // then one frame time later, not a catch-up of the lost time
  EXPECT_GE(Headless->TimeMs(), back + 15);
  EXPECT_LE(Headless->TimeMs(), back + 17);
}

TEST_F(VistrelDrawTest, ResetDuringKeyDispatchReachesTheIdleHandlerOnce) {
  auto display = MakeDisplay();
  display->SetScreenMode(smWindow);
  display->Initialize();
  int mains = 0;
  display->OnMain = [&] {
    ++mains;
    // Only an exception can end this loop: the queued F12 raises the reset inside WaitFrame, and
    // AppIdle has to catch it without showing a box.
    for (;;) display->WaitFrame();
  };
  Headless->QueueKey(VK_F12, true);
  bool done = true;
  display->AppIdle(done);
  EXPECT_EQ(mains, 1);
  EXPECT_FALSE(done);
  EXPECT_FALSE(display->InMain);
  EXPECT_TRUE(Headless->MessageBoxes().empty());
}

TEST_F(VistrelDrawTest, DisplayKeysActOnlyInsideTheLoop) {
  auto display = MakeDisplay();
  display->SetScreenMode(smWindow);
  display->SetScreenZoom(true);
  display->Initialize();
  EXPECT_EQ(Headless->WindowWidth(), 640);
  EXPECT_EQ(Headless->WindowHeight(), 480);

  display->ButtonKeyDown(VK_F5, false, false); // before the loop: nothing
  EXPECT_TRUE(display->ScreenZoom());

  // Set by hand in place of a running OnMain. The cases build on each other: F5 turns the zoom
  // off, F4 alone goes to full screen, Alt+Return goes back to the window, and the repeats change
  // nothing.
  display->InMain = true;
  struct TCase {
    int Key;
    bool Repeat;
    bool Alt;
    TScreenMode Mode;
    bool Zoom;
  } cases[] = {
      {VK_F5, false, false, smWindow, false},    {VK_F5, true, false, smWindow, false},
      {VK_F4, false, true, smWindow, false},     {VK_F4, false, false, smFullScreen, false},
      {VK_RETURN, false, true, smWindow, false}, {VK_RETURN, false, false, smWindow, false},
      {VK_RETURN, true, true, smWindow, false},  {VK_F5, false, false, smWindow, true},
  };
  for (const TCase& c : cases) {
    display->ButtonKeyDown(c.Key, c.Repeat, c.Alt);
    EXPECT_EQ(display->ScreenMode(), c.Mode) << VirtualKeyName(c.Key);
    EXPECT_EQ(display->ScreenZoom(), c.Zoom) << VirtualKeyName(c.Key);
  }
  EXPECT_THROW(display->ButtonKeyDown(VK_F12, false, false), EVistrelDrawReset);
  EXPECT_NO_THROW(display->ButtonKeyDown(VK_F12, true, false)) << "a held F12 resets only once";
  display->InMain = false;
}

TEST_F(VistrelDrawTest, DisplayRectangleByModeAndZoom) {
  auto display = MakeDisplay();
  display->SetScreenZoom(true);
  display->Initialize(); // full screen, low resolution first
  EXPECT_TRUE(Headless->IsFullScreen());
  EXPECT_EQ(display->DisplayRect(), (TPlatformRect{0, 0, 320, 240}));
  display->SetLowResolution(false);
  EXPECT_EQ(display->DisplayRect(), (TPlatformRect{0, 0, 640, 480}));
  display->SetScreenZoom(false);
  // Without zoom the 320 x 240 picture is centred: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120
  // are left and top, and adding its size gives 480 and 360.
  EXPECT_EQ(display->DisplayRect(), (TPlatformRect{160, 120, 480, 360}));
  display->SetScreenMode(smWindow);
  EXPECT_FALSE(Headless->IsFullScreen());
  EXPECT_EQ(display->DisplayRect(), (TPlatformRect{0, 0, 320, 240}));
  EXPECT_EQ(Headless->WindowWidth(), 320);
}

TEST_F(VistrelDrawTest, CloseQueryRunsTheFormsOwnFirstAndDropsTheBoard) {
  bool allow = false;
  int formQueries = 0;
  // Set before the display exists; the final count of 2 shows that the display's own close
  // handling still passes both queries on to it.
  Application.OnCloseQuery = [&] {
    ++formQueries;
    return allow;
  };
  auto display = MakeDisplay();
  display->SetScreenMode(smWindow);
  display->Initialize();
  EXPECT_FALSE(Headless->IsScreenSaverEnabled());
  Application.CloseMainForm();
  EXPECT_FALSE(Application.Terminated());
  EXPECT_NE(display->Board(), nullptr);
  allow = true;
  Application.CloseMainForm();
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(formQueries, 2);
  EXPECT_EQ(display->Board(), nullptr);
  EXPECT_TRUE(Headless->IsScreenSaverEnabled());
  int presents = Headless->PresentCount();
  display->Present(); // the board is gone: nothing happens
  EXPECT_EQ(Headless->PresentCount(), presents);
  EXPECT_THROW(display->ProcessMessages(), EVistrelDrawAbort);
}

TEST_F(VistrelDrawTest, ExceptionHandlerLeavesFullScreenAndShowsOneBox) {
  struct TCase {
    std::exception_ptr Error;
    const char* Text;
  } cases[] = {
      {std::make_exception_ptr(Exception("Event script referenced an item that does not exist.")),
       "Event script referenced an item that does not exist."},
      {std::make_exception_ptr(EWin32Error("System Error.  Code: 14.", 14)),
       "Insufficient memory."},
      {std::make_exception_ptr(std::bad_alloc()), "Insufficient memory."},
  };
  for (const TCase& c : cases) {
    // The previous case left Application terminated, so each case needs a reset. Message boxes
    // pile up across cases, hence the comparison with the count taken before.
    Application.ResetForRun();
    Application.Title = "Quest";
    auto display = MakeDisplay();
    display->Initialize();
    ASSERT_TRUE(Headless->IsFullScreen());
    size_t boxes = Headless->MessageBoxes().size();
    Application.HandleException(c.Error);
    EXPECT_FALSE(Headless->IsFullScreen());
    ASSERT_EQ(Headless->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(Headless->MessageBoxes().back().Caption, "Quest");
    EXPECT_EQ(Headless->MessageBoxes().back().Text, c.Text);
    EXPECT_TRUE(Application.Terminated());
  }
}

TEST_F(VistrelDrawTest, PresentShowsTheBoardInTheDisplayRectangle) {
  auto display = MakeDisplay();
  display->SetScreenMode(smWindow);
  display->SetScreenZoom(true);
  display->Initialize();
  // This is the last pixel, index 239 * 320 + 319 = 76799 of 76800, so a wrong row length or a
  // flipped picture would be noticed. The pixels stay 320 wide; the doubling is in the rectangle
  // alone.
  display->Board()->GetScanLine(239)[319] = 0xF81F;
  display->Present();
  ASSERT_EQ(Headless->PresentedWidth(), 320);
  EXPECT_EQ(Headless->PresentedPixels()[239 * 320 + 319], 0xF81F);
  EXPECT_EQ(Headless->PresentedRect(), (TPlatformRect{0, 0, 640, 480}));
}

TEST(DirectDrawError, MessageNamesTheCode) {
  EXPECT_STREQ(EDirectDrawError(static_cast<int32_t>(0x80004005)).what(),
               "DirectDraw Error\r(DDERR_GENERIC)");
  EXPECT_STREQ(EDirectDrawError(12345).what(), "DirectDraw Error\r(Unspecified error)");
}
