// The game-over scene: the game-over picture until a key returns to the title.
#pragma once

#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"

class TQorGameOverScene : public TQorScene {
public:
  TQorGameOverScene();

  void Update() override;
  void Draw() override;
  void Reset() override;

  bool Started = false;
  TVistrelSheet PictureSheet;

private:
  void Start();
  void Finish();
};

extern TLink<TQorGameOverScene> QorGameOverScene;
