/*
 * Steps the event-script interpreters line by line or frame by frame and checks where a script
 * stands, what it changed and what it asked of the scene. A test starts a runner with an owner
 * event id, 0 for none, then calls ExecuteLine, or UpdateForeground or Update for a frame.
 * ExecuteLine returns false when the runner has to stop for this frame. Runner and test meet in
 * shared global objects, so the fixture resets them before a test. Marker lines and Trace turn the
 * path through a script into a list of numbers.
 */
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_CmnEvent.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "data/RuntimeData.h"
#include "media/AudioTestSupport.h"
#include "media/MultiInput.h"
#include "media/Sonvex.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"
#include "support/FakeFieldServices.h"
#include "support/FakeWindowHost.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"
#include "support/ScriptLines.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// A code the table lacks: Trace records its parameter 0 when the script gets there.
constexpr int32_t Marker = 30000;

// The interpreters on the game state, with tables and objects the tests fill: a blank system
// record that starts no one in the party, no common events, five heroes, the map file (map 1)
// without events and the vehicles on no map; the test's window host and services stand in for
// the game's.
class QGD_ScripterTest : public TGameStateTest {
protected:
  // The order matters: the base class makes the game objects, the database tables are emptied
  // before the run-time lists that follow them are reset, and the map is loaded before its events
  // are cleared.
  void SetUp() override {
    TGameStateTest::SetUp();
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    WindowHost = &Host;
    DbSystem().Clear();
    DbSystem().PartyCount = 0;
    DbCommon().Clear();
    CommonEvents().Reset();
    System().Clear();
    // Five heroes, none in the party; the player character on the loaded map.
    HeroRecords().Reset(5);
    Heroes().Clear();
    Heroes().ResetHeroes();
    PartyInfo().Clear();
    MapFile().SetID(1);
    MapFile().Events.Clear();
    // Loading a saved interpreter keeps its frames when the two counters agree and drops them when
    // they differ, so they start out equal.
    Player().SavedMapCounter = MapFile().EditCounter;
    BattleSetup = TBattleSetup();
    QorgBoat->MapId = QorgShip->MapId = QorgAirship->MapId = 0;
  }
  // GameInput points at the object that Input owns, so it is cleared before that object goes.
  // IsTestPlay is reset for a test that leaves early through a failed assertion.
  void TearDown() override {
    IsTestPlay = false;
    GameInput = nullptr;
    Input.reset();
    TGameStateTest::TearDown();
  }

  // Puts the keys of the buttons down or up, as the poller sees them in the next frame.
  void SetButtons(TInputButtons buttons, bool down) {
    for (int b = 0; b < InputButtonCount; ++b) {
      const auto button = static_cast<TInputButton>(b);
      if (!buttons.Contains(button)) continue;
      // Shift has its own fixed key; the other buttons use the first key of their row in the
      // table.
      const uint32_t key =
          button == ibShift ? uint32_t(VK_SHIFT) : Input->KeyTable()[static_cast<size_t>(b)][0];
      Platform().Keys().SetDown(static_cast<int>(key), down);
    }
    // The key state changes at once, but the poller takes it up in the next Update, so the runners
    // would see nothing without this frame.
    NextFrame();
  }
  // Newly pressed and held in this frame.
  void Press(TInputButtons buttons) { SetButtons(buttons, true); }
  // Held since the frame before.
  void Hold(TInputButtons buttons) {
    SetButtons(buttons, true);
    NextFrame();
  }
  void NextFrame() {
    Headless->Advance(17);
    Input->Update();
  }

  // A database common event, called by the scripts; the run-time list follows the database.
  TQorCommonEventItem& AddCommonEvent(int32_t id, const TQorEventScriptList& script,
                                      uint8_t trigger = TQorCommonEventItem::TriggerCall) {
    TQorCommonEventItem& event = *DbCommon().GetOrCreate(id);
    event.Script.Assign(script);
    event.Trigger = trigger;
    // The run-time list is reset after the record is filled, since it follows the database. The
    // reference returned is the database record, on which a test can still set a condition.
    CommonEvents().Reset();
    return event;
  }
  // Map event id of the map file with page 1 holding the script, and its live event on the
  // run-time map, which shows that page.
  TQorgEventItem& AddEvent(int32_t id, const TQorEventScriptList& script) {
    // The page has to be in the map file before the live event is made, because the event then
    // picks the page it shows. The caller gets the live event, not the record.
    MapFile().Events.GetOrCreate(id)->Pages.GetOrCreate(1)->Script.Assign(script);
    return *Map().Events->GetOrCreate(id);
  }
  // Another page of a map event; the live event shows it once the pages are refreshed and its
  // condition holds.
  TQorEventPageItem& AddPage(int32_t eventId, int32_t pageId, const TQorEventScriptList& script) {
    TQorEventPageItem& page = *MapFile().Events.GetByID(eventId)->Pages.GetOrCreate(pageId);
    page.Script.Assign(script);
    return page;
  }
  TQorgEventItem& Event(int32_t id) { return *Map().Events->GetByID(id); }
  // The marker values seen by running lines one by one until the frame stops.
  std::vector<int32_t> Trace(TQorgBaseScripter& runner, int maxLines = 100) {
    std::vector<int32_t> seen;
    for (int n = 0; n < maxLines && runner.IsRunning(); ++n) {
      TQorgScriptData& frame = runner.GetTopFrame();
      const TQorEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex);
      if (line != nullptr && line->Code == Marker) seen.push_back(line->GetParam(0));
      if (!runner.ExecuteLine()) break;
    }
    return seen;
  }
  void ShowWindow() { Window().WindowSheet.SetSize(32, 32); }
  void HideWindow() { Window().WindowSheet.SetSize(0, 0); }

  TQorSystem& DbSystem() { return *DBSystem; }
  TQorCommonEvent& DbCommon() { return *DBCommonEvent; }
  TQorgSystem& System() { return *QorgSystem; }
  TQorPlayer& HeroRecords() { return *DBPlayer; }
  TQorgPlayer& Heroes() { return *QorgPlayer; }
  TQorgPartyInfo& PartyInfo() { return *QorgPartyInfo; }
  TQorgParty& Player() { return *QorgParty; }
  TQorMap& MapFile() { return *CurrentMap; }
  TQorgMap& Map() { return *QorgMap; }
  TQorgCommonEvent& CommonEvents() { return *QorgCommonEvent; }
  TQorMessageWindow& Window() { return *QorMessageWindow; }
  TQorMessagePool& Pool() { return *QorMessagePool; }

  TFakeWindowHost Host;
  std::unique_ptr<TMultiInput> Input;
  TFakeFieldServices Field;
  TFakeBattleServices MapBattle; // as the battle scene is on the map: monsters may act
};

TEST_F(QGD_ScripterTest, CommandTableHoldsTheCodesInOrder) {
  int count = 0;
  for (int32_t code = 0; code <= 30000; ++code)
    if (const TQorgCommandEntry* entry = FindCommand(code)) {
      EXPECT_EQ(entry->Code, code);
      ++count;
    }
  EXPECT_EQ(count, 115);
  // Continuation lines are not in the table.
  EXPECT_EQ(FindCommand(20110), nullptr);
  EXPECT_EQ(FindCommand(22410), nullptr);
  EXPECT_EQ(FindCommand(10110)->Gate, cgMessage);
  EXPECT_EQ(FindCommand(12510)->Gate, cgWindow);
  EXPECT_EQ(FindCommand(12010)->Gate, cgNone);
}

TEST_F(QGD_ScripterTest, EndLineAloneEndsTheScriptAtOnce) {
  TQorgScripter runner;
  runner.Start(0, Script({}));
  // Script adds an end line, so even an empty list has one line to run. ExecuteLine returns true
  // although the frame is gone, so callers have to ask IsRunning as well.
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, UnknownAndNotYetBuiltCodesOnlyAdvance) {
  TQorgScripter runner;
  runner.Start(0, Script({{20110, 0, {}}, {99999, 0, {}}, {1006, 0, {60}}}));
  ShowWindow();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(runner.ExecuteLine());
    EXPECT_EQ(runner.GetTopFrame().LineIndex, i);
  }
  EXPECT_EQ(runner.WaitCount, 0);
}

TEST_F(QGD_ScripterTest, TheWindowGateHoldsTheScreenTransitions) {
  // Erasing the screen waits while the message window is visible.
  TFakeFieldServices field;
  TQorgScripter runner;
  runner.Start(0, Script({{11010, 0, {}}, {Marker, 0, {1}}}));
  ShowWindow();
  // False without a step means that the same line is tried again in the next frame; nothing is
  // asked of the scene until the window is gone.
  EXPECT_FALSE(runner.ExecuteLine());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0);
  EXPECT_TRUE(field.Log.empty());
  HideWindow();
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 1);
  EXPECT_EQ(field.Log, std::vector<std::string>{"erase 0"});
}

TEST_F(QGD_ScripterTest, ConditionalBranchTakesBodyOrElse) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    std::function<void()> Arrange;
    bool Outcome;
  };
  // The first parameter is the condition kind. Timers count 60 frames to a second and drop the
  // rest: 30 * 60 + 59 frames are 30 seconds and pass "at least 30", while 5 * 60 - 1 are 4 and
  // fail "at least 5". The vehicle parameter is one below VehicleKind, so 1 matches kind 2.
  // Unknown kinds and comparisons are false.
  const std::vector<Case> cases = {
      {"switch on", {0, 3, 0}, [&] { System().SetSwitch(3, 1); }, true},
      {"switch off wanted", {0, 3, 1}, [&] { System().SetSwitch(3, 1); }, false},
      {"variable = const", {1, 2, 0, 7, 0}, [&] { System().SetVariable(2, 7); }, true},
      {"variable >= var",
       {1, 2, 1, 4, 1},
       [&] {
         System().SetVariable(2, 7);
         System().SetVariable(4, 7);
       },
       true},
      {"variable < const", {1, 2, 0, 7, 4}, [&] { System().SetVariable(2, 7); }, false},
      {"variable bad op", {1, 2, 0, 7, 6}, [&] { System().SetVariable(2, 7); }, false},
      {"timer1 at least", {2, 30, 0}, [&] { PartyInfo().Timer1Frames = 30 * 60 + 59; }, true},
      {"timer1 at most", {2, 29, 1}, [&] { PartyInfo().Timer1Frames = 30 * 60; }, false},
      {"gold at most", {3, 100, 1}, [&] { PartyInfo().Gold = 100; }, true},
      {"has item", {4, 5, 0}, [&] { PartyInfo().AddItems(5, 1); }, true},
      {"has no item", {4, 5, 1}, [&] { PartyInfo().AddItems(5, 1); }, false},
      {"has an equipped item",
       {4, 5, 0},
       [&] {
         PartyInfo().AddMember(2);
         Heroes().GetByID(2)->Equipment[1] = 5;
       },
       true},
      {"hero kind out of range", {5, 1, 7, 0}, [&] { PartyInfo().AddMember(1); }, false},
      {"event direction", {6, 4, 3}, [&] { Event(4).Direction = 3; }, true},
      {"event direction differs", {6, 4, 1}, [&] { Event(4).Direction = 3; }, false},
      {"direction outside 0..3", {6, 4, 4}, [&] { Event(4).Direction = 4; }, false},
      {"player direction", {6, 10001, 1}, [&] { Player().Direction = 1; }, true},
      {"vehicle ship", {7, 1}, [&] { Player().VehicleKind = 2; }, true},
      {"vehicle airship", {7, 1}, [&] { Player().VehicleKind = 3; }, false},
      {"music without the audio", {9}, [] {}, false},
      {"timer2 at least", {10, 5, 0}, [&] { PartyInfo().Timer2Frames = 5 * 60 - 1; }, false},
      {"unknown kind", {11}, [] {}, false},
  };
  AddEvent(4, Script({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    System().Clear();
    Event(4).Direction = 2;
    Player().Direction = 2;
    PartyInfo().Clear();
    Heroes().ResetHeroes();
    Player().VehicleKind = 0;
    c.Arrange();
    TQorgScripter runner;
    // Both bodies hold a marker, so the trace shows the chosen one and also that the other was
    // skipped: a true branch that ran on into its else would give 1 and 2.
    runner.Start(0, Script({{12010, 0, c.Params},
                            {Marker, 1, {1}},
                            {22010, 0, {}},
                            {Marker, 1, {2}},
                            {22011, 0, {}}}));
    EXPECT_EQ(Trace(runner), std::vector<int32_t>({c.Outcome ? 1 : 2}));
  }
}

TEST_F(QGD_ScripterTest, HeroConditionKinds) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params; // kind, operand
    std::string Text;
    bool Outcome;
  };
  // Hero 3, "Alm", level 4 with 20 HP, knows skill 7, wears item 9 and is in the party.
  const std::vector<Case> cases = {
      {"in the party", {0, 0}, "", true},         {"named", {1, 0}, "Alm", true},
      {"named otherwise", {1, 0}, "Alma", false}, {"level at least", {2, 4}, "", true},
      {"level above", {2, 5}, "", false},         {"HP at least", {3, 20}, "", true},
      {"HP above", {3, 21}, "", false},           {"knows the skill", {4, 7}, "", true},
      {"lacks the skill", {4, 8}, "", false},     {"wears the item", {5, 9}, "", true},
      {"lacks the item", {5, 8}, "", false},
  };
  HeroRecords().GetByID(3)->Name = "Alm";
  TQorgPlayerItem& hero = *Heroes().GetByID(3);
  hero.Level = 4;
  hero.HP = 20;
  hero.LearnSkill(7);
  hero.Equipment[2] = 9;
  PartyInfo().AddMember(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorgScripter runner;
    // Parameter 1 names the hero, parameter 2 the kind and parameter 3 the operand; a name is
    // compared with the line's text. The lines sit at indents 2 and 3, so the branch also has to
    // work away from indent 0.
    runner.Start(0, Script({{12010, 2, {5, 3, c.Params[0], c.Params[1]}, c.Text},
                            {Marker, 3, {1}},
                            {22010, 2, {}},
                            {Marker, 3, {2}},
                            {22011, 2, {}}}));
    EXPECT_EQ(Trace(runner), std::vector<int32_t>({c.Outcome ? 1 : 2}));
  }
  PartyInfo().RemoveMember(3);
  TQorgScripter runner;
  runner.Start(0, Script({{12010, 0, {5, 3, 0}}, {Marker, 1, {1}}, {22010, 0, {}}}));
  EXPECT_EQ(Trace(runner), std::vector<int32_t>());
  // A hero the roster lacks raises its lookup message.
  runner.Start(0, Script({{12010, 0, {5, 6, 0}}}));
  EXPECT_THROW(runner.ExecuteLine(), Exception);
}

TEST_F(QGD_ScripterTest, BranchesKeepOneByteAtEachIndent) {
  System().SetSwitch(1, 1);
  TQorgScripter runner;
  // Two false branches after each other at indent 0, a true one nested at indent 1.
  runner.Start(0, Script({{12010, 0, {0, 2, 0}},
                          {22010, 0, {}},
                          {12010, 1, {0, 1, 0}},
                          {Marker, 2, {1}},
                          {22010, 1, {}},
                          {Marker, 2, {2}},
                          {22011, 1, {}},
                          {22011, 0, {}},
                          {12010, 0, {0, 1, 1}},
                          {Marker, 1, {3}},
                          {22010, 0, {}},
                          {Marker, 1, {4}},
                          {22011, 0, {}}}));
  // The path runs through the first else, the nested true body and the second else. Stopping after
  // 11 lines leaves the frame on the stack; the end line would drop it together with the bytes
  // checked next.
  EXPECT_EQ(Trace(runner, 11), std::vector<int32_t>({1, 4}));
  const TQorgScriptData& frame = runner.GetTopFrame();
  // A byte belongs to an indent, not to a branch: the second branch at indent 0 writes over the
  // first one's byte, so three branches need two bytes.
  ASSERT_EQ(frame.BranchResultCount, 2);
  EXPECT_EQ(frame.BranchResults[0], 255); // the second branch's else was entered
  EXPECT_EQ(frame.BranchResults[1], 255); // the nested branch was true
}

TEST_F(QGD_ScripterTest, ElseAfterAnEnteredChoiceFindsNoMatch) {
  TQorgScripter runner;
  runner.Start(0, Script({{22010, 0, {}}, {Marker, 1, {1}}, {22011, 0, {}}, {Marker, 0, {2}}}));
  // A byte of 255 matches no case and no else. The else line therefore skips to the end of the
  // branch, and marker 1 is passed over.
  ASSERT_TRUE(runner.WriteBranchResult(1, 0, 255));
  EXPECT_EQ(Trace(runner), std::vector<int32_t>({2}));
  // The trace has run the script to its end, so no frame is left: writing reports failure and
  // reading gives -1 instead of touching a frame that is gone.
  EXPECT_FALSE(runner.WriteBranchResult(2, 0, 1));
  EXPECT_EQ(runner.ReadBranchResult(1, 3), -1);
}

TEST_F(QGD_ScripterTest, BranchAtAHugeIndentKeepsNoByte) {
  System().SetSwitch(1, 1);
  TQorgScripter runner;
  // One byte per indent would mean about a gigabyte for this line, so a huge indent gets no
  // storage. The true body still runs, and the else, finding no byte, is skipped.
  runner.Start(0, Script({{12010, 1 << 30, {0, 1, 0}},
                          {Marker, 0, {1}},
                          {22010, 1 << 30, {}},
                          {Marker, 0, {2}},
                          {22011, 1 << 30, {}}}));
  EXPECT_EQ(Trace(runner, 4), std::vector<int32_t>({1}));
  EXPECT_EQ(runner.GetTopFrame().BranchResultCount, 0);
}

TEST_F(QGD_ScripterTest, LabelsJumpAcrossIndents) {
  TQorgScripter runner;
  // The label is found although it stands at another indent. Label 9 does not exist, so that jump
  // falls through to the next line and marker 3 is reached.
  runner.Start(0, Script({{12120, 0, {2}},
                          {Marker, 0, {1}},
                          {12110, 1, {2}},
                          {Marker, 0, {2}},
                          {12120, 0, {9}},
                          {Marker, 0, {3}}}));
  EXPECT_EQ(Trace(runner), std::vector<int32_t>({2, 3}));
}

TEST_F(QGD_ScripterTest, JumpsLandOnTheFirstLabelAndFollowLinesThatChange) {
  TQorgScripter runner;
  // Label 5 twice: both jumps land after the first one, the backward jump included.
  runner.Start(0, Script({{12120, 0, {5}},
                          {Marker, 0, {1}},
                          {12110, 0, {5}},
                          {Marker, 0, {2}},
                          {12010, 0, {1, 1, 0, 1, 1}},
                          {12120, 1, {7}},
                          {22011, 0, {}},
                          {12110, 0, {5}},
                          {Marker, 0, {3}},
                          {10220, 0, {0, 1, 1, 1, 0, 1}},
                          {12120, 0, {5}},
                          {12110, 0, {7}},
                          {Marker, 0, {4}}}));
  // On the first pass variable 1 is 0, so the jump to label 7 is skipped, the variable becomes 1
  // and the last jump goes back behind the first label 5. On the second pass the branch holds and
  // label 7 leads to marker 4. Twelve lines stop short of the end line, which keeps the frame for
  // the next part.
  EXPECT_EQ(Trace(runner, 12), std::vector<int32_t>({2, 3, 2, 4}));
  // The frame's lines replaced before its end line: the labels are where the new lines have
  // them.
  ASSERT_TRUE(runner.IsRunning());
  TQorgScriptData& frame = runner.GetTopFrame();
  frame.Lines.Assign(Script(
      {{12120, 0, {5}}, {Marker, 0, {1}}, {Marker, 0, {6}}, {12110, 0, {5}}, {Marker, 0, {5}}}));
  // The new lines start over from the top; their label 5 is at index 3, behind markers 1 and 6,
  // which the jump has to pass.
  frame.LineIndex = 0;
  EXPECT_EQ(Trace(runner), std::vector<int32_t>({5}));
}

TEST_F(QGD_ScripterTest, SkipsAndLoopEndsFindTheirLineOfTheSameIndent) {
  TQorgScripter runner;
  // Two loops of indent 0: the second one's end goes back to it, not to the first. A false
  // branch skips a loop of a deeper indent to its own end line.
  runner.Start(0, Script({{12210, 0, {}},   {Marker, 1, {1}},
                          {12220, 1, {}},   {22210, 0, {}},
                          {12210, 0, {}},   {12010, 1, {1, 2, 0, 2, 4}},
                          {12210, 2, {}},   {12010, 3, {0, 1, 0}},
                          {Marker, 4, {9}}, {12210, 4, {}},
                          {22210, 4, {}},   {22011, 3, {}},
                          {Marker, 3, {2}}, {12220, 3, {}},
                          {22210, 2, {}},   {10220, 2, {0, 2, 2, 1, 0, 1}},
                          {22010, 1, {}},   {12220, 2, {}},
                          {22011, 1, {}},   {22210, 0, {}},
                          {Marker, 0, {3}}}));
  // Variable 2 counts the passes of the second loop. At 0 and 1 the branch holds and marker 2 is
  // seen; at 2 the else breaks out. Marker 9 stays unseen because switch 1 is off, and a second
  // marker 1 would mean that the wrong loop was repeated.
  EXPECT_EQ(Trace(runner, 200), std::vector<int32_t>({1, 2, 2, 3}));
  EXPECT_EQ(System().GetVariable(2), 2);
}

TEST_F(QGD_ScripterTest, LoopEndGoesBackAndBreakLeavesAfterTheNextLoopEnd) {
  TQorgScripter runner;
  // Loop: branch on variable 2 < 3 adds one; else breaks.
  runner.Start(0, Script({{12210, 0, {}},
                          {12010, 1, {1, 2, 0, 3, 4}},
                          {Marker, 2, {1}},
                          {22010, 1, {}},
                          {12220, 2, {}},
                          {22011, 1, {}},
                          {22210, 0, {}},
                          {Marker, 0, {2}}}));
  std::vector<int32_t> seen;
  // Trace is not used here because the test itself raises variable 2 at a marker; the script has
  // no line for it. The values 0, 1 and 2 pass the test for less than 3, and 3 takes the else with
  // the break.
  for (int n = 0; n < 100 && runner.IsRunning(); ++n) {
    TQorgScriptData& frame = runner.GetTopFrame();
    const TQorEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex);
    if (line->Code == Marker) {
      seen.push_back(line->GetParam(0));
      System().SetVariable(2, System().GetVariable(2) + 1);
    }
    runner.ExecuteLine();
  }
  EXPECT_EQ(seen, std::vector<int32_t>({1, 1, 1, 2}));
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, LoopEndWithoutLoopAndBreakWithoutLoopEnd) {
  TQorgScripter runner;
  runner.Start(0, Script({{22210, 0, {}}, {Marker, 0, {1}}, {12220, 0, {}}, {Marker, 0, {2}}}));
  // The loop end without a loop is passed over and marker 1 follows. The break finds no loop end
  // after it, so marker 2 is skipped on the way to the end line.
  EXPECT_EQ(Trace(runner, 3), std::vector<int32_t>({1}));
  // The break stops on the end line, which then ends the frame.
  ASSERT_TRUE(runner.IsRunning());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 4);
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, CommentSkipsItsContinuationLines) {
  TQorgScripter runner;
  runner.Start(0, Script({{12410, 0, {}}, {22410, 0, {}}, {22410, 0, {}}, {Marker, 0, {1}}}));
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 3);
}

TEST_F(QGD_ScripterTest, CallsPushFramesAndReturnAfterTheCall) {
  AddCommonEvent(2, Script({{Marker, 0, {20}}}));
  TQorgEventItem& event = AddEvent(7, Script({{Marker, 0, {70}}}));
  AddPage(7, 3, Script({{Marker, 0, {73}}, {12320, 0, {}}}));
  AddEvent(8, Script({}));
  System().SetVariable(5, 7);
  System().SetVariable(6, 3);
  TQorgScripter runner;
  // Kind 0 calls a common event, kind 1 a page of an event, and kind 2 reads the event and the
  // page from variables, here 7 and 3. Code 10005 stands for the frame's own event, which is 7
  // because the runner was started for it.
  runner.Start(7, Script({{1005, 0, {2}},
                          {12330, 0, {0, 2}},
                          {12330, 0, {1, 10005, 1}},
                          {12330, 0, {2, 5, 6}},
                          {Marker, 0, {1}}}));
  EXPECT_EQ(Trace(runner), std::vector<int32_t>({20, 20, 70, 73, 1}));
  EXPECT_FALSE(event.Active); // erased by the called page, whose owner is event 7
  EXPECT_TRUE(Event(8).Active);
}

TEST_F(QGD_ScripterTest, CalledFrameOwnerAndStartedByKey) {
  AddEvent(7, Script({{12010, 0, {8}}, {Marker, 1, {1}}}));
  TQorgScripter runner;
  runner.Start(0, Script({{12330, 0, {1, 7, 1}}}));
  // The caller is marked as started by key, but a frame made by a call starts with the mark at 0.
  // Condition kind 8 in the called page is therefore false and marker 1 is not reached.
  runner.GetTopFrame().StartedByKey = 1;
  ASSERT_TRUE(runner.ExecuteLine());
  ASSERT_EQ(runner.CallStack.GetCount(), 2);
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 7);
  EXPECT_EQ(runner.GetTopFrame().StartedByKey, 0);
  EXPECT_TRUE(Trace(runner).empty());
}

TEST_F(QGD_ScripterTest, MissingTargetsRaiseLookupMessages) {
  AddEvent(7, Script({}));
  struct Case {
    const char* Name;
    TLineSpec Line;
    int Message;
  };
  const std::vector<Case> cases = {
      {"common event", {12330, 0, {0, 9}}, SCommonEventNotFound},
      {"called common event", {1005, 0, {9}}, SCommonEventNotFound},
      {"event", {12330, 0, {1, 8, 1}}, SEventNotFound},
      {"page", {12330, 0, {1, 7, 2}}, SEventPageNotFound},
      {"page 0", {12330, 0, {1, 7, 0}}, SEventPageNotFound},
      {"own event of a common frame", {12330, 0, {1, 10005, 1}}, SEventNotFound},
      {"event in variables", {12330, 0, {2, 3, 4}}, SEventNotFound},
      {"direction of an event", {12010, 0, {6, 8, 2}}, SEventNotFound},
      {"direction of the own event", {12010, 0, {6, 10005, 2}}, SEventNotFound},
  };
  // The variables name event 8, page 1. Event 8 is not on the map, while event 7 has page 1 alone,
  // so pages 2 and 0 fail in the page lookup and not in the event lookup.
  System().SetVariable(3, 8);
  System().SetVariable(4, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQorgScripter runner;
    runner.Start(0, Script({c.Line}));
    EXPECT_TRUE(RaisesError([&] { runner.ExecuteLine(); }, LoadResString(c.Message)));
  }
}

TEST_F(QGD_ScripterTest, AFrameWhoseEventIsGoneRaisesTheEventLookup) {
  // A script that names an event the map no longer has: erasing, ending and the parallel
  // runner's owner check each look the event up.
  struct Case {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<Case> cases = {
      {"erase",
       [] {
         TQorgScripter runner;
         runner.Start(6, Script({{12320, 0, {}}}));
         runner.ExecuteLine();
       }},
      {"end",
       [] {
         TQorgScripter runner;
         // Even an empty script looks up its owner, because the end line has to release the event
         // it was started for.
         runner.Start(6, Script({}));
         runner.ExecuteLine();
       }},
      {"parallel owner",
       [] {
         TQorgRegularScripter runner;
         runner.Start(6, Script({{Marker, 0, {1}}}));
         runner.Update();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(RaisesError(c.Run, LoadResString(SEventNotFound)));
  }
}

TEST_F(QGD_ScripterTest, MissingOwnersRaiseNamingTheirLink) {
  struct Case {
    const char* Name;
    std::function<void()> Remove;
    std::vector<TLineSpec> Lines; // none: the idle interpreter starts events
    std::string Message;
  };
  const auto noMap = [] { QorgMap = nullptr; };
  const std::vector<Case> cases = {
      {"starting events without the map", noMap, {}, "QorgMap is not installed."},
      {"waiting for moves without the map", noMap, {{11340, 0, {}}}, "QorgMap is not installed."},
      {"erasing without the map", noMap, {{12320, 0, {}}}, "QorgMap is not installed."},
      {"starting events without the common events",
       [] { QorgCommonEvent = nullptr; },
       {},
       "QorgCommonEvent is not installed."},
      {"calling a common event without the database's",
       [] { DBCommonEvent = nullptr; },
       {{1005, 0, {1}}},
       "DBCommonEvent is not installed."},
      {"without the message pool",
       [] { QorMessagePool = nullptr; },
       {},
       "QorMessagePool is not installed."},
      {"without the battle scene, which says whether monsters may act",
       [] { BattleServices = nullptr; },
       {},
       "BattleServices is not installed."},
      {"a wait for the airship without it",
       [] { QorgAirship = nullptr; },
       {{11340, 0, {}}},
       "QorgAirship is not installed."},
  };
  AddCommonEvent(1, Script({}));
  TQorgMap& map = Map();
  TQorgCommonEvent& commonEvents = CommonEvents();
  TQorCommonEvent& dbCommon = DbCommon();
  TQorMessagePool& pool = Pool();
  TQorgShip& airship = *QorgAirship;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Remove();
    TQorgScripter runner;
    // A runner without lines is idle, and UpdateForeground then looks for events to start; with
    // lines it gets as far as the command or the wait it sets.
    if (!c.Lines.empty()) runner.Start(1, Script(c.Lines));
    EXPECT_TRUE(RaisesError([&] { runner.UpdateForeground(); }, c.Message));
    QorgMap = &map;
    QorgCommonEvent = &commonEvents;
    DBCommonEvent = &dbCommon;
    QorMessagePool = &pool;
    BattleServices = &MapBattle;
    QorgAirship = &airship;
  }
}

TEST_F(QGD_ScripterTest, CallDepthLimit) {
  // A common event that calls itself.
  AddCommonEvent(1, Script({{1005, 0, {1}}}));
  TQorgScripter runner;
  runner.Start(0, DbCommon().GetByID(1)->Script);
  while (runner.CallStack.GetCount() < 1001) ASSERT_TRUE(runner.ExecuteLine());
  // The first frame and 1000 nested calls fit. The next call raises before a frame is added, so
  // the stack still holds 1001 afterwards.
  EXPECT_EQ(runner.CallStack.GetCount(), 1001);
  EXPECT_TRUE(RaisesError([&] { runner.ExecuteLine(); }, "Event call stack overflow."));
  EXPECT_EQ(runner.CallStack.GetCount(), 1001);
}

TEST_F(QGD_ScripterTest, EndScriptOfAnEventFrameRestoresTheEventAndClearsWaits) {
  // The event was started: paused, and facing the player while it keeps walking down.
  TQorgEventItem& event = AddEvent(4, Script({}));
  auto start = [&] {
    event.Paused = 1;
    event.Direction = 2;
    event.Facing = 3;
  };
  start();
  TQorgScripter runner;
  runner.Start(4, Script({{12310, 0, {}}, {Marker, 0, {1}}}));
  runner.KeyTiming = runner.WaitingForMessage = runner.EndOnEscape = 1;
  runner.KeyTimingFrames = 9;
  // The result is true, so the end command itself ran; ending after an escape would have returned
  // false.
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_EQ(event.Paused, 0);
  EXPECT_EQ(event.Facing, 2);
  EXPECT_EQ(runner.KeyTiming, 0);
  EXPECT_EQ(runner.WaitingForMessage, 0);
  EXPECT_EQ(runner.KeyTimingFrames, 0);
  // A called frame of the event ends without touching the event.
  start();
  runner.Start(4, Script({{12330, 0, {1, 4, 1}}}));
  // The first call pushes the page's frame and the second runs its end line. The outer frame still
  // belongs to the event, so releasing it here would unpause it in the middle of its script.
  ASSERT_TRUE(runner.ExecuteLine());
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(runner.CallStack.GetCount(), 1);
  EXPECT_EQ(event.Paused, 1);
  EXPECT_EQ(event.Facing, 3);
}

// The first line stands for the battle line; its byte holds how that battle ended. The last
// battle's result may be another battle's, called before the runner went on.
TEST_F(QGD_ScripterTest, EndOnEscapeEndsTheScriptAfterAnEscape) {
  TQorgScripter runner;
  for (const int32_t lastResult : {1, 0}) {
    SCOPED_TRACE(lastResult);
    runner.Start(0, Script({{Marker, 0, {1}}, {Marker, 0, {2}}}));
    ASSERT_TRUE(runner.ExecuteLine());
    runner.EndOnEscape = 1;
    // Byte 1 at the battle line's indent means escaped and ends the script before marker 2 runs.
    // BattleSetup.Result is tried with both values to show that it has no say.
    ASSERT_TRUE(runner.WriteBranchResult(1, 0, 1));
    BattleSetup.Result = lastResult;
    EXPECT_FALSE(runner.ExecuteLine());
    EXPECT_FALSE(runner.IsRunning());
  }

  for (const int32_t lastResult : {0, 1}) {
    SCOPED_TRACE(lastResult);
    runner.Start(0, Script({{Marker, 0, {1}}, {Marker, 0, {2}}}));
    ASSERT_TRUE(runner.ExecuteLine());
    runner.EndOnEscape = 1;
    // With byte 0 the script goes on: the flag is used up, and the same call runs the next line,
    // which brings LineIndex to 2.
    ASSERT_TRUE(runner.WriteBranchResult(1, 0, 0));
    BattleSetup.Result = lastResult;
    EXPECT_TRUE(runner.ExecuteLine());
    EXPECT_EQ(runner.EndOnEscape, 0);
    EXPECT_EQ(runner.GetTopFrame().LineIndex, 2);
  }
}

TEST_F(QGD_ScripterTest, InnPaymentAfterTheWindowHasGone) {
  // The window's choice handle refers to the runner, the frame id 1 and the indent 0, so the
  // runner lives in a shared pointer here instead of on the stack.
  auto runner = std::make_shared<TQorgScripter>();
  runner->Start(0, Script({{Marker, 0, {1}}}));
  ASSERT_TRUE(runner->WriteBranchResult(1, 0, 0));
  Window().PriceCheck = true;
  Window().Price = 30;
  Window().ChoiceResult = TBranchResultHandle{runner, 1, 0};
  PartyInfo().Gold = 100;
  ShowWindow();
  EXPECT_FALSE(runner->ExecuteLine());
  HideWindow();
  // The payment is made in the first call that the window no longer holds up: 100 - 30 leaves 70,
  // the check is cleared so that the price is not taken twice, and the scene is told of the inn.
  EXPECT_TRUE(runner->ExecuteLine());
  EXPECT_FALSE(Window().PriceCheck);
  EXPECT_EQ(PartyInfo().Gold, 70);
  EXPECT_EQ(Field.Log, std::vector<std::string>({"inn"}));
}

TEST_F(QGD_ScripterTest, WaitsForMovesOfEveryCharacterOnTheMap) {
  // Which characters the map counts (the vehicles among them) is the map's own affair.
  TQorgEventItem& event = AddEvent(2, Script({}));
  struct Case {
    const char* Name;
    TQorgCharacter& Walker;
    uint8_t Active, Done;
    bool Waits;
  };
  // A character holds the wait up while its route is active and not done. The walkers are
  // references to the live objects, so a case changes the real event or player.
  const std::vector<Case> cases = {
      {"event on its route", event, 1, 0, true},      {"event's route done", event, 1, 1, false},
      {"event without a route", event, 0, 0, false},  {"player on its route", Player(), 1, 0, true},
      {"player's route done", Player(), 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Walker.ForcedRouteActive = c.Active;
    c.Walker.ForcedRouteDone = c.Done;
    TQorgScripter runner;
    runner.Start(0, Script({{Marker, 0, {1}}}));
    runner.WaitingForMoves = 1;
    EXPECT_EQ(runner.ExecuteLine(), !c.Waits);
    EXPECT_EQ(runner.WaitingForMoves, c.Waits ? 1 : 0);
    c.Walker.ForcedRouteActive = c.Walker.ForcedRouteDone = 0;
  }
}

// The three runners, one line each, with what their kind does: a transfer at once (or at the
// end of the field frame), a call of another scene that waits for the field, a wait for moves.
struct TRunnerKind {
  const char* Name;
  std::function<std::unique_ptr<TQorgBaseScripter>()> Make;
  bool TransfersAtOnce, CallsWaitForTheField, WaitsForMoves;
};
const TRunnerKind RunnerKinds[] = {
    {"foreground", [] { return std::make_unique<TQorgScripter>(); }, true, true, true},
    {"parallel", [] { return std::make_unique<TQorgRegularScripter>(); }, false, true, true},
    {"battle", [] { return std::make_unique<TQorgBattleScripter>(); }, false, false, false},
};

TEST_F(QGD_ScripterTest, ARunnerTransfersAtOnceOrAtTheEndOfTheFieldFrameByItsKind) {
  for (const TRunnerKind& kind : RunnerKinds) {
    SCOPED_TRACE(kind.Name);
    Field.Log.clear();
    const std::unique_ptr<TQorgBaseScripter> runner = kind.Make();
    runner->Start(0, Script({{10810, 0, {1, 4, 5}}}));
    ASSERT_TRUE(runner->ExecuteLine());
    // The line has three parameters, and the missing fourth reaches the scene as 0. All three
    // kinds ask for the transfer; the foreground runner alone also carries it out at once.
    std::vector<std::string> asked = {"transfer 1 4 5 0"};
    if (kind.TransfersAtOnce) asked.push_back("perform");
    EXPECT_EQ(Field.Log, asked);
    EXPECT_EQ(runner->TransfersAtOnce(), kind.TransfersAtOnce);
  }
}

TEST_F(QGD_ScripterTest, ARunnersCallOfASceneWaitsForTheFieldByItsKind) {
  // A battle has been called in this frame; the menu command comes next.
  System().Scene = scBattle;
  for (const TRunnerKind& kind : RunnerKinds) {
    SCOPED_TRACE(kind.Name);
    const std::unique_ptr<TQorgBaseScripter> runner = kind.Make();
    runner->Start(0, Script({{11950, 0, {}}, {Marker, 0, {1}}}));
    // Foreground and parallel runners stay on the line and try again later, while the battle
    // runner passes it. In neither case is the menu opened.
    EXPECT_EQ(runner->ExecuteLine(), !kind.CallsWaitForTheField);
    EXPECT_EQ(runner->GetTopFrame().LineIndex, kind.CallsWaitForTheField ? 0 : 1);
    EXPECT_EQ(System().Scene, scBattle) << "no menu called off the field";
    EXPECT_EQ(runner->CallsWaitForTheField(), kind.CallsWaitForTheField);
  }
}

TEST_F(QGD_ScripterTest, ARunnerWaitsForMovesByItsKind) {
  Player().ForcedRouteActive = 1;
  for (const TRunnerKind& kind : RunnerKinds) {
    SCOPED_TRACE(kind.Name);
    const std::unique_ptr<TQorgBaseScripter> runner = kind.Make();
    runner->Start(0, Script({{11340, 0, {}}, {Marker, 0, {1}}}));
    // The wait command itself succeeds for all three kinds and at most sets the flag; the stop
    // shows at the line after it. The battle runner does not set the flag, so a route on the map
    // cannot hold it up.
    ASSERT_TRUE(runner->ExecuteLine());
    EXPECT_EQ(runner->WaitingForMoves, kind.WaitsForMoves ? 1 : 0);
    EXPECT_EQ(runner->ExecuteLine(), !kind.WaitsForMoves) << "the line after it";
    EXPECT_EQ(runner->WaitsForMoves(), kind.WaitsForMoves);
  }
  Player().ForcedRouteActive = 0;
}

TEST_F(QGD_ScripterTest, WaitsForAKey) {
  TQorgScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}}));
  runner.WaitingForKey = 1;
  EXPECT_FALSE(runner.ExecuteLine());
  Press({ibDecision});
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(runner.WaitingForKey, 0);
}

TEST_F(QGD_ScripterTest, KeyInputStoresTheCodeAndTheTime) {
  TQorgScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}}));
  runner.KeyInputWaiting = 1;
  runner.KeyVariable = 3;
  runner.KeyCancel = 1;
  runner.KeyTiming = 1;
  runner.KeyTimingVariable = 4;
  runner.KeyTimingFrames = 17;
  // A sign that shows page 2 while variable 3 reads 0, once the pages are refreshed.
  System().SetVariable(3, 9);
  AddEvent(5, Script({}));
  // Page 2 asks for variable 3 to equal 0. As it starts at 9, the sign changes when the waiting
  // runner stores 0 for no key and refreshes the pages.
  TQorEventCondition& noKey = AddPage(5, 2, Script({})).Condition;
  noKey.Flags = TQorEventCondition::VariableFlag;
  noKey.Variable = 3;
  noKey.Value = 0;
  noKey.Comparison = 0;
  ASSERT_EQ(Event(5).GetPageId(), 1);
  EXPECT_FALSE(runner.ExecuteLine());
  EXPECT_EQ(Event(5).GetPageId(), 2);
  Press({ibCancel});
  ShowWindow();
  EXPECT_FALSE(runner.ExecuteLine()); // not while the message window shows
  HideWindow();
  // No frame has passed since the press, so the key still counts as new once the window is gone.
  // Cancel is stored as code 6.
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(System().GetVariable(3), 6);
  EXPECT_EQ(System().GetVariable(4), 2);
  EXPECT_EQ(runner.KeyInputWaiting, 0);
}

TEST_F(QGD_ScripterTest, KeyCodeGroupsLaterWins) {
  TQorgScripter runner;
  struct Case {
    const char* Name;
    std::function<void()> Enable;
    TInputButtons Buttons;
    bool Pressed;
    int32_t Code;
  };
  // Groups are checked in a fixed order and a later hit replaces an earlier one. Decision gives 5
  // over down, shift gives 7 over a symbol, and the single direction left gives 2 over shift.
  // Digits give 10 plus the digit, and the highest wins, so 2 and 7 together give 17. A key whose
  // group is off gives 0.
  const std::vector<Case> cases = {
      {"directions pressed, up wins",
       [&] { runner.KeyDirections = 1; },
       {ibDown, ibUp, ibLeft},
       true,
       4},
      {"decision over directions",
       [&] { runner.KeyDirections = runner.KeyDecision = 1; },
       {ibDown, ibDecision},
       true,
       5},
      {"highest digit", [&] { runner.KeyDigits = 1; }, {ibDigit2, ibDigit7}, true, 17},
      {"symbols, decimal wins", [&] { runner.KeySymbols = 1; }, {ibAdd, ibDecimal}, true, 24},
      {"shift over symbols",
       [&] { runner.KeySymbols = runner.KeyShift = 1; },
       {ibSubtract, ibShift},
       true,
       7},
      {"single directions last",
       [&] { runner.KeyShift = runner.KeyLeft = 1; },
       {ibShift, ibLeft},
       true,
       2},
      {"disabled group", [&] { runner.KeyDecision = 1; }, {ibCancel}, true, 0},
      {"held form", [&] { runner.KeyDecision = 1; }, {ibDecision}, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    runner.Clear();
    c.Enable();
    if (c.Pressed)
      Press(c.Buttons);
    else
      Hold(c.Buttons);
    // Held keys are no new press; the held form sees the pressed keys as well.
    EXPECT_EQ(runner.GetKeyCode(c.Pressed), c.Code);
    SetButtons(c.Buttons, false);
  }
  runner.Clear();
  runner.KeyDirections = 1;
  Hold({ibRight});
  EXPECT_EQ(runner.GetKeyCode(false), 3);
  SetButtons({ibRight}, false);
  EXPECT_EQ(runner.GetKeyCode(false), 0);
}

TEST_F(QGD_ScripterTest, GatesByMessageWindowState) {
  struct Case {
    bool Visible;
    int CloseStep;
    bool KeptOpen;
    bool Message, Window;
  };
  // The columns are visible, close step, kept open and the two gates. A hidden window opens both.
  // While it is visible the window gate stays shut, and the message gate opens just for a window
  // that is closing and kept open.
  for (const Case& c : std::vector<Case>{{false, 0, false, true, true},
                                         {true, 0, true, false, false},
                                         {true, 3, false, false, false},
                                         {true, 3, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.Visible << c.CloseStep << c.KeptOpen);
    Window().WindowSheet.SetSize(c.Visible ? 32 : 0, c.Visible ? 32 : 0);
    Window().CloseStep = c.CloseStep;
    Window().KeptOpen = c.KeptOpen;
    EXPECT_EQ(TQorgBaseScripter::IsGateOpen(cgMessage), c.Message);
    EXPECT_EQ(TQorgBaseScripter::IsGateOpen(cgWindow), c.Window);
    EXPECT_TRUE(TQorgBaseScripter::IsGateOpen(cgNone));
  }
}

TEST_F(QGD_ScripterTest, ForegroundLineLimitContinuesNextFrame) {
  AddEvent(1, Script({{12210, 0, {}}, {Marker, 1, {1}}, {Marker, 1, {2}}, {22210, 0, {}}}))
      .Starting = 1;
  TQorgScripter runner;
  // After n lines the loop stands at line (n - 1) mod 3 + 1.
  runner.UpdateForeground();
  ASSERT_TRUE(runner.IsRunning());
  // The loop has no wait, so the line limit is what ends the frame. Index 1 means that the limit
  // leaves 1 when divided by 3. Twice the limit then leaves 2, so index 2 in the next frame shows
  // that the script went on from where it stood.
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 1);
  runner.UpdateForeground();
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 2);
}

TEST_F(QGD_ScripterTest, ForegroundStartsCommonEventThenMapEventAbove) {
  // Common event 3 is the first ready to start on its own: 1 is only called, 2 waits for its
  // switch, 4 comes later in the list.
  using TCommon = TQorCommonEventItem;
  AddCommonEvent(1, Script({{Marker, 0, {1}}}));
  TCommon& switched = AddCommonEvent(2, Script({{Marker, 0, {2}}}), TCommon::TriggerAutoStart);
  switched.SwitchCondition = 1;
  switched.SwitchId = 9;
  AddCommonEvent(3, Script({{Marker, 0, {3}}}), TCommon::TriggerAutoStart);
  AddCommonEvent(4, Script({{Marker, 0, {4}}}), TCommon::TriggerAutoStart);
  AddEvent(1, Script({{Marker, 0, {1}}})).Starting = 1;
  Event(1).Active = 0; // erased while starting: skipped
  AddEvent(2, Script({{12010, 0, {8}}, {11410, 1, {}}})).Starting = 1;
  Event(2).StartedByKey = 1;
  AddEvent(5, Script({})).Starting = 1;
  // Stop the frame at once: the vehicle check comes after the starts.
  Player().Boarding = 1;
  TQorgScripter runner;
  runner.UpdateForeground();
  // One idle frame starts at most one common event and one map event. The map event lies on top
  // and runs first; the common event, with owner 0, follows when it has ended.
  ASSERT_EQ(runner.CallStack.GetCount(), 2);
  EXPECT_EQ(runner.CallStack.GetItem(0)->OwnerEventId, 0);
  EXPECT_EQ(runner.CallStack.GetItem(0)->Lines.GetLine(0)->GetParam(0), 3);
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 2);
  EXPECT_EQ(runner.GetTopFrame().StartedByKey, 1);
  EXPECT_EQ(runner.GetTopFrame().Lines.GetLine(1)->Code, 11410);
  EXPECT_EQ(Event(1).Starting, 0);
  EXPECT_EQ(Event(2).Starting, 0);
  EXPECT_EQ(Event(5).Starting, 1); // waits for the next idle frame
}

TEST_F(QGD_ScripterTest, ForegroundStartsTheScriptOfThePageTheEventShows) {
  AddEvent(3, Script({{Marker, 0, {1}}}));
  TQorEventCondition& on = AddPage(3, 2, Script({{Marker, 0, {2}}})).Condition;
  on.Flags = TQorEventCondition::SwitchAFlag;
  on.SwitchA = 4;
  System().SetSwitch(4, 1);
  Event(3).RefreshPage();
  ASSERT_EQ(Event(3).GetPageId(), 2);
  Event(3).Starting = 1;
  TQorgScripter runner;
  // Boarding stops the runner after it has pushed the frame and before it runs a line, so the
  // marker is still at hand.
  Player().Boarding = 1;
  runner.UpdateForeground();
  ASSERT_TRUE(runner.IsRunning());
  EXPECT_EQ(runner.GetTopFrame().Lines.GetLine(0)->GetParam(0), 2);
}

TEST_F(QGD_ScripterTest, ForegroundStopsWhenMonstersMayNotActOrTheWindowShows) {
  AddEvent(1, Script({{Marker, 0, {1}}})).Starting = 1;
  TQorgScripter runner;
  {
    // The fake takes the place of the fixture's battle services for this block. While monsters may
    // not act, the waiting event is not even started.
    TFakeBattleServices fleeing;
    fleeing.MayAct = false;
    runner.UpdateForeground();
    EXPECT_FALSE(runner.IsRunning());
  }
  ShowWindow();
  runner.UpdateForeground();
  ASSERT_TRUE(runner.IsRunning());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0);
  Window().CloseStep = 2; // closing: lines run again
  runner.UpdateForeground();
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, ForegroundWaitCountsDownFrames) {
  TQorgScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}}));
  // Two frames count the wait down from 2 to 0 without running a line, and the third runs the
  // script to its end.
  runner.WaitCount = 2;
  runner.UpdateForeground();
  runner.UpdateForeground();
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0);
  runner.UpdateForeground();
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, ForegroundStopsWhenTheSceneChanges) {
  TQorgScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}, {Marker, 0, {2}}}));
  System().Scene = scMenu;
  runner.UpdateForeground();
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 1);
}

TEST_F(QGD_ScripterTest, F10InTestPlayEndsOneFramePerFrame) {
  AddCommonEvent(1, Script({{Marker, 0, {1}}}));
  TQorgScripter runner;
  runner.Start(0, Script({{1005, 0, {1}}}));
  ASSERT_TRUE(runner.ExecuteLine());
  ASSERT_EQ(runner.CallStack.GetCount(), 2);
  IsTestPlay = true;
  Platform().Keys().SetDown(VK_F10, true);
  Player().ForcedRouteActive = 1;
  runner.UpdateForeground();
  EXPECT_EQ(runner.CallStack.GetCount(), 1);
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 1); // no line ran
  EXPECT_EQ(Player().ForcedRouteActive, 0);
  runner.UpdateForeground();
  EXPECT_FALSE(runner.IsRunning());
  IsTestPlay = false;
  runner.Start(0, Script({{Marker, 0, {1}}}));
  runner.UpdateForeground(); // outside test play F10 means nothing
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(QGD_ScripterTest, ForegroundMovesPoolLinesIntoAMessage) {
  Pool().Add("");
  Pool().Add("one");
  Pool().Add("two");
  Pool().Add("");
  Pool().Add("three");
  TQorgScripter runner;
  System().MessageActive = 1;
  runner.UpdateForeground();
  // Blank lines separate messages. The leading one is dropped, "one" and "two" form the message,
  // the next blank ends it and is used up, and "three" stays for a later message.
  EXPECT_EQ(Window().Lines, std::vector<std::string>({"one", "two"}));
  EXPECT_EQ(Pool().GetCount(), 1);
  EXPECT_EQ(runner.WaitingForMessage, 1);
  EXPECT_EQ(System().MessageActive, 0);
}

TEST_F(QGD_ScripterTest, ParallelScriptRestartsAndRunsOncePerFrame) {
  TQorgRegularScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}, {12310, 0, {}}, {Marker, 0, {2}}}));
  runner.WaitCount = 0;
  runner.Update();
  ASSERT_TRUE(runner.IsRunning());
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0);
  // Its waits survive the restart.
  runner.KeyTiming = 1;
  runner.KeyTimingFrames = 5;
  // The foreground runner clears these fields when a script ends. Here the script starts over, so
  // a key timing in progress goes on.
  runner.EndScript();
  EXPECT_EQ(runner.KeyTiming, 1);
  EXPECT_EQ(runner.KeyTimingFrames, 5);
}

TEST_F(QGD_ScripterTest, ParallelRunnerEndsCalledFramesAndStopsForErasedOwner) {
  AddCommonEvent(1, Script({{12320, 0, {}}}));
  AddEvent(6, Script({}));
  TQorgRegularScripter runner;
  runner.Start(6, Script({{12320, 0, {}}, {Marker, 0, {1}}}));
  runner.Update();
  EXPECT_EQ(Event(6).Active, 0);
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 1);
  // A called frame ends the normal way and returns to the caller.
  runner.Start(0, Script({{1005, 0, {1}}, {Marker, 0, {1}}}));
  // The called event runs in a frame with owner 0, so its erase command has no event to remove and
  // its end line leads back to the caller.
  runner.Update();
  EXPECT_EQ(runner.CallStack.GetCount(), 1);
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0); // restarted once, then stopped
}

TEST_F(QGD_ScripterTest, ParallelRunnerWaitsForItsMessage) {
  TQorgRegularScripter runner;
  runner.Start(0, Script({{Marker, 0, {1}}, {1006, 0, {}}}));
  runner.WaitingForMessage = 1;
  ShowWindow();
  runner.Update();
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0);
  HideWindow();
  runner.Update();
  EXPECT_EQ(runner.WaitingForMessage, 0);
  EXPECT_EQ(runner.GetTopFrame().LineIndex, 0); // ran through once and restarted
}

TEST_F(QGD_ScripterTest, HeroCommandTargets) {
  TQorgScripter runner;
  std::vector<int32_t> heroes;
  auto each = [&](int32_t id) { heroes.push_back(id); };
  auto line = Script({{10410, 0, {0}}, {10410, 0, {1, 4}}, {10410, 0, {2, 9}}});
  // Target kind 0 is the whole party, 1 a hero id and 2 the variable that holds one.
  runner.ExecuteHeroCommand(*line.GetLine(0), each); // empty party: nothing
  PartyInfo().AddMember(2);
  PartyInfo().AddMember(3);
  runner.ExecuteHeroCommand(*line.GetLine(0), each);
  PartyInfo().Clear();
  runner.ExecuteHeroCommand(*line.GetLine(1), each); // a single hero even with no party
  System().SetVariable(9, 5);
  runner.ExecuteHeroCommand(*line.GetLine(2), each);
  EXPECT_EQ(heroes, std::vector<int32_t>({2, 3, 4, 5}));
  // Four calls have been made but three checks asked for: the one on the empty party reached no
  // hero and asked nothing.
  EXPECT_EQ(Field.Log, std::vector<std::string>(3, "game over?"));
  System().SetVariable(9, 6);
  EXPECT_THROW(runner.ExecuteHeroCommand(*line.GetLine(2), each), Exception);
}

TEST_F(QGD_ScripterTest, HeroCommandWithAnUnknownTargetKindDoesNothing) {
  TQorgScripter runner;
  PartyInfo().AddMember(2);
  PartyInfo().AddMember(3);
  int calls = 0;
  for (int32_t kind : {3, -1}) {
    auto line = Script({{10410, 0, {kind, 2}}});
    runner.ExecuteHeroCommand(*line.GetLine(0), [&](int32_t) { ++calls; });
  }
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Field.Log.empty());
}

TEST_F(QGD_ScripterTest, ACaseOrElseReachedByAJumpIntoItsBlockIsNotEntered) {
  // The jump passes the branch and the choice that would have written their results.
  const TQorEventScriptList script = Script({{12120, 0, {1}},
                                             {12010, 0, {0, 1, 0}},
                                             {12110, 0, {1}},
                                             {22010, 0, {}},
                                             {10220, 1, {0, 1, 1, 0, 0, 1}},
                                             {22011, 0, {}},
                                             {12120, 0, {2}},
                                             {10140, 0, {}},
                                             {12110, 0, {2}},
                                             {20140, 0, {0}, "Yes"},
                                             {10220, 1, {0, 2, 2, 0, 0, 1}},
                                             {20141, 0, {}}});
  TQorgScripter runner;
  runner.Start(0, script);
  for (int n = 0; n < 50 && runner.IsRunning(); ++n)
    if (!runner.ExecuteLine()) break;
  EXPECT_FALSE(runner.IsRunning());
  // The first jump leads to an else whose byte was not written, and the second to a case in the
  // same way. Both bodies set a variable to 1, so 0 shows that neither ran.
  EXPECT_EQ(QorgSystem->GetVariable(1), 0);
  EXPECT_EQ(QorgSystem->GetVariable(2), 0);
  TQorgScriptData frame(1);
  // New bytes are filled with 255, the value that matches nothing, so a result that was not
  // written enters no block.
  frame.GrowBranchResults(3);
  EXPECT_EQ(frame.BranchResults, (std::vector<uint8_t>{255, 255, 255}));
}

TEST_F(QGD_ScripterTest, SaveChunksRoundTripAndKeyVariableKeepsItsLowByte) {
  AddEvent(3, Script({}));
  TQorgScripter runner;
  runner.Start(3, Script({{12010, 1, {0, 2}, "ab"}}));
  runner.GetTopFrame().LineIndex = 1;
  runner.GetTopFrame().GrowBranchResults(2);
  runner.GetTopFrame().BranchResults = {0, 255};
  runner.KeyInputWaiting = 1;
  runner.KeyVariable = 300;
  runner.KeyDecision = 1;
  runner.WaitCount = 12;
  TMemoryStream stream;
  runner.SaveToStream(stream);
  // Chunk 22 is one byte: 300 mod 256.
  EXPECT_NE(Hex(stream.Bytes()).find("15 01 01 16 01 2c"), std::string::npos);

  TQorgScripter loaded;
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.KeyVariable, 44);
  EXPECT_EQ(loaded.WaitCount, 12);
  ASSERT_EQ(loaded.CallStack.GetCount(), 1);
  const TQorgScriptData& frame = loaded.GetTopFrame();
  EXPECT_EQ(frame.OwnerEventId, 3);
  EXPECT_EQ(frame.LineIndex, 1);
  EXPECT_EQ(frame.BranchResults, TByteBuffer({0, 255}));
  ASSERT_EQ(frame.Lines.GetCount(), 2);
  EXPECT_EQ(frame.Lines.GetLine(0)->Text, "ab");
  EXPECT_EQ(frame.Lines.GetLine(0)->GetParam(1), 2);
  // The restored key input writes variable 44.
  Press({ibDecision});
  EXPECT_TRUE(loaded.ExecuteLine());
  EXPECT_EQ(System().GetVariable(44), 5);
  EXPECT_EQ(System().GetVariable(300), 0);

  // A stale map leaves the interpreter empty.
  Player().SavedMapCounter = MapFile().EditCounter + 1;
  stream.SetPosition(0);
  // The counters differ, so the frames are dropped, but the bytes are still read to the end;
  // otherwise a reader going on with the same stream would start in the wrong place.
  loaded.LoadFromStream(stream);
  EXPECT_FALSE(loaded.IsRunning());
  EXPECT_EQ(loaded.WaitCount, 0);
  EXPECT_EQ(stream.Remaining(), 0);
}

TEST_F(QGD_ScripterTest, EmptyInterpreterWritesOnlyTheEmptyStack) {
  TQorgScripter runner;
  TMemoryStream stream;
  runner.SaveToStream(stream);
  // Chunk 1 has one byte, 0 for no frames, and a closing 0 follows: fields at their default value
  // are not written.
  EXPECT_EQ(Hex(stream.Bytes()), "01 01 00 00");
}

TEST_F(QGD_ScripterTest, LoadedFramesAreNumberedFromOne) {
  // A stack of two frames with ids 5 and 9, each holding the end line.
  const std::string frame = "01 01 04 02 04 00 00 00 00 00";
  // The stack chunk holds 0x17 = 23 bytes: one for the count of 2, and for each frame one byte of
  // id and ten of data, 1 + 2 * 11.
  TMemoryStream stream(Bytes("01 17 02 05 " + frame + " 09 " + frame + " 00"));
  TQorgScripter runner;
  runner.LoadFromStream(stream);
  ASSERT_EQ(runner.CallStack.GetCount(), 2);
  // The saved ids 5 and 9 are replaced by the places on the stack, so a branch result can be
  // written by the new id 2.
  EXPECT_EQ(runner.CallStack.GetItem(0)->ID, 1);
  EXPECT_EQ(runner.GetTopFrame().ID, 2);
  EXPECT_TRUE(runner.WriteBranchResult(2, 0, 1));
}

TEST_F(QGD_ScripterTest, FrameWithScriptCutShortRaisesTheReadError) {
  // Frame chunks: ScriptSize 2, ScriptBytes "0c" (a code without the rest of its line).
  TMemoryStream stream(Bytes("01 01 02 02 01 0c 00"));
  TQorgScriptData frame(1);
  EXPECT_THROW(frame.LoadFromStream(stream), EReadError);
}

TEST_F(QGD_ScripterTest, ExecuteLineNeedsAFrameAndEndsAScriptWithoutEndLine) {
  TQorgScripter runner;
  EXPECT_THROW(runner.ExecuteLine(), Exception);
  EXPECT_THROW(runner.GetTopFrame(), Exception);
  TQorEventScriptList noEnd;
  noEnd.Add()->Code = Marker;
  runner.Start(0, noEnd);
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_TRUE(runner.ExecuteLine());
  EXPECT_FALSE(runner.IsRunning());
}

// Adds the audio to the fixture, for the condition that asks about music. TearDown undoes SetUp in
// reverse: the recorder factory is there before the audio starts and goes after the audio is
// destroyed, and the base fixture encloses both.
class QGD_ScripterMusicTest : public QGD_ScripterTest {
protected:
  void SetUp() override {
    QGD_ScripterTest::SetUp();
    // The MIDI music goes to a recorder, timed by the virtual clock.
    SetMidiOutFactory([log = Midi] { return std::make_unique<audiotest::TRecordingMidiOut>(log); });
    ASSERT_EQ(AudioCreate(), -1);
    ASSERT_EQ(AudioEnableMidi(), -1);
  }
  void TearDown() override {
    AudioDestroy();
    SetMidiOutFactory(nullptr);
    QGD_ScripterTest::TearDown();
  }
  // The outcome of the music condition: 1 the body, 2 the else.
  std::vector<int32_t> MusicCondition() {
    TQorgScripter runner;
    runner.Start(
        0,
        Script(
            {{12010, 0, {9}}, {Marker, 1, {1}}, {22010, 0, {}}, {Marker, 1, {2}}, {22011, 0, {}}}));
    return Trace(runner);
  }
  std::shared_ptr<audiotest::TMidiLog> Midi = std::make_shared<audiotest::TMidiLog>();
  TTempFolder Temp;
};

TEST_F(QGD_ScripterMusicTest, MusicConditionHoldsOnceTheMusicHasPlayedThrough) {
  using namespace audiotest;
  // One note, two seconds long.
  const std::string song = Temp.Write(
      "song.mid", MidiFile(500, {Track({{0, audiotest::Bytes({0x90, 0x40, 0x40})},
                                        {2000, audiotest::Bytes({0x80, 0x40, 0x00})}})}));
  EXPECT_EQ(MusicCondition(), std::vector<int32_t>{2});
  // At the standard MIDI tempo of 120 beats a minute, 500 ticks a beat make a tick one
  // millisecond, so the note ends 2000 ms in. The checks at 500 and 3500 ms lie on both sides of
  // that.
  ASSERT_EQ(AudioPlayMusic(song.c_str()), -1);
  Headless->Advance(500);
  EXPECT_EQ(MusicCondition(), std::vector<int32_t>{2});
  Headless->Advance(3000);
  EXPECT_EQ(MusicCondition(), std::vector<int32_t>{1});
  AudioStopMusic();
  // Stopping takes the played-through state away, so the condition is false again, as it was
  // before the song.
  EXPECT_EQ(MusicCondition(), std::vector<int32_t>{2});
}

} // namespace
