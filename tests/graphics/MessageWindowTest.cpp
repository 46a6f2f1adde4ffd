/*
 * Tests the message window from adding lines to typing, waiting, answering and closing, along with
 * the code reader, the message pool and real key polling. AddLine puts in variables and names at
 * once, while the remaining codes act as Update types the text. Choices and number input start
 * after the text is done, and a choice is delivered through a handle to a runner's frame. Most
 * tests open in the menu scene, where no opening animation delays typing, and count updates as
 * frames.
 */
#include "graphics/GameWindows.h"

#include "platform/VirtualKeys.h"
#include "support/FakeWindowHost.h"
#include "support/Golden.h"
#include "support/HeadlessFixture.h"
#include "support/NoEvents.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Branch-result bytes of one frame, which may be dropped.
class TFakeRunner : public TBranchResultRunner {
public:
  // Accepts a result only for the live frame and files it by indent. False means the answer was
  // dropped.
  bool WriteBranchResult(uint32_t frame, int indent, uint8_t value) override {
    if (frame != LiveFrame) return false;
    Results[indent] = value;
    return true;
  }
  uint32_t LiveFrame = 7;
  std::map<int, int> Results;
};

class MessageWindowTest : public ::testing::Test {
protected:
  TFakeWindowHost Host;
  TQorMessageWindow Window;
  std::shared_ptr<TFakeRunner> Runner = std::make_shared<TFakeRunner>();

  // Outside the field the window opens at once, so the first update types.
  void OpenInMenu(std::initializer_list<std::string> lines) {
    Host.Scene = scMenu;
    Window.OpenMessage();
    for (const std::string& line : lines) Window.AddLine(line);
  }
  // Pressed buttons drive decisions and cancelling, repeated ones drive the cursor. Both helpers
  // clear the buttons after one update.
  void Press(std::initializer_list<TInputButton> buttons) {
    Host.Pressed = buttons;
    Window.Update();
    Host.Pressed = {};
  }
  void Repeat(std::initializer_list<TInputButton> buttons) {
    Host.Repeated = buttons;
    Window.Update();
    Host.Repeated = {};
  }
  // Updates until all text is shown; answers the updates it took.
  int TypeAll() {
    int updates = 0;
    // The cap of 1000 ends the loop if the window stalls, for example while it waits for a key.
    while (Window.LineIndex < Window.GetLineCount() && updates < 1000) {
      Window.Update();
      ++updates;
    }
    return updates;
  }
  // Frame 7 is the fake runner's live frame at the start, so the answer arrives unless a test
  // changes LiveFrame or drops the runner.
  void AnswerInto(int indent) { Window.ChoiceResult = TBranchResultHandle{Runner, 7, indent}; }
  // The rightmost column of the contents with ink.
  int RightmostInk() const {
    // Stays -1 when the contents are blank.
    int right = -1;
    for (int y = 0; y < Window.ContentsSheet.Height(); ++y)
      for (int x = 0; x < Window.ContentsSheet.Width(); ++x)
        if (Window.ContentsSheet.GetScanLine(y)[x] != 0) right = std::max(right, x);
    return right;
  }
};

// At speed 1 a frame takes two one-byte letters, or one two-byte character or dollar symbol. At
// speed 2 one waiting frame follows a one-byte letter and two follow a wide one, but none follow
// the last of the line. So four letters take 4 + 3 = 7 updates and two wide characters 2 + 2 = 4.
TEST_F(MessageWindowTest, TypingSpeed) {
  struct Case {
    std::string line;
    // Sums list the parts in order. For a short wait between two letters that is the letter, the
    // code's own frame, 15 waiting frames and the second letter. A code at the start of the line
    // costs no frame, but even an unknown one between letters does.
    int updates;
  } cases[] = {
      {"abcd", 2},
      {"\\S[2]abcd", 7},
      {"\\C[3]ab", 1},
      {"\\S[3]ab", 3},
      {"\x82\xa0\x82\xa2", 2},
      {"\\S[2]\x82\xa0\x82\xa2", 4},
      {"$A$B", 2},
      {"\\S[2]$A$B", 4},
      {"a\\.b", 1 + 1 + 15 + 1},
      {"\\S[2]a\\|b", 1 + 2 + 60 + 1},
      {"a\\xb", 1 + 1 + 1},
      {"\\S[5]a\\<b", 1 + 3 + 5},
  };
  for (const Case& c : cases) {
    OpenInMenu({c.line});
    EXPECT_EQ(TypeAll(), c.updates) << c.line;
  }
}

// Every line costs at least one frame, even when it is empty or holds only codes. A code after the
// text adds a frame of its own, so "ab" with a trailing colour code and then "cd" take three.
TEST_F(MessageWindowTest, EmptyAndCodeOnlyLinesTakeAFrame) {
  struct Case {
    std::vector<std::string> lines;
    int updates;
  } cases[] = {
      {{"", "ab"}, 2},         {{"ab", "", "", "cd"}, 4},
      {{"\\C[3]", "ab"}, 2},   {{"\\C[2]\\S[1]", "\\C[4]"}, 2},
      {{"ab\\C[3]", "cd"}, 3},
  };
  for (const Case& c : cases) {
    Host.Scene = scMenu;
    Window.OpenMessage();
    for (const std::string& line : c.lines) Window.AddLine(line);
    EXPECT_EQ(TypeAll(), c.updates) << c.lines.front() << " / " << c.lines.back();
  }
}

TEST_F(MessageWindowTest, TwoLettersAFrameAtTheDefaultSpeed) {
  OpenInMenu({"abcd"});
  Window.Update();
  // Two letters of 6 pixels each.
  EXPECT_EQ(Window.PenX, 12);
  Window.Update();
  EXPECT_EQ(Window.LineIndex, 1);
  // At speed 2 each letter but the last is followed by one waiting frame.
  OpenInMenu({"\\s[2]abcd"});
  // The pen moves on every second update. The fourth letter would come with the seventh, which
  // agrees with the 7 updates in the speed table.
  std::vector<int> pens;
  for (int i = 0; i < 6; ++i) {
    Window.Update();
    pens.push_back(Window.PenX);
  }
  EXPECT_EQ(pens, (std::vector<int>{6, 6, 12, 12, 18, 18}));
}

TEST_F(MessageWindowTest, ColourAndSpeedCodes) {
  // Each of the first three lines holds one letter and takes one update. Colour 25 is ignored and
  // 3 carries over from the line before, while speeds are held within 1 to 20.
  OpenInMenu({"\\C[3]a", "\\c[25]b", "\\S[0]c", "\\S[99]d\\S[-4]"});
  Window.Update();
  EXPECT_EQ(Window.TextColor, 3);
  Window.Update();
  EXPECT_EQ(Window.TextColor, 3);
  Window.Update();
  EXPECT_EQ(Window.Speed, 1);
  Window.Update();
  EXPECT_EQ(Window.Speed, 20);
  TypeAll();
  EXPECT_EQ(Window.Speed, 1);
}

TEST_F(MessageWindowTest, BackslashesAndDollarSigns) {
  struct Case {
    std::string line;
    std::string shown;
  } cases[] = {
      {"x\\\\y", "x\\y"}, {"xy\\", "xy\\"}, {"$A!", "$A!"}, {"$$x", "$$x"}, {"a$1", "a$1"},
  };
  for (const Case& c : cases) {
    OpenInMenu({c.line});
    TypeAll();
    // The expected text is drawn in one go on a blank sheet of the same size, so text typed piece
    // by piece must land on exactly the same pixels.
    TVistrelSheet expected;
    PrepareSheet(expected, Host.Test.Graphic, Window.ContentsSheet.Width(),
                 Window.ContentsSheet.Height());
    Host.Test.Graphic.DrawText(expected, 8, 8, c.shown, 0);
    EXPECT_TRUE(std::equal(expected.Pixels(),
                           expected.Pixels() + expected.Width() * expected.Height(),
                           Window.ContentsSheet.Pixels()))
        << c.line;
  }
  // The dollar sign and its letter count as one symbol, 12 pixels wide, and are typed together
  // even at a slow speed.
  OpenInMenu({"\\s[4]$Ab"});
  Window.Update();
  EXPECT_EQ(Window.PenX, 12);
}

TEST_F(MessageWindowTest, LineLimitsWithAndWithoutAFace) {
  // Sixty letters of 6 pixels make 360, more than the 320-pixel screen, so the line has to be cut
  // off.
  const std::string longLine(60, 'a');
  OpenInMenu({longLine});
  TypeAll();
  int plain = RightmostInk();
  Host.FaceShown = true;
  Host.FaceRight = true;
  OpenInMenu({longLine});
  TypeAll();
  int withFace = RightmostInk();
  // Pieces of two letters start at pens 0, 12, ...: the last drawn at 288 without a face (drawn
  // at x 296) and at 216 with one (x 224).
  EXPECT_GE(plain, 296 + 6);
  EXPECT_LT(plain, 296 + 14);
  EXPECT_GE(withFace, 224 + 6);
  EXPECT_LT(withFace, 224 + 14);
  // With the face on the left, text starts at x 80 instead of 8, the same 72 pixels that a face on
  // the right takes from the line's end.
  Host.FaceRight = false;
  OpenInMenu({"a"});
  TypeAll();
  EXPECT_GE(RightmostInk(), 80);
  EXPECT_LT(RightmostInk(), 92);
}

TEST_F(MessageWindowTest, InstantTextKeyInTestPlay) {
  Host.Held = {ibShift};
  OpenInMenu({"abcdef"});
  EXPECT_EQ(TypeAll(), 3); // without test play the Shift key does nothing
  Host.TestPlay = true;
  // In test play the held key overrides the slow speed and the wait code, and both lines finish in
  // a single update.
  OpenInMenu({"\\S[20]one line of text", "and \\.another"});
  EXPECT_EQ(TypeAll(), 1);
  // The instant-on code lasts to the end of its line.
  Host.Held = {};
  OpenInMenu({"ab\\>cdefgh", "ijkl"});
  Window.Update();
  EXPECT_EQ(Window.PenX, 12);
  // This update finishes the first line and goes straight on to the second. That one is typed at
  // normal speed again, so the pen stands after its first two letters.
  Window.Update();
  EXPECT_EQ(Window.LineIndex, 1);
  EXPECT_EQ(Window.PenX, 12);
}

TEST_F(MessageWindowTest, WaitForKeyAndClosing) {
  OpenInMenu({"a\\!b"});
  Window.Update();
  Window.Update();
  EXPECT_TRUE(Window.WaitingForKey);
  // Without a key the pen stays after the first letter, however many updates pass.
  for (int i = 0; i < 5; ++i) Window.Update();
  EXPECT_EQ(Window.PenX, 6);
  // The key press ends the wait and types the rest in the same update.
  Press({ibDecision});
  EXPECT_EQ(Window.LineIndex, 1);
  Window.Update(); // the waiting frame after the text
  Window.Update();
  EXPECT_TRUE(Window.IsOpen());
  Press({ibCancel});
  // IsOpen turns false as soon as closing starts, but the window stays visible until the animation
  // ends seven updates later.
  EXPECT_FALSE(Window.IsOpen());
  for (int i = 0; i < 7; ++i) Window.Update();
  EXPECT_FALSE(Window.IsVisible());

  // This code closes the window without a key, here on the fifth update.
  OpenInMenu({"a\\^"});
  for (int i = 0; i < 4; ++i) Window.Update();
  EXPECT_TRUE(Window.IsOpen());
  Window.Update();
  EXPECT_FALSE(Window.IsOpen());
}

// A top window (0) moves to the bottom once the feet are at 112 or higher up. A bottom window (2)
// moves to the top from 152 downwards. A middle window (1) always moves, to the top from 120 on
// and otherwise to the bottom. Each position is a band of 80 rows.
TEST_F(MessageWindowTest, AutomaticPositionFollowsThePlayersFeet) {
  struct Case {
    int position, feet, result;
  } cases[] = {{1, 120, 0}, {1, 119, 2}, {2, 152, 0}, {2, 151, 2},
               {0, 151, 0}, {0, 112, 2}, {2, 113, 2}, {0, 113, 0}};
  Host.AutoPosition = true;
  for (const Case& c : cases) {
    Host.Position = c.position;
    Host.FeetY = c.feet;
    Window.Hide();
    Window.OpenMessage();
    EXPECT_EQ(Window.Position, c.result) << c.position << " " << c.feet;
    EXPECT_EQ(Window.Y, c.result * 80);
  }
  Host.AutoPosition = false;
  Host.Position = 1;
  Window.OpenMessage();
  EXPECT_EQ(Window.Y, 80);
  // In battle the window sits at the top although the position is still 1.
  Host.Scene = scBattle;
  Window.OpenMessage();
  EXPECT_EQ(Window.Y, 0);
}

TEST_F(MessageWindowTest, KeptOpenSkipsTheOpeningAnimation) {
  Window.OpenMessage();
  EXPECT_EQ(Window.OpenStep, 1);
  // The window is still showing, so the next message starts at the last opening step. After Hide
  // the animation plays again.
  Window.OpenMessage();
  EXPECT_EQ(Window.OpenStep, 8);
  Window.Hide();
  Window.OpenMessage();
  EXPECT_EQ(Window.OpenStep, 1);
}

TEST_F(MessageWindowTest, ChoicesWithCancel) {
  OpenInMenu({"first", "second"});
  Window.AddChoice("yes");
  Window.AddChoice("no");
  // The choices follow the two text lines as ordinary lines indented by two spaces, and the cursor
  // area starts at the first of them.
  EXPECT_EQ(Window.InsetY, 40);
  EXPECT_EQ(Window.Lines[2], "  yes");
  // CancelChoice counts from 1 while the result counts from 0, so cancelling here answers 1.
  Window.CancelChoice = 2;
  AnswerInto(3);
  TypeAll();
  EXPECT_TRUE(Window.CursorActive);
  EXPECT_EQ(Window.GetItemRect(0).Top, 40);
  Window.Update();
  // Two choices fit on screen, so the cursor wraps in both directions.
  Repeat({ibDown});
  EXPECT_EQ(Window.CursorIndex, 1);
  Repeat({ibDown});
  EXPECT_EQ(Window.CursorIndex, 0);
  Repeat({ibUp});
  EXPECT_EQ(Window.CursorIndex, 1);
  Press({ibCancel});
  EXPECT_EQ(Runner->Results[3], 1);
  EXPECT_EQ(Host.Sounds.back(), sskCancel);
  EXPECT_FALSE(Window.IsOpen());
}

TEST_F(MessageWindowTest, ChoiceDecisionAndTheBranchHandle) {
  OpenInMenu({});
  Window.AddChoice("a");
  Window.AddChoice("b");
  AnswerInto(0);
  TypeAll();
  Window.Update();
  Press({ibCancel}); // cancel not allowed
  EXPECT_TRUE(Window.IsOpen());
  Press({ibDecision});
  EXPECT_EQ(Runner->Results[0], 0);
  EXPECT_EQ(Host.Sounds.back(), sskDecision);

  // A frame that has gone, or a runner that has gone, drops the answer.
  for (bool runnerGone : {false, true}) {
    OpenInMenu({});
    Window.AddChoice("a");
    AnswerInto(1);
    // The handle still names frame 7, so the runner refuses the answer. The window must close all
    // the same.
    Runner->LiveFrame = 8;
    if (runnerGone) Runner.reset();
    TypeAll();
    Window.Update();
    Press({ibDecision});
    EXPECT_FALSE(Window.IsOpen());
    // A new runner brings the live frame back to 7 for the next round.
    Runner = std::make_shared<TFakeRunner>();
  }
  EXPECT_TRUE(Runner->Results.empty());

  // No handle is set for this message and none carries over from the one before, so deciding
  // throws.
  OpenInMenu({});
  Window.AddChoice("a");
  TypeAll();
  Window.Update();
  EXPECT_THROW(Press({ibDecision}), Exception);
}

TEST_F(MessageWindowTest, InnPriceCheck) {
  // Staying, the first choice, takes the price in gold: short of it the buzzer sounds, the
  // window stays open and the other choice still answers.
  const struct {
    int Gold, Price;
    bool Stays;
  } cases[] = {{10, 11, false}, {11, 11, true}, {12, 11, true}, {0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Gold << " gold, price " << c.Price);
    // Runner, host and window are shared by all cases, so old results and sounds must go before
    // the next one.
    Runner->Results.clear();
    Host.Sounds.clear();
    Host.Gold = c.Gold;
    OpenInMenu({"Stay?"});
    Window.AddChoice("yes");
    Window.AddChoice("no");
    Window.PriceCheck = true;
    Window.Price = c.Price;
    AnswerInto(2);
    TypeAll();
    Window.Update();
    Press({ibDecision});
    if (c.Stays) {
      EXPECT_EQ(Runner->Results[2], 0);
      continue;
    }
    ASSERT_FALSE(Host.Sounds.empty());
    EXPECT_EQ(Host.Sounds.back(), sskBuzzer);
    EXPECT_TRUE(Window.IsOpen());
    EXPECT_TRUE(Runner->Results.empty());
    // The window is still waiting on the first choice, so one step down reaches the second, which
    // has no price.
    Repeat({ibDown});
    Press({ibDecision});
    EXPECT_EQ(Runner->Results[2], 1);
  }
}

TEST_F(MessageWindowTest, NumberInputUpAndDown) {
  OpenInMenu({"How many?"});
  Window.NumberDigits = 3;
  Window.NumberVariable = 5;
  TypeAll();
  Window.Update();
  EXPECT_FALSE(Window.CursorActive);
  // The digit cursor appears on the second update after the text, so input sent earlier would miss
  // it.
  Window.Update();
  EXPECT_TRUE(Window.CursorActive);
  EXPECT_EQ(Window.InsetX, 20);
  EXPECT_EQ(Window.InsetY, 24);
  EXPECT_EQ(Window.ColumnWidth, 12);
  std::vector<int> values;
  // The cursor starts on the hundreds. Up gives 100, down returns to 0, and down again wraps that
  // digit alone to 900. Three steps right stop at the last digit, where down wraps 0 to 9 and
  // gives 909.
  Repeat({ibUp});
  values.push_back(Window.NumberValue);
  Repeat({ibDown});
  values.push_back(Window.NumberValue);
  Repeat({ibDown});
  values.push_back(Window.NumberValue);
  Repeat({ibRight});
  Repeat({ibRight});
  Repeat({ibRight}); // no wrap
  EXPECT_EQ(Window.CursorIndex, 2);
  Repeat({ibDown});
  values.push_back(Window.NumberValue);
  EXPECT_EQ(values, (std::vector<int>{100, 0, 900, 909}));
  Window.Draw();
  Press({ibDecision});
  EXPECT_EQ(Host.Variables[5], 909);
  EXPECT_FALSE(Window.IsOpen());

  // At most nine digits; the value stays within them.
  OpenInMenu({});
  Window.NumberDigits = 12;
  // A negative start value becomes 0, which is why one step down on the first of nine digits gives
  // 900000000.
  Window.NumberValue = -5;
  TypeAll();
  Window.Update();
  Window.Update();
  EXPECT_EQ(Window.NumberDigits, 9);
  EXPECT_EQ(Window.ItemCount, 9);
  Repeat({ibDown});
  EXPECT_EQ(Window.NumberValue, 900000000);
}

TEST_F(MessageWindowTest, GoldWindowPlacement) {
  Host.Position = 0;
  Window.OpenMessage();
  // A gold code at the very start of a line shows the gold window as soon as the line is added,
  // before any update. It sits on the side away from the message: 240 - 32 = 208 and 320 - 88 =
  // 232.
  Window.AddLine("\\$Gold?");
  EXPECT_TRUE(Window.GoldWindow.IsVisible());
  EXPECT_EQ(Window.GoldWindow.Y, 208);
  EXPECT_EQ(Window.GoldWindow.X, 232);
  EXPECT_EQ(Window.GoldWindow.Width, 88);
  EXPECT_EQ(Window.GoldWindow.OpenStep, 1);
  Window.Hide();
  Host.Position = 2;
  Window.OpenMessage();
  Window.AddLine("a\\$");
  EXPECT_FALSE(Window.GoldWindow.IsVisible());
  // Here the code follows a letter, so the gold window waits until typing reaches it. Nine updates
  // cover the opening animation, the letter and the code.
  for (int i = 0; i < 9; ++i) Window.Update();
  EXPECT_TRUE(Window.GoldWindow.IsVisible());
  EXPECT_EQ(Window.GoldWindow.Y, 0);
  // Closed and shown again before an update: hidden and reopened at once.
  Window.GoldWindow.Close();
  Window.ShowGoldWindow();
  EXPECT_EQ(Window.GoldWindow.OpenStep, 8);
  // Not outside the field.
  Window.Hide();
  Host.Scene = scMenu;
  Window.OpenMessage();
  Window.AddLine("\\$Gold?");
  EXPECT_FALSE(Window.GoldWindow.IsVisible());
}

// A battle message skips the closing animation: one decision hides the window and empties its
// lines.
TEST_F(MessageWindowTest, ClosingInBattleHidesAtOnce) {
  Host.Scene = scBattle;
  Window.OpenOneLine();
  EXPECT_EQ(Window.Height, 32);
  EXPECT_EQ(Window.Speed, 0);
  Window.AddLine("The slime attacks!");
  TypeAll();
  Window.Update();
  Press({ibDecision});
  EXPECT_FALSE(Window.IsVisible());
  EXPECT_EQ(Window.GetLineCount(), 0);
}

TEST_F(MessageWindowTest, AddedLinesExpandVariablesNamesAndHalfSpaces) {
  Host.Variables[4] = -12;
  Host.Variables[5] = 2;
  Host.Party = {3};
  // Number 0 names the first party member, here 3. Variables are put in before names, so a
  // variable can supply the number of a name. A variable that is unset or has no number reads as
  // 0, and a doubled backslash keeps the code after it from being replaced.
  OpenInMenu({"v\\V[4] \\v[99]\\v", "\\N[0]/\\n[2]\\_!\\\\N[1]", "\\N[\\V[5]]"});
  EXPECT_EQ(Window.Lines[0], "v-12 00");
  EXPECT_EQ(Window.Lines[1], "Hero3/Hero2\x01!\\\\N[1]");
  EXPECT_EQ(Window.Lines[2], "Hero2");
  Window.AddLine("four");
  // The window holds four lines, so the fifth is dropped.
  Window.AddLine("five");
  EXPECT_EQ(Window.GetLineCount(), 4);
  Host.Party.clear();
  OpenInMenu({});
  // With an empty party number 0 has nobody to name, and a name code without a number is also an
  // error.
  EXPECT_THROW(Window.AddLine("\\N[0]"), Exception);
  EXPECT_THROW(Window.AddLine("\\N"), Exception);
}

// Length is the number of bytes the code covers, 0 for plain text, and Value is -1 where no number
// was read. A doubled backslash covers only its first byte, which leaves the second to be shown.
TEST(MessageCodeTest, TheCodeAtAPlaceOfALine) {
  struct Case {
    const char* Line;
    size_t Pos;
    TMessageCodeKind Kind;
    int Value;
    size_t Length;
  } cases[] = {
      {"ab", 0, mcText, -1, 0},
      {"a\\!", 0, mcText, -1, 0},
      {"a\\!", 1, mcWaitForKey, -1, 2},
      {"\\", 0, mcText, -1, 0}, // a lone backslash at the end is text
      {"x\\", 1, mcText, -1, 0},
      {"", 0, mcText, -1, 0},
      {"\\\\n", 0, mcBackslash, -1, 1},
      {"\\C[3]x", 0, mcColor, 3, 5},
      {"\\c[19]", 0, mcColor, 19, 6},
      {"\\C[x]", 0, mcColor, -1, 5},
      {"\\Cx", 0, mcColor, -1, 2}, // no bracket: only the code's two bytes
      {"\\C[4", 0, mcColor, 4, 4}, // an open bracket runs to the line's end
      {"\\S[12]", 0, mcSpeed, 12, 6},
      {"\\s[-5]", 0, mcSpeed, -5, 6},
      {"\\$", 0, mcShowGold, -1, 2},
      {"\\.", 0, mcShortWait, -1, 2},
      {"\\|", 0, mcLongWait, -1, 2},
      {"\\>", 0, mcInstantOn, -1, 2},
      {"\\<", 0, mcInstantOff, -1, 2},
      {"\\^", 0, mcCloseAtEnd, -1, 2},
      {"\\q", 0, mcUnknown, -1, 2},
      {"\\N[1]", 0, mcUnknown, -1, 2}, // names are put in when the line is added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line) + " at " + std::to_string(c.Pos));
    const TMessageCode code = ReadMessageCode(c.Line, c.Pos);
    EXPECT_EQ(code.Kind, c.Kind);
    EXPECT_EQ(code.Value, c.Value);
    EXPECT_EQ(code.Length, c.Length);
  }
}

// Reading starts at an opening bracket and moves the position past the closing one, or to the end
// of the text if there is none. Without an opening bracket the position stays and the value is -1.
// Digits count up to the first other character. A digit that would overflow an int is left out, so
// 2147483648 reads as 214748364.
TEST_F(MessageWindowTest, BracketNumbers) {
  struct Case {
    std::string text;
    int value;
    size_t end;
  } cases[] = {
      {"[12]x", 12, 4},
      {"[-3]", -3, 4},
      {"[+7]", 7, 4},
      {"[]", -1, 2},
      {"[abc]", -1, 5},
      {"[12ab]", 12, 6},
      {"x[1]", -1, 0},
      {"", -1, 0},
      {"[5", 5, 2},
      {"[2147483647]", INT_MAX, 12},
      {"[2147483648]", 214748364, 12},
      {"[-2147483648]", INT_MIN, 13},
      {"[99999999999999999999]", 999999999, 22},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    EXPECT_EQ(TQorMessageWindow::ParseBracketNumber(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST_F(MessageWindowTest, MessageWithFaceAndChoicesGolden) {
  Host.FaceShown = true;
  // The face is built from plain filled blocks, so the picture does not depend on an image file.
  PrepareSheet(Host.Face, Host.Test.Graphic, 48, 48);
  Host.Face.FillRect({4, 4, 44, 44}, 203);
  Host.Face.FillRect({14, 14, 20, 20}, 1);
  Host.Face.FillRect({28, 14, 34, 20}, 1);
  Host.Gold = 4321;
  Host.Position = 2;
  Window.OpenMessage();
  Window.AddLine("\\$\\C[2]Hello\\C[0], $a \\N[0]!");
  Window.AddChoice("Buy");
  Window.AddChoice("Sell");
  AnswerInto(0);
  // Enough updates for opening, typing and the start of the choice, so that the next button moves
  // the cursor to the second entry.
  for (int i = 0; i < 40; ++i) Window.Update();
  Repeat({ibDown});
  Host.Screen().Clear();
  Window.Draw();
  EXPECT_TRUE(MatchesGoldenBoard("MessageWindow.png", Host.Screen()));
}

TEST(MessagePoolTest, QueueInOrder) {
  TQorMessagePool pool;
  pool.Add("one");
  pool.Add("two");
  EXPECT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(pool.Pop(), "one");
  EXPECT_EQ(pool.Pop(), "two");
  // An empty pool answers an empty string instead of failing.
  EXPECT_EQ(pool.Pop(), "");
  pool.Add("three");
  pool.Clear();
  EXPECT_EQ(pool.GetCount(), 0);
}

} // namespace

namespace {

// The fake state with its buttons from the input poller on the headless back-end.
class TPolledHost : public TFakeWindowHost {
public:
  // Keeps only a reference, so the input must outlive the host. The test declares it first for
  // that reason.
  explicit TPolledHost(TMultiInput& input) : Input(input) {}
  TInputButtons PressedButtons() override { return Input.Pressed(); }
  TInputButtons RepeatedButtons() override { return Input.Repeated(); }
  TInputButtons HeldButtons() override { return Input.Held(); }
  TMultiInput& Input;
};

class MessageWindowHeadlessTest : public THeadlessTest {
protected:
  // One frame as the frame loop runs it: events, 1/60 s of polling, input, window.
  void Frame(TMultiInput& input, TQorMessageWindow& window) {
    // The order matters: events must arrive before the input is polled, and the window reads the
    // buttons of that poll. 17 is 1/60 s rounded up to whole milliseconds.
    Headless->PumpEvents(Events);
    Headless->Advance(17);
    input.Update();
    window.Update();
  }
  TNoEvents Events;
};

TEST_F(MessageWindowHeadlessTest, ShiftTypesAtOnceInTestPlayAndReturnCloses) {
  TMultiInput input;
  TPolledHost host(input);
  host.TestPlay = true;
  host.Scene = scMenu;
  TQorMessageWindow window;
  window.OpenMessage();
  window.AddLine("a line typed slowly");
  window.AddLine("\\S[10]and another one");
  Frame(input, window);
  EXPECT_EQ(window.LineIndex, 0);
  // The key counts as held over the following frames until its release is queued.
  Headless->QueueKey(VK_SHIFT, true);
  Frame(input, window);
  EXPECT_EQ(window.LineIndex, 2); // the rest of the line at once, then the next line whole
  Headless->QueueKey(VK_SHIFT, false);
  // These frames take in the release and the waiting frame after the text, so that Return then
  // counts as a new press.
  for (int i = 0; i < 3; ++i) Frame(input, window);
  EXPECT_TRUE(window.IsOpen());
  Headless->QueueKey(VK_RETURN, true);
  Frame(input, window);
  EXPECT_FALSE(window.IsOpen());
}

} // namespace
