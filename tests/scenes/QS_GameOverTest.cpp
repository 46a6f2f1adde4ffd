/*
 * Checks the game-over scene alone, one Frame call at a time, and inside the main form's frame
 * loop. Each fade runs whole within one Frame call, so FrameNumber is what measures it. The way
 * back to the title is an EVistrelDrawReset exception: the first test catches it itself, while the
 * loop test sees its effect, a second reset of the title scene.
 */
#include "scenes/QS_GameOver.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "platform/PlatformFiles.h"
#include "platform/VirtualKeys.h"
#include "scenes/GameMain.h"
#include "scenes/MOLVEN.h"
#include "scenes/SceneTestSupport.h"
#include "support/GameFolders.h"
#include "support/Golden.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

namespace {

class GameOverSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    QorgSystem->Scene = scGameOver;
    Screen().Brightness = 0;
  }
  TQorGameOverScene Scene;
};

} // namespace

TEST_F(GameOverSceneTest, ThePictureFadesInSlowlyAndAKeyReturnsToTheTitle) {
  for (int key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    Scene.Reset();
    Screen().Brightness = 0;
    int before = FrameNumber();
    Frame(Scene);
    // From 0 to 100 in steps of 1 takes 100 frames, and the call then finishes one of its own; the
    // throw below leaves no such last frame.
    EXPECT_EQ(FrameNumber() - before, 100 + 1) << "fade in by 1 a frame";
    EXPECT_EQ(Screen().Brightness, 100);
    EXPECT_TRUE(MatchesGoldenBoard("GameOverScene.png", Screen()));

    PressKey(Scene, VK_DOWN);
    Frames(Scene, 2);
    EXPECT_TRUE(Scene.Started) << "other keys do nothing";

    PressKey(Scene, key);
    before = FrameNumber();
    EXPECT_THROW(Frame(Scene), EVistrelDrawReset);
    EXPECT_EQ(FrameNumber() - before, 100) << "fade out by 1 a frame";
    EXPECT_EQ(Screen().Brightness, 0);
    EXPECT_FALSE(Scene.Started);
    EXPECT_EQ(Scene.PictureSheet.Width(), 0);
  }
}

TEST_F(GameOverSceneTest, APictureNameThatFindsNoFileIsAnError) {
  DBSystem->GameOverName = "Nowhere";
  EXPECT_TRUE(RaisesError([&] { Frame(Scene); }, CannotOpenFileText("Nowhere")));
}

namespace {

class GameOverLoopTest : public THeadlessTest {
protected:
  void TearDown() override {
    SetExecutablePathOverride("");
    THeadlessTest::TearDown();
  }
  TTempFolder Game;
};

} // namespace

TEST_F(GameOverLoopTest, AfterGameOverTheGameStartsAgainAtTheTitle) {
  WriteMinimalGame(Game);
  SetExecutablePathOverride(Game.Path() + "molven");
  GameFolder = Game.Path();
  // The title as the frame loop sees it: its first update sends the game to game over.
  TProbeScene title;
  title.OnUpdate = [&] {
    // Only on the first update, or the title would go to game over again after its return.
    if (title.Updates == 1) QorgSystem->Scene = scGameOver;
  };
  TQorGameOverScene gameOver;
  int keyFrame = 0;
  // The test for an installed system comes first, because the arrow may be used only once there is
  // one. keyFrame, once set, keeps the key from being scheduled again.
  Headless->SetFrameHook([&](int frame) {
    // Once the picture has faded in.
    if (QorgSystem.IfInstalled() != nullptr && QorgSystem->Scene == scGameOver &&
        gameOver.Started && GameDisplay->Board()->Brightness == 100 && keyFrame == 0) {
      keyFrame = frame;
      Headless->ScheduleKey(frame + 1, VK_RETURN, true);
      Headless->ScheduleKey(frame + 1, VK_RETURN, false);
    }
    // The second reset is the one after game over; frame 2000 ends a run that never gets there.
    if (title.Resets == 2 || frame == 2000) Headless->PostCloseRequest();
  });
  const int status = RunMainForm({"", "", "Window"}, [&](TFormQorGameMain& form) {
    form.Scenes[scTitle] = &title;
    form.Scenes[scGameOver] = &gameOver;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Headless->MessageBoxes().empty());
  EXPECT_GT(keyFrame, 100) << "the picture faded in first";
  EXPECT_EQ(title.Resets, 2) << "back at the title";
  EXPECT_FALSE(gameOver.Started);
}
