// The battle scene current in a scene test, and on the battle fixture game (Ann and Bo, a slime
// of agility 50 and a bat of 100, layout 1) set up to fight the slime alone on the grassland,
// with a field scene to return to.
#pragma once

#include "data/DataBaseObj.h"
#include "data/QD_Player.h"
#include "platform/VirtualKeys.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneTestSupport.h"
#include "state/GraphicsLinks.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"

#include <memory>

// A battle scene made current on whatever game the test opened, with the party view it draws the
// heroes through; the test then places the troop or starts the battle.
class TBattleSceneBase : public TSceneTest {
protected:
  // A new battle scene, current, for the troop with an otherwise fresh battle setup.
  void InstallBattle(int32_t troopId) {
    PartyView = &View;
    QorgSystem->Scene = scBattle;
    BattleSetup = TBattleSetup();
    BattleSetup.TroopId = troopId;
    Scene = std::make_unique<TQorBattleScene>();
    QorBattleScene = Scene.get();
  }
  void TearDown() override {
    Headless->SetFrameHook(nullptr);
    QorBattleScene = nullptr;
    Scene.reset();
    PartyView = nullptr;
    BattleSetup = TBattleSetup();
    TSceneTest::TearDown();
  }

  static TQorgPlayerItem& Hero(int index) { return *QorgPartyInfo->GetMember(index); }
  // A flat curve: the stat is the same at every level.
  static void SetHeroStat(int32_t heroId, int kind, int32_t value) {
    for (int level = 1; level <= MaxStatLevel; ++level)
      DBPlayer->GetByID(heroId)->SetStatAtLevel(kind, level, value);
  }

  TGamePartyView View;
  std::unique_ptr<TQorBattleScene> Scene;
};

class TBattleSceneTest : public TBattleSceneBase {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("battle");
    Field = std::make_unique<TQorFieldScene>();
    QorFieldScene = Field.get();
    InstallBattle(1);
    BattleSetup.BackdropName = "Grassland";
    BattleSetup.StartedFromBlack = true;
  }
  void TearDown() override {
    QorFieldScene = nullptr;
    Field.reset();
    TBattleSceneBase::TearDown();
  }
  // The first frame of the battle: its start with the texts held short by the decision key.
  void StartBattle() {
    Headless->QueueKey(VK_RETURN, true);
    Frame(*Scene);
    Headless->QueueKey(VK_RETURN, false);
    Frame(*Scene);
  }

  std::unique_ptr<TQorFieldScene> Field;
};
