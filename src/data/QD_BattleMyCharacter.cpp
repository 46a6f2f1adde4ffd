/*
 * Describes battler animation sets, each holding a list of poses and a list of weapon graphics.
 * Clearing a set, which its constructor also does, builds both lists at full length and names the
 * first twelve poses. The lookups raise an error when nothing is found, with a separate message
 * for poses, weapons and sets.
 */
#include "data/QD_BattleMyCharacter.h"

#include "data/ErrorMessage.h"

namespace {

// The names of the first twelve poses of a new set.
const char* const PoseNames[12] = {"Idle Stance",  "Right Hand",    "Left Hand",  "Skill",
                                   "Dead",         "Damage",        "Bad Status", "Defend",
                                   "Walking Left", "Walking Right", "Victory",    "Item"};

} // namespace

// ---- TQorBattleMyCharacterItem

void TQorBattleMyCharacterItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&FileName, true, "FileName");
    break;
  case 3:
    d.InitInteger(&Row, 0, "Row");
    break;
  case 4:
    d.InitInteger(&ShowsAnimation, 0, "ShowsAnimation");
    break;
  case 5:
    d.InitInteger(&AnimationID, 1, "AnimationID");
    break;
  }
}

void TQorBattleMyCharacterItem::Clear() {
  TCatalogItem::Clear();
  FileName.clear();
  Row = 0;
  ShowsAnimation = 0;
  AnimationID = 1;
}

// The index is a position that matches TBattlePose, not an id: bpSkill, 3, gets the fourth pose.
TQorBattleMyCharacterItem* TQorBattleMyCharacter::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SBattlePoseNotFound);
}

// ---- TQorCBAWeaponItem

void TQorCBAWeaponItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&FileName, true, "FileName");
    break;
  case 3:
    d.InitInteger(&Row, 0, "Row");
    break;
  }
}

void TQorCBAWeaponItem::Clear() {
  TCatalogItem::Clear();
  FileName.clear();
  Row = 0;
}

TQorCBAWeaponItem* TQorCBAWeapon::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SWeaponAnimationNotFound);
}

// ---- TQorAnimation2Item

void TQorAnimation2Item::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    // A stored 0 or negative period stays in the field as read; only GetFramePeriod lifts it to 1,
    // so use that for timing.
    d.InitInteger(&FramePeriod, 20, "FramePeriod");
    break;
  case 10:
    d.InitData(&Poses, "Poses");
    break;
  case 11:
    d.InitData(&Weapons, "Weapons");
    break;
  }
}

void TQorAnimation2Item::Clear() {
  TCatalogItem::Clear();
  FramePeriod = 20;
  Poses.Reset(BattlerPoseCount);
  // Has to follow the Reset, which supplies the entries that GetItem returns here. Names go by
  // position, so i = 4 names the bpDead pose "Dead"; poses 12 to 31 get no name here.
  for (int i = 0; i < 12; ++i) Poses.GetItem(i)->Name = PoseNames[i];
  Weapons.Reset(BattlerWeaponCount);
}

TQorAnimation2Item* TQorAnimation2::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SAnimationNotFound);
}

TQorAnimation2Item* TQorAnimation2::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SAnimationNotFound);
}
