/*
 * Drives messages, choices and number input through the window and the interpreter, one field
 * frame at a time. Start loads a script without running it; each Frame hands the keys to the
 * window, updates it and then lets the interpreter go on, so an answer takes effect in the frame
 * of its key. Idle frames come before most keys so that the window can open and print. How far a
 * script got is read from variables, mainly variable 1, and three tests also compare the drawn
 * window with a stored picture.
 */
#include "state/ScripterCommandFixture.h"

#include "support/Golden.h"

namespace {

// Marks how far a script got: variable 1 := the value.
TLineSpec Reached(int32_t value, int32_t indent = 0) {
  // The fourth parameter is the operation, 0 to set, and the fifth the operand kind, 0 for a
  // constant. An indent of 1 puts the line inside a choice's block, so it runs only if that case
  // is chosen.
  return {10220, indent, {0, 1, 0, 0, 0, value}};
}

class MessageCommandTest : public ScripterCommandTest {
protected:
  // Nothing is executed yet: the first line runs in the first Frame. Owner 0 means that no map
  // event stands behind the script.
  void Start(const TQorEventScriptList& script) {
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, script);
  }
  // One field frame: the window, then the foreground interpreter.
  void Frame(TInputButtons pressed = {}, TInputButtons repeated = {}) {
    if (Window.CloseStep != 0) Window.KeptOpen = false;
    WindowState.Pressed = pressed;
    WindowState.Repeated = repeated;
    Window.Update();
    // The keys are gone before the interpreter runs, so a press counts once and only for the
    // window.
    WindowState.Pressed = {};
    WindowState.Repeated = {};
    Runner->UpdateForeground();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Picture(const std::string& golden) {
    // The board still holds earlier drawing, which would otherwise show up in the comparison.
    WindowState.Screen().Clear();
    Window.Draw();
    EXPECT_TRUE(MatchesGoldenBoard(golden, WindowState.Screen()));
  }
};

TEST_F(MessageCommandTest, AMessageWaitsForTheDecisionKeyAndTheScriptGoesOn) {
  Start(Script({{10110, 0, {}, "Hello there."}, {20110, 0, {}, "A second line."}, Reached(1)}));
  Frame();
  // One frame is enough to gather both lines, as the second continues the message and does not
  // open another.
  EXPECT_EQ(Window.Lines, (std::vector<std::string>{"Hello there.", "A second line."}));
  EXPECT_EQ(Runner->WaitingForMessage, 1);
  Frames(40);
  EXPECT_TRUE(Window.IsOpen());
  EXPECT_EQ(Var(1), 0);
  Frame({ibCancel}); // cancel closes a plain message too; the script goes on while it closes
  EXPECT_EQ(Var(1), 1);
  EXPECT_FALSE(Runner->IsRunning());
}

TEST_F(MessageCommandTest, DecisionClosesAndTheNextMessageReusesTheWindow) {
  Start(Script({{10110, 0, {}, "One"}, {10110, 0, {}, "Two"}, Reached(1)}));
  Frames(30);
  EXPECT_EQ(Window.Lines, std::vector<std::string>{"One"});
  Frame({ibDecision});
  // The second message is there in the very frame that closed the first, while the line after it
  // has not run.
  EXPECT_EQ(Window.Lines, std::vector<std::string>{"Two"});
  EXPECT_EQ(Var(1), 0);
  Frames(30);
  Frame({ibDecision});
  EXPECT_EQ(Var(1), 1);
}

TEST_F(MessageCommandTest, ChoicesJoinTheMessageOnlyWhenAllFitInFourLines) {
  struct Case {
    int TextLines;
    int Cases;
    int32_t CancelKind;
    bool Joined;
  };
  // The limit is four lines together: 3 + 1 joins, 3 + 2 = 5 does not. When they do not join, the
  // message stands alone and the choices have to wait.
  const Case cases[] = {
      {2, 2, 0, true},  {3, 1, 0, true},  {3, 2, 0, false}, {1, 3, 0, true},
      {1, 4, 0, false}, {1, 4, 5, false}, // the cancel case is not shown and not counted
      {3, 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.TextLines << " lines, " << c.Cases << " cases, cancel " << c.CancelKind);
    TQorEventScriptList script;
    // Builds the lines one by one because their number changes from row to row.
    auto add = [&](int32_t code, int32_t indent, std::vector<int32_t> params, std::string text) {
      TQorEventScriptLine* line = script.Add();
      line->Code = code;
      line->Indent = indent;
      line->Text = std::move(text);
      line->SetParamCount(static_cast<int32_t>(params.size()));
      for (size_t i = 0; i < params.size(); ++i) line->SetParam(static_cast<int>(i), params[i]);
    };
    add(10110, 0, {}, "text");
    for (int i = 1; i < c.TextLines; ++i) add(20110, 0, {}, "more");
    add(10140, 0, {c.CancelKind}, "");
    for (int i = 0; i < c.Cases; ++i) {
      add(20140, 0, {i}, "case");
      add(12410, 1, {}, ""); // a deeper line is passed over
    }
    // Cancel kind 5 has a case of its own, with index 4, after the visible ones.
    if (c.CancelKind == 5) add(20140, 0, {4}, "cancel");
    add(20141, 0, {}, "");
    // An empty line closes the script.
    script.Add();
    Window.Hide();
    Start(script);
    Frame();
    const int shown = c.Joined ? c.TextLines + c.Cases : c.TextLines;
    EXPECT_EQ(Window.GetLineCount(), shown);
    EXPECT_EQ(Window.ItemCount, c.Joined ? c.Cases : 0);
    // A result slot exists only while the window offers choices, so it tells a joined window from
    // a plain message.
    EXPECT_EQ(Window.ChoiceResult.has_value(), c.Joined);
    EXPECT_LE(Window.GetLineCount(), 4);
  }
}

TEST_F(MessageCommandTest, AChosenCaseRunsItsBlockAndLaterCasesAreSkipped) {
  Start(Script({{10110, 0, {}, "Which one?"},
                {10140, 0, {0}},
                {20140, 0, {0}, "Left"},
                Reached(10, 1),
                {20140, 0, {1}, "Right"},
                Reached(11, 1),
                {20140, 0, {1}, "Right again"}, // a second case of the index is never entered
                Reached(12, 1),
                {20141, 0, {}},
                {10220, 0, {0, 2, 0, 1, 1, 1}}})); // variable 2 += variable 1
  Frames(30);
  // The window lists all three, though the third repeats index 1 and its block can never be
  // entered.
  EXPECT_EQ(Window.ItemCount, 3);
  Frame({}, {ibDown});
  Frame({ibCancel}); // cancel kind 0: cancelling is not allowed
  EXPECT_TRUE(Window.IsOpen());
  Frame({ibDecision});
  EXPECT_EQ(Var(1), 11);
  // Shows that the script went on after the end of the choices, and once only: 0 + 11 = 11. A 12
  // would mean that the repeated case had run.
  EXPECT_EQ(Var(2), 11);
  EXPECT_FALSE(Runner->IsRunning());
}

TEST_F(MessageCommandTest, CancellingEntersTheCancelCase) {
  Start(Script({{10140, 0, {5}},
                {20140, 0, {0}, "A"},
                Reached(10, 1),
                {20140, 0, {1}, "B"},
                Reached(11, 1),
                {20140, 0, {2}, "C"},
                Reached(12, 1),
                {20140, 0, {3}, "D"},
                Reached(13, 1),
                {20140, 0, {4}, "never shown"},
                Reached(14, 1),
                {20141, 0, {}}}));
  Frame();
  EXPECT_EQ(Window.GetLineCount(), 4);
  // Without a message before them the choices open a window of their own. The fifth case is left
  // out of it.
  EXPECT_EQ(Window.ItemCount, 4);
  Frames(30);
  Frame({ibCancel});
  // Cancelling answers with index 4, so the block that was never shown is the one that runs.
  EXPECT_EQ(Var(1), 14);
  // Cancel kind 2 answers as the second case.
  Window.Hide();
  Start(Script({{10140, 0, {2}},
                {20140, 0, {0}, "A"},
                Reached(10, 1),
                {20140, 0, {1}, "B"},
                Reached(11, 1),
                {20141, 0, {}}}));
  Frames(30);
  Frame({ibCancel});
  EXPECT_EQ(Var(1), 11);
}

TEST_F(MessageCommandTest, NumberInputWritesItsVariable) {
  Start(Script({{10110, 0, {}, "How many?"}, {10150, 0, {3, 5}}, Reached(1)}));
  Frame();
  EXPECT_EQ(Window.NumberDigits, 3);
  EXPECT_EQ(Window.NumberVariable, 5);
  Frames(30);
  Frame({}, {ibUp}); // the first digit: 100
  // The arrow moves to the next digit; without it the next key would change the hundreds again.
  Frame({}, {ibRight});
  // Down from 0 wraps round to 9.
  Frame({}, {ibDown}); // the second digit: 190
  Frame({ibDecision});
  EXPECT_EQ(Var(5), 190);
  EXPECT_EQ(Var(1), 1);
}

TEST_F(MessageCommandTest, NumberInputAfterAFullMessageRunsAsItsOwnWindow) {
  Start(Script({{10110, 0, {}, "1"},
                {20110, 0, {}, "2"},
                {20110, 0, {}, "3"},
                {20110, 0, {}, "4"},
                {10150, 0, {2, 6}},
                Reached(1)}));
  Frame();
  // Four lines of text fill the window, so no row is left for the number and the input waits for
  // its own window.
  EXPECT_EQ(Window.NumberDigits, 0);
  Frames(30);
  Frame({ibDecision});
  EXPECT_EQ(Window.NumberDigits, 2);
  EXPECT_EQ(Window.GetLineCount(), 0);
  Frames(30);
  Frame({}, {ibDown});
  Frame({ibDecision});
  // Down on the first of two digits gives 9, and the second stays 0.
  EXPECT_EQ(Var(6), 90);
  EXPECT_EQ(Var(1), 1);
}

TEST_F(MessageCommandTest, MessageOptionsAndFace) {
  Run(Script({{10120, 0, {1, 0, 1, 1}}, {10130, 0, {5, 1, 1}, "Faces"}}));
  EXPECT_EQ(System->MessageTransparent, 1);
  EXPECT_EQ(System->MessagePosition, 0);
  EXPECT_EQ(System->MessageAutoPosition, 1);
  EXPECT_EQ(System->MessageEventsMove, 1);
  EXPECT_EQ(System->FaceName, "Faces");
  EXPECT_EQ(System->FaceIndex, 5);
  EXPECT_EQ(System->FacePosition, 1);
  EXPECT_EQ(System->FaceMirror, 1);
  // The sheet is 48 wide, one face, so only the chosen cell was taken from the file.
  EXPECT_EQ(System->FaceSheet.Width(), 48);
  // Face 5, mirrored, is the second cell of the second row turned round.
  const std::vector<uint8_t> mirrored(System->FaceSheet.GetScanLine(10),
                                      System->FaceSheet.GetScanLine(10) + 48);
  Run(Script({{10130, 0, {5, 1, 0}, "Faces"}}));
  std::vector<uint8_t> plain(System->FaceSheet.GetScanLine(10),
                             System->FaceSheet.GetScanLine(10) + 48);
  // Needed for the comparison below: a row that reads the same both ways would pass it without any
  // mirroring.
  EXPECT_NE(plain, mirrored);
  std::reverse(plain.begin(), plain.end());
  EXPECT_EQ(plain, mirrored);
  Run(Script({{10130, 0, {0, 0, 0}, ""}}));
  EXPECT_EQ(System->FaceName, "");
  // With a message active, the missing face can only be due to the empty name.
  System->MessageActive = 1;
  EXPECT_FALSE(System->IsFaceShown());
  EXPECT_THROW(Run(Script({{10130, 0, {0, 0, 0}, "Missing"}})), Exception);
}

TEST_F(MessageCommandTest, ScriptMessagesShowTheFaceAndPoolMessagesDoNot) {
  Run(Script({{10130, 0, {0, 0, 0}, "Faces"}}));
  Start(Script({{10110, 0, {}, "with face"}}));
  Frame();
  EXPECT_TRUE(System->IsFaceShown());
  Frames(30);
  Frame({ibDecision});
  // Added after the script has ended, so the window takes this text up by itself. The face is
  // still set from before and must not be drawn with it.
  Pool.Add("Ann is level 2.");
  Frames(10);
  EXPECT_EQ(Window.Lines, std::vector<std::string>{"Ann is level 2."});
  EXPECT_FALSE(System->IsFaceShown());
}

TEST_F(MessageCommandTest, MessageWithFaceGoldenAndTheKeyThatClosesIt) {
  Start(Script({{10120, 0, {0, 2, 0, 0}},
                {10130, 0, {1, 0, 0}, "Faces"},
                {10110, 0, {}, "\\C[2]Ann\\C[0]: the bridge is out."},
                {20110, 0, {}, "We go round by the ford."},
                Reached(1)}));
  Frames(40);
  Picture("MessageCommandFace.png");
  Frame({ibDecision});
  EXPECT_EQ(Var(1), 1);
}

TEST_F(MessageCommandTest, ChoicesGoldenAndTheDecisionOnTheSecond) {
  Start(Script({{10130, 0, {2, 1, 0}, "Faces"},
                {10110, 0, {}, "Stay the night?"},
                {10140, 0, {2}},
                {20140, 0, {0}, "Yes"},
                Reached(10, 1),
                {20140, 0, {1}, "No"},
                Reached(11, 1),
                {20141, 0, {}}}));
  Frames(40);
  // Moves the cursor first, so the stored picture has it on the second choice.
  Frame({}, {ibDown});
  Picture("MessageCommandChoices.png");
  Frame({ibDecision});
  EXPECT_EQ(Var(1), 11);
}

TEST_F(MessageCommandTest, NumberInputGoldenAndItsDecision) {
  Start(Script(
      {{10120, 0, {0, 0, 0, 0}}, {10110, 0, {}, "How many?"}, {10150, 0, {4, 3}}, Reached(1)}));
  Frames(40);
  Frame({}, {ibUp});
  Frame({}, {ibRight});
  Frame({}, {ibDown});
  // Taken before the decision, so the number 1900 is in the picture with the cursor on its second
  // digit.
  Picture("MessageCommandNumber.png");
  Frame({ibDecision});
  EXPECT_EQ(Var(3), 1900);
  EXPECT_EQ(Var(1), 1);
}

} // namespace
