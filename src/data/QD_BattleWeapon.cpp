/*
 * Describes the fields of a hero battle animation record by chunk id, resets them and finds
 * records by id. DescribeField and Clear state the defaults separately, so a changed default has
 * to be changed in both.
 */
#include "data/QD_BattleWeapon.h"

#include "data/ErrorMessage.h"

void TQorCBADataItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  // Ids 1, 10 and 11 match no case and leave d as it came.
  switch (chunkId) {
  case 2:
    d.InitInteger(&Chunk2, 0, nullptr);
    break;
  case 3:
    d.InitInteger(&WeaponShowsAnimation, 0, "WeaponShowsAnimation");
    break;
  case 4:
    d.InitInteger(&WeaponGraphic, 0, "WeaponGraphic");
    break;
  case 5:
    d.InitInteger(&Movement, 0, "Movement");
    break;
  case 6:
    d.InitInteger(&Afterimage, 0, "Afterimage");
    break;
  case 7:
    d.InitInteger(&Repeats, 0, "Repeats");
    break;
  case 8:
    d.InitBoolean(&Ranged, 0, "Ranged");
    break;
  case 9:
    d.InitInteger(&ProjectileGraphic, 0, "ProjectileGraphic");
    break;
  case 12:
    d.InitInteger(&ProjectileSpeed, 0, "ProjectileSpeed");
    break;
  case 13:
    d.InitInteger(&AnimationID, 1, "AnimationID");
    break;
  case 14:
    d.InitInteger(&Pose, 3, "Pose");
    break;
  }
}

void TQorCBADataItem::Clear() {
  TCatalogItem::Clear();
  Chunk2 = 0;
  WeaponShowsAnimation = 0;
  WeaponGraphic = 0;
  Movement = 0;
  Afterimage = 0;
  Repeats = 0;
  Ranged = 0;
  ProjectileGraphic = 0;
  ProjectileSpeed = 0;
  // This and Pose are the two fields that do not start at 0.
  AnimationID = 1;
  Pose = 3;
}

TQorCBADataItem* TQorCBAData::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SHeroBattleAnimationNotFound);
}
