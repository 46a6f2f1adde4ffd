// Items in battle: medicine on heroes, items that work as skills, and switch items.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t ItemPose = 6;

} // namespace

int32_t TQorBattleScene::RevivalAmount(int64_t amount) {
  // Removing death already gave the first point.
  return static_cast<int32_t>(std::clamp<int64_t>(amount - 1, 0, INT32_MAX));
}

void TQorBattleScene::UseItem(TQorgUnitItem& unit) {
  TQorgUnitActItem& action = unit.Action;
  unit.ActionPhase = 2;
  if (unit.IsHero()) {
    unit.Pose = ItemPose;
    unit.PoseCounter = 0;
  }
  QorgPartyInfo->UseItem(action.ItemID);
  const TQorItemItem& item = *DBItem->GetByID(action.ItemID);
  if (item.Kind != ikSkillItem || item.ActsAsSkill == 0) ShowActionLine(item.Name, 10, 40);
  switch (item.Kind) {
  case ikWeapon:
  case ikShield:
  case ikArmor:
  case ikHelmet:
  case ikAccessory:
  case ikSkillItem:
    action.SkillID = item.SkillID;
    if (item.ActsAsSkill != 0)
      UseSkill(unit);
    else
      PerformSkill(unit);
    break;
  case ikMedicine:
    QorgSystem->PlaySound(QorgSystem->GetItemUseSound());
    for (TQorgUnitItem* target : ActionTargets(action)) ApplyMedicine(unit, *target);
    break;
  case ikSwitchItem:
    QorgSystem->PlaySound(QorgSystem->GetItemUseSound());
    QorgSystem->SetSwitch(item.SwitchID, 1);
    BattleLineWindow.Hide();
    RunBattleEvents(&unit, 2);
    break;
  default:
    break;
  }
}

void TQorBattleScene::ApplyMedicine(TQorgUnitItem& user, TQorgUnitItem& target) {
  ClearMessageLines();
  const TQorItemItem& item = *DBItem->GetByID(user.Action.ItemID);
  if (item.DeadOnly != 0 && target.HP > 0) return;
  if (DBSystem->UsabilityByClass == 0 && target.IsHero()) {
    const auto& hero = static_cast<const TQorgPlayerItem&>(target);
    if (item.IsUsableByHero(hero.ID) == 0 || item.IsUsableByJob(hero.GetJobID() + 1) == 0) return;
  }
  const bool wasDead = target.HP == 0;
  const int32_t hp = PercentOf(target.GetMaxHP(), item.HPPercent, item.HPAmount);
  if (item.HPPercent > 0 || item.HPAmount > 0) ApplyHeal(target, hp, 100);
  if (item.SPPercent > 0 || item.SPAmount > 0)
    RaiseStat(target, 1, PercentOf(target.GetMaxSP(), item.SPPercent, item.SPAmount), 100);
  for (int i = 0; i < DBStatus->GetCount(); ++i) {
    const int32_t c = DBStatus->GetItem(i)->ID;
    if (item.GetConditionFlag(c) != 0) CureCondition(target, c, 100);
  }
  if (wasDead && target.HP > 0) target.GainHP(RevivalAmount(hp));
}
