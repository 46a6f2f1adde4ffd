// The title scene: the start-up logo once per run, the title picture and music, and the window
// with New game, Continue and Quit.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"

class TQorTitleScene : public TQorScene {
public:
  TQorTitleScene();

  void Update() override;
  void Draw() override;
  void Reset() override;

  bool Started = false;
  // From a reset to the first finish: the logo may play, the title fades in slowly and the
  // window opens with its animation.
  bool FirstShow = true;
  bool HasSaves = false;
  // The logo first, then the title picture.
  TVistrelSheet TitleSheet;
  // 0 New game, 1 Continue, 2 Quit.
  TQorWindow MenuWindow;
  // Shown after a new game; the main form sets it.
  TLink<TQorScene> FieldScene{"FieldScene"};

private:
  void Start();
  void PlayLogo();
  void Finish();
  void StartNewGame();
};

extern TLink<TQorTitleScene> QorTitleScene;
