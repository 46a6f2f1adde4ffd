// The hero in battle: the rules its weapons and armour give, the damage of the hand now
// striking, the automatic choice of an action, and the party's placement, facing and the
// battle animation played on heroes.
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "platform/Random.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <vector>

namespace {

// A random fraction 0 .. 0.99 that keeps equal scores apart.
double RandomFraction() {
  // Added once to a finished score: scores less than 1 apart can change places, while a lead of 1
  // or more holds.
  return R(100) / 100.0;
}

// The living troop member of the lowest index, or nullptr.
const TQorgUnitItem* FirstLivingMonster() {
  // ScoreAttackOnTarget and ScoreSkillOnTarget compare their target with this pointer by address,
  // to favour the troop member that stands first.
  const TQorgMonster& troop = *QorgMonster;
  for (int i = 0; i < troop.GetCount(); ++i)
    if (troop.GetItem(i)->IsAlive()) return troop.GetItem(i);
  return nullptr;
}

// The index of the highest score; a later index must be strictly higher, index 0 when all are 0.
template <class Score> int BestIndex(const std::vector<TQorgUnitItem*>& members, Score score) {
  // The result is a position in members, and ChooseAction stores it as TargetIndex, so members
  // must be the whole side in order, with the dead left in.
  int best = 0;
  double bestScore = 0;
  for (int i = 0; i < static_cast<int>(members.size()); ++i) {
    const double s = score(*members[i]);
    if (s > bestScore) {
      best = i;
      bestScore = s;
    }
  }
  return best;
}

} // namespace

// The dead stay in the list, so that a position in it equals the party or troop index. The
// pointers are borrowed from the party or the troop.
std::vector<TQorgUnitItem*> GetBattleSide(bool party) {
  std::vector<TQorgUnitItem*> members;
  if (party) {
    const TQorgPartyInfo& heroes = *QorgPartyInfo;
    for (int i = 0; i < heroes.MemberCount; ++i) members.push_back(heroes.GetMember(i));
  } else {
    const TQorgMonster& troop = *QorgMonster;
    for (int i = 0; i < troop.GetCount(); ++i) members.push_back(troop.GetItem(i));
  }
  return members;
}

// Equipment rules

const TQorItemItem* TQorgPlayerItem::HandWeapon() const {
  // A CurrentHand of 1 reads the shield slot, any other value the weapon slot. A shield worn there
  // fails IsWeapon and gives nullptr, so callers treat that hand as unarmed.
  const TQorItemItem* item = EquippedItem(CurrentHand == 1 ? esShield : esWeapon);
  return item != nullptr && item->IsWeapon() ? item : nullptr;
}

// Looks at both hands whatever CurrentHand is, and stops at the first weapon that passes. Rules
// that belong to one strike go through HandWeapon instead.
bool TQorgPlayerItem::AnyWeapon(const std::function<bool(const TQorItemItem&)>& test) const {
  for (int s : {esWeapon, esShield}) {
    const TQorItemItem* item = EquippedItem(s);
    if (item != nullptr && item->IsWeapon() && test(*item)) return true;
  }
  return false;
}

bool TQorgPlayerItem::AnyArmour(const std::function<bool(const TQorItemItem&)>& test) const {
  for (int s = 0; s < EquipSlotCount; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    // The kind of the item decides, not its slot: a weapon held in the second hand is passed over
    // here.
    if (item != nullptr && item->IsArmor() && test(*item)) return true;
  }
  return false;
}

bool TQorgPlayerItem::WeaponHasAttribute(int32_t attribute) const {
  return AnyWeapon([attribute](const TQorItemItem& w) { return w.GetAttributeFlag(attribute); });
}

int32_t TQorgPlayerItem::GetWeaponConditionChance(int32_t condition) const {
  int32_t chance = 0;
  // The test answers false on purpose: AnyWeapon then goes on to the second slot, and the higher
  // chance wins. Weapons with 30 and 50 give 50; no matching weapon gives 0.
  AnyWeapon([&](const TQorItemItem& w) {
    if (w.GetConditionFlag(condition) != 0) chance = std::max(chance, w.ConditionChance);
    return false;
  });
  return chance;
}

int32_t TQorgPlayerItem::GetConditionResistance(int32_t condition) const {
  int32_t resistance = 0;
  // As with the weapons, answering false makes AnyArmour visit each slot. Resistances do not add
  // up: pieces with 20 and 60 give 60. A piece whose ConditionMode is not 0 gives none.
  AnyArmour([&](const TQorItemItem& a) {
    if (a.GetConditionFlag(condition) != 0 && a.ConditionMode == 0)
      resistance = std::max(resistance, a.ConditionChance);
    return false;
  });
  return resistance;
}

double TQorgPlayerItem::GetCriticalChance() const {
  const TQorPlayerItem& hero = Hero();
  // A percentage: a divisor of 30 gives 3.33, and a weapon bonus of 10 makes it 13.33. The bonus
  // counts even when the hero's own CriticalHits is off.
  double chance = hero.CriticalHits != 0 ? 100.0 / hero.GetCriticalDivisor() : 0;
  if (const TQorItemItem* weapon = HandWeapon()) chance += weapon->CriticalBonus;
  return chance;
}

int32_t TQorgPlayerItem::GetHitRate() const {
  const TQorItemItem* weapon = HandWeapon();
  // Bare hands and a weapon whose rate is -1 both hit at 90.
  return weapon == nullptr || weapon->HitRate == -1 ? 90 : weapon->HitRate;
}

bool TQorgPlayerItem::HasFirstStrike() const {
  return AnyWeapon([](const TQorItemItem& w) { return w.FirstStrike != 0; });
}

bool TQorgPlayerItem::AttacksTwice() const {
  const TQorItemItem* weapon = HandWeapon();
  return weapon != nullptr && weapon->AttacksTwice != 0;
}

bool TQorgPlayerItem::AttacksAll() const {
  return AnyWeapon([](const TQorItemItem& w) { return w.AttacksAll != 0; });
}

bool TQorgPlayerItem::IgnoresEvasion() const {
  const TQorItemItem* weapon = HandWeapon();
  return weapon != nullptr && weapon->IgnoresEvasion != 0;
}

bool TQorgPlayerItem::PreventsCritical() const {
  return AnyArmour([](const TQorItemItem& a) { return a.PreventsCritical != 0; });
}

bool TQorgPlayerItem::RaisesEvasion() const {
  return AnyArmour([](const TQorItemItem& a) { return a.RaisesEvasion != 0; });
}

bool TQorgPlayerItem::HalvesSPCost() const {
  return AnyArmour([](const TQorItemItem& a) { return a.HalvesSPCost != 0; });
}

bool TQorgPlayerItem::NoTerrainDamage() const {
  return AnyArmour([](const TQorItemItem& a) { return a.NoTerrainDamage != 0; });
}

int32_t TQorgPlayerItem::GetWeaponSPCost() const {
  const TQorItemItem* weapon = HandWeapon();
  return weapon != nullptr ? weapon->SPCost : 0;
}

bool TQorgPlayerItem::HandHasAttribute(int32_t attribute) const {
  const TQorItemItem* weapon = HandWeapon();
  return weapon != nullptr && weapon->GetAttributeFlag(attribute) != 0;
}

int32_t TQorgPlayerItem::GetHandConditionChance(int32_t condition) const {
  const TQorItemItem* weapon = HandWeapon();
  if (weapon == nullptr || weapon->GetConditionFlag(condition) == 0) return 0;
  // A negative ConditionChance counts as 0.
  return std::max(0, weapon->ConditionChance);
}

int32_t TQorgPlayerItem::CalcHandAttackDamage(const TQorgUnitItem& target) const {
  // Both the attack value and the attribute test are those of the striking hand, so an attribute
  // found only on the other weapon does not affect this strike.
  return CalcNormalDamage(
      GetHandAttack(), [this](int32_t a) { return HandHasAttribute(a); }, target);
}

int32_t TQorgPlayerItem::GetFirstHandAnimation() const {
  if (const TQorItemItem* first = EquippedItem(esWeapon)) return first->BattleAnimation;
  // With the first slot empty, a two-weapon hero strikes with the item of the second slot; the
  // unarmed animation is left for a hero with neither.
  if (TwoWeapons != 0)
    if (const TQorItemItem* second = EquippedItem(esShield)) return second->BattleAnimation;
  return Hero().UnarmedAnimation;
}

int32_t TQorgPlayerItem::GetSecondHandAnimation() const {
  // With the first slot empty, GetFirstHandAnimation already gives the second item's animation, so
  // answering it here too would strike twice with one weapon.
  if (TwoWeapons == 0 || Equipment[esWeapon] == 0) return 0;
  const TQorItemItem* second = EquippedItem(esShield);
  return second != nullptr ? second->BattleAnimation : 0;
}

// The automatic action

double TQorgPlayerItem::ScoreAttackOnTarget(const TQorgUnitItem& target) {
  if (!target.IsAlive()) return 0;
  // Damage beyond the remaining HP earns nothing. A hit of 40 on a target with 100 HP scores 0.4;
  // as the first living monster it gets 0.4 * 1.5 + 0.5 = 1.1, and the last line makes that 1.65
  // plus the random fraction.
  const int32_t hurt = std::min(CalcAttackDamage(target), target.HP);
  double s = static_cast<double>(hurt) / target.HP;
  if (hurt == target.HP) s = 1.5; // a kill
  if (&target == FirstLivingMonster()) s = s * 1.5 + 0.5;
  return s > 0 ? RandomFraction() + s * 1.5 : s;
}

double TQorgPlayerItem::ScoreAttack() {
  double best = 0;
  for (TQorgUnitItem* monster : GetBattleSide(false))
    best = std::max(best, ScoreAttackOnTarget(*monster));
  return best;
}

double TQorgPlayerItem::ScoreSkillOnTarget(int32_t skill, TQorgUnitItem& target) {
  const TQorSkillItem& s = *DBSkill->GetByID(skill);
  const bool changesHP = s.Affects[0] != 0;
  const double maxSP = GetMaxSP();
  const double cost = GetSkillCost(skill, false);
  // Relies on the order of the scope constants: those up to scpAllEnemies aim at the troop, the
  // later ones at the party.
  if (s.Scope <= scpAllEnemies) {
    if (!target.IsAlive() || !changesHP) return 0;
    const int32_t p = CalcSkillEffect(skill, target);
    const int32_t hurt = std::min(p, target.HP);
    double v = hurt == target.HP ? 1.5 : static_cast<double>(hurt) / target.HP;
    // SP cost lowers the score by up to a quarter when the skill takes all of max SP. A hit for 40
    // of 100 HP costing 10 of 50 SP scores 0.4 - 0.2 * 0.25 = 0.35. A max SP of 0 skips the step,
    // which would divide by it.
    if (maxSP > 0) v = std::max(v - cost / maxSP * 0.25, 0.0);
    if (&target == FirstLivingMonster()) v = v * 1.5 + 0.5;
    return v;
  }
  if (!target.IsAlive())
    return s.GetConditionFlag(DeathCondition) != 0 ? s.BasePower / 1000.0 + 1 : 0;
  // Only the HP really missing count, so a hero at full health scores 0. At 60 of 100 HP a heal of
  // 50 counts as 40, giving 0.4; a cost of 10 out of 50 SP takes off 0.2 * 0.125, leaving 0.375. A
  // revival with a BasePower of 200 scores 1.2, above what healing the living can reach.
  const int32_t maxHP = target.GetMaxHP();
  if (!changesHP || maxHP <= 0) return 0;
  const int32_t p = CalcSkillEffect(skill, target);
  double v = static_cast<double>(std::min(p, maxHP - target.HP)) / maxHP;
  if (maxSP > 0) v = std::max(v - cost / maxSP * 0.125, 0.0);
  return v;
}

double TQorgPlayerItem::ScoreSkill(int32_t skill) {
  if (!CanUseSkill(skill) || !DBSkill->GetByID(skill)->IsNormalSkill()) return 0;
  // Skills for one target take the best score on that side, skills for a whole side the sum, so
  // the latter gain with each useful target.
  auto over = [&](const std::vector<TQorgUnitItem*>& members, bool sum) {
    double total = 0;
    for (TQorgUnitItem* m : members) {
      const double v = ScoreSkillOnTarget(skill, *m);
      total = sum ? total + v : std::max(total, v);
    }
    return total;
  };
  double score = 0;
  switch (DBSkill->GetByID(skill)->Scope) {
  case scpOneEnemy:
    score = over(GetBattleSide(false), false);
    break;
  case scpAllEnemies:
    score = over(GetBattleSide(false), true);
    break;
  case scpUser:
    score = ScoreSkillOnTarget(skill, *this);
    break;
  case scpOneAlly:
    score = over(GetBattleSide(true), false);
    break;
  default:
    score = over(GetBattleSide(true), true);
    break;
  }
  // The fraction is added once per skill, not per target, and a useless skill stays at exactly 0
  // so that chance cannot get it chosen.
  return score > 0 ? score + RandomFraction() : score;
}

void TQorgPlayerItem::ChooseAction() {
  // Reset comes before the CanAct test, so a hero who cannot act is left with a cleared action
  // rather than the one of an earlier turn.
  Action.Reset();
  if (!CanAct()) return;
  if (AttacksOpponentsAtRandom() || AttacksAlliesAtRandom()) {
    // When both conditions hold, attacking opponents takes precedence.
    const bool allies = !AttacksOpponentsAtRandom();
    Action.Kind = akBasic;
    Action.BasicAction = baAttack;
    Action.Target = allies ? atOneHero : atOneMonster;
    Action.TargetIndex = R(allies ? QorgPartyInfo->MemberCount : QorgMonster->GetCount());
    return;
  }
  // Kept parallel to Skills, so that a position in one names the entry in the other.
  std::vector<double> scores;
  double best = 0;
  for (int32_t skill : Skills) {
    scores.push_back(ScoreSkill(skill));
    best = std::max(best, scores.back());
  }
  // A tie goes to the attack, so with no skills or only zero scores the hero attacks. Once past
  // this test best is above 0 and is a stored copy of one score, so the exact search finds it.
  // ScoreSkill must not be called again for the search, as its random fraction would differ.
  if (ScoreAttack() < best) {
    const int32_t skill = Skills[std::find(scores.begin(), scores.end(), best) - scores.begin()];
    Action.Kind = akSkill;
    Action.SkillID = skill;
    // Holds no random part, so the target picked is the one that scored highest for the skill.
    auto onTarget = [&](TQorgUnitItem& t) { return ScoreSkillOnTarget(skill, t); };
    switch (DBSkill->GetByID(skill)->Scope) {
    case scpOneEnemy:
      Action.Target = atOneMonster;
      Action.TargetIndex = BestIndex(GetBattleSide(false), onTarget);
      break;
    case scpAllEnemies:
      Action.Target = atAllMonsters;
      break;
    case scpUser:
      Action.Target = atOneHero;
      Action.TargetIndex = PartyIndex();
      break;
    case scpOneAlly:
      Action.Target = atOneHero;
      Action.TargetIndex = BestIndex(GetBattleSide(true), onTarget);
      break;
    default:
      Action.Target = atAllHeroes;
      break;
    }
    return;
  }
  Action.Kind = akBasic;
  Action.BasicAction = baAttack;
  if (AttacksAll()) {
    Action.Target = atAllMonsters;
    return;
  }
  Action.Target = atOneMonster;
  // Scores the troop afresh with new random fractions, so the target may differ from the one
  // behind the ScoreAttack value compared above.
  Action.TargetIndex =
      BestIndex(GetBattleSide(false), [this](TQorgUnitItem& t) { return ScoreAttackOnTarget(t); });
}

// Facing

int32_t TQorgPlayerItem::GetInitialFacing(int32_t condition, int index) {
  // When the party surrounds the troop, odd party indices face 1 and even ones 0. Other conditions
  // start at 0, until GetBattleFacing decides from positions.
  return condition == bcPartySurrounds ? index % 2 : 0;
}

int32_t TQorgPlayerItem::GetBattleFacing(int32_t condition, int index) const {
  if (condition == bcPartySurrounds || condition == bcPartySurrounded) return index % 2;
  const bool backAttack = condition == bcBackAttack;
  const TQorgMonster& troop = *QorgMonster;
  // One present monster on the right side settles it. For a hero at X 200 with monsters at 100 and
  // 250, a normal battle gives 0 because of the first, a back attack 1 because of the second.
  // Monsters not present are ignored, and if none is left the result is 1, or 0 in a back attack.
  for (int i = 0; i < troop.GetCount(); ++i) {
    const TQorgMonsterItem& m = *troop.GetItem(i);
    if (m.Present == 0) continue;
    if (backAttack ? m.X >= X : X >= m.X) return backAttack ? 1 : 0;
  }
  return backAttack ? 0 : 1;
}

// The party in battle

int TQorgPlayerItem::PartyIndex() const {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  for (int k = 0; k < party.MemberCount; ++k)
    if (party.GetMemberId(k) == ID) return k;
  return 0;
}

void TQorgPlayerItem::PlaceHome(int k, int n) {
  const int32_t condition = BattleSetup.BattleCondition;
  // Row enters the position, so it must be final before this call. SetupBattle therefore moves the
  // heroes to the front row first.
  const int32_t rowOffset = Row == brFront ? 24 : 0;
  if (DBBattle->AutoLayout != 0) {
    HomeX = DBBattle->GetHeroBattleX(condition, BattleSetup.Formation, BattleSetup.TerrainId, n, k,
                                     rowOffset);
    HomeY =
        DBBattle->GetHeroBattleY(condition, BattleSetup.Formation, BattleSetup.TerrainId, n, k) -
        24;
  } else {
    const TQorPlayerItem& hero = Hero();
    // A back attack mirrors the place across a width of 320: a back-row hero with BattleX 240
    // stands at 80 instead of 240.
    HomeX = condition == bcBackAttack ? 320 - rowOffset - hero.BattleX : hero.BattleX - rowOffset;
    HomeY = hero.BattleY;
  }
}

void TQorgPlayer::SetupBattle() {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  const int n = party.MemberCount;
  // When no front-row hero can act, the whole party moves to the front row. This needs its own
  // pass, because the answer must be known before the first hero is placed.
  bool frontCanAct = false;
  for (int k = 0; k < n; ++k) {
    const TQorgPlayerItem& hero = *party.GetMember(k);
    if (hero.Row == brFront && !hero.IsIncapacitated()) frontCanAct = true;
  }
  const int32_t condition = BattleSetup.BattleCondition;
  for (int k = 0; k < n; ++k) {
    TQorgPlayerItem& hero = *party.GetMember(k);
    if (!frontCanAct) hero.Row = brFront;
    hero.GraphicsLoaded = 0;
    hero.InitBattle();
    hero.PlaceHome(k, n);
    hero.HomeX = std::max(hero.HomeX, 24);
    hero.X = hero.HomeX;
    hero.Y = hero.HomeY;
    hero.Facing = TQorgPlayerItem::GetInitialFacing(condition, k);
    // Incapacitated heroes are placed like the others, but get no starting gauge here.
    if (hero.IsIncapacitated()) continue;
    switch (condition) {
    case bcPartyFirst:
    case bcPartySurrounds:
      hero.Gauge = FullGauge;
      break;
    case bcBackAttack:
    case bcPartySurrounded:
      hero.Gauge = 0;
      break;
    default:
      // The first strike of the battle fills the gauge of the party, a weapon with first strike
      // only that of its holder; the rest start half full.
      hero.Gauge = BattleSetup.FirstStrike || hero.HasFirstStrike() ? FullGauge : FullGauge / 2;
      break;
    }
  }
}

void TQorgPlayer::RefreshFacing() {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  for (int k = 0; k < party.MemberCount; ++k) {
    TQorgPlayerItem& hero = *party.GetMember(k);
    // Depends on the current X of hero and monsters, so it has to run after they have moved.
    hero.Facing = hero.GetBattleFacing(BattleSetup.BattleCondition, k);
  }
}

void TQorgPlayer::Relayout() {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  const int n = party.MemberCount;
  for (int k = 0; k < n; ++k) {
    TQorgPlayerItem& hero = *party.GetMember(k);
    // The newcomer is taken to be the last member, and only it is initialised. The others keep
    // their battle state, but are placed again because the automatic layout depends on the party
    // size.
    if (k == n - 1) {
      // A hero who fought an earlier battle loads its graphics and settings for this one.
      hero.GraphicsLoaded = 0;
      hero.InitBattle();
    }
    hero.PlaceHome(k, n);
    hero.X = hero.HomeX;
    hero.Y = hero.HomeY;
    hero.Facing = hero.GetBattleFacing(BattleSetup.BattleCondition, k);
  }
}

void TQorgPlayer::ShowAnimation(int32_t animationId, int mirror, int target) {
  // The counter restarts with each call, so a new animation replaces one still running. An id of 0
  // or less clears the graphic, and target -2 is handed on as the whole-screen flag.
  AnimationID = animationId;
  AnimationTarget = target;
  AnimationCounter = 0;
  if (animationId > 0)
    AnimationGraphic->SetAnimation(DBAnimation->GetByID(animationId), mirror, target == -2);
  else
    AnimationGraphic->Clear();
  AnimationRunning = true;
}

void TQorgPlayer::StopAnimation() {
  AnimationGraphic->Clear();
  AnimationID = AnimationTarget = AnimationCounter = 0;
  AnimationRunning = false;
}

void TQorgPlayer::ResetTurnCounters() {
  // Only heroes now in the party are reset; the rest of the roster keeps its counts.
  for (TQorgUnitItem* hero : GetBattleSide(true)) hero->TurnCount = 0;
}
