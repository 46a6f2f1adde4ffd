// The base of the nine scenes: the scene's draw, a frame wait that keeps drawing, fades, the
// battle-start flash and the screen transitions that show a scene or erase the screen.
#pragma once

#include "data/RuntimeData.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <cstdint>

// How a scene is shown or the screen erased; the system state's slots hold these values.
using TTransitionType = uint8_t;

// What the zoom transition reads of the run-time state; the game state installs it.
class TTransitionState {
public:
  virtual ~TTransitionState() = default;
  virtual TSceneCode CurrentSceneNumber() const = 0;
  // The player character's screen position.
  virtual int PlayerScreenX() const = 0;
  virtual int PlayerScreenY() const = 0;
};
extern TLink<TTransitionState> TransitionState;

class TQorScene {
public:
  // Both boards 320x240, black.
  TQorScene();
  virtual ~TQorScene() = default;
  TQorScene(const TQorScene&) = delete;
  TQorScene& operator=(const TQorScene&) = delete;

  // The per-frame update the frame loop calls for the current scene.
  virtual void Update() = 0;
  // Draws the whole picture into the display's frame board.
  virtual void Draw() = 0;
  // Clears both boards; every scene calls it from its own.
  virtual void Reset();
  // The field scene can have its frame drawn while the loop lags.
  virtual bool ForceDraw() const { return false; }

  // One frame passes; it is drawn and presented only while the display keeps up.
  void WaitFrame();
  // step: percent of brightness per frame. A step that is not positive ends at once.
  void FadeIn(double step);
  void FadeOut(double step);
  void FlashScreen();
  void ShowScreen(int type);
  void EraseScreen(int type);
  void RunTransition(bool show, int type);
  void CrossFade();
  void DrawMosaic(const TVistrelBoard& board, int blockSize);
  void DrawWave(const TVistrelBoard& board, int strength);

  TVistrelBoard BeforeBoard;
  TVistrelBoard AfterBoard;

private:
  void Fade(double step, int target);
};
