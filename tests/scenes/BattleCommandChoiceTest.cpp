// The hero command choice as a decision alone: what the command input does for each kind of
// command, key and layout, without a battle.
#include "scenes/QS_Battle.h"

#include "data/QD_BattleCMD.h"
#include "state/QGD_Unit.h"

#include <gtest/gtest.h>

#include <ostream>

using TFacts = TQorBattleScene::THeroCommandFacts;
using TDecision = TQorBattleScene::THeroCommandDecision;

// GoogleTest finds this overload by argument-dependent lookup on the type behind the alias, so it
// stands outside the anonymous namespace. It prints each decision as one line when an EXPECT_EQ
// fails.
void PrintTo(const TDecision& d, std::ostream* out) {
  // An empty optional prints as "-", which keeps "not set" apart from the value 0. std::to_string
  // is needed because a uint8_t sent straight to the stream would come out as a character.
  auto number = [](const std::optional<uint8_t>& v) {
    return v ? std::to_string(*v) : std::string("-");
  };
  *out << "{sound " << (d.Sound ? std::to_string(*d.Sound) : "-") << ", hide " << d.HideWindow
       << ", inactive " << d.CursorInactive << ", kind " << number(d.Kind) << ", basic "
       << number(d.BasicAction) << ", pose " << d.EscapePose << ", hide cursor " << d.HideCursor
       << ", opens " << d.Opens << ", basic once chosen " << number(d.BasicActionOnceChosen)
       << ", restore " << d.RestoreWindows << ", gauges " << d.BackToGauges << ", frame done "
       << d.FrameDone << ", decided " << d.Decided << ", command " << d.Command << "}";
}

namespace {

// Differs from 0, which the row-change entry carries, and from -1, which the automatic decision
// carries, so a result with the wrong command cannot pass by chance.
constexpr int32_t Command = 7; // the battle command under the cursor

// The decision button on a command of the kind (-1: the row-change entry) in the layout.
TFacts Decision(int32_t layout, int32_t kind) {
  // The facts are chosen so that nothing is refused: escape is allowed, and with two heroes in the
  // facing row the row change may go ahead. A case for a refusal then changes just the fact that
  // causes it.
  return {.Layout = layout,
          .Decision = true,
          .Command = kind < 0 ? 0 : Command,
          .CommandKind = kind,
          .EscapeAllowed = true,
          .FacingRowCount = 2,
          .HeroFacesEnemy = true};
}

// The facts come in by value, so the change touches a copy. The plain function pointer takes only
// lambdas without captures, so a case cannot depend on anything outside its own facts.
TFacts With(TFacts facts, void (*change)(TFacts&)) {
  change(facts);
  return facts;
}

// The whole decision is compared, not just the fields a case names. Whatever an expected value
// leaves out must therefore stay at its default, which is how "no key" and the cancel in layout 0,
// both expecting {}, check that nothing happens.
TEST(BattleCommandChoice, EachCommandKeyAndLayoutDecidesItsSoundWindowsActionAndChoice) {
  struct TCase {
    const char* Name;
    TFacts Facts;
    TDecision Expected;
  };
  // What every accepted command does with the sound and the status windows.
  auto accepted = [](TDecision d) {
    // These three fields overwrite what the caller passed. The automatic action and the row change
    // are written out without this helper because their command differs: -1 for the first and the
    // default for the second.
    d.Sound = sskDecision;
    d.RestoreWindows = true;
    d.Command = Command;
    return d;
  };
  // Shared by two cases, since a forbidden escape must not alter a defend command. It holds for
  // the layouts that hide the command window; layout 1 would keep it.
  const TDecision defend = accepted({.HideWindow = true,
                                     .CursorInactive = true,
                                     .Kind = akBasic,
                                     .BasicAction = baDefend,
                                     .HideCursor = true,
                                     .Decided = true});
  // A row change that is allowed: the window's cursor made inactive and hidden in every layout.
  const TDecision rowChange = {.Sound = sskDecision,
                               .HideWindow = true,
                               .CursorInactive = true,
                               .Kind = akBasic,
                               .BasicAction = baChangeRow,
                               .HideCursor = true,
                               .RestoreWindows = true,
                               .Decided = true};
  // Three patterns run through the table. Layout 1 keeps the command window except when a skill or
  // item list opens, and there only the row change makes the cursor inactive. An accepted command
  // either opens a further choice or is decided at once, never both. A refusal or a cancel does
  // neither, so the hero still has no action.
  const TCase cases[] = {
      {"no key", {.Layout = blFaces}, {}},
      {"by itself",
       {.Layout = blGaugesOnly, .ActsByItself = true},
       {.HideWindow = true, .Kind = akAutomatic, .Decided = true, .Command = -1}},
      {"by itself in layout 1, the window kept",
       {.Layout = blPartyCommand, .ActsByItself = true},
       {.Kind = akAutomatic, .Decided = true, .Command = -1}},
      {"by itself, the keys not heard",
       With(Decision(blFaces, bkAttack), [](TFacts& f) { f.ActsByItself = true; }),
       {.HideWindow = true, .Kind = akAutomatic, .Decided = true, .Command = -1}},
      {"attack", Decision(blGaugesOnly, bkAttack),
       accepted({.HideWindow = true,
                 .CursorInactive = true,
                 .Kind = akBasic,
                 .BasicAction = baAttack,
                 .Opens = TQorBattleScene::hcoMonsterTarget})},
      {"attack in layout 1, the window kept", Decision(blPartyCommand, bkAttack),
       accepted(
           {.Kind = akBasic, .BasicAction = baAttack, .Opens = TQorBattleScene::hcoMonsterTarget})},
      {"skill in layout 1, the window hidden", Decision(blPartyCommand, bkSkill),
       accepted({.HideWindow = true,
                 .Kind = akSkill,
                 .BasicAction = baEscapeFailed,
                 .Opens = TQorBattleScene::hcoSkillList})},
      {"skill subset", Decision(blFaces, bkSkillSubset),
       accepted({.HideWindow = true,
                 .CursorInactive = true,
                 .Kind = akSkill,
                 .BasicAction = baEscapeFailed,
                 .Opens = TQorBattleScene::hcoSkillList})},
      {"defend", Decision(blFaces, bkDefend), defend},
      {"item: attack once chosen", Decision(blPartyCommand, bkItem),
       accepted({.HideWindow = true,
                 .Kind = akItem,
                 .Opens = TQorBattleScene::hcoItemList,
                 .BasicActionOnceChosen = baAttack})},
      {"escape: the cursor hidden, not made inactive first", Decision(blGaugesOnly, bkEscape),
       accepted({.HideWindow = true,
                 .Kind = akBasic,
                 .BasicAction = baEscape,
                 .EscapePose = true,
                 .HideCursor = true,
                 .Decided = true})},
      {"escape in layout 1", Decision(blPartyCommand, bkEscape),
       accepted({.Kind = akBasic,
                 .BasicAction = baEscape,
                 .EscapePose = true,
                 .HideCursor = true,
                 .Decided = true})},
      {"escape refused: the buzzer and nothing else",
       With(Decision(blFaces, bkEscape), [](TFacts& f) { f.EscapeAllowed = false; }),
       {.Sound = sskBuzzer, .FrameDone = true}},
      {"another kind refused no escape",
       With(Decision(blFaces, bkDefend), [](TFacts& f) { f.EscapeAllowed = false; }), defend},
      {"a command for the troop's pages keeps the action", Decision(blGaugesOnly, bkSpecial),
       accepted({.HideWindow = true, .CursorInactive = true, .Decided = true})},
      {"an unknown kind likewise", Decision(blPartyCommand, 9), accepted({.Decided = true})},
      {"row change in layout 1: the window kept", Decision(blPartyCommand, -1),
       [&] {
         // Only the window differs from the shared row change: the cursor is still made inactive
         // and hidden in layout 1, unlike for attack or defend-like commands there. The lambda is
         // called on the spot to yield the altered copy.
         TDecision d = rowChange;
         d.HideWindow = false;
         return d;
       }()},
      {"row change", Decision(blFaces, -1), rowChange},
      {"row change of the hero alone facing the enemy: the buzzer, the windows set again",
       With(Decision(blFaces, -1), [](TFacts& f) { f.FacingRowCount = 1; }),
       {.Sound = sskBuzzer, .RestoreWindows = true}},
      {"row change of a hero behind the one facing the enemy",
       With(Decision(blGaugesOnly, -1),
            [](TFacts& f) {
              // The refusal needs both facts, a count of 1 and this hero being that one. Here
              // someone else stands in front, so the count alone must not stop the hero from
              // changing rows.
              f.FacingRowCount = 1;
              f.HeroFacesEnemy = false;
            }),
       rowChange},
      {"row change with nobody facing the enemy",
       With(Decision(blGaugesOnly, -1),
            [](TFacts& f) {
              // A count of 0 is accepted as well. A check for "fewer than two in front" would
              // wrongly refuse this case and the one before it.
              f.FacingRowCount = 0;
              f.HeroFacesEnemy = false;
            }),
       rowChange},
      {"cancel in layout 0 does nothing", {.Layout = blGaugesOnly, .Cancel = true}, {}},
      {"cancel in layout 1 hides the cursor",
       {.Layout = blPartyCommand, .Cancel = true},
       {.Sound = sskCancel, .HideCursor = true, .BackToGauges = true, .FrameDone = true}},
      {"cancel in layout 2 hides the window",
       {.Layout = blFaces, .Cancel = true},
       {.Sound = sskCancel, .HideWindow = true, .BackToGauges = true, .FrameDone = true}},
      {"decision before cancel",
       With(Decision(blFaces, bkSpecial), [](TFacts& f) { f.Cancel = true; }),
       accepted({.HideWindow = true, .CursorInactive = true, .Decided = true})},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case by its
  // name.
  for (const TCase& c : cases)
    EXPECT_EQ(TQorBattleScene::DecideHeroCommand(c.Facts), c.Expected) << c.Name;
}

} // namespace
