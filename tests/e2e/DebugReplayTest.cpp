// The debugger played by the headless runner on the debug fixture: F9 on the field in test play
// opens it, a switch and a variable set there are in the saved state and the switch turns the
// person's second page on; without test play F9 does nothing.
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"
#include "support/ReplayKeys.h"

#include <gtest/gtest.h>

namespace {

class DebugReplayTest : public TReplayTest {
protected:
  TJsonValue DumpSave(const std::string& save) { return TReplayTest::DumpSave(Game, save); }
  std::string Game = FixtureGameFolder("debug");
};

const TJsonValue& Event(const TJsonValue& dump, int id) {
  return EntryWithId(At(dump, "QorgMap.Events"), id);
}

} // namespace

TEST_F(DebugReplayTest, F9InTestPlayOpensTheDebuggerWhoseSwitchAndVariableReachTheGame) {
  // On the field by frame 200. The switch list: switch 1 on. Left from the switches' first page
  // to the variables; variable 2 to 21 in the editor; back to the field.
  const int debuggerFrame = 220;
  const std::vector<std::string> switches = {"RETURN", "RETURN", "ESCAPE", "LEFT"};
  const std::vector<std::string> variables = {"RETURN", "DOWN", "RETURN", "UP", "LEFT", "UP", "UP"};
  const std::vector<std::string> leave = {"RETURN", "ESCAPE", "ESCAPE"};
  TPlayScript keys;
  keys.TapAt(80, "RETURN").Press(200, "F9", 4);
  const int variablesFrame = keys.PressEach(debuggerFrame, switches) + 20;
  const int editorShotFrame = keys.PressEach(variablesFrame, variables) + 20;
  const int leaveFrame = editorShotFrame + 1;
  const int endFrame = keys.PressEach(leaveFrame, leave) + 20;
  const std::string save = Work.Path() + "debugged.qsd";
  TProgramResult result =
      Replay(Game, keys,
             {"--frames", std::to_string(endFrame + 1), "--shot",
              ShotAt(debuggerFrame - 1, "switches"), "--shot",
              ShotAt(variablesFrame - 1, "variables"), "--shot", ShotAt(editorShotFrame, "editor"),
              "--shot", ShotAt(endFrame, "field"), "--save", std::to_string(endFrame) + ":" + save},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayDebugSwitches.png", ShotPath("switches")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayDebugVariables.png", ShotPath("variables")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayDebugEditor.png", ShotPath("editor")));
  EXPECT_TRUE(MatchesGoldenShot("ReplayDebugField.png", ShotPath("field")));

  const TJsonValue dump = DumpSave(save);
  const TJsonValue& system = At(dump, "QorgSystem");
  EXPECT_EQ(At(system, "Scene").Text, "00");
  EXPECT_EQ(At(system, "Switches").Text, "01");
  EXPECT_EQ(At(system, "Variables").Text, "0000000015000000") << "variable 2 is 21";
  EXPECT_EQ(At(Event(dump, 1), "SpriteIndex").Num, 3) << "the page that needs switch 1";
}

TEST_F(DebugReplayTest, AReturnToTheTitleKeepsTheDebuggerWhereItWasLeft) {
  // In the debugger, the item list of the first group with its cursor moved down to switch 3;
  // F12 back to the title, New Game, F9: the debugger opens again as it was left, its cursor on
  // switch 3 of the item list.
  const TPlayScript keys = TPlayScript()
                               .TapAt(80, "RETURN")
                               .Press(200, "F9", 4)
                               .TapAt(220, "RETURN")
                               .Press(240, "DOWN")
                               .Press(260, "DOWN")
                               .Press(280, "F12", 4)
                               .TapAt(420, "RETURN")
                               .Press(540, "F9", 4);
  TProgramResult result = Replay(Game, keys, {"--frames", "570", "--shot", ShotAt(560, "again")},
                                 {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayDebugAfterTheTitle.png", ShotPath("again")));
}

TEST_F(DebugReplayTest, F9WithoutTestPlayDoesNothing) {
  // The logo comes first without test play; the field is there by frame 360.
  const TJsonValue dump = PlayAndDump(Game, TitleNewGame().Press(360, "F9", 20), 370,
                                      {"--frames", "390"}, {"", "", "Window"});
  const TJsonValue& system = At(dump, "QorgSystem");
  EXPECT_EQ(At(system, "Scene").Text, "00");
  EXPECT_EQ(At(system, "Switches").Text, "");
  EXPECT_EQ(At(Event(dump, 1), "SpriteIndex").Num, 1);
}
