#include "state/QGD_Teleport.h"

#include "data/DataBaseObj.h"
#include "data/QD_MapTree.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Save(TCatalog& list) {
  TMemoryStream s;
  list.SaveToStream(s);
  return Hex(s.Bytes());
}

void Load(TCatalog& list, const std::string& hex) {
  TMemoryStream s(Bytes(hex));
  list.LoadFromStream(s);
}

std::vector<int> Keys(const TQorgTeleport& list) {
  std::vector<int> keys;
  for (int i = 0; i < list.GetCount(); ++i) keys.push_back(list.GetItem(i)->ID);
  return keys;
}

TEST(QGD_TeleportTest, EscapePointAlwaysFirst) {
  TQorgTeleport list;
  EXPECT_EQ(Save(list), "01 00 00");
  EXPECT_EQ(list.GetEscapePoint(), list.GetByIndex(0));
  EXPECT_EQ(list.GetEscapePoint()->DestMapId, 0);

  list.SetDestination(9, 1, 2, false, 0);
  list.SetDestination(4, 3, 4, true, 7);
  list.SetDestination(9, 5, 6, false, 0);  // overwritten
  list.SetDestination(-3, 1, 1, false, 0); // no map
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 4, 9}));
  EXPECT_EQ(list.GetByID(9)->DestX, 5);
  EXPECT_EQ(list.GetByID(4)->DestMapId, 4);
  EXPECT_EQ(list.GetByID(4)->ArrivalSwitchId, 7);

  // Deleting keeps the other keys; the escape point is never deleted.
  list.DeleteDestination(4);
  list.DeleteDestination(0);
  list.DeleteDestination(12);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 9}));
  EXPECT_EQ(list.GetByIndex(1)->DestY, 6);

  list.Reset();
  EXPECT_EQ(Save(list), "01 00 00");
}

TEST(QGD_TeleportTest, SaveChunkBothWays) {
  TQorgTeleport list;
  TQorgTeleportItem* escape = list.GetEscapePoint();
  escape->DestMapId = 2;
  escape->DestX = 10;
  escape->DestY = 200;
  list.SetDestination(5, 3, 4, true, 130);
  const std::string hex = Save(list);
  EXPECT_EQ(hex, "02"
                 " 00 01 01 02 02 01 0a 03 02 81 48 00"                     // escape point
                 " 05 01 01 05 02 01 03 03 01 04 04 01 01 05 02 81 02 00"); // map 5
  TQorgTeleport loaded;
  Load(loaded, hex);
  EXPECT_EQ(Save(loaded), hex);
  EXPECT_EQ(loaded.GetByID(5)->SwitchOnArrival, 1);

  // A list without the escape point gets one; negative keys are dropped.
  Load(loaded, "02 8f ff ff ff 7f 00 05 01 01 05 00");
  EXPECT_EQ(Keys(loaded), (std::vector<int>{0, 5}));
  Load(loaded, "00");
  EXPECT_EQ(Keys(loaded), (std::vector<int>{0}));
  // A cut list raises and leaves only the escape point.
  EXPECT_THROW(Load(loaded, "02 05 01 01"), EReadError);
  EXPECT_EQ(Keys(loaded), (std::vector<int>{0}));
}

TEST(QGD_TeleportTest, AMissingEntryRaisesTheAssertionError) {
  TQorgTeleport list;
  EXPECT_THROW(list.GetByID(3), Exception);
  EXPECT_THROW(list.GetByIndex(1), Exception);
}

// On the commands game: its room's sign shows its second page while switch 1 is on.
class QGD_TeleportExecuteTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    Reopen(FixtureGameFolder("commands"));
    // Map 8 is an area of the room.
    TQorMapTreeItem* area = MapTree->GetOrCreate(8);
    area->NodeKind = TQorMapTreeItem::KindArea;
    area->Parent = 1;
  }
  int32_t SignPage() { return QorgMap->Events->GetByID(3)->GetPageId(); }
};

TEST_F(QGD_TeleportExecuteTest, TakesThePartyThereFacingDownWithThePagesRefreshed) {
  struct Case {
    int map;
    bool withSwitch;
    int32_t signPage;
  };
  const Case cases[] = {
      {1, false, 1},
      {8, false, 1}, // an area: its parent map
      {1, true, 2},  // the switch is on before the pages are looked at again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    QorgSystem->SetSwitch(1, 0);
    QorgParty->SetPosition(1, 2, 2);
    QorgParty->Direction = QorgParty->Facing = 0;
    QorgMap->Events->RefreshPages();
    ASSERT_EQ(SignPage(), 1);
    TQorgTeleport list;
    list.SetDestination(c.map, 7, 9, c.withSwitch, 1);
    list.GetByID(c.map)->Execute();
    EXPECT_EQ(QorgParty->MapId, 1);
    EXPECT_EQ(QorgParty->X, 7);
    EXPECT_EQ(QorgParty->Y, 9);
    EXPECT_EQ(QorgParty->Direction, 2);
    EXPECT_EQ(QorgParty->Facing, 2);
    EXPECT_EQ(SignPage(), c.signPage);
  }
}

TEST_F(QGD_TeleportExecuteTest, ThePartyLeavesItsVehicleFirst) {
  QorgParty->SetPosition(1, 2, 2);
  QorgParty->Aboard = 1;
  TQorgTeleport list;
  list.SetDestination(1, 7, 9, false, 0);
  list.GetByID(1)->Execute();
  EXPECT_EQ(QorgParty->Aboard, 0);
}

TEST_F(QGD_TeleportExecuteTest, ToAnotherMapTheWaitingScriptLosesItsOwner) {
  // A script of the room's greeter stands on the foreground, as one that opened the menu does.
  QorgParty->SetPosition(1, 2, 2);
  QorgScripter->Start(1, TQorEventScriptList());
  TQorgTeleport list;
  list.SetDestination(1, 7, 9, false, 0);
  list.GetByID(1)->Execute();
  EXPECT_EQ(QorgScripter->GetTopFrame().OwnerEventId, 1) << "the same map";
  list.SetDestination(2, 3, 3, false, 0);
  list.GetByID(2)->Execute();
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgScripter->GetTopFrame().OwnerEventId, 0);
}

} // namespace
