/*
 * Sends a small database through the data tool from file to JSON and back, and checks what the
 * tool does with sparse or faulty input. The sample is written by the engine's own save, with a
 * chunk added by hand to show that unread data survives. The build test goes the other way: it
 * loads what the tool wrote into a database object and reads it through the DB globals. The
 * failure test looks at exit status, error text and leftover output.
 */
#include "data/DataBaseObj.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string SampleDataBase() {
  TQorDataBase db;
  DBSwitch->Reset(3);
  // The second character's trail byte is 0x5c, an ASCII backslash, so handling the text as single
  // bytes would escape half a character; it must come out as e8 a1 a8.
  DBSwitch->GetOrCreate(2)->Name = std::string("\x83\x41\x95\x5c");
  DBVariable->GetOrCreate(40)->Name = std::string("Gold");
  DBVocabulary->Terms[vtVictory] = std::string("Won\\|");
  DBVocabulary->GetInn(1)->Terms[inStay] = std::string("Stay");
  DBSystem->PartyCount = 3; // the buffer holds one entry: written padded
  DBSystem->Musics[smuInn].Tempo = 80;
  DBSystem->Transitions[stMapShow] = 4;
  DBSystem->MirrorAnimations = 1;
  // Saving raises this by one, which is why the JSON must show 10. The tool's build writes a given
  // counter unchanged, as the 3 in the next test shows.
  DBSystem->EditCounter = 9;
  DBSystem->TestParty.Reset(2);
  DBSystem->TestParty.GetOrCreate(2)->Equipment[0] = 65535;
  TMemoryStream s;
  db.SaveToStream(s);
  // A chunk the engine does not read, after the last table chunk (the builder writes in
  // chunk order).
  WriteChunk(s, 40, std::string("\x01\x02", 2));
  return s.Bytes();
}

} // namespace

TEST(MolvenData, DumpAndBuildRoundTripByteForByte) {
  TTempFolder temp;
  std::string original = SampleDataBase();
  std::string json = RoundTripThroughJson(temp, original);
  // The keys are the field names, texts UTF-8, buffers hex.
  for (const char* expected :
       {"\"DBSwitch\": [", "\"Name\": \"\xe3\x82\xa2\xe8\xa1\xa8\"", "\"ID\": 40",
        "\"Victory\": \"Won\\\\|\"", "\"Inn1Stay\": \"Stay\"", "\"Party\": \"010000000000\"",
        "\"EditCounter\": 10", "\"MirrorAnimations\": true", "\"TransitionMapShow\": \"04\"",
        "\"Equipment0\": 65535", "\"chunk40\": \"0102\""})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
}

TEST(MolvenData, BuildKeepsClearValuesForFieldsNotGiven) {
  TTempFolder temp;
  temp.Write("a.json", R"({"kind": "database", "DBSystem": {"TitleName": "T", "EditCounter": 3},
    "DBSwitch": [{"ID": 1}, {"ID": 4, "Name": "\u30a2"}]})");
  ASSERT_EQ(RunDataTool(temp, "build '" + temp.Path() + "a.json' '" + temp.Path() + "a.qdb'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  TQorDataBase db;
  db.LoadFromFile(temp.Path() + "a.qdb");
  EXPECT_EQ(DBSystem->TitleName, "T");
  EXPECT_EQ(DBSystem->EditCounter, 3);
  EXPECT_EQ(DBSystem->Musics[smuTitle].FileName, "(OFF)");
  // Ids may have gaps: 1 and 4 make two records, not four.
  EXPECT_EQ(DBSwitch->GetCount(), 2);
  EXPECT_EQ(DBSwitch->GetByID(4)->Name, "\x83\x41");
  EXPECT_EQ(DBVariable->GetCount(), 1);
}

TEST(MolvenData, FailuresGiveTheMessageAndStatus1) {
  TTempFolder temp;
  struct {
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {"cut table", "\x0bQorDataBase\x17\x05\x02\x01\x01\x02\x61",
       "DBSwitch[id 1]: Stream read error\n"},
      {"wrong signature", "\x0bQorDataBasf",
       "Event script referenced a \"shigunichi\" that does not exist.\n"},
      {"missing file", "", "Cannot open file \"" + temp.Path() + "missing.qdb\".\n"},
  };
  for (const auto& c : cases) {
    // An empty file text stands for no file: missing.qdb is never written.
    std::string path = temp.Path() + (c.file.empty() ? "missing.qdb" : "bad.qdb");
    if (!c.file.empty()) temp.Write("bad.qdb", c.file);
    EXPECT_EQ(RunDataTool(temp, "dump '" + path + "'"), 1) << c.name;
    EXPECT_EQ(ReadWholeFile(temp.Path() + "err"), path + ": " + c.message) << c.name;
  }
  for (const char* json : {R"({"kind": "database", "DBSystem": {"NoSuchField": 1}})",
                           R"({"kind": "database", "DBSwitch": [{"ID": 1, "Name": "\u00e9"}]})",
                           R"({"kind": "nothing"})", R"({"kind": "database",)"}) {
    temp.Write("bad.json", json);
    EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "bad.json' '" + temp.Path() + "x.qdb'"),
              1)
        << json;
    // Refused input must leave no output. The cases share one folder, so a file left by an earlier
    // case would show up here too.
    EXPECT_FALSE(FileExists(temp.Path() + "x.qdb")) << json;
  }
}
