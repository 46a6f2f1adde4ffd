// molven-data as a game author meets it: JSON written by hand builds where the writer can work
// a count out, a fault names the file and the place of the value, and files the game reads
// otherwise than our writer writes them dump as the game holds them.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "molven-data/MolvenData.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/RecordBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Two lines: a message "hi", then the end line.
const std::string Script = "e07a000268690000000000";

// The JSON of a record holding the script, with the length member given (or left out).
std::string ScriptMembers(const char* length) {
  return std::string(length != nullptr ? "\"ScriptLength\": " + std::string(length) + ", " : "") +
         "\"Script\": \"" + Script + "\"";
}

// Where a script may lie: the JSON of a file holding it, the file's kind, and the page in the
// database or map read from the file.
struct TScriptPlace {
  const char* Name;
  const char* Kind;
  std::string (*Json)(const std::string& scriptMembers);
  const TQorBaseEventPageItem* (*Page)(const TQorMap& map);
};

const TScriptPlace ScriptPlaces[] = {
    {"DBCommonEvent[id 3]", "database",
     [](const std::string& m) {
       return R"({"kind": "database", "DBCommonEvent": [{"ID": 3, )" + m + "}]}";
     },
     [](const TQorMap&) -> const TQorBaseEventPageItem* { return DBCommonEvent->FindItem(3); }},
    {"DBMonGroup[id 1].Pages[id 2]", "database",
     [](const std::string& m) {
       return R"({"kind": "database", "DBMonGroup": [{"ID": 1, "Pages": [{"ID": 2, )" + m + "}]}]}";
     },
     [](const TQorMap&) -> const TQorBaseEventPageItem* {
       return DBMonGroup->FindItem(1)->Pages.FindItem(2);
     }},
    {"Events[id 4].Pages[id 1]", "map",
     [](const std::string& m) {
       return R"({"kind": "map", "Events": [{"ID": 4, "Pages": [{"ID": 1, )" + m + "}]}]}";
     },
     [](const TQorMap& map) -> const TQorBaseEventPageItem* {
       return map.Events.GetByID(4)->Pages.GetByID(1);
     }},
};

// The script's page as the game reads the built file.
const TQorBaseEventPageItem* BuiltPage(const TScriptPlace& place, const std::string& file,
                                       TQorDataBase& db, TQorMap& map) {
  if (std::string(place.Kind) == "map") {
    TMemoryStream stream(ReadWholeFile(file));
    map.LoadUnitFromStream(stream);
  } else {
    db.LoadFromFile(file);
  }
  return place.Page(map);
}

int Build(const TTempFolder& temp, const std::string& json) {
  temp.Write("a.json", json);
  return RunDataTool(temp, "build '" + temp.Path() + "a.json' '" + temp.Path() + "built'");
}

std::string Error(const TTempFolder& temp) {
  return ReadWholeFile(temp.Path() + "err");
}

} // namespace

// The writer works a script's length out from its lines: a length below the bytes, or none,
// is fitted as one above them is, wherever the script lies.
TEST(DataToolAuthor, AScriptLengthIsFittedToTheScriptsBytes) {
  TTempFolder temp;
  for (const TScriptPlace& place : ScriptPlaces)
    for (const char* length : {"4", "0", "-3", static_cast<const char*>(nullptr), "11", "40"}) {
      const std::string what =
          std::string(place.Name) + " ScriptLength " + (length != nullptr ? length : "left out");
      ASSERT_EQ(Build(temp, place.Json(ScriptMembers(length))), 0) << what << ": " << Error(temp);
      TQorDataBase db;
      TQorMap map(0);
      const TQorBaseEventPageItem* page = BuiltPage(place, temp.Path() + "built", db, map);
      ASSERT_NE(page, nullptr) << what;
      EXPECT_EQ(page->ScriptLength, 11) << what;
      ASSERT_EQ(page->Script.GetCount(), 2) << what;
      EXPECT_EQ(page->Script.GetLine(0)->Text, "hi") << what;
    }
}

// A script whose bytes end inside a line is refused, naming the file and the script.
TEST(DataToolAuthor, AScriptCutInsideALineIsRefusedNamingItsPlace) {
  TTempFolder temp;
  for (const TScriptPlace& place : ScriptPlaces) {
    const std::string members = "\"Script\": \"e07a000268\"";
    EXPECT_EQ(Build(temp, place.Json(members)), 1) << place.Name;
    EXPECT_EQ(Error(temp),
              temp.Path() + "a.json: " + place.Name + ".Script: the script ends inside a line\n");
  }
}

// Every fault of a build names the JSON file and the path of the value at fault.
TEST(DataToolAuthor, AFaultOfABuildNamesTheFileAndThePathOfTheValue) {
  struct TCase {
    const char* Json;
    const char* Message;
  };
  const TCase cases[] = {
      {R"({"kind": "database", "DBVocabulary": {"Inn0Price": "x"}})",
       R"(DBVocabulary: unknown field "Inn0Price")"},
      {R"({"kind": "database", "DBItem": [{"ID": 1}, {"ID": 2, "DefenseBonus": 1.5}]})",
       "DBItem[id 2].DefenseBonus: expected a 32-bit integer"},
      {R"({"kind": "database", "DBSwitch": [{"ID": 1}, {"Name": "x"}]})",
       R"(DBSwitch[1]: missing "ID")"},
      {R"({"kind": "database", "DBMonGroup": [{"ID": 7, "Members": [{"ID": 2, "X": "left"}]}]})",
       "DBMonGroup[id 7].Members[id 2].X: expected a 32-bit integer"},
      {R"({"kind": "database", "DBSystem": {"TitleName": 5}})",
       "DBSystem.TitleName: expected a text"},
      {R"({"kind": "map", "Width": 30, "Height": 20, "LowerLayer": "0000"})",
       "LowerLayer: expected 1200 bytes, not 2"},
      {R"({"kind": "map", "Events": [{"ID": 1, "Pages": [{"ID": 1, "Condition": {"Hero": true}}]}]})",
       "Events[id 1].Pages[id 1].Condition.Hero: expected a 32-bit integer"},
      {R"({"kind": "maptree", "Nodes": [], "TreeOrder": "1"})", "TreeOrder: expected an array"},
      {R"({"kind": "database", "DBTable": []})", R"(unknown table "DBTable")"},
      {R"({"kind": "image"})", "molven-data does not build image files"},
      {R"({"kind": "database", )", "JSON: expected a key at offset 21"},
  };
  TTempFolder temp;
  for (const TCase& c : cases) {
    EXPECT_EQ(Build(temp, c.Json), 1) << c.Json;
    EXPECT_EQ(Error(temp), temp.Path() + "a.json: " + c.Message + "\n") << c.Json;
  }
}

// A file of no kind the tool reads is named as such; one of a known signature cut short names
// the file.
TEST(DataToolAuthor, ADumpOfAFileOfAnotherKindSaysSo) {
  TTempFolder temp;
  temp.Write("MOLVEN.ini", "[Settings]\r\nFullScreen=0\r\n");
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "MOLVEN.ini'"), 1);
  EXPECT_EQ(Error(temp),
            temp.Path() + "MOLVEN.ini: not a database, map, maptree, save or image file\n");
  EXPECT_EQ(ReadWholeFile(temp.Path() + "out"), "");

  temp.Write("Map0002.qmu", "\x0aQorMapUnit\x01\x05");
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "Map0002.qmu'"), 1);
  EXPECT_EQ(Error(temp), temp.Path() + "Map0002.qmu: Stream read error\n");
}

TEST(DataToolAuthor, HelpPrintsTheUsageOnStandardOutput) {
  TTempFolder temp;
  EXPECT_EQ(RunDataTool(temp, "--help"), 0);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "out"),
            "usage: molven-data dump FILE\n       molven-data build JSON FILE\n");
  EXPECT_EQ(Error(temp), "");
  EXPECT_EQ(RunDataTool(temp, "--frobnicate"), 2);
  EXPECT_NE(Error(temp).find("usage:"), std::string::npos);
}

namespace {

// The ids of a record's chunks in the order of its bytes.
std::vector<int32_t> ChunkIds(const std::string& record) {
  TMemoryStream stream(record);
  std::vector<int32_t> ids;
  for (int32_t id = ReadVarInt(stream); id != 0; id = ReadVarInt(stream)) {
    ids.push_back(id);
    const int32_t size = ReadVarInt(stream);
    stream.SetPosition(stream.GetPosition() + size);
  }
  return ids;
}

// The record's bytes without its chunk of the id.
std::string RecordWithout(const std::string& record, int32_t lacked) {
  TMemoryStream stream(record);
  std::string kept;
  for (int64_t start = 0; int32_t id = ReadVarInt(stream); start = stream.GetPosition()) {
    const int32_t size = ReadVarInt(stream);
    stream.SetPosition(stream.GetPosition() + size);
    if (id != lacked)
      kept += record.substr(static_cast<size_t>(start),
                            static_cast<size_t>(stream.GetPosition() - start));
  }
  return kept + std::string(1, '\0');
}

// The payload of the database's top-level chunk of the id.
std::string TableOf(const std::string& file, int32_t id) {
  for (const auto& [chunkId, chunk] : TopLevelChunks(file))
    if (chunkId == id) return chunk.substr(static_cast<size_t>(PayloadOffset(chunk)));
  return {};
}

// The database file with the payload of its top-level chunk of the id edited.
std::string WithTopLevelChunk(const std::string& file, int32_t id,
                              const std::function<std::string(const std::string&)>& edit) {
  std::string chunks;
  size_t chunkBytes = 0;
  for (const auto& [chunkId, chunk] : TopLevelChunks(file)) {
    chunkBytes += chunk.size();
    const std::string payload = chunk.substr(static_cast<size_t>(PayloadOffset(chunk)));
    chunks += Chunk(chunkId, chunkId == id ? edit(payload) : payload);
  }
  return file.substr(0, file.size() - chunkBytes) + chunks;
}

constexpr int32_t BattleChunk = 29;

} // namespace

// Chunks 4 and 15 both hold whether a defeat lets the game go on: a record holding one of
// them shows what the game reads, rebuilds as it is, and an edit reaches the game in it.
TEST(DataToolAuthor, BattleSettingsOfOneDefeatChunkRebuildAsTheyAre) {
  std::string both;
  {
    TQorDataBase db;
    DBBattle->DefeatContinues = 1;
    TMemoryStream written;
    db.SaveToStream(written);
    both = written.Bytes();
  }
  for (int32_t lacked : {15, 4}) {
    const int32_t held = lacked == 4 ? 15 : 4;
    const std::string file = WithTopLevelChunk(both, BattleChunk, [&](const std::string& battle) {
      return RecordWithout(battle, lacked);
    });
    {
      TQorDataBase db;
      TMemoryStream stream(file);
      db.LoadFromStream(stream);
      ASSERT_EQ(DBBattle->DefeatContinues, 1) << "only chunk " << held;
    }
    TTempFolder temp;
    TJsonValue json = ParseJson(RoundTripThroughJson(temp, file));
    TJsonValue& battle = JsonAt(json, {"DBBattle"});
    EXPECT_EQ(WriteJson(JsonAt(battle, {"DefeatContinues"})), "1\n") << "only chunk " << held;
    if (const TJsonValue* absent = battle.Find(AbsentKey)) {
      EXPECT_EQ(WriteJson(*absent).find("DefeatContinues"), std::string::npos) << held;
    }

    JsonAt(battle, {"DefeatContinues"}) = TJsonValue::Number(0);
    ASSERT_TRUE(BuildFromJson(temp, json, "edited.qdb"));
    const std::string edited = ReadWholeFile(temp.Path() + "edited.qdb");
    const std::vector<int32_t> ids = ChunkIds(TableOf(edited, BattleChunk));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), lacked), 0) << "only chunk " << held;
    TQorDataBase db;
    TMemoryStream stream(edited);
    db.LoadFromStream(stream);
    EXPECT_EQ(DBBattle->DefeatContinues, 0) << "only chunk " << held;
  }
}

// A 30 x 20 map whose lower layer comes before its size: the game sizes the layer 20 x 15 as
// it comes to it and skips the chunk, so the dump shows no layer of the map's size; a layer
// given in the JSON reaches the game.
TEST(DataToolAuthor, ALayerBeforeTheMapsSizeDumpsAsTheGameHoldsIt) {
  std::string cells(1200, '\0');
  cells[2 * (5 + 30 * 3)] = '\x88'; // 5000 at (5, 3)
  cells[2 * (5 + 30 * 3) + 1] = '\x13';
  const std::string file = "\x0aQorMapUnit" + Chunk(71, cells) + Chunk(2, "\x1e") +
                           Chunk(3, "\x14") + std::string(1, '\0');
  {
    TQorMap map(0);
    TMemoryStream stream(file);
    map.LoadUnitFromStream(stream);
    ASSERT_EQ(map.Width, 30);
    ASSERT_EQ(map.LowerLayer.Width, 20);
    ASSERT_EQ(map.LowerLayer.GetTile(5, 3), 0);
  }
  TTempFolder temp;
  TJsonValue json = ParseJson(RoundTripThroughJson(temp, file));
  EXPECT_EQ(json.Find("LowerLayer"), nullptr);

  std::string painted(1200, '\0');
  painted[2 * (7 + 30 * 18)] = '\x89'; // 5001 at (7, 18)
  painted[2 * (7 + 30 * 18) + 1] = '\x13';
  json.Add("LowerLayer", TJsonValue::String(ToHex(painted)));
  ASSERT_TRUE(BuildFromJson(temp, json, "painted.qmu"));
  TQorMap map(0);
  TMemoryStream stream(ReadWholeFile(temp.Path() + "painted.qmu"));
  map.LoadUnitFromStream(stream);
  ASSERT_EQ(map.LowerLayer.Width, 30);
  EXPECT_EQ(map.LowerLayer.GetTile(7, 18), 5001);
  EXPECT_EQ(map.LowerLayer.GetTile(5, 3), 0);
}

// A map page stating a script length below its bytes: the game runs the lines within the
// length, the dump shows them, and the file rebuilds to its own bytes, whether what lies past
// the length is whole lines or not.
TEST(DataToolAuthor, AFilesScriptLengthBelowItsBytesRebuildsToItsOwnBytes) {
  const std::string endLine(4, '\0'), end(1, '\0');
  for (const std::string& past : {FromHex(Script), FromHex("e07a000268")}) {
    SCOPED_TRACE(ToHex(past));
    const std::string page = Chunk(51, "\x04") + Chunk(52, endLine + past) + end;
    const std::string file =
        "\x0aQorMapUnit" + Chunk(81, "\x01\x04" + Chunk(5, "\x01\x01" + page) + end) + end;
    TQorMap map(0);
    TMemoryStream stream(file);
    map.LoadUnitFromStream(stream);
    ASSERT_EQ(map.Events.GetByID(4)->Pages.GetByID(1)->Script.GetCount(), 1);
    TTempFolder temp;
    TJsonValue json = ParseJson(RoundTripThroughJson(temp, file));
    EXPECT_EQ(WriteJson(JsonAt(json, {"Events", "0", "Pages", "0", "Script"})), "\"00000000\"\n");
  }
}

// A dump the reader refuses names the file and the part of it at fault: a script cut inside a
// line, in a map's event page and in a database's common event.
TEST(DataToolAuthor, ARefusedDumpNamesThePartAtFault) {
  const std::string cut =
      Chunk(21, "\x05") + Chunk(22, FromHex("e07a000268")) + std::string(1, '\0');
  const std::string map =
      "\x0aQorMapUnit" +
      Chunk(81, "\x01\x04" +
                    Chunk(5, "\x01\x01" + Chunk(51, "\x05") + Chunk(52, FromHex("e07a000268")) +
                                 std::string(1, '\0')) +
                    std::string(1, '\0')) +
      std::string(1, '\0');
  int32_t commonEvents = 0;
  for (const TDataBaseTable& table : TQorDataBase::Tables())
    if (std::string(table.Name) == "DBCommonEvent") commonEvents = table.ChunkId;
  std::string database;
  {
    TQorDataBase db;
    TMemoryStream written;
    db.SaveToStream(written);
    database = WithTopLevelChunk(written.Bytes(), commonEvents,
                                 [&](const std::string&) { return "\x01\x03" + cut; });
  }
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Part;
  };
  const TCase cases[] = {
      {"Map0003.qmu", map, "Events[id 4].Pages[id 1].Script"},
      {"MOLVEN.qdb", database, "DBCommonEvent[id 3].Script"},
  };
  TTempFolder temp;
  for (const TCase& c : cases) {
    temp.Write(c.Name, c.Bytes);
    EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + c.Name + "'"), 1) << c.Name;
    EXPECT_EQ(Error(temp), temp.Path() + c.Name + ": " + c.Part + ": Stream read error\n");
  }
}
