/*
 * Runs the title menu around the Started flag: the first Update calls Start, which plays the logo
 * if it is due, loads the picture, starts the music and opens the menu, and later updates act on
 * the decision button. A new game or Continue passes through Finish, which fades out and resets
 * the scene, so the next Update builds it afresh. ShowLogo and ShowTitle live outside the scene
 * and outlast its resets.
 */
#include "scenes/QS_Title.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "platform/Platform.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"

#include <algorithm>

TLink<TQorTitleScene> QorTitleScene("QorTitleScene");

namespace {

// The order matches the rows drawn at y 8, 24 and 40, because CursorIndex is compared with these
// values.
enum TTitleEntry { teNewGame, teContinue, teQuit };

} // namespace

TQorTitleScene::TQorTitleScene() {
  TQorTitleScene::Reset();
}

void TQorTitleScene::Reset() {
  TQorScene::Reset();
  Started = false;
  FirstShow = true;
  TitleSheet.FreeImage();
  MenuWindow.Hide();
}

void TQorTitleScene::Start() {
  Started = true;
  TitleSheet.SetSize(320, 240);
  if (FirstShow && ShowLogo) {
    for (int i = 0; i < 10; ++i) WaitFrame();
    TitleSheet.LoadFromXyzResource("LOGO1", true);
    PlayLogo();
    ShowLogo = false;
  }

  HasSaves = false;
  // Stops at the first slot whose header carries a time stamp; one save is enough to enable
  // Continue.
  for (int slot = 1; slot <= SaveSlotCount && !HasSaves; ++slot) {
    GameSaveData->LoadSlotHeader(slot);
    HasSaves = QorgSaveHeader->TimeStamp > 0;
  }

  LoadScreenPicture(TitleSheet, DBSystem->TitleName, "Title");
  if (ShowTitle) QorgSystem->PlayMusic(QorgSystem->GetTitleMusic(), false);

  const std::string& newGame = DBVocabulary->GetTerm(vtTitleNewGame);
  const std::string& continueWord = DBVocabulary->GetTerm(vtTitleContinue);
  const std::string& quit = DBVocabulary->GetTerm(vtTitleQuit);
  // Six pixels for each byte of the longest word plus 8 of margin on each side: 8 bytes give 64,
  // so the window starts at x 128 and is centred on 160.
  const int width =
      6 * static_cast<int>(std::max({newGame.size(), continueWord.size(), quit.size()})) + 16;
  if (ShowTitle && FirstShow) FadeIn(3);

  // Without a title picture the window is centred vertically as well: 88 + 64 / 2 = 120, half of
  // 240.
  if (ShowTitle)
    MenuWindow.Open(160 - width / 2, 148, width, 64, FirstShow);
  else
    MenuWindow.Open(160 - width / 2, 88, width, 64, false);
  MenuWindow.DrawText(8, 8, newGame, 0, true);
  MenuWindow.DrawText(8, 24, continueWord, HasSaves ? 0 : 3, true);
  MenuWindow.DrawText(8, 40, quit, 0, true);
  MenuWindow.SetCursorActive(true);
  if (!FirstShow) MenuWindow.SetCursorIndex(teContinue);
  FadeIn(20);
}

void TQorTitleScene::PlayLogo() {
  FadeIn(10);
  GameDisplay->Resync();
  for (int i = 0; i < 20; ++i) WaitFrame();
  // Update does not run during this loop, so it polls the input itself. It lasts at most 60
  // frames, and holding the decision button ends it early.
  for (int i = 0; i < 60; ++i) {
    GameInput->Update();
    if (GameInput->Held().Contains(ibDecision)) break;
    WaitFrame();
  }
  GameInput->Flush();
  FadeOut(10);
}

void TQorTitleScene::Update() {
  if (!Started) Start();
  MenuWindow.Update();
  if (!MenuWindow.IsOpen() || !ScenePressed(ibDecision)) return;
  switch (MenuWindow.CursorIndex) {
  case teNewGame:
    StartNewGame();
    break;
  case teContinue:
    if (!HasSaves) {
      PlaySceneSound(sskBuzzer);
      break;
    }
    PlaySceneSound(sskDecision);
    Finish();
    QorgSystem->Scene = scSaveFile;
    SaveFileSetup = TSaveFileSetup{};
    break;
  default:
    PlaySceneSound(sskDecision);
    QorgSystem->FadeOutMusic(400);
    FadeOut(4);
    Platform().PostCloseRequest();
    break;
  }
}

void TQorTitleScene::StartNewGame() {
  PlaySceneSound(sskDecision);
  QorgSystem->FadeOutMusic(800);
  // The screen goes black first, so the wait for the music happens out of sight.
  Finish();
  WaitOutMusicFade();
  QorgSystem->Scene = scField;
  GameSaveData->NewGame();
  FieldScene->FadeIn(3);
}

void TQorTitleScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  Reset();
  // Must follow Reset, which sets FirstShow to true again.
  FirstShow = false;
}

void TQorTitleScene::Draw() {
  if (!Started) return;
  TVistrelBoard& screen = SceneScreen();
  screen.FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  if (ShowLogo || ShowTitle) screen.Draw(0, 0, TitleSheet, TitleSheet.GetBoundsRect());
  MenuWindow.Draw();
}
