// The small effects of battle actions on one battler: damage, healing, stat changes, absorption,
// conditions and attribute ranks, the collapse, and the miss word and sounds.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/HelperUtils.h"
#include "platform/Random.h"
#include "state/QGD_Monster.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t HitPose = 8;
constexpr int32_t MaxDamage = 9999;
constexpr int32_t MaxStatChange = 999;

// Reads the stored action rather than the pose, so it works for monsters too and holds for as long
// as that action stays in place.
bool IsDefending(const TQorgUnitItem& unit) {
  return unit.Action.Kind == akBasic && unit.Action.BasicAction == baDefend;
}

// A defending battler takes half, a quarter with strong defense; each halving truncates.
int64_t DefendedAmount(const TQorgUnitItem& target, int64_t amount) {
  if (!IsDefending(target)) return amount;
  amount /= 2;
  if (target.HasStrongDefense()) amount /= 2;
  return amount;
}

} // namespace

// The product is formed in 64 bits so that it cannot overflow, and the percentage is truncated
// before the fixed part is added: 15 percent of 250 plus 5 is 37 + 5 = 42.
int32_t TQorBattleScene::PercentOf(int32_t maximum, int32_t percent, int32_t fixed) {
  return ClampToInt32(static_cast<int64_t>(maximum) * percent / 100 + fixed);
}

// Spreads damage by about 20 percent either way: 100 has a spread of 40 and becomes 80 to 120. The
// spread is at least 1, so 1 becomes 1 or 2. Zero and negative amounts pass without a draw.
int32_t TQorBattleScene::AddVariance(int64_t d) {
  // Far beyond any damage cap, and small enough for the random draw.
  d = std::clamp<int64_t>(d, -(int64_t{1} << 28), int64_t{1} << 28);
  if (d >= 1) {
    const int64_t spread = std::max<int64_t>(1, d * 4 / 10);
    d = d + R(static_cast<int>(spread + 1)) - spread / 2;
  }
  return static_cast<int32_t>(d);
}

void TQorBattleScene::ShowMiss(TQorgUnitItem& target) {
  PlayMissSound(target);
  target.ShowPopupText(DBVocabulary->GetTerm(vtMiss));
}

// False means only that the hit draw failed; a hit for 0 damage still returns true.
bool TQorBattleScene::ApplyDamage(TQorgUnitItem& target, int32_t amount, int32_t hit,
                                  int32_t release, int32_t popup) {
  if (R(100) >= hit) return false;
  ClearMessageLines();
  // Defense is applied before the cap: 30000 against a defender is 15000 and still deals 9999. The
  // minimum leaves negative amounts alone for the healing branch below.
  const int32_t d = ClampToInt32(std::min<int64_t>(MaxDamage, DefendedAmount(target, amount)));
  if (target.IsMonster()) {
    QorgSystem->PlaySound(QorgSystem->GetMonsterDamageSound());
    static_cast<TQorgMonsterItem&>(target).SetBlink(20);
  } else {
    if (d > 0) {
      target.PoseCounter = 0;
      // The old pose has to be saved before HitPose overwrites it.
      target.RememberedPose = target.Pose;
      target.Pose = HitPose;
    }
    QorgSystem->PlaySound(QorgSystem->GetHeroDamageSound());
  }
  // Negative damage (attributes with negative rates) heals, once.
  if (d >= 0) {
    target.LoseHP(d, true);
    target.PopupTimer = popup;
  } else {
    Heal(target, -static_cast<int64_t>(d));
  }
  // Tested after the HP change, so a killed target collapses and keeps its conditions. For
  // survivors, release counts in tenths: 10 lets every blow try to shake conditions off, 0 none.
  if (target.HP == 0)
    CollapseUnit(target);
  else if (R(10) < release)
    ReleaseConditionsByDamage(target);
  return true;
}

// Does not revive: a target at 0 HP is refused, as is an amount of 0 or less, and both return
// false.
bool TQorBattleScene::Heal(TQorgUnitItem& target, int64_t amount) {
  ClearMessageLines();
  const auto c = static_cast<int32_t>(std::min<int64_t>(MaxDamage, amount));
  if (target.HP == 0 || c <= 0) return false;
  target.GainHP(c);
  return true;
}

bool TQorBattleScene::ApplyHeal(TQorgUnitItem& target, int32_t amount, int32_t hit) {
  if (R(100) >= hit) return false;
  return Heal(target, amount);
}

bool TQorBattleScene::LowerStat(TQorgUnitItem& target, int kind, int32_t amount, int32_t hit) {
  if (R(100) >= hit) return false;
  const int32_t c = std::min(MaxStatChange, amount);
  // Kind 1 is SP and the others are battle bonuses. If nothing changed, the effect counts as
  // failed even though the draw succeeded.
  const int32_t changed = kind == 1 ? target.LoseSP(c) : target.ReduceBattleBonus(kind, c);
  if (changed == 0) return false;
  ClearMessageLines();
  return true;
}

bool TQorBattleScene::RaiseStat(TQorgUnitItem& target, int kind, int32_t amount, int32_t hit) {
  if (R(100) >= hit) return false;
  const int32_t c = std::min(MaxStatChange, amount);
  if (kind == 1) {
    // SP counts as raised even when it was full.
    target.GainSP(c);
  } else if (target.ChangeBattleBonus(kind, c) == 0) {
    return false;
  }
  ClearMessageLines();
  return true;
}

bool TQorBattleScene::AbsorbHP(TQorgUnitItem& user, TQorgUnitItem& target, int32_t amount,
                               int32_t hit) {
  if (R(100) >= hit) return false;
  // Limited by what the target has left, so the user cannot gain more than is lost: 200 against a
  // defender with 30 HP is halved to 100 and then cut to 30.
  const int64_t d =
      std::min<int64_t>(target.HP, std::min<int64_t>(MaxDamage, DefendedAmount(target, amount)));
  if (d <= 0) return false;
  ClearMessageLines();
  target.LoseHP(static_cast<int32_t>(d), true);
  user.GainHP(static_cast<int32_t>(d));
  if (target.HP == 0) CollapseUnit(target);
  return true;
}

bool TQorBattleScene::AbsorbSP(TQorgUnitItem& user, TQorgUnitItem& target, int32_t amount,
                               int32_t hit) {
  if (R(100) >= hit) return false;
  const int32_t d = std::min(target.SP, std::min(MaxStatChange, amount));
  if (d <= 0) return false;
  ClearMessageLines();
  target.LoseSP(d);
  user.GainSP(d);
  return true;
}

bool TQorBattleScene::InflictCondition(TQorgUnitItem& target, int32_t condition, int32_t chance) {
  const TQorStatusItem& c = *DBStatus->GetByID(condition);
  // A condition already held counts as success, without a draw and without restarting its turns.
  if (target.GetConditionTurns(condition) > 0) {
    if (!c.Messages[2].empty()) ClearMessageLines();
    return true;
  }
  // The clamp keeps the rank within the indexes 0 to 4 of InflictChance.
  const int32_t rank = std::clamp(target.GetConditionRank(condition), 0, 4);
  // Chance 80 with a rank value of 50 gives 40, and a resistance of 25 lowers that to 30.
  const int64_t rankChance = static_cast<int64_t>(chance) * c.InflictChance[rank] / 100;
  if (R(100) >= rankChance * (100 - target.GetConditionResistance(condition)) / 100) return false;
  target.AddCondition(condition);
  // The priority rule can remove the new condition at once.
  if (target.GetConditionTurns(condition) == 0) return false;
  ClearMessageLines();
  // Adding a condition can leave the target at 0 HP, and no damage step follows to collapse it.
  if (target.HP == 0) CollapseUnit(target);
  return true;
}

bool TQorBattleScene::CureCondition(TQorgUnitItem& target, int32_t condition, int32_t chance) {
  // The draw comes first, so it is made even when the target lacks the condition.
  if (R(100) >= chance || target.GetConditionTurns(condition) == 0) return false;
  target.RemoveCondition(condition);
  ClearMessageLines();
  return true;
}

bool TQorBattleScene::DecAttributeRank(TQorgUnitItem& target, int32_t attribute, int32_t chance) {
  // The rank is touched only after the draw succeeds, as the second test is skipped otherwise.
  if (R(100) >= chance || !target.DecAttributeRank(attribute)) return false;
  ClearMessageLines();
  return true;
}

bool TQorBattleScene::IncAttributeRank(TQorgUnitItem& target, int32_t attribute, int32_t chance) {
  if (R(100) >= chance || !target.IncAttributeRank(attribute)) return false;
  ClearMessageLines();
  return true;
}

// Each held condition makes its own draw, so one blow can release several.
void TQorBattleScene::ReleaseConditionsByDamage(TQorgUnitItem& unit) {
  for (int32_t id = 1; id <= DBStatus->GetCount(); ++id)
    if (unit.GetConditionTurns(id) > 0 && R(100) < DBStatus->GetByID(id)->DamageReleaseChance)
      unit.RemoveCondition(id);
}

// For a hero this does nothing; the sound and the collapse are for monsters.
bool TQorBattleScene::CollapseUnit(TQorgUnitItem& unit) {
  if (unit.IsMonster()) {
    QorgSystem->PlaySound(QorgSystem->GetMonsterDefeatedSound());
    static_cast<TQorgMonsterItem&>(unit).StartCollapse();
  }
  return true;
}

void TQorBattleScene::PlayMissSound(TQorgUnitItem&) {
  ClearMessageLines();
  QorgSystem->PlaySound(QorgSystem->GetEvasionSound());
}
