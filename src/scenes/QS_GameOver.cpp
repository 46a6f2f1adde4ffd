/*
 * Shows one picture and waits: the first Update after Reset loads it and fades in, and Decision or
 * Cancel fades out, resets the scene and then the display.
 */
#include "scenes/QS_GameOver.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/SceneSupport.h"

TLink<TQorGameOverScene> QorGameOverScene("QorGameOverScene");

TQorGameOverScene::TQorGameOverScene() {
  TQorGameOverScene::Reset();
}

void TQorGameOverScene::Reset() {
  TQorScene::Reset();
  Started = false;
  PictureSheet.FreeImage();
}

void TQorGameOverScene::Start() {
  LoadScreenPicture(PictureSheet, DBSystem->GameOverName, "GameOver");
  Started = true;
  FadeIn(1);
}

void TQorGameOverScene::Update() {
  if (!Started) Start();
  const TInputButtons pressed = GameInput->Pressed();
  if (pressed.Contains(ibDecision) || pressed.Contains(ibCancel)) Finish();
}

void TQorGameOverScene::Finish() {
  // Fades while the picture is still loaded, because Reset frees it.
  FadeOut(1);
  Reset();
  GameDisplay->Reset();
}

void TQorGameOverScene::Draw() {
  // Nothing is painted until Start has loaded the picture.
  if (!Started) return;
  TVistrelBoard& screen = SceneScreen();
  screen.Clear();
  screen.Draw(0, 0, PictureSheet, PictureSheet.GetBoundsRect());
}
