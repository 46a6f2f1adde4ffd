// The game state the event commands work on: the fixture game "commands" (five heroes, four
// items: a sword, an axe that needs both hands, a shield and a potion; two conditions, two
// classes, three battle commands, one common event per family of commands, a room and a yard)
// with the whole run-time state, an empty party, and a message window whose host shows the
// system state.
#pragma once

#include "media/MultiInput.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "support/FakeBattleServices.h"
#include "support/FakeFieldServices.h"
#include "support/FakeWindowHost.h"
#include "support/GameStateFixture.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

// The window's view of the system state: the face, the message position and the variables that
// the commands set.
class TStateWindowHost : public TFakeWindowHost {
public:
  // The message window asks for its position when it is created, before the state exists.
  int MessagePosition() override {
    return QorgSystem.IfInstalled() ? QorgSystem->MessagePosition : Position;
  }
  TQorSystemGraphic& SystemGraphic() override {
    return QorgSystem.IfInstalled() ? *QorgSystem->SystemGraphic : Test.Graphic;
  }
  bool IsFaceShown() override { return QorgSystem->IsFaceShown(); }
  int FacePosition() override { return QorgSystem->FacePosition; }
  TVistrelSheet* FaceSheet() override { return &QorgSystem->FaceSheet; }
  int32_t GetVariable(int id) override { return QorgSystem->GetVariable(id); }
  void SetVariable(int id, int32_t value) override { QorgSystem->SetVariable(id, value); }
};

class ScripterCommandTest : public THeadlessTest {
protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    State = std::make_unique<TGameState>(FixtureGameFolder("commands"));
    WindowHost = &WindowState; // in place of the game's host the state installed
    System = &*QorgSystem;
    Party = &*QorgPartyInfo;
    Heroes = &*QorgPlayer;
    StateWindow = &*QorMessageWindow;
    StatePool = &*QorMessagePool;
    QorMessageWindow = &Window;
    QorMessagePool = &Pool;
    // The message window draws with the game's own system graphic.
    System->SystemGraphic->Screen = &WindowState.Screen();
    QorgParty->SetPosition(1, 10, 8);
  }
  void TearDown() override {
    QorMessageWindow = StateWindow;
    QorMessagePool = StatePool;
    State.reset();
    GameInput = nullptr;
    Input.reset();
    THeadlessTest::TearDown();
  }
  // Runs the script in the foreground interpreter until it ends or a line waits.
  TQorgScripter& Run(const TQorEventScriptList& script, int maxLines = 1000) {
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, script);
    for (int n = 0; n < maxLines && Runner->IsRunning(); ++n)
      if (!Runner->ExecuteLine()) break;
    return *Runner;
  }
  int32_t Var(int32_t id) const { return System->GetVariable(id); }
  // The page the room's sign shows: 2 while switch 1 is on, once the pages are refreshed.
  static int32_t SignPage() { return QorgMap->Events->GetByID(3)->GetPageId(); }
  int GameOverChecks() const {
    return static_cast<int>(std::count(Services.Log.begin(), Services.Log.end(), "game over?"));
  }

  TStateWindowHost WindowState;
  std::unique_ptr<TMultiInput> Input;
  std::unique_ptr<TGameState> State;
  TQorMessageWindow Window;
  TQorMessagePool Pool;
  TFakeFieldServices Services;
  TFakeBattleServices MapBattle; // as the battle scene is on the map: monsters may act
  TQorgSystem* System = nullptr;
  TQorgPartyInfo* Party = nullptr;
  TQorgPlayer* Heroes = nullptr;
  TQorMessageWindow* StateWindow = nullptr;
  TQorMessagePool* StatePool = nullptr;
  std::shared_ptr<TQorgScripter> Runner;
};
