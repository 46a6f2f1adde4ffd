/*
 * Exercises the live events of a map: how each picks its page from the conditions in the map file,
 * when it looks for a page again, and how it starts, runs, moves and saves. The fixture fills the
 * map file with events, writes switches, variables, items or timers into the global game state,
 * and then makes live events, which choose a page as they are made. Later writes to that state
 * reach a page through RefreshPage or the list's RefreshPages, so most tests here follow the order
 * write, refresh, compare. Movement is decided against a fake character world whose Open flag lets
 * steps succeed or fail.
 */
#include "state/QGD_Event.h"
#include "state/QGD_CmnEvent.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "data/QD_Player.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "support/FakeCharacterWorld.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int32_t ecEraseEventCode = 12320;

// The state that event pages read, the game state's: the map file's events (map 7), the run-time
// map, switches and variables, the party and the foreground interpreter.
struct TEventState {
  // Empties the file's events and the live ones together: a live event points at a page of the
  // file's event, so one kept from an earlier case would refer to a page that is gone.
  void Reset() {
    File.SetID(7);
    File.Events.Clear();
    Map.Events->Clear();
    DBSystem->Clear();
    System.Clear();
    // Two heroes who can join the party.
    DBPlayer->Reset(2);
    QorgPlayer->Clear();
    QorgPlayer->ResetHeroes();
    PartyInfo.Clear();
    Scripter.Clear();
  }
  void SetSwitch(int32_t id) { System.SetSwitch(id, 1); }
  // One entry on the call stack is enough for the interpreter to count as running. The stack is
  // emptied first, so false really stops it and repeated calls with true do not pile up entries.
  void SetForegroundRunning(bool running) {
    Scripter.Clear();
    if (running) Scripter.CallStack.GetOrCreate(1);
  }

  // These references are bound when a TEventState is made, so the globals must already point at
  // live objects and must not be replaced while it is in use.
  TQorMap& File = *CurrentMap;
  TQorgMap& Map = *QorgMap;
  TQorgSystem& System = *QorgSystem;
  TQorgPartyInfo& PartyInfo = *QorgPartyInfo;
  TQorgScripter& Scripter = *QorgScripter;
  TQorgParty& Party = *QorgParty;
};

// A character that takes no movement decisions of its own, so the player stays on the tile where a
// test puts it.
class TPlayerStandIn : public TQorgCharacter {
public:
  explicit TPlayerStandIn(int32_t id) : TQorgCharacter(id) {}
  void DecideMovement() override {}
};

class EventTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    // A fixed seed makes the random draws of walking events the same in every run.
    RandSeed(1);
    // Made here and not with the fixture, because its references need the globals that the base
    // SetUp prepares.
    Around = std::make_unique<TEventState>();
    CharacterWorld = &World;
    Around->Reset();
    Around->System.Scene = scField;
    Player.X = 3;
    Player.Y = 3;
    World.Player = &Player;
  }

  // Map event 1 at (x, y) with pages 1..n, each with a one-command script.
  TQorEventItem& MapEvent(int pages, int32_t x = 5, int32_t y = 5) {
    TQorEventItem* e = Around->File.Events.GetOrCreate(1);
    e->X = x;
    e->Y = y;
    // The script gets one command because an event whose page has an empty script refuses to
    // start. Calling MapEvent again reuses event 1 and its pages, so conditions, triggers and
    // other settings written earlier stay until the file's events are cleared.
    for (int id = 1; id <= pages; ++id) e->Pages.GetOrCreate(id)->Script.Assign(CodeScript({10}));
    return *e;
  }
  // Reads the first event of the map file and dereferences the page it finds, so MapEvent must
  // have made at least that many pages before.
  TQorEventPageItem& Page(int id) { return *Around->File.Events.GetItem(0)->Pages.FindItem(id); }
  // Map event 1 with one parallel page, each pass of whose script adds 1 to the variable.
  TQorgEventItem& ParallelCounter(int32_t variable) {
    MapEvent(1);
    Page(1).Trigger = 4;
    Page(1).Script.Assign(Script({{10220, 0, {0, variable, variable, 1, 0, 1}}}));
    return *Around->Map.Events->GetOrCreate(1);
  }
  void Frame(TQorgEventItem& e) {
    // Update does its work once per frame and remembers that in this mark. Clearing it is what
    // begins a new frame; a bare second call to Update counts as the same frame.
    e.UpdatedThisFrame = 0;
    e.Update();
  }

  std::unique_ptr<TEventState> Around;
  TFakeCharacterWorld World;
  TPlayerStandIn Player{0};
};

TEST_F(EventTest, ClearTakesPositionAndMapFromTheMapFile) {
  MapEvent(1, 4, 9);
  TQorgEventItem e(1);
  // 7 is the id that Reset gives the map file.
  EXPECT_EQ(e.MapId, 7);
  EXPECT_EQ(e.X, 4);
  EXPECT_EQ(e.Y, 9);
  EXPECT_EQ(e.GetPageId(), 1);
  // Making a live event looks up its id in the map file, and an id the file lacks raises an error
  // instead of giving an empty event.
  EXPECT_TRUE(RaisesError([] { TQorgEventItem missing(2); },
                          "Event script referenced an event that does not exist."));
}

// Page 1 has no condition and page 2 has the row's, so a result of 2 means that the condition held
// and 1 that the search fell back.
TEST_F(EventTest, TheHighestPageWhoseConditionHoldsIsChosen) {
  struct TCase {
    const char* Name;
    uint8_t Flags;
    std::function<void(TEventState&, TQorEventCondition&)> Set;
    int32_t Page;
  };
  const std::vector<TCase> cases = {
      {"no condition", 0, [](auto&, auto&) {}, 2},
      {"switch A off", TQorEventCondition::SwitchAFlag, [](auto&, auto& c) { c.SwitchA = 3; }, 1},
      {"switch A on", TQorEventCondition::SwitchAFlag,
       [](auto& s, auto& c) {
         c.SwitchA = 3;
         s.SetSwitch(3);
       },
       2},
      {"switch B off while A on", TQorEventCondition::SwitchAFlag | TQorEventCondition::SwitchBFlag,
       [](auto& s, auto& c) {
         c.SwitchA = 3;
         c.SwitchB = 4;
         s.SetSwitch(3);
       },
       1},
      {"variable equal", TQorEventCondition::VariableFlag,
       [](auto& s, auto& c) {
         c.Variable = 2;
         c.Value = 5;
         c.Comparison = 0;
         s.System.SetVariable(2, 5);
       },
       2},
      {"variable not equal", TQorEventCondition::VariableFlag,
       [](auto& s, auto& c) {
         c.Variable = 2;
         c.Value = 5;
         c.Comparison = 0;
         s.System.SetVariable(2, 6);
       },
       1},
      {"variable at least", TQorEventCondition::VariableFlag,
       [](auto& s, auto& c) {
         c.Variable = 2;
         c.Value = 5;
         c.Comparison = 1;
         s.System.SetVariable(2, 6);
       },
       2},
      {"unknown operator holds", TQorEventCondition::VariableFlag,
       [](auto&, auto& c) {
         // Variable 2 is still 0 and would fail a test for equality with 5; an operator outside
         // the known range lets the condition hold all the same.
         c.Variable = 2;
         c.Value = 5;
         c.Comparison = 9;
       },
       2},
      {"item missing", TQorEventCondition::ItemFlag, [](auto&, auto& c) { c.Item = 8; }, 1},
      {"item owned", TQorEventCondition::ItemFlag,
       [](auto& s, auto& c) {
         c.Item = 8;
         s.PartyInfo.AddItems(8, 1);
       },
       2},
      {"hero absent", TQorEventCondition::HeroFlag, [](auto&, auto& c) { c.Hero = 2; }, 1},
      {"hero in the party", TQorEventCondition::HeroFlag,
       [](auto& s, auto& c) {
         c.Hero = 2;
         s.PartyInfo.AddMember(2);
       },
       2},
      {"timer 1 above", TQorEventCondition::Timer1Flag,
       [](auto& s, auto& c) {
         c.Timer1 = 10;
         s.PartyInfo.Timer1Frames = 11 * 60;
       },
       1},
      {"timer 1 at", TQorEventCondition::Timer1Flag,
       [](auto& s, auto& c) {
         c.Timer1 = 10;
         // The timer is compared in whole units of 60 frames and holds at or below the limit: 659
         // / 60 gives 10, which passes a limit of 10, while the 660 frames of the row before give
         // 11 and fail.
         s.PartyInfo.Timer1Frames = 10 * 60 + 59;
       },
       2},
      {"timer 2 at zero", TQorEventCondition::Timer2Flag,
       [](auto& s, auto& c) {
         c.Timer2 = 0;
         // 59 frames already count as 0, so the condition holds before the timer has fully run
         // out; 60 frames count as 1 and fail.
         s.PartyInfo.Timer2Frames = 59;
       },
       2},
      {"timer 2 above zero", TQorEventCondition::Timer2Flag,
       [](auto& s, auto& c) {
         c.Timer2 = 0;
         s.PartyInfo.Timer2Frames = 60;
       },
       1},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    Around->Reset();
    MapEvent(2);
    TQorEventCondition& c = Page(2).Condition;
    c.Flags = row.Flags;
    // The state has to be written before the event is made, since the constructor picks the page
    // and no refresh follows.
    row.Set(*Around, c);
    TQorgEventItem e(1);
    EXPECT_EQ(e.GetPageId(), row.Page);
  }
}

TEST_F(EventTest, ComparisonOperators) {
  struct TCase {
    int32_t Op, A, B;
    bool Fails;
  };
  // The operators hold for A equal to B (0), at least (1), at most (2), greater (3), less (4) and
  // different (5). The rows for 6 and -1 show that other values never fail, even with 1 against 9.
  const TCase cases[] = {{0, 5, 5, false}, {0, 4, 5, true},  {1, 5, 5, false}, {1, 4, 5, true},
                         {2, 5, 5, false}, {2, 6, 5, true},  {3, 6, 5, false}, {3, 5, 5, true},
                         {4, 4, 5, false}, {4, 5, 5, true},  {5, 4, 5, false}, {5, 5, 5, true},
                         {6, 1, 9, false}, {-1, 1, 9, false}};
  for (const TCase& row : cases)
    EXPECT_EQ(TQorgEventItem::ConditionFails(row.Op, row.A, row.B), row.Fails)
        << row.Op << " " << row.A << " " << row.B;
}

TEST_F(EventTest, APageChangeTakesThePageSettings) {
  MapEvent(2);
  TQorEventPageItem& p = Page(2);
  p.Condition.Flags = TQorEventCondition::SwitchAFlag;
  p.Condition.SwitchA = 1;
  p.SpriteFile = "Hero";
  p.SpriteIndex = 3;
  p.Direction = 1;
  p.Translucent = 1;
  p.Layer = 1;
  p.AnimKind = 2;
  p.Frequency = 5;
  TQorgEventItem e(1);
  ASSERT_EQ(e.GetPageId(), 1);
  // A start request and a running script belong to the old page; both are set here so that the
  // checks below can see the page change drop them.
  e.Starting = 1;
  e.Runner.Start(1, CodeScript({10}));
  Around->SetSwitch(1);
  e.RefreshPage();
  EXPECT_EQ(e.GetPageId(), 2);
  EXPECT_EQ(e.SpriteName, "Hero");
  EXPECT_EQ(e.SpriteIndex, 3);
  EXPECT_EQ(e.Direction, 1);
  EXPECT_EQ(e.Facing, 1);
  // The page stores translucency as a yes or no, and a translucent page gives the live event a
  // transparency of 3.
  EXPECT_EQ(e.Transparency, 3);
  EXPECT_EQ(e.Layer, 1);
  EXPECT_TRUE(e.FacingLocked);
  // A page without random walking takes the plain pause for its frequency. Random walkers draw a
  // varied wait instead, which a later test relies on.
  EXPECT_EQ(e.MoveWait, MovePause(5));
  EXPECT_FALSE(e.Starting);
  EXPECT_FALSE(e.Runner.IsRunning());
  // The same page again changes nothing.
  e.Direction = 3;
  e.RefreshPage();
  EXPECT_EQ(e.Direction, 3);
}

TEST_F(EventTest, TheListLooksForPagesAgainInEveryEventWhosePagesCanChange) {
  // File events: 1 with a page of no condition, 2 and 3 with a second page for switch 1, 4 with
  // no page at all.
  const auto fileEvent = [&](int32_t id, int pages) {
    TQorEventItem* e = Around->File.Events.GetOrCreate(id);
    e->Pages.Clear();
    for (int page = 1; page <= pages; ++page) {
      TQorEventPageItem* p = e->Pages.GetOrCreate(page);
      p->Script.Assign(CodeScript({10}));
      if (page == 2) {
        p->Condition.Flags = TQorEventCondition::SwitchAFlag;
        p->Condition.SwitchA = 1;
      }
    }
  };
  fileEvent(1, 1);
  fileEvent(2, 2);
  fileEvent(3, 2);
  fileEvent(4, 0);
  TQorgEvent& list = *Around->Map.Events;
  // Event 3 is held back so that it joins the list only after the first refresh.
  for (int32_t id : {1, 2, 4}) list.GetOrCreate(id);
  list.RefreshPages();
  EXPECT_EQ(list.GetByID(2)->GetPageId(), 1);
  // An event that comes into the list after it has been looked through counts as well.
  list.GetOrCreate(3);
  TQorgEventItem& none = *list.GetByID(4);
  // Made solid by hand, so that the check below can only pass if the refresh sets the flag again.
  none.Through = 0;
  Around->SetSwitch(1);
  list.RefreshPages();
  EXPECT_EQ(list.GetByID(1)->GetPageId(), 1);
  EXPECT_EQ(list.GetByID(2)->GetPageId(), 2);
  EXPECT_EQ(list.GetByID(3)->GetPageId(), 2);
  EXPECT_TRUE(none.Through) << "an event without a page lets everything pass again";

  // So does every event of a list read back.
  TMemoryStream saved;
  list.SaveToStream(saved);
  saved.SetPosition(0);
  // The qualified call uses the base class's reader. TQorgEvent's own LoadFromStream first
  // compares the party's SavedMapCounter with the map file's EditCounter and may keep the present
  // events, which would defeat this step.
  list.TCatalog::LoadFromStream(saved);
  Around->System.SetSwitch(1, 0);
  list.RefreshPages();
  EXPECT_EQ(list.GetByID(2)->GetPageId(), 1);
  EXPECT_EQ(list.GetByID(3)->GetPageId(), 1);
}

TEST_F(EventTest, EveryRefreshLeavesEachEventOnThePageALookNowWouldFind) {
  // Forty file events of up to three pages whose conditions read a few switches, variables,
  // items, heroes and the timers, and events of no page; then writes of every kind, a few
  // between refreshes, the stores read back whole and cut short, and more writes between two
  // refreshes than are kept.
  RandSeed(11);
  TQorgSystem& system = Around->System;
  TQorgPartyInfo& party = Around->PartyInfo;
  constexpr int Events = 40;
  for (int32_t id = 1; id <= Events; ++id) {
    TQorEventItem* e = Around->File.Events.GetOrCreate(id);
    e->Pages.Clear();
    // R(4) gives 0 to 3, so some events have no page at all.
    const int pages = R(4);
    for (int page = 1; page <= pages; ++page) {
      TQorEventCondition& c = e->Pages.GetOrCreate(page)->Condition;
      // Half of the conditions use only the three lowest flag bits and the other half any of the
      // seven. With all seven in play everywhere, few pages would ever hold and the test would see
      // few changes.
      c.Flags = static_cast<uint8_t>(R(2) == 0 ? R(8) : R(128));
      c.SwitchA = R(5);
      c.SwitchB = R(5);
      c.Variable = R(4);
      c.Comparison = R(6);
      // Values run from -2 to 2, the same range that the rounds below write, so that each
      // comparison can go either way.
      c.Value = R(5) - 2;
      c.Item = 1 + R(2);
      c.Hero = 1 + R(2);
      c.Timer1 = R(3);
      c.Timer2 = R(3);
    }
  }
  TQorgEvent& list = *Around->Map.Events;
  for (int32_t id = 1; id <= Events; ++id) list.GetOrCreate(id);
  const auto check = [&](int round) {
    for (int i = 0; i < list.GetCount(); ++i) {
      TQorgEventItem& e = *list.GetItem(i);
      // The fresh event serves as the reference: it searches all its pages now, while the one in
      // the list may have been skipped by the refresh as not affected.
      const TQorgEventItem looked(e.ID); // made now, it takes the page a look finds now
      ASSERT_EQ(e.Page, looked.Page) << "event " << e.ID << " after round " << round;
      if (e.Page == nullptr) {
        ASSERT_TRUE(e.Through) << "event " << e.ID << " after round " << round;
      }
    }
  };
  TMemoryStream saved;
  for (int round = 0; round < 400; ++round) {
    switch (R(9)) {
    case 0:
    case 1:
      system.SetSwitch(R(6), static_cast<uint8_t>(R(2)));
      break;
    case 2:
      system.SetVariable(R(5), R(5) - 2);
      break;
    case 3:
      if (R(2) == 0)
        party.AddItems(1 + R(2), 1);
      else
        party.RemoveItems(1 + R(2), 1);
      break;
    case 4:
      if (R(2) == 0)
        party.AddMember(1 + R(2));
      else
        party.RemoveMember(1 + R(2));
      break;
    case 5:
      party.SetTimer(R(2), R(3));
      break;
    case 6:
      // The store is either saved or, once a save exists, replaced by it. Loading can change many
      // values at once without a single SetSwitch or SetVariable call, and the refresh must still
      // notice.
      if (R(2) == 0) {
        saved.Clear();
        system.SaveToStream(saved);
      } else if (saved.GetSize() > 0) {
        saved.SetPosition(0);
        system.LoadFromStream(saved);
      }
      break;
    case 7:
      if (R(2) == 0)
        system.SetSwitchCount(R(4));
      else
        system.SetVariableCount(R(3));
      break;
    default:
      for (int k = 0; k < 5000; ++k) system.SetSwitch(50 + R(10), 1);
      system.SetSwitch(1 + R(4), static_cast<uint8_t>(R(2)));
      break;
    }
    // An event without a page that a route made solid is let through again by the next look.
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetItem(i)->Page == nullptr) list.GetItem(i)->Through = 0;
    // Two rounds in three go on without a refresh, so writes of different kinds pile up before the
    // next check.
    if (R(3) != 0) continue;
    list.RefreshPages();
    check(round);
  }
}

TEST_F(EventTest, AWriteThatLeavesAValueAsItWasMakesNoEventLook) {
  // File events 1 to 3 with a second page for switch 2, for variable 1 at 3 or more, and for
  // switch 50, which lies beyond the switches stored.
  const auto fileEvent = [&](int32_t id, uint8_t flags, int32_t which) {
    TQorEventItem* e = Around->File.Events.GetOrCreate(id);
    e->X = id;
    e->Pages.GetOrCreate(1)->Script.Assign(CodeScript({10}));
    TQorEventCondition& c = e->Pages.GetOrCreate(2)->Condition;
    c.Flags = flags;
    // Both fields get the same id; the flags decide which of them the condition reads.
    c.SwitchA = c.Variable = which;
    c.Comparison = 1;
    c.Value = 3;
  };
  fileEvent(1, TQorEventCondition::SwitchAFlag, 2);
  fileEvent(2, TQorEventCondition::VariableFlag, 1);
  fileEvent(3, TQorEventCondition::SwitchAFlag, 50);
  TQorgSystem& system = Around->System;
  // Writing switch 2 makes the store reach that far, so the first row is a write inside the store,
  // unlike the one to switch 50.
  system.SetSwitch(2, 0);
  TQorgEvent& list = *Around->Map.Events;
  for (int32_t id = 1; id <= 3; ++id) list.GetOrCreate(id);
  list.RefreshPages();
  struct TCase {
    const char* Write;
    std::function<void()> Run;
    // How many events the refresh has to search for a page, which is the cost these cases pin
    // down.
    uint64_t Looks;
    std::vector<int32_t> Pages;
  } cases[] = {
      {"switch 2 off while off, as a guard sets it", [&] { system.SetSwitch(2, 0); }, 0, {1, 1, 1}},
      {"variable 1 := 0 while 0", [&] { system.SetVariable(1, 0); }, 0, {1, 1, 1}},
      {"switch 50 off beyond the store", [&] { system.SetSwitch(50, 0); }, 0, {1, 1, 1}},
      {"switch 2 on", [&] { system.SetSwitch(2, 1); }, 1, {2, 1, 1}},
      {"switch 2 on again", [&] { system.SetSwitch(2, 1); }, 0, {2, 1, 1}},
      {"variable 1 := 3", [&] { system.SetVariable(1, 3); }, 1, {2, 2, 1}},
      {"variable 1 := 3 again", [&] { system.SetVariable(1, 3); }, 0, {2, 2, 1}},
      {"switch 2 off and on again before the refresh",
       [&] {
         // The value ends as it began, yet one look is expected: changes are noted as they happen,
         // not by comparing values at the refresh.
         system.SetSwitch(2, 0);
         system.SetSwitch(2, 1);
       },
       1,
       {2, 2, 1}},
      {"switch 50 on", [&] { system.SetSwitch(50, 1); }, 1, {2, 2, 2}},
      {"switch 2 off", [&] { system.SetSwitch(2, 0); }, 1, {1, 2, 2}},
      {"switch 2 on, then more changes of switch 60 than are kept",
       [&] {
         system.SetSwitch(2, 1);
         // Switch 60 is read by no event. The first write leaves it at 0 and each of the other
         // 4999 changes it, which pushes the change of switch 2 out of the record; all three
         // events must then look, or event 1 would stay on page 1.
         for (int i = 0; i < 5000; ++i) system.SetSwitch(60, static_cast<uint8_t>(i % 2));
       },
       3,
       {2, 2, 2}},
  };
  // The rows build on each other, since state and list are not reset between them. Moving or
  // removing one changes the looks and pages expected of those after it.
  for (const TCase& c : cases) {
    const uint64_t before = list.GetPageLooks();
    c.Run();
    list.RefreshPages();
    EXPECT_EQ(list.GetPageLooks() - before, c.Looks) << c.Write;
    std::vector<int32_t> pages;
    for (int32_t id = 1; id <= 3; ++id) pages.push_back(list.GetByID(id)->GetPageId());
    EXPECT_EQ(pages, c.Pages) << c.Write;
  }
}

TEST_F(EventTest, EventsDueForSeveralReasonsLookOnceEachInListOrder) {
  // File events 1 to 6 whose last page walks at random, for: switch 1; an item; variable 1;
  // switch 2 (event 4, which has no other page and so no page at first); switch 2; switch 3.
  const auto fileEvent = [&](int32_t id, uint8_t flags, bool firstPage) {
    TQorEventItem* e = Around->File.Events.GetOrCreate(id);
    e->X = id;
    e->Pages.Clear();
    if (firstPage) e->Pages.GetOrCreate(1)->Script.Assign(CodeScript({10}));
    TQorEventPageItem& walker = *e->Pages.GetOrCreate(2);
    walker.MoveKind = 1;
    walker.Frequency = id % 3 + 3;
    TQorEventCondition& c = walker.Condition;
    c.Flags = flags;
    // Event 1 waits for switch 1, event 6 for switch 3, which is never set here, and the others
    // for switch 2. The fields a condition's flags leave out are filled in but not read.
    c.SwitchA = id == 1 ? 1 : id == 6 ? 3 : 2;
    c.Variable = 1;
    c.Value = 1;
    c.Item = 1;
  };
  fileEvent(1, TQorEventCondition::SwitchAFlag, true);
  fileEvent(2, TQorEventCondition::ItemFlag, true);
  fileEvent(3, TQorEventCondition::VariableFlag, true);
  fileEvent(4, TQorEventCondition::SwitchAFlag, false);
  fileEvent(5, TQorEventCondition::SwitchAFlag, true);
  fileEvent(6, TQorEventCondition::SwitchAFlag, true);
  TQorgEvent& list = *Around->Map.Events;
  for (int32_t id = 1; id <= 6; ++id) list.GetOrCreate(id);
  list.RefreshPages();
  ASSERT_EQ(list.GetByID(4)->Page, nullptr);
  Around->System.SetSwitch(1, 1);
  Around->PartyInfo.AddItems(1, 1);
  Around->System.SetVariable(1, 1);
  Around->System.SetSwitch(2, 1);
  // Each walker that takes its page draws its wait: in list order, the draws show the order.
  RandSeed(5);
  std::vector<int32_t> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(R(4));
  // If all the draws were equal, the waits would not show who drew first and the order check would
  // prove nothing.
  ASSERT_NE(std::set<int32_t>(draws.begin(), draws.end()).size(), 1u);
  // Seeding again replays the same numbers, so the refresh has to draw exactly what was collected
  // above. An extra draw by any event would shift the waits of those after it.
  RandSeed(5);
  const uint64_t before = list.GetPageLooks();
  list.RefreshPages();
  // Events 1 to 5 look once each; event 6 does not, because nothing wrote its switch.
  EXPECT_EQ(list.GetPageLooks() - before, 5u);
  for (int32_t id = 1; id <= 5; ++id) {
    const TQorgEventItem& e = *list.GetByID(id);
    ASSERT_EQ(e.GetPageId(), 2) << id;
    // A draw of 0 to 3 scales the pause to between 3/5 and 6/5 of its length. The multiplication
    // comes before the integer division, so the order of the factors matters for the result.
    EXPECT_EQ(e.MoveWait, (draws[id - 1] + 3) * MovePause(e.Frequency) / 5) << id;
  }
  EXPECT_EQ(list.GetByID(6)->GetPageId(), 1);
  // What the inventory changes is not counted: who reads it looks at every refresh.
  Around->System.SetSwitch(1, 1);
  list.RefreshPages();
  // Switch 1 was already on, so that write makes no event look. The sixth look is that of event 2,
  // whose condition reads an item.
  EXPECT_EQ(list.GetPageLooks() - before, 6u);
}

TEST_F(EventTest, AnEventWithoutAPageIsInertAndLetsAllPass) {
  MapEvent(1);
  Page(1).Condition.Flags = TQorEventCondition::SwitchAFlag;
  Page(1).Condition.SwitchA = 1;
  TQorgEventItem e(1);
  EXPECT_EQ(e.GetPageId(), 0);
  // Without a page the event reports page 0 and trigger 5, a value outside the triggers 0 to 4
  // that pages use in these tests, so it is not taken for one that starts.
  EXPECT_EQ(e.GetTrigger(), 5);
  EXPECT_TRUE(e.Through);
  e.Start();
  EXPECT_FALSE(e.Starting);
}

TEST_F(EventTest, StartFacesThePlayerForTouchTriggersOnly) {
  struct TCase {
    uint8_t Trigger, AnimKind;
    uint8_t Facing;
  };
  // The player stands to the left of the event.
  const TCase cases[] = {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}, {3, 0, 2}, {0, 5, 2}, {0, 2, 2}};
  Player.X = 4;
  Player.Y = 5;
  for (const TCase& row : cases) {
    SCOPED_TRACE(testing::Message() << int(row.Trigger) << " " << int(row.AnimKind));
    MapEvent(1);
    Page(1).Trigger = row.Trigger;
    Page(1).AnimKind = row.AnimKind;
    Page(1).Direction = 2;
    TQorgEventItem e(1);
    e.Start();
    EXPECT_TRUE(e.Starting);
    EXPECT_TRUE(e.Paused);
    EXPECT_EQ(e.Facing, row.Facing);
    EXPECT_EQ(e.Direction, 2);
    // Starting changes only Facing and leaves Direction at 2, so finishing can turn the event back
    // from there.
    e.FinishScript();
    EXPECT_FALSE(e.Paused);
    EXPECT_EQ(e.Facing, row.AnimKind == 0 ? 2 : row.Facing) << "locked and spinning keep theirs";
  }
}

TEST_F(EventTest, AnEmptyScriptNeverStarts) {
  MapEvent(1);
  Page(1).Trigger = 3;
  Page(1).Script.Assign(CodeScript({}));
  TQorgEventItem e(1);
  // The frame gives the autostart trigger its chance; the call after it covers a start from
  // outside.
  Frame(e);
  e.Start();
  EXPECT_FALSE(e.Starting);
}

TEST_F(EventTest, AutoStartStartsOnItsOwnDecision) {
  MapEvent(1);
  Page(1).Trigger = 3;
  TQorgEventItem e(1);
  // A leftover mark from an earlier start by key, which the event's own start has to clear.
  e.StartedByKey = 1;
  Frame(e);
  EXPECT_TRUE(e.Starting);
  EXPECT_FALSE(e.StartedByKey);
}

TEST_F(EventTest, EventTouchFromTheEventsSide) {
  MapEvent(1, 3, 3);
  Page(1).Trigger = 2;
  TQorgEventItem e(1);
  // While the foreground interpreter runs, or the player follows a forced route, contact starts
  // nothing although both stand on tile (3, 3).
  Around->SetForegroundRunning(true);
  EXPECT_FALSE(e.CheckTouchHere());
  Around->SetForegroundRunning(false);
  Player.ForcedRouteActive = 1;
  EXPECT_FALSE(e.CheckTouchHere());
  Player.ForcedRouteActive = 0;
  // Any non-zero count would do; it shows that a start by touch resets the wait.
  e.WaitCounter = 9;
  EXPECT_TRUE(e.CheckTouchHere());
  EXPECT_TRUE(e.Starting);
  EXPECT_EQ(e.WaitCounter, 0);

  // On the hero's level it starts by walking into the player instead.
  MapEvent(1, 3, 2);
  // Page 1 still has trigger 2 from above, because MapEvent reuses the page.
  Page(1).Layer = 1;
  TQorgEventItem ahead(1);
  // Direction 2 is down: from (3, 2) the event looks at (3, 3), where the player stands.
  ahead.Direction = 2;
  EXPECT_FALSE(ahead.CheckTouchHere());
  EXPECT_TRUE(ahead.CheckTouchAhead());
  EXPECT_TRUE(ahead.Starting);
}

TEST_F(EventTest, AParallelPageRunsItsScriptEachFrame) {
  // Each run through adds 1 to variable 5.
  constexpr int32_t counter = 5;
  TQorgEventItem& e = ParallelCounter(counter);
  // Making the event does not start its parallel script; the first update does.
  EXPECT_FALSE(e.Runner.IsRunning());
  Frame(e);
  EXPECT_EQ(Around->System.GetVariable(counter), 1);
  Frame(e);
  EXPECT_EQ(Around->System.GetVariable(counter), 2);
  // A decision-key page does not run on its own.
  Page(1).Trigger = 0;
  // The list is emptied so that a new event takes the page with its new trigger, without the
  // interpreter of the old one.
  Around->Map.Events->Clear();
  TQorgEventItem& key = *Around->Map.Events->GetOrCreate(1);
  Frame(key);
  EXPECT_EQ(Around->System.GetVariable(counter), 2);
}

TEST_F(EventTest, AnEarlyUpdateRunsTheParallelScriptOnceInItsFrame) {
  // A character stepping against the event updates it before the frame's own update reaches it.
  constexpr int32_t counter = 5;
  TQorgEventItem& e = ParallelCounter(counter);
  Frame(e);
  // Called without clearing the frame mark, so it stands for the second update within one frame.
  e.Update();
  EXPECT_EQ(Around->System.GetVariable(counter), 1);
  EXPECT_EQ(e.Runner.GetTopFrame().LineIndex, 0) << "the pass ended at its start";
  Frame(e);
  EXPECT_EQ(Around->System.GetVariable(counter), 2);
}

TEST_F(EventTest, AParallelPageThatErasesItsEventStopsAtTheErase) {
  // The erase disables the map event itself; the lines after it wait for nothing.
  constexpr int32_t counter = 5;
  MapEvent(1);
  Page(1).Trigger = 4;
  Page(1).Script.Assign(
      Script({{ecEraseEventCode, 0, {}}, {10220, 0, {0, counter, counter, 1, 0, 1}}}));
  TQorgEventItem& e = *Around->Map.Events->GetOrCreate(1);
  Frame(e);
  EXPECT_FALSE(e.Active);
  EXPECT_EQ(Around->System.GetVariable(counter), 0);
  EXPECT_TRUE(e.Runner.IsRunning());
  // An erased event runs no more lines.
  Frame(e);
  EXPECT_EQ(Around->System.GetVariable(counter), 0);
  EXPECT_EQ(e.Runner.GetTopFrame().LineIndex, 1);
}

TEST_F(EventTest, ABlockedUpAndDownWalkerTurnsAroundAfterItsPausePlusTwenty) {
  MapEvent(1);
  Page(1).MoveKind = 2;
  Page(1).Direction = 0;
  Page(1).Frequency = 3;
  TQorgEventItem e(1);
  World.Open = false;
  const int32_t pause = MovePause(3);
  // One short of the limit: no turn is tried yet.
  e.WaitCounter = pause + 19;
  e.DecideMovement();
  EXPECT_EQ(e.Direction, 0);
  e.WaitCounter = pause + 20;
  e.DecideMovement();
  EXPECT_EQ(e.Direction, 0) << "the turn is undone when the step fails";
  World.Open = true;
  e.WaitCounter = pause + 20;
  e.DecideMovement();
  EXPECT_EQ(e.Direction, 0);
  // With the way open the step is taken at once from (5, 5) to (5, 4), and the 256 set here is the
  // progress of one whole tile still to be walked.
  EXPECT_EQ(e.StepProgress, 256);
  EXPECT_EQ(e.Y, 4);
}

TEST_F(EventTest, ABlockedRandomWalkerKeepsItsDirectionUntilItWaitsAFullPause) {
  MapEvent(1);
  Page(1).MoveKind = 1;
  Page(1).Direction = 1;
  Page(1).Frequency = 3;
  TQorgEventItem e(1);
  World.Open = false;
  const int32_t pause = MovePause(3);
  // What the walker does below the limit depends on the draw, so many tries are made and both
  // outcomes are accepted: the count stays as it was, or a new wait begins.
  for (int n = 0; n < 50; ++n) {
    e.WaitCounter = pause + 59;
    e.DecideMovement();
    EXPECT_EQ(e.Direction, 1);
    EXPECT_EQ(e.Facing, 1);
    EXPECT_TRUE(e.WaitCounter == pause + 59 || e.WaitCounter < e.MoveWait) << e.WaitCounter;
    // At 60 beyond the pause the walker gives up whatever it draws, and its count falls below the
    // wait again.
    e.WaitCounter = pause + 60;
    e.DecideMovement();
    EXPECT_LT(e.WaitCounter, e.MoveWait);
    // Giving up may leave it facing another way, so the direction is put back for the next try.
    e.Direction = e.Facing = 1;
  }
}

TEST_F(EventTest, TheSaveRecordCarriesTheEventChunks) {
  MapEvent(1);
  TQorgEventItem e(1);
  e.Starting = 1;
  e.CustomRouteIndex = 5;
  e.StartedByKey = 1;
  TMemoryStream s;
  e.SaveToStream(s);
  const std::string hex = Hex(s.Bytes());
  // The last byte of each group is the value set above, in the order Starting, CustomRouteIndex,
  // StartedByKey.
  EXPECT_NE(hex.find("65 01 01 66 01 05 67 01 01"), std::string::npos) << hex;
  TQorgEventItem back(1);
  TMemoryStream in(s.Bytes());
  back.LoadFromStream(in);
  EXPECT_TRUE(back.Starting);
  EXPECT_EQ(back.CustomRouteIndex, 5);
  EXPECT_TRUE(back.StartedByKey);
  EXPECT_EQ(back.GetPageId(), 1);
}

TEST_F(EventTest, AnEditedMapKeepsTheEventsOfTheMapFile) {
  MapEvent(1);
  TQorgEvent saved;
  saved.GetOrCreate(1)->X = 11;
  TMemoryStream s;
  saved.SaveToStream(s);
  Around->File.EditCounter = 4;
  for (bool current : {true, false}) {
    TQorgEvent list;
    list.GetOrCreate(1);
    // With equal counters, 4 and 4, the saved position 11 is read back; with 3 against 4 the save
    // belongs to an older edit of the map and the event keeps X 5 from the file.
    Around->Party.SavedMapCounter = current ? 4 : 3;
    TMemoryStream in(s.Bytes());
    list.LoadFromStream(in);
    EXPECT_EQ(list.GetByID(1)->X, current ? 11 : 5);
  }
  TQorgEvent empty;
  // An index outside the list throws; callers do not get a null pointer to test.
  EXPECT_THROW(empty.GetByIndex(0), Exception);
}

} // namespace
