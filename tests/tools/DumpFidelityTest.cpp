// molven-data on hand-written files: the dump shows what the reader holds, a build keeps what
// the file means, and a file of the wrong signature is reported as the kind it claims to be.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "molven-data/MolvenData.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/DumpPath.h"
#include "support/RecordBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

const std::string MapSignature = "\x0aQorMapUnit";

// A map of one event with one page whose condition is empty: the file lacks the room height,
// the condition's hero and the page's script.
const std::string MapWithoutChunks =
    MapSignature + std::string("\x51\x0b\x01\x01\x05\x06\x01\x01\x02\x01\x00\x00\x00\x00", 14);

std::string Dump(const TTempFolder& temp, const std::string& name, const std::string& bytes) {
  temp.Write(name, bytes);
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + name + "'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  return ReadWholeFile(temp.Path() + "out");
}

// Dumps the bytes and builds the dump; answers the built file.
std::string Rebuild(const TTempFolder& temp, const std::string& bytes) {
  temp.Write("dump.json", Dump(temp, "original", bytes));
  EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "dump.json' '" + temp.Path() + "built'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  return ReadWholeFile(temp.Path() + "built");
}

void ReadMap(TQorMap& map, const std::string& bytes) {
  TMemoryStream stream(bytes);
  map.LoadUnitFromStream(stream);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Builds the JSON into the file "built" of the folder; answers the exit status.
int Build(const TTempFolder& temp, const std::string& json) {
  temp.Write("edited.json", json);
  int status =
      RunDataTool(temp, "build '" + temp.Path() + "edited.json' '" + temp.Path() + "built'");
  EXPECT_EQ(status, 0) << ReadWholeFile(temp.Path() + "err");
  return status;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A database as our writer makes it, each chunk replaced by what the edit gives for it (whole
// chunks, possibly none or several).
std::string DataBaseWith(const std::function<std::string(int32_t id, const std::string&)>& edit) {
  TMemoryStream written;
  {
    TQorDataBase db;
    db.SaveToStream(written);
  }
  TMemoryStream file;
  std::string signature;
  written.SetPosition(0);
  ReadSizedString(written, signature);
  WriteSizedString(file, signature);
  ReadChunkSequence(written, [&](int32_t id, int32_t size) {
    std::string payload(static_cast<size_t>(size), '\0');
    written.ReadBuffer(payload.data(), payload.size());
    file.WriteBytes(edit(id, payload));
  });
  return file.Bytes();
}

} // namespace

TEST(DumpFidelity, AbsentChunksShowTheirReadDefaults) {
  TTempFolder temp;
  std::string json = Dump(temp, "a.qmu", MapWithoutChunks);
  for (const char* expected :
       {"\"RoomHeight\": 2", "\"Hero\": 1", "\"ScriptLength\": 4", "\"Script\": \"00000000\"",
        "\"absent\": [\"ScrollType\", \"RoomHeight\", \"chunk60\", \"chunk61\", "
        "\"GeneratorTiles\", "
        "\"LowerLayer\", \"UpperLayer\"]",
        "\"absent\": [\"Flags\", \"Hero\"]", "\"MoveRoute\", \"ScriptLength\", \"Script\"]"})
    EXPECT_TRUE(Has(json, expected)) << expected;

  // An encounter without its troop fights troop 1.
  std::string tree = std::string("\x0aQorMapTree", 11) +
                     std::string("\x01\x01\x29\x03\x01\x01\x00\x00", 8) + // node 1
                     std::string("\x00\x00", 2) +                         // tree order, active
                     std::string("\x00", 1);                              // start position
  json = Dump(temp, "t.qmt", tree);
  EXPECT_TRUE(Has(json, "\"Troop\": 1")) << json;
  EXPECT_TRUE(Has(json, "\"absent\": [\"Troop\"]")) << json;
}

TEST(DumpFidelity, RebuildKeepsWhatTheFileMeans) {
  TTempFolder temp;
  TQorMap map(0);
  const std::string built = Rebuild(temp, MapWithoutChunks);
  EXPECT_EQ(built, MapWithoutChunks) << "every chunk the file lacked is left out again";
  ReadMap(map, built);
  EXPECT_EQ(map.RoomHeight, 2);
  TQorEventPageItem* page = map.Events.GetByID(1)->Pages.GetByID(1);
  EXPECT_EQ(page->Condition.Hero, 1);
  ASSERT_EQ(page->Script.GetCount(), 1) << "the end line survives";
  EXPECT_EQ(page->Script.GetLine(0)->Code, 0);
  // Still absent where they were: a second dump is the first.
  EXPECT_EQ(Dump(temp, "again.qmu", ReadWholeFile(temp.Path() + "built")),
            ReadWholeFile(temp.Path() + "dump.json"));

  // Stored values that the writer's defaults would drop stay stored: room height 1 and
  // hero 0 of a file from another writer.
  std::string stored = MapSignature + std::string("\x32\x01\x01", 3) +
                       std::string("\x51\x0e\x01\x01\x05\x09\x01\x01\x02\x04\x07\x01\x00\x00"
                                   "\x00\x00\x00",
                                   17);
  ReadMap(map, Rebuild(temp, stored));
  EXPECT_EQ(map.RoomHeight, 1);
  EXPECT_EQ(map.Events.GetByID(1)->Pages.GetByID(1)->Condition.Hero, 0);
}

// A 30x20 map without its layers keeps the 20x15 layers a map starts with.
TEST(DumpFidelity, AMapWithoutLayersRebuildsWithoutLayers) {
  TQorMap map(0);
  map.Width = 30;
  map.Height = 20;
  TMemoryStream written;
  map.SaveUnitToStream(written);
  const std::string bytes = written.Bytes();
  ASSERT_EQ(bytes.find(std::string("\x47\x89", 2)), std::string::npos) << "no lower layer";
  TTempFolder temp;
  EXPECT_EQ(Rebuild(temp, bytes), bytes);
  ReadMap(map, ReadWholeFile(temp.Path() + "built"));
  EXPECT_EQ(map.Width, 30);
  EXPECT_EQ(map.LowerLayer.GetTile(19, 14), 0);
  EXPECT_EQ(map.LowerLayer.GetTile(25, 17), -1);
  EXPECT_EQ(map.UpperLayer.GetTile(25, 17), -1);

  // One layer given: the other stays out.
  map.UpperLayer.Resize(30, 20);
  map.UpperLayer.SetTile(25, 17, 10001);
  written.Clear();
  map.SaveUnitToStream(written);
  EXPECT_EQ(Rebuild(temp, written.Bytes()), written.Bytes());
  ReadMap(map, ReadWholeFile(temp.Path() + "built"));
  EXPECT_EQ(map.UpperLayer.GetTile(25, 17), 10001);
  EXPECT_EQ(map.LowerLayer.GetTile(25, 17), -1);
}

TEST(DumpFidelity, FilesOfOurWriterRebuildByteForByte) {
  TQorMap map(0);
  map.RoomHeight = 1; // left out, so it reads back as 2
  TQorEventPageItem* page = map.Events.GetOrCreate(1)->Pages.GetOrCreate(1);
  page->Condition.Hero = 0;
  TMemoryStream written;
  map.SaveUnitToStream(written);
  TTempFolder temp;
  EXPECT_EQ(Rebuild(temp, written.Bytes()), written.Bytes());

  TQorMapTree tree;
  tree.GetOrCreate(1)->Encounters.GetOrCreate(1)->Troop = 0;
  tree.TreeOrder = {tree.GetByID(1)};
  TMemoryStream treeBytes;
  tree.SaveTreeToStream(treeBytes);
  EXPECT_EQ(Rebuild(temp, treeBytes.Bytes()), treeBytes.Bytes());
}

TEST(DumpFidelity, AbsentNamesOnlyFieldsThatMayBeAbsent) {
  TTempFolder temp;
  for (const char* absent : {"[\"ID\"]", "[\"NoSuchField\"]", "\"RoomHeight\""}) {
    temp.Write("bad.json", std::string("{\"kind\": \"map\", \"absent\": ") + absent + "}");
    EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "bad.json' '" + temp.Path() + "x'"), 1)
        << absent;
    EXPECT_TRUE(Has(ReadWholeFile(temp.Path() + "err"), "absent")) << absent;
    EXPECT_FALSE(FileExists(temp.Path() + "x"));
  }
}

TEST(DumpFidelity, WrongSignaturesNameTheKindTheFileClaims) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Message;
  };
  const TCase cases[] = {
      {"broken.png", "\x88PNG\r\n\x1a\n" + std::string(40, '\0'), "Invalid PNG Image"},
      {"BROKEN.PNG", "\x89PNX" + std::string(40, '\0'), "Invalid PNG Image"},
      {"broken.xyz", "XYZ2" + std::string(40, '\0'), "Invalid XYZ Image"},
      {"broken.bmp", "BX" + std::string(60, '\0'), "Invalid Bitmap Image."},
      {"Map0001.qmu", "\x0aQorMapUnix\x00",
       "Event script referenced a \"shigunichi\" that does not exist."},
  };
  TTempFolder temp;
  for (const TCase& c : cases) {
    temp.Write(c.Name, c.Bytes);
    EXPECT_EQ(RunDataTool(temp, std::string("dump '") + temp.Path() + c.Name + "'"), 1) << c.Name;
    EXPECT_EQ(ReadWholeFile(temp.Path() + "err"), temp.Path() + c.Name + ": " + c.Message + "\n")
        << c.Name;
  }
}

// Chunks 4 and 15 of the battle settings hold one field: it is one member, and editing it
// reaches the game.
TEST(DumpFidelity, AFieldOfTwoChunkIdsIsOneMember) {
  std::string original;
  {
    TQorDataBase db;
    DBBattle->DefeatContinues = 1;
    TMemoryStream written;
    db.SaveToStream(written);
    original = written.Bytes();
  }
  TTempFolder temp;
  const std::string json = Dump(temp, "a.qdb", original);
  const TJsonValue dump = ParseJson(json);
  const TJsonValue* battle = dump.Find("DBBattle");
  ASSERT_NE(battle, nullptr);
  std::vector<std::string> keys;
  for (const auto& member : battle->Members) keys.push_back(member.first);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "DefeatContinues"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "chunk15"), 0);

  ASSERT_EQ(Build(temp, Replaced(json, "\"DefeatContinues\": 1", "\"DefeatContinues\": 0")), 0);
  TQorDataBase db;
  db.LoadFromFile(temp.Path() + "built");
  EXPECT_EQ(DBBattle->DefeatContinues, 0);
}

// A list naming event 1 twice: the reader keeps the later record, whose page lacks its script
// length as the earlier one's does.
TEST(DumpFidelity, AnIdNamedTwiceGivesTwoItemsOfValidJson) {
  const std::string event = std::string("\x01\x01", 2) + "%" +                   // name
                            std::string("\x05\x06\x01\x01\x02\x01\x00\x00", 8) + // one page
                            std::string("\x00", 1);
  std::string first = event, second = event;
  first[2] = 'A';
  second[2] = 'B';
  const std::string events = std::string("\x02\x01", 2) + first + "\x01" + second;
  const std::string bytes =
      MapSignature + "\x51" + static_cast<char>(events.size()) + events + std::string(1, '\0');
  TQorMap map(0);
  ReadMap(map, bytes);
  ASSERT_EQ(map.Events.GetCount(), 1);
  ASSERT_EQ(map.Events.GetByID(1)->Name, "B");

  TTempFolder temp;
  const TJsonValue dump = ParseJson(Dump(temp, "a.qmu", bytes));
  const TJsonValue& items = At(dump, "Events");
  ASSERT_EQ(items.Items.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TJsonValue& item = items.Items[i];
    EXPECT_EQ(At(item, "ID").Num, 1);
    EXPECT_EQ(At(item, "Name").Text, i == 0 ? "A" : "B");
    const TJsonValue& page = At(item, "Pages").Items.at(0);
    EXPECT_EQ(std::count_if(page.Members.begin(), page.Members.end(),
                            [](const auto& m) { return m.first == "absent"; }),
              1);
  }

  const std::string built = Rebuild(temp, bytes);
  EXPECT_EQ(built, bytes) << "both records, in the file's order";
  ReadMap(map, built);
  ASSERT_EQ(map.Events.GetCount(), 1);
  EXPECT_EQ(map.Events.GetByID(1)->Name, "B");
  EXPECT_EQ(map.Events.GetByID(1)->Pages.GetByID(1)->Script.GetCount(), 1) << "the end line";

  // Ids out of order keep their order too.
  const std::string reversed = std::string("\x02\x02", 2) + second + "\x01" + first;
  const std::string file =
      MapSignature + "\x51" + static_cast<char>(reversed.size()) + reversed + std::string(1, '\0');
  EXPECT_EQ(Rebuild(temp, file), file);
}

// A tileset whose only stored upper entry that differs is the empty upper tile's: our writer
// leaves such a chunk out, yet the reader takes it.
// A build asks a record whose class describes its ids for those ids and the fields its JSON
// gives, not for every id; a field only the reader describes is still written as given.
TEST(DumpFidelity, ABuildAsksARecordOnlyItsClassIdsAndThoseItsJsonGives) {
  class TCounted : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (!reading) ++WriterAsked;
      if (id == 2) d.InitInteger(&Value, 0, "Value");
      if (id == 9 && reading) d.InitInteger(&ReadOnly, 0, "ReadOnly");
    }
    int WriterAsked = 0;
    int32_t Value = 0, ReadOnly = 0;
  };
  TCounted first, built;
  WrittenChunkIds(first); // the class's ids, found once
  TKeepChunkPresence keep;
  const TJsonValue json = ParseJson(R"({"Value": 3, "ReadOnly": 5})");
  JsonToRecord(json, built);
  EXPECT_EQ(Hex(WriteRecord(built)), "02 01 03 09 01 05 00");
  EXPECT_EQ(built.WriterAsked, 2) << "id 2 when the JSON is given and when it is written";
}

// A dump asks a record whose class describes its ids for those ids and the ones its file
// gives, not for every id: a chunk only the reader takes is still shown, one past the ids a
// record may write is kept as its bytes, and the build gives the file back.
TEST(DumpFidelity, ADumpAsksARecordOnlyItsClassIdsAndThoseItsFileGives) {
  class TCounted : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (!reading) WriterAsked.insert(id);
      if (id == 2) d.InitInteger(&Value, 0, "Value");
      if (id == 4) d.InitInteger(&Unset, 0, "Unset");
      if (id == 9 && reading) d.InitInteger(&ReadOnly, 0, "ReadOnly");
      if (id == 1000 && reading) d.InitInteger(&Beyond, 0, "Beyond");
    }
    std::set<int> WriterAsked;
    int32_t Value = 0, Unset = 6, ReadOnly = 0, Beyond = 0;
  };
  TCounted first, dumped;
  WrittenChunkIds(first); // the class's ids, found once
  const std::string bytes =
      Chunk(2, "\x03") + Chunk(9, "\x05") + Chunk(1000, "\x07") + std::string(1, '\0');
  ReadRecord(dumped, bytes);
  dumped.WriterAsked.clear();
  TJsonValue json = RecordToJson(dumped);
  EXPECT_EQ(dumped.WriterAsked, (std::set<int>{2, 4}));
  TMemoryStream raw(bytes);
  MarkAbsentChunks(dumped, raw, json);
  EXPECT_EQ(dumped.WriterAsked, (std::set<int>{2, 4, 9, 1000}));
  EXPECT_EQ(WriteJson(json), R"({
  "Value": 3,
  "Unset": 6,
  "ReadOnly": 5,
  "absent": ["Unset"],
  "chunks": [
    "Value",
    "ReadOnly",
    {
      "raw": "87680107"
    }
  ]
}
)");
  TKeepChunkPresence keep;
  TCounted built;
  JsonToRecord(json, built);
  EXPECT_EQ(Hex(WriteRecord(built)), Hex(bytes));
}

// A build finds a field by its name among the ids the reader has described for records of
// the class, and asks on past them only as far as the name: asking may act on the record as
// reading the chunk begins to, so none is asked past the field it names.
TEST(DumpFidelity, ABuildFindsAFieldByItsNameAmongTheIdsItsClassReads) {
  class TRead : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (reading) ReaderAsked.push_back(id);
      if (id == 2) d.InitInteger(&Value, 0, "Value");
      if (id == 700 && reading) d.InitInteger(&ReadOnly, 0, "ReadOnly");
    }
    std::vector<int> ReaderAsked;
    int32_t Value = 0, ReadOnly = 0;
  };
  auto ids = [](std::vector<int> before, int from, int to, std::vector<int> after) {
    for (int id = from; id <= to; ++id) before.push_back(id);
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  // In turn on records of one class: each is asked the ids found before, those from where the
  // last look stopped to the field, and the field's id again to be set.
  ForgetFieldIdsOfClasses();
  const struct {
    const char* Json;
    std::vector<int> Asked;
    int32_t Value, ReadOnly;
  } cases[] = {
      {R"({"Value": 3})", {1, 2, 2}, 3, 0},
      {R"({"ReadOnly": 5})", ids({2}, 3, 700, {700}), 0, 5},
      {R"({"ReadOnly": 4, "Value": 1})", {2, 700, 700, 2, 2}, 1, 4},
      {R"({"Nothing": 1})", ids({2, 700}, 701, MaxWrittenChunkId, {}), 0, 0},
      {R"({"Nothing": 1})", {2, 700}, 0, 0},
  };
  for (const auto& c : cases) {
    TRead record;
    const TJsonValue json = ParseJson(c.Json);
    bool known = true;
    try {
      JsonToRecord(json, record);
    } catch (const EJsonError& e) {
      known = false;
      EXPECT_TRUE(Has(e.what(), "unknown field \"Nothing\"")) << e.what();
    }
    EXPECT_EQ(known, json.Find("Nothing") == nullptr) << c.Json;
    EXPECT_EQ(record.ReaderAsked, c.Asked) << c.Json;
    EXPECT_EQ(record.Value, c.Value) << c.Json;
    EXPECT_EQ(record.ReadOnly, c.ReadOnly) << c.Json;
  }
}

TEST(DumpFidelity, AChunkTheWriterLeavesOutIsShownWhenTheFileHoldsIt) {
  // The database as our writer makes it, with one tileset of that chunk.
  const std::string tileset = Chunk(5, "\x1b" + Repeat(143, '\x0f')) + std::string(1, '\0');
  const std::string bytes = DataBaseWith([&](int32_t id, const std::string& payload) {
    return Chunk(id, id == 20 ? std::string("\x01\x01", 2) + tileset : payload);
  });

  TTempFolder temp;
  EXPECT_EQ(Rebuild(temp, bytes), bytes);
  EXPECT_TRUE(Has(ReadWholeFile(temp.Path() + "dump.json"), "\"UpperPassability\": \"1b0f0f"));
  TQorDataBase db;
  db.LoadFromFile(temp.Path() + "built");
  EXPECT_EQ(DBChipSet->GetByID(1)->UpperPassability[0], 0x1b);
}

namespace {

const std::string End(1, '\0');

// A map file of the record's chunks.
std::string MapOf(const std::string& chunks) {
  return MapSignature + chunks + End;
}

// A map of one event whose record holds the chunks before its one page, and whose page's
// condition holds the given chunks.
std::string MapOfEvent(const std::string& eventChunks, const std::string& conditionChunks) {
  const std::string page = Chunk(2, conditionChunks + End) + End;
  const std::string event = eventChunks + Chunk(5, "\x01\x01" + page) + End;
  return MapOf(Chunk(81, "\x01\x01" + event));
}

// A map of one event of one page, the page's record being the bytes.
std::string MapOfPage(const std::string& page) {
  return MapOf(Chunk(81, "\x01\x01" + Chunk(5, "\x01\x01" + page) + End));
}

// A map tree file of the nodes' list, then the tree order and active map id, then an empty
// start position.
std::string TreeOf(const std::string& nodes, const std::string& orderAndActive) {
  return std::string("\x0aQorMapTree", 11) + nodes +
         (orderAndActive.empty() ? std::string(2, '\0') : orderAndActive) + End;
}

} // namespace

// Files our writer would not write, yet the reader takes: each chunk the writer would not give
// back is kept as its bytes, and a build gives back the file's own bytes.
TEST(DumpFidelity, EncodingsOurWriterDoesNotMakeRebuildToTheirOwnBytes) {
  const std::string size30x20 = Chunk(2, "\x1e") + Chunk(3, "\x14");
  std::string cells;
  for (int i = 0; i < 300; ++i) cells += std::string{static_cast<char>(i), '\0'};
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"an id the map lacks", MapOf(Chunk(1, "\x02") + Chunk(4, "\xab\xcd"))},
      {"an id an event lacks", MapOfEvent(Chunk(4, "\x09"), "")},
      {"an id a page's condition lacks", MapOfEvent("", Chunk(20, "\x07"))},
      {"an id the start position lacks",
       std::string("\x0aQorMapTree\x00\x00\x00\x01\x01\x03\x05\x01\x07\x00", 21)},
      {"an id a node's encounter lacks",
       std::string("\x0aQorMapTree", 11) +
           std::string("\x01\x01\x29\x06\x01\x01\x63\x01\x05\x00\x00\x00\x00\x00", 14)},
      {"a boolean of two bytes", MapOf(Chunk(55, std::string("\x00\x01", 2)))},
      {"a fixed block of another size", MapOf(Chunk(11, "\x01\x02") + Chunk(31, "\x01"))},
      {"an id twice", MapOf(Chunk(1, "\x02") + Chunk(1, "\x03"))},
      {"an id twice, the later of the wrong size",
       MapOf(Chunk(33, "\x01") + Chunk(33, std::string("\x01\x00", 2)))},
      {"an over-long integer", MapOf(std::string("\x01\x02\x80\x05", 4))},
      {"an over-long chunk size", MapOf(std::string("\x01\x80\x01\x05", 4))},
      {"an over-long chunk id", MapOf(std::string("\x80\x01\x01\x05", 4))},
      {"an integer chunk longer than its value", MapOf(std::string("\x01\x02\x05\x09", 4))},
      {"an integer read on past its empty chunk", MapOf(Chunk(1, "") + Chunk(91, "\x03"))},
      {"chunk id 1000", MapOf(Chunk(1000, std::string(1, '\0')) + Chunk(91, "\x03"))},
      {"a layer before the map's size", MapOf(Chunk(71, cells) + size30x20)},
      {"a layer of another size after the map's size",
       MapOf(size30x20 + Chunk(71, Repeat(1198, '\x01')))},
      {"an upper layer of another size after the map's size",
       MapOf(size30x20 + Chunk(72, Repeat(2, '\x01')))},
      {"a layer of another size before the map's size",
       MapOf(Chunk(71, Repeat(598, '\x01')) + size30x20)},
      {"a layer read, then one of another size at the map's size",
       MapOf(Chunk(71, cells) + size30x20 + Chunk(71, Repeat(2, '\x01')))},
      {"an over-long end marker", MapSignature + Chunk(1, "\x02") + std::string("\x80\x00", 2)},
      {"bytes after the map's end marker", MapOf(Chunk(1, "\x02")) + "\x07"},
      {"an over-long end marker of a condition",
       MapOfEvent("", Chunk(1, "\x01") + std::string("\x80", 1))},
      {"stray bytes after a condition's end",
       MapOf(Chunk(81, std::string("\x01\x01\x05\x07\x01\x01\x02\x02\x00\x09\x00\x00", 12)))},
      {"an over-long count of the map tree's nodes",
       TreeOf(std::string("\x80\x01\x01\x00", 4), std::string("\x00\x00", 2))},
      {"an over-long id of a node", TreeOf(std::string("\x01\x80\x01\x00", 4), "")},
      {"an over-long count of the tree order",
       TreeOf(std::string("\x01\x01\x00", 3), std::string("\x80\x01\x01\x00", 4))},
      {"an over-long id in the tree order",
       TreeOf(std::string("\x01\x01\x00", 3), std::string("\x01\x80\x01\x00", 4))},
      {"an over-long active map id",
       TreeOf(std::string("\x00", 1), std::string("\x00\x80\x80\x05", 4))},
      {"a node's music reading past the nodes", TreeOf("\x01\x01" + Chunk(12, "\x01") + End, "")},
      {"an event's page reading past the events",
       MapOf(Chunk(81, "\x01\x01" + Chunk(5, "\x01\x01\x01") + End) + Chunk(91, "\x03"))},
      {"bytes after the map tree's start position",
       TreeOf(std::string("\x00", 1), std::string("\x00\x00", 2)) + "\x07"},
      {"a condition without its end marker", MapOfPage(Chunk(2, Chunk(2, "\x05")) + End)},
      {"a condition reading the page's next chunk",
       MapOfPage(Chunk(2, Chunk(2, "\x05")) + Chunk(22, "\x03") + End)},
      {"a list of events reading past its chunk", MapOf(Chunk(81, "\x01\x01"))},
      {"an over-long count of events", MapOf(Chunk(81, std::string("\x80\x01\x01\x00", 4)))},
      {"an over-long id of an event", MapOf(Chunk(81, std::string("\x01\x80\x01\x00", 4)))},
  };
  TTempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string json = RoundTripThroughJson(temp, c.Bytes);
    EXPECT_TRUE(Has(json, "\"chunks\": [")) << json;
    EXPECT_EQ(RoundTripThroughJson(temp, ReadWholeFile(temp.Path() + "b.bin")), json);
  }
}

// A text of characters CP932 has under two codes (the NEC and IBM extensions, the NEC row 13
// signs) is shown as its bytes where the code our writer picks for the character is the other
// one, so that the build writes the text's own bytes.
TEST(DumpFidelity, ATextOfACharacterOfTwoCodesRebuildsToItsOwnBytes) {
  TTempFolder temp;
  for (const std::string name : {"Look\xee\x6eg", "\x87\x90"}) {
    SCOPED_TRACE(ToHex(name));
    const std::string json = RoundTripThroughJson(temp, MapOfEvent(Chunk(1, name), ""));
    EXPECT_TRUE(Has(json, "\"cp932\": \"" + ToHex(name) + "\"")) << json;
  }
  // A text in the codes our writer picks is still shown as text.
  for (const std::string name : {"\x81\xe0", "\xfa\x40"}) {
    SCOPED_TRACE(ToHex(name));
    EXPECT_FALSE(Has(RoundTripThroughJson(temp, MapOfEvent(Chunk(1, name), "")), "cp932"));
  }
}

// A signature whose length is an over-long varint, which the readers take: the file is found
// by its extension, and its signature kept.
TEST(DumpFidelity, AnOverLongSignatureLengthRebuildsToTheFilesOwnBytes) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"a.qmu", "\x80" + MapOf(Chunk(1, "\x02"))},
      {"t.qmt", "\x80" + TreeOf(std::string(1, '\0'), "")},
      {"d.qdb", "\x80" + DataBaseWith(Chunk)},
  };
  TTempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string json = Dump(temp, c.Name, c.Bytes);
    const std::string member = "\"signature\": \"" + ToHex(c.Bytes.substr(0, 2));
    EXPECT_TRUE(Has(json, member)) << json;
    ASSERT_EQ(Build(temp, json), 0);
    EXPECT_EQ(ReadWholeFile(temp.Path() + "built"), c.Bytes);
    EXPECT_EQ(Dump(temp, c.Name, c.Bytes), json);

    // Another signature is refused.
    temp.Write("bad.json", Replaced(json, member, "\"signature\": \"8001"));
    EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "bad.json' '" + temp.Path() + "x'"), 1);
    EXPECT_TRUE(Has(ReadWholeFile(temp.Path() + "err"), "signature"));
  }
}

// A chunk kept as its bytes gives way to its field once the field is edited; a field the file
// lacks is written once edited; the other kept chunks stay as they were.
TEST(DumpFidelity, AnEditedFieldOfAKeptChunkIsWrittenFromTheField) {
  const std::string bytes = MapOf(std::string("\x01\x02\x80\x05", 4) + // chip set 5, long
                                  Chunk(1000, "\x07") + Chunk(4, "\xab"));
  TTempFolder temp;
  const std::string json = Dump(temp, "a.qmu", bytes);
  EXPECT_TRUE(Has(json, "\"field\": \"ChipSetId\"")) << json;
  ASSERT_EQ(Build(temp, Replaced(Replaced(json, "\"ChipSetId\": 5", "\"ChipSetId\": 7"),
                                 "\"RoomHeight\": 2", "\"RoomHeight\": 3")),
            0);
  const std::string built = ReadWholeFile(temp.Path() + "built");
  EXPECT_EQ(built,
            MapOf(Chunk(1, "\x07") + Chunk(1000, "\x07") + Chunk(4, "\xab") + Chunk(50, "\x03")));
  TQorMap map(0);
  ReadMap(map, built);
  EXPECT_EQ(map.ChipSetId, 7);
  EXPECT_EQ(map.RoomHeight, 3);

  // A list of an over-long count: its edited item reaches the file.
  const std::string events = MapOf(Chunk(81, std::string("\x80\x01\x01\x00", 4)));
  const std::string eventsJson = Dump(temp, "b.qmu", events);
  EXPECT_TRUE(Has(eventsJson, "\"field\": \"Events\"")) << eventsJson;
  ASSERT_EQ(Build(temp, Replaced(eventsJson, "\"Name\": \"\"", "\"Name\": \"E\"")), 0);
  ReadMap(map, ReadWholeFile(temp.Path() + "built"));
  ASSERT_EQ(map.Events.GetCount(), 1);
  EXPECT_EQ(map.Events.GetByID(1)->Name, "E");
  Build(temp, eventsJson);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "built"), events) << "unedited, as the file had it";

  // A layer the reader resized for a chunk it skipped: the edited layer reaches the file.
  const std::string skipped =
      MapOf(Chunk(2, "\x1e") + Chunk(3, "\x14") + Chunk(71, Repeat(1198, '\x01')));
  ASSERT_EQ(Build(temp, Replaced(Dump(temp, "c.qmu", skipped), "\"LowerLayer\": \"0000",
                                 "\"LowerLayer\": \"0100")),
            0);
  ReadMap(map, ReadWholeFile(temp.Path() + "built"));
  EXPECT_EQ(map.LowerLayer.GetTile(0, 0), 1);
  EXPECT_EQ(map.LowerLayer.GetTile(29, 19), 0);
  EXPECT_EQ(map.UpperLayer.GetTile(29, 19), -1) << "the file lacks the upper layer";

  // A condition that read on past its chunk, edited.
  const std::string past = MapOfPage(Chunk(2, Chunk(2, "\x05")) + Chunk(22, "\x03") + End);
  ASSERT_EQ(Build(temp, Replaced(Dump(temp, "d.qmu", past), "\"SwitchA\": 5", "\"SwitchA\": 6")),
            0);
  ReadMap(map, ReadWholeFile(temp.Path() + "built"));
  EXPECT_EQ(map.Events.GetByID(1)->Pages.GetByID(1)->Condition.SwitchA, 6);
  EXPECT_EQ(map.Events.GetByID(1)->Pages.GetByID(1)->SpriteIndex, 3);
  Build(temp, Dump(temp, "d.qmu", past));
  EXPECT_EQ(ReadWholeFile(temp.Path() + "built"), past) << "unedited, as the file had it";

  // The map tree's parts likewise: the edited active map id is written, the tree order kept.
  const std::string nodes("\x01\x01\x00", 3);
  const std::string tree = TreeOf(nodes, std::string("\x01\x80\x01\x80\x05", 5));
  ASSERT_EQ(
      Build(temp, Replaced(Dump(temp, "t.qmt", tree), "\"ActiveMapId\": 5", "\"ActiveMapId\": 6")),
      0);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "built"),
            TreeOf(nodes, std::string("\x01\x80\x01\x06", 4)));
}

// The database's own chunk sequence, and a table's record, in encodings our writer does not
// make.
TEST(DumpFidelity, ADataBaseOfEncodingsOurWriterDoesNotMakeRebuildsToItsOwnBytes) {
  std::string system;
  const struct {
    const char* Name;
    std::function<std::string(int32_t, const std::string&)> Edit;
  } cases[] = {
      {"the tilesets after the system",
       [&](int32_t id, const std::string& payload) {
         if (id == 20) return std::string();
         if (id == 22) return Chunk(22, payload) + Chunk(20, std::string("\x00", 1));
         return Chunk(id, payload);
       }},
      {"the battle settings twice",
       [](int32_t id, const std::string& payload) {
         return (id == 29 ? Chunk(29, std::string("\x00", 1)) : "") + Chunk(id, payload);
       }},
      {"an unknown chunk twice",
       [](int32_t id, const std::string& payload) {
         return Chunk(id, payload) + (id == 29 ? Chunk(99, "\x01") + Chunk(99, "\x02") : "");
       }},
      {"an over-long size of the system",
       [](int32_t id, const std::string& payload) {
         std::string chunk = Chunk(id, payload);
         return id == 22 ? chunk.insert(1, 1, '\x80') : chunk;
       }},
      {"no battle settings",
       [](int32_t id, const std::string& payload) { return id == 29 ? "" : Chunk(id, payload); }},
      {"the system reading past its chunk",
       [](int32_t id, const std::string& payload) {
         return id == 22 ? Chunk(22, payload.substr(0, payload.size() - 1)) + Chunk(0, "")
                         : Chunk(id, payload);
       }},
      {"the system's music reading past the system into the next chunk",
       [](int32_t id, const std::string& payload) {
         return id == 22 ? Chunk(22, payload.substr(0, payload.size() - 1) +
                                         std::string("\x1f\x01\x05\x00", 4)) +
                               std::string(2, '\0')
                         : Chunk(id, payload);
       }},
      {"an item's conditions beyond the conditions' table, which our writer trims",
       [](int32_t id, const std::string& payload) {
         return id == 13 ? Chunk(13, "\x01\x01" + Chunk(63, "\x02") +
                                         Chunk(64, std::string("\x00\x01", 2)) + End)
                         : Chunk(id, payload);
       }},
      {"an id the system lacks",
       [](int32_t id, const std::string& payload) {
         return Chunk(id, id == 22 ? payload.substr(0, payload.size() - 1) + Chunk(900, "\x01") +
                                         std::string(1, '\0')
                                   : payload);
       }},
  };
  TTempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string json = RoundTripThroughJson(temp, DataBaseWith(c.Edit));
    EXPECT_TRUE(Has(json, "\"chunks\": [")) << json;
    EXPECT_EQ(RoundTripThroughJson(temp, ReadWholeFile(temp.Path() + "b.bin")), json);
  }

  // The settings shown are the later ones read, and so are their marks.
  const TJsonValue twice = ParseJson(Dump(temp, "a.qdb", DataBaseWith(cases[1].Edit)));
  ASSERT_NE(twice.Find("DBBattle"), nullptr);
  EXPECT_EQ(At(twice, "DBBattle").Find(ChunksKey), nullptr);
  EXPECT_EQ(At(twice, "DBBattle").Find(AbsentKey), nullptr);

  // The system kept as its bytes gives way to its edited field, also where it read on past
  // its chunk, or a nested record of it read on past the system.
  for (size_t kept : {3, 5, 6}) {
    SCOPED_TRACE(cases[kept].Name);
    const std::string json = Dump(temp, "a.qdb", DataBaseWith(cases[kept].Edit));
    EXPECT_TRUE(Has(json, "\"field\": \"DBSystem\"")) << json;
    ASSERT_EQ(Build(temp, Replaced(json, "\"BoatName\": \"\"", "\"BoatName\": \"Raft\"")), 0);
    TQorDataBase db;
    db.LoadFromFile(temp.Path() + "built");
    EXPECT_EQ(DBSystem->BoatName, "Raft");
  }
  // The music's field whose value lies past the system, edited, reaches the file.
  const std::string pastJson = Dump(temp, "a.qdb", DataBaseWith(cases[6].Edit));
  // The item's conditions our writer trims, edited, reach the file as our writer writes them.
  const std::string itemJson = Dump(temp, "i.qdb", DataBaseWith(cases[7].Edit));
  TQorDataBase db;
  ASSERT_EQ(Build(temp, Replaced(pastJson, "\"Balance\": 0,", "\"Balance\": 7,")), 0);
  db.LoadFromFile(temp.Path() + "built");
  EXPECT_EQ(DBSystem->Musics[0].Balance, 7);
  EXPECT_EQ(DBSystem->Musics[1].Balance, 50);
  ASSERT_EQ(Build(temp, Replaced(itemJson, "\"Conditions\": \"0001\"", "\"Conditions\": \"0101\"")),
            0);
  db.LoadFromFile(temp.Path() + "built");
  EXPECT_EQ(DBItem->GetByID(1)->GetConditionFlag(1), 1);
  EXPECT_EQ(DBItem->GetByID(1)->Conditions.GetHeldCount(), 1);
}
