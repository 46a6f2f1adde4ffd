/*
 * Scripts key events and a fake joystick on a headless platform and checks what TMultiInput
 * publishes: held, pressed and repeated buttons and a direction. The fixture installs both
 * platform objects first; the input is built later by Start or by Run, because it decides at
 * construction whether a joystick is usable. Run queues the steps of a frame and calls Frame,
 * which pumps the events, lets the clock reach at least one 10 ms poll and then calls Update. That
 * order matters: events must be delivered before the poll, and the poll must run before the
 * results are read. Tables of cases share the platform, so they let their keys up before the next
 * case.
 */
#include "media/MultiInput.h"

#include "platform/HeadlessPlatform.h"
#include "platform/VirtualKeys.h"
#include "support/NoEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

// Failures name the buttons by number.
void PrintTo(const TInputButtons& buttons, std::ostream* os) {
  *os << "{";
  // GoogleTest finds PrintTo through the argument's namespace, so it has to stay outside the
  // anonymous namespace below. A set of buttons 4 and 6 prints as "{ 4 6 }", an empty one as "{
  // }".
  for (int button = 0; button < InputButtonCount; ++button)
    if (buttons.Contains(static_cast<TInputButton>(button))) *os << " " << button;
  *os << " }";
}

namespace {

// Answers from its public fields, which a test may change at any time through the fixture's
// Joystick pointer. Only id 0 ever answers.
class TFakeJoystick : public TPlatformJoystick {
public:
  // With zero joysticks as the default, a test that does not mention the joystick runs on keys and
  // mouse buttons alone.
  uint32_t Joysticks = 0;
  bool RangeReadable = true;
  bool StateReadable = true;
  TJoystickRange Range{0, 65535, 0, 65535};
  // The centre of the default range, (65535 + 0) shr 1 = 32767, so a joystick that is merely
  // switched on presses nothing.
  TJoystickState State{32767, 32767, 0};

  uint32_t Count() override { return Joysticks; }
  // The range is filled in even when the result is false, so code that ignored the result would
  // carry on with plausible numbers and show up in a test.
  bool GetRange(uint32_t id, TJoystickRange& range) override {
    range = Range;
    return id == 0 && RangeReadable;
  }
  // As with GetRange, the state is written on failure too; the tests of an unreadable joystick
  // depend on that to notice a result that is ignored.
  bool GetState(uint32_t id, TJoystickState& state) override {
    state = State;
    return id == 0 && StateReadable;
  }
};

// Tap is a Down and an Up within the same pump, so the key is already up again when the next poll
// runs.
enum TKeyAction { Down, Up, Tap };

// A scripted key event, delivered by the pump of its frame (frames count from 1).
struct TKeyStep {
  int Frame;
  int Key;
  TKeyAction Action;
};

// A copy of the four results after one frame. The sets are independent: a tap is in Pressed but
// neither in Held nor in Repeated.
struct TFrameInput {
  TInputButtons Held;
  TInputButtons Pressed;
  TInputButtons Repeated;
  TInputDirection Direction;
};

class MultiInputTest : public ::testing::Test {
protected:
  MultiInputTest() {
    auto platform = std::make_unique<THeadlessPlatform>();
    // The raw pointer is taken before the move, after which the local unique_ptr is empty. The
    // platform owns the object from then on.
    Headless = platform.get();
    SetPlatform(std::move(platform));
    auto joystick = std::make_unique<TFakeJoystick>();
    Joystick = joystick.get();
    SetPlatformJoystick(std::move(joystick));
  }
  // The input goes first, while the platform that gave it its timer and the joystick it polls are
  // still installed.
  ~MultiInputTest() override {
    Input.reset();
    SetPlatformJoystick(nullptr);
    SetPlatform(nullptr);
  }

  // Set the joystick up before calling this. When an input already exists, the new one is built
  // before the old one is destroyed, so tests that want a fresh start reset Input first.
  TMultiInput& Start() {
    Input = std::make_unique<TMultiInput>();
    return *Input;
  }

  // Both conditions are negative so that Tap passes each of them, press first. Nothing reaches the
  // input until the next PumpEvents.
  void Queue(int key, TKeyAction action) {
    if (action != Up) Headless->QueueKey(key, true);
    if (action != Down) Headless->QueueKey(key, false);
  }

  // One frame as the frame loop runs it: pump the events, let 1/60 s pass (the poll runs on
  // the way), take the input over.
  TFrameInput Frame() {
    // Three frames make 50 ms, which is 3/60 s in whole milliseconds. With polls at 10, 20, 30, 40
    // and 50 ms the frames ending at 17, 34 and 50 ms hold one, two and two of them; even the 16
    // ms frame is longer than a poll interval.
    static constexpr uint32_t FrameMs[] = {17, 17, 16};
    Headless->PumpEvents(Events);
    Headless->Advance(FrameMs[FrameIndex++ % 3]);
    Input->Update();
    return {Input->Held(), Input->Pressed(), Input->Repeated(), Input->Direction()};
  }

  std::vector<TFrameInput> Run(const std::vector<TKeyStep>& script, int frames) {
    // Goes on with an existing input, so state from earlier frames carries over unless the test
    // has reset it.
    if (!Input) Start();
    std::vector<TFrameInput> result;
    for (int frame = 1; frame <= frames; ++frame) {
      // The whole script is searched for each frame, so steps need not be sorted by frame, but
      // steps of the same frame are queued in the order listed. A step beyond the last frame is
      // never queued.
      for (const TKeyStep& step : script)
        if (step.Frame == frame) Queue(step.Key, step.Action);
      result.push_back(Frame());
    }
    return result;
  }

  // Not owned. It has to be pointed at the new platform when a test replaces the one installed by
  // the constructor.
  THeadlessPlatform* Headless = nullptr;
  TFakeJoystick* Joystick = nullptr;
  std::unique_ptr<TMultiInput> Input;
  TNoEvents Events;
  // Runs on through all Run calls of a test, so a later run may begin at another place in the 17,
  // 17, 16 cycle. Set it to 0 where two runs must have identical timing.
  int FrameIndex = 0;
};

// The frames (from 1) on which a set contains the button.
std::vector<int> FramesWith(const std::vector<TFrameInput>& frames, TInputButtons TFrameInput::*set,
                            TInputButton button) {
  std::vector<int> result;
  // The set is a pointer to member, so one loop serves Held, Pressed and Repeated. Index 0 is
  // frame 1.
  for (size_t i = 0; i < frames.size(); ++i)
    if ((frames[i].*set).Contains(button)) result.push_back(static_cast<int>(i) + 1);
  return result;
}

// Both ends are included: Frames(1, 40) has 40 entries. It is empty when first is above last.
std::vector<int> Frames(int first, int last) {
  std::vector<int> result;
  for (int frame = first; frame <= last; ++frame) result.push_back(frame);
  return result;
}

} // namespace

// One input goes through all the keys, each down for one frame and up for the next, so a key that
// got stuck would also spoil the cases after it.
TEST_F(MultiInputTest, EveryDefaultKeyGivesItsButton) {
  struct TCase {
    int Key;
    TInputButtons Buttons;
  };
  const TCase cases[] = {
      {VK_DOWN, {ibDown}},
      {VK_NUMPAD0 + 2, {ibDown, ibDigit2}},
      {'J', {ibDown}},
      {VK_LEFT, {ibLeft}},
      {VK_NUMPAD0 + 4, {ibLeft, ibDigit4}},
      {'H', {ibLeft}},
      {VK_RIGHT, {ibRight}},
      {VK_NUMPAD0 + 6, {ibRight, ibDigit6}},
      {'L', {ibRight}},
      {VK_UP, {ibUp}},
      {VK_NUMPAD0 + 8, {ibUp, ibDigit8}},
      {'K', {ibUp}},
      {VK_SPACE, {ibDecision}},
      {VK_RETURN, {ibDecision}},
      {'Z', {ibDecision}},
      {VK_ESCAPE, {ibCancel}},
      {VK_NUMPAD0, {ibCancel, ibDigit0}},
      {VK_INSERT, {ibCancel}},
      {'X', {ibCancel}},
      {'C', {ibCancel}},
      {'V', {ibCancel}},
      {'B', {ibCancel}},
      {'N', {ibCancel}},
      {VK_LBUTTON, {ibMouseLeft}},
      {VK_RBUTTON, {ibMouseRight}},
      {VK_LSHIFT, {ibShift}},
      {VK_RSHIFT, {ibShift}},
      {VK_LCONTROL, {ibCtrl}},
      {VK_RCONTROL, {ibCtrl}},
      {'0', {ibDigit0}},
      {VK_NUMPAD0 + 1, {ibDigit1}},
      {'1', {ibDigit1}},
      {VK_NUMPAD0 + 5, {ibDigit5}},
      {'9', {ibDigit9}},
      {VK_ADD, {ibAdd}},
      {VK_SUBTRACT, {ibSubtract}},
      {VK_MULTIPLY, {ibMultiply}},
      {VK_DIVIDE, {ibDivide}},
      {VK_DECIMAL, {ibDecimal}},
      {'A', {}},
      {VK_F4, {}},
      {VK_TAB, {}},
  };
  Start();
  for (const TCase& c : cases) {
    Queue(c.Key, Down);
    TFrameInput down = Frame();
    // Compares the whole set, so a surplus button fails as well: numpad 2 must give down and digit
    // 2 and nothing else, and F4 nothing at all.
    EXPECT_EQ(down.Held, c.Buttons) << VirtualKeyName(c.Key);
    EXPECT_EQ(down.Pressed, c.Buttons) << VirtualKeyName(c.Key);
    Queue(c.Key, Up);
    EXPECT_TRUE(Frame().Held.Empty()) << VirtualKeyName(c.Key);
  }
  // Slot 3 of the decision keys is empty; Z sits in slot 4.
  EXPECT_EQ(Input->KeyTable()[ibDecision][2], 0u);
  // The array counts from 0, so slot 4 is index 3.
  EXPECT_EQ(Input->KeyTable()[ibDecision][3], uint32_t('Z'));
}

// The press frame counts as 1, the next repeat comes at count 24 and then every fourth: 24, 28,
// 32, 36, 40. The release is pumped on frame 41 before its poll, so 40 is the last held frame.
TEST_F(MultiInputTest, HoldingDecisionRepeatsOnThePressFrameThenEveryFourFromFrame24) {
  auto frames = Run({{1, 'Z', Down}, {41, 'Z', Up}}, 50);
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Pressed, ibDecision), std::vector<int>{1});
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Held, ibDecision), Frames(1, 40));
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Repeated, ibDecision),
            (std::vector<int>{1, 24, 28, 32, 36, 40}));
}

TEST_F(MultiInputTest, RepeatTimelines) {
  struct TCase {
    const char* Name;
    std::vector<TKeyStep> Script;
    int Frames;
    std::map<int, TInputButtons> Repeats; // frame -> Repeated; every other frame empty
  };
  // A press on frame n has count 1 there and count 24 on frame n + 23. X pressed on 26 therefore
  // repeats on 49 and 53, and pressed again on 20 it repeats on 43. In the second case Z stays
  // down but loses its repeat on 28.
  const TCase cases[] = {
      {"release stops the repeats at once",
       {{1, 'Z', Down}, {26, 'Z', Up}},
       40,
       {{1, {ibDecision}}, {24, {ibDecision}}}},
      {"a new press moves the repeat and counts again from 1",
       {{1, 'Z', Down}, {26, 'X', Down}},
       54,
       {{1, {ibDecision}},
        {24, {ibDecision}},
        {26, {ibCancel}},
        {49, {ibCancel}},
        {53, {ibCancel}}}},
      {"the highest button pressed together repeats",
       {{1, 'Z', Down}, {1, VK_DOWN, Down}},
       24,
       {{1, {ibDecision}}, {24, {ibDecision}}}},
      {"a held button that is not the repeat button does not repeat",
       {{1, 'Z', Down}, {2, VK_DOWN, Down}, {3, VK_DOWN, Up}},
       30,
       {{1, {ibDecision}}, {2, {ibDown}}}},
      {"pressed again after a release starts from 1",
       {{1, 'X', Down}, {10, 'X', Up}, {20, 'X', Down}},
       44,
       {{1, {ibCancel}}, {20, {ibCancel}}, {43, {ibCancel}}}},
  };
  for (const TCase& c : cases) {
    // Drops the repeat button and its count, which would otherwise run on into the next case. Run
    // then builds a new input.
    Input.reset();
    auto frames = Run(c.Script, c.Frames);
    for (int frame = 1; frame <= c.Frames; ++frame) {
      auto expected = c.Repeats.find(frame);
      // A frame missing from the map must have an empty set, so an additional repeat fails just
      // like a missing one.
      EXPECT_EQ(frames[frame - 1].Repeated,
                expected == c.Repeats.end() ? TInputButtons() : expected->second)
          << c.Name << ", frame " << frame;
    }
    // The platform outlives the input of a case. A key left down here could be seen as held by the
    // next one.
    Queue('Z', Up);
    Queue('X', Up);
    Queue(VK_DOWN, Up);
    Frame();
  }
}

TEST_F(MultiInputTest, TapShorterThanAFrameIsPressedOnceAndNeverHeld) {
  // Taps at different moments between two polls.
  auto frames = Run({{2, 'Z', Tap}, {5, 'Z', Tap}, {9, 'Z', Tap}, {12, VK_LEFT, Tap}}, 14);
  // Frame 2 pumps at 17 ms, 3 ms before a poll; frame 9 pumps at 134 ms, 6 ms before one. Each tap
  // must be kept until its poll although the key is up by then.
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Pressed, ibDecision), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Pressed, ibLeft), std::vector<int>{12});
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].Held.Empty()) << "frame " << i + 1;
    EXPECT_TRUE(frames[i].Repeated.Empty()) << "frame " << i + 1;
    // The direction follows held keys, so a tapped arrow is a press without a direction.
    EXPECT_EQ(frames[i].Direction, idNone) << "frame " << i + 1;
  }
}

TEST_F(MultiInputTest, DirectionTimelines) {
  struct TCase {
    const char* Name;
    std::vector<TKeyStep> Script;
    // Its length also sets how many frames the case runs.
    std::vector<TInputDirection> Directions; // one per frame
  };
  // With both axes held, the axis not used last wins, and a new input acts as if that had been the
  // vertical one. The choice must then stay: with left held and up added on frame 3, frames 3 and
  // 4 both give up instead of switching back. Opposite keys cancel their axis, which leaves the
  // other one free to decide.
  const TCase cases[] = {
      {"up and left together at first: left", {{1, VK_UP, Down}, {1, VK_LEFT, Down}}, {idLeft}},
      {"up and left together after a vertical axis: left",
       {{1, VK_DOWN, Down}, {2, VK_DOWN, Up}, {3, VK_UP, Down}, {3, VK_LEFT, Down}},
       {idDown, idNone, idLeft}},
      {"up and left together after a horizontal axis: up",
       {{1, VK_RIGHT, Down}, {2, VK_RIGHT, Up}, {3, VK_UP, Down}, {3, VK_LEFT, Down}},
       {idRight, idNone, idUp}},
      {"left held, then up added: up; left released: still up",
       {{1, VK_LEFT, Down}, {3, VK_UP, Down}, {5, VK_LEFT, Up}, {7, VK_UP, Up}},
       {idLeft, idLeft, idUp, idUp, idUp, idUp, idNone}},
      {"down held, then right added: right",
       {{1, VK_DOWN, Down}, {2, VK_RIGHT, Down}, {3, VK_DOWN, Up}},
       {idDown, idRight, idRight}},
      {"left and right cancel", {{1, VK_LEFT, Down}, {1, VK_RIGHT, Down}}, {idNone}},
      {"left and right cancel, down stays",
       {{1, VK_LEFT, Down}, {1, VK_RIGHT, Down}, {2, 'J', Down}},
       {idNone, idDown}},
      {"up and down cancel, left stays",
       {{1, VK_UP, Down}, {1, VK_DOWN, Down}, {1, 'H', Down}},
       {idLeft}},
  };
  for (const TCase& c : cases) {
    // The last used axis must not leak from one case into the next, since the result for two axes
    // depends on it.
    Input.reset();
    auto frames = Run(c.Script, static_cast<int>(c.Directions.size()));
    for (size_t i = 0; i < frames.size(); ++i)
      EXPECT_EQ(frames[i].Direction, c.Directions[i]) << c.Name << ", frame " << i + 1;
    // The int casts give the braced list a single element type. J and H are included because the
    // last two cases hold them.
    for (int key : {int(VK_UP), int(VK_DOWN), int(VK_LEFT), int(VK_RIGHT), int('J'), int('H')})
      Queue(key, Up);
    Frame();
  }
}

// Enter gives nothing while Alt is down, whether held or tapped. On frames 9 and 13 Alt is already
// up again at the next poll, so looking at Alt during the poll alone would turn those taps into
// decisions.
TEST_F(MultiInputTest, AltEnterIsNotADecision) {
  auto frames = Run({{1, VK_LMENU, Down},
                     {2, VK_RETURN, Down},
                     {3, VK_LSHIFT, Down},
                     {3, VK_LCONTROL, Down},
                     {3, VK_LBUTTON, Down},
                     {3, VK_RBUTTON, Down},
                     {4, VK_RETURN, Up},
                     {5, VK_RETURN, Tap},
                     // Alt, Enter down and up, Alt up: all between two polls.
                     {7, VK_LMENU, Up},
                     {9, VK_LMENU, Down},
                     {9, VK_RETURN, Tap},
                     {9, VK_LMENU, Up},
                     // Alt held before; Enter tapped as Alt goes up.
                     {11, VK_RMENU, Down},
                     {13, VK_RETURN, Tap},
                     {13, VK_RMENU, Up}},
                    15);
  EXPECT_TRUE(FramesWith(frames, &TFrameInput::Held, ibDecision).empty());
  EXPECT_TRUE(FramesWith(frames, &TFrameInput::Pressed, ibDecision).empty());
  // The buttons that work with Alt down. They are pressed on frame 3, index 2, while Alt and Enter
  // are both held.
  const TInputButtons always{ibShift, ibCtrl, ibMouseLeft, ibMouseRight};
  EXPECT_EQ(frames[2].Held, always);
  EXPECT_EQ(frames[2].Pressed, always);
  // Without Alt the same keys are a decision.
  Queue(VK_RETURN, Tap);
  EXPECT_TRUE(Frame().Pressed.Contains(ibDecision));
  Queue(VK_RETURN, Down);
  // A tap shows only in Pressed, so Held needs a key that is still down at the poll.
  EXPECT_TRUE(Frame().Held.Contains(ibDecision));
}

// Unlike an Enter tapped under Alt, Z is still down when Alt goes up on frame 4. It then counts as
// newly held, and the press is reported there, not on frame 2.
TEST_F(MultiInputTest, AKeyHeldWhileAltGoesUpBecomesAPress) {
  auto frames = Run({{1, VK_LMENU, Down}, {2, 'Z', Down}, {4, VK_LMENU, Up}}, 5);
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Pressed, ibDecision), std::vector<int>{4});
  EXPECT_EQ(FramesWith(frames, &TFrameInput::Held, ibDecision), (std::vector<int>{4, 5}));
}

TEST_F(MultiInputTest, FlushAfterAPressLeavesItHeldButNotPressed) {
  Start();
  Queue('Z', Down);
  Headless->PumpEvents(Events);
  // 17 ms hold at least one poll, so the press has been noticed but not yet taken over by an
  // Update when Flush runs.
  Headless->Advance(17);
  Input->Flush();
  EXPECT_TRUE(Input->Pressed().Empty());
  EXPECT_TRUE(Input->Held().Contains(ibDecision));
  EXPECT_TRUE(Frame().Pressed.Empty());
  // A press latched after the flush still counts in the next frame.
  Queue('X', Tap);
  // Z is still down here. The exact comparison shows that it is not reported a second time beside
  // X.
  EXPECT_EQ(Frame().Pressed, TInputButtons{ibCancel});
}

TEST_F(MultiInputTest, LosingFocusEmptiesEveryButtonSet) {
  Run({{1, 'Z', Down}, {1, VK_LEFT, Down}, {1, VK_LSHIFT, Down}, {1, VK_LBUTTON, Down}}, 1);
  // These are assertions because the checks for empty sets below would prove nothing if the sets
  // had been empty from the start.
  ASSERT_EQ(Input->Held(), (TInputButtons{ibDecision, ibLeft, ibShift, ibMouseLeft}));
  ASSERT_FALSE(Input->Pressed().Empty());
  ASSERT_FALSE(Input->Repeated().Empty());
  ASSERT_EQ(Input->Direction(), idLeft);

  Headless->SetActive(false);
  Queue('X', Tap); // arrives while inactive: never a press
  Headless->PumpEvents(Events);
  // Exactly one poll interval, and no Update before the next checks.
  Headless->Advance(10);
  // The poll empties the published sets by itself.
  EXPECT_TRUE(Input->Held().Empty());
  EXPECT_TRUE(Input->Pressed().Empty());
  EXPECT_TRUE(Input->Repeated().Empty());
  TFrameInput inactive = Frame();
  EXPECT_TRUE(inactive.Held.Empty());
  EXPECT_TRUE(inactive.Pressed.Empty());
  EXPECT_TRUE(inactive.Repeated.Empty());
  EXPECT_EQ(inactive.Direction, idNone);

  // None of the four keys was ever let up, yet coming back must not show them as held or pressed:
  // the loss of focus has made the input forget them.
  Headless->SetActive(true);
  for (int i = 0; i < 3; ++i) {
    TFrameInput back = Frame();
    EXPECT_TRUE(back.Held.Empty());
    EXPECT_TRUE(back.Pressed.Empty());
    EXPECT_TRUE(back.Repeated.Empty());
  }
  // Z gets no release in between. A second Down still has to count as a new press.
  Queue('Z', Down);
  EXPECT_EQ(Frame().Pressed, TInputButtons{ibDecision});
}

TEST_F(MultiInputTest, JoystickThresholdsOnBothSidesOfTheBoundary) {
  struct TRangeCase {
    TJoystickRange Range;
    // The outermost positions that still count as centred. For 1000..3001 the centre is 4001 shr 1
    // = 2000 and the margin 1000 * 25 div 100 = 250, giving 1750 and 2250. For 0..255 they are 127
    // and 31, giving 96 and 158.
    uint32_t XLower, XUpper, YLower, YUpper;
  };
  // Dead zone: centre = (max + min) shr 1, margin = ((max - min) shr 1) * 25 div 100.
  const TRangeCase ranges[] = {
      {{0, 65535, 0, 65535}, 24576, 40958, 24576, 40958},
      {{1000, 3001, 0, 255}, 1750, 2250, 96, 158},
  };
  for (const TRangeCase& r : ranges) {
    Input.reset();
    Joystick->Joysticks = 1;
    Joystick->Range = r.Range;
    // The limits lie equally far from the centre, so their mean gives it back exactly: (96 + 158)
    // / 2 = 127.
    const uint32_t xCentre = (r.XLower + r.XUpper) / 2;
    const uint32_t yCentre = (r.YLower + r.YUpper) / 2;
    Joystick->State = {xCentre, yCentre, 0};
    Start();
    struct TCase {
      uint32_t X, Y;
      TInputButtons Held;
    };
    // Each limit is tried on the last centred position and one step beyond it. Small Y is up. The
    // last case leaves both axes at once and gives two buttons.
    const TCase cases[] = {
        {r.XLower - 1, yCentre, {ibLeft}},
        {r.XLower, yCentre, {}},
        {r.XUpper, yCentre, {}},
        {r.XUpper + 1, yCentre, {ibRight}},
        {xCentre, r.YLower - 1, {ibUp}},
        {xCentre, r.YLower, {}},
        {xCentre, r.YUpper, {}},
        {xCentre, r.YUpper + 1, {ibDown}},
        {r.XLower - 1, r.YUpper + 1, {ibLeft, ibDown}},
    };
    for (const TCase& c : cases) {
      Joystick->State = {c.X, c.Y, 0};
      EXPECT_EQ(Frame().Held, c.Held)
          << "range " << r.Range.XMin << ".." << r.Range.XMax << " at " << c.X << ", " << c.Y;
    }
  }
}

TEST_F(MultiInputTest, JoystickButtons) {
  struct TCase {
    uint32_t Buttons;
    TInputButtons Held;
  };
  const TCase cases[] = {
      {0x01, {ibDecision}}, {0x02, {ibCancel}}, {0x04, {ibDecision}},
      {0x08, {ibShift}},    {0x10, {ibShift}},  {0x20, {ibShift}},
      {0x40, {}},           {0x80, {}},         {0x03, {ibDecision, ibCancel}},
  };
  Joystick->Joysticks = 1;
  Start();
  for (const TCase& c : cases) {
    // Both axes stay centred, so the button bits alone decide the result. Bits add up: 0x03 is
    // decision and cancel.
    Joystick->State = {32767, 32767, c.Buttons};
    TFrameInput down = Frame();
    EXPECT_EQ(down.Held, c.Held) << c.Buttons;
    EXPECT_EQ(down.Pressed, c.Held) << c.Buttons;
    // The release between cases is needed: 0x08, 0x10 and 0x20 all give Shift, and without it the
    // second would be held on and not pressed.
    Joystick->State.Buttons = 0;
    EXPECT_TRUE(Frame().Held.Empty());
  }
}

TEST_F(MultiInputTest, JoystickThatCannotBeUsedIsIgnored) {
  struct TCase {
    const char* Name;
    uint32_t Joysticks;
    bool RangeReadable;
    bool StateReadableAtStart;
  };
  const TCase cases[] = {
      {"no joystick", 0, true, true},
      {"no range", 1, false, true},
      {"no position at start", 1, true, false},
  };
  for (const TCase& c : cases) {
    Input.reset();
    Joystick->Joysticks = c.Joysticks;
    Joystick->RangeReadable = c.RangeReadable;
    Joystick->StateReadable = c.StateReadableAtStart;
    Start();
    // Readable only after the start. The input must keep to its decision not to use the joystick.
    Joystick->StateReadable = true;
    // Left, up and button 1 at once, so any use of the joystick would be visible in Held.
    Joystick->State = {0, 0, 0x01};
    EXPECT_TRUE(Frame().Held.Empty()) << c.Name;
  }
  // A joystick that stops answering gives nothing while it does not.
  Input.reset();
  // The last case has left the state at 0, 0 with button 1 and the position readable, which is
  // where the expected left, up and decision come from.
  Joystick->Joysticks = 1;
  Joystick->RangeReadable = true;
  Start();
  EXPECT_EQ(Frame().Held, (TInputButtons{ibLeft, ibUp, ibDecision}));
  Joystick->StateReadable = false;
  EXPECT_TRUE(Frame().Held.Empty());
}

namespace {

class TNoTimerPlatform : public THeadlessPlatform {
public:
  // A null timer is how a platform reports that it could not start one.
  std::unique_ptr<TPlatformTimer> StartTimer(uint32_t, std::function<void()>) override {
    return nullptr;
  }
};

} // namespace

TEST_F(MultiInputTest, NoTimerRaisesOutOfResources) {
  // Replaces the fixture's platform. Headless still holds the old pointer, so this test does not
  // use it.
  SetPlatform(std::make_unique<TNoTimerPlatform>());
  try {
    TMultiInput input;
    // Reached only if the constructor returns normally.
    FAIL() << "no exception";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message, "Timer could not be found.");
  }
}

TEST_F(MultiInputTest, PollRunsEveryTenMilliseconds) {
  Start();
  Queue('Z', Down);
  Headless->PumpEvents(Events);
  // One millisecond short of the first poll. Update runs but finds nothing, as it does not read
  // the keys itself.
  Headless->Advance(9);
  Input->Update();
  EXPECT_TRUE(Input->Held().Empty()) << "no poll yet";
  Headless->Advance(1);
  Input->Update();
  EXPECT_EQ(Input->Held(), TInputButtons{ibDecision});
  Input.reset();
  // A timer still running would call into the destroyed input during these ten intervals.
  Headless->Advance(100); // the timer is gone with the poller
}

// Without a joystick the poll rests while no key and no active state changes; it must see
// exactly what a poll that never rests sees (here: one kept awake by a centred joystick).
TEST_F(MultiInputTest, APollThatRestsSeesWhatAPollThatNeverRestsSees) {
  // Between them the scripts cover long holds with repeats, taps, changing directions, Alt with
  // Enter, and a key held while Alt goes up. The steps lie apart so that the poll has time to rest
  // between them.
  const std::vector<std::vector<TKeyStep>> scripts = {
      {{3, 'Z', Down}, {40, 'Z', Up}, {45, VK_LEFT, Tap}, {46, VK_DOWN, Down}, {47, VK_LEFT, Down}},
      {{2, VK_LMENU, Down}, {3, VK_RETURN, Tap}, {3, VK_LMENU, Up}, {4, 'X', Tap}, {30, '5', Tap}},
      {{5, VK_LSHIFT, Down},
       {6, VK_LBUTTON, Tap},
       {9, VK_LSHIFT, Up},
       {20, VK_RMENU, Down},
       {21, 'Z', Down},
       {25, VK_RMENU, Up},
       {60, 'Z', Up}},
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    std::vector<std::vector<TFrameInput>> runs;
    std::vector<int> rested;
    for (uint32_t joysticks : {0u, 1u}) {
      // The input is destroyed before its platform is replaced. The new platform starts with no
      // keys down and its own count of rested ticks.
      Input.reset();
      SetPlatform(nullptr);
      auto platform = std::make_unique<THeadlessPlatform>();
      Headless = platform.get();
      SetPlatform(std::move(platform));
      Joystick->Joysticks = joysticks;
      // Both runs must have the same frame lengths, or their polls would fall at different moments
      // and the comparison would mean nothing.
      FrameIndex = 0;
      runs.push_back(Run(scripts[i], 70));
      // Has to be read now, because the next round replaces this platform.
      rested.push_back(Headless->RestedTicks());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t f = 0; f < runs[0].size(); ++f) {
      EXPECT_EQ(runs[0][f].Held, runs[1][f].Held) << "script " << i << " frame " << f + 1;
      EXPECT_EQ(runs[0][f].Pressed, runs[1][f].Pressed) << "script " << i << " frame " << f + 1;
      EXPECT_EQ(runs[0][f].Repeated, runs[1][f].Repeated) << "script " << i << " frame " << f + 1;
      EXPECT_EQ(runs[0][f].Direction, runs[1][f].Direction) << "script " << i << " frame " << f + 1;
    }
    // Without this check the comparison would also pass if the poll never rested.
    EXPECT_GT(rested[0], 0) << "script " << i << ": the poll never rested";
    EXPECT_EQ(rested[1], 0) << "script " << i << ": a joystick is polled every time";
  }
}

// Losing the focus while resting empties the sets; coming back and pressing is seen at once.
TEST_F(MultiInputTest, TheActiveStateRousesARestingPoll) {
  // Ten frames last 167 ms. Z goes down in the first and nothing changes afterwards, so later
  // polls can rest.
  Run({{1, 'Z', Down}}, 10);
  const int rested = Headless->RestedTicks();
  ASSERT_GT(rested, 0);
  ASSERT_TRUE(Input->Held().Contains(ibDecision));
  Headless->SetActive(false);
  // Only the active state has changed: no event is pumped and Update is not called, so the poll
  // must notice the change by itself.
  Headless->Advance(10);
  EXPECT_TRUE(Input->Held().Empty());
  Headless->PumpEvents(Events);
  Headless->SetActive(true);
  Headless->PumpEvents(Events);
  Queue('X', Down);
  // Cancel alone: Z was never let up, but it does not come back with the focus.
  EXPECT_EQ(Frame().Pressed, TInputButtons{ibCancel});
}
