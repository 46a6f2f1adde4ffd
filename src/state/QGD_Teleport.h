// The teleport destinations the teleport skill offers, one per destination map, and the escape
// point (key 0) the escape skill returns to.
#pragma once

#include "data/Catalog.h"
#include "platform/SysUtils.h"

#include <cstdint>

class TQorgTeleportItem : public TCatalogItem {
public:
  explicit TQorgTeleportItem(int32_t id) : TCatalogItem(id) { TQorgTeleportItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Takes the party there, facing down.
  void Execute();

  int32_t DestMapId; // for the escape point 0: none set
  int32_t DestX, DestY;
  uint8_t SwitchOnArrival;
  int32_t ArrivalSwitchId;
};

class TQorgTeleport : public TCatalogOf<TQorgTeleportItem> {
public:
  TQorgTeleport() { Reset(); }
  // Only the escape point, all zero.
  void Reset();
  // The list, then the escape point if the stream lacked it.
  void LoadFromStream(TMemoryStream& stream) override;

  TQorgTeleportItem* GetEscapePoint() const { return GetByID(0); }
  // The entry must exist.
  TQorgTeleportItem* GetByIndex(int index) const;
  TQorgTeleportItem* GetByID(int32_t mapId) const;
  void SetDestination(int32_t mapId, int32_t x, int32_t y, bool switchOnArrival, int32_t switchId);
  // The escape point is never removed.
  void DeleteDestination(int32_t mapId);
  // Teleporting allowed, a destination besides the escape point and the player not flying.
  bool CanTeleportNow() const;
  // Escaping allowed, an escape point on a map and the player not flying.
  bool CanEscapeNow() const;
};

// The one teleport list of the run, created by the save data.
extern TLink<TQorgTeleport> QorgTeleport;
