// Carrying out one queued battle action: the checks before it runs, the per-turn effects of
// conditions, retargeting, the basic actions and normal attacks.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "platform/Random.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t DefendPose = 10;
constexpr uint8_t ChangeRowPose = 11;
constexpr uint8_t WalkToTargetPose = 12;
constexpr uint8_t ActionOverPose = 15;
constexpr uint8_t EscapeFailedPose = 17;
constexpr int32_t MonsterAttackAnimation = 1;

// An index outside the current member count gives nullptr, so callers can pass an action's
// TargetIndex unchecked.
TQorgUnitItem* PartyMember(int index) {
  return index >= 0 && index < QorgPartyInfo->MemberCount ? QorgPartyInfo->GetMember(index)
                                                          : nullptr;
}

TQorgUnitItem* TroopMember(int index) {
  return index >= 0 && index < QorgMonster->GetCount() ? QorgMonster->GetItem(index) : nullptr;
}

bool IsAliveAt(TQorgUnitItem* unit) {
  return unit != nullptr && unit->IsAlive();
}

// The weapon in the hand that strikes now, or nullptr.
const TQorItemItem* HandWeapon(const TQorgPlayerItem& hero) {
  // Hand 1 strikes with what the shield slot holds, which may be a second weapon; an actual shield
  // there fails the IsWeapon test and counts as no weapon.
  const int32_t id = hero.GetEquipment(hero.CurrentHand == 1 ? esShield : esWeapon);
  if (id <= 0) return nullptr;
  const TQorItemItem* item = DBItem->GetByID(id);
  return item->IsWeapon() ? item : nullptr;
}

// A hero in this row is harder to hit and takes less damage: the back row normally, the front
// row in a back attack, every row while the party surrounds the troop.
bool IsSheltered(int32_t row) {
  switch (BattleSetup.BattleCondition) {
  case bcNormal:
  case bcPartyFirst:
    return row == brBack;
  case bcBackAttack:
    return row == brFront;
  case bcPartySurrounds:
    return true;
  default:
    return false;
  }
}

} // namespace

// Compares addresses, not IDs. ExecuteAction takes -1 to mean that the hero is not in the party
// and uses up the action without running it.
int TQorBattleScene::PartyIndexOf(const TQorgUnitItem& unit) {
  for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
    if (QorgPartyInfo->GetMember(i) == &unit) return i;
  return -1;
}

// Lists targets in index order without dropping the dead, so a caller that needs a living target
// tests for it, as AttackTarget does. A bad single index or another target kind gives an empty
// list.
std::vector<TQorgUnitItem*> TQorBattleScene::ActionTargets(const TQorgUnitActItem& action) {
  std::vector<TQorgUnitItem*> targets;
  switch (action.Target) {
  case atOneHero:
    if (TQorgUnitItem* t = PartyMember(action.TargetIndex)) targets.push_back(t);
    break;
  case atAllHeroes:
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
      if (TQorgUnitItem* t = PartyMember(i)) targets.push_back(t);
    break;
  case atOneMonster:
    if (TQorgUnitItem* t = TroopMember(action.TargetIndex)) targets.push_back(t);
    break;
  case atAllMonsters:
    for (int i = 0; i < QorgMonster->GetCount(); ++i) targets.push_back(TroopMember(i));
    break;
  default:
    break;
  }
  return targets;
}

bool TQorBattleScene::BattleAnimationRunning() {
  return QorgPlayer->AnimationRunning || QorgMonster->AnimationRunning;
}

void TQorBattleScene::WaitForBattleAnimations() {
  while (BattleAnimationRunning()) {
    GameInput->Update();
    UpdateFrame();
    WaitFrame();
  }
}

void TQorBattleScene::WaitForHeroAnimation() {
  while (QorgPlayer->AnimationRunning) {
    GameInput->Update();
    UpdateFrame();
    WaitFrame();
  }
}

// Blocks until the wait is over, so what the caller does next follows the line instead of running
// under it.
void TQorBattleScene::ShowActionLine(const std::string& text, int minimum, int maximum) {
  BattleLineWindow.OpenLines();
  BattleLineWindow.SetLine(0, text);
  WaitFrames(minimum, maximum);
  BattleLineWindow.Hide();
}

// A monster's index is not range-checked here: TroopMember turns a bad one into nullptr, and
// RetargetAction then looks for a living monster.
bool TQorBattleScene::IsActionValid(TQorgUnitItem& unit) {
  const TQorgUnitActItem& action = unit.Action;
  if (action.Kind == akSkill && !unit.CanUseSkill(action.SkillID)) return false;
  if (action.Kind == akItem && !QorgPartyInfo->HasItem(action.ItemID)) return false;
  if (action.Target == atOneHero &&
      (action.TargetIndex < 0 || action.TargetIndex >= QorgPartyInfo->MemberCount))
    return false;
  return true;
}

// False means "not yet": something is still moving or another battler is acting, and the action
// has not been started. True means the queue is finished with the action, whether it ran, was
// dropped or had nothing to do.
bool TQorBattleScene::ExecuteAction(TQorgUnitItem& unit) {
  if (BattleAnimationRunning()) return false;
  for (int i = 0; i < QorgMonster->GetCount(); ++i)
    if (QorgMonster->GetItem(i)->ActionState == 2) return false;
  if (unit.IsHero()) {
    if (PartyIndexOf(unit) < 0 || unit.IsIncapacitated()) return true;
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i) {
      TQorgUnitItem* member = PartyMember(i);
      if (member == nullptr || member == &unit || member->ActionState != 2) continue;
      // A hero who became incapacitated in the middle of an action is released here, since a state
      // left at 2 would stop each later call at this loop. This call still returns false; the
      // waiting action can start on a later one.
      if (member->IsIncapacitated()) {
        member->ActionState = 0;
        EventsMayRun = true;
      }
      return false;
    }
  } else {
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
      if (PartyMember(i) != nullptr && PartyMember(i)->ActionState == 2) return false;
    // During a first strike the monsters' actions are used up without effect. The flag falls
    // further down, once a hero's action has been carried out.
    if (BattleSetup.FirstStrike) return true;
  }

  // A reference, not a copy: whatever ChooseAction leaves in unit.Action below is what the switch
  // then carries out.
  TQorgUnitActItem& action = unit.Action;
  // A dropped action leaves the queue, a hero's too: kept at the head it would stall the queue.
  if (!IsActionValid(unit)) {
    unit.ActionState = 0;
    EventsMayRun = true;
    return true;
  }
  // A monster's skill on a fellow monster that is gone, or on which it would have no effect, is
  // used up silently, before the flash and before conditions advance.
  if (unit.IsMonster() && action.Kind == akSkill && action.Target == atOneMonster) {
    TQorgUnitItem* target = TroopMember(action.TargetIndex);
    if (target == nullptr || !target->IsSkillEffective(action.SkillID)) return true;
  }
  if (action.Kind == akAutomatic || unit.AttacksOpponentsAtRandom() || unit.AttacksAlliesAtRandom())
    unit.ChooseAction();
  if (unit.IsMonster()) unit.StartFlash(31, 31, 31, 10, 10);

  // Conditions advance for every battler each time an action gets this far, not once per round, so
  // their turn counts are really counts of actions. The acting unit comes last.
  for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
    if (TQorgUnitItem* member = PartyMember(i); member != nullptr && member != &unit)
      ProcessTurnConditions(*member);
  for (int i = 0; i < QorgMonster->GetCount(); ++i)
    if (TQorgUnitItem* member = TroopMember(i); member != &unit) ProcessTurnConditions(*member);
  ProcessTurnConditions(unit);

  if (unit.IsHero()) {
    if (action.Kind == akNone && unit.ActionState == 0) return true;
    // State 2 marks the hero as acting and makes the checks at the top hold back all other
    // actions. It outlives this call, because a hero's attack is only set in motion here.
    unit.ActionState = 2;
  } else if (action.Kind == akNone) {
    unit.StartFlash(31, 31, 31, 0, 0);
    return true;
  }

  unit.ActionPhase = 0;
  switch (action.Kind) {
  case akBasic:
    ExecuteBasicAction(unit);
    break;
  case akSkill:
    UseSkill(unit);
    break;
  case akTransform:
    if (unit.IsMonster()) ExecuteTransform(static_cast<TQorgMonsterItem&>(unit));
    break;
  case akItem:
    UseItem(unit);
    break;
  default:
    unit.ActionState = 0;
    break;
  }

  // Reached by any action that got to the switch statement, even an unknown kind. For a hero's
  // normal attack the game switches change now, before the blow lands, as the strike comes later
  // through HeroAttackTarget. An ID of 0 means no switch.
  BattleSetup.FirstStrike = false;
  if (action.SwitchOnID > 0) QorgSystem->SetSwitch(action.SwitchOnID, 1);
  if (action.SwitchOffID > 0) QorgSystem->SetSwitch(action.SwitchOffID, 0);
  return true;
}

// Recovery is tested before the effects, so a condition that ends now costs or gives no HP or SP
// this time. A count of 0 means the unit does not have the condition.
void TQorBattleScene::ProcessTurnConditions(TQorgUnitItem& unit) {
  for (int32_t id = 1; id <= DBStatus->GetCount(); ++id) {
    const int32_t turns = unit.GetConditionTurns(id);
    if (turns == 0) continue;
    const TQorStatusItem& c = *DBStatus->GetByID(id);
    // The comparison is strict: with MinTurns 3, a count of 3 makes no draw and a count of 4 is
    // the first that can recover.
    if (turns > c.MinTurns && R(100) < c.RecoveryChance) {
      // In battle the removal refreshes a hero's idle pose.
      unit.RemoveCondition(id);
      continue;
    }
    unit.SetConditionTurns(id, std::min(turns + 1, 0xFFFF));
    // With 500 maximum HP, 10 percent and 5 fixed this gives 55. No CollapseUnit follows in this
    // method, which is why the loss uses the nonfatal call. Effect modes other than 0 and 1 change
    // nothing.
    const int32_t hp = PercentOf(unit.GetMaxHP(), c.HPPercentPerTurn, c.HPFixedPerTurn);
    if (c.HPEffectMode == 0)
      unit.LoseHPNonFatal(hp);
    else if (c.HPEffectMode == 1)
      unit.GainHP(hp);
    const int32_t sp = PercentOf(unit.GetMaxSP(), c.SPPercentPerTurn, c.SPFixedPerTurn);
    if (c.SPEffectMode == 0)
      unit.LoseSP(sp);
    else if (c.SPEffectMode == 1)
      unit.GainSP(sp);
  }
}

// Keeps a living target, otherwise takes the first living one on the same side and stores it in
// the action: with monsters 0 and 2 dead, an attack on 2 moves to 1. False means that nobody is
// left there. Targets that are not a single battler pass unchecked.
bool TQorBattleScene::RetargetAction(TQorgUnitItem& unit) {
  TQorgUnitActItem& action = unit.Action;
  TQorgUnitItem* (*member)(int);
  int count;
  if (action.Target == atOneHero) {
    member = PartyMember;
    count = QorgPartyInfo->MemberCount;
  } else if (action.Target == atOneMonster) {
    member = TroopMember;
    count = QorgMonster->GetCount();
  } else {
    return true;
  }
  if (!IsAliveAt(member(action.TargetIndex)))
    for (int i = 0; i < count; ++i)
      if (IsAliveAt(member(i))) {
        action.TargetIndex = i;
        break;
      }
  return IsAliveAt(member(action.TargetIndex));
}

void TQorBattleScene::ExecuteBasicAction(TQorgUnitItem& unit) {
  TQorgUnitActItem& action = unit.Action;
  const bool monster = unit.IsMonster();
  switch (action.BasicAction) {
  case baAttack:
    ExecuteAttack(unit);
    break;
  case baDoubleAttack:
    if (monster) ShowActionLine("Double Attack", 10, 40);
    // The second strike is not made here: AttackTarget sees the same BasicAction and repeats the
    // blow.
    ExecuteAttack(unit);
    break;
  case baDefend:
    if (monster)
      ShowActionLine("Defend", 10, 40);
    else
      unit.Pose = DefendPose;
    break;
  case baObserve:
    if (monster) ShowActionLine("Observe Battle", 10, 40);
    break;
  case baChargeUp:
    if (monster) ShowActionLine("Charge Up", 10, 40);
    // ResolveAttack doubles the damage of the next blow that connects and then clears this. A miss
    // returns earlier, so the charge survives it.
    unit.Charged = 1;
    break;
  case baSelfDestruct:
    if (monster) {
      ShowActionLine("Self-Destruct", 10, 40);
      ExecuteSelfDestruct(static_cast<TQorgMonsterItem&>(unit));
    }
    break;
  case baEscape:
    if (monster) {
      ShowActionLine("Escape", 10, 40);
      // A monster surrounded by the party cannot get away: its action becomes a failed escape and
      // ExecuteEscape is skipped.
      if (BattleSetup.BattleCondition == bcPartySurrounds) {
        action.BasicAction = baEscapeFailed;
        break;
      }
    }
    ExecuteEscape(unit);
    break;
  case baEscapeFailed:
    unit.Pose = EscapeFailedPose;
    break;
  case baChangeRow:
    if (!monster) {
      unit.Pose = ChangeRowPose;
      // Flips between rows 0 and 1 as a request. IsSheltered is given Row, so this line alone does
      // not change how the hero is hit.
      unit.RequestedRow = (unit.RequestedRow + 1) % 2;
    }
    break;
  default:
    break;
  }
}

// Sets pose, destination and afterimage for the walk to the target, but deals no damage. In phase
// 1 the values come from the skill's entry for this hero, otherwise from the weapon's. Without an
// entry both kinds stay 0 and the hero stays at home.
void TQorBattleScene::PrepareHeroMotion(TQorgPlayerItem& hero) {
  const TQorgUnitActItem& action = hero.Action;
  hero.Pose = WalkToTargetPose;
  hero.PoseCounter = 0;
  // Filling the trail with the home position keeps afterimages from showing at places left over
  // from an earlier motion.
  hero.TrailX.fill(hero.HomeX);
  hero.TrailY.fill(hero.HomeY);

  int32_t movement = 0;
  int32_t afterimage = 0;
  if (hero.ActionPhase == 1) {
    const TQorSkillItem& skill = *DBSkill->GetByID(action.SkillID);
    if (const TQorCBADataItem* entry = skill.HeroAnimations.FindItem(hero.ID)) {
      movement = entry->Movement;
      afterimage = entry->Afterimage;
    }
    // Kinds above 2 go up to a target, which needs one single monster to aim at.
    if (movement > 2 && skill.Scope != scpOneEnemy) movement = 0;
  } else {
    // With the weapon slot empty, a weapon in the shield slot supplies the motion instead.
    int32_t weapon = hero.GetEquipment(esWeapon);
    if (weapon <= 0) {
      const int32_t second = hero.GetEquipment(esShield);
      if (second > 0 && DBItem->GetByID(second)->IsWeapon()) weapon = second;
    }
    if (weapon > 0)
      if (const TQorCBADataItem* entry =
              DBItem->GetByID(weapon)->HeroAnimations.FindItem(hero.ID)) {
        movement = entry->Movement;
        afterimage = entry->Afterimage;
      }
    if (movement > 2 && action.Target != atOneMonster) movement = 0;
  }
  hero.MovementKind = movement;
  hero.AfterimageKind = afterimage;
  hero.MotionX = hero.HomeX;
  hero.MotionY = hero.HomeY;

  int32_t edgeX = hero.HomeX;
  int32_t targetY = hero.HomeY;
  if (action.Target == atOneMonster)
    if (auto* monster = static_cast<TQorgMonsterItem*>(TroopMember(action.TargetIndex))) {
      // Facing 1 looks right.
      if ((hero.Facing == 1) != (monster->X >= hero.X)) hero.Facing = 1 - hero.Facing;
      const int32_t half = monster->Sheet->Width() / 2;
      edgeX = hero.Facing == 1 ? monster->X - half : monster->X + half;
      targetY = monster->Y;
    }
  if (movement == 1 || movement == 2) {
    // A short step of 24 towards the side the hero now faces: from 250 facing left to 226.
    hero.MotionX = hero.Facing == 1 ? hero.HomeX + 24 : hero.HomeX - 24;
    hero.MotionY = hero.HomeY;
  } else if (movement == 3) {
    hero.MotionX = edgeX;
    hero.MotionY = targetY;
  }
}

void TQorBattleScene::ExecuteAttack(TQorgUnitItem& unit) {
  if (!RetargetAction(unit)) return;
  if (unit.IsHero()) {
    // The strikes arrive through HeroAttackTarget as the sprite's motion reaches them.
    PrepareHeroMotion(static_cast<TQorgPlayerItem&>(unit));
    return;
  }
  ShowMonsterAttackAnimation(unit);
  // A monster's blows are resolved within this call, unlike a hero's.
  for (TQorgUnitItem* target : ActionTargets(unit.Action)) AttackTarget(unit, *target);
}

void TQorBattleScene::ShowMonsterAttackAnimation(TQorgUnitItem& unit) {
  const TQorgUnitActItem& action = unit.Action;
  // The animation takes a party index for one hero, -1 for the whole party and -2 for any other
  // target.
  const int target = action.Target == atOneHero     ? action.TargetIndex
                     : action.Target == atAllHeroes ? -1
                                                    : -2;
  QorgPlayer->ShowAnimation(MonsterAttackAnimation, unit.GetAnimationMirror(false), target);
}

void TQorBattleScene::AttackTarget(TQorgUnitItem& attacker, TQorgUnitItem& target) {
  if (target.IsAlive()) ApplyAttack(attacker, target);
  // Everything is tested again after the first blow, which may have killed the target. The first
  // animation must end before the second is shown.
  if ((attacker.AttacksTwice() || attacker.Action.BasicAction == baDoubleAttack) &&
      target.IsAlive() && attacker.Action.Kind != akNone) {
    WaitForHeroAnimation();
    ShowMonsterAttackAnimation(attacker);
    ApplyAttack(attacker, target);
  }
}

void TQorBattleScene::HeroAttackTarget(TQorgPlayerItem& hero, TQorgUnitItem& target) {
  // Checked at the moment of the strike, because the target may have died while the hero was
  // moving.
  if (RetargetAction(hero) && target.IsAlive()) ApplyHeroAttack(hero, target);
}

void TQorBattleScene::ApplyHeroAttack(TQorgPlayerItem& hero, TQorgUnitItem& target) {
  ResolveAttack(hero, target, true);
}

void TQorBattleScene::ApplyAttack(TQorgUnitItem& attacker, TQorgUnitItem& target) {
  MessageLineIndex = 1;
  ClearMessageLines();
  ResolveAttack(attacker, target, false);
}

// The result is a percentage that may fall below 0 or exceed 100. Half of the agility difference
// counts: hit rate 90 with limit 100 gives 10; a target twice as agile as the user makes it 15,
// and raised evasion 40.
double TQorBattleScene::MissChance(const TQorgUnitItem& user, const TQorgUnitItem& target,
                                   int32_t hitRate) {
  double miss = 100 - hitRate * user.GetHitRateLimit() / 100;
  if (!user.IgnoresEvasion()) {
    // Agilities are at least 1, but a division must not depend on it.
    const double ratio = static_cast<double>(std::max(target.GetAgility(), 1)) /
                         static_cast<double>(std::max(user.GetAgility(), 1));
    miss = miss * ((ratio - 1) * 0.5 + 1);
    if (target.RaisesEvasion()) miss += 25;
  }
  return miss;
}

void TQorBattleScene::ResolveAttack(TQorgUnitItem& attacker, TQorgUnitItem& target, bool heroHand) {
  if (target.EvadesAllAttacks()) {
    ShowMiss(target);
    return;
  }
  double miss = MissChance(attacker, target, attacker.GetHitRate());
  if (!attacker.IgnoresEvasion() && target.IsHero() && IsSheltered(target.Row)) miss += 25;
  // Comes after the additions on purpose, so a target that cannot act is hit whatever its row or
  // evasion.
  if (!target.CanAct()) miss = 0;
  // Drawing in hundredths of a percent keeps fractions: a 7.5 percent miss chance is 750 in 10000.
  if (R(10000) < miss * 100) {
    ShowMiss(target);
    return;
  }

  double critical = attacker.GetCriticalChance();
  if (target.PreventsCritical() || attacker.IsSameSide(target)) critical = 0;
  const bool isCritical = R(10000) < critical * 100;
  if (isCritical) QorgScreen->StartFlash(28, 28, 28, 20, 8, 0);

  int64_t d = heroHand ? static_cast<TQorgPlayerItem&>(attacker).CalcHandAttackDamage(target)
                       : attacker.CalcAttackDamage(target);
  // A critical hit replaces the charge bonus instead of multiplying it: 50 becomes 150, or 100
  // when only charged, never 300. The charge is spent either way.
  if (isCritical)
    d *= 3;
  else if (attacker.Charged != 0)
    d *= 2;
  attacker.Charged = 0;
  // The hit is already decided, hence 100. This runs before the weapon's conditions are applied,
  // so a blow cannot shake off a condition that it inflicts itself.
  ApplyDamage(target, AddVariance(d), 100, 10, 128);

  if (!attacker.IsHero() || target.HP <= 0) return;
  auto& hero = static_cast<TQorgPlayerItem&>(attacker);
  const TQorItemItem* weapon = HandWeapon(hero);
  if (weapon == nullptr) return;
  for (int32_t c = 1; c <= DBStatus->GetCount(); ++c) {
    const int32_t p = heroHand ? hero.GetHandConditionChance(c) : hero.GetWeaponConditionChance(c);
    if (p <= 0) continue;
    const bool held = target.GetConditionTurns(c) > 0;
    // Mode 0 inflicts missing conditions with chance p. In other modes p only selects which
    // conditions count, and the cure draws against the weapon's own ConditionChance.
    if (weapon->ConditionMode == 0) {
      if (!held) InflictCondition(target, c, p);
    } else if (held) {
      CureCondition(target, c, weapon->ConditionChance);
    }
  }
}

// Hits each living hero with no miss or critical check. Defending still helps, since ApplyDamage
// halves the amount.
void TQorBattleScene::ExecuteSelfDestruct(TQorgMonsterItem& monster) {
  monster.Present = 0;
  QorgSystem->PlaySound(QorgSystem->GetMonsterDefeatedSound());
  monster.StartSelfDestruct();
  for (int i = 0; i < QorgPartyInfo->MemberCount; ++i) {
    TQorgUnitItem* hero = PartyMember(i);
    if (!IsAliveAt(hero)) continue;
    MessageLineIndex = 1;
    ClearMessageLines();
    // Attack 120 against defense 60 gives 90 before variance. The floor of 0 matters because
    // ApplyDamage treats a negative amount as healing.
    const int64_t d = std::max(0, monster.GetAttack() - hero->GetDefense() / 2);
    ApplyDamage(*hero, AddVariance(d), 100, 10, 128);
  }
}

void TQorBattleScene::ExecuteEscape(TQorgUnitItem& unit) {
  if (unit.IsMonster()) {
    QorgSystem->PlaySound(QorgSystem->GetEscapeSound());
    unit.Present = 0;
    static_cast<TQorgMonsterItem&>(unit).StartCollapse();
    return;
  }
  // TryEscape decides for a hero; on failure the action is rewritten so that it stands as a failed
  // escape.
  if (!TryEscape()) {
    unit.Action.BasicAction = baEscapeFailed;
    unit.Pose = ActionOverPose;
  }
}

void TQorBattleScene::ExecuteTransform(TQorgMonsterItem& monster) {
  ClearMessageLines();
  monster.Transform(monster.Action.TransformID);
}
