/*
 * Checks the error texts and the loading and saving of a database file, from byte strings in
 * memory and from files in a temporary folder. Loading from a stream compares the signature, then
 * takes the chunks in turn, skips those it does not know and replaces the tables it finds. The
 * other tables keep their contents until Reset, or until LoadFromFile meets a file of another
 * size. Damaged data may load or raise an Exception, but nothing else.
 */
#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/RuntimeData.h"
#include "platform/SysUtils.h"
#include "support/HexBytes.h"
#include "support/TempFolder.h"

#include "support/Mutator.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The first byte, 0x0b = 11, is the length of the text, so the whole signature takes 12 bytes.
const std::string Signature = "\x0b"
                              "QorDataBase";

// Loads over the present contents without a Reset, so a test that needs a clean start has to call
// Reset or use a new db.
void LoadBytes(TQorDataBase& db, const std::string& bytes) {
  TMemoryStream s(bytes);
  db.LoadFromStream(s);
}

// Turns the outcome into a text to compare. A call that does not raise gives a text that matches
// no expected message, and anything that is not an Exception passes through and fails the test.
template <class F> std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "(no exception)";
}

} // namespace

TEST(ErrorMessage, EveryLookupMessage) {
  struct {
    int id;
    const char* text;
  } cases[] = {
      {65254, "Name"},
      {65255, "Class"},
      {65256, "Title"},
      {65257, "Condition"},
      {65258, "Confirm"},
      {65259, "Redo"},
      {65260, "Frnt"},
      {65261, "Back"},
      {65262, "Sandrel"},
      {65263, "The Sandrel Runtime Package is not present or not registered."},
      {65264, "Event script referenced a weapon animation that does not exist."},
      {65265, "Event script referenced a battle pose that does not exist."},
      {65266, "Event script referenced a battle command that does not exist."},
      {65267, "Event script referenced a battle animation that does not exist."},
      {65280, "Event script referenced a common event that does not exist."},
      {65281, "Event script referenced an event that does not exist."},
      {65282, "Event script referenced an event page that does not exist."},
      {65283, "Event script referenced terrain that does not exist."},
      {65284, "Event script referenced an item that does not exist."},
      {65285, "Event script referenced a job class that does not exist."},
      {65286, "Event script referenced a map that does not exist."},
      {65287, "Event script referenced a monster group that does not exist."},
      {65288, "Event script referenced a monster that does not exist."},
      {65289, "Event script referenced a hero that does not exist."},
      {65290, "Event script referenced a skill that does not exist."},
      {65291, "Event script referenced a condition that does not exist."},
      {65292, "Event script referenced a switch that does not exist."},
      {65293, "Event script referenced a variable that does not exist."},
      {65294, "Event call stack overflow."},
      {65295, "Event script referenced a \"shigunichi\" that does not exist."},
      {65308, "You must set a starting party position."},
      {65309, "Event script referenced a battle animation that does not exist."},
      {65310, "Event script referenced an attribute that does not exist."},
      {65311, "Event script referenced a tileset that does not exist."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadResString(c.id), c.text) << c.id;
    EXPECT_EQ(MessageOf([&] { RaiseResString(c.id); }), c.text) << c.id;
  }
  // 65296 lies in the gap between 65295 and 65308. An unknown ID gives an empty text and raises
  // nothing.
  EXPECT_EQ(LoadResString(65296), "");
  EXPECT_EQ(LoadResString(0), "");
}

TEST(DataBase, SignatureOnlyLoadsTheResetState) {
  TQorDataBase db;
  DBSwitch->GetOrCreate(5)->Name = std::string("old");
  DBSystem->TitleName = "old";
  LoadBytes(db, Signature);
  // The tables it does not hold keep what they had: only Reset (or LoadFromFile) clears.
  db.Reset();
  LoadBytes(db, Signature);
  // A braced list in a for loop needs one element type, so both pointers are cast to the common
  // base.
  for (TCatalog* list :
       {static_cast<TCatalog*>(&*DBSwitch), static_cast<TCatalog*>(&*DBVariable)}) {
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0)->ID, 1);
    EXPECT_EQ(list->GetItem(0)->Name, "");
  }
  EXPECT_EQ(DBSystem->TitleName, "");
  EXPECT_EQ(DBSystem->GetInitialPartyMember(0), 1);
  EXPECT_NE(DBSwitch->GetByID(1), nullptr);
  EXPECT_EQ(MessageOf([] { DBSwitch->GetByID(2); }),
            "Event script referenced a switch that does not exist.");
  EXPECT_EQ(MessageOf([] { DBSwitch->GetByID(0); }),
            "Event script referenced a switch that does not exist.");
  EXPECT_NE(DBVariable->GetByID(1), nullptr);
  EXPECT_EQ(MessageOf([] { DBVariable->GetByID(2); }),
            "Event script referenced a variable that does not exist.");
}

TEST(DataBase, UnknownChunksAreSkippedAndLaterOnesRead) {
  TQorDataBase db;
  // Chunk 26 (3 bytes), then switches: count 1, id 2 named "ab".
  LoadBytes(db, Signature + Bytes("1a 03 01 02 03 17 07 01 02 01 02 61 62 00"));
  // The list from the file replaces the default entry 1. Lookup goes by the stored ID and not by
  // position, so the only entry is found as 2.
  ASSERT_EQ(DBSwitch->GetCount(), 1);
  EXPECT_EQ(DBSwitch->GetByID(2)->Name, "ab");
  // An unknown last chunk that runs past the end just ends the load.
  LoadBytes(db, Signature + Bytes("1a 7f 01"));
}

TEST(DataBase, WrongSignatureRaisesMessage65295AsReadError) {
  TQorDataBase db;
  // Another letter case, another last letter, and a text one letter shorter with a matching length
  // byte of 10: the comparison has to be exact.
  for (const std::string& bytes : {std::string("\x0bqordatabase"), std::string("\x0bQorDataBasf"),
                                   std::string("\x0aQorDataBas")}) {
    try {
      LoadBytes(db, bytes);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, "Event script referenced a \"shigunichi\" that does not exist.");
    }
  }
}

TEST(DataBase, TruncatedAndHostileTablesRaiseTheReadError) {
  // Unlike an unknown last chunk, a known table that runs short has to raise. In the first case
  // the table's 5 bytes hold a count of 2, ID 1 and a name of 2 bytes of which only 61 is there.
  // The huge list count is 3 * 2^28 + 92 * 2^21 + 107 * 2^14 + 20 * 2^7 = 1000000000.
  struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"truncated table", "17 05 02 01 01 02 61"},
      {"table chunk past the end", "17 7f 01 01 01 05 61 62"},
      {"chunk size of -1", "1a 8f ff ff ff 7f"},
      {"string length of 0x7FFFFFFF", "17 0a 01 01 01 87 ff ff ff 7f 61 00"},
      {"list count of 10^9", "17 08 83 dc eb 94 00 01 00 00"},
      {"nested record size of -1", "16 06 1f 8f ff ff ff 7f 00"},
  };
  for (const auto& c : cases) {
    TQorDataBase db;
    EXPECT_EQ(MessageOf([&] { LoadBytes(db, Signature + Bytes(c.hex)); }), "Stream read error")
        << c.name;
  }
}

TEST(DataBase, LoadFindsTheFileIgnoringCase) {
  TTempFolder game;
  // A global that tells Load where to look; it is cleared at the end so that later tests do not
  // inherit this folder.
  GameFolder = game.Path();
  {
    TQorDataBase db;
    EXPECT_EQ(MessageOf([&] { db.Load(); }), "Cannot open file \"" + game.Path() + "MOLVEN.qdb\".");
    DBSystem->TitleName = "Title1";
    TMemoryStream s;
    db.SaveToStream(s);
    // Each letter has the other case from the name in the error above, so the file has to be
    // matched without regard to case.
    game.Write("molven.QDB", s.Bytes());
    db.Reset();
    db.Load();
    EXPECT_EQ(DBSystem->TitleName, "Title1");
    // Saving counts itself, so a file saved once holds 1.
    EXPECT_EQ(DBSystem->EditCounter, 1);
    EXPECT_NE(db.CachedSize, 0);
  }
  GameFolder.clear();
}

TEST(DataBase, SameFileAgainKeepsTheTablesItLacks) {
  TTempFolder temp;
  std::string path = temp.Write("MOLVEN.qdb", Signature);
  TQorDataBase db;
  db.LoadFromFile(path);
  // This switch is not in the file. The second load meets a file of the same size and therefore
  // keeps it.
  DBSwitch->GetOrCreate(7);
  db.LoadFromFile(path);
  EXPECT_NE(DBSwitch->FindItem(7), nullptr);
  // Another size: the tables are reset first.
  temp.Write("MOLVEN.qdb", Signature + Bytes("1a 00"));
  db.LoadFromFile(path);
  EXPECT_EQ(DBSwitch->FindItem(7), nullptr);
  EXPECT_EQ(DBSwitch->GetCount(), 1);
}

TEST(DataBase, WriterRoundTrips) {
  TQorDataBase db;
  DBSwitch->Reset(3);
  DBSwitch->GetOrCreate(2)->Name = std::string("door");
  DBVocabulary->Terms[vtCurrency] = std::string("G");
  DBVocabulary->GetShop(2)->Terms[shSold] = std::string("thanks");
  DBSystem->Musics[smuBattle].FileName = std::string("Fight");
  DBSystem->TestParty.GetOrCreate(1)->Equipment[4] = 7;
  TMemoryStream first;
  db.SaveToStream(first);
  db.Reset();
  first.SetPosition(0);
  db.LoadFromStream(first);
  EXPECT_EQ(DBSwitch->GetCount(), 3);
  EXPECT_EQ(DBSwitch->GetByID(2)->Name, "door");
  EXPECT_EQ(DBVocabulary->GetTerm(vtCurrency), "G");
  EXPECT_EQ(DBVocabulary->GetShop(2)->Terms[shSold], "thanks");
  EXPECT_EQ(DBSystem->Musics[smuBattle].FileName, "Fight");
  EXPECT_EQ(DBSystem->TestParty.GetItem(0)->GetEquipment(4), 7);
}

// A seeded mutator over a valid database: every mutant loads or raises an Exception.
TEST(DataBase, MutatedFilesNeverCrash) {
  TQorDataBase db;
  DBSwitch->Reset(4);
  DBVariable->GetOrCreate(9)->Name = std::string("v");
  DBSystem->Musics[smuTitle].FileName = std::string("Opening");
  DBSystem->TestParty.Reset(2);
  DBSystem->PartyCount = 3;
  DBVocabulary->Terms[vtVictory] = std::string("Won");
  TMemoryStream valid;
  db.SaveToStream(valid);
  // 12 is the size of the signature. The mutants are loaded into the same db, one over the other,
  // with no Reset in between.
  int failures = CountRefusedMutants(valid.Bytes(), 12, 12345, 3000,
                                     [&](const std::string& bytes) { LoadBytes(db, bytes); });
  EXPECT_GT(failures, 0);
}
