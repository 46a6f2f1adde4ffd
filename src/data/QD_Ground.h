// Terrain of the database: what a tile's terrain id means for walking, vehicles, encounters,
// the battle background, the battle condition and the side-view layout.
#pragma once

#include "data/Catalog.h"
#include "data/QD_System.h"

#include <array>

class TQorGroundItem : public TCatalogItem {
public:
  explicit TQorGroundItem(int32_t id) : TCatalogItem(id) { TQorGroundItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t StepDamage; // above 0 hurts each member per step, below 0 heals
  int32_t EncounterRate;
  std::string BattleBackground;
  uint8_t BoatPassable, ShipPassable, AirshipPassable;
  uint8_t AirshipLanding;
  uint8_t BushDepth; // TBushDepth
  TQorSound StepSound;
  uint8_t StepSoundOnDamageOnly;
  int32_t BackgroundType; // 0 the backdrop image, 1 the two panoramas
  std::string BackName;
  uint8_t BackLoopX, BackLoopY;
  int32_t BackSpeedX, BackSpeedY;
  uint8_t FrontOn;
  std::string FrontName;
  uint8_t FrontLoopX, FrontLoopY;
  int32_t FrontSpeedX, FrontSpeedY;
  int32_t ConditionFlags; // bits 0..3 allow battle conditions 1..4
  std::array<int32_t, 4> ConditionChance;
  int32_t Chunk45;
  int32_t LayoutTop;   // y of the first battler's bottom edge
  int32_t LayoutAngle; // milliradians
  int32_t LayoutWidth; // thousandths of a pixel
};

class TQorGround : public TCatalogOf<TQorGroundItem> {
public:
  TQorGroundItem* GetByID(int32_t id) const;
};
