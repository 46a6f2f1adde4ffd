// The run-time state objects of the party, its player character and of a battle, created on the
// test's database (which must exist) and installed in their program-wide links for the life of the
// object.
#pragma once

#include "state/QGD_Monster.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"

#include <memory>

class TStateObjects {
public:
  // In the order of the save file: each may ask the ones before it.
  TStateObjects();
  ~TStateObjects();
  TStateObjects(const TStateObjects&) = delete;
  TStateObjects& operator=(const TStateObjects&) = delete;

  std::unique_ptr<TQorgSystem> System;
  std::unique_ptr<TQorgScreen> Screen;
  std::unique_ptr<TQorgParty> Player; // the player character
  std::unique_ptr<TQorgPlayer> Heroes;
  std::unique_ptr<TQorgPartyInfo> Party;
  std::unique_ptr<TQorgTeleport> Teleport;
  std::unique_ptr<TQorgMonster> Troop;
  std::unique_ptr<TQorgBattleScripter> BattleScripter;
};

// The boat, the ship and the airship at the map tree's start positions, installed in their links
// for the life of the object (the map tree and the system record must exist).
class TVehicleObjects {
public:
  TVehicleObjects();
  ~TVehicleObjects();
  TVehicleObjects(const TVehicleObjects&) = delete;
  TVehicleObjects& operator=(const TVehicleObjects&) = delete;

  std::unique_ptr<TQorgShip> Boat, Ship, Airship;
};
