/*
 * Carries the rules battle units share: HP and SP, bonuses, conditions, damage and skill formulas,
 * and the popups, flashes and shakes that show them. ConditionTurns holds a count per condition
 * id, 0 meaning not held; AddCondition and RemoveCondition keep HP, action and pose in step with
 * it. Effective stats, restrictions and seals are worked out from the held conditions at each
 * call, while TopConditions is a stored list that UpdateTopConditions must refill. The damage
 * formulas only return a number; GainHP, LoseHP and their relatives apply one and start the popup.
 */
#include "state/QGD_Unit.h"

#include "data/DataBaseObj.h"
#include "graphics/GR_Animation.h"
#include "graphics/GR_System.h"
#include "media/VistrelSheet.h"
#include "platform/Random.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t ConditionCount() {
  // A negative count becomes 0, since GrowConditions casts the result to an unsigned size.
  return std::max<int32_t>(DataBaseConditionCount(), 0);
}

const TQorStatusItem& Condition(int32_t id) {
  return *DBStatus->GetByID(id);
}

int32_t HalveAtLeastOne(int32_t v) {
  return std::max(v / 2, 1);
}

} // namespace

bool IsInBattle() {
  return QorgSystem->Scene == scBattle;
}

bool BattleRuns() {
  // The battle services are asked only once the scene is known to be a battle.
  return IsInBattle() && BattleServices->HasStarted();
}

void TQorgUnitActItem::Reset() {
  Kind = akNone;
  BasicAction = baAttack;
  SkillID = 0;
  TransformID = 0;
  ItemID = 0;
  SkillTopRow = 0;
  SwitchOnID = 0;
  SwitchOffID = 0;
  Target = atNone;
  TargetIndex = 0;
}

// QorgSystem and its loaded system graphic must exist before a unit is made, because the popup
// sheet takes its palette from there.
TQorgUnitItem::TQorgUnitItem(int32_t id) : TCatalogItem(id) {
  PopupSheet.SetSize(64, 16);
  PopupSheet.Transparent = true;
  PopupSheet.Palette = QorgSystem->SystemGraphic->SystemSheet.Palette;
  PopupSheet.UpdatePalette();
}

void TQorgUnitItem::DescribeField(int, TCatalogVarData&, bool) {}

void TQorgUnitItem::Clear() {
  TCatalogItem::Clear();
  Present = 1;
  Action.Reset();
  HP = 0;
  SP = 0;
  AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  // Both lists are emptied, not sized. GrowAttributes and GrowConditions later refill them with
  // the neutral values 1 (no shift) and 0 (not held).
  AttributeShifts.clear();
  ConditionTurns.clear();
  Charged = 0;
  RequestedRow = 0;
  Row = 0;
  PopupTimer = 0;
  ActionPhase = 0;
  ActionState = 0;
  JobOverride = -1;
}

// From here to IsConditionHeldByEquipment the answers are neutral, so the formulas below stay
// unaffected: with no weapon attribute, for example, AttributeFactor returns the damage as it
// came.
bool TQorgUnitItem::WeaponHasAttribute(int32_t) const {
  return false;
}
int32_t TQorgUnitItem::GetWeaponConditionChance(int32_t) const {
  return 0;
}
int32_t TQorgUnitItem::GetConditionResistance(int32_t) const {
  return 0;
}
bool TQorgUnitItem::HasStrongDefense() const {
  return false;
}
bool TQorgUnitItem::HasFirstStrike() const {
  return false;
}
bool TQorgUnitItem::AttacksTwice() const {
  return false;
}
bool TQorgUnitItem::AttacksAll() const {
  return false;
}
bool TQorgUnitItem::IgnoresEvasion() const {
  return false;
}
bool TQorgUnitItem::PreventsCritical() const {
  return false;
}
bool TQorgUnitItem::RaisesEvasion() const {
  return false;
}
bool TQorgUnitItem::HalvesSPCost() const {
  return false;
}
bool TQorgUnitItem::NoTerrainDamage() const {
  return false;
}
int32_t TQorgUnitItem::GetWeaponSPCost() const {
  return 0;
}
bool TQorgUnitItem::CanUseItem(int32_t) {
  return false;
}
bool TQorgUnitItem::IsConditionHeldByEquipment(int32_t) const {
  return false;
}

// HP and SP

void TQorgUnitItem::PopupNumber(int32_t timer, int32_t value, int32_t color) {
  PopupTimer = timer;
  ShowPopupNumber(value, color);
}

int32_t TQorgUnitItem::GainHP(int32_t n) {
  // Healing does not revive: a unit at 0 HP gets up only when RemoveCondition takes the death
  // condition away.
  if (HP == 0) return 0;
  const int32_t old = HP;
  // The lower bound of 1 means that even a negative n cannot kill here. With 90 of 100 HP and n
  // 30, HP becomes 100, the popup shows 30 and 10 is returned.
  HP = Clamp(HP + n, 1, GetMaxHP());
  PopupNumber(131, n, 9);
  return HP - old;
}

// Returns the HP really lost, while the popup shows the full n. With 20 HP and n 35, a fatal hit
// returns 20; with mayKill false the unit keeps 1 HP and 19 is returned.
int32_t TQorgUnitItem::LoseHP(int32_t n, bool mayKill) {
  if (HP == 0) return 0;
  const int32_t old = HP;
  HP = Clamp(HP - n, 0, GetMaxHP());
  int32_t timer = 131;
  if (HP == 0) {
    if (mayKill)
      AddCondition(DeathCondition);
    else
      HP = 1;
    // DrawPopup shows nothing above 127, so 127 appears at once while the usual 131 waits four
    // steps first.
    timer = 127;
  }
  PopupNumber(timer, n, 0);
  return old - HP;
}

void TQorgUnitItem::DeductHP(int32_t n, bool mayKill) {
  if (HP == 0) return;
  const int32_t old = HP;
  HP = Clamp(HP - n, 0, GetMaxHP());
  if (HP == 0) {
    if (mayKill)
      AddCondition(DeathCondition);
    else
      HP = 1;
  }
  // No popup when nothing was lost. With 5 HP and n 8, a fatal deduction shows 8, a non-fatal one
  // leaves 1 HP and shows 4.
  if (HP < old) PopupNumber(127, mayKill ? n : old - HP, 0);
}

int32_t TQorgUnitItem::LoseHPNonFatal(int32_t n) {
  if (HP == 0) return 0;
  const int32_t old = HP;
  // A unit already at 1 HP stays there, gets no popup and 0 is returned.
  HP = std::max(Clamp(HP - n, 0, GetMaxHP()), 1);
  if (HP < old) PopupNumber(127, old - HP, 0);
  return old - HP;
}

int32_t TQorgUnitItem::GainSP(int32_t n) {
  const int32_t old = SP;
  SP = Clamp(SP + n, 0, GetMaxSP());
  return SP - old;
}

int32_t TQorgUnitItem::LoseSP(int32_t n) {
  const int32_t old = SP;
  SP = Clamp(SP - n, 0, GetMaxSP());
  return old - SP;
}

int32_t TQorgUnitItem::GetHPColor() const {
  if (HP == 0) return 5;
  // With a maximum of 100, 25 HP or less gives colour 4 and 26 gives 0.
  return HP <= GetMaxHP() / 4 ? 4 : 0;
}

int32_t TQorgUnitItem::GetSPColor() const {
  const int32_t maxSP = GetMaxSP();
  // Without the test for maxSP, a unit that has no SP at all would count as low, since 0 <= 0.
  return maxSP > 0 && SP <= maxSP / 4 ? 4 : 0;
}

// Battle bonuses and effective stats

int32_t TQorgUnitItem::ChangeBattleBonus(int kind, int32_t d) {
  // Kinds 2 to 5 choose attack, defense, spirit and agility; any other kind changes nothing and
  // returns 0.
  int32_t* bonus;
  int32_t base;
  switch (kind) {
  case 2:
    bonus = &AttackBonus;
    base = GetBaseAttack();
    break;
  case 3:
    bonus = &DefenseBonus;
    base = GetBaseDefense();
    break;
  case 4:
    bonus = &SpiritBonus;
    base = GetBaseSpirit();
    break;
  case 5:
    bonus = &AgilityBonus;
    base = GetBaseAgility();
    break;
  default:
    return 0;
  }
  // The bonus runs from minus half the base to the whole base, and the return value is the change
  // that really took place. With base 51 and bonus 40, adding 20 stops at 51 and returns 11; the
  // lower bound is -25.
  const int32_t old = *bonus;
  *bonus = Clamp(old + d, -(base / 2), base);
  return *bonus - old;
}

int32_t TQorgUnitItem::ReduceBattleBonus(int kind, int32_t d) {
  // The sign is turned twice, so the caller gets the amount taken away as a positive number, cut
  // by the same bounds.
  return -ChangeBattleBonus(kind, -d);
}

// Attack and defense combine every held condition that affects them.
int32_t TQorgUnitItem::ApplyCombinedRule(int32_t v, bool attack) const {
  bool halves = false;
  bool doubles = false;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (!IsHeld(id)) continue;
    const TQorStatusItem& c = Condition(id);
    if ((attack ? c.AffectsAttack : c.AffectsDefense) == 0) continue;
    halves |= c.StatEffect == 0;
    doubles |= c.StatEffect == 1;
  }
  // Halving and doubling conditions held together cancel out, however many there are of each: 100
  // becomes 50, 200, or stays 100 with both kinds.
  if (halves && !doubles) return HalveAtLeastOne(v);
  if (doubles && !halves) return v * 2;
  return v;
}

// Spirit and agility follow the lowest-id held condition that affects them.
int32_t TQorgUnitItem::ApplyFirstRule(int32_t v, bool spirit) const {
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (!IsHeld(id)) continue;
    const TQorStatusItem& c = Condition(id);
    if ((spirit ? c.AffectsSpirit : c.AffectsAgility) == 0) continue;
    if (c.StatEffect == 0) return HalveAtLeastOne(v);
    if (c.StatEffect == 1) return v * 2;
    // A condition that affects the stat but neither halves nor doubles still ends the search, so
    // higher ids have no say.
    return v;
  }
  return v;
}

int32_t TQorgUnitItem::GetAttack() const {
  // The limit of 9999 applies before the conditions, so a doubled stat can reach 19998. The same
  // holds for the three getters below.
  return ApplyCombinedRule(Clamp(GetBaseAttack() + AttackBonus, 1, 9999), true);
}

int32_t TQorgUnitItem::GetDefense() const {
  return ApplyCombinedRule(Clamp(GetBaseDefense() + DefenseBonus, 1, 9999), false);
}

int32_t TQorgUnitItem::GetSpirit() const {
  return ApplyFirstRule(Clamp(GetBaseSpirit() + SpiritBonus, 1, 9999), true);
}

int32_t TQorgUnitItem::GetAgility() const {
  return ApplyFirstRule(Clamp(GetBaseAgility() + AgilityBonus, 1, 9999), false);
}

// Attribute shifts

void TQorgUnitItem::GrowAttributes() const {
  // Entries are stored as shift + 1, so that -1, 0 and +1 fit an unsigned type as 0, 1 and 2; new
  // entries start at 1. The list never shrinks here.
  const auto count = static_cast<size_t>(std::max<int32_t>(DataBaseAttributeCount(), 0));
  if (AttributeShifts.size() < count) AttributeShifts.resize(count, 1);
}

int32_t TQorgUnitItem::GetAttributeShift(int32_t attribute) const {
  GrowAttributes();
  if (attribute < 1 || attribute > static_cast<int32_t>(AttributeShifts.size())) return 0;
  return static_cast<int32_t>(AttributeShifts[attribute - 1]) - 1;
}

int32_t TQorgUnitItem::GetEffectiveAttributeRank(int32_t attribute) const {
  return GetAttributeRank(attribute) + GetAttributeShift(attribute);
}

bool TQorgUnitItem::DecAttributeRank(int32_t attribute) {
  // Reading the shift first also grows the list, so the range check below sees its full size.
  const int32_t shift = GetAttributeShift(attribute);
  if (attribute < 1 || attribute > static_cast<int32_t>(AttributeShifts.size())) return false;
  // The base rank is tested, not the shifted one. With base ranks from 0 to 4, the effective rank
  // therefore stays within 0 to 4.
  if (GetAttributeRank(attribute) < 1 || shift <= -1) return false;
  // Stored as shift + 1: the new shift is shift - 1.
  AttributeShifts[attribute - 1] = static_cast<uint16_t>(shift);
  return true;
}

bool TQorgUnitItem::IncAttributeRank(int32_t attribute) {
  const int32_t shift = GetAttributeShift(attribute);
  if (attribute < 1 || attribute > static_cast<int32_t>(AttributeShifts.size())) return false;
  // Mirrors DecAttributeRank: base rank 4 cannot rise, and the shift stops at +1.
  if (GetAttributeRank(attribute) > 3 || shift >= 1) return false;
  // Stored as shift + 1: the new shift is shift + 1.
  AttributeShifts[attribute - 1] = static_cast<uint16_t>(shift + 2);
  return true;
}

// Conditions

void TQorgUnitItem::GrowConditions() const {
  const auto count = static_cast<size_t>(ConditionCount());
  if (ConditionTurns.size() < count) ConditionTurns.resize(count, 0);
}

int32_t TQorgUnitItem::GetConditionTurns(int32_t condition) const {
  GrowConditions();
  if (condition < 1 || condition > static_cast<int32_t>(ConditionTurns.size())) return 0;
  return ConditionTurns[condition - 1];
}

// Ids out of range are ignored. The value must fit 16 bits, and 0 means the condition is no longer
// held.
void TQorgUnitItem::SetConditionTurns(int32_t condition, int32_t value) {
  GrowConditions();
  if (condition < 1 || condition > static_cast<int32_t>(ConditionTurns.size())) return;
  ConditionTurns[condition - 1] = static_cast<uint16_t>(value);
}

bool TQorgUnitItem::IsHeld(int32_t condition) const {
  // Does not grow the list: an id past its end simply counts as not held.
  return condition >= 1 && condition <= static_cast<int32_t>(ConditionTurns.size()) &&
         ConditionTurns[condition - 1] > 0;
}

int32_t TQorgUnitItem::HeldPriorityTop() const {
  int32_t top = 0;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id)
    if (IsHeld(id)) top = std::max(top, Condition(id).Priority);
  return top;
}

void TQorgUnitItem::ClearBattleChanges() {
  AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  std::fill(AttributeShifts.begin(), AttributeShifts.end(), uint16_t{1});
  Charged = 0;
}

// The condition is entered first, so that its own priority counts towards the top. Adding one that
// is already held sets its turns back to 1.
void TQorgUnitItem::AddCondition(int32_t condition) {
  SetConditionTurns(condition, 1);
  if (condition == DeathCondition) HP = 0;
  const int32_t top = HeldPriorityTop();
  // Conditions 10 or more below the top priority drop out: a top of 60 removes those at 50 and
  // below, which can be the one just added. The top itself always stays, so it need not be
  // computed again inside the loop.
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id)
    if (IsHeld(id) && Condition(id).Priority <= top - 10) RemoveCondition(id);
  if (!IsInBattle()) return;
  Pose = ConditionPose;
  // A unit that now attacks at random loses its charge, and a monster chooses again at once. This
  // comes before the CanAct test, which must be able to cancel the new choice too.
  if ((AttacksOpponentsAtRandom() || AttacksAlliesAtRandom()) && Action.Kind != akAutomatic) {
    Charged = 0;
    if (IsMonster()) ChooseAction();
  }
  if (!CanAct()) {
    Charged = 0;
    Action.Kind = akNone;
  }
  // The new condition may seal the skill that was already chosen, so it is checked again.
  if (Action.Kind == akSkill && !CanUseSkill(Action.SkillID)) {
    Charged = 0;
    Action.Kind = akNone;
  }
  // Must come last, since DeadPose replaces the ConditionPose set above.
  if (HP == 0) {
    Pose = DeadPose;
    ClearBattleChanges();
    Gauge = 0;
  }
}

void TQorgUnitItem::RemoveCondition(int32_t condition) {
  // A condition held by equipment cannot be removed in battle; outside it, only one with
  // Persistence 1 resists.
  if (IsConditionHeldByEquipment(condition) &&
      (Condition(condition).Persistence == 1 || IsInBattle()))
    return;
  // Taken before the turns are cleared, or the comparison below could not tell that a
  // random-attack restriction has just ended.
  const bool wasRandom = AttacksOpponentsAtRandom() || AttacksAlliesAtRandom();
  SetConditionTurns(condition, 0);
  // Ending death leaves at least 1 HP, as 0 HP means dead throughout this code.
  if (condition == DeathCondition) HP = std::max(HP, 1);
  if (!IsInBattle()) return;
  if (wasRandom && !AttacksOpponentsAtRandom() && !AttacksAlliesAtRandom()) Action.Kind = akNone;
  RefreshIdlePose();
}

int32_t TQorgUnitItem::GetTopCondition() const {
  int32_t best = 0;
  int32_t bestPriority = 0;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (!IsHeld(id)) continue;
    const int32_t priority = Condition(id).Priority;
    // With >=, the higher id wins a tie: conditions 3 and 7, both of priority 50, give 7. The test
    // for best == 0 accepts the first held one whatever its priority.
    if (best == 0 || priority >= bestPriority) {
      best = id;
      bestPriority = priority;
    }
  }
  return best;
}

std::string TQorgUnitItem::GetConditionName() const {
  const int32_t top = GetTopCondition();
  return top == 0 ? DBVocabulary->GetTerm(vtNormalCondition) : Condition(top).Name;
}

int32_t TQorgUnitItem::GetConditionColor() const {
  const int32_t top = GetTopCondition();
  return top == 0 ? 0 : Condition(top).Color;
}

void TQorgUnitItem::UpdateTopConditions() {
  // Each slot takes the top condition not already in an earlier slot, and 0 once none is left.
  // With ids 2, 5 and 7 at priorities 30, 80 and 80, the order is 7, 5, 2.
  for (size_t i = 0; i < TopConditions.size(); ++i) {
    int32_t best = 0;
    int32_t bestPriority = 0;
    for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
      if (!IsHeld(id) || std::find(TopConditions.begin(), TopConditions.begin() + i, id) !=
                             TopConditions.begin() + i)
        continue;
      const int32_t priority = Condition(id).Priority;
      if (best == 0 || priority >= bestPriority) {
        best = id;
        bestPriority = priority;
      }
    }
    TopConditions[i] = best;
  }
}

namespace {

// Whether any held condition of the unit satisfies test.
template <class Test> bool AnyHeld(const std::vector<uint16_t>& turns, Test test) {
  for (int32_t id = 1; id <= static_cast<int32_t>(turns.size()); ++id)
    if (turns[id - 1] > 0 && test(Condition(id))) return true;
  return false;
}

} // namespace

int32_t TQorgUnitItem::GetHitRateLimit() const {
  // The strictest condition counts, without multiplying: limits of 90 and 50 give 50.
  int32_t limit = 100;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id)
    if (IsHeld(id)) limit = std::min(limit, Condition(id).HitRateLimit);
  return limit;
}

bool TQorgUnitItem::EvadesAllAttacks() const {
  return AnyHeld(ConditionTurns, [](const TQorStatusItem& c) { return c.EvadeAll != 0; });
}

bool TQorgUnitItem::HasReflect() const {
  return AnyHeld(ConditionTurns, [](const TQorStatusItem& c) { return c.Reflect != 0; });
}

bool TQorgUnitItem::IsEquipmentLocked() const {
  return AnyHeld(ConditionTurns, [](const TQorStatusItem& c) { return c.EquipmentLocked != 0; });
}

bool TQorgUnitItem::CanAct() const {
  return !AnyHeld(ConditionTurns,
                  [](const TQorStatusItem& c) { return c.Restriction == crCannotAct; });
}

bool TQorgUnitItem::AttacksOpponentsAtRandom() const {
  return AnyHeld(ConditionTurns,
                 [](const TQorStatusItem& c) { return c.Restriction == crAttackOpponent; });
}

bool TQorgUnitItem::AttacksAlliesAtRandom() const {
  return AnyHeld(ConditionTurns,
                 [](const TQorStatusItem& c) { return c.Restriction == crAttackAlly; });
}

bool TQorgUnitItem::ActsNormally() const {
  return CanAct() && !AttacksOpponentsAtRandom() && !AttacksAlliesAtRandom();
}

bool TQorgUnitItem::IsIncapacitated() const {
  return AnyHeld(ConditionTurns, [](const TQorStatusItem& c) {
    // Stricter than !CanAct(): a restriction that has a chance to recover does not count.
    return c.Restriction == crCannotAct && c.RecoveryChance == 0;
  });
}

void TQorgUnitItem::RecoverAll() {
  // Written directly instead of through RemoveCondition, so conditions held by equipment are
  // cleared here as well.
  std::fill(ConditionTurns.begin(), ConditionTurns.end(), uint16_t{0});
  HP = GetMaxHP();
  SP = GetMaxSP();
  AfterRecoverAll();
}

void TQorgUnitItem::ResetAfterBattle() {
  Action.Reset();
  AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (!IsHeld(id)) continue;
    const TQorStatusItem& c = Condition(id);
    // RemoveCondition does the work, so it can still refuse a condition held by equipment.
    if (c.Persistence == 0 || c.RecoveryChance > 0) RemoveCondition(id);
  }
  ClearBattleChanges();
  ActionState = 0;
}

// Formulas

template <class InSet>
int32_t TQorgUnitItem::AttributeFactor(int32_t d, InSet inSet, const TQorgUnitItem& target) {
  // The flags, not these starting values, tell whether an attribute of each kind was found.
  int32_t physical = -9999;
  int32_t magical = -9999;
  bool hasPhysical = false;
  bool hasMagical = false;
  for (int i = 0; i < DBAttrib->GetCount(); ++i) {
    const TQorAttribItem* a = DBAttrib->GetItem(i);
    if (!inSet(a->ID)) continue;
    // Uses the target's rank with its battle shift; within a kind only the highest rate counts.
    const int32_t rate = a->GetRate(target.GetEffectiveAttributeRank(a->ID));
    if (a->Kind == 0) {
      hasPhysical = true;
      physical = std::max(physical, rate);
    } else if (a->Kind == 1) {
      hasMagical = true;
      magical = std::max(magical, rate);
    }
  }
  // Rates of both kinds multiply: 100 at 150 and 50 percent gives 75. If either is negative the
  // lower one is used alone, because two negative rates would multiply to a positive result; 150
  // and -50 give -50.
  if (hasPhysical && hasMagical) {
    if (physical >= 0 && magical >= 0) return d * physical / 100 * magical / 100;
    return d * std::min(physical, magical) / 100;
  }
  if (hasPhysical) return d * physical / 100;
  if (hasMagical) return d * magical / 100;
  return d;
}

int32_t TQorgUnitItem::CalcAttackDamage(const TQorgUnitItem& target) const {
  return CalcNormalDamage(
      GetAttack(), [this](int32_t a) { return WeaponHasAttribute(a); }, target);
}

int32_t TQorgUnitItem::CalcNormalDamage(int32_t attack,
                                        const std::function<bool(int32_t)>& hasAttribute,
                                        const TQorgUnitItem& target) const {
  // Attack 100 against defense 80 gives 50 - 20 = 30. A front-row hero in a normal battle raises
  // that to 37, and a back-row hero as target lowers it to 27 when no attribute applies; each step
  // rounds, so their order matters.
  int32_t d = std::max(0, attack / 2 - target.GetDefense() / 4);
  const auto condition = static_cast<TBattleCondition>(BattleSetup.BattleCondition);
  // The favoured row: front normally, back in a back attack, both when surrounding.
  auto inFavouredRow = [condition](int32_t row, int32_t normalRow) {
    switch (condition) {
    case bcNormal:
    case bcPartyFirst:
      return row == normalRow;
    case bcBackAttack:
      // Relies on the rows being coded 0 and 1: a back attack swaps them, so the back-row hero
      // hits harder and the front-row one is protected.
      return row == 1 - normalRow;
    case bcPartySurrounds:
      return true;
    default:
      return false;
    }
  };
  if (IsHero() && inFavouredRow(Row, brFront)) d = d * 125 / 100;
  d = AttributeFactor(d, hasAttribute, target);
  if (target.IsHero() && inFavouredRow(target.Row, brBack)) d = d * 75 / 100;
  return d;
}

int32_t TQorgUnitItem::CalcSkillEffect(int32_t skill, TQorgUnitItem& target) {
  const TQorSkillItem& s = *DBSkill->GetByID(skill);
  // With base power 20, attack 100 at rate 4 and spirit 80 at rate 6, this is 20 + 20 + 12 = 52.
  int32_t p = s.BasePower + GetAttack() * s.PhysicalRate / 20 + GetSpirit() * s.MagicalRate / 40;
  // Only skills aimed at enemies are reduced by the target's stats. Going on from 52, defense 60
  // takes 6 and spirit 40 takes 3, leaving 43.
  if (s.Scope <= scpAllEnemies && s.IgnoresDefense == 0)
    p = p - target.GetDefense() * s.PhysicalRate / 40 - target.GetSpirit() * s.MagicalRate / 80;
  // Cut off before the attribute rates, or a negative amount times a negative rate would turn into
  // damage.
  p = std::max(p, 0);
  p = AttributeFactor(
      p, [&s](int32_t a) { return s.GetAttributeFlag(a) != 0; }, target);
  if (p > 0 && s.Variance > 0) {
    // For 43 and variance 4, h is 17 and the result is 43 + R(18) - 8. The minimum of 1 keeps a
    // spread for small amounts.
    const int32_t h = std::max(1, p * s.Variance / 10);
    p = p + R(h + 1) - h / 2;
  }
  return p;
}

int32_t TQorgUnitItem::GetSkillCost(int32_t skill, bool halving) const {
  const TQorSkillItem& s = *DBSkill->GetByID(skill);
  const bool halves = halving && HalvesSPCost();
  // Half a fixed cost rounds up, so 5 becomes 3 and 1 stays 1. Half a percentage cost rounds down:
  // 10 percent of 90 is 9, halved to 4.
  if (s.CostIsPercent == 0) return halves ? (s.SPCost + 1) / 2 : s.SPCost;
  const int32_t cost = GetMaxSP() * s.CostPercent / 100;
  return halves ? cost / 2 : cost;
}

bool TQorgUnitItem::CanUseSkill(int32_t skill) {
  if (skill == 0) return false;
  const TQorSkillItem& s = *DBSkill->GetByID(skill);
  if (GetSkillCost(skill) > SP) return false;

  // The lowest seal level among the held conditions becomes the limit, and a skill whose rate
  // reaches it is refused: levels 3 and 6 block rate 3 but not 2. Without a seal, rates up to 10
  // pass.
  int32_t physicalLimit = 11;
  int32_t magicalLimit = 11;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (!IsHeld(id)) continue;
    const TQorStatusItem& c = Condition(id);
    if (c.PhysicalSeal != 0) physicalLimit = std::min(physicalLimit, c.PhysicalSealLevel);
    if (c.MagicalSeal != 0) magicalLimit = std::min(magicalLimit, c.MagicalSealLevel);
  }
  if (s.PhysicalRate >= physicalLimit || s.MagicalRate >= magicalLimit) return false;

  // A hero's weapon must have every attribute of Kind 0 that the skill flags; skills that shift
  // attributes are exempt.
  if (IsHero() && s.ShiftsAttributes == 0) {
    for (int i = 0; i < DBAttrib->GetCount(); ++i) {
      const TQorAttribItem* a = DBAttrib->GetItem(i);
      if (a->Kind == 0 && s.GetAttributeFlag(a->ID) != 0 && !WeaponHasAttribute(a->ID))
        return false;
    }
  }

  const TSceneCode scene = QorgSystem->Scene;
  if (scene == scMenu) {
    switch (s.Kind) {
    case sknTeleport:
      return QorgTeleport->CanTeleportNow();
    case sknEscape:
      return QorgTeleport->CanEscapeNow();
    case sknSwitch:
      return s.UsableOnMap != 0;
    default:
      break;
    }
    // In the menu a normal skill must not aim at enemies. It also needs one of the first two
    // Affects flags, or a flag for a condition with Persistence 1, the kind that can outlast a
    // battle.
    if (!s.IsNormalSkill() || s.Scope < scpUser) return false;
    if (s.Affects[0] != 0 || s.Affects[1] != 0) return true;
    for (int i = 0; i < DBStatus->GetCount(); ++i) {
      const TQorStatusItem* c = DBStatus->GetItem(i);
      if (s.GetConditionFlag(c->ID) != 0 && c->Persistence == 1) return true;
    }
    return false;
  }
  if (scene == scBattle) return s.IsNormalSkill() || (s.Kind == sknSwitch && s.UsableInBattle != 0);
  return false;
}

// Asks on behalf of the target, not the user.
bool TQorgUnitItem::IsSkillEffective(int32_t skill) const {
  const TQorSkillItem& s = *DBSkill->GetByID(skill);
  if (s.Kind == sknSwitch) return true;
  if (!s.IsNormalSkill()) return false;
  if (s.Scope <= scpAllEnemies) return IsAlive();
  // On a dead unit, only a skill that flags the death condition has any effect.
  if (!IsAlive()) return s.GetConditionFlag(DeathCondition) != 0;
  // Any flag suffices, even if HP and SP are already full.
  if (std::any_of(s.Affects.begin(), s.Affects.end(), [](uint8_t f) { return f != 0; }))
    return true;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id)
    if (IsHeld(id) && s.GetConditionFlag(id) != 0) return true;
  if (s.ShiftsAttributes != 0)
    for (int i = 0; i < DBAttrib->GetCount(); ++i)
      if (s.GetAttributeFlag(DBAttrib->GetItem(i)->ID) != 0) return true;
  return false;
}

bool TQorgUnitItem::IsTurnMatching(int32_t a, int32_t b) const {
  // With a 0 only turn b matches. Otherwise b is the first match and a the interval: a 3 and b 2
  // match turns 2, 5 and 8.
  if (a == 0) return TurnCount == b;
  // In 64 bits: the smallest start divided by -1 has no 32-bit remainder.
  return TurnCount >= b && int64_t(TurnCount) % a == int64_t(b) % a;
}

// Presentation

void TQorgUnitItem::StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength,
                               int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

void TQorgUnitItem::StartShake(int32_t strength, int32_t speed, int32_t frames) {
  ShakeStrength = strength;
  ShakeSpeed = speed;
  ShakeFrames = frames;
}

void TQorgUnitItem::UpdateEffects() {
  if (FlashFrames > 0) --FlashFrames;
  // Fades evenly to nothing: strength 20 over 4 frames goes 15, 10, 5, 0. The + 1 avoids a
  // division by zero and makes a flash started with 0 frames vanish at the next update.
  FlashStrength -= FlashStrength / (FlashFrames + 1);
  if (ShakeFrames > 0) {
    const auto target = static_cast<int32_t>(
        std::trunc(Sin256(((ShakeSpeed + 2) * ShakeFrames * 4) % 256) * (2 * ShakeStrength + 1)));
    const int32_t step = ShakeStrength * ShakeSpeed / 4 + 1;
    // Follows the sine by at most step pixels an update: strength 3 and speed 4 give a step of 4
    // towards a target within 7 either way.
    ShakeOffsetX = std::max(ShakeOffsetX - step, std::min(ShakeOffsetX + step, target));
    ShakeOffsetY = 0;
    --ShakeFrames;
  } else {
    ShakeOffsetX = 0;
    ShakeOffsetY = 0;
  }
}

int32_t TQorgUnitItem::GetAnimationMirror(bool sameFacing) const {
  if (DBSystem->MirrorAnimations == 0) return 0;
  return sameFacing ? Facing : 1 - Facing;
}

void TQorgUnitItem::DrawPopupText(const std::string& text, int32_t color) {
  // Wiped first, so a shorter text leaves nothing of a longer one behind.
  PopupSheet.FillRect(PopupSheet.GetBoundsRect(), 0);
  QorgSystem->SystemGraphic->DrawText(PopupSheet, 0, 0, text, color);
}

void TQorgUnitItem::ShowPopupText(const std::string& text) {
  // Starts 96 steps above the visible range, so the text appears later than a number.
  PopupTimer = 223;
  DrawPopupText(text, 0);
}

void TQorgUnitItem::ShowPopupNumber(int32_t value, int32_t color) {
  PopupValue = value;
  PopupColor = color;
  DrawPopupText(std::to_string(value), color);
}

// The text rises up to 8 pixels and falls back while the timer runs down from 127.
void TQorgUnitItem::DrawPopup(TVistrelBoard& board, int originX, int originY) {
  // Values above 127 are a waiting time, not part of the movement.
  if (PopupTimer <= 0 || PopupTimer > 127) return;
  const auto rise = static_cast<int>(std::trunc(Sin256(PopupTimer) * 8.0));
  board.Draw(originX + X - 18, originY + Y - rise, PopupSheet, {0, 0, 48, 16});
}

// Each animation frame lasts two counter steps, so counter 7 is frame 3. A target of 0 or more is
// one member's index, -1 means all members, and -2 none, leaving only the screen effects and
// sounds. Returns false once finished, at once when no animation is loaded.
bool StepBattleAnimation(TQorAnimationGraphic& renderer, int32_t counter, int target,
                         const std::vector<TQorgUnitItem*>& members) {
  const int frames = renderer.Animation != nullptr ? renderer.Animation->GetFrameCount() : 0;
  if (counter >= 2 * frames) return false;
  if (target == -2 && counter >= 2 * renderer.GetLastTimingFrame()) return false;
  const int f = counter / 2;
  const TAnimationFlash screen = renderer.GetScreenFlash(f);
  QorgScreen->StartFlash(screen[0], screen[1], screen[2], screen[3], 0, 0);
  const TAnimationFlash flash = renderer.GetTargetFlash(f);
  const int shakeScope = renderer.GetShakeScope(f);
  for (int i = 0; i < static_cast<int>(members.size()); ++i) {
    if (target != -1 && target != i) continue;
    members[i]->StartFlash(flash[0], flash[1], flash[2], flash[3], 0);
    if (shakeScope == 1) members[i]->StartShake(3, 4, 30);
  }
  if (shakeScope == 2) QorgScreen->StartShake(3, 4, 30, 0);
  // Only on the odd step, so that each frame plays its sounds once.
  if (counter % 2 == 1) renderer.PlayFrameSounds(f);
  return true;
}
