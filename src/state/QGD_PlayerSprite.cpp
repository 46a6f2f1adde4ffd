// The hero's battle sprite: the walk, jump or run to the target and back, the row step, the
// strip cell of each pose and the flight of ranged shots.
#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "media/VistrelSheet.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t StepFrames = 25;

// The jump's height at the counter; a step or run stays on the ground.
int32_t JumpHeight(int32_t movementKind, int32_t counter) {
  if (movementKind != 2) return 0;
  const double j = Sin256(static_cast<int>(static_cast<int64_t>(counter) * 128 / StepFrames)) * 16;
  return static_cast<int32_t>(std::trunc(j));
}

} // namespace

bool TQorgPlayerItem::StepForward() {
  if (PoseCounter < StepFrames) {
    X = HomeX + PoseCounter * (MotionX - HomeX) / StepFrames;
    Y = HomeY + (MotionY - HomeY) * PoseCounter / StepFrames -
        JumpHeight(MovementKind, PoseCounter);
    return false;
  }
  if (PoseCounter == StepFrames) return false;
  X = MotionX;
  Y = MotionY;
  PoseCounter = PoseAnimationCounter = 0;
  return true;
}

bool TQorgPlayerItem::StepBack() {
  if (PoseCounter > 2 * StepFrames) {
    X = HomeX;
    Y = HomeY;
    PoseCounter = PoseAnimationCounter = 0;
    return true;
  }
  if (PoseCounter > StepFrames) {
    const int32_t left = 2 * StepFrames - PoseCounter;
    X = HomeX + left * (MotionX - HomeX) / StepFrames;
    Y = HomeY + left * (MotionY - HomeY) / StepFrames + JumpHeight(MovementKind, PoseCounter);
  }
  return false;
}

void TQorgPlayerItem::ChangeRow() {
  if (RequestedRow == Row) return;
  const auto condition = static_cast<TBattleCondition>(BattleSetup.BattleCondition);
  int32_t towardFront;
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
    StripFrame = framePeriod > 0 ? std::min(PoseCounter / framePeriod, 2) : 2;
    break;
  case 8:
    StripFrame = step % 4 == 3 ? 2 : step % 4;
    break;
  case 10:
    StripFrame = std::min(step, 2);
    break;
  default:
    StripFrame = step % 4 == 3 ? 1 : step % 4;
    break;
  }
}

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
  const int a = static_cast<int>((static_cast<int64_t>(c) * 255 / f) % 256);
  const int32_t cx = (X + tx) / 2, cy = (Y + ty) / 2;
  const int32_t along = static_cast<int32_t>(std::trunc(Cos256(a) * r));
  ProjectileX[i] = tx < X ? cx + along : cx - along;
  ProjectileY[i] = cy - static_cast<int32_t>(std::trunc(Sin256(a) * r * 0.5));
}

std::array<bool, 3> TQorgPlayerItem::AdvanceTrail() {
  std::array<bool, 3> visible{};
  for (size_t k = 0; k < TrailX.size(); ++k) {
    const int32_t newerX = k == 0 ? X : TrailX[k - 1];
    const int32_t newerY = k == 0 ? Y : TrailY[k - 1];
    visible[k] = TrailX[k] != newerX && TrailY[k] != newerY;
  }
  for (size_t k = TrailX.size() - 1; k > 0; --k) {
    TrailX[k] = TrailX[k - 1];
    TrailY[k] = TrailY[k - 1];
  }
  TrailX[0] = X;
  TrailY[0] = Y;
  return visible;
}

bool TQorgPlayerItem::SelectHand(int hand) {
  CurrentHand = hand;
  StrikeCount = ProjectileArc = ProjectileTarget = 0;
  Ranged = 0;
  const TQorItemItem* weapon = EquippedItem(hand);
  if (weapon != nullptr && weapon->IsWeapon()) {
    if (Action.Target == atOneMonster || Action.Target == atAllMonsters)
      Action.Target = weapon->AttacksAll != 0 ? atAllMonsters : atOneMonster;
    if (const TQorCBADataItem* entry = weapon->HeroAnimations.FindItem(ID)) {
      Ranged = entry->Ranged;
      ProjectileSpeed = entry->ProjectileSpeed;
      StrikeCount = entry->Repeats;
    }
    ProjectileArc = weapon->ProjectilePath;
    ProjectileTarget = weapon->ProjectileTargets;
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

int32_t TQorgPlayerItem::GetSetPose() const {
  switch (Pose) {
  case 1:
    return Facing == 1 ? bpLeftHand : bpRightHand;
  case 2:
    return Facing == 1 ? bpRightHand : bpLeftHand;
  case 4:
  case 12:
    return bpWalkingLeft;
  case 5: {
    const TQorSkillItem* skill = DBSkill != nullptr ? DBSkill->FindItem(Action.SkillID) : nullptr;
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
    const TQorStatusItem* condition =
        DBStatus != nullptr ? DBStatus->FindItem(GetTopCondition()) : nullptr;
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
