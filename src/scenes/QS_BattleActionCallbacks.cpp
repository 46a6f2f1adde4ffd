#include "scenes/QS_Battle.h"

#include "platform/SysUtils.h"

// The action resolution's operations that the battle flow and the battle's services call; they
// raise until the action resolution is built.
namespace {
[[noreturn]] void NotBuilt() {
  throw EInvalidOperation("The battle action resolution is not built yet.");
}
} // namespace

bool TQorBattleScene::ExecuteAction(TQorgUnitItem&) {
  NotBuilt();
}
bool TQorBattleScene::RetargetAction(TQorgUnitItem&) {
  NotBuilt();
}
void TQorBattleScene::HeroAttackTarget(TQorgPlayerItem&, TQorgUnitItem&) {
  NotBuilt();
}
void TQorBattleScene::ExecuteEscape(TQorgUnitItem&) {
  NotBuilt();
}
void TQorBattleScene::PlaySkillAnimation(TQorgPlayerItem&) {
  NotBuilt();
}
bool TQorBattleScene::CheckSkillReflection(TQorgPlayerItem&) {
  NotBuilt();
}
void TQorBattleScene::ApplySkillToTargets(TQorgPlayerItem&) {
  NotBuilt();
}
