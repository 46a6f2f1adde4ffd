/*
 * Runs a scene's fades, flash and screen transitions on a headless display and checks what the
 * frames show: the brightness level, the count of pixels already changed, or a whole board against
 * a golden picture. SceneBaseTest puts its own display and input into the globals the scene works
 * with, and its frame hook hands each frame to OnFrame, where a test samples the board while
 * ShowScreen or EraseScreen is still running. TTestScene supplies the new picture when the scene
 * calls Draw. The coverage tests count on 41 frames, steps 0 to 40, and step i is seen once the
 * frame counter has moved on by i + 1.
 */
#include "graphics/QS_Base.h"

#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "scenes/GameMain.h"
#include "support/FakeTransitionState.h"
#include "support/Golden.h"
#include "support/HeadlessFixture.h"
#include "support/RaisesError.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t White = 0xFFFF;

// A scene whose picture is one colour filled through the board (so the brightness shows) or a
// pattern copied from a board; it counts its draws.
class TTestScene : public TQorScene {
public:
  void Update() override {}
  void Draw() override {
    ++Draws;
    TVistrelBoard& screen = *GameDisplay->Board();
    if (Picture)
      screen.DrawBoard(0, 0, *Picture, {0, 0, 320, 240});
    else
      screen.FillRect({0, 0, 320, 240}, Colour);
  }
  int Draws = 0;
  uint32_t Colour = 0x00FFFFFF;
  // Not owned: the board must outlive each Draw that uses it. While this is null, Draw fills with
  // Colour instead.
  const TVistrelBoard* Picture = nullptr;
};

// Two patterned pictures for the golden frames: stripes and a grid of coloured squares.
TVistrelBoard MakePicture(bool grid) {
  TVistrelBoard board;
  board.SetSize(320, 240);
  // The grid packs red, green and blue as 5, 6 and 5 bits, and its largest values 28, 56 and 31
  // fit without spilling over. At x = 100, y = 70 red is 2 * 4 = 8, green 2 * 8 = 16, and the
  // square sum 5 + 3 is even, so blue is 0 and the pixel is 0x4200. The stripes change every 16
  // rows.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      board.GetScanLine(y)[x] = grid
                                    ? static_cast<uint16_t>((x / 40 * 4) << 11 | (y / 30 * 8) << 5 |
                                                            ((x / 20 + y / 20) % 2) * 31)
                                    : static_cast<uint16_t>(y / 16 % 2 ? 0x07E0 : 0x8010);
  return board;
}

class SceneBaseTest : public THeadlessTest {
protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    Display = std::make_unique<TVistrelDraw>();
    Display->SetFrameRate(60);
    Display->SetMaxLag(20);
    GameDisplay = Display.get();
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    // The hook looks at OnFrame afresh on each frame, so a test can swap or clear its function
    // without touching the hook.
    Headless->SetFrameHook([this](int) {
      if (OnFrame) OnFrame();
    });
    // A fixed seed makes the random choices of a transition the same on each run.
    RandSeed(7);
    // Off the field: the zoom centres on the screen.
    Transition.Scene = scMenu;
  }
  void TearDown() override {
    // The hook goes first, because OnFrame may still hold references to locals of a test body that
    // has ended. Each global is then cleared before the object it points to is destroyed.
    Headless->SetFrameHook(nullptr);
    GameInput = nullptr;
    Input.reset();
    GameDisplay = nullptr;
    Display.reset();
    THeadlessTest::TearDown();
  }

  TVistrelBoard& Screen() { return *Display->Board(); }

  // Compares the raw 16-bit pixels, so a colour dimmed by the brightness does not count as the
  // full one.
  int CountOf(uint16_t value) {
    int count = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) count += Screen().GetScanLine(y)[x] == value;
    return count;
  }

  // Every frame lags: after each frame the clock resynchronises and a lag of 0 is not below
  // the limit of 1 div 2.
  void LagEveryFrame() {
    Display->SetMaxLag(1);
    OnFrame = [this] { Headless->Advance(40); };
  }

  // Runs a transition from a blue screen to a white scene picture, noting the white pixels on
  // every frame.
  std::vector<int> Coverage(int type, bool show) {
    std::vector<int> counts;
    // An erase leaves the brightness at 0. Without this line the blue fill after it would come out
    // black, and an erase would count the whole screen as covered from the start.
    Screen().Brightness = 100;
    Screen().FillRect({0, 0, 320, 240}, 0x00FF0000);
    // A show is measured by its white pixels and an erase by its black ones. The blue start is
    // neither, so the count is exactly the share of the new picture.
    OnFrame = [&] { counts.push_back(CountOf(show ? White : 0)); };
    if (show)
      Scene.ShowScreen(type);
    else
      Scene.EraseScreen(type);
    OnFrame = nullptr;
    return counts;
  }

  std::unique_ptr<TVistrelDraw> Display;
  std::unique_ptr<TMultiInput> Input;
  std::function<void()> OnFrame;
  TTestScene Scene;
  TFakeTransitionState Transition;
};

} // namespace

TEST_F(SceneBaseTest, WaitFrameDrawsOnlyWhileNotLagging) {
  Headless->SetTimeMs(1000);
  Display->Resync();
  Headless->Advance(250); // 15 frames behind
  int lagging = 0, drawn = 0;
  for (int i = 0; i < 12; ++i) {
    // The lag is read before WaitFrame, which lets a frame pass and so changes it. The limit of 10
    // below is half the maximum lag of 20 from SetUp; starting 15 behind makes the loop meet both
    // sides of it.
    const int lag = Display->GetLag();
    const int draws = Scene.Draws, presents = Headless->PresentCount();
    const int frame = Headless->FrameNumber();
    Scene.WaitFrame();
    const bool drew = Scene.Draws == draws + 1;
    EXPECT_EQ(drew, lag < 10) << "lag " << lag;
    EXPECT_EQ(Headless->PresentCount(), presents + (drew ? 1 : 0));
    EXPECT_EQ(Headless->FrameNumber(), frame + 1);
    (drew ? drawn : lagging)++;
  }
  EXPECT_GT(lagging, 0);
  EXPECT_GT(drawn, 0);
}

TEST_F(SceneBaseTest, FadesStepTheBrightness) {
  std::vector<int> levels;
  OnFrame = [&] { levels.push_back(Screen().Brightness); };
  Screen().Brightness = 0;
  Scene.FadeIn(3);
  // From 0 in steps of 3 there are 33 levels up to 99, and one more step that is held at 100.
  ASSERT_EQ(levels.size(), 34u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(levels[i], 3 * (i + 1));
  EXPECT_EQ(levels.back(), 100);
  // The last picture is drawn and presented at full brightness.
  EXPECT_EQ(Screen().GetScanLine(0)[0], White);

  levels.clear();
  Scene.FadeOut(20);
  EXPECT_EQ(levels, (std::vector<int>{80, 60, 40, 20, 0}));
  EXPECT_EQ(Screen().GetScanLine(0)[0], 0);

  levels.clear();
  Screen().Brightness = 50;
  Scene.FadeIn(12.5);
  // The level keeps its fraction from step to step and is cut only when it is set: 62.5 shows as
  // 62 and 87.5 as 87. Adding to the cut value instead would give 62, 74, 86, 98.
  EXPECT_EQ(levels, (std::vector<int>{62, 75, 87, 100}));

  // Down from above 100 in steps, without a jump to 100 first.
  levels.clear();
  Screen().Brightness = 150;
  Scene.FadeOut(40);
  EXPECT_EQ(levels, (std::vector<int>{110, 70, 30, 0}));

  // Nothing to fade: no frame, but the picture is drawn and presented.
  levels.clear();
  Screen().Brightness = 100;
  const int draws = Scene.Draws, presents = Headless->PresentCount();
  Scene.FadeIn(3);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(Scene.Draws, draws + 1);
  EXPECT_EQ(Headless->PresentCount(), presents + 1);

  // A step that would never arrive ends at once.
  Scene.FadeOut(0);
  Scene.FadeOut(-5);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(Screen().Brightness, 0);
}

TEST_F(SceneBaseTest, FlashScreenRunsTwiceFromWhite) {
  std::vector<int> levels;
  OnFrame = [&] { levels.push_back(Screen().Brightness); };
  Scene.FlashScreen();
  std::vector<int> expected;
  for (int round = 0; round < 2; ++round)
    for (int level = 200; level > 100; level -= 10) expected.push_back(level);
  // Each round has ten levels, 200 down to 110, which makes 20 frames in all. Level 100 is only
  // set at the end and gets no frame of its own.
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(SceneBaseTest, ShowAfterEraseFadesInAndOnABrightScreenCrossFades) {
  Scene.EraseScreen(0);
  EXPECT_EQ(Screen().Brightness, 0);
  EXPECT_EQ(CountOf(0), 320 * 240);
  std::vector<int> levels;
  OnFrame = [&] { levels.push_back(Screen().Brightness); };
  // The erase left the brightness at 0, so this show is a fade-in with the 34 levels of a step of
  // 3. The next show starts at full brightness and blends the two pictures instead.
  Scene.ShowScreen(0);
  EXPECT_EQ(levels.size(), 34u);
  EXPECT_EQ(CountOf(White), 320 * 240);

  // Cross-fade from blue to white: per channel ((256 - w) x before + (w + 1) x after) div 256.
  Screen().FillRect({0, 0, 320, 240}, 0x00FF0000);
  std::vector<uint16_t> pixels;
  OnFrame = [&] { pixels.push_back(Screen().GetScanLine(100)[100]); };
  Scene.ShowScreen(0);
  ASSERT_EQ(pixels.size(), 41u);
  for (int i = 0; i < 41; ++i) {
    // The weight goes from 0 to 256 in 40 steps of 6.4, cut to a whole number. At step 20 it is
    // 128: red is 129 * 31 >> 8 = 15, green 129 * 63 >> 8 = 31 and blue 257 * 31 >> 8 = 31, which
    // packs to 0x7BFF. Blue stays at 31 throughout, since both pictures have it full.
    const int w = static_cast<int>(6.4 * i);
    const int r = (w + 1) * 31 >> 8, g = (w + 1) * 63 >> 8,
              b = ((256 - w) * 31 + (w + 1) * 31) >> 8;
    EXPECT_EQ(pixels[i], r << 11 | g << 5 | b) << "step " << i;
  }
  EXPECT_EQ(pixels[20], 0x7BFF);
  EXPECT_EQ(pixels.back(), White);
}

TEST_F(SceneBaseTest, BlockTypesCopyEveryBlockOnce) {
  for (int type : {1, 2, 3}) {
    const std::vector<int> counts = Coverage(type, true);
    ASSERT_EQ(counts.size(), 41u) << type;
    // Each step adds 1920 pixels, and 40 steps make the 76800 of the screen. A block copied twice
    // or left out would make a count fall short, and the 41st frame shows the finished picture
    // again.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(counts[i], 16 * 120 * (i + 1)) << type << " " << i;
    EXPECT_EQ(counts[40], 320 * 240);
  }
  // Type 2 starts at the top, type 3 at the bottom.
  Screen().FillRect({0, 0, 320, 240}, 0x00FF0000);
  int top = 0, bottom = 0;
  const int first = Headless->FrameNumber();
  OnFrame = [&] {
    // The counter has already moved on when the hook runs, so 5 means step 4, when 5 * 1920 = 9600
    // pixels are white. That is early enough for only the starting edge to have been reached.
    if (Headless->FrameNumber() - first != 5) return;
    for (int x = 0; x < 320; ++x) {
      top += Screen().GetScanLine(0)[x] == White;
      bottom += Screen().GetScanLine(239)[x] == White;
    }
  };
  Scene.ShowScreen(2);
  EXPECT_GT(top, 0);
  EXPECT_EQ(bottom, 0);
}

TEST_F(SceneBaseTest, FrameByFrameCoverage) {
  struct TCase {
    int Type;
    bool Show;
    std::function<int(int)> Covered; // pixels of the new picture after step i
  } cases[] = {
      {4, true, [](int i) { return 30 * 320 * std::min(i / 5 + 1, 8); }},
      {4, false, [](int i) { return 30 * 320 * std::min(i / 5 + 1, 8); }},
      {5, true, [](int i) { return 320 * std::min(6 * (i + 1), 240); }},
      {6, true, [](int i) { return 240 * std::min(8 * (i + 1), 320); }},
      {8, true, [](int i) { return 48 * i * i; }},
      {8, false, [](int i) { return 48 * i * i; }},
      {9, true, [](int i) { return 320 * 6 * i; }},
      {9, false, [](int i) { return 320 * 6 * i; }},
      {10, true, [](int i) { return 320 * 6 * i; }},
      {11, true, [](int i) { return 240 * 8 * i; }},
      {12, false, [](int i) { return 240 * 8 * i; }},
      {13, true, [](int i) { return 320 * 6 * i; }},
      {13, false, [](int i) { return 320 * 6 * i; }},
      {14, true, [](int i) { return 240 * 8 * i; }},
      {14, false, [](int i) { return 240 * 8 * i; }},
      {15, true, [](int i) { return 48 * i * i; }},
      {15, false, [](int i) { return 320 * 240 - (320 - 8 * i) * (240 - 6 * i); }},
      {16, true, [](int i) { return i == 0 ? 0 : 320 * 240; }},
      {17, true, [](int) { return 320 * 240; }},
      {20, true, [](int) { return 0; }},
      {21, false, [](int) { return 0; }},
  };
  // The formulas give the area in pixels. Type 8 shows 8i by 6i, so 48 * 20 * 20 = 19200 at step
  // 20, while erasing with type 15 leaves an old rectangle of 160 by 120 at that step and so
  // covers 57600. Where a formula uses i + 1 the screen is full at step 39, and std::min keeps
  // step 40 from going past it. Type 17 is full from the start because a white picture looks the
  // same at each step.
  for (const TCase& c : cases) {
    const std::vector<int> counts = Coverage(c.Type, c.Show);
    ASSERT_EQ(counts.size(), 41u) << c.Type;
    for (int i = 0; i < 41; ++i) {
      const int expected = c.Covered(i);
      EXPECT_EQ(counts[i], expected)
          << "type " << c.Type << (c.Show ? " show" : " erase") << " step " << i;
    }
  }
}

TEST_F(SceneBaseTest, InstantTransitionLetsNoFramePass) {
  const int frames = Headless->FrameNumber(), presents = Headless->PresentCount();
  Scene.ShowScreen(19);
  EXPECT_EQ(Headless->FrameNumber(), frames);
  EXPECT_EQ(Headless->PresentCount(), presents + 1);
  EXPECT_EQ(CountOf(White), 320 * 240);
  Scene.EraseScreen(19);
  EXPECT_EQ(CountOf(0), 320 * 240);
  EXPECT_EQ(Screen().Brightness, 0);
}

TEST_F(SceneBaseTest, LaggingBlockTransitionsStillEndOnTheNewPicture) {
  LagEveryFrame();
  for (int type : {1, 4, 7, 8}) {
    Screen().FillRect({0, 0, 320, 240}, 0x00FF0000);
    const int frames = Headless->FrameNumber(), presents = Headless->PresentCount();
    Scene.ShowScreen(type);
    // All 41 frames pass although none is presented. These types must go on copying to the board
    // while lagging, or the parts due on the skipped frames would be missing at the end.
    EXPECT_EQ(Headless->FrameNumber(), frames + 41) << type;
    EXPECT_EQ(Headless->PresentCount(), presents) << type;
    EXPECT_EQ(CountOf(White), 320 * 240) << type;
  }
  // A slide draws nothing on lagging frames.
  Screen().FillRect({0, 0, 320, 240}, 0x00FF0000);
  Scene.ShowScreen(9);
  EXPECT_EQ(CountOf(White), 0);
}

TEST_F(SceneBaseTest, ZoomFollowsThePlayerOnTheField) {
  const TVistrelBoard grid = MakePicture(true);
  TFakeTransitionState& state = Transition;
  state.Scene = scField;
  Scene.Picture = &grid;
  std::vector<TVistrelBoard> frames;
  OnFrame = [&] {
    // This counts on the first show starting at a multiple of 41 and on each show taking 41
    // frames. From frame 0 it picks frames 10 and 51, which are step 9 of either show.
    if (Headless->FrameNumber() % 41 == 10) frames.push_back(Screen());
  };
  // Step 9 of each: a 72x54 rectangle of the new picture over the whole screen.
  Scene.ShowScreen(16);
  state.Scene = scMenu; // not the field: the centre
  Scene.ShowScreen(16);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(MatchesGoldenBoard("TransitionZoomField.png", frames[0]));
  EXPECT_TRUE(MatchesGoldenBoard("TransitionZoomCentre.png", frames[1]));
}

TEST_F(SceneBaseTest, ZoomWithoutTheGameStateNamesTheMissingLink) {
  TransitionState = nullptr;
  try {
    Scene.ShowScreen(16);
    // FAIL returns from the test when no exception came, so a show that ends normally cannot pass
    // unnoticed.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TransitionState is not installed.");
  }
}

TEST_F(SceneBaseTest, TransitionPictures) {
  const TVistrelBoard stripes = MakePicture(false), grid = MakePicture(true);
  struct TCase {
    int Type;
    bool Show;
    int Step;
    const char* Golden;
  } cases[] = {
      {1, true, 20, "TransitionBlocks.png"},  {4, true, 17, "TransitionBlinds.png"},
      {7, true, 20, "TransitionEdges.png"},   {9, true, 20, "TransitionScrollUp.png"},
      {13, false, 20, "TransitionSplit.png"}, {15, true, 25, "TransitionQuarters.png"},
      {17, true, 30, "TransitionMosaic.png"}, {18, false, 20, "TransitionWave.png"},
  };
  for (const TCase& c : cases) {
    // Seeding again for each case keeps a golden picture independent of how many random numbers
    // the cases before it used.
    RandSeed(7);
    Scene.Picture = &stripes;
    // This draw puts the stripes on the board as the old picture. The scene's picture is then
    // switched, so that a show draws the grid as the new one.
    Scene.Draw();
    Scene.Picture = &grid;
    TVistrelBoard frame;
    const int first = Headless->FrameNumber();
    OnFrame = [&] {
      // Copies the board at the wanted step, since the transition goes on drawing over it
      // afterwards.
      if (Headless->FrameNumber() - first == c.Step + 1) frame = Screen();
    };
    if (c.Show)
      Scene.ShowScreen(c.Type);
    else
      Scene.EraseScreen(c.Type);
    EXPECT_TRUE(MatchesGoldenBoard(c.Golden, frame)) << c.Type;
  }
}

TEST_F(SceneBaseTest, InputIsFlushedAfterEveryTransition) {
  TMultiInput input;
  GameInput = &input;
  for (int type : {0, 5, 16}) {
    for (bool show : {true, false}) {
      int frames = 0;
      OnFrame = [&] {
        // The key goes down in the middle of the transition and stays down. Afterwards it must
        // count as held but not as newly pressed, or the next scene would take it for a decision.
        if (++frames == 3) Headless->QueueKey(VK_RETURN, true);
      };
      if (show)
        Scene.ShowScreen(type);
      else
        Scene.EraseScreen(type);
      // The function refers to the local frame counter, and the frames below would otherwise still
      // call it.
      OnFrame = nullptr;
      Display->WaitFrame();
      input.Update();
      EXPECT_TRUE(input.Held().Contains(ibDecision)) << type;
      EXPECT_TRUE(input.Pressed().Empty()) << type;
      // The key is let go and the input updated, so that the next round starts with nothing held.
      Headless->QueueKey(VK_RETURN, false);
      Display->WaitFrame();
      input.Update();
    }
  }
}

TEST_F(SceneBaseTest, AResetInTheMiddleLeavesTheSceneUsable) {
  int frames = 0;
  OnFrame = [&] {
    // The counter runs on over both calls: the show breaks off at frame 10 and the fade at frame
    // 20, ten steps into its way down.
    if (++frames % 10 == 0) throw EVistrelDrawReset();
  };
  EXPECT_THROW(Scene.ShowScreen(9), EVistrelDrawReset);
  EXPECT_THROW(Scene.FadeOut(3), EVistrelDrawReset);
  OnFrame = nullptr;
  Scene.Reset();
  EXPECT_EQ(Scene.BeforeBoard.Width(), 320);
  EXPECT_EQ(Scene.AfterBoard.GetScanLine(0)[0], 0);
  // The broken fade may have left a level part way down, and the counts below need full white.
  Screen().Brightness = 100;
  Scene.EraseScreen(1);
  EXPECT_EQ(CountOf(0), 320 * 240);
  Scene.ShowScreen(1);
  EXPECT_EQ(CountOf(White), 320 * 240);
}

TEST_F(SceneBaseTest, NoDisplayOrInputIsAnError) {
  GameDisplay = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Scene.ShowScreen(1); }, "GameDisplay"));
  EXPECT_TRUE(RaisesMissingLink([&] { Scene.WaitFrame(); }, "GameDisplay"));
  // The display is put back so that the input is the only link missing in the last check.
  GameDisplay = Display.get();
  GameInput = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Scene.ShowScreen(1); }, "GameInput"));
}
