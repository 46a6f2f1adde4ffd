// The interpreter's host for tests that run the whole game state: no map events of its own, no
// input, the saved-map answer as the game gives it. Installs itself as ScripterHost while it lives.
#pragma once

#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Scripter.h"

#include <vector>

class TFakeScripterHost : public TScripterHost {
public:
  TFakeScripterHost() { ScripterHost = this; }
  ~TFakeScripterHost() override { ScripterHost = nullptr; }
  TFakeScripterHost(const TFakeScripterHost&) = delete;
  TFakeScripterHost& operator=(const TFakeScripterHost&) = delete;

  // As the game answers it: the player character's saved map counter is the loaded map's.
  bool IsSavedMapCurrent() override {
    return QorgParty != nullptr && CurrentMap != nullptr &&
           QorgParty->SavedMapCounter == CurrentMap->EditCounter;
  }
  TInputButtons HeldButtons() override { return {}; }
  TInputButtons PressedButtons() override { return {}; }
  TInputDirection InputDirection() override { return idNone; }
  bool IsTestPlay() override { return false; }
  bool IsEndScriptKeyDown() override { return false; }
  int GetEventCount() override { return 0; }
  int32_t GetEventIdAt(int) override { RaiseResString(SEventNotFound); }
  bool IsEventStarting(int32_t) override { RaiseResString(SEventNotFound); }
  void ClearEventStarting(int32_t) override { RaiseResString(SEventNotFound); }
  bool IsEventActive(int32_t) override { RaiseResString(SEventNotFound); }
  bool IsEventStartedByKey(int32_t) override { RaiseResString(SEventNotFound); }
  const TQorEventScriptList& GetEventCurrentScript(int32_t) override {
    RaiseResString(SEventNotFound);
  }
  const TQorEventScriptList& GetEventPageScript(int32_t, int32_t) override {
    RaiseResString(SEventNotFound);
  }
  void DisableEvent(int32_t) override { RaiseResString(SEventNotFound); }
  void FinishEventScript(int32_t) override { RaiseResString(SEventNotFound); }
  void RefreshEventPages() override { ++PageRefreshes; }
  bool AnyForcedRouteRunning() override { return false; }
  void EndPlayerForcedRoute() override {}
  bool IsVehicleTransitionRunning() override { return false; }
  int32_t GetCharacterDirection(int32_t, int32_t) override { return 2; }
  int32_t PlayerVehicleKind() override { return 0; }
  int32_t FirstAutoStartCommonEvent() override { return 0; }
  int32_t Timer1Seconds() override { return 0; }
  int32_t Timer2Seconds() override { return 0; }
  int32_t Gold() override { return 0; }
  void PayGold(int32_t) override {}
  bool HasItem(int32_t) override { return false; }
  bool TestHero(int32_t, int32_t, int32_t, const std::string&) override { return false; }
  void CheckHero(int32_t) override {}
  std::vector<int32_t> PartyMemberIds() override { return {}; }
  void RestAtInn() override {}
  void CheckGameOver() override {}
  bool HasMusicPlayedOnce() override { return false; }
  bool MonstersMayAct() override { return true; }
  int32_t BattleResultByte() override { return -1; }

  int PageRefreshes = 0;
};
