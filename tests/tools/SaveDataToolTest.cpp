// molven-data on save files: a dump shows the game state as the game reads it, and a build
// gives back the same bytes; both read the game the save belongs to.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "molven-data/MolvenData.h"
#include "platform/PlatformFiles.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/SaveData.h"
#include "support/DataTool.h"
#include "support/DumpPath.h"
#include "support/GameStateFixture.h"
#include "support/RecordBytes.h"
#include "support/ReplayKeys.h"
#include "support/RunProgram.h"
#include "support/SaveChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class SaveDataToolTest : public TGameStateTest {
protected:
  void TearDown() override {
    unsetenv("MOLVEN_GAME_DIR");
    TGameStateTest::TearDown();
  }
  // The save molven-replay takes of the game just begun (New Game once the title is shown),
  // with MOLVEN_GAME_DIR naming the game; empty when the replay fails.
  std::string SaveOfNewGame(const std::string& game) {
    const std::string save = Temp.Path() + "s.qsd";
    TProgramResult replay =
        RunProgram("tools/molven-replay",
                   {game, "--frames", "400", "--input",
                    Temp.Write("keys.txt", TPlayScript().TapAt(220, "RETURN").Lines), "--save",
                    "399:" + save, "--fast"},
                   {"XDG_CONFIG_HOME=" + Temp.Path()});
    EXPECT_EQ(replay.Status, 0) << replay.Err;
    setenv("MOLVEN_GAME_DIR", game.c_str(), 1);
    return replay.Status == 0 ? ReadWholeFile(save) : "";
  }

  TTempFolder Temp;
};

TEST_F(SaveDataToolTest, TheReplaysStateOfTheDemoDumpsAndBuildsBackToTheSameBytes) {
  const std::string demo = std::string(MOLVEN_BINARY_DIR) + "/demo/";
  const std::string save = SaveOfNewGame(demo);
  ASSERT_FALSE(save.empty());
  const std::string json = RoundTripThroughJson(Temp, save);
  EXPECT_EQ(RoundTripThroughJson(Temp, ReadWholeFile(Temp.Path() + "b.bin")), json)
      << "dump, build and dump again";

  const TJsonValue dump = ParseJson(json);
  EXPECT_EQ(At(dump, "kind").Text, "save");
  for (const TSaveChunk& chunk : TQorgSaveData::Chunks())
    EXPECT_NE(dump.Find(chunk.Name), nullptr) << chunk.Name;
  // The heroes as the demo's database starts them.
  Reopen(demo);
  const TJsonValue& heroes = At(dump, "QorgPlayer");
  ASSERT_EQ(heroes.Items.size(), static_cast<size_t>(QorgPlayer->GetCount()));
  for (const TJsonValue& hero : heroes.Items) {
    const TQorgPlayerItem& expected =
        *QorgPlayer->GetByID(static_cast<int32_t>(At(hero, "ID").Num));
    EXPECT_EQ(At(hero, "Level").Num, expected.GetLevel());
    EXPECT_EQ(At(hero, "HP").Num, expected.HP);
    EXPECT_GT(expected.HP, 0);
    std::string equipment;
    for (int32_t item : expected.Equipment)
      equipment += ToHex(std::string{static_cast<char>(item), static_cast<char>(item >> 8)});
    EXPECT_EQ(At(hero, "Equipment").Text, equipment);
  }
}

// A game on its map, saved beside the game: the folder of the file is the game's.
TEST_F(SaveDataToolTest, AFieldSaveRoundTripsAndAnEditedFieldReachesTheGame) {
  TTempFolder game;
  CopyGameFolder(FixtureGameFolder("basic"), game);
  Reopen(game.Path());
  QorgParty->SetPosition(1, 12, 9);
  QorgMap->Events->GetByID(1)->X = 15;
  QorgScripter->Start(0, DBCommonEvent->GetByID(1)->Script);
  GameSaveData->SaveSlot(1);
  TMemoryStream extra;
  extra.WriteBytes(ReadWholeFile(game.Path() + "Save01.qsd"));
  extra.WriteBytes(Chunk(120, "later"));
  game.Write("Save01.qsd", extra.Bytes());

  const std::string json = RoundTripThroughJson(game, extra.Bytes());
  EXPECT_NE(json.find("\"chunk120\": \"6c61746572\""), std::string::npos) << "kept as it was";
  // Hero 1 takes the sword in the JSON.
  const std::string from = "\"Equipment\": \"00000000000000000000\"";
  const size_t at = json.find(from);
  ASSERT_NE(at, std::string::npos);
  std::string edited = json;
  edited.replace(at, from.size(), "\"Equipment\": \"02000000000000000000\"");
  game.Write("edited.json", edited);
  ASSERT_EQ(
      RunDataTool(game, "build '" + game.Path() + "edited.json' '" + game.Path() + "Save02.qsd'"),
      0)
      << ReadWholeFile(game.Path() + "err");
  Reopen(game.Path());
  ASSERT_TRUE(GameSaveData->LoadSlot(2));
  EXPECT_EQ(QorgPlayer->GetByID(1)->GetEquipment(0), 2);
  EXPECT_EQ(QorgMap->Events->GetByID(1)->X, 15);
  EXPECT_TRUE(QorgScripter->IsRunning());
}

// The save file with each save chunk's payload as the edit gives it.
std::string SaveWith(const std::string& file,
                     const std::function<std::string(int32_t id, const std::string&)>& edit) {
  TMemoryStream in(file), out;
  std::string signature;
  ReadSizedString(in, signature);
  WriteSizedString(out, signature);
  ReadChunkSequence(in, [&](int32_t id, int32_t size) {
    WriteChunk(
        out, id,
        edit(id, file.substr(static_cast<size_t>(in.GetPosition()), static_cast<size_t>(size))));
  });
  return out.Bytes();
}

// The record's payload with the chunks put before its end marker.
std::string BeforeEnd(const std::string& record, const std::string& chunks) {
  return record.substr(0, record.size() - 1) + chunks + record.back();
}

// The record's payload with each chunk of the id, given its payload, as the edit gives the
// whole chunk (nothing: the chunk left out).
std::string WithWholeChunk(const std::string& record, int32_t id,
                           const std::function<std::string(const std::string&)>& edit) {
  TMemoryStream in(record);
  std::string out;
  for (int64_t start = in.GetPosition(); int32_t chunkId = ReadVarInt(in);
       start = in.GetPosition()) {
    const int32_t size = ReadVarInt(in);
    const std::string payload =
        record.substr(static_cast<size_t>(in.GetPosition()), static_cast<size_t>(size));
    in.SetPosition(in.GetPosition() + size);
    out += chunkId == id ? edit(payload)
                         : record.substr(static_cast<size_t>(start),
                                         static_cast<size_t>(in.GetPosition() - start));
  }
  return out + record.substr(static_cast<size_t>(in.GetPosition()) - 1);
}

// The record's payload with the payload of each chunk of the id as the edit gives it.
std::string WithChunk(const std::string& record, int32_t id,
                      const std::function<std::string(const std::string&)>& edit) {
  return WithWholeChunk(record, id,
                        [&](const std::string& payload) { return Chunk(id, edit(payload)); });
}

// The list's payload with the chunks put before its first item's end marker.
std::string FirstItemWith(const std::string& list, const std::string& chunks) {
  TMemoryStream in(list);
  ReadVarInt(in); // the count
  ReadVarInt(in); // the first item's id
  while (ReadVarInt(in) != 0) {
    const int32_t size = ReadVarInt(in);
    in.SetPosition(in.GetPosition() + size);
  }
  const size_t end = static_cast<size_t>(in.GetPosition()) - 1;
  return list.substr(0, end) + chunks + list.substr(end);
}

// A list's payload taken apart: each item's id and record as the file holds them.
std::vector<std::string> ItemsOf(const std::string& list) {
  TMemoryStream in(list);
  std::vector<std::string> items;
  for (int32_t count = ReadVarInt(in); count > 0; --count) {
    const int64_t start = in.GetPosition();
    ReadVarInt(in);
    while (ReadVarInt(in) != 0) {
      const int32_t size = ReadVarInt(in);
      in.SetPosition(in.GetPosition() + size);
    }
    items.push_back(
        list.substr(static_cast<size_t>(start), static_cast<size_t>(in.GetPosition() - start)));
  }
  return items;
}

// The payload of a list of the items.
std::string ListOf(const std::vector<std::string>& items) {
  TMemoryStream out;
  WriteVarInt(out, static_cast<uint32_t>(items.size()));
  for (const std::string& item : items) out.WriteBytes(item);
  return out.Bytes();
}

// The list's payload with its first item named once more ahead of it, that earlier record
// holding the chunks too.
std::string FirstItemTwice(const std::string& list, const std::string& chunks) {
  std::vector<std::string> items = ItemsOf(list);
  items.insert(items.begin(), BeforeEnd(items.at(0), chunks));
  return ListOf(items);
}

// The list's payload with the record of its item at the index as the edit gives it.
std::string ItemEdited(const std::string& list, size_t index,
                       const std::function<std::string(const std::string&)>& edit) {
  std::vector<std::string> items = ItemsOf(list);
  TMemoryStream item(items.at(index));
  ReadVarInt(item);
  const size_t at = static_cast<size_t>(item.GetPosition());
  items[index] = items[index].substr(0, at) + edit(items[index].substr(at));
  return ListOf(items);
}

// The map's payload with its first event's record as the edit gives it.
std::string FirstEventEdited(const std::string& map,
                             const std::function<std::string(const std::string&)>& edit) {
  return WithChunk(map, 11, [&](const std::string& events) { return ItemEdited(events, 0, edit); });
}

// The saved event's record with its empty move route lacking its end marker: the route's
// reader takes the byte after its chunk as the size of a chunk of its own, and that size,
// an unknown chunk of the event's, runs on past the event's record into the next event's
// chunks, which the route then reads as its own up to that event's end.
std::string RouteReadingOnIntoTheNextEvent(const std::string& event) {
  const std::string route("\x10\x03\x0c\x00\x00", 5);
  const size_t at = event.find(route);
  if (at == std::string::npos) return event;
  const std::string rest = event.substr(at + route.size());
  // The route skips the unknown chunk's size, its payload, the event's rest and the next
  // event's id.
  constexpr size_t Skipped = 64;
  const std::string unknown =
      Chunk(static_cast<int32_t>(Skipped), std::string(Skipped - 2 - rest.size(), '\x07'));
  return event.substr(0, at) + std::string("\x10\x03\x0c\x00\x7f", 5) + unknown + rest;
}

// A save chunk's payload edited into an encoding our writer does not make.
struct TSaveEdit {
  const char* Name;
  int32_t Id;
  std::function<std::string(const std::string&)> Edit;
  // The build gives the file back with no marks at all.
  bool Unmarked = false;
};

// Saves our writer would not write, yet the game reads, as edits of a save of the basic game.
const std::vector<TSaveEdit>& SaveEdits() {
  static const std::vector<TSaveEdit> edits = {
      {"an unknown id in the party", sciParty,
       [](const std::string& r) { return BeforeEnd(r, Chunk(900, "\x01")); }},
      {"an over-long integer in the system", sciSystem,
       [](const std::string& r) { return BeforeEnd(r, Chunk(23, std::string("\x80\x01", 2))); }},
      {"a fixed block of another size in the party", sciParty,
       [](const std::string& r) { return BeforeEnd(r, Chunk(5, std::string("\x02\x00", 2))); }},
      {"an id twice in the system", sciSystem,
       [](const std::string& r) { return Chunk(1, "\x05") + r; }},
      {"an unknown id in a hero", sciPlayer,
       [](const std::string& r) { return FirstItemWith(r, Chunk(900, "\x01")); }},
      {"an unknown id in an event of the map", sciMap,
       [](const std::string& r) {
         return WithChunk(r, 11, [](const std::string& events) {
           return FirstItemWith(events, Chunk(900, "\x01"));
         });
       }},
      {"a hero named twice", sciPlayer,
       [](const std::string& r) { return FirstItemTwice(r, Chunk(900, "\x01")); }},
      {"the heroes out of id order", sciPlayer,
       [](const std::string& r) {
         std::vector<std::string> items = ItemsOf(r);
         std::reverse(items.begin(), items.end());
         items.at(0) = BeforeEnd(items.at(0), Chunk(900, "\x01"));
         return ListOf(items);
       }},
      {"an event of the map named twice", sciMap,
       [](const std::string& r) {
         return WithChunk(r, 11, [](const std::string& events) {
           return FirstItemTwice(events, Chunk(900, "\x01"));
         });
       }},
      {"bytes after the system's record in its chunk", sciSystem,
       [](const std::string& r) { return r + "\x07"; }},
      {"a music of the system without its fields", sciSystem,
       [](const std::string& r) { return BeforeEnd(r, Chunk(79, std::string(1, '\0'))); }},
      {"a music of the system reading on past the system's end", sciSystem,
       [](const std::string& r) { return BeforeEnd(r, Chunk(81, "\x01")) + std::string(1, '\0'); }},
      {"a hero's battle commands that its reading changes", sciPlayer,
       [](const std::string& r) {
         std::string commands(28, '\xff');
         commands[13] = '\x02';
         return FirstItemWith(r, Chunk(80, commands));
       }},
      {"a hero's skill count beyond the skills it holds", sciPlayer,
       [](const std::string& r) {
         return FirstItemWith(r, Chunk(51, "\x05") + Chunk(52, std::string("\x03\x00", 2)));
       }},
      {"an over-long count of the heroes, one's skill count of other than its skills and bytes "
       "after the list",
       sciPlayer,
       [](const std::string& r) {
         return "\x80" +
                FirstItemWith(r, Chunk(51, "\x05") + Chunk(52, std::string("\x03\x00", 2))) +
                "\x07";
       }},
      {"an event of the map named again after the others and bytes after the events", sciMap,
       [](const std::string& r) {
         return WithChunk(r, 11, [](const std::string& events) {
           std::vector<std::string> items = ItemsOf(events);
           items.push_back(BeforeEnd(items.at(0), Chunk(900, "\x01")));
           return ListOf(items) + "\x07";
         });
       }},
      {"an over-long end marker of the screen", sciScreen,
       [](const std::string& r) { return r.substr(0, r.size() - 1) + std::string("\x80\x00", 2); }},
      {"a move route of an event of the map stating more commands than it holds", sciMap,
       [](const std::string& r) {
         return FirstEventEdited(r, [](const std::string& event) {
           return WithChunk(event, 16, [](const std::string&) {
             return std::string("\x0c\x00", 2) + Chunk(11, "\x01") + std::string(1, '\0');
           });
         });
       }},
      {"a move route of an event of the map reading on into the next event, whose layer it "
       "reads as its length",
       sciMap,
       [](const std::string& r) {
         return WithChunk(r, 11, [](const std::string& events) {
           return ItemEdited(ItemEdited(events, 0, RouteReadingOnIntoTheNextEvent), 1,
                             [](const std::string& event) {
                               return WithChunk(event, 11,
                                                [](const std::string&) { return "\x01"; });
                             });
         });
       }},
      {"a call frame of an event's runner stating a script it lacks, and a byte after the "
       "frames",
       sciMap,
       [](const std::string& r) {
         return FirstEventEdited(r, [](const std::string& event) {
           return WithChunk(event, 108, [](const std::string& runner) {
             return WithChunk(runner, 1, [](const std::string&) {
               return "\x01\x01" + Chunk(1, "\x0f") + std::string(1, '\0') + "\x07";
             });
           });
         });
       }},
      {"a hero holding a condition, beside one whose condition count's chunk is empty", sciPlayer,
       [](const std::string& r) {
         const std::string turns = Chunk(82, std::string("\x03\x00", 2));
         return ItemEdited(
             FirstItemWith(r, Chunk(81, "\x01") + turns), 1,
             [&](const std::string& hero) { return BeforeEnd(hero, Chunk(81, "") + turns); });
       }},
      {"a call frame of a common event's runner whose id is not its place, which its runner's "
       "reader renumbers",
       sciCommonEvent,
       [](const std::string& r) {
         return ItemEdited(r, 0, [](const std::string& event) {
           return WithChunk(event, 1, [](const std::string& runner) {
             return WithChunk(runner, 1, [](const std::string& frames) {
               std::vector<std::string> items = ItemsOf(frames);
               items.at(0).replace(0, 1, std::string(1, '\0'));
               return ListOf(items);
             });
           });
         });
       }},
      {"a foreground call frame whose id is not its place, which its runner's reader renumbers",
       sciScripter,
       [](const std::string& r) {
         return WithChunk(r, 1, [](const std::string&) {
           return ListOf({"\x02" + Chunk(11, "\x01") + std::string(1, '\0')});
         });
       }},
      {"the party's member count in an empty chunk, read from the next chunk's id and fitted to "
       "the members held",
       sciPartyInfo,
       [](const std::string& r) { return WithChunk(r, 1, [](const std::string&) { return ""; }); }},
      {"a switch count without its switches, which its reader sizes to the count", sciSystem,
       [](const std::string& r) {
         const std::string counted = WithWholeChunk(
             r, 1, [](const std::string& scene) { return Chunk(1, scene) + Chunk(31, "\x04"); });
         return WithWholeChunk(counted, 32, [](const std::string&) { return ""; });
       }},
      {"an event's frequency at our writer's default, where its page reads another", sciMap,
       [](const std::string& r) {
         return FirstEventEdited(r, [](const std::string& event) {
           return WithChunk(event, 10, [](const std::string&) { return "\x02"; });
         });
       },
       true},
      {"a list lacking one of the game's common events, whose runner's frame has an id not its "
       "place and a script size without its script",
       sciCommonEvent,
       [](const std::string& r) {
         const std::string first =
             ItemsOf(ItemEdited(r, 0, [](const std::string& event) {
               return WithChunk(event, 1, [](const std::string& runner) {
                 return WithChunk(runner, 1, [](const std::string&) {
                   return ListOf({"\x03" + Chunk(1, "\x01") + std::string(1, '\0')});
                 });
               });
             })).at(0);
         return ListOf({first});
       }},
  };
  return edits;
}

// The table's cases in shards of their own, which run side by side.
constexpr int SaveEditShards = 2;
class SaveEditShardTest : public SaveDataToolTest, public ::testing::WithParamInterface<int> {};

// Saves our writer would not write, yet the game reads: the records that the build would not
// give back show their chunks, and the file rebuilds to its own bytes.
TEST_P(SaveEditShardTest, EncodingsOurWriterDoesNotMakeRebuildToTheSaveFilesOwnBytes) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());
  const std::string plain = RoundTripThroughJson(Temp, file);
  EXPECT_EQ(plain.find(ChunksKey), std::string::npos) << "our writer's save shows no chunks";
  EXPECT_EQ(plain.find(AbsentKey), std::string::npos);

  const std::vector<TSaveEdit>& cases = SaveEdits();
  for (size_t i = static_cast<size_t>(GetParam()); i < cases.size(); i += SaveEditShards) {
    const TSaveEdit& c = cases[i];
    SCOPED_TRACE(c.Name);
    const std::string edited = SaveWith(file, [&](int32_t id, const std::string& payload) {
      return id == c.Id ? c.Edit(payload) : payload;
    });
    ASSERT_NE(edited, file);
    const std::string json = RoundTripThroughJson(Temp, edited);
    const TJsonValue dump = ParseJson(json);
    // Marked in the edited object (in its record, a list's item or a nested item), and there
    // only.
    for (const TSaveChunk& chunk : TQorgSaveData::Chunks())
      EXPECT_EQ(WriteJson(*dump.Find(chunk.Name)).find('"' + std::string(ChunksKey) + '"') !=
                    std::string::npos,
                chunk.Id == c.Id && !c.Unmarked)
          << chunk.Name;
    if (c.Unmarked) {
      EXPECT_EQ(json.find(ChunksKey), std::string::npos);
    }
    EXPECT_EQ(RoundTripThroughJson(Temp, ReadWholeFile(Temp.Path() + "b.bin")), json);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveEditShardTest, ::testing::Range(0, SaveEditShards));

// A save's own chunk sequence our writer would not write, yet the game reads.
TEST_F(SaveDataToolTest, AChunkSequenceOurWriterDoesNotMakeRebuildsToTheSaveFilesOwnBytes) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());

  // The file's own chunk sequence, marked apart from the objects' records; the summary's
  // chunk size led by a zero group is over-long.
  std::string longSize = file;
  longSize.insert(std::string(SaveDataSignature).size() + 2, "\x80");
  const struct {
    const char* Name;
    std::string Bytes;
  } frames[] = {
      {"an unknown chunk after the objects' chunks of higher ids", file + Chunk(50, "\x07")},
      {"an unknown id twice", file + Chunk(120, "\x07") + Chunk(120, "\x08")},
      {"an over-long size of the summary", longSize},
      {"an over-long count of the heroes",
       SaveWith(file,
                [](int32_t id, const std::string& p) { return id == sciPlayer ? "\x80" + p : p; })},
      {"bytes after the heroes' list in its chunk",
       SaveWith(file,
                [](int32_t id, const std::string& p) { return id == sciPlayer ? p + "\x07" : p; })},
      {"a heroes' list without the party's leader, and an unknown chunk after the objects",
       SaveWith(file,
                [](int32_t id, const std::string& p) {
                  return id == sciPlayer ? ListOf({ItemsOf(p).at(1)}) : p;
                }) +
           Chunk(50, "\x07")},
  };
  for (const auto& c : frames) {
    SCOPED_TRACE(c.Name);
    const std::string json = RoundTripThroughJson(Temp, c.Bytes);
    const TJsonValue dump = ParseJson(json);
    EXPECT_NE(dump.Find(ChunksKey), nullptr);
    EXPECT_EQ(json.find("\"chunk120\":"), json.rfind("\"chunk120\":")) << "one key of an id";
    for (const TSaveChunk& chunk : TQorgSaveData::Chunks())
      EXPECT_EQ(dump.Find(chunk.Name)->Find(ChunksKey), nullptr) << chunk.Name;
    EXPECT_EQ(RoundTripThroughJson(Temp, ReadWholeFile(Temp.Path() + "b.bin")), json);
  }

  // A signature whose length is an over-long varint: the file is found by its extension.
  const std::string longSignature = "\x80" + file;
  Temp.Write("long.qsd", longSignature);
  ASSERT_EQ(RunDataTool(Temp, "dump '" + Temp.Path() + "long.qsd'"), 0)
      << ReadWholeFile(Temp.Path() + "err");
  Temp.Write("long.json", ReadWholeFile(Temp.Path() + "out"));
  ASSERT_EQ(RunDataTool(Temp, "build '" + Temp.Path() + "long.json' '" + Temp.Path() + "l.qsd'"), 0)
      << ReadWholeFile(Temp.Path() + "err");
  EXPECT_EQ(ReadWholeFile(Temp.Path() + "l.qsd"), longSignature);
}

// A field edited in the JSON of a record kept as the file had it reaches the file.
TEST_F(SaveDataToolTest, AnEditedFieldOfARecordKeptAsTheFileHadItReachesTheFile) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());
  const std::string plain = RoundTripThroughJson(Temp, file);
  const std::vector<TSaveEdit>& cases = SaveEdits();
  // The dump of the save with the object's payload edited as the table's case gives it.
  auto dumpOf = [&](const TSaveEdit& c) {
    return ParseJson(
        RoundTripThroughJson(Temp, SaveWith(file, [&](int32_t id, const std::string& p) {
                               return id == c.Id ? c.Edit(p) : p;
                             })));
  };
  // An edited field of a record kept so reaches the file, and the unknown chunk stays.
  TJsonValue dump = dumpOf(cases[0]);
  TJsonValue& x = JsonAt(dump, {"QorgParty", "X"});
  const int32_t movedX = static_cast<int32_t>(x.Num) + 1;
  x.Num = movedX;
  ASSERT_TRUE(BuildFromJson(Temp, dump, "m.qsd"));
  const std::string party = ChunksOf(ReadWholeFile(Temp.Path() + "m.qsd"))[sciParty];
  EXPECT_NE(party.find(Chunk(900, "\x01")), std::string::npos);
  Reopen(game);
  GameSaveData->LoadFromFile(Temp.Path() + "m.qsd");
  EXPECT_EQ(QorgParty->X, movedX);

  // An edited hero of the list of an over-long count reaches the game.
  TJsonValue longCount =
      ParseJson(RoundTripThroughJson(Temp, SaveWith(file, [](int32_t id, const std::string& p) {
                                       return id == sciPlayer ? "\x80" + p : p;
                                     })));
  JsonAt(longCount, {"QorgPlayer", "0", "HP"}).Num = 1;
  ASSERT_TRUE(BuildFromJson(Temp, longCount, "h.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "h.qsd");
  EXPECT_EQ(QorgPlayer->GetItem(0)->HP, 1);

  // The battle commands their reading changed, edited, reach the file.
  TJsonValue commands = dumpOf(cases[12]);
  const std::string given = "0100000002000000" + std::string(40, 'f');
  JsonAt(commands, {"QorgPlayer", "0", "BattleCommands"}).Text = given;
  ASSERT_TRUE(BuildFromJson(Temp, commands, "c.qsd"));
  EXPECT_NE(
      ChunksOf(ReadWholeFile(Temp.Path() + "c.qsd"))[sciPlayer].find(Chunk(80, FromHex(given))),
      std::string::npos);

  // An event named twice, its later record edited: the game holds the edit.
  TJsonValue twice = dumpOf(cases[15]);
  JsonAt(JsonAt(twice, {"QorgMap", "Events"}).Items.back(), {"X"}).Num = 15;
  ASSERT_TRUE(BuildFromJson(Temp, twice, "t.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "t.qsd");
  EXPECT_EQ(QorgMap->Events->GetByID(1)->X, 15);

  // The next event, whose chunks a move route read on into, edited: the game holds the edit.
  TJsonValue readOn = dumpOf(cases[18]);
  JsonAt(readOn, {"QorgMap", "Events", "1", "X"}).Num = 15;
  ASSERT_TRUE(BuildFromJson(Temp, readOn, "r.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "r.qsd");
  EXPECT_EQ(QorgMap->Events->GetByID(2)->X, 15);

  // A field the file lacked, of an event that keeps its chunks, edited: the game holds it.
  TJsonValue lacked = dumpOf(cases[5]);
  JsonAt(lacked, {"QorgMap", "Events", "0", "Transparency"}).Num = 3;
  ASSERT_TRUE(BuildFromJson(Temp, lacked, "e.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "e.qsd");
  EXPECT_EQ(QorgMap->Events->GetByID(1)->Transparency, 3);

  // The frame whose script it lacks, its owner edited: the game holds the edit.
  TJsonValue frame = dumpOf(cases[19]);
  JsonAt(frame, {"QorgMap", "Events", "0", "Runner", "CallStack", "0", "OwnerEventId"}).Num = 2;
  ASSERT_TRUE(BuildFromJson(Temp, frame, "f.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "f.qsd");
  ASSERT_EQ(QorgMap->Events->GetByID(1)->Runner.CallStack.GetCount(), 1);
  EXPECT_EQ(QorgMap->Events->GetByID(1)->Runner.CallStack.GetItem(0)->OwnerEventId, 2);

  // An event's frequency edited to our writer's default, where its page gives another: the
  // game holds the edit.
  TJsonValue slower = ParseJson(plain);
  TJsonValue& frequency = JsonAt(slower, {"QorgMap", "Events", "0", "Frequency"});
  ASSERT_NE(frequency.Num, 2);
  frequency.Num = 2;
  ASSERT_TRUE(BuildFromJson(Temp, slower, "q.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "q.qsd");
  EXPECT_EQ(QorgMap->Events->GetByID(1)->Frequency, 2);

  // The frame whose id is not its place shows the id its runner's reader gives it.
  TJsonValue renumbered = dumpOf(cases[21]);
  EXPECT_EQ(JsonAt(renumbered, {"QorgCommonEvent", "0", "Runner", "CallStack", "0", "ID"}).Num, 1);

  // The party's gold edited where its member count's chunk was empty: the game holds it.
  TJsonValue rich = dumpOf(cases[23]);
  JsonAt(rich, {"QorgPartyInfo", "Gold"}).Num = 120;
  ASSERT_TRUE(BuildFromJson(Temp, rich, "g.qsd"));
  GameSaveData->LoadFromFile(Temp.Path() + "g.qsd");
  EXPECT_EQ(QorgPartyInfo->Gold, 120);

  // Skills and their count edited where the file's count was another: both reach the file.
  TJsonValue skills = dumpOf(cases[13]);
  JsonAt(skills, {"QorgPlayer", "0", "Skills"}).Text = "01000200";
  JsonAt(skills, {"QorgPlayer", "0", "SkillCount"}).Num = 2;
  ASSERT_TRUE(BuildFromJson(Temp, skills, "k.qsd"));
  EXPECT_NE(ChunksOf(ReadWholeFile(Temp.Path() + "k.qsd"))[sciPlayer].find(
                Chunk(51, "\x02") + Chunk(52, std::string("\x01\x00\x02\x00", 4))),
            std::string::npos);
}

// The demo's map lacking its camera's row, which entering the map would set to the party's:
// a saved object is set from its JSON on the game the build made, not cleared, so its Clear
// values are not known, and the row left out at our writer's default is not written.
TEST_F(SaveDataToolTest, ASavedObjectsFieldTheFileLacksStaysOutWhereTheGameHoldsAnother) {
  const std::string demo = std::string(MOLVEN_BINARY_DIR) + "/demo/";
  const std::string file = SaveOfNewGame(demo);
  ASSERT_FALSE(file.empty());
  ASSERT_NE(At(ParseJson(RoundTripThroughJson(Temp, file)), "QorgMap.CameraY").Num, 0)
      << "the party stands where the camera's row is another";
  const std::string edited = SaveWith(file, [](int32_t id, const std::string& payload) {
    return id == sciMap ? WithWholeChunk(payload, 2, [](const std::string&) { return ""; })
                        : payload;
  });
  ASSERT_NE(edited, file);
  const std::string json = RoundTripThroughJson(Temp, edited);
  EXPECT_EQ(At(ParseJson(json), "QorgMap.CameraY").Num, 0);
  EXPECT_EQ(json.find(ChunksKey), std::string::npos);
}

// The party and the map both kept as their files had them: reading the party again sets up
// the map's events, yet the dump shows them as the file holds them.
TEST_F(SaveDataToolTest, ThePartyAndTheMapBothKeptShowTheEventsAsTheFileHoldsThem) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());
  auto firstEvent = [](const TJsonValue& dump) { return At(dump, "QorgMap.Events").Items.at(0); };
  const TJsonValue plain = firstEvent(ParseJson(RoundTripThroughJson(Temp, file)));
  ASSERT_NE(At(plain, "WaitCounter").Num, 0) << "the event has run since the map was set up";
  const std::string unknown = Chunk(900, "\x01");
  const std::string edited = SaveWith(file, [&](int32_t id, const std::string& payload) {
    if (id == sciParty) return BeforeEnd(payload, unknown);
    if (id == sciMap)
      return FirstEventEdited(payload,
                              [&](const std::string& event) { return BeforeEnd(event, unknown); });
    return payload;
  });
  const TJsonValue event = firstEvent(ParseJson(RoundTripThroughJson(Temp, edited)));
  for (const char* field : {"X", "Y", "WaitCounter", "AnimCounter", "UpdatedThisFrame"})
    EXPECT_EQ(WriteJson(*event.Find(field)), WriteJson(*plain.Find(field))) << field;
}

// Hero 1 named twice in the heroes' list: the game reads the later record into the hero, the
// dump shows both records, and the build writes both again.
TEST_F(SaveDataToolTest, AHeroNamedTwiceShowsBothRecordsAndTheGameKeepsTheLater) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());
  const std::string edited = SaveWith(file, [](int32_t id, const std::string& payload) {
    return id == sciPlayer ? FirstItemTwice(payload, Chunk(2, "Early")) : payload;
  });
  const TJsonValue dump = ParseJson(RoundTripThroughJson(Temp, edited));
  Reopen(game);
  GameSaveData->LoadFromFile(Temp.Path() + "b.bin");
  const std::string title = QorgPlayer->GetByID(1)->Title;
  EXPECT_NE(title, "Early") << "the later record";

  const TJsonValue& heroes = At(dump, "QorgPlayer");
  ASSERT_GE(heroes.Items.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(At(heroes.Items[i], "ID").Num, 1);
    EXPECT_EQ(At(heroes.Items[i], "Title").Text, i == 0 ? "Early" : title);
  }
}

} // namespace

namespace {

// A hero whose record the dump shows chunk by chunk shows the skills and equipment the game
// loads from it: a known skill with an unknown chunk beside it, and a skill count beyond the
// skills held, which the game reads as the skills there are.
TEST_F(SaveDataToolTest, AHeroShownByItsChunksShowsTheSkillsAndEquipmentTheGameLoads) {
  const std::string game = std::string(MOLVEN_BINARY_DIR) + "/fixtures/basic/";
  const std::string file = SaveOfNewGame(game);
  ASSERT_FALSE(file.empty());
  const std::string sword = std::string("\x02\x00", 2) + std::string(8, '\0');
  const struct {
    const char* Name;
    std::string Chunks;
    int32_t Skill;
    int32_t Weapon;
  } cases[] = {
      {"a skill and a sword, and an unknown chunk",
       Chunk(51, "\x01") + Chunk(52, std::string("\x02\x00", 2)) + Chunk(61, sword) +
           Chunk(900, "\x01"),
       2, 2},
      {"a skill count beyond the skill held",
       Chunk(51, "\x05") + Chunk(52, std::string("\x03\x00", 2)), 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string edited = SaveWith(file, [&](int32_t id, const std::string& payload) {
      return id == sciPlayer ? FirstItemWith(payload, c.Chunks) : payload;
    });
    const TJsonValue dump = ParseJson(RoundTripThroughJson(Temp, edited));
    Reopen(game);
    GameSaveData->LoadFromFile(Temp.Path() + "a.bin");
    const TQorgPlayerItem& hero = *QorgPlayer->GetByID(1);
    ASSERT_EQ(hero.GetSkillCount(), 1);
    EXPECT_EQ(hero.GetSkill(0), c.Skill);
    EXPECT_EQ(hero.GetEquipment(0), c.Weapon);
    const TJsonValue& shown = At(dump, "QorgPlayer").Items.at(0);
    EXPECT_NE(shown.Find(ChunksKey), nullptr) << "shown by its chunks";
    EXPECT_EQ(At(shown, "SkillCount").Num, 1);
    EXPECT_EQ(At(shown, "Skills").Text, ToHex(std::string{static_cast<char>(c.Skill), '\0'}));
    EXPECT_EQ(At(shown, "Equipment").Text,
              ToHex(std::string{static_cast<char>(c.Weapon), '\0'} + std::string(8, '\0')));
  }
}

} // namespace
