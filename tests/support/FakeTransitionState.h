// The run-time state as the zoom transition reads it, for tests; it installs itself.
#pragma once

#include "graphics/QS_Base.h"

class TFakeTransitionState : public TTransitionState {
public:
  TFakeTransitionState() { TransitionState = this; }
  TFakeTransitionState(const TFakeTransitionState&) = delete;
  TFakeTransitionState& operator=(const TFakeTransitionState&) = delete;
  ~TFakeTransitionState() override { TransitionState = nullptr; }
  TSceneCode CurrentSceneNumber() const override { return Scene; }
  int PlayerScreenX() const override { return X; }
  int PlayerScreenY() const override { return Y; }

  TSceneCode Scene = scField;
  int X = 40, Y = 200;
};
