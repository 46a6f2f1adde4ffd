// The hero command choice: what the command input does with a frame's keys for the commanded
// hero, decided from what it knows alone, so that every case can be told without a battle.
#include "scenes/QS_Battle.h"

#include "data/QD_BattleCMD.h"
#include "state/QGD_Unit.h"

TQorBattleScene::THeroCommandDecision
TQorBattleScene::DecideHeroCommand(const THeroCommandFacts& facts) {
  THeroCommandDecision d;
  // Layout 1 keeps the command window while what the command opens runs.
  const bool keepWindow = facts.Layout == blPartyCommand;
  if (facts.ActsByItself) {
    d.HideWindow = !keepWindow;
    d.Kind = akAutomatic;
    d.Decided = true;
    d.Command = -1;
    return d;
  }
  if (facts.Decision) {
    if (facts.CommandKind == bkEscape && !facts.EscapeAllowed) {
      d.Sound = sskBuzzer;
      d.FrameDone = true;
      return d;
    }
    d.Command = facts.Command;
    d.RestoreWindows = true;
    if (facts.CommandKind < 0) {
      // The row change: the row that faces the enemy must keep someone in it.
      if (facts.FacingRowCount < 2 && facts.HeroFacesEnemy) {
        d.Sound = sskBuzzer;
        return d;
      }
      d.Sound = sskDecision;
      d.HideWindow = !keepWindow;
      d.CursorInactive = true;
      d.Kind = akBasic;
      d.BasicAction = baChangeRow;
      d.HideCursor = true;
      d.Decided = true;
      return d;
    }
    d.Sound = sskDecision;
    d.HideWindow = !keepWindow;
    d.CursorInactive = !keepWindow;
    switch (facts.CommandKind) {
    case bkAttack:
      d.Kind = akBasic;
      d.BasicAction = baAttack;
      d.Opens = hcoMonsterTarget;
      break;
    case bkSkill:
    case bkSkillSubset:
      d.HideWindow = true;
      d.Kind = akSkill;
      d.BasicAction = baEscapeFailed;
      d.Opens = hcoSkillList;
      break;
    case bkDefend:
      d.Kind = akBasic;
      d.BasicAction = baDefend;
      d.HideCursor = true;
      d.Decided = true;
      break;
    case bkItem:
      d.HideWindow = true;
      d.Kind = akItem;
      d.Opens = hcoItemList;
      d.BasicActionOnceChosen = baAttack;
      break;
    case bkEscape:
      d.CursorInactive = false;
      d.Kind = akBasic;
      d.BasicAction = baEscape;
      d.EscapePose = true;
      d.HideCursor = true;
      d.Decided = true;
      break;
    default:
      // A command for the troop's pages: the action stays as it was.
      d.Decided = true;
      break;
    }
    return d;
  }
  if (facts.Cancel && facts.Layout != blGaugesOnly) {
    d.Sound = sskCancel;
    d.HideWindow = facts.Layout == blFaces;
    d.HideCursor = !d.HideWindow;
    d.BackToGauges = true;
    d.FrameDone = true;
  }
  return d;
}
