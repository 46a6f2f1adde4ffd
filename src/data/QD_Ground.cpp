/*
 * Ties the numbered chunks of a terrain record to its fields. The integer and boolean defaults
 * stand both in DescribeField and in Clear and must stay equal: the writer leaves out a value at
 * its default, and a record without the chunk relies on what Clear set. Change one side alone and
 * a saved terrain can read back with another value.
 */
#include "data/QD_Ground.h"

#include "data/ErrorMessage.h"

namespace {
// Shared by DescribeField and Clear, so the four chances cannot drift apart between the two.
const int32_t ChanceDefaults[4] = {15, 10, 10, 5};
}

void TQorGroundItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const ChanceNames[4] = {"ConditionChance1", "ConditionChance2",
                                             "ConditionChance3", "ConditionChance4"};
  if (chunkId >= 41 && chunkId <= 44) {
    // Chunk 43 gives index 2: ConditionChance3 with a default of 10.
    int i = chunkId - 41;
    d.InitInteger(&ConditionChance[i], ChanceDefaults[i], ChanceNames[i]);
    return;
  }
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitInteger(&StepDamage, 0, "StepDamage");
    break;
  case 3:
    d.InitInteger(&EncounterRate, 100, "EncounterRate");
    break;
  case 4:
    d.InitString(&BattleBackground, true, "BattleBackground");
    break;
  case 5:
    d.InitBoolean(&BoatPassable, 0, "BoatPassable");
    break;
  case 6:
    d.InitBoolean(&ShipPassable, 0, "ShipPassable");
    break;
  case 7:
    d.InitBoolean(&AirshipPassable, 1, "AirshipPassable");
    break;
  case 9:
    d.InitBoolean(&AirshipLanding, 1, "AirshipLanding");
    break;
  case 11:
    d.InitData(vkBytes, &BushDepth, 1, "BushDepth");
    break;
  case 15:
    // The sound is a record of its own, nested in this chunk, and brings its own defaults.
    d.InitData(&StepSound, "StepSound");
    break;
  case 16:
    d.InitBoolean(&StepSoundOnDamageOnly, 0, "StepSoundOnDamageOnly");
    break;
  // Type 1 shows the two panoramas, which chunks 21 to 35 describe; they are described whatever
  // the type is.
  case 17:
    d.InitInteger(&BackgroundType, 0, "BackgroundType");
    break;
  case 21:
    d.InitString(&BackName, true, "BackName");
    break;
  case 22:
    d.InitBoolean(&BackLoopX, 0, "BackLoopX");
    break;
  case 23:
    d.InitBoolean(&BackLoopY, 0, "BackLoopY");
    break;
  case 24:
    d.InitInteger(&BackSpeedX, 0, "BackSpeedX");
    break;
  case 25:
    d.InitInteger(&BackSpeedY, 0, "BackSpeedY");
    break;
  case 30:
    d.InitBoolean(&FrontOn, 0, "FrontOn");
    break;
  case 31:
    d.InitString(&FrontName, true, "FrontName");
    break;
  case 32:
    d.InitBoolean(&FrontLoopX, 0, "FrontLoopX");
    break;
  case 33:
    d.InitBoolean(&FrontLoopY, 0, "FrontLoopY");
    break;
  case 34:
    d.InitInteger(&FrontSpeedX, 0, "FrontSpeedX");
    break;
  case 35:
    d.InitInteger(&FrontSpeedY, 0, "FrontSpeedY");
    break;
  case 40:
    // Bit i goes with ConditionChance[i]: a value of 4 sets bit 2 and allows condition 3, whose
    // chance is in chunk 43. The default 0 allows none.
    d.InitInteger(&ConditionFlags, 0, "ConditionFlags");
    break;
  case 45:
    d.InitInteger(&Chunk45, 0, nullptr);
    break;
  case 46:
    d.InitInteger(&LayoutTop, 120, "LayoutTop");
    break;
  case 47:
    // 392 milliradians are 0.392 radians, about 22.5 degrees.
    d.InitInteger(&LayoutAngle, 392, "LayoutAngle");
    break;
  case 48:
    // 16000 thousandths make 16 pixels.
    d.InitInteger(&LayoutWidth, 16000, "LayoutWidth");
    break;
  }
}

void TQorGroundItem::Clear() {
  TCatalogItem::Clear();
  StepDamage = 0;
  EncounterRate = 100;
  BattleBackground.clear();
  BoatPassable = ShipPassable = 0;
  AirshipPassable = AirshipLanding = 1;
  BushDepth = 0;
  StepSound.Clear();
  StepSoundOnDamageOnly = 0;
  BackgroundType = 0;
  BackName.clear();
  BackLoopX = BackLoopY = 0;
  BackSpeedX = BackSpeedY = 0;
  FrontOn = 0;
  FrontName.clear();
  FrontLoopX = FrontLoopY = 0;
  FrontSpeedX = FrontSpeedY = 0;
  ConditionFlags = 0;
  // These chances have no effect on their own while ConditionFlags is 0.
  for (int i = 0; i < 4; ++i) ConditionChance[i] = ChanceDefaults[i];
  Chunk45 = 0;
  LayoutTop = 120;
  LayoutAngle = 392;
  LayoutWidth = 16000;
}

TQorGroundItem* TQorGround::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, STerrainNotFound);
}
