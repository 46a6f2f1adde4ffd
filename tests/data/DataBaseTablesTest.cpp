/*
 * Loads, saves and damages whole database files and checks the tables through their global DB
 * names, which show the data that the db object resets, loads and saves. Each test constructs a db
 * before it uses those names. A stream that was just written is rewound before it is loaded, and
 * Reset comes first where old contents must not remain. The last test repeats load, lookup, save
 * and load on randomly changed files.
 */
#include "data/DataBaseObj.h"
#include "data/HexFixture.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

void LoadSignatureOnly(TQorDataBase& db) {
  TMemoryStream s;
  // Gives the length byte and the text with no tables after them. Writing leaves the position at
  // the end, so the stream goes back to 0 before loading.
  WriteSizedString(s, DataBaseSignature);
  s.SetPosition(0);
  db.LoadFromStream(s);
}

} // namespace

TEST(DataBaseTables, SignatureOnlyGivesTheClearedRecordOfEveryTable) {
  TQorDataBase db;
  // Values off the defaults, which Reset has to bring back to 99 and 1.
  DBPlayer->GetOrCreate(1)->MaxLevel = 5;
  DBBattle->DefeatMap = 7;
  db.Reset();
  LoadSignatureOnly(db);
  const TQorPlayerItem* hero = DBPlayer->GetByID(1);
  EXPECT_EQ(hero->InitialLevel, 1);
  EXPECT_EQ(hero->MaxLevel, 99);
  EXPECT_EQ(hero->CriticalHits, 1);
  EXPECT_EQ(hero->CriticalRate, 30);
  EXPECT_EQ(hero->BattleX, 220);
  EXPECT_EQ(hero->BattleY, 120);
  EXPECT_EQ(hero->BattleSet, 1);
  EXPECT_EQ(hero->GetStatAtLevel(skMaxHP, 99), 1);
  EXPECT_EQ(hero->GetStatAtLevel(skMaxSP, 1), 0);
  for (int p = 0; p < 7; ++p) EXPECT_EQ(hero->GetBattleCommand(p), -1);
  EXPECT_EQ(DBJob->GetByID(1)->ExpBase, 300);
  const TQorItemItem* item = DBItem->GetByID(1);
  EXPECT_EQ(item->Uses, 1);
  EXPECT_EQ(item->HitRate, 90);
  EXPECT_EQ(item->BattleAnimation, 1);
  EXPECT_EQ(item->SkillID, 1);
  EXPECT_EQ(item->SwitchID, 1);
  EXPECT_EQ(item->SwitchOnMap, 1);
  EXPECT_EQ(item->IsUsableByHero(1), 1);
  EXPECT_EQ(item->IsUsableByJob(1), 1);
  const TQorSkillItem* skill = DBSkill->GetByID(1);
  EXPECT_EQ(skill->MagicalRate, 3);
  EXPECT_EQ(skill->Variance, 4);
  EXPECT_EQ(skill->SuccessRate, 100);
  EXPECT_EQ(skill->UsableOnMap, 1);
  // Condition 1 gets the special defaults of its ID through the table as well, and not the
  // priority of 50 that other conditions have.
  EXPECT_EQ(DBStatus->GetByID(1)->Priority, 100);
  EXPECT_EQ(DBStatus->GetByID(1)->Restriction, crCannotAct);
  EXPECT_EQ(DBAttrib->GetByID(1)->GetRate(2), 100);
  EXPECT_EQ(DBGround->GetByID(1)->AirshipLanding, 1);
  EXPECT_EQ(DBGround->GetByID(1)->EncounterRate, 100);
  EXPECT_EQ(DBMonster->GetByID(1)->MaxHP, 10);
  EXPECT_EQ(DBMonster->GetByID(1)->Actions.GetCount(), 1);
  EXPECT_EQ(DBMonGroup->GetByID(1)->Members.GetCount(), 0);
  EXPECT_EQ(DBMonGroup->GetByID(1)->Pages.GetCount(), 1);
  EXPECT_EQ(DBAnimation->GetByID(1)->GetFrameCount(), 20);
  EXPECT_EQ(DBAnimation->GetByID(1)->Position, 2);
  EXPECT_EQ(DBAnimation2->GetByID(1)->FramePeriod, 20);
  EXPECT_EQ(DBAnimation2->GetByID(1)->Poses.GetCount(), 32);
  EXPECT_EQ(DBAnimation2->GetByID(1)->Weapons.GetCount(), 32);
  EXPECT_EQ(DBBattle->Commands.GetCount(), 1);
  EXPECT_EQ(DBBattle->DefeatCommonEvent, 1);
  EXPECT_EQ(DBBattle->DefeatMap, 1);
}

TEST(DataBaseTables, LookupsOfAMissingRecordRaiseTheirMessage) {
  TQorDataBase db;
  LoadSignatureOnly(db);
  // Lookup runs one GetByID with the given ID; Message is the part of the error text that differs
  // between tables.
  struct TCase {
    std::function<void(int32_t)> Lookup;
    const char* Message;
  };
  const TCase cases[] = {
      {[](int32_t id) { DBPlayer->GetByID(id); }, "a hero"},
      {[](int32_t id) { DBSkill->GetByID(id); }, "a skill"},
      {[](int32_t id) { DBItem->GetByID(id); }, "an item"},
      {[](int32_t id) { DBMonster->GetByID(id); }, "a monster"},
      {[](int32_t id) { DBMonGroup->GetByID(id); }, "a monster group"},
      {[](int32_t id) { DBGround->GetByID(id); }, "terrain"},
      {[](int32_t id) { DBAttrib->GetByID(id); }, "an attribute"},
      {[](int32_t id) { DBStatus->GetByID(id); }, "a condition"},
      {[](int32_t id) { DBAnimation->GetByID(id); }, "a battle animation"},
      {[](int32_t id) { DBJob->GetByID(id); }, "a job class"},
      {[](int32_t id) { DBAnimation2->GetByID(id); }, "a battle animation"},
      {[](int32_t id) { DBBattle->Commands.GetByID(id); }, "a battle command"},
      {[](int32_t id) { DBItem->GetByID(1)->HeroAnimations.GetByID(id); }, "a battle animation"},
      {[](int32_t id) { DBSkill->GetByID(1)->HeroAnimations.GetByID(id); }, "a battle animation"},
  };
  for (const TCase& c : cases) {
    // ID 1 has to succeed first; only then do the failures show a missing record. 2 lies just past
    // the single record, 0 and -1 lie below the first ID.
    c.Lookup(1);
    for (int32_t id : {2, 0, -1})
      ExpectFailure<Exception>([&] { c.Lookup(id); }, std::string("Event script referenced ") +
                                                          c.Message + " that does not exist.");
  }
}

TEST(DataBaseTables, EveryTableRoundTripsThroughTheFile) {
  TQorDataBase db;
  DBStatus->Reset(3);
  DBAttrib->Reset(2);
  DBPlayer->GetOrCreate(1)->Name = "Ann";
  // Condition IDs start at 1 and the bytes at 0, so Bytes[1] is the rank for condition 2. The
  // third rank stays at its default and is cut off when writing, which leaves a count of 2 after
  // loading.
  DBPlayer->GetOrCreate(1)->SetConditionRankCount(3);
  DBPlayer->GetOrCreate(1)->ConditionRanks.Bytes[1] = 0;
  DBJob->GetOrCreate(2)->Name = "Mage";
  DBSkill->GetOrCreate(1)->Sound.FileName = "Up";
  DBItem->GetOrCreate(1)->Kind = ikWeapon;
  DBMonster->GetOrCreate(1)->Gold = 9;
  DBMonGroup->GetOrCreate(1)->Members.Reset(2);
  DBGround->GetOrCreate(1)->LayoutTop = 90;
  DBAnimation->GetOrCreate(1)->Name = "Hit";
  DBAnimation2->GetOrCreate(1)->FramePeriod = 4;
  DBBattle->Commands.Reset(3);
  TMemoryStream file;
  db.SaveToStream(file);
  // Clears everything, so the values checked below can only come from the file.
  db.Reset();
  file.SetPosition(0);
  db.LoadFromStream(file);
  EXPECT_EQ(DBStatus->GetCount(), 3);
  EXPECT_EQ(DBAttrib->GetCount(), 2);
  EXPECT_EQ(DBPlayer->GetByID(1)->Name, "Ann");
  EXPECT_EQ(DBPlayer->GetByID(1)->GetConditionRank(2), 0);
  EXPECT_EQ(DBPlayer->GetByID(1)->ConditionRanks.Count, 2);
  EXPECT_EQ(DBJob->GetByID(2)->Name, "Mage");
  EXPECT_EQ(DBSkill->GetByID(1)->Sound.FileName, "Up");
  EXPECT_TRUE(DBItem->GetByID(1)->IsWeapon());
  EXPECT_EQ(DBMonster->GetByID(1)->Gold, 9);
  EXPECT_EQ(DBMonGroup->GetByID(1)->Members.GetCount(), 2);
  EXPECT_EQ(DBGround->GetByID(1)->LayoutTop, 90);
  EXPECT_EQ(DBAnimation->GetByID(1)->Name, "Hit");
  EXPECT_EQ(DBAnimation2->GetByID(1)->FramePeriod, 4);
  EXPECT_EQ(DBBattle->Commands.GetCount(), 3);
  // The system record counts its writes: one step back gives the same file.
  DBSystem->EditCounter -= 1;
  TMemoryStream again;
  db.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), file.Bytes());
}

// A seeded mutator over a database whose rank arrays, sets, lists, scripts and animations
// hold data: every mutant loads or raises an Exception, and what loads can be used and
// written.
TEST(DataBaseTables, MutatedTablesNeverCrash) {
  TQorDataBase db;
  DBStatus->Reset(2);
  DBPlayer->GetOrCreate(1)->SetConditionRankCount(2);
  DBPlayer->GetOrCreate(1)->ConditionRanks.Bytes[0] = 4;
  DBPlayer->GetOrCreate(1)->Learning.Reset(2);
  DBJob->GetOrCreate(1)->SetAttributeRankCount(1);
  DBJob->GetOrCreate(1)->AttributeRanks.Bytes[0] = 0;
  DBItem->GetOrCreate(1)->HeroUsable.SetCount(3, 0);
  DBItem->GetOrCreate(1)->SetConditionCount(1);
  DBItem->GetOrCreate(1)->Conditions.Bytes[0] = 1;
  DBSkill->GetOrCreate(1)->HeroAnimations.Reset(2);
  DBMonster->GetOrCreate(1)->Actions.Reset(2);
  DBMonGroup->GetOrCreate(1)->Members.Reset(2);
  DBMonGroup->GetOrCreate(1)->Terrains.SetCount(2, 0);
  DBAnimation->GetOrCreate(1)->Timings.Reset(1);
  DBAnimation->GetOrCreate(1)->Frames.GetItem(0)->Cells.Reset(2);
  DBBattle->Commands.Reset(2);
  TMemoryStream valid;
  db.SaveToStream(valid);
  const std::string original = valid.Bytes();
  // A fixed seed makes each run change the same bytes, so a failing round can be repeated.
  std::mt19937 random(4242);
  int failures = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = original;
    for (int e = 1 + static_cast<int>(random() % 3); e > 0; --e) {
      // The first 12 bytes are the signature, a length byte and 11 letters. They are left alone,
      // or mutants would be refused before any table is read.
      size_t at = 12 + random() % (bytes.size() - 12);
      // About half of the edits overwrite a byte. The others remove 1 to 4 bytes, which shifts
      // what follows and upsets the stored lengths; erase stops at the end of the string by
      // itself.
      if (random() % 2 == 0)
        bytes[at] = static_cast<char>(random());
      else
        bytes.erase(at, 1 + random() % 4);
    }
    try {
      TMemoryStream s(bytes);
      // There is no Reset between rounds, so a mutant is loaded over whatever the previous round
      // left, even after a load that broke off halfway.
      db.LoadFromStream(s);
    } catch (const Exception&) {
      ++failures;
      continue;
    }
    // Lookups stay inside what was read (the sanitizers watch them).
    int sum = 0;
    // IDs -1 and 0 lie before the first entry and 3 lies past an array of two. GetItem(0) is
    // checked for null because a changed count can leave a table empty.
    for (int id = -1; id < 4; ++id) {
      if (TQorPlayerItem* hero = DBPlayer->GetItem(0)) sum += hero->GetConditionRank(id);
      if (TQorItemItem* item = DBItem->GetItem(0))
        sum += item->IsUsableByHero(id) + item->GetConditionFlag(id);
      if (TQorMonGroupItem* troop = DBMonGroup->GetItem(0)) sum += troop->CanAppearOnTerrain(id);
    }
    EXPECT_GE(sum, 0);
    // What loaded writes a file that loads again.
    TMemoryStream out;
    db.SaveToStream(out);
    out.SetPosition(0);
    EXPECT_NO_THROW(db.LoadFromStream(out)) << round;
  }
  // If no mutant were refused, the changes would not be reaching the reader's checks.
  EXPECT_GT(failures, 0);
}
