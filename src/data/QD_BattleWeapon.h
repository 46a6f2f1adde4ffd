// The per-hero battle animation entries of weapons and skills: how one hero (the entry's id)
// shows a weapon's attack or a skill's use.
#pragma once

#include "data/Catalog.h"

class TQorCBADataItem : public TCatalogItem {
public:
  explicit TQorCBADataItem(int32_t id) : TCatalogItem(id) { TQorCBADataItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Chunk2;
  int32_t WeaponShowsAnimation; // 0 the pose with the weapon graphic, 1 animation AnimationID
  int32_t WeaponGraphic;        // index in the hero's battler set; below 0 none
  int32_t Movement;
  int32_t Afterimage;
  int32_t Repeats;
  uint8_t Ranged;
  int32_t ProjectileGraphic;
  int32_t ProjectileSpeed; // 0, 1, 2: 40, 80, 120 frames of flight
  int32_t AnimationID;
  int32_t Pose;
};

class TQorCBAData : public TCatalogOf<TQorCBADataItem> {
public:
  // By hero id.
  TQorCBADataItem* GetByID(int32_t id) const;
};
