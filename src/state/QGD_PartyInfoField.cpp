// The party's and the teleport list's questions of the field in the running program, answered
// by the player character and the run-time map.
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Teleport.h"

#include "platform/SysUtils.h"

namespace {

// Looks the player up at each call and keeps no reference, so the links can be installed
// independently of the player's creation.
TQorgParty& Player() {
  return Linked(QorgParty, "QorgParty");
}

void RefreshMapEventPages() {
  TQorgMap& map = Linked(QorgMap, "QorgMap");
  // Without an event list there are no pages to refresh.
  if (map.Events != nullptr) map.Events->RefreshPages();
}

class TGamePartyField : public TQorgPartyField {
public:
  bool IsPlayerFlying() const override { return Player().Flying != 0; }
  void RefreshPlayerSprite() override { Player().RefreshSprite(); }
  void RefreshEventPages() override { RefreshMapEventPages(); }
};

class TGameTeleportField : public TQorgTeleportField {
public:
  void LeaveVehicle() override { Player().LeaveVehicle(); }
  void SetPlayerPosition(int32_t mapId, int32_t x, int32_t y) override {
    Player().SetPosition(mapId, x, y);
  }
  void SetPlayerDirection(int32_t direction) override {
    TQorgParty& player = Player();
    // Direction and Facing are set together so that they agree. The number is cast unchecked, so
    // it has to be a valid TDirection.
    player.Direction = static_cast<TDirection>(direction);
    player.Facing = static_cast<uint8_t>(direction);
  }
  void RefreshEventPages() override { RefreshMapEventPages(); }
};

TGamePartyField GamePartyField;
TGameTeleportField GameTeleportField;

} // namespace

// The links point at objects with static lifetime, so nobody has to free them.
void InstallPartyFieldLinks() {
  QorgPartyField = &GamePartyField;
  QorgTeleportField = &GameTeleportField;
}

void RemovePartyFieldLinks() {
  // Cleared only while it still points here, so a field installed by someone else stays.
  if (QorgPartyField == &GamePartyField) QorgPartyField = nullptr;
  if (QorgTeleportField == &GameTeleportField) QorgTeleportField = nullptr;
}
