// The game state the event commands work on, built from a small database in code: five heroes,
// four items (a sword, an axe that needs both hands, a shield, a potion), two conditions, and
// the system state, the party, the roster and the message window installed in their pointers.
#pragma once

#include "data/DataBaseObj.h"
#include "graphics/FakeWindowHost.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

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

class TCommandPartyField : public TQorgPartyField {
public:
  bool IsPlayerFlying() const override { return false; }
  void RefreshPlayerSprite() override { ++SpriteRefreshes; }
  void RefreshEventPages() override {}
  int SpriteRefreshes = 0;
};

class TCommandFieldServices : public TFieldServices {
public:
  void RequestTransfer(int32_t, int32_t, int32_t, int32_t) override {}
  void PerformTransfer() override {}
  void StartBattle() override {}
  void RefreshEvents() override {}
  void CheckGameOver() override { ++GameOverChecks; }
  void RestAtInn() override {}
  int GameOverChecks = 0;
};

// The window's view of the system state: the face, the message position and the variables that
// the commands set.
class TStateWindowHost : public TFakeWindowHost {
public:
  // The message window asks for its position when it is created, before the state exists.
  int MessagePosition() override { return QorgSystem ? QorgSystem->MessagePosition : Position; }
  bool IsFaceShown() override { return QorgSystem->IsFaceShown(); }
  int FacePosition() override { return QorgSystem->FacePosition; }
  TVistrelSheet* FaceSheet() override { return &QorgSystem->FaceSheet; }
  int32_t GetVariable(int id) override { return QorgSystem->GetVariable(id); }
  void SetVariable(int id, int32_t value) override { QorgSystem->SetVariable(id, value); }
};

class ScripterCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    DBPlayer->Reset(5);
    DBItem->Reset(4);
    DBStatus->Reset(2);
    DBSkill->Reset(3);
    const char* names[] = {"Ann", "Bo", "Cy", "Di", "Ed"};
    for (int id = 1; id <= 5; ++id) {
      TQorPlayerItem& hero = *DBPlayer->GetByID(id);
      hero.Name = names[id - 1];
      hero.InitialLevel = 1;
      hero.MaxLevel = 50;
      hero.ExpBase = 10;
      hero.ExpInflation = 10;
      for (int level = 1; level <= 99; ++level) {
        hero.SetStatAtLevel(skMaxHP, level, 100 + 10 * level);
        hero.SetStatAtLevel(skMaxSP, level, 20 + level);
        hero.SetStatAtLevel(skAttack, level, 30 + level);
        hero.SetStatAtLevel(skDefense, level, 30);
        hero.SetStatAtLevel(skSpirit, level, 40);
        hero.SetStatAtLevel(skAgility, level, 50);
      }
    }
    Item(1, ikWeapon).AttackBonus = 5;
    Item(2, ikWeapon).TwoHanded = 1;
    Item(3, ikShield).DefenseBonus = 4;
    Item(4, ikMedicine);
    DBStatus->GetByID(1)->Name = "Dead";
    DBStatus->GetByID(2)->Name = "Poison";
    System = std::make_unique<TQorgSystem>();
    Party = std::make_unique<TQorgPartyInfo>();
    Heroes = std::make_unique<TQorgPlayer>();
    QorgSystem = System.get();
    QorgPartyInfo = Party.get();
    QorgPlayer = Heroes.get();
    QorMessageWindow = &Window;
    QorMessagePool = &Pool;
    ScripterHost = &Host;
    QorgPartyField = &Field;
    FieldServices = &Services;
  }
  void TearDown() override {
    FieldServices = nullptr;
    QorgPartyField = nullptr;
    ScripterHost = nullptr;
    QorMessagePool = nullptr;
    QorMessageWindow = nullptr;
    QorgPlayer = nullptr;
    QorgPartyInfo = nullptr;
    QorgSystem = nullptr;
  }
  static TQorItemItem& Item(int32_t id, uint8_t kind) {
    TQorItemItem& item = *DBItem->GetByID(id);
    item.Kind = kind;
    return item;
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

  TQorDataBase DataBase;
  TStateWindowHost WindowState;
  TQorMessageWindow Window;
  TQorMessagePool Pool;
  TCommandScripterHost Host;
  TCommandPartyField Field;
  TCommandFieldServices Services;
  std::unique_ptr<TQorgSystem> System;
  std::unique_ptr<TQorgPartyInfo> Party;
  std::unique_ptr<TQorgPlayer> Heroes;
  std::shared_ptr<TQorgScripter> Runner;
};
