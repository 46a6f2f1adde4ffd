// The field scene's services for tests: a log of what was asked. Installs itself as
// FieldServices while it lives.
#pragma once

#include "state/SceneServices.h"

#include <string>
#include <vector>

// Turns each field scene request into one line of Log, in call order, and carries none of them
// out. Tests compare these texts exactly, so changing a wording breaks the checks that look for
// it.
class TFakeFieldServices : public TFieldServices {
public:
  TFakeFieldServices() { FieldServices = this; }
  // Leaves no services installed, whatever was there before, so two of these should not overlap.
  ~TFakeFieldServices() override { FieldServices = nullptr; }
  TFakeFieldServices(const TFakeFieldServices&) = delete;
  TFakeFieldServices& operator=(const TFakeFieldServices&) = delete;

  void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override {
    // The order is map, x, y, direction: "transfer 2 5 7 0" is map 2 at (5, 7) with direction 0.
    Log.push_back("transfer " + std::to_string(mapId) + " " + std::to_string(x) + " " +
                  std::to_string(y) + " " + std::to_string(direction));
  }
  void PerformTransfer() override { Log.push_back("perform"); }
  // The troop is read from BattleSetup at the moment of the call, so it must be filled in first.
  void StartBattle() override { Log.push_back("battle " + std::to_string(BattleSetup.TroopId)); }
  void CheckGameOver() override { Log.push_back("game over?"); }
  void RestAtInn() override { Log.push_back("inn"); }
  void EraseFieldScreen(int32_t transition) override {
    Log.push_back("erase " + std::to_string(transition));
  }
  void ShowFieldScreen(int32_t transition) override {
    Log.push_back("show " + std::to_string(transition));
  }
  void FadeOutField(int32_t step) override { Log.push_back("fade out " + std::to_string(step)); }

  std::vector<std::string> Log;
};
