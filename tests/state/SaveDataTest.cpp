#include "state/SaveData.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "graphics/GameWindows.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "support/FakeFieldServices.h"
#include "support/GameStateFixture.h"
#include "support/RaisesError.h"
#include "support/RecordBytes.h"
#include "support/SaveChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

std::string SaveFile() {
  TMemoryStream s;
  GameSaveData->SaveToStream(s);
  return s.Bytes();
}

void LoadFile(const std::string& bytes) {
  TMemoryStream s(bytes);
  GameSaveData->LoadFromStream(s);
}

// A file of the signature and the given chunks.
std::string File(const std::vector<std::pair<int, std::string>>& chunks,
                 const std::string& signature = "QorSaveData") {
  TMemoryStream s;
  WriteSizedString(s, signature);
  for (const auto& [id, payload] : chunks) s.WriteBytes(Chunk(id, payload));
  return s.Bytes();
}

// The whole save file with the payloads of some chunks replaced, or added.
std::string WithChunks(const std::string& file, const std::map<int32_t, std::string>& replaced) {
  auto chunks = ChunksOf(file);
  for (const auto& [id, payload] : replaced) chunks[id] = payload;
  TMemoryStream s;
  WriteSaveFile(s, chunks);
  return s.Bytes();
}

class SaveDataTest : public TGameStateTest {};

TEST_F(SaveDataTest, CreatesEveryStateObjectAndFreesThemAll) {
  EXPECT_NE(GameSaveData.IfInstalled(), nullptr);
  EXPECT_NE(QorgSaveHeader.IfInstalled(), nullptr);
  EXPECT_NE(QorgSystem.IfInstalled(), nullptr);
  EXPECT_NE(QorgScreen.IfInstalled(), nullptr);
  EXPECT_NE(QorgPicture.IfInstalled(), nullptr);
  EXPECT_NE(QorgPlayer.IfInstalled(), nullptr);
  EXPECT_NE(QorgPartyInfo.IfInstalled(), nullptr);
  EXPECT_NE(QorgTeleport.IfInstalled(), nullptr);
  EXPECT_NE(QorgMap.IfInstalled(), nullptr);
  EXPECT_NE(QorgPanorama.IfInstalled(), nullptr);
  EXPECT_NE(QorgScripter.IfInstalled(), nullptr);
  EXPECT_NE(QorgCommonEvent.IfInstalled(), nullptr);
  EXPECT_NE(QorgMonster.IfInstalled(), nullptr);
  EXPECT_NE(QorgBattleScripter.IfInstalled(), nullptr);
  State.reset();
  EXPECT_EQ(QorgSaveHeader.IfInstalled(), nullptr);
  EXPECT_EQ(QorgSystem.IfInstalled(), nullptr);
  EXPECT_EQ(QorgScreen.IfInstalled(), nullptr);
  EXPECT_EQ(QorgPicture.IfInstalled(), nullptr);
  EXPECT_EQ(QorgPlayer.IfInstalled(), nullptr);
  EXPECT_EQ(QorgPartyInfo.IfInstalled(), nullptr);
  EXPECT_EQ(QorgTeleport.IfInstalled(), nullptr);
  EXPECT_EQ(QorgMap.IfInstalled(), nullptr);
  EXPECT_EQ(QorgPanorama.IfInstalled(), nullptr);
  EXPECT_EQ(QorgScripter.IfInstalled(), nullptr);
  EXPECT_EQ(QorgCommonEvent.IfInstalled(), nullptr);
  EXPECT_EQ(QorgMonster.IfInstalled(), nullptr);
  EXPECT_EQ(QorgBattleScripter.IfInstalled(), nullptr);
}

TEST_F(SaveDataTest, ResetPutsEveryObjectBackToTheNewGame) {
  const std::string fresh = SaveFile();
  PlaySomeGame();
  QorgMap->Setup(true); // the room's events come to life
  ASSERT_GT(QorgMap->Events->GetCount(), 0);
  QorgMonster->TroopID = 5;
  QorgSaveHeader->LeaderName = "Old";
  QorgShip->Kind = vhBoat; // as a save may give it
  ASSERT_NE(SaveFile(), fresh);
  GameSaveData->Reset();
  EXPECT_EQ(QorgShip->Kind, vhShip);
  EXPECT_EQ(QorgMap->Events->GetCount(), 0);
  EXPECT_TRUE(QorgSaveHeader->LeaderName.empty());
  EXPECT_EQ(SaveFile(), fresh);
  EXPECT_EQ(QorgSystem->GetSwitch(1), 0);
  EXPECT_EQ(QorgPartyInfo->Gold, 0);
  EXPECT_EQ(QorgPicture->GetCount(), 50);
  EXPECT_EQ(QorgPlayer->GetByID(1)->Level, 1);
  EXPECT_EQ(QorgMonster->TroopID, 0);
}

TEST_F(SaveDataTest, TheCommonEventsExistPerDatabaseIdWithIdleRunners) {
  ASSERT_EQ(QorgCommonEvent->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(QorgCommonEvent->GetByIndex(i)->ID, i + 1);
    EXPECT_FALSE(QorgCommonEvent->GetByIndex(i)->Runner.IsRunning());
  }
  QorgCommonEvent->GetByIndex(0)->Runner.Start(0, DBCommonEvent->GetByID(1)->Script);
  QorgCommonEvent->Clear();
  GameSaveData->Reset();
  ASSERT_EQ(QorgCommonEvent->GetCount(), 2);
  EXPECT_FALSE(QorgCommonEvent->GetByIndex(0)->Runner.IsRunning());
}

TEST_F(SaveDataTest, TheFileIsTheSignatureAndTheFifteenChunksInOrder) {
  const std::string file = SaveFile();
  EXPECT_EQ(file.substr(0, 12), std::string("\x0bQorSaveData"));
  std::vector<int32_t> ids;
  TMemoryStream s(file);
  std::string signature;
  ReadSizedString(s, signature);
  int64_t end = 0;
  ReadChunkSequence(s, [&](int32_t id, int32_t size) {
    ids.push_back(id);
    end = s.GetPosition() + size;
  });
  EXPECT_EQ(end, static_cast<int64_t>(file.size())) << "no end marker after chunk 114";
  std::vector<int32_t> expected;
  for (int32_t id = 100; id <= 114; ++id) expected.push_back(id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ChunksOf(file)[112], std::string(1, '\0')) << "the panorama is its end marker";
}

TEST_F(SaveDataTest, SavingAndLoadingIntoAFreshProgramKeepsEveryChunk) {
  PlaySomeGame();
  const std::string saved = SaveFile();
  Reopen(FixtureGameFolder("basic"));
  LoadFile(saved);
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_EQ(QorgPartyInfo->Gold, 321);
  EXPECT_TRUE(QorgCommonEvent->GetByIndex(0)->Runner.IsRunning());
  const auto before = ChunksOf(saved);
  const auto after = ChunksOf(SaveFile());
  for (int32_t id = 101; id <= 114; ++id) EXPECT_EQ(Hex(after.at(id)), Hex(before.at(id))) << id;
}

TEST_F(SaveDataTest, UnknownChunksAndUnreadTailsAreSkipped) {
  PlaySomeGame();
  auto chunks = ChunksOf(SaveFile());
  GameSaveData->Reset();
  // A newer writer's extra field at the end of the system record, after its end marker.
  chunks[101] += Bytes("05 01 07");
  std::vector<std::pair<int, std::string>> file{{99, "junk"}};
  for (const auto& [id, payload] : chunks) {
    file.emplace_back(id, payload);
    if (id == 101) file.emplace_back(115, Bytes("ff ff"));
  }
  file.emplace_back(0x4000, "");
  LoadFile(File(file));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_EQ(QorgPartyInfo->Gold, 321);
}

// Each damaged file is refused before anything changes: a save taken after equals one taken
// before, byte for byte.
TEST_F(SaveDataTest, ADamagedFileChangesNothingAndRaisesTheReadError) {
  PlaySomeGame();
  const std::string good = SaveFile();
  const auto chunks = ChunksOf(good);
  std::string oversized = File({{100, chunks.at(100)}});
  oversized += Bytes("65 7f") + chunks.at(101); // chunk 101 claims 127 bytes
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Message;
  };
  const TCase cases[] = {
      {"empty file", "", "Stream read error"},
      {"truncated", good.substr(0, good.size() - 7), "Stream read error"},
      {"cut inside a chunk header", good.substr(0, 13), "Stream read error"},
      {"oversized length", oversized, "Stream read error"},
      {"wrong signature", File({{101, chunks.at(101)}}, "QorSaveDatA"),
       LoadResString(SBadSignature)},
      {"database signature", File({}, "QorDataBase"), LoadResString(SBadSignature)},
      {"the signature alone", File({}), "Stream read error"},
      {"the summary alone", File({{100, chunks.at(100)}}), "Stream read error"},
      {"chunk twice", good + Chunk(101, chunks.at(101)), "Stream read error"},
      {"a reader past its chunk", WithChunks(good, {{109, Bytes("02 04 01")}}),
       "Stream read error"},
      {"heroes beyond the file", WithChunks(good, {{108, Bytes("ff ff ff 0f")}}), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      LoadFile(c.Bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EReadError& e) {
      if (!c.Message.empty()) {
        EXPECT_EQ(e.Message, c.Message);
      }
    }
    EXPECT_EQ(Hex(SaveFile()), Hex(good));
  }
}

TEST_F(SaveDataTest, HeaderOnlyReadsTheSummaryAndTouchesNothingElse) {
  QorgPartyInfo->MemberCount = 1;
  QorgPartyInfo->MemberIds = {1, 0};
  QorgPlayer->GetByID(1)->Level = 9;
  QorgPlayer->GetByID(1)->HP = 77;
  std::string file = SaveFile();
  // Damage everything after the summary: a header-only read never looks there.
  const std::string summaryOnly = File({{100, ChunksOf(file).at(100)}}) + Bytes("65 7f 01");
  GameSaveData->Reset();
  PlaySomeGame();
  const std::string playing = SaveFile();
  TMemoryStream summaryStream(summaryOnly);
  GameSaveData->LoadHeaderFromStream(summaryStream);
  EXPECT_EQ(QorgSaveHeader->LeaderName, "Tess");
  EXPECT_EQ(QorgSaveHeader->LeaderLevel, 9);
  EXPECT_EQ(QorgSaveHeader->LeaderHP, 77);
  EXPECT_EQ(QorgSaveHeader->GetFaceName(0), "Faces");
  EXPECT_GT(QorgSaveHeader->TimeStamp, 0.0);
  const auto now = ChunksOf(SaveFile()), then = ChunksOf(playing);
  for (int32_t id = 101; id <= 114; ++id) EXPECT_EQ(Hex(now.at(id)), Hex(then.at(id))) << id;
}

TEST_F(SaveDataTest, TheSummaryNamesTheLeaderAndTheMembersFaces) {
  QorgPlayer->GetByID(1)->SetFace("Heroes", 5);
  QorgPlayer->GetByID(1)->HP = 12;
  QorgPartyInfo->MemberCount = 2;
  QorgPartyInfo->MemberIds = {1, 0, 2, 0};
  SaveFile();
  EXPECT_EQ(QorgSaveHeader->LeaderName, "Tess");
  EXPECT_EQ(QorgSaveHeader->LeaderLevel, 1);
  EXPECT_EQ(QorgSaveHeader->LeaderHP, 12);
  EXPECT_EQ(QorgSaveHeader->GetFaceName(0), "Heroes");
  EXPECT_EQ(QorgSaveHeader->GetFaceIndex(0), 5);
  EXPECT_EQ(QorgSaveHeader->GetFaceName(1), "Faces");
  EXPECT_EQ(QorgSaveHeader->GetFaceIndex(1), 1);
  EXPECT_EQ(QorgSaveHeader->GetFaceName(2), "");
  EXPECT_EQ(QorgSaveHeader->GetFaceName(4), "");
  EXPECT_EQ(QorgSaveHeader->GetFaceIndex(-1), 0);
  // An empty party: the time stamp alone.
  QorgPartyInfo->MemberCount = 0;
  QorgPartyInfo->MemberIds.clear();
  const std::string header = ChunksOf(SaveFile()).at(100);
  EXPECT_EQ(header.substr(0, 2), Bytes("01 08"));
  EXPECT_EQ(header.size(), 11u) << Hex(header);
}

// Slots in a writable copy of the fixture game.
class SaveSlotTest : public SaveDataTest {
protected:
  void SetUp() override {
    SaveDataTest::SetUp();
    ReopenCopy("basic", Game);
  }
  void TearDown() override {
    IsExeReadOnly = false;
    SaveDataTest::TearDown();
  }
  std::vector<std::string> FilesInGame() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Game.Path()))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TTempFolder Game;
};

TEST_F(SaveSlotTest, SlotsAreNumberedFilesBesideTheGame) {
  EXPECT_EQ(GameSaveData->GetSlotFileName(1), Game.Path() + "Save01.qsd");
  EXPECT_EQ(GameSaveData->GetSlotFileName(15), Game.Path() + "Save15.qsd");
}

TEST_F(SaveSlotTest, ASlotIsFoundInAnyLetterCaseAndSavedUnderItsOwnName) {
  PlaySomeGame();
  GameSaveData->SaveSlot(1);
  const std::string bytes = ReadWholeFile(Game.Path() + "Save01.qsd");
  RemoveFile(Game.Path() + "Save01.qsd");
  Game.Write("SAVE01.QSD", bytes);
  EXPECT_EQ(GameSaveData->GetSlotFileName(1), Game.Path() + "SAVE01.QSD");
  EXPECT_TRUE(GameSaveData->LoadSlotHeader(1));
  EXPECT_GT(QorgSaveHeader->TimeStamp, 0.0);
  EXPECT_TRUE(GameSaveData->LoadSlot(1));
  // Saving again replaces that file rather than writing a second one beside it.
  GameSaveData->SaveSlot(1);
  const auto files = FilesInGame();
  EXPECT_EQ(std::count(files.begin(), files.end(), "SAVE01.QSD"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), "Save01.qsd"), 0);
  EXPECT_EQ(GameSaveData->GetSlotFileName(2), Game.Path() + "Save02.qsd") << "a new slot";
}

TEST_F(SaveSlotTest, AReadOnlyGameSavesUnderTheDocumentsFolder) {
  TTempFolder documents;
  const char* before = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
  IsExeReadOnly = true;
  GameFolderName = "Quest";
  const std::string name = GameSaveData->GetSlotFileName(1);
  EXPECT_EQ(name, documents.Path() + "Quest/Save01.qsd");
  EXPECT_TRUE(std::filesystem::is_directory(documents.Path() + "Quest")) << "made on first use";
  GameSaveData->SaveSlot(1);
  EXPECT_TRUE(std::filesystem::is_regular_file(name));
  EXPECT_TRUE(GameSaveData->LoadSlotHeader(1));
  if (before != nullptr)
    setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(SaveSlotTest, AMissingSlotLoadsNothing) {
  PlaySomeGame();
  const std::string playing = SaveFile();
  QorgSaveHeader->LeaderName = "Someone";
  EXPECT_FALSE(GameSaveData->LoadSlotHeader(3));
  EXPECT_TRUE(QorgSaveHeader->LeaderName.empty());
  EXPECT_FALSE(GameSaveData->LoadSlot(3));
  EXPECT_EQ(SaveFile(), playing);
}

TEST_F(SaveSlotTest, ASavedSlotLoadsIntoAFreshProgram) {
  PlaySomeGame();
  QorgPartyInfo->MemberCount = 1;
  QorgPartyInfo->MemberIds = {2, 0};
  GameSaveData->SaveSlot(2);
  EXPECT_EQ(FilesInGame().size(), 5u) << "the slot and the four game files, no temporary";
  Reopen(Game.Path());
  EXPECT_TRUE(GameSaveData->LoadSlotHeader(2));
  EXPECT_EQ(QorgSaveHeader->LeaderName, "Rook");
  EXPECT_EQ(QorgSystem->GetVariable(1), 0) << "the summary alone";
  // A read of the file after the slot list's is a whole one, whoever reads it.
  GameSaveData->LoadFromFile(GameSaveData->GetSlotFileName(2));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_EQ(QorgPartyInfo->GetMemberId(0), 2);
  GameSaveData->Reset();
  EXPECT_TRUE(GameSaveData->LoadSlot(2));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_EQ(QorgPartyInfo->GetMemberId(0), 2);
}

TEST_F(SaveSlotTest, ADamagedSlotListsAsEmptyAndLoadsNothing) {
  GameSaveData->SaveSlot(4);
  const std::string file = ReadWholeFile(GameSaveData->GetSlotFileName(4));
  Game.Write("Save04.qsd", file.substr(0, 20));
  Game.Write("Save05.qsd", "QorSaveData");
  PlaySomeGame();
  const std::string playing = SaveFile();
  for (int slot : {4, 5}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(GameSaveData->LoadSlotHeader(slot));
    EXPECT_EQ(QorgSaveHeader->TimeStamp, 0.0);
    EXPECT_THROW(GameSaveData->LoadSlot(slot), EReadError);
    EXPECT_EQ(Hex(SaveFile()), Hex(playing));
  }
}

// A slot whose summary reads well is listed only when the rest of its frame is whole, so that a
// slot that cannot load is not offered.
TEST_F(SaveSlotTest, ASlotWhoseBodyIsDamagedListsAsEmpty) {
  PlaySomeGame();
  GameSaveData->SaveSlot(1);
  const std::string file = ReadWholeFile(GameSaveData->GetSlotFileName(1));
  std::vector<std::pair<int, std::string>> withoutMap, twice;
  for (const auto& [id, payload] : ChunksOf(file)) {
    if (id != sciMap) withoutMap.emplace_back(id, payload);
    twice.emplace_back(id, payload);
  }
  twice.emplace_back(sciPlayer, ChunksOf(file)[sciPlayer]);
  struct TCase {
    const char* What;
    std::string File;
  } cases[] = {
      {"cut to half", file.substr(0, file.size() / 2)},
      {"the last chunk one byte short", file.substr(0, file.size() - 1)},
      {"no map chunk", File(withoutMap)},
      {"the heroes twice", File(twice)},
  };
  ASSERT_TRUE(GameSaveData->LoadSlotHeader(1));
  const double stamp = QorgSaveHeader->TimeStamp;
  ASSERT_GT(stamp, 0.0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Game.Write("Save02.qsd", c.File);
    QorgSaveHeader->LeaderName = "Someone";
    EXPECT_FALSE(GameSaveData->LoadSlotHeader(2));
    EXPECT_EQ(QorgSaveHeader->TimeStamp, 0.0);
    EXPECT_TRUE(QorgSaveHeader->LeaderName.empty());
  }
  EXPECT_TRUE(GameSaveData->LoadSlotHeader(1)) << "the whole file is still listed";
  EXPECT_EQ(QorgSaveHeader->TimeStamp, stamp);
}

// A save lacking any one of its chunks, a game without its party or its map, is refused by the
// load itself, whoever asks for it, and the game stays as it was; the slot list shows it empty.
TEST_F(SaveSlotTest, ASaveLackingAChunkIsRefusedByEveryLoad) {
  PlaySomeGame();
  GameSaveData->SaveSlot(1);
  const auto chunks = ChunksOf(ReadWholeFile(GameSaveData->GetSlotFileName(1)));
  QorgSystem->SetVariable(1, 7);
  const std::string playing = SaveFile();
  for (int32_t lacking = sciSaveHeader; lacking <= sciCommonEvent; ++lacking) {
    SCOPED_TRACE(lacking);
    auto without = chunks;
    without.erase(lacking);
    TMemoryStream file;
    WriteSaveFile(file, without);
    const std::string path = Game.Write("Save02.qsd", file.Bytes());
    EXPECT_FALSE(GameSaveData->LoadSlotHeader(2));
    EXPECT_TRUE(RaisesError<EReadError>([&] { GameSaveData->LoadSlot(2); }, "Stream read error"));
    EXPECT_TRUE(
        RaisesError<EReadError>([&] { GameSaveData->LoadFromFile(path); }, "Stream read error"));
    EXPECT_EQ(Hex(SaveFile()), Hex(playing));
  }
  EXPECT_TRUE(GameSaveData->LoadSlot(1));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
}

// The slot list reads a summary and the frame around it in one pass over the file, whatever the
// size of the chunks after it: a big save lists as it loads.
TEST_F(SaveSlotTest, ABigSaveIsListedAndLoaded) {
  PlaySomeGame();
  const std::string playing = SaveFile();
  // A newer writer's big chunk, skipped by every reader.
  Game.Write("Save03.qsd", playing + Chunk(115, std::string(8 << 20, '\x5a')));
  GameSaveData->Reset();
  ASSERT_TRUE(GameSaveData->LoadSlotHeader(3));
  EXPECT_GT(QorgSaveHeader->TimeStamp, 0.0);
  EXPECT_EQ(QorgSystem->GetVariable(1), 0) << "the summary alone";
  ASSERT_TRUE(GameSaveData->LoadSlot(3));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  // Cut inside the big chunk: neither listed nor loaded.
  const std::string whole = ReadWholeFile(GameSaveData->GetSlotFileName(3));
  Game.Write("Save03.qsd", whole.substr(0, whole.size() - 1));
  EXPECT_FALSE(GameSaveData->LoadSlotHeader(3));
  EXPECT_THROW(GameSaveData->LoadSlot(3), EReadError);
}

TEST_F(SaveSlotTest, AFailedSaveLeavesTheOldSlotWhole) {
  GameSaveData->SaveSlot(1);
  const std::string old = ReadWholeFile(GameSaveData->GetSlotFileName(1));
  const auto filesBefore = FilesInGame();
  // A member the roster lacks: the summary cannot be written.
  QorgPartyInfo->MemberCount = 1;
  QorgPartyInfo->MemberIds = {9, 0};
  EXPECT_THROW(GameSaveData->SaveSlot(1), Exception);
  EXPECT_EQ(ReadWholeFile(GameSaveData->GetSlotFileName(1)), old);
  // A slot that cannot be replaced.
  QorgPartyInfo->MemberCount = 0;
  QorgPartyInfo->MemberIds.clear();
  std::filesystem::create_directories(Game.Path() + "Save06.qsd/inside");
  EXPECT_THROW(GameSaveData->SaveSlot(6), EFCreateError);
  EXPECT_EQ(FilesInGame(), filesBefore) << "no temporary file is left behind";
}

} // namespace

namespace {

TEST_F(SaveDataTest, ANewGameResetsAndTakesThePartyToTheStartThroughTheField) {
  PlaySomeGame();
  {
    // Without the field there is nobody to take the party there.
    EXPECT_TRUE(RaisesError([&] { GameSaveData->NewGame(); }, "FieldServices is not installed."));
  }
  TFakeFieldServices field;
  GameSaveData->NewGame();
  EXPECT_EQ(field.Log, (std::vector<std::string>{"transfer 1 10 8 0", "perform"}));
  EXPECT_EQ(QorgSystem->GetVariable(1), 0) << "reset first";
  MapTree->StartPosition.Positions[0] = {0, 3, 3};
  field.Log.clear();
  EXPECT_TRUE(
      RaisesError([&] { GameSaveData->NewGame(); }, "You must set a starting party position."));
  EXPECT_TRUE(field.Log.empty());
}

} // namespace

namespace {

// A map file edited after the save no longer fits the saved events and interpreter; the
// common events follow the database alone.
TEST_F(SaveSlotTest, AMapEditedAfterTheSaveGivesFreshEventsAndAnEmptyInterpreter) {
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "unchanged");
    Reopen(Game.Path());
    QorgParty->SetPosition(1, 12, 9);
    ASSERT_EQ(QorgMap->Events->GetCount(), 2);
    QorgMap->Events->GetByID(1)->X = 15;
    QorgScripter->Start(0, DBCommonEvent->GetByID(1)->Script);
    QorgCommonEvent->GetByIndex(0)->Runner.Start(0, DBCommonEvent->GetByID(1)->Script);
    GameSaveData->SaveSlot(1);
    if (edited) {
      TQorMap map(1);
      map.LoadMap(1);
      ++map.EditCounter;
      TMemoryStream file;
      map.SaveUnitToStream(file);
      Game.Write("Map0001.qmu", file.Bytes());
    }
    Reopen(Game.Path());
    ASSERT_TRUE(GameSaveData->LoadSlot(1));
    EXPECT_EQ(QorgParty->MapId, 1);
    EXPECT_EQ(QorgParty->X, 12);
    EXPECT_EQ(QorgParty->Y, 9);
    ASSERT_EQ(QorgMap->Events->GetCount(), 2);
    EXPECT_EQ(QorgMap->Events->GetByID(1)->X, edited ? 10 : 15);
    EXPECT_EQ(QorgScripter->IsRunning(), !edited);
    EXPECT_TRUE(QorgCommonEvent->GetByIndex(0)->Runner.IsRunning());
  }
}

} // namespace

namespace {

// At the title the party stands on no map; a file that fails to load gives that state back.
TEST_F(SaveDataTest, AtTheTitleADamagedFileLeavesTheGameAsItWas) {
  QorgSystem->SetVariable(1, 8);
  // A load always shows the party's leader on the player character, which the title has not
  // drawn yet.
  QorgParty->RefreshSprite();
  const std::string title = SaveFile();
  ASSERT_EQ(QorgParty->MapId, 0);
  // A game on the fixture's map whose party information its reader rejects.
  QorgParty->MapId = 1;
  const std::string onMap = ChunksOf(SaveFile()).at(sciParty);
  QorgParty->MapId = 0;
  EXPECT_THROW(LoadFile(WithChunks(title, {{sciParty, onMap}, {109, Bytes("02 04 01")}})),
               EReadError);
  EXPECT_EQ(Hex(SaveFile()), Hex(title));
  EXPECT_EQ(QorgSystem->GetVariable(1), 8);
}

} // namespace

namespace {

// The game is put back from its own save form, which needs no link the failed read lacked.
TEST_F(SaveDataTest, AFailedLoadPutsBackTheRunningInterpreter) {
  QorgParty->SetPosition(1, 12, 9);
  QorgScripter->Start(0, DBCommonEvent->GetByID(1)->Script);
  const std::string playing = SaveFile();
  const auto chunks = ChunksOf(playing);
  // The interpreter's record cut short: its reader fails after the player was read.
  std::string broken = chunks.at(113);
  broken.resize(broken.size() / 2);
  EXPECT_THROW(LoadFile(WithChunks(playing, {{113, broken}})), Exception);
  EXPECT_TRUE(QorgScripter->IsRunning());
  EXPECT_EQ(Hex(SaveFile()), Hex(playing));
}

} // namespace

namespace {

// The record's bytes with the payload of its chunk of the id replaced.
std::string WithChunkPayload(const std::string& record, int32_t id, const std::string& payload) {
  TMemoryStream in(record);
  std::string out;
  for (int64_t start = 0; int32_t chunkId = ReadVarInt(in); start = in.GetPosition()) {
    const int32_t size = ReadVarInt(in);
    in.SetPosition(in.GetPosition() + size);
    out += chunkId == id ? Chunk(chunkId, payload)
                         : record.substr(static_cast<size_t>(start),
                                         static_cast<size_t>(in.GetPosition() - start));
  }
  return out + std::string(1, '\0');
}

// A save of this map whose events name one the map file lacks, under the map's own edit counter:
// the map's events are read, the unknown one raises the missing event's error, and the game is
// put back whole as it was before the load.
TEST_F(SaveDataTest, ASavedEventTheMapLacksRefusesTheLoadAndPutsTheGameBack) {
  QorgParty->SetPosition(1, 12, 9);
  const std::string playing = SaveFile();
  auto chunks = ChunksOf(playing);
  TQorgEvent& events = *QorgMap->Events;
  ASSERT_GT(events.GetCount(), 0);
  ASSERT_EQ(events.FindItem(99), nullptr);
  TMemoryStream list;
  WriteVarInt(list, static_cast<uint32_t>(events.GetCount() + 1));
  for (int i = 0; i < events.GetCount(); ++i) {
    WriteVarInt(list, static_cast<uint32_t>(events.GetItem(i)->ID));
    events.GetItem(i)->SaveToStream(list);
  }
  WriteVarInt(list, 99);
  events.GetItem(0)->SaveToStream(list);
  chunks[sciMap] = WithChunkPayload(chunks.at(sciMap), 11, list.Bytes());

  QorgSystem->SetVariable(1, 5);
  QorgParty->SetPosition(1, 3, 4);
  const std::string before = SaveFile();
  TMemoryStream file;
  WriteSaveFile(file, chunks);
  try {
    LoadFile(file.Bytes());
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, LoadResString(SEventNotFound));
  }
  EXPECT_EQ(Hex(SaveFile()), Hex(before));
  EXPECT_EQ(QorgSystem->GetVariable(1), 5);
  EXPECT_EQ(QorgParty->X, 3);
  // The same file without the unknown event loads.
  LoadFile(playing);
  EXPECT_EQ(QorgParty->X, 12);
}

// Every scalar field the record describes to its reader set to another value, as a save may
// give it, nested records' too.
void SetEveryField(TCatalogBaseItem& record) {
  TCatalogVarData d;
  for (int id = 1; id <= MaxWrittenChunkId; ++id) {
    d.Reset();
    record.DescribeField(id, d, true);
    switch (d.Kind) {
    case vkInteger:
      d.SetInteger(d.GetInteger() + 3);
      break;
    case vkBoolean:
      *d.Bytes() = *d.Bytes() ? 0 : 1;
      break;
    case vkString:
      d.String() += "x";
      break;
    case vkRecord:
      SetEveryField(d.Record());
      break;
    default:
      break;
    }
  }
}

// Whatever a save gave the objects, the reset puts back. The pictures are only made complete
// by it: the transfer of the new game erases them.
TEST_F(SaveDataTest, EveryFieldALoadMayHaveSetIsPutBackByTheReset) {
  const auto fresh = ChunksOf(SaveFile());
  PlaySomeGame();
  for (const TSaveChunk& chunk : TQorgSaveData::Chunks()) {
    if (chunk.Record != nullptr) SetEveryField(*chunk.Record);
    if (chunk.List != nullptr)
      for (int i = 0; i < chunk.List->GetCount(); ++i) SetEveryField(*chunk.List->GetItem(i));
  }
  GameSaveData->Reset();
  const auto after = ChunksOf(SaveFile());
  for (const auto& [id, payload] : fresh) {
    if (id == sciPicture) continue;
    EXPECT_EQ(Hex(after.at(id)), Hex(payload)) << id;
  }
}

} // namespace
