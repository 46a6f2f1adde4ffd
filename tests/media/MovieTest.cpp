/*
 * Plays short movies through TVistrelDraw on a headless platform with a virtual clock and checks
 * their pictures, sound, timing, window placement and clean-up. The suite first makes its movies
 * with ffmpeg in one shared folder, and each test then starts a platform and a display of its own.
 * PlayMovie returns, or throws, only when the movie is over, so what happens during it is observed
 * and steered from a 20 ms timer whose action records state or injects keys and window events. One
 * test swaps in the SDL back end, and the last needs neither display nor movies: it checks how
 * error codes become names and exceptions.
 */
#include "AudioTestSupport.h"
#include "media/DirectShow.h"
#include "media/VistrelDraw.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformMovie.h"
#include "platform/VirtualKeys.h"
#include "support/HeadlessFixture.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>

namespace {

// The movies made once for the suite: 2 s of a moving test picture at 320x240, 25 frames a
// second, with a 440 Hz tone.
class MovieTest : public THeadlessTest {
protected:
  static void SetUpTestSuite() {
    Folder = new TTempFolder();
    // Ends in "sample_rate=" on purpose: each set of options that follows it must begin with the
    // rate, so "44100 -c:v ..." completes the argument.
    const std::string source = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:duration=2:sample_rate=";
    // The chain stops at the first movie that fails, so Made is true only if all four exist. The
    // last source ends in a space because Make puts nothing between source and options.
    Made = Make("44100 -c:v mpeg1video -c:a mp2 -f mpeg", "movie.mpg", source) &&
           Make("22050 -c:v mpeg4 -c:a pcm_s16le", "mpeg4.avi", source) &&
           Make("22050 -c:v mjpeg -c:a pcm_s16le", "mjpeg.avi", source) &&
           Make("-c:v mjpeg -an", "red.avi",
                "-f lavfi -i color=c=0xFF0000:size=64x48:rate=25:duration=0.4 ");
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  static bool Make(const std::string& options, const std::string& name, const std::string& source) {
    // The error output is discarded, so the exit status is the only sign of failure; SetUp reports
    // it through Made.
    std::string command =
        "ffmpeg -v error -y " + source + options + " " + Path(name) + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, while Folder points to a live object.
  static std::string Path(const std::string& name) { return Folder->Path() + name; }

  void SetUp() override {
    THeadlessTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test tries to play a movie
    // that was not made.
    ASSERT_TRUE(Made) << "ffmpeg could not make the test movies";
  }

  // An initialised window-mode display at 60 frames per second; its board is filled with one
  // colour so that the movie's pixels can be told apart.
  std::unique_ptr<TVistrelDraw> MakeDisplay(bool zoom = false) {
    auto display = std::make_unique<TVistrelDraw>();
    display->SetFrameRate(60);
    display->SetMaxLag(20);
    display->SetScreenMode(smWindow);
    display->SetScreenZoom(zoom);
    display->Initialize();
    // This has to follow Initialize, as it needs the board: 320 * 240 = 76800 pixels of 16 bits
    // each.
    std::fill_n(display->Board()->GetBits(), 320 * 240, Background);
    return display;
  }

  // Runs `action` every 20 ms of the virtual clock while the returned timer lives.
  std::unique_ptr<TPlatformTimer> Every20Ms(std::function<void()> action) {
    // The actions capture the test's locals by reference, so declare the timer after them: it is
    // then destroyed first and cannot fire on dead variables.
    return Platform().StartTimer(20, std::move(action));
  }

  // Mixes in one pixel at a time, so the order of the pixels counts. Equal pictures give equal
  // hashes, and a chance collision could only lower a count of different pictures, never raise it.
  // The unsigned arithmetic wraps harmlessly.
  static size_t Hash(const std::vector<uint16_t>& pixels) {
    size_t h = 1469598103;
    for (uint16_t p : pixels) h = (h ^ p) * 1099511628211u;
    return h;
  }

  // As RGB565 this is red 2, green 17, blue 20. A movie pixel that happens to have this value
  // looks untouched, so checks against it need a small allowance.
  static constexpr uint16_t Background = 0x1234;
  // Static because the movies are made once and shared by all the tests of the suite; owned here
  // and deleted in TearDownTestSuite.
  static TTempFolder* Folder;
  static bool Made;
};

TTempFolder* MovieTest::Folder = nullptr;
bool MovieTest::Made = false;

} // namespace

TEST_F(MovieTest, EachMoviePlaysItsLengthWithChangingPicturesAndSound) {
  for (const char* name : {"movie.mpg", "mpeg4.avi", "mjpeg.avi"}) {
    SCOPED_TRACE(name);
    // The display and timer of the previous turn are local to the loop body, so they are already
    // gone when the platform is replaced.
    FreshPlatform();
    auto display = MakeDisplay();
    TTempFolder out;
    ASSERT_TRUE(StartAudioCapture(out.Path() + "sound.wav"));
    std::set<size_t> pictures;
    bool playingSeen = false;
    // At 25 frames a second a picture lasts 40 ms, so sampling every 20 ms gives each about two
    // chances to be seen: some 100 samples for 50 pictures.
    auto sampler = Every20Ms([&] {
      playingSeen = playingSeen || display->MoviePlaying();
      if (!Headless->PresentedPixels().empty()) pictures.insert(Hash(Headless->PresentedPixels()));
    });
    uint32_t start = Headless->TimeMs();
    display->PlayMovie(Path(name), 0, 0, 320, 240);
    uint32_t length = Headless->TimeMs() - start;
    sampler.reset();
    // The capture must end before WavSamples reads the file below.
    StopAudioCapture();

    EXPECT_GE(length, 1900u);
    EXPECT_LE(length, 2100u);
    EXPECT_TRUE(playingSeen);
    EXPECT_GE(pictures.size(), 40u) << "most of the 50 pictures are seen";
    EXPECT_FALSE(display->MoviePlaying());
    // The movie's window and platform object must be gone as soon as PlayMovie returns, not when
    // the display is destroyed.
    EXPECT_EQ(display->VideoWindowRect(), TPlatformRect{});
    EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
    EXPECT_EQ(display->GetLag(), 0) << "the frame clock starts afresh after the movie";

    // The tone (about 2900 RMS at its level) fills the middle second on both sides.
    std::vector<int16_t> sound = audiotest::WavSamples(out.Path() + "sound.wav");
    // The samples are interleaved left and right, hence twice the frames. This is an assertion
    // because Rms below reads up to 1500 ms.
    ASSERT_GT(sound.size(), 2 * audiotest::MsFrames(1500));
    for (int channel = 0; channel < 2; ++channel)
      EXPECT_GT(audiotest::Rms(sound, channel, audiotest::MsFrames(500), audiotest::MsFrames(1500)),
                1500.0)
          << "channel " << channel;
  }
}

// Two movies joined: half a second whose tone is on the left only at 32 kHz, and half a second
// of the same tone in mono at 22.05 kHz, in either order. Each half's sound is heard as it was
// made, for its own length.
TEST_F(MovieTest, SoundThatChangesItsChannelsAndRateMidwayPlaysAsMade) {
  struct TCase {
    const char* File;
    bool StereoFirst;
  } cases[] = {{"stereo-then-mono.mpg", true}, {"mono-then-stereo.mpg", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    FreshPlatform();
    auto display = MakeDisplay();
    TTempFolder out;
    ASSERT_TRUE(StartAudioCapture(out.Path() + "sound.wav"));
    uint32_t start = Headless->TimeMs();
    display->PlayMovie(std::string(MOLVEN_SOURCE_DIR) + "/tests/fuzz/regressions/movie/" + c.File,
                       0, 0, 320, 240);
    uint32_t length = Headless->TimeMs() - start;
    StopAudioCapture();
    EXPECT_GE(length, 950u);
    EXPECT_LE(length, 1150u);

    std::vector<int16_t> sound = audiotest::WavSamples(out.Path() + "sound.wav");
    ASSERT_GT(sound.size(), 2 * audiotest::MsFrames(950));
    // Each half is measured over 300 ms well inside its 500 ms. With stereo first, that is 100 to
    // 400 ms for the stereo half and 600 to 900 ms for the mono one, clear of the change at 500
    // ms.
    const double stereoAt = c.StereoFirst ? 100 : 600, monoAt = c.StereoFirst ? 600 : 100;
    auto rms = [&](int channel, double from) {
      return audiotest::Rms(sound, channel, audiotest::MsFrames(from),
                            audiotest::MsFrames(from + 300));
    };
    EXPECT_GT(rms(0, stereoAt), 1500.0) << "the stereo half's left";
    // The right channel tells the halves apart: mixing the stereo half down would put the tone
    // here, and sending the mono half to the left only would fail the last check.
    EXPECT_LT(rms(1, stereoAt), 300.0) << "the stereo half's right is silent";
    EXPECT_GT(rms(0, monoAt), 1500.0) << "the mono half on the left";
    EXPECT_GT(rms(1, monoAt), 1500.0) << "the mono half on the right";
  }
}

TEST_F(MovieTest, VideoWindowFollowsTheDisplayRectangle) {
  // X, Y, W and H are in game pixels, Window in window pixels, which zoom doubles. So 10, 20, 100,
  // 50 ends at (110, 70), and with zoom at (220, 140).
  struct TCase {
    bool Zoom;
    int X, Y, W, H;
    TPlatformRect Window;
  } cases[] = {
      {false, 10, 20, 100, 50, {10, 20, 110, 70}}, {true, 10, 20, 100, 50, {20, 40, 220, 140}},
      {false, 0, 0, 320, 240, {0, 0, 320, 240}},   {true, 0, 0, 320, 240, {0, 0, 640, 480}},
      {false, 40, 30, -5, 60, {40, 30, 40, 90}}, // a negative size counts as 0
      {true, 40, 30, 60, -1, {80, 60, 200, 60}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Zoom << " " << c.X << "," << c.Y);
    FreshPlatform();
    auto display = MakeDisplay(c.Zoom);
    TPlatformRect seen;
    // The rectangle is sampled only while the movie plays, since it is empty again once PlayMovie
    // returns.
    auto sampler = Every20Ms([&] {
      if (display->MoviePlaying()) seen = display->VideoWindowRect();
    });
    uint32_t start = Headless->TimeMs();
    display->PlayMovie(Path("mjpeg.avi"), c.X, c.Y, c.W, c.H);
    EXPECT_EQ(seen, c.Window);
    EXPECT_GE(Headless->TimeMs() - start, 1900u) << "the sound plays on with no picture";

    // On the board the movie covers exactly its rectangle in game pixels.
    const uint16_t* board = display->Board()->GetBits();
    int right = c.X + std::max(c.W, 0), bottom = c.Y + std::max(c.H, 0);
    // Both count errors: inside the pixels still in the background colour, outside those that no
    // longer are.
    int inside = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        bool in = x >= c.X && x < right && y >= c.Y && y < bottom;
        bool changed = board[y * 320 + x] != Background;
        (in ? inside : outside) += in ? !changed : changed;
      }
    EXPECT_EQ(outside, 0) << "pixels changed outside the rectangle";
    // Up to a fiftieth may match the background by chance: for 100x50 that is 5000 / 50 = 100
    // pixels. For an empty rectangle the limit is 1, so the count must be 0.
    EXPECT_LT(inside, (right - c.X) * (bottom - c.Y) / 50 + 1) << "pixels left inside";
  }
}

TEST_F(MovieTest, FullScreenCentredPictureOffsetsTheWindow) {
  auto display = std::make_unique<TVistrelDraw>();
  display->SetLowResolution(false);
  display->Initialize(); // full screen 640x480 without zoom: the picture centred
  // (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120 are the margins. The expected movie rectangle
  // rests on them, so the test stops here if they differ.
  ASSERT_EQ(display->DisplayRect(), (TPlatformRect{160, 120, 480, 360}));
  TPlatformRect seen;
  auto sampler = Every20Ms([&] {
    if (display->MoviePlaying()) seen = display->VideoWindowRect();
  });
  display->PlayMovie(Path("movie.mpg"), 8, 4, 16, 12);
  // The margins are added to both corners: 8 + 160 and 4 + 120, then 8 + 16 + 160 and 4 + 12 +
  // 120.
  EXPECT_EQ(seen, (TPlatformRect{168, 124, 184, 136}));
}

TEST_F(MovieTest, ZoomChangeDuringTheMoviePlacesItAgainAndPlaysOn) {
  auto display = MakeDisplay();
  display->InMain = true;
  std::vector<TPlatformRect> windows;
  int ticks = 0;
  auto sampler = Every20Ms([&] {
    // The key goes down about 500 ms into the movie and up again one tick later.
    if (++ticks == 25) Headless->QueueKey(VK_F5, true);
    if (ticks == 26) Headless->QueueKey(VK_F5, false);
    // A rectangle is recorded only when it differs from the last one, so the list shows each move
    // of the window; a jump back or a passing wrong placement would add an entry.
    if (display->MoviePlaying() &&
        (windows.empty() || windows.back() != display->VideoWindowRect()))
      windows.push_back(display->VideoWindowRect());
  });
  uint32_t start = Headless->TimeMs();
  display->PlayMovie(Path("movie.mpg"), 0, 0, 160, 120);
  display->InMain = false;
  EXPECT_EQ(windows, (std::vector<TPlatformRect>{{0, 0, 160, 120}, {0, 0, 320, 240}}));
  EXPECT_TRUE(display->ScreenZoom());
  // Still the plain length of the movie: starting it again after the zoom change would add about
  // 500 ms.
  EXPECT_NEAR(double(Headless->TimeMs() - start), 2000.0, 100.0);
}

TEST_F(MovieTest, F12DuringTheMovieReturnsToTheTitleAndLeavesNothingBehind) {
  auto display = MakeDisplay();
  int mains = 0;
  // The loop has no exit of its own, so AppIdle can return only because F12 breaks out of OnMain.
  // The count shows that OnMain is not entered again within the same AppIdle call.
  display->OnMain = [&] {
    if (++mains == 1) display->PlayMovie(Path("movie.mpg"), 0, 0, 320, 240);
    for (;;) display->WaitFrame();
  };
  int ticks = 0;
  auto sampler = Every20Ms([&] {
    if (++ticks == 25) Headless->QueueKey(VK_F12, true);
  });
  uint32_t start = Headless->TimeMs();
  bool done = true;
  display->AppIdle(done);
  uint32_t ended = Headless->TimeMs();
  EXPECT_EQ(mains, 1);
  // F12 comes at the 25th tick, about 500 ms in, which leaves 200 ms to stop a movie of 2000 ms.
  EXPECT_LT(ended - start, 700u) << "the movie was cut short";
  EXPECT_FALSE(display->MoviePlaying());
  EXPECT_EQ(display->VideoWindowRect(), TPlatformRect{});
  EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
  EXPECT_TRUE(Headless->MessageBoxes().empty());
}

TEST_F(MovieTest, ClosingTheWindowDuringTheMovieEndsTheProgram) {
  auto display = MakeDisplay();
  int ticks = 0;
  auto sampler = Every20Ms([&] {
    if (++ticks == 10) Headless->PostCloseRequest();
  });
  // The close request, about 200 ms in, leaves PlayMovie as an exception. The display object
  // survives it but its board does not, so Board() must not be used afterwards.
  EXPECT_THROW(display->PlayMovie(Path("mjpeg.avi"), 0, 0, 320, 240), EVistrelDrawAbort);
  EXPECT_EQ(display->Board(), nullptr);
  EXPECT_FALSE(display->MoviePlaying());
  EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
}

TEST_F(MovieTest, AnInactiveWindowHoldsTheMovie) {
  auto display = MakeDisplay();
  int ticks = 0;
  bool cursorShownWhileAway = false;
  auto sampler = Every20Ms([&] {
    // The counter equals 25 only once, so ticks that come after the window is active again do not
    // deactivate it a second time.
    if (++ticks == 25) Headless->SetActive(false);
  });
  int waits = 0;
  // Stands in for the wait for events while the window is inactive. Each call moves the clock on
  // 100 ms, and the tenth brings the window back, so the absence lasts 10 * 100 = 1000 ms.
  Headless->SetWaitEventHook([&] {
    cursorShownWhileAway = Headless->CursorIsVisible();
    Headless->Advance(100);
    if (++waits == 10) Headless->SetActive(true);
  });
  uint32_t start = Headless->TimeMs();
  display->PlayMovie(Path("movie.mpg"), 0, 0, 320, 240);
  EXPECT_EQ(waits, 10);
  EXPECT_TRUE(cursorShownWhileAway);
  EXPECT_NEAR(double(Headless->TimeMs() - start), 3000.0, 100.0) << "2 s played and 1 s away";
}

TEST_F(MovieTest, FilesThatCannotBePlayedGiveTheErrorAndLeaveSoundAlone) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::ifstream avi(Path("mjpeg.avi"), std::ios::binary);
  // The start of a real AVI is enough for its type to be recognised but not for it to play, hence
  // a different error from that for noise or an empty file.
  std::string head(512, '\0');
  avi.read(head.data(), 512);
  TTempFolder files;
  struct TCase {
    std::string File;
    const char* Text;
  } cases[] = {
      {files.Write("noise.avi", noise), "DirectShow Error\r(VFW_E_UNKNOWN_FILE_TYPE)"},
      {files.Write("empty.mpg", ""), "DirectShow Error\r(VFW_E_UNKNOWN_FILE_TYPE)"},
      {files.Write("head.avi", head), "DirectShow Error\r(VFW_E_INVALID_FILE_FORMAT)"},
      {files.Path() + "missing.avi", "DirectShow Error\r(VFW_E_NOT_FOUND)"},
  };
  auto display = MakeDisplay();
  auto pcm = std::make_shared<TPlatformPcm>();
  pcm->Samples.assign(22050, 1000);
  TPlatformSoundBuffer music(pcm);
  // The music starts before the first attempt and must still be playing after each failed one.
  music.Play(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    try {
      display->PlayMovie(c.File, 0, 0, 320, 240);
      // Reached only if PlayMovie returns normally; an exception of another type passes the catch
      // and fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const EDirectShowError& e) {
      EXPECT_STREQ(e.what(), c.Text);
    }
    EXPECT_FALSE(display->MoviePlaying());
    EXPECT_EQ(display->VideoWindowRect(), TPlatformRect{});
    EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
    EXPECT_TRUE(music.IsPlaying());
  }
}

TEST_F(MovieTest, WithoutMoviesNothingPlays) {
  auto display = MakeDisplay();
  display->SetUseMovie(false);
  uint32_t start = Headless->TimeMs();
  // The missing file raises no error here, so with movies off PlayMovie returns without needing
  // the file, and without moving the clock.
  EXPECT_NO_THROW(display->PlayMovie(Path("missing.avi"), 0, 0, 320, 240));
  display->PlayMovie(Path("movie.mpg"), 0, 0, 320, 240);
  EXPECT_EQ(Headless->TimeMs(), start);
  display->SetUseMovie(true);
  display->PlayMovie(Path("movie.mpg"), 0, 0, 320, 240);
  // Measured from the same start: the clock stood still while movies were off, so only this one
  // playing counts.
  EXPECT_NEAR(double(Headless->TimeMs() - start), 2000.0, 100.0);
}

TEST_F(MovieTest, ColoursReachTheBoardAsRgb565) {
  auto display = MakeDisplay();
  display->PlayMovie(Path("red.avi"), 100, 100, 20, 20);
  // Row 110, column 110 is the middle of the 20x20 picture at (100, 100), away from its edges.
  uint16_t pixel = display->Board()->GetScanLine(110)[110];
  // Pure red is 31, 0, 0 in the 5, 6 and 5 bits of red, green and blue. The limits leave a little
  // room for the losses of the MJPEG coding.
  EXPECT_GE(pixel >> 11, 28) << std::hex << pixel;
  EXPECT_LE((pixel >> 5) & 63, 4) << std::hex << pixel;
  EXPECT_LE(pixel & 31, 2) << std::hex << pixel;
}

TEST_F(MovieTest, DamagedMoviesPlayOutOrFailWithoutHanging) {
  std::mt19937 random(11);
  for (const char* name : {"movie.mpg", "mpeg4.avi", "mjpeg.avi"}) {
    std::ifstream in(Path(name), std::ios::binary);
    std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TTempFolder files;
    // Round 0 plays the file intact. Odd rounds keep 2/8, 4/8 and 6/8 of it, and round n then
    // alters up to 40 * n random bytes, so round 5 has both a cut and up to 200 changes.
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(testing::Message() << name << " round " << round);
      std::string damaged = original;
      if (round % 2 == 1) damaged.resize(damaged.size() * (round + 1) / 8); // cut short
      for (int i = 0; i < 40 * round; ++i) damaged[random() % damaged.size()] ^= char(random());
      FreshPlatform();
      auto display = MakeDisplay();
      uint32_t start = Headless->TimeMs();
      try {
        // Playing to the end and an EDirectShowError are both accepted; what counts is that it
        // ends in time and leaves no movie object.
        display->PlayMovie(files.Write("damaged.bin", damaged), 0, 0, 320, 240);
      } catch (const EDirectShowError&) {}
      EXPECT_LE(Headless->TimeMs() - start, 2500u);
      EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
    }
  }
}

TEST_F(MovieTest, TheRealBackEndShowsTheMovieOverThePicture) {
  SetPlatform(CreateSdlPlatform());
  auto display = std::make_unique<TVistrelDraw>();
  display->SetScreenMode(smWindow);
  display->SetScreenZoom(true);
  try {
    // Fails on a machine without a usable screen, and the test is then skipped rather than failed.
    display->Initialize();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window: " << e.what();
  }
  display->PlayMovie(Path("red.avi"), 300, 200, 100, 100); // partly off the picture
  EXPECT_FALSE(display->MoviePlaying());
  EXPECT_EQ(TPlatformMovie::LiveCount(), 0);
  // The display goes first, while the platform it was made on is still set.
  display.reset();
  SetPlatform(nullptr);
}

// Uses no fixture, so it runs even where the movies could not be made.
TEST(DirectShowError, NamesAndResultChecks) {
  struct TCase {
    uint32_t Code;
    const char* Name;
  } cases[] = {
      {0x80040200, "VFW_E_INVALIDMEDIATYPE"},
      {0x80040236, "VFW_E_ADVISE_ALREADY_SET"},
      {0x80040237, "Unspecified error"},
      {0x80040238, "VFW_E_NO_MODEX_AVAILABLE"},
      {0x80040242, "Unspecified error"},
      {0x80040256, "VFW_E_NO_AUDIO_HARDWARE"},
      {0x80040265, "VFW_E_UNSUPPORTED_STREAM"},
      {0x80040266, "Unspecified error"},
      {0x800403F2, "VFW_E_BAD_KEY"},
      {0x80004005, "Unspecified error"},
  };
  // The codes have their top bit set, so the cast makes them negative, as failure codes are. The
  // table also holds gaps between named codes, such as 0x80040237, which must not take a
  // neighbour's name.
  for (const TCase& c : cases)
    EXPECT_EQ(DirectShowErrorName(static_cast<int32_t>(c.Code)), c.Name) << std::hex << c.Code;
  EXPECT_STREQ(EDirectShowError(VFW_E_NOT_FOUND).what(), "DirectShow Error\r(VFW_E_NOT_FOUND)");
  EXPECT_EQ(EDirectShowError(VFW_E_NOT_FOUND).Code, VFW_E_NOT_FOUND);

  EXPECT_NO_THROW(CheckDirectShow(0));
  EXPECT_NO_THROW(CheckDirectShow(1)); // success codes are not failures
  // Running out of memory has an exception type of its own, not EDirectShowError.
  EXPECT_THROW(CheckDirectShow(DS_E_OUTOFMEMORY), EOutOfMemory);
  try {
    CheckDirectShow(VFW_E_INVALID_FILE_FORMAT);
    ADD_FAILURE();
  } catch (const EDirectShowError& e) {
    EXPECT_EQ(e.Code, VFW_E_INVALID_FILE_FORMAT);
    EXPECT_STREQ(e.what(), "DirectShow Error\r(VFW_E_INVALID_FILE_FORMAT)");
  }
}
