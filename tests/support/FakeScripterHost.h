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
  int32_t GetCharacterDirection(int32_t, int32_t) override { return 2; }
  int32_t FirstAutoStartCommonEvent() override { return 0; }
  bool HasMusicPlayedOnce() override { return false; }

  int PageRefreshes = 0;
};
