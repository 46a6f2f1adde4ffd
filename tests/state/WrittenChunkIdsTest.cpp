// The writer asks a record only for the chunk ids found once for its class, unless the record
// says its ids follow its state, so every other record of a class must give the same ids: any
// record of the games' databases, map trees, maps and saves, and the records in the states in
// which their writers leave a field out.
#include "data/Catalog.h"
#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <typeindex>
#include <typeinfo>

namespace {

std::string Ids(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return text;
}

// The ids the record's reader describes as the record is now.
std::vector<int> ProbeReadIds(TCatalogBaseItem& record) {
  std::vector<int> ids;
  TCatalogVarData d;
  for (int id = 1; id <= MaxWrittenChunkId; ++id) {
    d.Reset();
    record.DescribeField(id, d, true);
    if (d.Kind != vkNone) ids.push_back(id);
  }
  return ids;
}

// A record gives the ids kept for its class unless it says they follow its state, to its
// writer and to its reader (those of the first record of the class seen); its nested records
// and list items too.
void ExpectTheClassIds(TCatalogBaseItem& record, const std::string& where) {
  const std::vector<int> probed = ProbeWrittenChunkIds(record);
  if (record.DescribesTheIdsOfItsClass()) {
    EXPECT_EQ(Ids(probed), Ids(WrittenChunkIds(record)))
        << typeid(record).name() << " in " << where;
    static std::map<std::type_index, std::vector<int>> readIds;
    auto [first, added] = readIds.try_emplace(typeid(record), ProbeReadIds(record));
    if (!added) {
      EXPECT_EQ(Ids(ProbeReadIds(record)), Ids(first->second))
          << typeid(record).name() << " in " << where << ", as read";
    }
  }
  TCatalogVarData d;
  for (int id : probed) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (d.Kind == vkRecord) ExpectTheClassIds(d.Record(), where);
    if (d.Kind == vkList)
      for (int i = 0; i < d.List().GetCount(); ++i) ExpectTheClassIds(*d.List().GetItem(i), where);
  }
}

void ExpectTheClassIds(TCatalog& list, const std::string& where) {
  for (int i = 0; i < list.GetCount(); ++i) ExpectTheClassIds(*list.GetItem(i), where);
}

// The open game's database, map tree, every map file and save data.
void ExpectTheClassIdsInTheGame(const std::string& where) {
  for (const TDataBaseTable& table : TQorDataBase::Tables()) {
    if (table.List != nullptr) ExpectTheClassIds(*table.List, where);
    if (table.Record != nullptr) ExpectTheClassIds(*table.Record, where);
  }
  ExpectTheClassIds(*MapTree, where);
  for (const auto& entry : std::filesystem::directory_iterator(GameFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 4 || name.substr(name.size() - 4) != ".qmu") continue;
    TQorMap map(0);
    map.LoadFromFile(entry.path().string());
    ExpectTheClassIds(map, where + name);
  }
  for (const TSaveChunk& chunk : TQorgSaveData::Chunks()) {
    if (chunk.Record != nullptr) ExpectTheClassIds(*chunk.Record, where + " save");
    if (chunk.List != nullptr) ExpectTheClassIds(*chunk.List, where + " save");
  }
}

class WrittenChunkIdsTest : public TGameStateTest {};

TEST_F(WrittenChunkIdsTest, EveryRecordOfAClassGivesTheIdsKeptForIt) {
  PlaySomeGame();
  ExpectTheClassIdsInTheGame("basic");
  Reopen(DemoGameFolder());
  ExpectTheClassIdsInTheGame("demo");
  for (const auto& entry : std::filesystem::directory_iterator(FixtureGameFolder(""))) {
    Reopen(entry.path().string() + "/");
    ExpectTheClassIdsInTheGame(entry.path().filename().string());
  }
}

// A tileset leaves its tables out at their defaults, a map a layer of another size than the
// map's: their writers describe those ids in some states only.
TEST_F(WrittenChunkIdsTest, RecordsThatLeaveFieldsOutByTheirStateSaySo) {
  TQorChipSetItem plain(1), changed(2);
  changed.Terrain[3] = 2;
  changed.LowerPassability[4] = 1;
  changed.UpperPassability[5] = 1;
  ExpectTheClassIds(changed, "a changed tileset");
  ExpectTheClassIds(plain, "a cleared tileset");

  TQorMap map(1), unsized(2);
  map.LowerLayer.Resize(map.Width, map.Height);
  map.UpperLayer.Resize(map.Width, map.Height);
  ExpectTheClassIds(map, "a map");
  ExpectTheClassIds(unsized, "a map whose layers are not its size");
}

} // namespace
