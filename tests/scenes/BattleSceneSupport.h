// The battle scene on the battle fixture game (Ann and Bo, a slime of agility 50 and a bat of
// 100, layout 1): current, set up to fight the slime alone on the grassland, with a field scene
// to return to.
#pragma once

#include "platform/VirtualKeys.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneTestSupport.h"
#include "state/GraphicsLinks.h"

#include <memory>

class TBattleSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("battle");
    PartyView = &View;
    Field = std::make_unique<TQorFieldScene>();
    QorFieldScene = Field.get();
    Scene = std::make_unique<TQorBattleScene>();
    QorBattleScene = Scene.get();
    QorgSystem->Scene = scBattle;
    BattleSetup = TBattleSetup();
    BattleSetup.TroopId = 1;
    BattleSetup.BackdropName = "Grassland";
    BattleSetup.StartedFromBlack = true;
  }
  void TearDown() override {
    Headless->SetFrameHook(nullptr);
    QorBattleScene = nullptr;
    Scene.reset();
    QorFieldScene = nullptr;
    Field.reset();
    PartyView = nullptr;
    TSceneTest::TearDown();
  }
  // The first frame of the battle: its start with the texts held short by the decision key.
  void StartBattle() {
    Headless->QueueKey(VK_RETURN, true);
    Frame(*Scene);
    Headless->QueueKey(VK_RETURN, false);
    Frame(*Scene);
  }

  TGamePartyView View;
  std::unique_ptr<TQorFieldScene> Field;
  std::unique_ptr<TQorBattleScene> Scene;
};
