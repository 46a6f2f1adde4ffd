/*
 * Drives the debug scene with key presses and checks the switches, the variables, the windows'
 * cursors, the sounds and the drawn board. Decision leads from the group list to the item list
 * and, on the variables' page, on to the value editor; Escape goes back one step and leaves the
 * scene from the group list. The place in the lists is held in program-wide values that outlast
 * the scene object, so the fixture zeroes them before and after each test, and a test that wants
 * to begin elsewhere sets them before calling Open.
 */
#include "scenes/QS_Debug.h"

#include "data/DataBaseObj.h"
#include "data/QD_Switch.h"
#include "data/QD_Variable.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Party.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The debug fixture: twelve switches, three variables, and event 1 whose second page needs
// switch 1.
class DebugSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("debug");
    QorgParty->SetPosition(1, 10, 8);
    QorgSystem->Scene = scDebug;
    DebugPageKind = 0;
    DebugSwitchGroup = DebugVariableGroup = DebugItemCursor = 0;
  }
  void TearDown() override {
    DebugPageKind = 0;
    DebugSwitchGroup = DebugVariableGroup = DebugItemCursor = 0;
    TSceneTest::TearDown();
  }
  void Open() {
    // The scene starts on its first frame. A failed ASSERT here returns from this helper only, so
    // the calling test still runs on.
    Frame(Debugger);
    ASSERT_TRUE(Debugger.Started);
  }
  void Press(int virtualKey) {
    // The extra frame lets the scene act on the key before the caller looks. Tests of leaving call
    // PressKey and Frame themselves, because they need the result of that last frame.
    PressKey(Debugger, virtualKey);
    Frame(Debugger);
  }
  void Presses(const std::vector<int>& keys) {
    for (int key : keys) Press(key);
  }
  // From the group list: the item list on that row, then the editor on it.
  void EditVariable(int row) {
    // The row counts from 0 within the group, so in group 0 row 1 is variable 2.
    DebugPageKind = 1;
    Open();
    Press(VK_RETURN);
    // The item list opens on the row kept in DebugItemCursor, so the loop presses Down until the
    // wanted row comes up instead of counting presses.
    ASSERT_TRUE(Debugger.ItemWindow.CursorActive);
    while (Debugger.ItemWindow.CursorIndex != row) Press(VK_DOWN);
    Press(VK_RETURN);
    ASSERT_TRUE(Debugger.ValueWindow.CursorActive);
  }
  // Constructed before SetUp opens the game, so its constructor cannot depend on the game's data.
  TQorDebugScene Debugger;
};

} // namespace

TEST_F(DebugSceneTest, TheSwitchListTogglesAndLeavingRefreshesTheMapsPages) {
  Open();
  EXPECT_EQ(Screen().Brightness, 100) << "no fade";
  EXPECT_TRUE(Debugger.GroupWindow.CursorActive);
  EXPECT_FALSE(Debugger.ItemWindow.CursorVisible);
  EXPECT_EQ(Debugger.GroupWindow.ItemCount, 10);
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugSwitches.png", Screen()));

  Host->Sounds.clear();
  // The first Return moves into the item list, the second toggles switch 1 there; each plays the
  // decision sound.
  Presses({VK_RETURN, VK_RETURN});
  EXPECT_EQ(QorgSystem->GetSwitch(1), 1);
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskDecision, sskDecision}));
  EXPECT_TRUE(Debugger.ItemWindow.CursorActive);
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugSwitchOn.png", Screen()));

  // The event still shows its first page although switch 1 is already on: the pages are chosen
  // again only when the debugger is left.
  EXPECT_EQ(QorgMap->Events->GetByID(1)->SpriteIndex, 1);
  Press(VK_DOWN);
  Press(VK_ESCAPE);
  EXPECT_TRUE(Debugger.GroupWindow.CursorActive);
  EXPECT_FALSE(Debugger.ItemWindow.CursorVisible);
  PressKey(Debugger, VK_ESCAPE);
  EXPECT_FALSE(Frame(Debugger));
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Debugger.Started);
  EXPECT_FALSE(Debugger.GroupWindow.IsVisible());
  EXPECT_EQ(DebugItemCursor, 1);
  EXPECT_EQ(QorgMap->Events->GetByID(1)->SpriteIndex, 3) << "the page that needs switch 1";
}

TEST_F(DebugSceneTest, ASwitchHoldingAnotherValueTurnsOnAndRowsWithoutIdsIgnoreTheKey) {
  QorgSystem->SetSwitch(3, 2); // shown as off
  // An id is ten times the group, plus the row, plus 1: group 0 and row 2 give switch 3.
  DebugItemCursor = 2;
  Open();
  Presses({VK_RETURN, VK_RETURN});
  // Only 1 counts as on, so the value 2 becomes 1 at the first decision and 0 at the next.
  EXPECT_EQ(QorgSystem->GetSwitch(3), 1);
  Press(VK_RETURN);
  EXPECT_EQ(QorgSystem->GetSwitch(3), 0);

  // Group 1 holds switches 11 and 12 only.
  Presses({VK_ESCAPE, VK_DOWN, VK_RETURN});
  ASSERT_EQ(DebugSwitchGroup, 1);
  while (Debugger.ItemWindow.CursorIndex != 2) Press(VK_DOWN);
  // Row 2 of group 1 would be switch 13, past the last of twelve. Clearing the sounds first lets
  // the empty list prove that the key did nothing.
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(QorgSystem->GetSwitch(13), 0);
  EXPECT_TRUE(Debugger.ItemWindow.CursorActive);
}

TEST_F(DebugSceneTest, PagesRunThroughTheSwitchesThenTheVariables) {
  // With ten switches to a group and ten groups to a page, 250 switches make groups 0 to 24, and
  // the last page begins at group 20.
  DBSwitch->Reset(250); // pages 0..2
  struct TCase {
    int Key;
    uint8_t Kind;
    int32_t SwitchGroup, VariableGroup;
  } steps[] = {
      {VK_RIGHT, 0, 14, 0}, {VK_RIGHT, 0, 24, 0}, {VK_RIGHT, 1, 24, 4}, // the variables' page 0
      {VK_RIGHT, 0, 4, 4},                                              // three variables: 1 page
      {VK_LEFT, 1, 4, 4},   {VK_LEFT, 0, 24, 4},  {VK_LEFT, 0, 14, 4},
  };
  Open();
  while (Debugger.GroupWindow.CursorIndex != 4) Press(VK_DOWN);
  // The steps count on starting from row 4: a page turn keeps the row, so group 4 leads to 14 and
  // then 24.
  ASSERT_EQ(DebugSwitchGroup, 4);
  for (const TCase& step : steps) {
    SCOPED_TRACE(testing::Message() << DebugSwitchGroup << " " << int(DebugPageKind));
    Host->Sounds.clear();
    Press(step.Key);
    EXPECT_EQ(DebugPageKind, step.Kind);
    EXPECT_EQ(DebugSwitchGroup, step.SwitchGroup);
    EXPECT_EQ(DebugVariableGroup, step.VariableGroup);
    EXPECT_EQ(Debugger.GroupWindow.CursorIndex, 4);
    EXPECT_TRUE(Debugger.GroupWindow.CursorActive);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCursor});
  }
}

TEST_F(DebugSceneTest, WithoutVariablesTheirOnePageShowsRangesOnly) {
  // An empty variable list still has one page, so Left and Right lead out of it and back.
  DBVariable->Clear();
  DebugPageKind = 1;
  Open();
  Press(VK_LEFT);
  EXPECT_EQ(DebugPageKind, 0);
  Press(VK_RIGHT);
  EXPECT_EQ(DebugPageKind, 1);
  EXPECT_EQ(DebugVariableGroup, 0);
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugNoVariables.png", Screen()));
  // This Return only enters the item list; the next one falls on a row with no variable, which
  // must stay silent and open no editor.
  Press(VK_RETURN);
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_FALSE(Debugger.ValueWindow.IsVisible());
}

TEST_F(DebugSceneTest, TheEditorChangesSignAndDigitsWithoutCarry) {
  struct TCase {
    int32_t Start;
    std::vector<int> Keys;
    int32_t Value;
  } cases[] = {
      {0, {VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_UP}, 0},
      {0, {VK_UP, VK_UP, VK_UP, VK_UP, VK_UP}, 5},
      {5, {VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_DOWN}, -5},
      {9, {VK_UP}, 0}, // no carry into the tens
      {0, {VK_DOWN}, 9},
      {-19, {VK_DOWN}, -18},
      {9999999, {VK_LEFT, VK_UP}, 9999909},
      {0, {VK_RIGHT, VK_RIGHT, VK_UP}, 1}, // the last column stays the last
  };
  // The sign is column 0 and the seven digits are columns 1 to 7. Up and Down turn one digit of
  // the magnitude and wrap within it: Down on -19 makes the 9 an 8, giving -18. Changing the sign
  // of 0 leaves 0.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Start);
    QorgSystem->SetVariable(2, c.Start);
    EditVariable(1);
    EXPECT_EQ(Debugger.ValueWindow.CursorIndex, 7);
    EXPECT_EQ(Debugger.ValueWindow.Value, c.Start);
    Presses(c.Keys);
    EXPECT_EQ(Debugger.ValueWindow.Value, c.Value);
    Press(VK_RETURN);
    EXPECT_EQ(QorgSystem->GetVariable(2), c.Value);
    EXPECT_FALSE(Debugger.ValueWindow.IsVisible());
    EXPECT_TRUE(Debugger.ItemWindow.CursorActive);
    // Storing leaves the cursor in the item list. Without a reset the next EditVariable would send
    // its first Return there and open the editor too early.
    Debugger.Reset();
  }
}

TEST_F(DebugSceneTest, TheEditorShowsItsValueAndCancelKeepsTheVariable) {
  QorgSystem->SetVariable(1, 42);
  EditVariable(0);
  // Left moves to the tens, where two presses of Up turn 4 into 6, so 42 becomes 62.
  Presses({VK_LEFT, VK_UP, VK_UP});
  EXPECT_EQ(Debugger.ValueWindow.ValueText(), "+0000062");
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugEditor.png", Screen()));
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_FALSE(Debugger.ValueWindow.IsVisible());
  EXPECT_TRUE(Debugger.ItemWindow.CursorActive);

  // Decision stores the edited value and the list shows it at once.
  Presses({VK_RETURN, VK_UP, VK_RETURN});
  // The editor starts again from the stored 42, not the cancelled 62, and on the last digit, so
  // one Up gives 43.
  EXPECT_EQ(QorgSystem->GetVariable(1), 43);
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugVariableStored.png", Screen()));
}

TEST_F(DebugSceneTest, TheEditorRedrawsEveryCharacterThatChanged) {
  // -1 down to 0 changes the sign while the cursor stands on the last digit.
  QorgSystem->SetVariable(1, -1);
  EditVariable(0);
  // The old text must be on the board before the key, or a minus sign left standing could not show
  // up in the picture.
  Frames(Debugger, 2);
  Press(VK_DOWN);
  EXPECT_EQ(Debugger.ValueWindow.ValueText(), "+0000000");
  Frames(Debugger, 2);
  EXPECT_TRUE(MatchesGoldenBoard("DebugEditorSignRedrawn.png", Screen()));
}

TEST_F(DebugSceneTest, ValuesBeyondSevenDigitsAreClampedWhenTheEditorOpensAndWrites) {
  struct TCase {
    int32_t Variable;
    int32_t Shown;
    const char* Text;
  } cases[] = {
      {INT32_MIN, -9999999, "-9999999"}, // no overflow taking its magnitude
      {INT32_MAX, 9999999, "+9999999"},
      {-10000000, -9999999, "-9999999"},
      {-3, -3, "-0000003"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Variable);
    QorgSystem->SetVariable(3, c.Variable);
    EditVariable(2);
    EXPECT_EQ(Debugger.ValueWindow.Value, c.Shown);
    EXPECT_EQ(Debugger.ValueWindow.ValueText(), c.Text);
    // This goes round the clamp made on opening, so the stored value shows that writing clamps as
    // well.
    Debugger.ValueWindow.Value = c.Variable; // as if set from outside the editor
    Press(VK_RETURN);
    EXPECT_EQ(QorgSystem->GetVariable(3), c.Shown);
    Debugger.Reset();
  }
  TQorDebugValueWindow window;
  // The text itself is not clamped. The magnitude of INT32_MIN is one more than an int32_t can
  // hold, so negating it in that type would overflow.
  window.Value = INT32_MIN;
  EXPECT_EQ(window.ValueText(), "-2147483648");
}

TEST_F(DebugSceneTest, TheDebuggerReopensWhereItWasLeft) {
  DebugPageKind = 1;
  DebugVariableGroup = 0;
  // Twelve switches take one page of ten groups, so 37 comes back to 9, the page's last row, even
  // though that group holds no switch.
  DebugSwitchGroup = 37; // beyond this game's switches: back inside them
  DebugItemCursor = 12;
  Open();
  EXPECT_EQ(DebugSwitchGroup, 9);
  EXPECT_EQ(DebugItemCursor, 9);
  Presses({VK_RETURN, VK_UP, VK_UP, VK_ESCAPE, VK_ESCAPE});
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(DebugItemCursor, 7);

  QorgSystem->Scene = scDebug;
  // The same scene object opens again without a Reset, as leaving has cleared Started.
  Open();
  EXPECT_EQ(DebugPageKind, 1);
  EXPECT_EQ(Debugger.ItemWindow.CursorIndex, 7);
  EXPECT_EQ(Debugger.GroupWindow.CursorIndex, 0);
}

TEST_F(DebugSceneTest, LeavingGoesBackToTheBattleWhileATroopIsThere) {
  // A monster present is what sends the scene back to the battle; with none, leaving leads to the
  // field.
  QorgMonster->GetOrCreate(1);
  Open();
  PressKey(Debugger, VK_ESCAPE);
  EXPECT_FALSE(Frame(Debugger));
  EXPECT_EQ(QorgSystem->Scene, scBattle);
  QorgMonster->Clear();
}
