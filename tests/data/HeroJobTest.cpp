/*
 * Checks how hero and class records turn into chunks and back, a chunk being a number, a payload
 * size and the payload, with a 00 ending the list. The tests feed hand-built bytes to ReadRecord
 * or set fields directly, then compare or search what WriteRecord returns, so defaults, chunk
 * order and sizes are pinned together. A field without a chunk takes its cleared value, and rank
 * arrays are shortened on writing by a rule that also consults the database's global lists when a
 * database exists.
 */
#include "data/DataBaseObj.h"
#include "data/HexFixture.h"
#include "data/QD_Job.h"
#include "data/QD_Player.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

// The curves of a cleared record: every level 1, max SP 0.
std::string ClearedCurves() {
  std::string curves;
  // Curves lie kind after kind, 99 two-byte levels each, low byte first: 6 * 99 * 2 = 1188 bytes.
  // The size 89 24 in the chunk headers below is that number in seven-bit groups, 9 * 128 + 36, so
  // changing a loop bound means changing those headers.
  for (int kind = 0; kind < 6; ++kind)
    for (int level = 1; level <= 99; ++level)
      curves += kind == skMaxSP ? Bytes("00 00") : Bytes("01 00");
  return curves;
}

// Lists and buffers are always written: the learning list and the two rank buffers.
std::string EmptyListAndBuffers() {
  // Chunk 3f carries one byte, the entry count 0, while 48 and 4a have empty payloads. The rank
  // counts, 47 and 49, are left out when they are zero.
  return Bytes("3f 01 00 48 00 4a 00");
}

// The fixed chunks a cleared hero always writes: curves, equipment, commands.
std::string ClearedHeroBytes() {
  // The sizes must match the payloads: 0a is five two-byte equipment slots, 1c is seven four-byte
  // commands of -1, hence all ff. The last 00 ends the chunk list.
  return Bytes("1f 89 24") + ClearedCurves() + Bytes("33 0a") + Repeat(10, 0) +
         EmptyListAndBuffers() + Bytes("50 1c") + Repeat(28, '\xff') + Bytes("00");
}

} // namespace

TEST(Hero, EmptyChunkListGivesTheClearedHero) {
  TQorPlayerItem hero(1);
  // A value other than the default shows that reading clears the record first; no chunk here would
  // overwrite the 7.
  hero.InitialLevel = 7;
  ReadRecord(hero, Bytes("00"));
  EXPECT_EQ(hero.InitialLevel, 1);
  EXPECT_EQ(hero.MaxLevel, 99);
  EXPECT_EQ(hero.CriticalHits, 1);
  EXPECT_EQ(hero.CriticalRate, 30);
  EXPECT_EQ(hero.BattleX, 220);
  EXPECT_EQ(hero.BattleY, 120);
  EXPECT_EQ(hero.BattleSet, 1);
  EXPECT_EQ(hero.UnarmedAnimation, 1);
  EXPECT_EQ(hero.ExpBase, 300);
  EXPECT_EQ(hero.ExpInflation, 300);
  EXPECT_EQ(hero.ExpCorrection, 0);
  EXPECT_EQ(hero.JobID, 0);
  EXPECT_EQ(hero.Learning.GetCount(), 0);
  for (int kind = 0; kind < 6; ++kind)
    for (int level : {1, 50, 99})
      EXPECT_EQ(hero.GetStatAtLevel(kind, level), kind == skMaxSP ? 0 : 1) << kind << " " << level;
  for (int position = 0; position < 7; ++position) EXPECT_EQ(hero.GetBattleCommand(position), -1);
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(hero.GetInitialEquipment(slot), 0);
  EXPECT_EQ(WriteRecord(hero), ClearedHeroBytes());
}

TEST(Hero, StatCurvesAndEquipmentStayInTheirRanges) {
  TQorPlayerItem hero(1);
  hero.SetStatAtLevel(skAgility, 99, 999);
  // 65535 uses all 16 bits and must come back positive, so curve values are unsigned.
  hero.SetStatAtLevel(skAttack, 1, 65535);
  // Kind 6 and level 0 lie just outside the ranges 0 to 5 and 1 to 99. Such writes raise nothing,
  // and reading the same places gives 0.
  hero.SetStatAtLevel(6, 5, 7);
  hero.SetStatAtLevel(0, 0, 7);
  EXPECT_EQ(hero.GetStatAtLevel(skAgility, 99), 999);
  EXPECT_EQ(hero.GetStatAtLevel(skAttack, 1), 65535);
  // Little-endian, agility's block last: level 99 is the last pair.
  EXPECT_EQ(hero.StatCurves.Bytes[1186], 0xe7);
  // The byte offset is (kind * 99 + level - 1) * 2. For agility, kind 5, at level 99 that is (495
  // + 98) * 2 = 1186, and 999 is 0x03e7.
  EXPECT_EQ(hero.StatCurves.Bytes[1187], 0x03);
  for (auto [kind, level] : {std::pair{0, 100}, {6, 5}, {-1, 1}, {0, 0}})
    EXPECT_EQ(hero.GetStatAtLevel(kind, level), 0) << kind << " " << level;
  hero.SetInitialEquipment(4, 300);
  hero.SetInitialEquipment(5, 9);
  hero.SetInitialEquipment(-1, 9);
  EXPECT_EQ(hero.GetInitialEquipment(4), 300);
  EXPECT_EQ(hero.GetInitialEquipment(5), 0);
  EXPECT_EQ(hero.GetInitialEquipment(-1), 0);
  // Slot 4 starts at byte 4 * 2 = 8, and 300 is 0x012c with the low byte first.
  EXPECT_EQ(hero.InitialEquipment[8], 0x2c);
  EXPECT_EQ(hero.InitialEquipment[9], 0x01);
}

TEST(Hero, FullRecordReadsAndWritesBack) {
  std::string commands = Bytes("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 "
                               "06 00 00 00 07 00 00 00");
  // Chunks stand in ascending order and hold values that differ from the defaults, apart from
  // those that are always written. Both matter for the byte comparison at the end.
  std::string bytes = Bytes("01 03 41 6e 6e 02 02 4b 6e 03 01 53 04 01 03 05 01 01 07 01 05 "
                            "08 01 32 09 01 00 0a 01 00 0f 01 46 10 01 07 15 01 01") +
                      Bytes("1f 89 24") + ClearedCurves() +
                      Bytes("29 02 81 00 2b 01 7f "
                            "33 0a 05 00 00 00 00 00 00 00 02 01 38 01 04 39 01 02 "
                            "3a 01 09 3b 01 64 3c 01 50 3e 01 02 "
                            "3f 0e 02 01 01 01 05 00 02 01 01 07 02 01 03 00 "
                            "47 01 03 48 03 00 04 01 4a 00 50 1c") +
                      commands + Bytes("00");
  TQorPlayerItem hero(1);
  // The result equals the record's size, so the read must end exactly behind the final 00.
  EXPECT_EQ(ReadRecord(hero, bytes), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(hero.Name, "Ann");
  EXPECT_EQ(hero.Title, "Kn");
  EXPECT_EQ(hero.SpriteName, "S");
  EXPECT_EQ(hero.SpriteIndex, 3);
  EXPECT_EQ(hero.SpriteTransparent, 1);
  EXPECT_EQ(hero.InitialLevel, 5);
  EXPECT_EQ(hero.MaxLevel, 50);
  EXPECT_EQ(hero.CriticalHits, 0);
  EXPECT_EQ(hero.CriticalRate, 0);
  // With the critical rate at 0 the divisor is still 1, not 0.
  EXPECT_EQ(hero.GetCriticalDivisor(), 1);
  EXPECT_EQ(hero.FaceName, "F");
  EXPECT_EQ(hero.FaceIndex, 7);
  EXPECT_EQ(hero.TwoWeapons, 1);
  // Numbers above 127 need a second byte: 81 00 is 1 * 128 + 0, while the 127 checked next still
  // fits in the single byte 7f.
  EXPECT_EQ(hero.ExpBase, 128);
  EXPECT_EQ(hero.ExpCorrection, 127);
  EXPECT_EQ(hero.GetInitialEquipment(0), 5);
  // The last equipment pair is 02 01, low byte first: 1 * 256 + 2 = 258.
  EXPECT_EQ(hero.GetInitialEquipment(4), 258);
  EXPECT_EQ(hero.UnarmedAnimation, 4);
  EXPECT_EQ(hero.JobID, 2);
  EXPECT_EQ(hero.Chunk58, 9);
  EXPECT_EQ(hero.BattleX, 100);
  EXPECT_EQ(hero.BattleY, 80);
  EXPECT_EQ(hero.BattleSet, 2);
  ASSERT_EQ(hero.Learning.GetCount(), 2);
  EXPECT_EQ(hero.Learning.GetItem(0)->Level, 5);
  // The first learning entry has only a level chunk, so its skill falls back to 1; the second sets
  // both.
  EXPECT_EQ(hero.Learning.GetItem(0)->SkillID, 1);
  EXPECT_EQ(hero.Learning.GetItem(1)->Level, 7);
  EXPECT_EQ(hero.Learning.GetItem(1)->SkillID, 3);
  EXPECT_EQ(hero.GetConditionRank(1), 0);
  EXPECT_EQ(hero.GetConditionRank(2), 4);
  EXPECT_EQ(hero.GetConditionRank(3), 1);
  // Three ranks are stored, 00 04 01, for ids 1 to 3. Id 4 is past the end and id 0 before the
  // start, so both give the default rank 2.
  EXPECT_EQ(hero.GetConditionRank(4), 2);
  EXPECT_EQ(hero.GetConditionRank(0), 2);
  EXPECT_EQ(hero.GetAttributeRank(1), 2);
  EXPECT_EQ(hero.GetBattleCommand(5), 6);
  // The seventh command is stored but never read.
  EXPECT_EQ(hero.GetBattleCommand(6), -1);
  EXPECT_EQ(hero.GetBattleCommand(-1), -1);
  EXPECT_EQ(WriteRecord(hero), bytes);
}

TEST(Hero, RankArraysAreTrimmedBeforeWriting) {
  struct TCase {
    int Conditions; // in the database; -1: no database
    std::string Expected;
  };
  // The five ranks are 2 2 0 2 2. The last one that isn't 2 is the third, so three are written,
  // unless the database has fewer conditions. With two conditions the result is 02 02: defaults
  // left at the end after that cap are not trimmed again.
  for (const TCase& c : {TCase{-1, "47 01 03 48 03 02 02 00"}, TCase{5, "47 01 03 48 03 02 02 00"},
                         TCase{2, "47 01 02 48 02 02 02"}, TCase{0, ""}}) {
    // Declared outside the if so that the database outlives the write, which reads its counts.
    // DBStatus and DBAttrib are used only once it has been built.
    std::unique_ptr<TQorDataBase> db;
    if (c.Conditions >= 0) {
      db = std::make_unique<TQorDataBase>();
      DBStatus->Reset(c.Conditions);
      DBAttrib->Reset(3);
    }
    TQorPlayerItem hero(1);
    hero.SetConditionRankCount(5);
    hero.ConditionRanks.Bytes[2] = 0;
    hero.SetAttributeRankCount(3); // all C: written as nothing
    std::string written = WriteRecord(hero);
    std::string expected = Bytes(c.Expected);
    // One byte is enough to search for here, because nothing else in this hero's record contains
    // 47.
    EXPECT_EQ(written.find(Bytes("47")) == std::string::npos, expected.empty()) << c.Conditions;
    if (!expected.empty()) {
      EXPECT_NE(written.find(expected), std::string::npos) << c.Conditions;
    }
    EXPECT_EQ(written.find(Bytes("49 01")), std::string::npos);
    TQorPlayerItem back(1);
    ReadRecord(back, written);
    // When the cap cuts off the third rank, its 0 is lost and reads back as the default 2.
    EXPECT_EQ(back.GetConditionRank(3), c.Conditions == 0 || c.Conditions == 2 ? 2 : 0);
    EXPECT_EQ(back.GetConditionRank(1), 2);
    EXPECT_EQ(back.AttributeRanks.Count, 0);
  }
}

TEST(Hero, RankLookupsStayInsideTheBytesHeld) {
  TQorPlayerItem hero(1);
  // Count 10 with two bytes; count -1 for the attributes.
  ReadRecord(hero, Bytes("47 01 0a 48 02 00 01 49 05 8f ff ff ff 7f 4a 01 04 00"));
  // A lookup needs the id to be within both the count and the bytes held: id 3 is within the count
  // of 10 but has no byte.
  EXPECT_EQ(hero.GetConditionRank(1), 0);
  EXPECT_EQ(hero.GetConditionRank(2), 1);
  EXPECT_EQ(hero.GetConditionRank(3), 2);
  EXPECT_EQ(hero.GetConditionRank(10), 2);
  // A byte 04 is held for this attribute, but the count of -1 (8f ff ff ff 7f) rules it out,
  // leaving the default 2.
  EXPECT_EQ(hero.GetAttributeRank(1), 2);
  // Resizing keeps the two ranks already read and gives 2 for the new ones.
  hero.SetConditionRankCount(4);
  EXPECT_EQ(hero.GetConditionRank(2), 1);
  EXPECT_EQ(hero.GetConditionRank(4), 2);
  // Written as held: the count follows the bytes.
  std::string written = WriteRecord(hero);
  EXPECT_NE(written.find(Bytes("47 01 02 48 02 00 01")), std::string::npos);
}

TEST(Hero, LookupByIdRaisesItsMessage) {
  TQorPlayer heroes;
  // Reset(2) creates ids 1 and 2, so 3 is the first id that fails.
  heroes.Reset(2);
  EXPECT_EQ(heroes.GetByID(2)->ID, 2);
  ExpectFailure<Exception>([&] { heroes.GetByID(3); },
                           "Event script referenced a hero that does not exist.");
}

TEST(Job, EmptyChunkListGivesTheClearedClass) {
  TQorJobItem job(1);
  job.ExpBase = 5;
  ReadRecord(job, Bytes("00"));
  EXPECT_EQ(job.ExpBase, 300);
  EXPECT_EQ(job.ExpInflation, 300);
  EXPECT_EQ(job.BattleSet, 1);
  EXPECT_EQ(job.GetStatAtLevel(skMaxHP, 1), 1);
  EXPECT_EQ(job.GetStatAtLevel(skMaxSP, 99), 0);
  for (int position = 0; position < 6; ++position) EXPECT_EQ(job.GetBattleCommand(position), -1);
  // Six -1, then 0.
  EXPECT_EQ(std::string(job.BattleCommands.Bytes.begin() + 24, job.BattleCommands.Bytes.end()),
            Repeat(4, 0));
  // Unlike a hero, a class writes no equipment chunk 33, and its seventh command is 0 instead of
  // -1.
  EXPECT_EQ(WriteRecord(job), Bytes("1f 89 24") + ClearedCurves() + EmptyListAndBuffers() +
                                  Bytes("50 1c") + Repeat(24, '\xff') + Repeat(4, 0) + Bytes("00"));
}

TEST(Job, RecordRoundTripsWithTrimmedRanks) {
  TQorDataBase db;
  DBAttrib->Reset(2);
  TQorJobItem job(3);
  job.Name = "Mage";
  job.Chunk2 = "x";
  job.StrongDefense = 1;
  job.SetStatAtLevel(skSpirit, 10, 42);
  job.Learning.GetOrCreate(1)->SkillID = 4;
  job.SetAttributeRankCount(4);
  // Replaces the bytes directly, so their number must match the count of 4 set before.
  job.AttributeRanks.Bytes = {2, 3, 4, 4};
  std::string written = WriteRecord(job);
  EXPECT_NE(written.find(Bytes("01 04 4d 61 67 65 02 01 78 18 01 01")), std::string::npos);
  EXPECT_NE(written.find(Bytes("3f 06 01 01 02 01 04 00")), std::string::npos);
  // The last rank that isn't 2 is the fourth, but the database has two attributes, so only 02 03
  // is written. The third rank, 4, therefore reads back as 2 below.
  EXPECT_NE(written.find(Bytes("49 01 02 4a 02 02 03")), std::string::npos);
  TQorJobItem back(3);
  ReadRecord(back, written);
  EXPECT_EQ(back.Name, "Mage");
  EXPECT_EQ(back.StrongDefense, 1);
  EXPECT_EQ(back.GetStatAtLevel(skSpirit, 10), 42);
  EXPECT_EQ(back.Learning.GetItem(0)->SkillID, 4);
  EXPECT_EQ(back.GetAttributeRank(2), 3);
  EXPECT_EQ(back.GetAttributeRank(3), 2);
  // Writing the shortened record again changes nothing more.
  EXPECT_EQ(WriteRecord(back), written);
}

TEST(Job, HeroAndClassShareTheirCommonFields) {
  // The chunks 21-24, 31, 41-43, 71-74 and 80 of a class read as the same values into a hero.
  TQorJobItem job(1);
  job.TwoWeapons = 1;
  job.AutoBattle = 1;
  job.SetStatAtLevel(skAgility, 99, 999);
  job.ExpBase = 10;
  job.ExpInflation = 20;
  job.ExpCorrection = -3;
  job.SetConditionRankCount(3);
  // The last rank must differ from 2, or trimming would shorten the array on the way and the
  // traits would no longer match.
  job.ConditionRanks.Bytes[2] = 4;
  job.SetAttributeRankCount(1);
  job.AttributeRanks.Bytes[0] = 0;
  job.BattleCommands.Fill({1, 2, 3, 4, 5, 6, 7});
  TQorPlayerItem hero(1);
  ReadRecord(hero, WriteRecord(job));
  const THeroClassTraits& traits = hero;
  EXPECT_TRUE(traits == job);
  EXPECT_EQ(hero.GetStatAtLevel(skAgility, 99), 999);
  EXPECT_EQ(hero.ExpCorrection, -3);
  EXPECT_EQ(hero.GetConditionRank(3), 4);
  EXPECT_EQ(hero.GetAttributeRank(1), 0);
  EXPECT_EQ(hero.GetBattleCommand(5), 6);
  // A class's traits given to a hero leave the hero's own fields alone.
  TQorPlayerItem other(2);
  other.CriticalRate = 7;
  // The cast selects the shared base part, so the assignment can't reach fields declared in the
  // hero itself.
  static_cast<THeroClassTraits&>(other) = job;
  EXPECT_TRUE(static_cast<const THeroClassTraits&>(other) == job);
  EXPECT_EQ(other.CriticalRate, 7);
  EXPECT_EQ(other.ID, 2);
}
