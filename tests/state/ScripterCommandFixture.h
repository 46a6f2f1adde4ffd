// The game state the event commands work on: the fixture game "commands" (five heroes, four
// items: a sword, an axe that needs both hands, a shield and a potion; two conditions, two
// classes, three battle commands, and one common event per family of commands) with the whole
// run-time state, an empty party, and a message window whose host shows the system state.
#pragma once

#include "graphics/FakeWindowHost.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "support/FakeFieldServices.h"
#include "support/GameStateFixture.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

// Answers what the commands ask of the map: page refreshes and character directions.
class TCommandScripterHost : public TScripterHost {
public:
  bool IsSavedMapCurrent() override { return true; }
  TInputButtons HeldButtons() override { return {}; }
  TInputButtons PressedButtons() override { return {}; }
  TInputDirection InputDirection() override { return idNone; }
  bool IsTestPlay() override { return false; }
  bool IsEndScriptKeyDown() override { return false; }
  int GetEventCount() override { return 0; }
  int32_t GetEventIdAt(int) override { return 0; }
  bool IsEventStarting(int32_t) override { return false; }
  void ClearEventStarting(int32_t) override {}
  bool IsEventActive(int32_t) override { return true; }
  bool IsEventStartedByKey(int32_t) override { return false; }
  const TQorEventScriptList& GetEventCurrentScript(int32_t) override { return Empty; }
  const TQorEventScriptList& GetEventPageScript(int32_t, int32_t) override { return Empty; }
  void DisableEvent(int32_t) override {}
  void FinishEventScript(int32_t) override {}
  void RefreshEventPages() override { ++Refreshes; }
  bool AnyForcedRouteRunning() override { return false; }
  void EndPlayerForcedRoute() override {}
  bool IsVehicleTransitionRunning() override { return false; }
  int32_t GetCharacterDirection(int32_t code, int32_t owner) override {
    return Directions.at(code == 10005 ? owner : code);
  }
  int32_t PlayerVehicleKind() override { return 0; }
  int32_t FirstAutoStartCommonEvent() override { return 0; }
  int32_t Timer1Seconds() override { return QorgPartyInfo->GetTimer1Seconds(); }
  int32_t Timer2Seconds() override { return QorgPartyInfo->GetTimer2Seconds(); }
  int32_t Gold() override { return QorgPartyInfo->Gold; }
  void PayGold(int32_t amount) override { QorgPartyInfo->PayGold(amount); }
  bool HasItem(int32_t itemId) override { return QorgPartyInfo->HasItem(itemId); }
  bool TestHero(int32_t, int32_t, int32_t, const std::string&) override { return false; }
  void CheckHero(int32_t heroId) override { QorgPlayer->GetByID(heroId); }
  std::vector<int32_t> PartyMemberIds() override {
    std::vector<int32_t> ids;
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
      ids.push_back(QorgPartyInfo->GetMemberId(i));
    return ids;
  }
  void RestAtInn() override {}
  void CheckGameOver() override { ++GameOverChecks; }
  bool HasMusicPlayedOnce() override { return false; }
  bool MonstersMayAct() override { return true; }
  int32_t BattleResultByte() override { return -1; }

  TQorEventScriptList Empty;
  std::map<int32_t, int32_t> Directions;
  int Refreshes = 0, GameOverChecks = 0;
};

// The window's view of the system state: the face, the message position and the variables that
// the commands set.
class TStateWindowHost : public TFakeWindowHost {
public:
  // The message window asks for its position when it is created, before the state exists.
  int MessagePosition() override { return QorgSystem ? QorgSystem->MessagePosition : Position; }
  TQorSystemGraphic& SystemGraphic() override {
    return QorgSystem ? *QorgSystem->SystemGraphic : Test.Graphic;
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
    State = std::make_unique<TGameState>(FixtureGameFolder("commands"));
    System = QorgSystem;
    Party = QorgPartyInfo;
    Heroes = QorgPlayer;
    StateWindow = QorMessageWindow;
    StatePool = QorMessagePool;
    QorMessageWindow = &Window;
    QorMessagePool = &Pool;
    ScripterHost = &Host;
    // The message window draws with the game's own system graphic.
    System->SystemGraphic->Screen = &WindowState.Screen();
  }
  void TearDown() override {
    ScripterHost = nullptr;
    QorMessageWindow = StateWindow;
    QorMessagePool = StatePool;
    State.reset();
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
  int GameOverChecks() const {
    return static_cast<int>(std::count(Services.Log.begin(), Services.Log.end(), "game over?"));
  }

  TStateWindowHost WindowState;
  std::unique_ptr<TGameState> State;
  TQorMessageWindow Window;
  TQorMessagePool Pool;
  TCommandScripterHost Host;
  TFakeFieldServices Services;
  TQorgSystem* System = nullptr;
  TQorgPartyInfo* Party = nullptr;
  TQorgPlayer* Heroes = nullptr;
  TQorMessageWindow* StateWindow = nullptr;
  TQorMessagePool* StatePool = nullptr;
  std::shared_ptr<TQorgScripter> Runner;
};
