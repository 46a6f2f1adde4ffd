// Items and skills used on a hero: who may use an item, and what medicine, books, seeds and the
// skills cast outside a battle do. The menu, the shop's party pane and the battle's item action
// share these rules; each keeps its own messages and sounds.
#include "state/QGD_Player.h"

#include "data/DataBaseObj.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t PercentPlus(int32_t maximum, int32_t percent, int32_t fixed) {
  const int64_t amount = static_cast<int64_t>(maximum) * percent / 100 + fixed;
  return static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
}

// A hero just revived from death stands at 1 HP: it is topped up to the amount.
void TopUpRevived(TQorgPlayerItem& hero, int32_t amount) {
  hero.GainHP(amount > 0 ? amount - 1 : 0);
}

} // namespace

bool TQorgPlayerItem::MayUse(const TQorItemItem& item) const {
  if (DBSystem->UsabilityByClass != 0) return item.IsUsableByJob(GetJobID() + 1) != 0;
  return item.IsUsableByHero(ID) != 0;
}

bool TQorgPlayerItem::MayTakeMedicine(const TQorItemItem& item) const {
  return MayUse(item) && (item.DeadOnly == 0 || HP == 0);
}

bool TQorgPlayerItem::ApplyMedicine(const TQorItemItem& item) {
  if (!MayTakeMedicine(item)) return false;
  const bool wasDead = HP == 0;
  bool changed = false;
  const int32_t healing = PercentPlus(GetMaxHP(), item.HPPercent, item.HPAmount);
  if ((item.HPPercent > 0 || item.HPAmount > 0) && healing > 0) changed = GainHP(healing) > 0;
  if (item.SPPercent > 0 || item.SPAmount > 0)
    changed = GainSP(PercentPlus(GetMaxSP(), item.SPPercent, item.SPAmount)) > 0 || changed;
  for (int32_t condition = 1; condition <= DBStatus->GetCount(); ++condition) {
    if (item.GetConditionFlag(condition) == 0 || GetConditionTurns(condition) <= 0) continue;
    RemoveCondition(condition);
    changed = true;
  }
  if (wasDead && HP > 0) TopUpRevived(*this, healing);
  return changed;
}

bool TQorgPlayerItem::ApplyBook(const TQorItemItem& item) {
  if (!MayUse(item) || HP <= 0 || HasSkill(item.SkillID)) return false;
  LearnSkill(item.SkillID);
  return true;
}

bool TQorgPlayerItem::ApplySeed(const TQorItemItem& item) {
  if (!MayUse(item) || HP <= 0) return false;
  for (int kind = 0; kind < static_cast<int>(item.StatGain.size()); ++kind)
    ChangeStatModifier(kind, item.StatGain[static_cast<size_t>(kind)]);
  return true;
}

bool TQorgPlayerItem::ApplySkillEffect(TQorgPlayerItem& user, int32_t skillId) {
  const TQorSkillItem& skill = *DBSkill->GetByID(skillId);
  const int32_t amount = user.CalcSkillEffect(skillId, *this);
  const bool wasDead = HP == 0;
  const bool affectsHP = skill.Affects[0] != 0;
  bool changed = false;
  if (affectsHP) changed = GainHP(amount) > 0;
  if (skill.Affects[1] != 0) changed = GainSP(amount) > 0 || changed;
  for (int32_t condition = 1; condition <= DBStatus->GetCount(); ++condition) {
    if (skill.GetConditionFlag(condition) == 0) continue;
    const bool held = GetConditionTurns(condition) > 0;
    if (skill.ConditionEffect == 0 && held) {
      RemoveCondition(condition);
      if (wasDead && HP > 0)
        TopUpRevived(*this, affectsHP ? amount : PercentPlus(GetMaxHP(), amount, 0));
      changed = true;
    } else if (skill.ConditionEffect == 1 && !held) {
      AddCondition(condition);
      changed = true;
    }
  }
  return changed;
}
