// The hero's battle sprite: its pose and weapon strips, the walk, jump or run to the target and
// back, the row step, the strip cell of each pose and the flight of ranged shots.
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/RuntimeData.h"
#include "media/VistrelSheet.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Counter span of one way of the walk: 0 to 25 going out, 25 to 50 coming back. Update adds 2 a
// frame, so a walk that starts at 0 arrives at 26. EndMotion writes 25 as a literal, so the two
// must change together.
constexpr int32_t StepFrames = 25;

// The jump's height at the counter; a step or run stays on the ground.
int32_t JumpHeight(int32_t movementKind, int32_t counter) {
  if (movementKind != 2) return 0;
  // The angle runs from 0 to 128 on the way out and on to 256 on the way back; counter 12 gives 12
  // * 128 / 25 = 61. With 256 steps to a turn the sine is negative on the way back, which is why
  // StepForward subtracts this height and StepBack adds it.
  const double j = Sin256(static_cast<int>(static_cast<int64_t>(counter) * 128 / StepFrames)) * 16;
  return static_cast<int32_t>(std::trunc(j));
}

} // namespace

// Works out the place from the counter instead of adding to X and Y, so rounding does not build
// up. Returns true once the counter has passed 25, with both counters cleared so that the strike
// starts from 0.
bool TQorgPlayerItem::StepForward() {
  if (PoseCounter < StepFrames) {
    // Multiplying before dividing keeps the fraction: from 400 to 300 at counter 10 gives 400 + 10
    // * -100 / 25 = 360.
    X = HomeX + PoseCounter * (MotionX - HomeX) / StepFrames;
    Y = HomeY + (MotionY - HomeY) * PoseCounter / StepFrames -
        JumpHeight(MovementKind, PoseCounter);
    return false;
  }
  if (PoseCounter == StepFrames) return false;
  // The last computed place falls short of the goal (304 at counter 24 in that example), so the
  // exact one is set here.
  X = MotionX;
  Y = MotionY;
  PoseCounter = PoseAnimationCounter = 0;
  return true;
}

// Expects the counter at 25, where EndMotion puts it. Past 50 the hero is set exactly on his home
// place and the caller gets true.
bool TQorgPlayerItem::StepBack() {
  if (PoseCounter > 2 * StepFrames) {
    X = HomeX;
    Y = HomeY;
    PoseCounter = PoseAnimationCounter = 0;
    return true;
  }
  if (PoseCounter > StepFrames) {
    // The share of the way still to go: 23 at counter 27, which puts a hero with home 400 and goal
    // 300 at 308.
    const int32_t left = 2 * StepFrames - PoseCounter;
    X = HomeX + left * (MotionX - HomeX) / StepFrames;
    Y = HomeY + left * (MotionY - HomeY) / StepFrames + JumpHeight(MovementKind, PoseCounter);
  }
  return false;
}

// Shifts the hero by 24 pixels and takes the new X as home, so that a later StepBack ends in the
// new row.
void TQorgPlayerItem::ChangeRow() {
  if (RequestedRow == Row) return;
  const auto condition = static_cast<TBattleCondition>(BattleSetup.BattleCondition);
  int32_t towardFront;
  // A surrounded party and a back attack use -24 for both facings. Otherwise Facing 1 gives 24:
  // going to row 0 adds 24, leaving it subtracts 24.
  if (condition == bcPartySurrounded || Facing == 0)
    towardFront = -24;
  else
    towardFront = condition == bcBackAttack ? -24 : 24;
  X += RequestedRow == 0 ? towardFront : -towardFront;
  HomeX = X;
  Row = RequestedRow;
}

void TQorgPlayerItem::UpdateStripFrame(int32_t framePeriod) {
  const int32_t step = PoseCounter / 20;
  switch (Pose) {
  case 1:
  case 2:
    // A strike plays through once and holds the last cell: with a period of 20, counter 44 gives
    // 2. A period of 0 cannot be divided by and goes straight to that cell.
    StripFrame = framePeriod > 0 ? std::min(PoseCounter / framePeriod, 2) : 2;
    break;
  case 8:
    // The cells run 0, 1, 2, 2 and repeat, 20 counts each.
    StripFrame = step % 4 == 3 ? 2 : step % 4;
    break;
  case 10:
    StripFrame = std::min(step, 2);
    break;
  default:
    // The cells run 0, 1, 2, 1 and repeat, swinging back through the middle one.
    StripFrame = step % 4 == 3 ? 1 : step % 4;
    break;
  }
}

// Derives the shot's place from the pose counter alone, so a shot needs no state of its own
// between frames. An index outside the array is ignored.
void TQorgPlayerItem::SetProjectile(int i, int32_t tx, int32_t ty) {
  if (i < 0 || i >= static_cast<int>(ProjectileX.size())) return;
  const int32_t f = ProjectileFrames > 0 ? ProjectileFrames : 1;
  const int32_t c = PoseCounter;
  if (ProjectileArc == 0) {
    ProjectileX[i] = X + (tx - X) * c / f;
    ProjectileY[i] = Y + (ty - Y) * c / f;
    return;
  }
  const double dx = X - tx, dy = ty - Y;
  const double r = std::sqrt(dx * dx + dy * dy) * 0.5;
  // The arc is a closed ellipse around the midpoint between hero and target. With 256 steps to a
  // turn, the shot is at the far side near half of the flight and back at the start by its end.
  const int a = static_cast<int>((static_cast<int64_t>(c) * 255 / f) % 256);
  const int32_t cx = (X + tx) / 2, cy = (Y + ty) / 2;
  const int32_t along = static_cast<int32_t>(std::trunc(Cos256(a) * r));
  // Chooses the sign so that the shot starts on the hero's side of the midpoint.
  ProjectileX[i] = tx < X ? cx + along : cx - along;
  ProjectileY[i] = cy - static_cast<int32_t>(std::trunc(Sin256(a) * r * 0.5));
}

// Shifts the trail by one place per call, so it must run once per drawn frame. The result tells
// which of the old points to show, judged before the shift; a point needs both coordinates to
// differ from the next newer one.
std::array<bool, 3> TQorgPlayerItem::AdvanceTrail() {
  std::array<bool, 3> visible{};
  for (size_t k = 0; k < TrailX.size(); ++k) {
    const int32_t newerX = k == 0 ? X : TrailX[k - 1];
    const int32_t newerY = k == 0 ? Y : TrailY[k - 1];
    visible[k] = TrailX[k] != newerX && TrailY[k] != newerY;
  }
  // Goes from the oldest point to the newest, or one point would be copied over the whole trail.
  for (size_t k = TrailX.size() - 1; k > 0; --k) {
    TrailX[k] = TrailX[k - 1];
    TrailY[k] = TrailY[k - 1];
  }
  TrailX[0] = X;
  TrailY[0] = Y;
  return visible;
}

// Loads the strike settings of one hand. Returns false for hand 0 when it holds no weapon but the
// other slot is filled; StartStriking then turns to hand 1. With both slots empty, hand 0 strikes
// bare.
bool TQorgPlayerItem::SelectHand(int hand) {
  CurrentHand = hand;
  StrikeCount = ProjectileArc = ProjectileTarget = 0;
  Ranged = 0;
  const TQorItemItem* weapon = EquippedItem(hand);
  if (weapon != nullptr && weapon->IsWeapon()) {
    // The weapon decides between one monster and the whole troop, but a target on the heroes' side
    // is left alone.
    if (Action.Target == atOneMonster || Action.Target == atAllMonsters)
      Action.Target = weapon->AttacksAll != 0 ? atAllMonsters : atOneMonster;
    if (const TQorCBADataItem* entry = weapon->HeroAnimations.FindItem(ID)) {
      Ranged = entry->Ranged;
      ProjectileSpeed = entry->ProjectileSpeed;
      StrikeCount = entry->Repeats;
    }
    ProjectileArc = weapon->ProjectilePath;
    ProjectileTarget = weapon->ProjectileTargets;
    // Modes 1 and 2 aim at the troop as a whole, so a weapon for a single target falls back to
    // mode 0. Mode 3 stays, since it strikes the members in turn.
    if (Ranged != 0 && weapon->AttacksAll == 0 && (ProjectileTarget == 1 || ProjectileTarget == 2))
      ProjectileTarget = 0;
  } else {
    weapon = nullptr;
  }
  ProjectileFrames = ProjectileSpeed == 2 ? 120 : ProjectileSpeed == 1 ? 80 : 40;
  return hand != 0 || weapon != nullptr || Equipment[esShield] == 0;
}

bool TQorgPlayerItem::FlyProjectiles() {
  const int32_t f = ProjectileFrames > 0 ? ProjectileFrames : 1;
  StripFrame = (PoseCounter / f) % 3;
  // True means the shot has arrived: with 40 frames it still flies at counter 38 and is there at
  // 40.
  if (PoseCounter > f - 1) return true;
  const TQorgMonster& troop = *QorgMonster;
  const int count = troop.GetCount();
  if (count <= 0) return false;
  auto shootAt = [this](int i, const TQorgMonsterItem& m) { SetProjectile(i, m.X, m.Y); };
  switch (ProjectileTarget) {
  case 1: {
    int64_t sumX = 0, sumY = 0;
    for (int i = 0; i < count; ++i)
      if (const TQorgMonsterItem& m = *troop.GetByIndex(i); m.Present != 0) {
        sumX += m.X;
        sumY += m.Y;
      }
    SetProjectile(0, static_cast<int32_t>(sumX / count), static_cast<int32_t>(sumY / count));
    break;
  }
  case 2:
    for (int i = 0; i < count && i < static_cast<int>(ProjectileX.size()); ++i)
      shootAt(i, *troop.GetByIndex(i));
    break;
  default:
    if (Action.TargetIndex >= 0 && Action.TargetIndex < count)
      shootAt(0, *troop.GetByIndex(Action.TargetIndex));
    break;
  }
  return false;
}

// Translates the pose state into a pose of the battle set. Skills and conditions supply their own
// number from the data, so callers must check the range.
int32_t TQorgPlayerItem::GetSetPose() const {
  switch (Pose) {
  case 1:
    // Facing 1 draws the mirrored strips, so the hands swap.
    return Facing == 1 ? bpLeftHand : bpRightHand;
  case 2:
    return Facing == 1 ? bpRightHand : bpLeftHand;
  case 4:
  case 12:
    return bpWalkingLeft;
  case 5: {
    const TQorSkillItem* skill = DBSkill->FindItem(Action.SkillID);
    const TQorCBADataItem* entry = skill != nullptr ? skill->HeroAnimations.FindItem(ID) : nullptr;
    return entry != nullptr ? entry->Pose : bpSkill;
  }
  case 6:
    return bpItem;
  case 7:
    return bpDead;
  case 8:
    return bpDamage;
  case 9: {
    const TQorStatusItem* condition = DBStatus->FindItem(GetTopCondition());
    return condition != nullptr ? condition->BattlePose : bpBadStatus;
  }
  case 10:
    return bpDefend;
  case 13:
  case 16:
    return bpWalkingRight;
  case 14:
    return bpVictory;
  default:
    return bpIdleStance;
  }
}

// Graphics

namespace {

constexpr int BodyCell = 48;
constexpr int WeaponCell = 64;

// The strip of three cells at the row of an image file, and its cell-by-cell mirror. A missing
// or unreadable file leaves both sheets empty.
void LoadStrip(TVistrelSheet& sheet, TVistrelSheet& mirror, const std::string& folder,
               const std::string& name, int row, int cell) {
  sheet.Transparent = mirror.Transparent = true;
  sheet.SetSize(cell * 3, cell);
  sheet.Clear();
  mirror.SetSize(cell * 3, cell);
  mirror.Clear();
  const std::string fileName = FindResourceFile(name, folder, ImageExtensions);
  if (fileName.empty()) return;
  // A row beyond every image, or below 0, leaves the strip empty.
  const auto top = static_cast<int>(std::clamp<int64_t>(int64_t{row} * cell, -1, INT32_MAX));
  sheet.LoadFromFileAt(fileName, 0, top, false);
  // Mirroring cell by cell keeps the cell order, so StripFrame fits both sheets.
  mirror.LoadMirroredCells(sheet, cell);
}

} // namespace

const TQorAnimation2Item* TQorgPlayerItem::BattleSet() const {
  return DBAnimation2->FindItem(GetBattleGraphicSet());
}

const TQorBattleMyCharacterItem* TQorgPlayerItem::SetPoseEntry() const {
  const TQorAnimation2Item* set = BattleSet();
  const int pose = GetSetPose();
  if (set == nullptr || pose < 0 || pose >= set->Poses.GetCount()) return nullptr;
  return set->Poses.GetItem(pose);
}

// Null when the slot is empty, holds something other than a weapon, or the weapon has no entry for
// this hero.
const TQorCBADataItem* TQorgPlayerItem::WeaponEntry(int slot) const {
  const TQorItemItem* weapon = EquippedItem(slot);
  if (weapon == nullptr || !weapon->IsWeapon()) return nullptr;
  return weapon->HeroAnimations.FindItem(ID);
}

bool TQorgPlayerItem::IsAnimatedWeapon(int slot) const {
  const TQorCBADataItem* entry = WeaponEntry(slot);
  // A value of 1 is enough by itself; another nonzero value also needs a weapon graphic.
  return entry != nullptr && (entry->WeaponShowsAnimation == 1 || entry->WeaponGraphic >= 0) &&
         entry->WeaponShowsAnimation != 0;
}

void TQorgPlayerItem::LoadWeaponStrips(int slot, const TQorAnimation2Item& set) {
  // Four sheets per slot: weapon, its mirror, projectile, its mirror. Draw computes the same
  // indexes and takes a width of 0 as nothing to draw.
  TVistrelSheet* sheets = &WeaponSheets[slot * 4];
  for (int i = 0; i < 4; ++i) {
    sheets[i].SetSize(0, 0);
    sheets[i].Transparent = true;
  }
  const TQorCBADataItem* entry = WeaponEntry(slot);
  if (entry == nullptr || entry->WeaponGraphic < 0) return;
  auto load = [&](int graphic, TVistrelSheet& sheet, TVistrelSheet& mirror) {
    if (graphic < 0 || graphic >= set.Weapons.GetCount()) return;
    const TQorCBAWeaponItem& strip = *set.Weapons.GetItem(graphic);
    LoadStrip(sheet, mirror, "BattleWeapon", strip.FileName, strip.Row, WeaponCell);
  };
  load(entry->WeaponGraphic, sheets[0], sheets[1]);
  if (entry->Ranged != 0) load(entry->ProjectileGraphic, sheets[2], sheets[3]);
}

void TQorgPlayerItem::LoadBattleGraphics() {
  ApplyArmourConditions();
  for (TVistrelSheet& sheet : PoseSheets) sheet.SetSize(0, 0);
  for (TVistrelSheet& sheet : WeaponSheets) sheet.SetSize(0, 0);
  const TQorAnimation2Item* set = BattleSet();
  if (set == nullptr) return;
  for (int i = 0; i < BattlerPoseCount && i < set->Poses.GetCount(); ++i) {
    const TQorBattleMyCharacterItem& pose = *set->Poses.GetItem(i);
    LoadStrip(PoseSheets[i], PoseSheets[i + BattlerPoseCount], "BattleCharSet", pose.FileName,
              pose.Row, BodyCell);
  }
  LoadWeaponStrips(esWeapon, *set);
  LoadWeaponStrips(esShield, *set);
}

void TQorgPlayerItem::InitBattle() {
  ActionState = 0;
  // 18 is none of the poses GetSetPose handles, so the next SetPoseAnimation sees a change and
  // starts afresh.
  PoseAnimationPose = 18;
  PopupTimer = 0;
  RememberedPose = 0;
  // What follows runs once until GraphicsLoaded is cleared; the resets above run on every call.
  if (GraphicsLoaded != 0) return;
  AutomaticThisBattle = BattleServices->IsPartyAuto() || AutoBattle != 0 ? 1 : 0;
  RequestedRow = Row;
  StartFlash(0, 0, 0, 0, 0);
  LoadBattleGraphics();
  GraphicsLoaded = 1;
}

void TQorgPlayerItem::RefreshIdlePose() {
  // Death comes before other conditions, and those before a remembered strike or walk. Pose 15 is
  // a passing state that ApplyPoseRules turns into the resting pose.
  const int32_t top = GetTopCondition();
  if (top == DeathCondition)
    Pose = DeadPose;
  else if (top != 0)
    Pose = ConditionPose;
  else
    Pose = RememberedPose == 1 || RememberedPose == 2 || RememberedPose == 13 ? RememberedPose : 15;
}

int TQorgPlayerItem::PoseAnimationFrames() const {
  return PoseAnimation->Animation != nullptr ? PoseAnimation->Animation->GetFrameCount() : 0;
}

// The weapon decides during a strike if it has something to show; otherwise the set's pose does.
// That second path also needs PoseAnimationID, which Update sets last.
bool TQorgPlayerItem::UsesAnimationPose() const {
  if (Pose == 1 || Pose == 2) {
    const TQorCBADataItem* entry = WeaponEntry(Pose == 1 ? esWeapon : esShield);
    if (entry != nullptr && (entry->WeaponShowsAnimation == 1 || entry->WeaponGraphic >= 0))
      return entry->WeaponShowsAnimation != 0;
  }
  const TQorBattleMyCharacterItem* pose = SetPoseEntry();
  return pose != nullptr && pose->ShowsAnimation != 0 && PoseAnimationID > 0;
}
