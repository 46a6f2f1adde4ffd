// The scenes on a copy of the fixture game: the display, the input poller, a window host on the
// game's own system graphic that reads the poller and logs the system sounds, and one pass of
// the frame loop for a scene; and a stand-in scene that counts what is asked of it.
#pragma once

#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "graphics/QS_Base.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "state/QGD_System.h"
#include "support/FakeBattleServices.h"
#include "support/FakeWindowHost.h"
#include "support/GameStateFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

class TSceneWindowHost : public TFakeWindowHost {
public:
  TQorSystemGraphic& SystemGraphic() override { return *QorgSystem->SystemGraphic; }
  TSceneCode SceneNumber() override { return QorgSystem->Scene; }
  TInputButtons PressedButtons() override { return GameInput->Pressed(); }
  TInputButtons RepeatedButtons() override { return GameInput->Repeated(); }
  TInputButtons HeldButtons() override { return GameInput->Held(); }
};

// A stand-in scene whose operations count their calls and whose update runs what the test
// gives it: the field a new game or a load hands over to, or a scene of the frame loop.
class TProbeScene : public TQorScene {
public:
  void Update() override {
    ++Updates;
    if (OnUpdate) OnUpdate();
  }
  void Draw() override { ++Draws; }
  void Reset() override {
    TQorScene::Reset();
    ++Resets;
  }
  bool ForceDraw() const override { return Forced; }
  std::function<void()> OnUpdate;
  int Updates = 0;
  int Draws = 0;
  int Resets = 0;
  bool Forced = false;
};

class TSceneTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    Host = std::make_unique<TSceneWindowHost>();
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    OpenFixtureGame("basic");
    ShowLogo = false;
    ShowTitle = true;
  }
  void TearDown() override {
    GameInput = nullptr;
    Input.reset();
    State.reset();
    Host.reset();
    TGameStateTest::TearDown();
  }

  // The game state built again on a copy of the fixture game in Game, the test's host standing in
  // for the game's.
  void OpenFixtureGame(const std::string& name) {
    ReopenCopy(name, Game);
    WindowHost = Host.get();
  }
  // One pass of the frame loop with the scene current: false when the update chose another
  // scene (nothing is drawn then).
  bool Frame(TQorScene& scene) {
    const int current = QorgSystem->Scene;
    ++QorgSystem->FrameCount;
    GameInput->Update();
    scene.Update();
    if (QorgSystem->Scene != current) return false;
    scene.Draw();
    GameDisplay->Present();
    GameDisplay->WaitFrame();
    return true;
  }
  void Frames(TQorScene& scene, int count) {
    for (int i = 0; i < count; ++i) Frame(scene);
  }
  // Puts the key down, runs one frame (the key arrives with its frame wait) and lets it go:
  // the next frame's update sees it pressed, held and repeating.
  void PressKey(TQorScene& scene, int virtualKey) {
    Headless->QueueKey(virtualKey, true);
    Frame(scene);
    Headless->QueueKey(virtualKey, false);
  }
  // Frames passed on the display since the test began.
  int FrameNumber() const { return Headless->FrameNumber(); }
  bool Played(TSystemSoundKind kind) const {
    return std::find(Host->Sounds.begin(), Host->Sounds.end(), kind) != Host->Sounds.end();
  }
  TVistrelBoard& Screen() { return *GameDisplay->Board(); }

  std::unique_ptr<TSceneWindowHost> Host;
  TFakeBattleServices MapBattle; // as the battle scene is on the map: monsters may act
  TTempFolder Game;
  std::unique_ptr<TMultiInput> Input;
};
