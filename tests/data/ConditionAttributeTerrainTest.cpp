/*
 * Feeds hand-written chunk bytes to condition, attribute and terrain records, checks the decoded
 * fields and compares the writer's output byte for byte. The writer leaves out fields at their
 * defaults, apart from a few chunks it always puts in. For conditions the record's ID matters too:
 * ID 1 has defaults of its own and drops two of the texts. Looking up an ID that a table lacks has
 * to raise that table's message.
 */
#include "data/HexFixture.h"
#include "data/QD_Attrib.h"
#include "data/QD_Ground.h"
#include "data/QD_Status.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

TEST(Condition, DeathAndOtherConditionsHaveTheirOwnDefaults) {
  TQorStatus conditions;
  // The list holds a count of 2, then for each record its ID and a lone 00: both records are empty
  // and get nothing but defaults.
  ReadList(conditions, Bytes("02 01 00 02 00"));
  TQorStatusItem* death = conditions.GetByID(1);
  EXPECT_EQ(death->Priority, 100);
  EXPECT_EQ(death->Color, 5);
  EXPECT_EQ(death->Restriction, crCannotAct);
  EXPECT_EQ(death->Persistence, 1);
  TQorStatusItem* other = conditions.GetByID(2);
  EXPECT_EQ(other->Priority, 50);
  EXPECT_EQ(other->Color, 6);
  EXPECT_EQ(other->Restriction, crNone);
  EXPECT_EQ(other->Persistence, 0);
  for (TQorStatusItem* c : {death, other}) {
    EXPECT_EQ(c->InflictChance[0], 100);
    EXPECT_EQ(c->InflictChance[1], 80);
    EXPECT_EQ(c->InflictChance[2], 60);
    EXPECT_EQ(c->InflictChance[3], 30);
    EXPECT_EQ(c->InflictChance[4], 0);
    EXPECT_EQ(c->HitRateLimit, 100);
    EXPECT_EQ(c->BattlePose, 6);
    EXPECT_EQ(c->RecoveryChance, 0);
  }
  // The fixed bytes are always written; every other field is at its default.
  EXPECT_EQ(WriteRecord(*death), Bytes("02 01 01 05 01 01 00"));
  // 02 01 is chunk 2 with one byte, the persistence, and 05 01 is chunk 5, the restriction. They
  // appear here although both values are 0, the default for this condition.
  EXPECT_EQ(WriteRecord(*other), Bytes("02 01 00 05 01 00 00"));
  ExpectFailure<Exception>([&] { conditions.GetByID(3); },
                           "Event script referenced a condition that does not exist.");
}

TEST(Condition, EveryValueOfDeathSurvivesARoundTrip) {
  // Colour 6 and priority 50 are the defaults of other conditions, not of death.
  TQorStatusItem death(1);
  death.Color = 6;
  death.Priority = 50;
  std::string written = WriteRecord(death);
  // Chunks 3 and 4 hold colour 6 and priority 0x32 = 50. Had the writer compared with the other
  // conditions' defaults, both would be left out and would read back as 5 and 100.
  EXPECT_EQ(written, Bytes("02 01 01 03 01 06 04 01 32 05 01 01 00"));
  TQorStatusItem back(1);
  ReadRecord(back, written);
  EXPECT_EQ(back.Color, 6);
  EXPECT_EQ(back.Priority, 50);
}

TEST(Condition, DeathDropsTheTextsOfChunks53And54) {
  // Chunks 0x33 to 0x37 are 51 to 55 and carry the texts a to e for Messages[0] to Messages[4].
  std::string bytes = Bytes("01 01 44 33 01 61 34 01 62 35 01 63 36 01 64 37 01 65 00");
  TQorStatusItem death(1);
  ReadRecord(death, bytes);
  EXPECT_EQ(death.Name, "D");
  EXPECT_EQ(death.Messages[0], "a");
  EXPECT_EQ(death.Messages[1], "b");
  EXPECT_EQ(death.Messages[2], "");
  EXPECT_EQ(death.Messages[3], "");
  EXPECT_EQ(death.Messages[4], "e");
  // The same bytes under another ID keep c and d, so the dropping depends on the ID and not on the
  // data.
  TQorStatusItem poison(2);
  ReadRecord(poison, bytes);
  EXPECT_EQ(poison.Messages[2], "c");
  EXPECT_EQ(poison.Messages[3], "d");
}

TEST(Condition, FullRecordReadsAndWritesBack) {
  // Numbers are written in groups of 7 bits, highest first, with the top bit set on each byte but
  // the last. A negative number fills five bytes: 8f ff ff ff 7b gives 0xFFFFFFFB, which is -5 for
  // HPPerStepInterval.
  std::string bytes = Bytes("01 02 50 73 02 01 01 03 01 02 04 01 0a 05 01 03 0b 01 5a 0f 01 05 "
                            "15 01 02 16 01 14 17 01 32 1e 01 01 1f 01 01 22 01 01 23 01 46 "
                            "24 01 01 25 01 01 26 01 01 27 01 02 29 01 01 2a 01 03 2b 01 01 "
                            "2c 01 04 2d 01 01 2e 01 02 33 01 61 3d 01 05 3e 01 0a 3f 01 02 "
                            "40 05 8f ff ff ff 7b 41 01 01 42 01 02 43 01 03 44 01 04 00");
  TQorStatusItem c(2);
  ReadRecord(c, bytes);
  EXPECT_EQ(c.Name, "Ps");
  EXPECT_EQ(c.Persistence, 1);
  EXPECT_EQ(c.Color, 2);
  EXPECT_EQ(c.Priority, 10);
  EXPECT_EQ(c.Restriction, crAttackAlly);
  EXPECT_EQ(c.InflictChance[0], 90);
  EXPECT_EQ(c.InflictChance[4], 5);
  EXPECT_EQ(c.MinTurns, 2);
  EXPECT_EQ(c.RecoveryChance, 20);
  EXPECT_EQ(c.DamageReleaseChance, 50);
  EXPECT_EQ(c.StatEffect, 1);
  EXPECT_EQ(c.AffectsAttack, 1);
  EXPECT_EQ(c.AffectsAgility, 1);
  EXPECT_EQ(c.HitRateLimit, 70);
  EXPECT_EQ(c.EvadeAll, 1);
  EXPECT_EQ(c.Reflect, 1);
  EXPECT_EQ(c.EquipmentLocked, 1);
  EXPECT_EQ(c.BattlePose, 2);
  EXPECT_EQ(c.PhysicalSeal, 1);
  EXPECT_EQ(c.PhysicalSealLevel, 3);
  EXPECT_EQ(c.MagicalSeal, 1);
  EXPECT_EQ(c.MagicalSealLevel, 4);
  EXPECT_EQ(c.HPEffectMode, 1);
  EXPECT_EQ(c.SPEffectMode, 2);
  EXPECT_EQ(c.Messages[0], "a");
  EXPECT_EQ(c.HPPercentPerTurn, 5);
  EXPECT_EQ(c.HPFixedPerTurn, 10);
  EXPECT_EQ(c.HPStepInterval, 2);
  EXPECT_EQ(c.HPPerStepInterval, -5);
  EXPECT_EQ(c.SPPercentPerTurn, 1);
  EXPECT_EQ(c.SPPerStepInterval, 4);
  EXPECT_EQ(WriteRecord(c), bytes);
}

TEST(Attribute, RatesByRank) {
  TQorAttribItem a(1);
  // An empty record gives the rates 300, 200, 100, 50 and 0 for ranks 0 to 4. Ranks outside that
  // range answer 0 rather than raising.
  ReadRecord(a, Bytes("00"));
  for (auto [rank, rate] :
       {std::pair{-1, 0}, {0, 300}, {1, 200}, {2, 100}, {3, 50}, {4, 0}, {5, 0}, {100, 0}})
    EXPECT_EQ(a.GetRate(rank), rate) << rank;
  EXPECT_EQ(WriteRecord(a), Bytes("02 01 00 00"));
  // 81 00 is 1 * 128 + 0 = 128 for rank 0, and 0a is 10 for rank 4. Rank 2 is not in the record
  // and keeps its 100.
  std::string bytes = Bytes("01 04 46 69 72 65 02 01 01 0b 02 81 00 0f 01 0a 00");
  ReadRecord(a, bytes);
  EXPECT_EQ(a.Name, "Fire");
  EXPECT_EQ(a.Kind, 1);
  EXPECT_EQ(a.GetRate(0), 128);
  EXPECT_EQ(a.GetRate(2), 100);
  EXPECT_EQ(a.GetRate(4), 10);
  EXPECT_EQ(WriteRecord(a), bytes);
  TQorAttrib attributes;
  attributes.Reset(1);
  ExpectFailure<Exception>([&] { attributes.GetByID(2); },
                           "Event script referenced an attribute that does not exist.");
}

TEST(Terrain, EmptyChunkListGivesTheClearedTerrain) {
  TQorGroundItem t(1);
  // A leftover value that reading has to replace: the empty record brings it back to 100.
  t.EncounterRate = 7;
  ReadRecord(t, Bytes("00"));
  EXPECT_EQ(t.AirshipPassable, 1);
  EXPECT_EQ(t.AirshipLanding, 1);
  EXPECT_EQ(t.BoatPassable, 0);
  EXPECT_EQ(t.ShipPassable, 0);
  EXPECT_EQ(t.EncounterRate, 100);
  EXPECT_EQ(t.StepDamage, 0);
  EXPECT_EQ(t.ConditionChance[0], 15);
  EXPECT_EQ(t.ConditionChance[1], 10);
  EXPECT_EQ(t.ConditionChance[2], 10);
  EXPECT_EQ(t.ConditionChance[3], 5);
  EXPECT_EQ(t.LayoutTop, 120);
  EXPECT_EQ(t.LayoutAngle, 392);
  EXPECT_EQ(t.LayoutWidth, 16000);
  EXPECT_EQ(t.StepSound.FileName, "(OFF)");
  // The bush depth and the step sound are written even at their defaults. The sound is a nested
  // record of 8 bytes: 01 05, the five characters of (OFF) and its own 00.
  EXPECT_EQ(WriteRecord(t), Bytes("0b 01 00 0f 08 01 05 28 4f 46 46 29 00 00"));
}

TEST(Terrain, FullRecordReadsAndWritesBack) {
  // Chunk 5 holds a balance of 0. The cleared terrain's sound has no such chunk, so 0 is not the
  // default and has to be stored.
  std::string sound = Bytes("01 01 53 05 01 00 00");
  std::string bytes = Bytes("01 01 47 02 05 8f ff ff ff 7e 03 01 32 04 01 42 05 01 01 06 01 01 "
                            "07 01 00 09 01 00 0b 01 02") +
                      Chunk(15, sound) +
                      Bytes("10 01 01 11 01 01 15 01 50 16 01 01 17 01 01 18 01 02 19 01 03 "
                            "1e 01 01 1f 01 46 20 01 01 21 01 01 22 01 04 23 01 05 28 01 0f "
                            "29 01 01 2a 01 02 2b 01 03 2c 01 04 2d 01 09 2e 01 64 2f 01 00 "
                            "30 02 81 00 00");
  TQorGroundItem t(1);
  ReadRecord(t, bytes);
  EXPECT_EQ(t.Name, "G");
  EXPECT_EQ(t.StepDamage, -2);
  EXPECT_EQ(t.EncounterRate, 50);
  EXPECT_EQ(t.BattleBackground, "B");
  EXPECT_EQ(t.BoatPassable, 1);
  EXPECT_EQ(t.AirshipPassable, 0);
  EXPECT_EQ(t.BushDepth, 2);
  EXPECT_EQ(t.StepSound.FileName, "S");
  EXPECT_EQ(t.StepSound.Balance, 0);
  EXPECT_EQ(t.StepSoundOnDamageOnly, 1);
  EXPECT_EQ(t.BackgroundType, 1);
  EXPECT_EQ(t.BackName, "P");
  EXPECT_EQ(t.BackSpeedY, 3);
  EXPECT_EQ(t.FrontOn, 1);
  EXPECT_EQ(t.FrontName, "F");
  EXPECT_EQ(t.FrontSpeedY, 5);
  EXPECT_EQ(t.ConditionFlags, 15);
  EXPECT_EQ(t.ConditionChance[3], 4);
  EXPECT_EQ(t.Chunk45, 9);
  EXPECT_EQ(t.LayoutTop, 100);
  EXPECT_EQ(t.LayoutAngle, 0);
  EXPECT_EQ(t.LayoutWidth, 128);
  EXPECT_EQ(WriteRecord(t), bytes);
  TQorGround terrain;
  terrain.Reset(1);
  ExpectFailure<Exception>([&] { terrain.GetByID(-1); },
                           "Event script referenced terrain that does not exist.");
}
