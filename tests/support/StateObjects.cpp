/*
 * Owns the state objects through unique pointers and publishes them in the program-wide links. The
 * destructors' bodies clear the links before the members are freed, so a link is not left pointing
 * at a dead object.
 */
#include "support/StateObjects.h"

namespace {

// Sets the link as soon as T is built, so the next constructor can reach it.
template <class T> T* Install(TLink<T>& link, std::unique_ptr<T>& owner) {
  owner = std::make_unique<T>();
  link = owner.get();
  return owner.get();
}

} // namespace

TStateObjects::TStateObjects() {
  Install(QorgSystem, System);
  Install(QorgScreen, Screen);
  Install(QorgParty, Player);
  Install(QorgPlayer, Heroes);
  Install(QorgPartyInfo, Party);
  Install(QorgTeleport, Teleport);
  Install(QorgMonster, Troop);
  Install(QorgBattleScripter, BattleScripter);
}

TStateObjects::~TStateObjects() {
  QorgBattleScripter = nullptr;
  QorgMonster = nullptr;
  QorgTeleport = nullptr;
  QorgPartyInfo = nullptr;
  QorgPlayer = nullptr;
  QorgParty = nullptr;
  QorgScreen = nullptr;
  QorgSystem = nullptr;
}

TVehicleObjects::TVehicleObjects()
    : Boat(std::make_unique<TQorgShip>(vhBoat)), Ship(std::make_unique<TQorgShip>(vhShip)),
      Airship(std::make_unique<TQorgShip>(vhAirship)) {
  QorgBoat = Boat.get();
  QorgShip = Ship.get();
  QorgAirship = Airship.get();
}

TVehicleObjects::~TVehicleObjects() {
  QorgAirship = nullptr;
  QorgShip = nullptr;
  QorgBoat = nullptr;
}
