// molven-data on map files, the map tree, and the database tables of events and tilesets.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Shared by the map and database samples. The first line mixes double-byte text with a negative
// parameter and one too large for a byte; the second keeps its code at 0.
void AddScript(TQorEventScriptList& script) {
  script.Clear();
  TQorEventScriptLine* line = script.Add();
  line->Code = 10110;
  line->Text = "\x83\x41 hello";
  line->SetParamCount(2);
  line->SetParam(0, -1);
  line->SetParam(1, 300);
  line = script.Add();
  line->Code = 0;
}

std::string SampleMap() {
  TQorMap map(0);
  map.Width = 3;
  map.Height = 2;
  map.ScrollType = 3;
  map.PanoramaFile = "Sky";
  map.RoomHeight = 1;
  map.EditCounter = 4;
  map.Chunk60[0] = 9;
  map.GeneratorTiles[17] = 5001;
  // Both layers take the same 3 by 2 size as the map, and are sized before any tile is set. Tile
  // (2, 1) is the last of the six cells, as 1 * 3 + 2 = 5.
  map.LowerLayer.Resize(3, 2);
  map.UpperLayer.Resize(3, 2);
  map.LowerLayer.SetTile(2, 1, 5143);
  map.UpperLayer.SetTile(0, 0, 10001);
  // The event and page IDs leave gaps (event 3, pages 2 and 3), so a round trip that renumbered
  // items from 1 would not give the same bytes.
  TQorEventItem* event = map.Events.GetOrCreate(3);
  event->Name = "Door";
  event->X = 2;
  TQorEventPageItem* page = event->Pages.GetOrCreate(2);
  page->SpriteFile = "\x83\x41";
  page->Condition.Flags = 0x10;
  page->Condition.Hero = 4;
  AddScript(page->Script);
  std::string route = std::string("\x20\x05\x21\x06\x22\x03Hat\x07\x23\x02se\x50\x64\x32\x0b", 17);
  page->MoveRoute.SetCommands(reinterpret_cast<const uint8_t*>(route.data()),
                              static_cast<int32_t>(route.size()));
  page->MoveRoute.Repeat = 0;
  // Values the writer leaves out although they read back as others.
  event->Pages.GetOrCreate(3)->Condition.Hero = 0;
  TMemoryStream s;
  map.SaveUnitToStream(s);
  return s.Bytes();
}

// Builds a root, a map and an area whose parent is that map, then returns the saved bytes.
std::string SampleTree() {
  TQorMapTree tree;
  tree.GetOrCreate(0);
  TQorMapTreeItem* map = tree.GetOrCreate(1);
  map->Name = "Field";
  map->MusicMode = 2;
  map->Music.FileName = "Song";
  map->Music.Tempo = 90;
  map->Encounters.GetOrCreate(1)->Troop = 3;
  map->Encounters.GetOrCreate(2);
  // Entry 4 sets its troop to 0 explicitly while entry 2 leaves it untouched, and ID 3 is skipped;
  // the saved bytes must survive all three cases.
  map->Encounters.GetOrCreate(4)->Troop = 0;
  TQorMapTreeItem* area = tree.GetOrCreate(2);
  area->Parent = 1;
  area->NodeKind = TQorMapTreeItem::KindArea;
  area->AreaRect[8] = 5;
  area->EncounterSteps = 12;
  // The order holds pointers to nodes, so the nodes must be created first. It runs 0, 2, 1 rather
  // than by ID, which exposes any step that sorts it.
  tree.TreeOrder = {tree.GetByID(0), tree.GetByID(2), tree.GetByID(1)};
  tree.ActiveMapId = 2;
  tree.StartPosition.Positions[0] = {1, 4, 5};
  tree.StartPosition.Positions[3] = {2, 0, 7};
  TMemoryStream s;
  tree.SaveTreeToStream(s);
  return s.Bytes();
}

} // namespace

// Layers appear in the JSON as hex of little-endian 16-bit tiles: 5143 is 0x1417 and prints as
// 1714 in the last cell. In the upper layer 10001 prints as 1127, and the untouched cells hold
// 10000, printed as 1027. The sprite name goes in as the Shift-JIS bytes 83 41 and must come out
// as the same character in UTF-8, e3 82 a2.
TEST(MolvenDataMaps, MapFileRoundTripsByteForByte) {
  TTempFolder temp;
  std::string json = RoundTripThroughJson(temp, SampleMap());
  for (const char* expected :
       {"\"kind\": \"map\"", "\"LowerLayer\": \"000000000000000000001714\"",
        "\"UpperLayer\": \"112710271027102710271027\"", "\"chunk60\": \"09",
        "\"PanoramaFile\": \"Sky\"", "\"SpriteFile\": \"\xe3\x82\xa2\"", "\"Repeat\": false"})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  EXPECT_EQ(json.find("\"ID\": 0"), std::string::npos);
}

// The last start position, {2, 0, 7}, is the one that shows up as `AirshipMapId` 2.
TEST(MolvenDataMaps, MapTreeRoundTripsByteForByte) {
  TTempFolder temp;
  std::string json = RoundTripThroughJson(temp, SampleTree());
  for (const char* expected :
       {"\"kind\": \"maptree\"", "\"Nodes\": [", "\"TreeOrder\": [", "\"ActiveMapId\": 2",
        "\"AirshipMapId\": 2", "\"Troop\": 3", "\"FileName\": \"Song\""})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
}

TEST(MolvenDataMaps, DataBaseTilesetsAndCommonEventsRoundTrip) {
  TQorDataBase db;
  // The items are added through `DBChipSet` and `DBCommonEvent` rather than through `db`, yet
  // saving `db` must write them, as the JSON checks below confirm.
  TQorChipSetItem* chipSet = DBChipSet->GetOrCreate(2);
  chipSet->GraphicName = "World";
  chipSet->Terrain[5] = 3;
  chipSet->UpperPassability[7] = 0x1f;
  TQorCommonEventItem* common = DBCommonEvent->GetOrCreate(1);
  common->Trigger = TQorCommonEventItem::TriggerParallel;
  AddScript(common->Script);
  TMemoryStream s;
  db.SaveToStream(s);
  // Saving raised the system record's edit counter; the file holds the raised value.
  TTempFolder temp;
  std::string json = RoundTripThroughJson(temp, s.Bytes());
  for (const char* expected : {"\"DBChipSet\": [", "\"DBCommonEvent\": [", "\"Terrain\": \"",
                               "\"GraphicName\": \"World\""})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
}

TEST(MolvenDataMaps, BadMapFilesGiveTheEngineMessage) {
  TTempFolder temp;
  // The explicit length of 15 (one length byte, ten letters, four more bytes) keeps the trailing
  // zeros, which a plain C string would lose.
  temp.Write("bad", std::string("\x0aQorMapUnit\x02\x01\x00\x00", 15));
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "bad'"), 1);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "err"), temp.Path() + "bad: Stream read error\n");
  // The order names node 2 while only node 1 is defined, so the build has to refuse it.
  temp.Write("bad.json", R"({"kind": "maptree", "Nodes": [{"ID": 1}], "TreeOrder": [2]})");
  EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "bad.json' '" + temp.Path() + "x'"), 1);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "err"),
            temp.Path() +
                "bad.json: TreeOrder: Event script referenced a map that does not exist.\n");
  // A failed build must leave no output file behind.
  EXPECT_FALSE(FileExists(temp.Path() + "x"));
}
