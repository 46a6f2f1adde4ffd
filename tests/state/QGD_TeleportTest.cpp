#include "state/QGD_Teleport.h"

#include "data/DataBaseObj.h"
#include "data/QD_MapTree.h"
#include "state/QGD_System.h"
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

// Records the field calls in order.
class FakeField : public TQorgTeleportField {
public:
  void LeaveVehicle() override { Calls += "leave;"; }
  void SetPlayerPosition(int32_t mapId, int32_t x, int32_t y) override {
    Calls +=
        "at " + std::to_string(mapId) + " " + std::to_string(x) + " " + std::to_string(y) + ";";
  }
  void SetPlayerDirection(int32_t direction) override {
    Calls += "face " + std::to_string(direction) + ";";
  }
  void RefreshEventPages() override {
    Calls += "pages";
    if (QorgSystem != nullptr && QorgSystem->GetSwitch(5) != 0) Calls += " with switch 5";
    Calls += ";";
  }
  std::string Calls;
};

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

class QGD_TeleportExecuteTest : public ::testing::Test {
protected:
  void SetUp() override {
    DBSystem = &Db;
    QorgSystem = new TQorgSystem();
    QorgTeleportField = &Field;
    MapTree = &Tree;
    Tree.GetOrCreate(3);
    TQorMapTreeItem* area = Tree.GetOrCreate(8);
    area->NodeKind = TQorMapTreeItem::KindArea;
    area->Parent = 3;
  }
  void TearDown() override {
    delete QorgSystem;
    QorgSystem = nullptr;
    QorgTeleportField = nullptr;
    MapTree = nullptr;
    DBSystem = nullptr;
  }
  TQorSystem Db;
  TQorMapTree Tree;
  FakeField Field;
};

TEST_F(QGD_TeleportExecuteTest, TakesThePartyThereFacingDown) {
  struct Case {
    int map;
    bool withSwitch;
    const char* calls;
  };
  const Case cases[] = {
      {3, false, "leave;at 3 7 9;face 2;pages;"},
      {8, false, "leave;at 3 7 9;face 2;pages;"}, // an area: its parent map
      {11, true, "leave;at 11 7 9;face 2;pages with switch 5;"},
  };
  for (const Case& c : cases) {
    TQorgTeleport list;
    list.SetDestination(c.map, 7, 9, c.withSwitch, 5);
    Field.Calls.clear();
    QorgSystem->Clear();
    list.GetByID(c.map)->Execute();
    EXPECT_EQ(Field.Calls, c.calls) << c.map;
  }
}

} // namespace
