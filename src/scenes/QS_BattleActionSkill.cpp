// Skills in battle: a monster's skill at once, a hero's through its sprite's call-backs, with
// the skill's animation, its reflection and its effect on each target.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "graphics/GameWindows.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"

#include <cmath>
#include <cstdint>

namespace {

// Carries out a skill action for either side and turns it back when a target reflects. UseSkill
// prepares the action; a monster goes straight on to PerformSkill, which animates, looks for a
// reflecting hero and applies the effects in one call. A hero's work is split over
// PlaySkillAnimation, CheckSkillReflection and ApplySkillToTargets, which need that order because
// they hand on ReflectionArmed, ReflectingUser and ReflectedSide. Both paths end in
// ApplySkillEffect, called for one target at a time.
bool IsEnemyScope(const TQorSkillItem& skill) {
  return skill.Scope <= scpAllEnemies;
}

// An ally skill that cures death can be aimed at the dead.
bool Revives(const TQorSkillItem& skill) {
  return !IsEnemyScope(skill) && skill.GetConditionFlag(DeathCondition) != 0;
}

// The side a reflected skill turns to: back onto the user or onto the user's whole side.
uint8_t ReflectedSideOf(uint8_t target) {
  // A single target stays single and a whole side stays a whole side; atAllMonsters and any value
  // not listed fall to atAllHeroes.
  switch (target) {
  case atOneHero:
    return atOneMonster;
  case atAllHeroes:
    return atAllMonsters;
  case atOneMonster:
    return atOneHero;
  default:
    return atAllHeroes;
  }
}

// The failure message of a skill that the target's agility can dodge.
constexpr int32_t EvadedMessage = 3;

} // namespace

int TQorBattleScene::TroopIndexOf(const TQorgUnitItem& unit) {
  for (int i = 0; i < QorgMonster->GetCount(); ++i)
    if (QorgMonster->GetItem(i) == &unit) return i;
  return -1;
}

void TQorBattleScene::ShowSkillAnimation(int32_t animation, int mirror,
                                         const TQorgUnitActItem& action) {
  // An index of -1 addresses the whole side; a target on neither side goes to the troop with -2.
  switch (action.Target) {
  case atOneHero:
    QorgPlayer->ShowAnimation(animation, mirror, action.TargetIndex);
    break;
  case atAllHeroes:
    QorgPlayer->ShowAnimation(animation, mirror, -1);
    break;
  case atOneMonster:
    QorgMonster->ShowAnimation(animation, mirror, action.TargetIndex);
    break;
  case atAllMonsters:
    QorgMonster->ShowAnimation(animation, mirror, -1);
    break;
  default:
    QorgMonster->ShowAnimation(animation, mirror, -2);
    break;
  }
}

void TQorBattleScene::UseSkill(TQorgUnitItem& unit) {
  unit.ActionPhase = 1;
  const TQorSkillItem& skill = *DBSkill->GetByID(unit.Action.SkillID);
  if (unit.IsHero()) {
    auto& hero = static_cast<TQorgPlayerItem&>(unit);
    hero.StrikeCount = 1;
    hero.Ranged = 0;
    PrepareHeroMotion(hero);
  }
  ShowActionLine(skill.Name, 20, 30);
  // The hero's sprite pays the cost and applies the skill when its motion strikes.
  if (unit.IsHero()) return;
  // An akItem action runs its skill without taking SP here.
  if (unit.Action.Kind != akItem) unit.LoseSP(unit.GetSkillCost(unit.Action.SkillID));
  PerformSkill(unit);
}

void TQorBattleScene::PerformSkill(TQorgUnitItem& unit) {
  // A reference, so a target that RetargetAction changes in unit.Action is the one animated and
  // hit below.
  const TQorgUnitActItem& action = unit.Action;
  const TQorSkillItem& skill = *DBSkill->GetByID(action.SkillID);
  // The switch is set before the events run, so that a page depending on it can start within this
  // same action.
  if (skill.Kind == sknSwitch) {
    QorgSystem->PlaySound(skill.Sound);
    QorgSystem->SetSwitch(skill.SwitchID, 1);
    QorMessageWindow->Hide();
    RunBattleEvents(&unit, 2);
    return;
  }
  if (!skill.IsNormalSkill()) return;
  // The short circuit leaves a reviving skill's target as chosen; for other skills a failed
  // retarget drops the action before any animation.
  if (!Revives(skill) && !RetargetAction(unit)) return;

  ShowSkillAnimation(skill.BattleAnimation, unit.GetAnimationMirror(unit.IsHero()), action);
  // Only an animation on the heroes is waited for; on the troop the effect lands as it plays.
  WaitForHeroAnimation();

  // The first reflecting hero turns the whole skill, not just its own share: aimed at atAllHeroes
  // with one reflector among four, it strikes the troop and none of the heroes.
  TQorgUnitItem* reflector = nullptr;
  if (unit.IsMonster())
    for (TQorgUnitItem* hero : ActionTargets(action))
      if (action.Target <= atAllHeroes && hero->HasReflect()) {
        reflector = hero;
        break;
      }
  if (reflector == nullptr) {
    for (TQorgUnitItem* target : ActionTargets(action)) ApplySkillEffect(unit, *target);
    return;
  }

  ReflectingUser = &unit;
  ReflectedSide = ReflectedSideOf(action.Target);
  TQorgUnitActItem back;
  back.Target = ReflectedSide;
  back.TargetIndex = TroopIndexOf(unit);
  ShowSkillAnimation(skill.BattleAnimation, reflector->GetAnimationMirror(true), back);
  WaitForBattleAnimations();
  for (TQorgUnitItem* target : ActionTargets(back)) ApplySkillEffect(unit, *target);
  ReflectingUser = nullptr;
}

void TQorBattleScene::PlaySkillAnimation(TQorgPlayerItem& hero) {
  const TQorSkillItem& skill = *DBSkill->GetByID(hero.Action.SkillID);
  if (skill.Kind == sknSwitch) {
    QorgSystem->PlaySound(skill.Sound);
    return;
  }
  if (!skill.IsNormalSkill()) return;
  if (!Revives(skill) && !RetargetAction(hero)) return;
  ShowSkillAnimation(skill.BattleAnimation, hero.GetAnimationMirror(true), hero.Action);
  // Drops the user left by an earlier reflection, since ApplySkillToTargets reads it but does not
  // clear it, and arms the check for this skill.
  ReflectingUser = nullptr;
  ReflectionArmed = true;
}

// Returns true when a monster turned the skill back and the second animation was started.
// Disarming then makes a repeated call return false, so that animation does not start twice.
bool TQorBattleScene::CheckSkillReflection(TQorgPlayerItem& hero) {
  const TQorgUnitActItem& action = hero.Action;
  if (!ReflectionArmed || !DBSkill->GetByID(action.SkillID)->IsNormalSkill()) return false;
  TQorgUnitItem* reflector = nullptr;
  if (action.Target == atOneMonster || action.Target == atAllMonsters)
    for (TQorgUnitItem* monster : ActionTargets(action))
      if (monster->HasReflect()) {
        reflector = monster;
        break;
      }
  if (reflector == nullptr) return false;

  ReflectingUser = &hero;
  ReflectedSide = ReflectedSideOf(action.Target);
  TQorgUnitActItem back;
  back.Target = ReflectedSide;
  back.TargetIndex = PartyIndexOf(hero);
  ShowSkillAnimation(DBSkill->GetByID(action.SkillID)->BattleAnimation,
                     reflector->GetAnimationMirror(true), back);
  ReflectionArmed = false;
  return true;
}

void TQorBattleScene::ApplySkillToTargets(TQorgPlayerItem& hero) {
  const TQorSkillItem& skill = *DBSkill->GetByID(hero.Action.SkillID);
  if (skill.Kind == sknSwitch) {
    QorgSystem->SetSwitch(skill.SwitchID, 1);
    QorMessageWindow->Hide();
    RunBattleEvents(&hero, 2);
    return;
  }
  if (!skill.IsNormalSkill()) return;
  if (!Revives(skill) && !RetargetAction(hero)) return;
  // A copy, so that turning the skill onto the hero's side leaves the hero's own action as it was.
  TQorgUnitActItem targets = hero.Action;
  if (ReflectingUser != nullptr) {
    targets.Target = ReflectedSide;
    targets.TargetIndex = PartyIndexOf(hero);
  }
  for (TQorgUnitItem* target : ActionTargets(targets)) ApplySkillEffect(hero, *target);
}

// Whether the skill harms or helps follows from its scope and not from the target's side, so a
// reflected enemy skill harms its user's side.
void TQorBattleScene::ApplySkillEffect(TQorgUnitItem& user, TQorgUnitItem& target) {
  if (target.Present == 0) return;
  const int32_t skillId = user.Action.SkillID;
  const TQorSkillItem& skill = *DBSkill->GetByID(skillId);
  const int32_t p = user.CalcSkillEffect(skillId, target);
  const bool wasDead = target.HP == 0;
  const bool enemy = IsEnemyScope(skill);
  const bool evadable = skill.FailureMessage == EvadedMessage;
  const bool changesHP = skill.Affects[0] != 0;
  const bool changesSP = skill.Affects[1] != 0;
  int32_t hit = skill.SuccessRate;
  if (evadable && enemy) {
    // For an evadable skill the miss chance replaces the success rate: a miss of 12.7 is cut to 12
    // and gives a hit of 88. A target that cannot act gives 100, whatever SuccessRate says.
    double miss = MissChance(user, target, hit);
    if (!target.CanAct()) miss = 0;
    hit = 100 - static_cast<int32_t>(std::trunc(miss));
  }

  bool changed = false;
  if (enemy) {
    if (!target.IsAlive()) return;
    ClearMessageLines();
    if (changesHP && skill.Absorb != 0) {
      changed |= AbsorbHP(user, target, p, hit);
      // A kill ends the effect at once, before the other stats, the conditions and the miss text.
      if (target.HP == 0) return;
    }
    if (changesSP && skill.Absorb != 0) changed |= AbsorbSP(user, target, p, hit);
    if (changesHP && skill.Absorb == 0) {
      changed |= ApplyDamage(target, p, hit, skill.PhysicalRate, 128);
      if (target.HP == 0) return;
    }
    if (changesSP && skill.Absorb == 0) changed |= LowerStat(target, 1, p, hit);
    // A skill that also affects HP or SP must have changed something before it may lower stats 2
    // to 5; one that affects neither tries them directly.
    if (changed || (!changesHP && !changesSP))
      for (int kind = 2; kind <= 5; ++kind)
        if (skill.Affects[static_cast<size_t>(kind)] != 0)
          changed |= LowerStat(target, kind, p, hit);
    if (target.HP == 0) return;
    if (skill.ShiftsAttributes != 0)
      for (int i = 0; i < DBAttrib->GetCount(); ++i) {
        const int32_t a = DBAttrib->GetItem(i)->ID;
        if (skill.GetAttributeFlag(a) != 0) changed |= DecAttributeRank(target, a, hit);
      }
  } else {
    if (target.HP == 0 && !Revives(skill)) return;
    ClearMessageLines();
    if (changesHP) changed |= ApplyHeal(target, p, hit);
    if (changesSP) changed |= RaiseStat(target, 1, p, hit);
    for (int kind = 2; kind <= 5; ++kind)
      if (skill.Affects[static_cast<size_t>(kind)] != 0) changed |= RaiseStat(target, kind, p, hit);
    if (skill.ShiftsAttributes != 0)
      for (int i = 0; i < DBAttrib->GetCount(); ++i) {
        const int32_t a = DBAttrib->GetItem(i)->ID;
        if (skill.GetAttributeFlag(a) != 0) changed |= IncAttributeRank(target, a, hit);
      }
  }

  // With effect 0 an enemy skill inflicts its conditions and an ally skill cures them. Any other
  // value swaps this, so an ally skill inflicts and an enemy skill cures.
  const bool inflicts = enemy == (skill.ConditionEffect == 0);
  for (int i = 0; i < DBStatus->GetCount(); ++i) {
    const int32_t c = DBStatus->GetItem(i)->ID;
    if (skill.GetConditionFlag(c) == 0) continue;
    if (inflicts) {
      changed |= InflictCondition(target, c, hit);
      continue;
    }
    changed |= CureCondition(target, c, hit);
    // Only a target that was dead on entry and has HP after the cure gets the revival amount.
    // Without an HP effect, p counts as a percentage of maximum HP.
    if (wasDead && c == DeathCondition && target.HP > 0)
      target.GainHP(changesHP ? RevivalAmount(p)
                              : RevivalAmount(PercentOf(target.GetMaxHP(), p, 0)));
  }

  if (!changed) {
    ClearMessageLines();
    target.ShowPopupText(DBVocabulary->GetTerm(vtMiss));
    if (evadable) QorgSystem->PlaySound(QorgSystem->GetEvasionSound());
  }
}
