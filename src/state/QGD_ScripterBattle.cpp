// The battle interpreter, which runs the troop's battle event pages, and the commands that act on
// the troop, the heroes in battle and the battle scene.
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_MonGroup.h"
#include "graphics/GameWindows.h"
#include "media/MultiInput.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/QGD_Unit.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cstdint>

TLink<TQorgBattleScripter> QorgBattleScripter("QorgBattleScripter");

namespace {

TQorgMonster& Troop() {
  return *QorgMonster;
}

TQorgPlayer& Heroes() {
  return *QorgPlayer;
}

TQorgPartyInfo& Party() {
  return *QorgPartyInfo;
}

// HP × 100 div max HP, truncated; 0 for a battler whose maximum is 0.
int64_t HPPercent(const TQorgUnitItem& unit) {
  const int64_t max = unit.GetMaxHP();
  return max > 0 ? static_cast<int64_t>(unit.HP) * 100 / max : 0;
}

bool HPPercentWithin(const TQorgUnitItem& unit, int32_t low, int32_t high) {
  const int64_t percent = HPPercent(unit);
  return percent >= low && percent <= high;
}

// The tests of the timing that make a page worth a look at that moment.
uint16_t TestsOfTiming(int32_t timing) {
  switch (timing) {
  case betBeforeAction:
    return btTurn | btMonsterTurn | btHeroTurn | btHeroCommand;
  case betAfterAction:
    return btSwitchA | btSwitchB | btVariable | btFatigue | btMonsterHP | btHeroHP;
  default:
    return 0xFFFF;
  }
}

// Every enabled test holds for the acting battler (nullptr: none).
bool TestsHold(const TQorBattleEventTrigger& t, const TQorgUnitItem* unit) {
  const TQorgSystem& system = *QorgSystem;
  if (t.HasTest(btSwitchA) && system.GetSwitch(t.SwitchA) != 1) return false;
  if (t.HasTest(btSwitchB) && system.GetSwitch(t.SwitchB) != 1) return false;
  if (t.HasTest(btVariable) && system.GetVariable(t.Variable) < t.VariableValue) return false;
  if (t.HasTest(btTurn) && !Party().IsTurnMatching(t.TurnInterval, t.TurnStart)) return false;
  if (t.HasTest(btFatigue)) {
    const int32_t fatigue = Party().GetFatigue();
    if (fatigue < t.FatigueMin || fatigue > t.FatigueMax) return false;
  }
  if (t.HasTest(btMonsterHP) &&
      (unit == nullptr ||
       !HPPercentWithin(*Troop().GetByIndex(t.MonsterIndex), t.MonsterHPMin, t.MonsterHPMax)))
    return false;
  if (t.HasTest(btHeroHP) &&
      (unit == nullptr || !Party().IsMember(t.HeroID) ||
       !HPPercentWithin(*Heroes().GetByID(t.HeroID), t.HeroHPMin, t.HeroHPMax)))
    return false;
  if (t.HasTest(btMonsterTurn)) {
    const TQorgMonsterItem* monster = Troop().GetByIndex(t.MonsterTurnIndex);
    if ((unit != nullptr && unit != monster) ||
        !monster->IsTurnMatching(t.MonsterTurnInterval, t.MonsterTurnStart))
      return false;
  }
  if (t.HasTest(btHeroTurn)) {
    const TQorgPlayerItem* hero = Heroes().GetByID(t.HeroTurnID);
    if ((unit != nullptr && unit != hero) ||
        !hero->IsTurnMatching(t.HeroTurnInterval, t.HeroTurnStart))
      return false;
  }
  if (t.HasTest(btHeroCommand)) {
    if (unit == nullptr) return false;
    const TQorgPlayerItem* hero = Heroes().GetByID(t.CommandHeroID);
    if (unit != hero || hero->LastCommandID != t.CommandID) return false;
  }
  return true;
}

// The parameter when the line holds at least count parameters, else 0.
int32_t ParamOfLongLine(const TQorEventScriptLine& line, int index, int32_t count) {
  return line.GetParamCount() >= count ? line.GetParam(index) : 0;
}

} // namespace

// ---- the battle interpreter

void TQorgBattleScripter::Clear() {
  TQorgBaseScripter::Clear();
  ClearPageFlags();
}

void TQorgBattleScripter::EndScript() {
  TQorgBaseScripter::EndScript();
  GameInput->Flush();
}

void TQorgBattleScripter::StartNextPage(int32_t troopId, int32_t timing, TQorgUnitItem* unit) {
  const TQorMonGroupItem& troop = *DBMonGroup->GetByID(troopId);
  const uint16_t timingTests = TestsOfTiming(timing);
  // By the pages there are, in id order, so that a gap in the ids hides no page.
  for (int i = 0; i < troop.Pages.GetCount(); ++i) {
    const TQorBattleEventPageItem& page = *troop.Pages.GetItem(i);
    const uint16_t tests = page.Trigger.GetFlags();
    if (HasPageRun(page.ID) || tests == 0 || (tests & timingTests) == 0) continue;
    if (!TestsHold(page.Trigger, unit)) continue;
    PushFrame(page.Script, 0, false);
    PageRunFlags.insert(page.ID);
    return;
  }
}

void TQorgBattleScripter::Update() {
  if (Executing) return;
  TQorMessageWindow& window = *QorMessageWindow;
  TQorMessagePool& pool = *QorMessagePool;
  const TExecutingGuard guard(Executing);
  for (int n = 0; n < LinesPerFrame; ++n) {
    if (!IsRunning() || CountDownWait()) return;
    if (pool.GetCount() > 0) {
      if (window.IsVisible() && window.CloseStep != 1) return;
      // One line at a time on the strip at the top; the next follows once it has closed.
      System().MessageActive = 0;
      window.OpenOneLine();
      while (pool.GetCount() > 0 && window.GetLineCount() == 0) {
        const std::string text = pool.Pop();
        if (!text.empty()) window.AddLine(text);
      }
      if (window.GetLineCount() > 0)
        WaitingForMessage = 1;
      else
        window.Close();
      return;
    }
    if (WaitingForMessage) {
      if (window.IsVisible()) return;
      WaitingForMessage = 0;
    }
    if (KeyTiming) ++KeyTimingFrames;
    if (Troop().CountAlive() == 0) return;
    if (!ExecuteLine()) {
      // A page that waits stays allowed to run: the battle scene runs frames for it until it
      // ends, and nothing else would let it go on.
      if (!IsRunning()) BattleServices->SetEventsMayRun(false);
      return;
    }
  }
}

// ---- battle commands

void TQorgBaseScripter::CmdForceEscape(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns() || !BattleSetup.CanEscape) return;
  TBattleServices& battle = *BattleServices;
  const bool guarded = (ParamOfLongLine(line, 2, 3) & 0xFF) != 0;
  const int32_t condition = BattleSetup.BattleCondition;
  switch (line.GetParam(0)) {
  case 0: {
    if (guarded && condition == bcPartySurrounded) return;
    battle.SetEscapeChance(100);
    battle.SetMonstersMayAct(false);
    TQorgPartyInfo& party = Party();
    for (int i = 0; i < party.MemberCount; ++i) {
      TQorgPlayerItem* hero = party.GetMember(i);
      if (hero != nullptr && !hero->IsIncapacitated()) battle.ExecuteEscape(*hero);
    }
    return;
  }
  case 1: {
    if (guarded && condition == bcPartySurrounds) return;
    battle.SetEscapeChance(100);
    TQorgMonster& troop = Troop();
    for (int i = 0; i < troop.GetCount(); ++i)
      if (troop.GetItem(i)->IsAlive()) battle.ExecuteEscape(*troop.GetItem(i));
    return;
  }
  case 2: {
    if (condition == bcPartySurrounds) return;
    battle.SetEscapeChance(100);
    TQorgMonsterItem& monster = *Troop().GetByIndex(line.GetParam(1));
    if (monster.IsAlive()) battle.ExecuteEscape(monster);
    return;
  }
  default:
    return;
  }
}

void TQorgBaseScripter::CmdSetHeroCombo(TQorgScriptData&, const TQorEventScriptLine& line) {
  // A combo set on the map strikes in the next battle.
  TQorgPlayer& heroes = Heroes();
  if (line.GetParam(0) > heroes.GetCount()) return;
  TQorgPlayerItem& hero = *heroes.GetByID(line.GetParam(0));
  hero.ComboCommandID = line.GetParam(1);
  hero.ComboCount = line.GetParam(2);
}

void TQorgBaseScripter::CmdChangeMonsterHP(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  TQorgMonsterItem& monster = *Troop().GetByIndex(line.GetParam(0));
  const bool wasAlive = monster.HP > 0;
  int32_t amount = 0;
  if (line.GetParam(2) == 2) {
    // A share of the current HP, at least 1.
    const int64_t share = static_cast<int64_t>(line.GetParam(3)) * monster.HP / 100;
    amount = static_cast<int32_t>(std::clamp<int64_t>(share, 1, INT32_MAX));
  } else {
    amount = Operand(line.GetParam(2), line.GetParam(3));
  }
  switch (line.GetParam(1)) {
  case 0:
    monster.GainHP(amount);
    break;
  case 1:
    monster.DeductHP(amount, line.GetParam(4) != 0);
    break;
  default:
    return;
  }
  if (wasAlive && monster.HP == 0) {
    TQorgSystem& system = System();
    system.PlaySound(system.GetMonsterDefeatedSound());
    monster.StartCollapse();
  }
}

void TQorgBaseScripter::CmdChangeMonsterSP(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  TQorgMonsterItem& monster = *Troop().GetByIndex(line.GetParam(0));
  const int32_t amount = Operand(line.GetParam(2), line.GetParam(3));
  if (line.GetParam(1) == 0)
    monster.GainSP(amount);
  else if (line.GetParam(1) == 1)
    monster.LoseSP(amount);
}

void TQorgBaseScripter::CmdChangeMonsterCondition(TQorgScriptData&,
                                                  const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  TQorgMonsterItem& monster = *Troop().GetByIndex(line.GetParam(0));
  if (line.GetParam(1) == 0)
    monster.AddCondition(line.GetParam(2));
  else if (line.GetParam(1) == 1)
    monster.RemoveCondition(line.GetParam(2));
}

void TQorgBaseScripter::CmdShowHiddenMonster(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  Troop().GetByIndex(line.GetParam(0))->Present = 1;
}

void TQorgBaseScripter::CmdChangeBackdrop(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  // A terrain's panorama would cover the new picture.
  BattleSetup.BackdropName = line.Text;
  BattleSetup.TerrainId = 0;
  BattleServices->LoadBackdrop();
}

void TQorgBaseScripter::CmdShowBattleAnimation(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (!BattleRuns()) return;
  const int32_t animationId = line.GetParam(0);
  int32_t target = line.GetParam(1);
  if (ParamOfLongLine(line, 3, 5) == 0) {
    Troop().ShowAnimation(animationId, 0, target);
  } else {
    if (target >= 0) {
      // A hero id becomes the hero's place in the party; a hero outside it sees nothing.
      const TQorgPartyInfo& party = Party();
      int index = 0;
      while (index < party.MemberCount && party.GetMemberId(index) != target) ++index;
      if (index == party.MemberCount) return;
      target = index;
    }
    Heroes().ShowAnimation(animationId, 0, target);
  }
  if ((line.GetParam(2) & 0xFF) != 0)
    WaitCount = DBAnimation->GetByID(animationId)->GetFrameCount() * 2;
}

bool TQorgBaseScripter::EvaluateBattleCondition(const TQorgScriptData& frame,
                                                const TQorEventScriptLine& line) {
  const int32_t p1 = line.GetParam(1);
  // The tests of the troop and of the last action hold only in battle; those of switches,
  // variables and heroes hold wherever the branch runs.
  if (line.GetParam(0) >= 3 && !BattleRuns()) return false;
  switch (line.GetParam(0)) {
  case 0:
  case 1:
    // The switch and variable tests of the conditional branch.
    return EvaluateCondition(frame, line);
  case 2:
    return Heroes().GetByID(p1)->ActsNormally();
  case 3:
    return Troop().GetByIndex(p1)->ActsNormally();
  case 4: {
    TBattleServices& battle = *BattleServices;
    const uint8_t kind = battle.GetLastTargetKind();
    return (kind == atOneMonster || kind == atAllMonsters) && battle.GetLastTargetIndex() == p1;
  }
  case 5:
    return BattleServices->GetLastActorId() == p1 &&
           Heroes().GetByID(p1)->LastCommandID == line.GetParam(2);
  default:
    return false;
  }
}

void TQorgBaseScripter::CmdBattleBranch(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterBranch(frame, line, EvaluateBattleCondition(frame, line));
}

void TQorgBaseScripter::CmdBattleElse(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  CmdElse(frame, line);
}

void TQorgBaseScripter::CmdEndBattle(TQorgScriptData&, const TQorEventScriptLine&) {
  if (!BattleRuns()) return;
  BattleServices->AbortBattle();
}
