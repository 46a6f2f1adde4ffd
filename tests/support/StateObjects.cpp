#include "support/StateObjects.h"

namespace {

template <class T> T* Install(TLink<T>& link, std::unique_ptr<T>& owner) {
  owner = std::make_unique<T>();
  link = owner.get();
  return owner.get();
}

template <class T> T* Install(T*& link, std::unique_ptr<T>& owner) {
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
