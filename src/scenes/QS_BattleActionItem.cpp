// Items in battle: medicine on heroes, items that work as skills, and switch items.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "graphics/GameWindows.h"
#include "platform/Random.h"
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
    QorMessageWindow->Hide();
    RunBattleEvents(&unit, 2);
    break;
  default:
    break;
  }
}

void TQorBattleScene::ApplyMedicine(TQorgUnitItem& user, TQorgUnitItem& target) {
  ClearMessageLines();
  // Medicine reaches heroes only: its targets are the party's.
  if (!target.IsHero()) return;
  auto& hero = static_cast<TQorgPlayerItem&>(target);
  const TQorItemItem& item = *DBItem->GetByID(user.Action.ItemID);
  if (!hero.MayTakeMedicine(item)) return;
  // The battle's heal, SP and cure steps each draw their hit chance, here 100 percent: the
  // draws keep the battle's random sequence as those steps make it.
  int draws = (item.HPPercent > 0 || item.HPAmount > 0) + (item.SPPercent > 0 || item.SPAmount > 0);
  for (int32_t condition = 1; condition <= DBStatus->GetCount(); ++condition)
    draws += item.GetConditionFlag(condition) != 0;
  for (int i = 0; i < draws; ++i) R(100);
  hero.ApplyMedicine(item);
}
