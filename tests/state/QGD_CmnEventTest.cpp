/*
 * Checks how the common events of a running game follow the database: which ones start scripts,
 * which are ready to start on their own, and what survives saving and loading. The state keeps one
 * item with a script runner for each database entry, and has to be rebuilt by Reset after the
 * database changes, which the fixture's helper does. Loading compares the edit counters stored
 * with the party with those of the database and the map, and drops or detaches runners that no
 * longer match. Those counters must therefore be set before the load.
 */
#include "state/QGD_CmnEvent.h"

#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_System.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_System.h"
#include "support/GameStateFixture.h"
#include "support/RaisesError.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t ecEraseEventCode = 12320;

// The fixture game's database holds the common events the test gives.
class CommonEventTest : public TGameStateTest {
protected:
  TQorCommonEventItem& Db(int32_t id, uint8_t trigger, TQorEventScriptList script) {
    // Changes the fixture's entry if the id exists and adds it otherwise. The reference returned
    // is the database's own item, so a switch condition set on it after the Reset still takes
    // effect.
    TQorCommonEventItem* e = DBCommonEvent->GetOrCreate(id);
    e->Trigger = trigger;
    e->SwitchCondition = 0;
    e->Script.Assign(script);
    QorgCommonEvent->Reset();
    return *e;
  }
};

TEST_F(CommonEventTest, OnlyParallelCommonEventsRunAndOnlyWithTheirSwitch) {
  Db(1, TQorCommonEventItem::TriggerParallel, CodeScript({ecEraseEventCode}));
  Db(2, TQorCommonEventItem::TriggerAutoStart, CodeScript({ecEraseEventCode}));
  TQorCommonEventItem& gated = Db(3, TQorCommonEventItem::TriggerParallel, CodeScript({10}));
  gated.SwitchCondition = 1;
  gated.SwitchId = 4;
  ASSERT_EQ(QorgCommonEvent->GetCount(), 3);
  // The index counts from 0 while ids start at 1, so index 2 is the gated event 3. An update
  // starts neither the auto-start event nor the gated one whose switch is off.
  for (int i = 0; i < 3; ++i) QorgCommonEvent->GetByIndex(i)->Update();
  ASSERT_TRUE(QorgCommonEvent->GetByIndex(0)->Runner.IsRunning());
  // A common event belongs to no event on the map, which an owner of 0 expresses.
  EXPECT_EQ(QorgCommonEvent->GetByIndex(0)->Runner.GetTopFrame().OwnerEventId, 0);
  EXPECT_EQ(QorgCommonEvent->GetByIndex(0)->Runner.GetTopFrame().Lines.GetCount(), 2);
  EXPECT_FALSE(QorgCommonEvent->GetByIndex(1)->Runner.IsRunning());
  EXPECT_FALSE(QorgCommonEvent->GetByIndex(2)->Runner.IsRunning());
  QorgSystem->SetSwitch(4, 1);
  QorgCommonEvent->GetByIndex(2)->Update();
  EXPECT_TRUE(QorgCommonEvent->GetByIndex(2)->Runner.IsRunning());
}

TEST_F(CommonEventTest, AutoStartReadiness) {
  Db(1, TQorCommonEventItem::TriggerAutoStart, CodeScript({10}));
  Db(2, TQorCommonEventItem::TriggerAutoStart, CodeScript({}));
  Db(3, TQorCommonEventItem::TriggerParallel, CodeScript({10}));
  TQorCommonEventItem& gated = Db(4, TQorCommonEventItem::TriggerAutoStart, CodeScript({10}));
  gated.SwitchCondition = 1;
  gated.SwitchId = 2;
  // Event 1 is ready; event 2 was given no commands, event 3 has the parallel trigger, and event 4
  // waits for its switch.
  const bool expected[] = {true, false, false, false};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(QorgCommonEvent->GetByIndex(i)->IsAutoStartReady(), expected[i]) << i;
  QorgSystem->SetSwitch(2, 1);
  EXPECT_TRUE(QorgCommonEvent->GetByIndex(3)->IsAutoStartReady());
  EXPECT_TRUE(RaisesError([&] { QorgCommonEvent->GetByIndex(4); },
                          "Event script referenced a common event that does not exist."));
}

TEST_F(CommonEventTest, LoadingFollowsTheDatabaseEditCounter) {
  // Started and saved before the database is touched again, because the helper's Reset rebuilds
  // the items.
  QorgCommonEvent->GetByIndex(0)->Runner.Start(0, CodeScript({10}));
  TMemoryStream s;
  QorgCommonEvent->SaveToStream(s);
  Db(3, TQorCommonEventItem::TriggerCall, CodeScript({}));
  DBSystem->EditCounter = 6;
  for (bool current : {true, false}) {
    // With 6 on both sides the saved runner resumes. With 5 the script may have changed since the
    // save, so the runner is dropped, while the items themselves still follow the database.
    QorgParty->SavedDatabaseCounter = current ? 6 : 5;
    QorgCommonEvent->Reset();
    TMemoryStream in(s.Bytes());
    QorgCommonEvent->LoadFromStream(in);
    EXPECT_EQ(QorgCommonEvent->GetCount(), 3) << "an entry for every database id";
    EXPECT_EQ(QorgCommonEvent->GetByIndex(0)->Runner.IsRunning(), current);
  }
}

TEST_F(CommonEventTest, ALoadedRunnerActsOnlyOnTheSavedEventOfItsPage) {
  // Two runners in pages that erase their event: one of the room's event 1, and one of an event
  // the room lacks (a hand-made file).
  QorgParty->SetPosition(1, 10, 8);
  TQorgEvent& events = *QorgMap->Events;
  ASSERT_NE(events.FindItem(1), nullptr);
  ASSERT_EQ(events.FindItem(99), nullptr);
  QorgCommonEvent->GetByIndex(0)->Runner.Start(1, CodeScript({ecEraseEventCode}));
  QorgCommonEvent->GetByIndex(1)->Runner.Start(99, CodeScript({ecEraseEventCode}));
  TMemoryStream s;
  QorgCommonEvent->SaveToStream(s);
  // The database counters agree in both passes, so the runners themselves are kept and the map
  // counter alone decides about their owner.
  QorgParty->SavedDatabaseCounter = DBSystem->EditCounter;
  for (bool mapAsSaved : {true, false}) {
    SCOPED_TRACE(mapAsSaved ? "the map as saved" : "the map edited since");
    QorgParty->SavedMapCounter = CurrentMap->EditCounter + (mapAsSaved ? 0 : 1);
    // The first pass erases event 1, so it is made active again for the second.
    events.FindItem(1)->Active = 1;
    QorgCommonEvent->Reset();
    TMemoryStream in(s.Bytes());
    QorgCommonEvent->LoadFromStream(in);
    TQorgRegularScripter& kept = QorgCommonEvent->GetByIndex(0)->Runner;
    TQorgRegularScripter& lost = QorgCommonEvent->GetByIndex(1)->Runner;
    // The owner survives when the map is unchanged and has that event. Otherwise it becomes 0, and
    // the erase command then touches nothing: event 1 stays active after an edit, since the same
    // id could now mean another event.
    EXPECT_EQ(kept.GetTopFrame().OwnerEventId, mapAsSaved ? 1 : 0);
    EXPECT_EQ(lost.GetTopFrame().OwnerEventId, 0);
    kept.Update();
    lost.Update();
    EXPECT_EQ(events.FindItem(1)->Active, mapAsSaved ? 0 : 1);
  }
}

TEST_F(CommonEventTest, EachDatabaseIdHasItsItemAcrossAGapAndASave) {
  constexpr int32_t counter = 5;
  // Empties the database first, so that ids 1 and 3 leave a real gap at 2. Index 1 then holds id
  // 3, which shows that an index cannot be turned into an id by adding one.
  DBCommonEvent->Clear();
  Db(1, TQorCommonEventItem::TriggerCall, CodeScript({}));
  Db(3, TQorCommonEventItem::TriggerParallel, Script({{10220, 0, {0, counter, counter, 1, 0, 1}}}));
  ASSERT_EQ(QorgCommonEvent->GetCount(), 2);
  EXPECT_EQ(QorgCommonEvent->GetByIndex(0)->ID, 1);
  EXPECT_EQ(QorgCommonEvent->GetByIndex(1)->ID, 3);
  QorgCommonEvent->GetByIndex(1)->Update();
  EXPECT_EQ(QorgSystem->GetVariable(counter), 1);

  // The runner comes back under its id, and no item appears for the missing id.
  TMemoryStream s;
  QorgCommonEvent->SaveToStream(s);
  QorgParty->SavedDatabaseCounter = DBSystem->EditCounter;
  QorgCommonEvent->Reset();
  TMemoryStream in(s.Bytes());
  QorgCommonEvent->LoadFromStream(in);
  ASSERT_EQ(QorgCommonEvent->GetCount(), 2);
  EXPECT_EQ(QorgCommonEvent->FindItem(2), nullptr);
  // Looked up by id: a runner restored by its place in the list could land on the wrong event
  // after a gap.
  EXPECT_TRUE(QorgCommonEvent->FindItem(3)->Runner.IsRunning());
}

} // namespace
