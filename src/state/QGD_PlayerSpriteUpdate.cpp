// The hero's battle sprite frame by frame: the pose rules, the walk to the target and back, and
// the strikes that call the battle scene at the frames where they land.
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_BattleCMD.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Item.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <vector>

// The pose machine

namespace {

// Poses whose animation holds at its last frame instead of starting again.
bool HoldsLastFrame(uint8_t pose) {
  return pose == 1 || pose == 2 || pose == 5 || pose == DeadPose || pose == 10;
}

// A battle event page that waits holds the battlers still.
bool EventsHoldTheBattle() {
  const TQorgBattleScripter& events = *QorgBattleScripter;
  return events.IsWaiting() || events.WaitingForKey != 0;
}

} // namespace

void TQorgPlayerItem::SetPoseAnimation(int32_t animationId, int32_t mirror) {
  // A new pose forces a restart even if it uses the same animation. Otherwise an unchanged ID
  // leaves the counter running, since Update calls this every frame.
  if (Pose != PoseAnimationPose) {
    PoseAnimationPose = Pose;
    PoseAnimationID = -1;
  }
  if (animationId != PoseAnimationID) {
    PoseAnimationID = animationId;
    PoseAnimationCounter = 0;
    if (animationId > 0)
      PoseAnimation->SetAnimation(DBAnimation->GetByID(animationId), mirror, false);
    else
      PoseAnimation->Clear();
  }
  // Set even without a restart, so a change of facing shows at once.
  PoseAnimation->Mirror = mirror;
}

bool TQorgPlayerItem::IsPoseFinished() {
  // Until this frame's end the animation may still be the one of the pose before.
  const bool finished =
      UsesAnimationPose()
          ? PoseAnimationPose == Pose && PoseAnimationCounter >= 2 * PoseAnimationFrames() - 2
          : PoseCounter >= 60;
  // Asking has a side effect: a finished pose clears the counter, so the next pose starts from 0.
  if (finished) PoseCounter = 0;
  return finished;
}

void TQorgPlayerItem::RunAway() {
  if (BattleSetup.CanEscape) X += Facing == 0 ? 6 : -6;
}

void TQorgPlayerItem::ApplyPoseRules() {
  switch (Pose) {
  case 6:
    if (IsPoseFinished()) Pose = 15;
    break;
  case 11:
    Pose = 15;
    break;
  case 8:
    if (IsPoseFinished()) {
      // After being hurt the hero resumes an interrupted strike, skill or walk back; other poses
      // go through 15 to rest.
      const uint8_t r = RememberedPose;
      Pose = r == 1 || r == 2 || r == 5 || r == 13 ? r : 15;
    }
    break;
  case ConditionPose:
  case 10:
    if (ActionState == 2) ActionState = 0;
    break;
  case 15:
  // Pose 15 is resolved here an update after it is set: a condition wins over defending, and
  // defending over standing idle.
  case 17:
    ActionState = 0;
    if (GetTopCondition() != 0)
      Pose = ConditionPose;
    else
      Pose = Action.BasicAction == baDefend ? 10 : 0;
    break;
  case 16:
    RunAway();
    break;
  default:
    break;
  }
}

// Shows the animation on the side the action aims at; index -1 stands for the whole side. An ID of
// 0 or less shows nothing.
void TQorgPlayerItem::PlayWeaponAnimation(int32_t animationId) {
  if (animationId <= 0) return;
  switch (Action.Target) {
  case atOneHero:
    QorgPlayer->ShowAnimation(animationId, Facing, Action.TargetIndex);
    break;
  case atAllHeroes:
    QorgPlayer->ShowAnimation(animationId, Facing, -1);
    break;
  case atOneMonster:
    QorgMonster->ShowAnimation(animationId, Facing, Action.TargetIndex);
    break;
  case atAllMonsters:
    QorgMonster->ShowAnimation(animationId, Facing, -1);
    break;
  default:
    QorgPlayer->ShowAnimation(animationId, Facing, -2);
    break;
  }
}

int32_t TQorgPlayerItem::GetHandAnimation() const {
  const int32_t second = GetSecondHandAnimation();
  return CurrentHand == 1 && second >= 1 ? second : GetFirstHandAnimation();
}

// Clears the counters of the last action before a hand is chosen. ActionPhase 1 means a skill,
// which has no hand to select.
void TQorgPlayerItem::StartStriking() {
  PoseCounter = PoseAnimationCounter = StrikesDone = StrikesApplied = 0;
  if (ActionPhase == 1) {
    Pose = 5;
    return;
  }
  if (SelectHand(0)) {
    Pose = 1;
  } else {
    SelectHand(1);
    Pose = 2;
  }
  // A ranged weapon's animation waits until RunStrikes sees the shot reach its target.
  if (Ranged == 0) PlayWeaponAnimation(GetFirstHandAnimation());
}

void TQorgPlayerItem::StrikeWithSecondHand() {
  Pose = 2;
  PoseCounter = StrikesDone = StrikesApplied = 0;
  SelectHand(1);
  if (Ranged == 0) PlayWeaponAnimation(GetSecondHandAnimation());
}

void TQorgPlayerItem::EndMotion(uint8_t returnPose) {
  // 25 is the start of the way back for StepBack; the next update makes it 27 and the hero begins
  // to move.
  PoseCounter = 25;
  Pose = returnPose;
  BattleServices->RunBattleEvents(this, 2);
}

// Takes an action through its poses: 12 walks out, 1, 2 or 5 strikes, 4 or 13 walks back, and 15
// ends it. A hero who does not move skips both walks.
void TQorgPlayerItem::RunActionMachine() {
  const bool moves = MovementKind > 0;
  switch (Pose) {
  case 12:
    if (!moves || StepForward()) StartStriking();
    break;
  case 1:
  case 2:
  case 5:
    if (!RunStrikes()) break;
    // Testing for pose 1 keeps the second hand from striking again after its own round, which runs
    // in pose 2.
    if (Pose == 1 && GetSecondHandAnimation() > 0) {
      StrikeWithSecondHand();
    } else if (!moves) {
      Pose = 15;
      BattleServices->RunBattleEvents(this, 2);
    } else {
      EndMotion(Pose == 5 && MovementKind != 3 ? 4 : 13);
    }
    break;
  case 4:
  case 13:
    if (moves && StepBack()) Pose = 15;
    break;
  default:
    break;
  }
}

void TQorgPlayerItem::AdvancePoseAnimation() {
  if (PoseAnimationID <= 0) return;
  const int32_t end = 2 * PoseAnimationFrames();
  // With 10 frames the end is 20: a holding pose stays at 19, which is frame 9, and others return
  // to 0. Without frames the counter stays 0.
  if (++PoseAnimationCounter >= end)
    PoseAnimationCounter = HoldsLastFrame(Pose) ? std::max(end - 1, 0) : 0;
}

// The order matters: the counter moves first, the rules settle the pose, the action machine acts
// on it, and the strip cell and animation follow the pose that results. Effects run even while
// events hold the battle.
void TQorgPlayerItem::Update() {
  if (Present == 0) return;
  UpdateEffects();
  if (EventsHoldTheBattle()) return;
  if (PopupTimer > 0) PopupTimer -= 4;
  PoseCounter += 2;
  if (BattleServices->GetEndPhase() == 2) {
    if (GetTopCondition() != DeathCondition) Pose = 14;
  } else {
    ChangeRow();
    ApplyPoseRules();
    RunActionMachine();
  }
  const TQorAnimation2Item* set = BattleSet();
  UpdateStripFrame(set != nullptr ? set->GetFramePeriod() : 20);
  // Comes before SetPoseAnimation, so a newly started animation shows its first frame for the full
  // two updates.
  AdvancePoseAnimation();
  const TQorBattleMyCharacterItem* pose = SetPoseEntry();
  int32_t animationId = pose != nullptr && pose->ShowsAnimation != 0 ? pose->AnimationID : 0;
  if ((Pose == 1 || Pose == 2) && IsAnimatedWeapon(Pose == 1 ? esWeapon : esShield))
    animationId = WeaponEntry(Pose == 1 ? esWeapon : esShield)->AnimationID;
  SetPoseAnimation(animationId, Facing);
  // A frame covers an even and an odd count; sounding it at the odd one keeps a running frame from
  // being heard twice.
  if (UsesAnimationPose() && PoseAnimationCounter % 2 == 1)
    PoseAnimation->PlayFrameSounds(PoseAnimationCounter / 2);
}

// Strikes

namespace {

bool AnyAlive(const std::vector<TQorgUnitItem*>& members) {
  return std::any_of(members.begin(), members.end(),
                     [](const TQorgUnitItem* m) { return m->IsAlive(); });
}

} // namespace

// Returns true when this hand or skill is finished. StrikesApplied goes one ahead of StrikesDone
// when a strike lands, and StrikesDone catches up when it is over; that gap keeps a strike from
// landing twice.
bool TQorgPlayerItem::RunStrikes() {
  TBattleServices& battle = *BattleServices;
  if ((Action.Target == atOneHero && !AnyAlive(GetBattleSide(true))) ||
      (Action.Target == atOneMonster && !AnyAlive(GetBattleSide(false))))
    return true;

  int32_t combo = 1;
  if (ComboCommandID == LastCommandID)
    if (const TQorBattleCMDItem* command = DBBattle->Commands.FindItem(LastCommandID))
      if (command->Kind < 3) combo = ComboCount;

  const bool skill = ActionPhase == 1;
  bool advance;
  // A skill's strikes before the last may be counted without waiting for the pose animation, while
  // an attack waits for it.
  if (skill) {
    advance = TotalStrikes - 1 > StrikesDone;
    TotalStrikes = StrikeCount * combo;
    if (PoseCounter == 2) battle.PlaySkillAnimation(*this);
  } else {
    advance = false;
    // StrikeCount holds the extra strikes of a weapon: 1 with a combo of 3 and a double attack
    // makes 2 * 3 * 2 = 12.
    TotalStrikes = (StrikeCount + 1) * combo * (AttacksTwice() ? 2 : 1);
  }

  bool arrived = true;
  if (Ranged != 0) {
    const bool allies = AttacksAlliesAtRandom();
    if (ProjectileTarget == 3) {
      const std::vector<TQorgUnitItem*> side = GetBattleSide(allies);
      const int size = static_cast<int>(side.size());
      // Mode 3 goes round the side: 2 strikes at 3 members become 6, aimed at 0, 1, 2, 0, 1, 2.
      TotalStrikes *= size;
      if (size > 0) {
        const int i = StrikesDone % size;
        if (!side[i]->IsAlive()) {
          // The skipped member's strike counts as applied, so the next one is struck once.
          ++StrikesDone;
          ++StrikesApplied;
          return TotalStrikes <= StrikesDone && PoseCounter < 3;
        }
        Action.TargetIndex = i;
      }
    }
    if (TotalStrikes <= StrikesDone && PoseCounter < 3) return true;
    if (allies) {
      advance = true;
    } else {
      arrived = FlyProjectiles();
      // An arcing shot is at its target halfway, a straight one at the end. The test for equality
      // works because the counter grows by 2 from 0 and these values are even.
      if (PoseCounter == (ProjectileArc == 0 ? ProjectileFrames : ProjectileFrames / 2))
        PlayWeaponAnimation(GetHandAnimation());
    }
  }

  const bool troopAnimates = QorgMonster->AnimationRunning;
  // A strike lands at counter 60 or later, even if a quick shot arrived at 40.
  const bool ready = arrived && PoseCounter > 59;
  if (ready && !troopAnimates &&
      (!UsesAnimationPose() || PoseAnimationCounter >= (PoseAnimationFrames() - 1) * 2))
    advance = true;

  if (ready && !QorgPlayer->AnimationRunning && !troopAnimates && StrikesApplied <= StrikesDone) {
    if (skill) {
      // A true result leaves the strike uncounted, so it is tried again on a later update.
      if (battle.CheckSkillReflection(*this)) return false;
      ++StrikesApplied;
      // Set before the strike, so a hero hurt by his own skill returns to pose 5; after the last
      // strike 15 takes its place.
      RememberedPose = 5;
      StrikeSkill();
      advance = false;
      if (IsIncapacitated()) return true;
    } else {
      ++StrikesApplied;
      StrikeAttack();
      if (IsIncapacitated()) return true;
      battle.RetargetAction(*this);
    }
  }

  if (advance && StrikesApplied > StrikesDone) {
    ++StrikesDone;
    PoseCounter = 0;
    if (skill) {
      if (TotalStrikes <= StrikesDone) {
        RememberedPose = 15;
        return true;
      }
    } else {
      PoseAnimationCounter = 0;
      if (TotalStrikes <= StrikesDone) return true;
      if (Ranged == 0) PlayWeaponAnimation(GetHandAnimation());
    }
  }
  return false;
}

void TQorgPlayerItem::StrikeAttack() {
  const int32_t cost = GetWeaponSPCost();
  // Paid for every strike, before the target is looked at. Halving rounds up: 5 costs 3.
  LoseSP(HalvesSPCost() ? (cost + 1) / 2 : cost);
  TBattleServices& battle = *BattleServices;
  const bool party = Action.Target == atOneHero || Action.Target == atAllHeroes;
  const bool all = Action.Target == atAllHeroes || Action.Target == atAllMonsters;
  if (Action.Target == atNone) return;
  const std::vector<TQorgUnitItem*> side = GetBattleSide(party);
  for (int i = 0; i < static_cast<int>(side.size()); ++i)
    if (all || i == Action.TargetIndex) battle.HeroAttackTarget(*this, *side[i]);
}

void TQorgPlayerItem::StrikeSkill() {
  // An item that works through a skill costs no SP.
  if (Action.Kind != akItem) LoseSP(GetSkillCost(Action.SkillID));
  BattleServices->ApplySkillToTargets(*this);
}

// The party

void TQorgPlayer::Update() {
  const std::vector<TQorgUnitItem*> members = GetBattleSide(true);
  // The heroes move before the party animation steps, so RunStrikes sees the running flag left by
  // the previous update.
  for (TQorgUnitItem* hero : members) static_cast<TQorgPlayerItem*>(hero)->Update();
  if (!AnimationRunning) return;
  ++AnimationCounter;
  AnimationRunning =
      StepBattleAnimation(*AnimationGraphic, AnimationCounter, AnimationTarget, members);
}
