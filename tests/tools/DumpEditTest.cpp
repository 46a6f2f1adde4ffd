// molven-data: an edit made in a dump reaches the file built from it, also where the build
// keeps a chunk as the file's bytes or writes one the file lacked.
#include "data/DataBaseObj.h"
#include "data/QD_MapTree.h"
#include "data/QD_Skill.h"
#include "molven-data/MolvenData.h"
#include "platform/PlatformFiles.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/SaveData.h"
#include "support/DataTool.h"
#include "support/DumpPath.h"
#include "support/GameStateFixture.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace {

// The database or save file with each top-level chunk replaced by what the edit gives for its
// id and payload: whole chunks, possibly none.
std::string WithChunks(const std::string& file,
                       const std::function<std::string(int32_t id, const std::string&)>& edit) {
  std::string chunks;
  size_t chunkBytes = 0;
  for (const auto& [id, chunk] : TopLevelChunks(file)) {
    chunkBytes += chunk.size();
    chunks += edit(id, chunk.substr(static_cast<size_t>(PayloadOffset(chunk))));
  }
  return file.substr(0, file.size() - chunkBytes) + chunks;
}

// The file without the top-level chunk of the id.
std::string Without(const std::string& file, int32_t lacked) {
  return WithChunks(file, [&](int32_t id, const std::string& payload) {
    return id == lacked ? std::string() : Chunk(id, payload);
  });
}

// A list's payload (of fewer than 127 items) with the record named ahead of its items under
// the id, the count an over-long varint, which our writer never makes.
std::string NamedFirstAgain(const std::string& list, int32_t id, const std::string& record) {
  TMemoryStream out;
  out.WriteBytes("\x80");
  WriteVarInt(out, static_cast<uint32_t>(list.at(0) + 1));
  WriteVarInt(out, static_cast<uint32_t>(id));
  out.WriteBytes(record);
  return out.Bytes() + list.substr(1);
}

// The JSON without the members that describe the file's chunks rather than what it holds.
TJsonValue Unmarked(TJsonValue json) {
  auto& members = json.Members;
  for (size_t i = members.size(); i-- > 0;)
    if (members[i].first == AbsentKey || members[i].first == ChunksKey)
      members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
  for (auto& [key, value] : members) value = Unmarked(std::move(value));
  for (TJsonValue& item : json.Items) item = Unmarked(std::move(item));
  return json;
}

struct TEdit {
  const char* Name;
  std::string File;
  std::vector<std::string> Path;
  TJsonValue Value;
};

// The file rebuilds to its own bytes; its dump with the member at the path set to the value
// builds a file whose dump shows the edited JSON. Answers the built file.
std::string ExpectTheEditReachesTheFile(const TTempFolder& temp, const TEdit& edit) {
  TJsonValue json = ParseJson(RoundTripThroughJson(temp, edit.File));
  JsonAt(json, edit.Path) = edit.Value;
  if (!BuildFromJson(temp, json, "e.bin")) return {};
  const std::string built = ReadWholeFile(temp.Path() + "e.bin");
  EXPECT_TRUE(built != edit.File) << "the file holds the edit";
  // A file the game refuses fails its case alone.
  if (RunDataTool(temp, "dump '" + temp.Path() + "e.bin'") != 0) {
    ADD_FAILURE() << "the built file is refused: " << ReadWholeFile(temp.Path() + "err");
    return built;
  }
  TJsonValue dump = ParseJson(ReadWholeFile(temp.Path() + "out"));
  EXPECT_EQ(WriteJson(JsonAt(dump, edit.Path)), WriteJson(edit.Value));
  EXPECT_EQ(WriteJson(Unmarked(dump)), WriteJson(Unmarked(json))) << "nothing else changed";
  return built;
}

const std::string MapSignature = "\x0aQorMapUnit";

// A map event of one page, named by the letter.
std::string MapEvent(char name) {
  return std::string("\x01\x01", 2) + name + std::string("\x05\x06\x01\x01\x02\x01\x00\x00", 8) +
         std::string(1, '\0');
}

// Databases and maps: a list that names an id twice and is kept as its bytes for its over-long
// count, and a table the file lacks.
TEST(DumpEdit, AnEditReachesTheDataFileWhereTheBuildKeepsOrAddsAChunk) {
  std::string database, early;
  {
    TQorDataBase db;
    TMemoryStream written;
    db.SaveToStream(written);
    database = written.Bytes();
    TQorSkillItem skill(1);
    skill.Name = "Early";
    early = WriteRecord(skill);
  }
  auto tableId = [](const std::string& name) {
    for (const TDataBaseTable& table : TQorDataBase::Tables())
      if (name == table.Name) return table.ChunkId;
    return 0;
  };
  const std::string events =
      std::string("\x80\x02\x01", 3) + MapEvent('A') + "\x01" + MapEvent('B');
  const TEdit cases[] = {
      {"the earlier record of a skill named twice",
       WithChunks(database,
                  [&](int32_t id, const std::string& payload) {
                    return Chunk(id, id == tableId("DBSkill") ? NamedFirstAgain(payload, 1, early)
                                                              : payload);
                  }),
       {"DBSkill", "0", "Name"},
       TJsonValue::String("Edited")},
      {"the earlier record of a map event named twice",
       MapSignature + "\x51" + static_cast<char>(events.size()) + events + std::string(1, '\0'),
       {"Events", "0", "Name"},
       TJsonValue::String("Z")},
      {"a common event of a database without them",
       Without(database, tableId("DBCommonEvent")),
       {"DBCommonEvent", "0", "Name"},
       TJsonValue::String("Edited")},
      {"the battle settings of a database without them",
       Without(database, tableId("DBBattle")),
       {"DBBattle", "DefeatX"},
       TJsonValue::Number(3)},
  };
  for (const TEdit& edit : cases) {
    SCOPED_TRACE(edit.Name);
    TTempFolder temp;
    ExpectTheEditReachesTheFile(temp, edit);
  }
}

class DumpEditOfSaveTest : public TGameStateTest {
protected:
  void TearDown() override {
    unsetenv("MOLVEN_GAME_DIR");
    TGameStateTest::TearDown();
  }
  // The save of the game opened with the party at its start, as prepare leaves the game, with
  // MOLVEN_GAME_DIR naming the game.
  std::string SaveAtTheStart(const std::string& game, const std::function<void()>& prepare) {
    Reopen(game);
    const TQorMapStartPosition& start = MapTree->StartPosition;
    QorgParty->SetPosition(start.GetMapID(vhNone), start.GetX(vhNone), start.GetY(vhNone));
    prepare();
    TMemoryStream written;
    GameSaveData->SaveToStream(written);
    setenv("MOLVEN_GAME_DIR", game.c_str(), 1);
    return written.Bytes();
  }
};

// Saves of the fixture game: the heroes' list naming hero 1 twice under an over-long count,
// objects the file lacks (a record, a list), which the build writes in their places, and
// runners kept as their chunks, whose call frames the build writes from their fields once an
// edit lies beside them.
TEST_F(DumpEditOfSaveTest, AnEditReachesTheSaveWhereTheBuildKeepsOrAddsAChunk) {
  PlaySomeGame();
  TMemoryStream written;
  GameSaveData->SaveToStream(written);
  const std::string save = written.Bytes();
  TQorgPlayerItem& hero = *QorgPlayer->GetByID(1);
  const std::string title = hero.Title;
  hero.Title = "Early";
  const std::string early = WriteRecord(hero);
  hero.Title = title;
  // The common event's running frame under an id not its place, which the reader renumbers:
  // the build keeps the common events as their chunk.
  TQorgScriptData& frame = *QorgCommonEvent->GetByIndex(0)->Runner.CallStack.GetItem(0);
  frame.SetID(3);
  written.Clear();
  GameSaveData->SaveToStream(written);
  const std::string renumbered = written.Bytes();
  frame.SetID(1);
  // Call frames stating a longer script than they hold, which our writer never writes, each
  // the one frame of its runner under an id not its place: the common event's, the
  // interpreter's and a map event's runner's. The runners are kept as their chunks while they
  // hold.
  QorgMap->Setup(true);
  QorgScripter->Start(0, DBCommonEvent->GetByID(1)->Script);
  QorgMap->Events->GetByIndex(0)->Runner.Start(1, DBCommonEvent->GetByID(1)->Script);
  const TQorgBaseScripter* runners[] = {&QorgCommonEvent->GetByIndex(0)->Runner, &*QorgScripter,
                                        &QorgMap->Events->GetByIndex(0)->Runner};
  auto framesAs = [&](const std::string& record) {
    for (const TQorgBaseScripter* runner : runners) runner->CallStack.GetItem(0)->SetID(3);
    TRecordWriteRule plain = SetRecordWriteRule([&](TCatalogBaseItem& r, TMemoryStream& out) {
      if (dynamic_cast<TQorgScriptData*>(&r) == nullptr) return false;
      out.WriteBytes(record);
      return true;
    });
    written.Clear();
    GameSaveData->SaveToStream(written);
    SetRecordWriteRule(std::move(plain));
    for (const TQorgBaseScripter* runner : runners) runner->CallStack.GetItem(0)->SetID(1);
    return written.Bytes();
  };
  const std::string end(1, '\0');
  const std::string unknownChunk = Chunk(900, "\x01") + end;
  const std::string sizeWithoutScript = framesAs(Chunk(1, "\x01") + end);
  // The end line, a byte short of the size stated.
  const std::string scriptCutShort =
      framesAs(Chunk(1, "\x05") + Chunk(2, std::string(4, '\0')) + end);
  setenv("MOLVEN_GAME_DIR", FixtureGameFolder("basic").c_str(), 1);

  const TEdit cases[] = {
      {"the earlier record of a hero named twice",
       WithChunks(save,
                  [&](int32_t id, const std::string& payload) {
                    return Chunk(id,
                                 id == sciPlayer ? NamedFirstAgain(payload, 1, early) : payload);
                  }),
       {"QorgPlayer", "0", "Title"},
       TJsonValue::String("Edited")},
      {"the interpreter of a save without it",
       Without(save, sciScripter),
       {"QorgScripter", "WaitCount"},
       TJsonValue::Number(30)},
      {"a common event's runner of a save without them",
       Without(save, sciCommonEvent),
       {"QorgCommonEvent", "0", "Runner", "WaitCount"},
       TJsonValue::Number(30)},
      {"the party of a save without it",
       Without(save, sciParty),
       {"QorgParty", "X"},
       TJsonValue::Number(4)},
      {"a picture of a save without them, which the reset keeps as they were",
       Without(save, sciPicture),
       {"QorgPicture", "0", "x"},
       TJsonValue::Number(5)},
      {"the key variable of a runner kept as its chunk",
       renumbered,
       {"QorgCommonEvent", "0", "Runner", "KeyVariable"},
       TJsonValue::Boolean(true)},
      {"a common event's runner beside its frame stating a script it lacks",
       sizeWithoutScript,
       {"QorgCommonEvent", "0", "Runner", "WaitCount"},
       TJsonValue::Number(30)},
      {"the interpreter beside its frame stating a script it lacks",
       sizeWithoutScript,
       {"QorgScripter", "WaitCount"},
       TJsonValue::Number(30)},
      {"a map event's runner beside its frame stating a script it lacks",
       sizeWithoutScript,
       {"QorgMap", "Events", "0", "Runner", "WaitCount"},
       TJsonValue::Number(30)},
      {"a call frame stating a script it lacks",
       sizeWithoutScript,
       {"QorgScripter", "CallStack", "0", "OwnerEventId"},
       TJsonValue::Number(1)},
      {"a call frame whose script is cut short of its size",
       scriptCutShort,
       {"QorgCommonEvent", "0", "Runner", "CallStack", "0", "LineIndex"},
       TJsonValue::Number(1)},
      // Fields the records lack, which the game's Clear of the record keeps as they were.
      {"a flag a hero the database lacks does not hold, the hero, with a chunk of no field, "
       "named ahead of the others",
       WithChunks(save,
                  [&](int32_t id, const std::string& payload) {
                    return Chunk(id, id == sciPlayer ? NamedFirstAgain(payload, 52, unknownChunk)
                                                     : payload);
                  }),
       {"QorgPlayer", "0", "TwoWeapons"},
       TJsonValue::Boolean(true)},
      {"the runner of a common event whose record lacks it",
       WithChunks(save,
                  [&](int32_t id, const std::string& payload) {
                    return Chunk(id, id == sciCommonEvent ? std::string("\x02\x01\x00\x02\x00", 5)
                                                          : payload);
                  }),
       {"QorgCommonEvent", "0", "Runner", "WaitCount"},
       TJsonValue::Number(30)},
  };
  for (const TEdit& edit : cases) {
    SCOPED_TRACE(edit.Name);
    TTempFolder temp;
    const std::string built = ExpectTheEditReachesTheFile(temp, edit);
    // The game reads the objects in id order: the party before the map, whose events it sets
    // up.
    std::vector<int32_t> ids;
    for (const auto& chunk : TopLevelChunks(built)) ids.push_back(chunk.first);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  }
}

// A call frame's script size that the JSON states below the frame's bytes, or leaves out, is
// fitted to them; bytes that end inside a line are refused, named.
TEST_F(DumpEditOfSaveTest, ACallFramesScriptSizeIsFittedToItsBytes) {
  PlaySomeGame();
  TMemoryStream written;
  GameSaveData->SaveToStream(written);
  const int32_t size = QorgCommonEvent->GetByIndex(0)->Runner.CallStack.GetItem(0)->ScriptSize;
  ASSERT_GT(size, 4);
  setenv("MOLVEN_GAME_DIR", FixtureGameFolder("basic").c_str(), 1);
  TTempFolder temp;
  const TJsonValue dump = ParseJson(RoundTripThroughJson(temp, written.Bytes()));
  const std::vector<std::string> frame = {"QorgCommonEvent", "0", "Runner", "CallStack", "0"};
  for (const char* length : {"3", "0", static_cast<const char*>(nullptr), "90"}) {
    SCOPED_TRACE(length != nullptr ? length : "left out");
    TJsonValue json = dump;
    auto& members = JsonAt(json, frame).Members;
    for (auto& [key, value] : members)
      if (key == "ScriptSize" && length != nullptr) value = ParseJson(length);
    if (length == nullptr)
      members.erase(std::find_if(members.begin(), members.end(),
                                 [](const auto& member) { return member.first == "ScriptSize"; }));
    ASSERT_TRUE(BuildFromJson(temp, json, "fitted.qsd"));
    ASSERT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "fitted.qsd'"), 0)
        << ReadWholeFile(temp.Path() + "err");
    TJsonValue built = ParseJson(ReadWholeFile(temp.Path() + "out"));
    std::vector<std::string> sizePath = frame;
    sizePath.push_back("ScriptSize");
    // A size above the bytes is kept as the frame states it; the lines are read within them.
    EXPECT_EQ(JsonAt(built, sizePath).Num, length != nullptr && length[0] == '9' ? 90 : size);
  }
  TJsonValue cut = dump;
  std::vector<std::string> bytesPath = frame;
  bytesPath.push_back("ScriptBytes");
  JsonAt(cut, bytesPath) = TJsonValue::String("e07a000268");
  temp.Write("cut.json", WriteJson(cut));
  EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "cut.json' '" + temp.Path() + "x.qsd'"), 1);
  EXPECT_EQ(ReadWholeFile(temp.Path() + "err"),
            temp.Path() + "cut.json: QorgCommonEvent[id 1].Runner.CallStack[id 1].ScriptBytes: "
                          "the script ends inside a line\n");
}

// The crowd's square, whose events' set-up draws their waits: a save without its map reads
// them anew, and the build judges the file as the dump read it.
TEST_F(DumpEditOfSaveTest, AnEventOfASaveWithoutItsMapDrawnAtRandomReachesTheSave) {
  Reopen(FixtureGameFolder("crowd"));
  QorgParty->SetPosition(1, 15, 11);
  TMemoryStream written;
  GameSaveData->SaveToStream(written);
  setenv("MOLVEN_GAME_DIR", FixtureGameFolder("crowd").c_str(), 1);
  TTempFolder temp;
  ExpectTheEditReachesTheFile(temp, {"an event of a save without its map",
                                     Without(written.Bytes(), sciMap),
                                     {"QorgMap", "Events", "0", "X"},
                                     TJsonValue::Number(3)});
}

// The game's save with every map event's wait at 0, which our writer leaves out.
void WithoutTheEventsWaits() {
  for (int i = 0; i < QorgMap->Events->GetCount(); ++i)
    QorgMap->Events->GetByIndex(i)->MoveWait = 0;
}

// Fields a save lacks that its reader works out otherwise than a cleared record holds them:
// a random walker's first wait, drawn as the map sets up its events (our writer leaves a wait
// of 0 out), and the sprite of a vehicle whose file gives another kind, named by that kind.
// The dump shows what they read as, the build leaves them out again, and an edit reaches the
// file.
TEST_F(DumpEditOfSaveTest, AFieldTheSaveLacksThatItsReaderWorksOutStaysOutTillEdited) {
  struct TCase {
    const char* Name;
    std::string Game;
    std::function<void()> Prepare;
    std::vector<std::string> Edited;
    TJsonValue Value;
    // The bytes of the chunk the edit adds.
    size_t Added;
  };
  // The vehicle given another kind, its sprite left empty, which our writer leaves out.
  auto OfKind = [](TLink<TQorgShip>& vehicle, TVehicleKind kind) {
    return [&vehicle, kind] {
      vehicle->Kind = kind;
      vehicle->SpriteName.clear();
    };
  };
  const TCase cases[] = {
      {"the random walkers' waits",
       FixtureGameFolder("busy"),
       WithoutTheEventsWaits,
       {"QorgMap", "Events", "0", "MoveWait"},
       TJsonValue::Number(7),
       3},
      {"the sprite of the ship, its kind the boat's",
       std::string(MOLVEN_BINARY_DIR) + "/demo/",
       OfKind(QorgShip, vhBoat),
       {"QorgShip", "X"},
       TJsonValue::Number(3),
       0},
      {"the sprite of the boat, its kind the ship's, which has none",
       std::string(MOLVEN_BINARY_DIR) + "/demo/",
       OfKind(QorgBoat, vhShip),
       {"QorgBoat", "X"},
       TJsonValue::Number(3),
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = SaveAtTheStart(c.Game, c.Prepare);
    TTempFolder temp;
    const std::string built = ExpectTheEditReachesTheFile(temp, {c.Name, file, c.Edited, c.Value});
    EXPECT_EQ(built.size(), file.size() + c.Added) << "the lacked field stays out till edited";
  }
}

// The busy square's walkers without their waits: each reads as a draw, and a fresh read of
// the file draws again. An edit of one to another wait a walker may draw reaches the file.
TEST_F(DumpEditOfSaveTest, AnEditOfALackedWaitToOneAWalkerMayDrawReachesTheFile) {
  const std::string file = SaveAtTheStart(FixtureGameFolder("busy"), WithoutTheEventsWaits);
  TTempFolder temp;
  const TJsonValue dump = ParseJson(RoundTripThroughJson(temp, file));
  std::set<double> drawn;
  for (const TJsonValue& event : At(dump, "QorgMap.Events").Items)
    drawn.insert(At(event, "MoveWait").Num);
  ASSERT_GT(drawn.size(), 2u);
  drawn.erase(At(At(dump, "QorgMap.Events").Items.at(0), "MoveWait").Num);
  for (double wait : drawn) {
    SCOPED_TRACE(wait);
    ExpectTheEditReachesTheFile(temp, {"another wait a walker draws",
                                       file,
                                       {"QorgMap", "Events", "0", "MoveWait"},
                                       TJsonValue::Number(wait)});
  }
}

} // namespace
