/*
 * Drives the title scene one frame at a time on a copy of the fixture game and checks the picture,
 * window, music, frame counts and scene changes that follow. StartTitle runs the update that
 * starts the scene; Choose then waits for the menu, moves the cursor and leaves the decision key
 * pending, so that the test's next Frame call is the one that acts on it. Time is read from the
 * display's frame number, which also counts the waits and fades spent inside a single update. A
 * test that starts the title again has first called Title.Reset or left the scene.
 */
#include "scenes/QS_Title.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "platform/Application.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"
#include "support/FakeFieldServices.h"
#include "support/Golden.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

namespace {

class TitleSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    // Frame reports a change of scene by comparing this value before and after the update, so it
    // has to name the title before the first pass.
    QorgSystem->Scene = scTitle;
    Screen().Brightness = 0; // as the game's reset leaves it
  }
  // The first update starts the scene; answers the frames it took.
  int StartTitle() {
    // The start's waits and fades run inside this one Frame call, so display frames are counted
    // and not updates.
    const int before = FrameNumber();
    Frame(Title);
    return FrameNumber() - before;
  }
  void WaitUntilOpen() {
    // The limit of ten passes turns a window that never opens into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 10 && !Title.MenuWindow.IsOpen(); ++i) Frame(Title);
    ASSERT_TRUE(Title.MenuWindow.IsOpen());
  }
  void Choose(int entry) {
    WaitUntilOpen();
    for (int i = 0; i < 3 && Title.MenuWindow.CursorIndex != entry; ++i) {
      PressKey(Title, VK_DOWN);
      // The window takes the key in this pass; without it the loop would test CursorIndex before
      // the move and press once too often.
      Frame(Title);
    }
    ASSERT_EQ(Title.MenuWindow.CursorIndex, entry);
    // The key is not acted on yet. The caller runs the next pass itself, to see its return value,
    // its frames or its exception.
    PressKey(Title, VK_RETURN);
  }
  TQorTitleScene Title;
};

} // namespace

TEST_F(TitleSceneTest, TitlePictureMusicAndWindow) {
  struct TCase {
    bool ShowTitle;
    const char* Golden;
    int WindowY;
    bool Animated;
    const char* Music;
  } cases[] = {
      {true, "TitleScene.png", 148, true, "Town"},
      {false, "TitleSceneHidden.png", 88, false, "(OFF)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    Title.Reset();
    QorgSystem->Clear();
    // Back to 0, so that the 100 expected below has to come from this start's own fade in.
    Screen().Brightness = 0;
    ShowTitle = c.ShowTitle;
    StartTitle();
    TQorWindow& window = Title.MenuWindow;
    // Width: the longest of "New Game", "Continue" and "Quit" and the margins, centred.
    EXPECT_EQ(window.Width, 64);
    EXPECT_EQ(window.X, 128);
    // Without the picture the window is centred in height too: (240 - 64) / 2 = 88.
    EXPECT_EQ(window.Y, c.WindowY);
    EXPECT_EQ(window.Height, 64);
    EXPECT_EQ(window.OpenStep, c.Animated ? 2 : 8) << "one update after the opening";
    EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, c.Music);
    EXPECT_EQ(Screen().Brightness, 100);
    // Lets the opening animation end, so that the picture compared holds the full window.
    Frames(Title, 10);
    EXPECT_TRUE(MatchesGoldenBoard(c.Golden, Screen()));
  }
}

TEST_F(TitleSceneTest, TheLogoShowsOncePerRunAndTheDecisionButtonCutsItShort) {
  // 10 waits, fade in 10, 20 waits, up to 60 waits, fade out 10; then the title fades in (34)
  // and the pass's own frame.
  constexpr int LogoFrames = 10 + 10 + 20 + 60 + 10;
  constexpr int TitleFrames = 34 + 1;
  TVistrelSheet logo;
  logo.SetSize(320, 240);
  logo.LoadFromXyzResource("LOGO1", true);
  TVistrelBoard expected;
  expected.SetSize(320, 240);
  expected.Draw(0, 0, logo, logo.GetBoundsRect());

  ShowLogo = true;
  std::vector<uint16_t> shown;
  // Five frames into the 20 waits that follow the fade in, when the logo stands at full
  // brightness.
  const int logoFrame = FrameNumber() + 10 + 10 + 5;
  // The logo comes and goes within one Frame call, so the test can look at it only from a hook on
  // the display.
  Headless->SetFrameHook([&](int frame) {
    if (frame == logoFrame) shown = Headless->PresentedPixels();
  });
  EXPECT_EQ(StartTitle(), LogoFrames + TitleFrames);
  // The hook refers to locals of this test and must not outlive them.
  Headless->SetFrameHook(nullptr);
  EXPECT_FALSE(ShowLogo);
  // Checked first because std::equal finds an empty range equal to anything, which would hide a
  // hook that never caught its frame.
  ASSERT_EQ(shown.size(), 320u * 240u);
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), expected.GetBits())) << "the logo is shown";

  // Back at the title after a reset: no logo.
  Title.Reset();
  Screen().Brightness = 0;
  EXPECT_EQ(StartTitle(), TitleFrames);

  // Held from the start, the decision button cuts the 60 frames of waiting.
  ShowLogo = true;
  Title.Reset();
  Screen().Brightness = 0;
  // No release is queued, so the key stays down for the whole start: 110 - 60 + 35 = 85 frames.
  Headless->QueueKey(VK_RETURN, true);
  EXPECT_EQ(StartTitle(), LogoFrames - 60 + TitleFrames);
}

TEST_F(TitleSceneTest, ContinueNeedsASave) {
  StartTitle();
  EXPECT_FALSE(Title.HasSaves);
  Choose(1);
  Frame(Title);
  EXPECT_TRUE(Played(sskBuzzer));
  EXPECT_EQ(QorgSystem->Scene, scTitle);

  // Slot 7 alone is enough: empty slots before it do not end the search.
  GameSaveData->SaveSlot(7);
  Title.Reset();
  Host->Sounds.clear();
  // Both flags start as the opposite of what is expected, which shows that the title itself writes
  // them.
  SaveFileSetup.SaveMode = true;
  SaveFileSetup.FromMenu = true;
  StartTitle();
  EXPECT_TRUE(Title.HasSaves);
  Choose(1);
  EXPECT_FALSE(Frame(Title));
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_FALSE(SaveFileSetup.SaveMode) << "the list opens to load";
  EXPECT_FALSE(SaveFileSetup.FromMenu);
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskCursor, sskDecision}));
  EXPECT_EQ(Screen().Brightness, 0);
  EXPECT_FALSE(Title.Started);
}

TEST_F(TitleSceneTest, BackFromTheLoadListTheTitleReturnsQuicklyOnContinue) {
  GameSaveData->SaveSlot(1);
  StartTitle();
  Choose(1);
  Frame(Title);
  ASSERT_EQ(QorgSystem->Scene, scSaveFile);
  // No Reset is needed: leaving for the list has cleared Started, so the next update starts the
  // title again.
  QorgSystem->Scene = scTitle; // cancelled in the list
  EXPECT_EQ(StartTitle(), 5 + 1) << "only the fade in of step 20";
  EXPECT_EQ(Title.MenuWindow.OpenStep, 8) << "no opening animation";
  EXPECT_EQ(Title.MenuWindow.CursorIndex, 1);
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "Town");
}

TEST_F(TitleSceneTest, QuitFadesOutAndClosesTheProgram) {
  StartTitle();
  Choose(2);
  const int before = FrameNumber();
  // The fade takes 100 / 4 = 25 frames, and the close then arrives as an exception out of the
  // frame loop.
  EXPECT_THROW(Frames(Title, 2), EVistrelDrawAbort);
  EXPECT_EQ(FrameNumber() - before, 25) << "the fade out by 4 a frame";
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(GameDisplay->Board(), nullptr) << "the window's close was accepted";
  EXPECT_TRUE(Played(sskDecision));
  EXPECT_EQ(QorgSystem->MusicStopped, 1);
}

TEST_F(TitleSceneTest, APictureNameThatFindsNoFileIsAnError) {
  DBSystem->TitleName = "Nowhere";
  EXPECT_TRUE(RaisesError([&] { StartTitle(); }, CannotOpenFileText("Nowhere")));
  // An empty name is no picture: the background colour alone.
  DBSystem->TitleName.clear();
  Title.Reset();
  StartTitle();
  const uint16_t background = Screen().GetScanLine(0)[0];
  // Column 10 lies left of the window, which begins at 128, so a picture would show here.
  EXPECT_EQ(Screen().GetScanLine(120)[10], background);
}

TEST_F(TitleSceneTest, ASystemImageTooSmallForTheBackgroundPixelGivesBlack) {
  TPlatformBitmap tiny;
  tiny.SetFormat(16, 16, 8);
  tiny.PaletteCount = 256;
  // No palette byte is zero, so the black expected below cannot be a colour of this image.
  for (int i = 0; i < 3 * 256; ++i) tiny.Palette[i] = 0xC0;
  Game.Write("System/Tiny.png", WritePngImage(tiny));
  DBSystem->SystemName = "Tiny";
  DBSystem->TitleName.clear();
  QorgSystem->Clear();
  StartTitle();
  Frame(Title);
  EXPECT_EQ(Screen().GetScanLine(0)[0], 0);
}

TEST_F(TitleSceneTest, NewGameHandsThePartyToTheFieldAtTheStart) {
  // Constructing the fake installs it as the field services; it has to live until the new game has
  // run.
  TFakeFieldServices services;
  TProbeScene field;
  Title.FieldScene = &field;
  StartTitle();
  Choose(0);
  // The handover happens within one update: 100 / 20 = 5 frames, 48 + 16 = 64, and 100 / 3 rounded
  // up to 34. The pass adds none of its own, since Frame returns before its wait once the scene
  // has changed.
  const int before = FrameNumber();
  EXPECT_FALSE(Frame(Title));
  // The fade out by 20, 48 and 16 frame waits, the field's fade in by 3.
  EXPECT_EQ(FrameNumber() - before, 5 + 64 + 34);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(services.Log, (std::vector<std::string>{"transfer 1 10 8 0", "perform"}));
  EXPECT_GE(field.Draws, 34);
  EXPECT_EQ(Screen().Brightness, 100);
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskDecision}));
  EXPECT_FALSE(Title.Started);
}

TEST_F(TitleSceneTest, NewGameNamesTheMissingField) {
  struct TCase {
    bool Services, Scene;
    const char* Message;
  } cases[] = {
      {false, true, "FieldServices is not installed."},
      {true, false, "FieldScene is not installed."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    std::unique_ptr<TFakeFieldServices> services;
    if (c.Services) services = std::make_unique<TFakeFieldServices>();
    TProbeScene field;
    Title.FieldScene = c.Scene ? &field : nullptr;
    Title.Reset();
    // Each round begins at the title again, whatever the error of the round before left behind.
    QorgSystem->Scene = scTitle;
    StartTitle();
    Choose(0);
    EXPECT_TRUE(RaisesError([&] { Frame(Title); }, c.Message));
  }
}
