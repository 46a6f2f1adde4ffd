/*
 * Keeps a catalog of teleport targets keyed by map id, with key 0 reserved for the escape point,
 * and moves the party to a chosen entry. Reset, loading and DeleteDestination all keep entry 0 in
 * the list, so GetEscapePoint and the count test in CanTeleportNow can rely on it. Whether a jump
 * is allowed is asked separately: Execute itself checks neither permissions nor flying.
 */
#include "state/QGD_Teleport.h"

#include "data/QD_MapTree.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_System.h"

TLink<TQorgTeleport> QorgTeleport("QorgTeleport");

namespace {

constexpr int32_t FacingDown = 2;

bool IsPlayerFlying() {
  return QorgParty->Flying != 0;
}

// The callers never ask for an entry that is not there; if one does, the program ends through
// its error box instead of reading a missing entry.
TQorgTeleportItem* Expect(TQorgTeleportItem* item) {
  if (item == nullptr) throw Exception("Assertion failed (QGD_Teleport)");
  return item;
}

} // namespace

// The defaults equal the values Clear sets.
void TQorgTeleportItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&DestMapId, 0, "DestMapId");
    break;
  case 2:
    d.InitInteger(&DestX, 0, "DestX");
    break;
  case 3:
    d.InitInteger(&DestY, 0, "DestY");
    break;
  case 4:
    d.InitBoolean(&SwitchOnArrival, 0, "SwitchOnArrival");
    break;
  case 5:
    d.InitInteger(&ArrivalSwitchId, 0, "ArrivalSwitchId");
    break;
  }
}

void TQorgTeleportItem::Clear() {
  TCatalogItem::Clear();
  DestMapId = DestX = DestY = 0;
  SwitchOnArrival = 0;
  ArrivalSwitchId = 0;
}

void TQorgTeleportItem::Execute() {
  TQorgParty& player = *QorgParty;
  player.LeaveVehicle();
  int32_t mapId = DestMapId;
  // An area is no map to stand on, so its parent is used: if entry 12 is an area under map 3, the
  // party lands on map 3.
  if (const TQorMapTreeItem* node = MapTree->FindItem(DestMapId); node && node->IsArea())
    mapId = node->Parent;
  player.SetPosition(mapId, DestX, DestY);
  player.Direction = FacingDown;
  player.Facing = FacingDown;
  // Set before RefreshEvents, so the refresh already works with the new switch value.
  if (SwitchOnArrival != 0) QorgSystem->SetSwitch(ArrivalSwitchId, 1);
  QorgMap->RefreshEvents();
}

void TQorgTeleport::Reset() {
  Clear();
  GetOrCreate(0);
}

void TQorgTeleport::LoadFromStream(TMemoryStream& stream) {
  try {
    TCatalog::LoadFromStream(stream);
  } catch (...) {
    // A failed read may leave half a list, so it is emptied to the bare escape point before the
    // error goes on.
    Reset();
    throw;
  }
  // No map has a negative id, and the escape point stays first.
  while (!Items.empty() && Items.front()->ID < 0) Items.erase(Items.begin());
  GetOrCreate(0);
}

TQorgTeleportItem* TQorgTeleport::GetByIndex(int index) const {
  return Expect(GetItem(index));
}

TQorgTeleportItem* TQorgTeleport::GetByID(int32_t mapId) const {
  return Expect(FindItem(mapId));
}

void TQorgTeleport::SetDestination(int32_t mapId, int32_t x, int32_t y, bool switchOnArrival,
                                   int32_t switchId) {
  // Map id 0 passes and sets the escape point; an existing entry is overwritten.
  if (mapId < 0) return;
  TQorgTeleportItem* item = GetOrCreate(mapId);
  item->DestMapId = mapId;
  item->DestX = x;
  item->DestY = y;
  item->SwitchOnArrival = switchOnArrival;
  item->ArrivalSwitchId = switchId;
}

void TQorgTeleport::DeleteDestination(int32_t mapId) {
  if (mapId == 0) return;
  for (auto it = Items.begin(); it != Items.end(); ++it) {
    if ((*it)->ID == mapId) {
      Items.erase(it); // the later keys stay as they are
      return;
    }
  }
}

bool TQorgTeleport::CanTeleportNow() const {
  // The escape point counts as one entry, so 2 means at least one real destination.
  return QorgSystem->TeleportAllowed != 0 && GetCount() >= 2 && !IsPlayerFlying();
}

bool TQorgTeleport::CanEscapeNow() const {
  return QorgSystem->EscapeAllowed != 0 && GetEscapePoint()->DestMapId > 0 && !IsPlayerFlying();
}
