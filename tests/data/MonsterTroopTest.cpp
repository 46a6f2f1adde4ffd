/*
 * Checks the records of monsters and monster troops by reading bytes into an item, looking at its
 * fields and writing it out again. For both kinds an empty record must give the cleared item, and
 * a full record must come back byte for byte. The other tests cover the rank buffers, whose
 * written length depends on the database if there is one, the trigger flags of battle pages, and
 * lookups with an unknown id.
 */
#include "data/DataBaseObj.h"
#include "data/HexFixture.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

TEST(Monster, EmptyChunkListGivesTheClearedMonster) {
  TQorMonsterItem m(1);
  // Changes the item first, so that the defaults expected below can only come from the read
  // clearing it.
  m.MaxHP = 1;
  m.Actions.Reset(3);
  ReadRecord(m, Bytes("00"));
  for (int32_t stat : {m.MaxHP, m.MaxSP, m.Attack, m.Defense, m.Spirit, m.Agility})
    EXPECT_EQ(stat, 10);
  EXPECT_EQ(m.DropChance, 100);
  EXPECT_EQ(m.CriticalRate, 30);
  EXPECT_EQ(m.CriticalHits, 0);
  EXPECT_EQ(m.GetConditionRank(1), 1);
  EXPECT_EQ(m.GetAttributeRank(1), 2);
  ASSERT_EQ(m.Actions.GetCount(), 1);
  const TQorMonsterActItem* act = m.Actions.GetItem(0);
  EXPECT_EQ(act->ID, 1);
  EXPECT_EQ(act->Kind, 0);
  EXPECT_EQ(act->BasicAction, 0);
  EXPECT_EQ(act->ConditionType, 0);
  EXPECT_EQ(act->Rating, 50);
  EXPECT_EQ(act->SkillID, 1);
  EXPECT_EQ(act->TransformID, 1);
  EXPECT_EQ(act->ConditionSwitch, 1);
  // Both rank buffers and the action list (with its three fixed bytes) are always written.
  EXPECT_EQ(WriteRecord(m), Bytes("20 00 22 00 2a 0c 01 01 01 01 00 02 01 00 05 01 00 00 00"));
}

TEST(Monster, FullRecordReadsAndWritesBack) {
  std::string actions = Bytes("02 01 01 01 01 02 01 00 03 01 05 05 01 02 06 01 03 07 01 01 0d 01 "
                              "0a 00 02 01 01 02 02 01 06 04 01 07 05 01 01 08 01 04 09 01 01 0a "
                              "01 02 0b 01 01 0c 01 03 00");
  // The chunks stand in the order the writer uses and leave out what it would leave out, because
  // the end of the test compares whole records. Numbers hold seven bits a byte: 04 02 81 00 is
  // MaxHP = 1 * 128 + 0.
  std::string bytes = Bytes("01 02 53 6c 02 01 67 03 01 5a 04 02 81 00 05 01 00 06 01 01 07 01 "
                            "02 08 01 03 09 01 04 0a 01 01 0b 01 05 0c 01 06 0d 01 02 0e 01 32 "
                            "15 01 01 16 01 00 1a 01 01 1c 01 01 1f 01 02 20 02 01 00 21 01 03 "
                            "22 03 02 02 04") +
                      Chunk(42, actions) + Bytes("00");
  TQorMonsterItem m(1);
  ReadRecord(m, bytes);
  EXPECT_EQ(m.Name, "Sl");
  EXPECT_EQ(m.GraphicName, "g");
  EXPECT_EQ(m.Hue, 90);
  EXPECT_EQ(m.MaxHP, 128);
  EXPECT_EQ(m.MaxSP, 0);
  EXPECT_EQ(m.Agility, 4);
  EXPECT_EQ(m.Transparent, 1);
  EXPECT_EQ(m.Exp, 5);
  EXPECT_EQ(m.Gold, 6);
  EXPECT_EQ(m.DropItem, 2);
  EXPECT_EQ(m.DropChance, 50);
  EXPECT_EQ(m.CriticalHits, 1);
  EXPECT_EQ(m.CriticalRate, 0);
  // A rate below 1 divides as 1.
  EXPECT_EQ(m.GetCriticalDivisor(), 1);
  EXPECT_EQ(m.MissesOften, 1);
  EXPECT_EQ(m.Flying, 1);
  // Ids count from 1. The record stores two condition ranks and three attribute ranks; an id past
  // them gives the default, 1 for conditions and 2 for attributes.
  EXPECT_EQ(m.GetConditionRank(1), 1);
  EXPECT_EQ(m.GetConditionRank(2), 0);
  EXPECT_EQ(m.GetConditionRank(3), 1);
  EXPECT_EQ(m.GetAttributeRank(3), 4);
  EXPECT_EQ(m.GetAttributeRank(4), 2);
  ASSERT_EQ(m.Actions.GetCount(), 2);
  const TQorMonsterActItem* skill = m.Actions.GetItem(0);
  EXPECT_EQ(skill->Kind, 1);
  EXPECT_EQ(skill->SkillID, 5);
  EXPECT_EQ(skill->ConditionType, 2);
  EXPECT_EQ(skill->ConditionA, 3);
  EXPECT_EQ(skill->ConditionB, 1);
  EXPECT_EQ(skill->Rating, 10);
  const TQorMonsterActItem* transform = m.Actions.GetItem(1);
  EXPECT_EQ(transform->Kind, 2);
  EXPECT_EQ(transform->BasicAction, 6);
  EXPECT_EQ(transform->TransformID, 7);
  EXPECT_EQ(transform->ConditionSwitch, 4);
  EXPECT_EQ(transform->SetSwitchOn, 1);
  EXPECT_EQ(transform->SwitchOnID, 2);
  EXPECT_EQ(transform->SetSwitchOff, 1);
  EXPECT_EQ(transform->SwitchOffID, 3);
  EXPECT_EQ(m.Actions.GetItem(2), nullptr);
  EXPECT_EQ(WriteRecord(m), bytes);
}

TEST(Monster, RanksAreTrimmedToTheirOwnDefaults) {
  struct TCase {
    int Count; // conditions and attributes in the database; -1: no database
    std::string Conditions, Attributes;
  };
  // Without a database, trailing default ranks are cut: 1, 0, 1, 1 is written as two bytes and 2,
  // 2, 4, 2, 2 as three. With one condition and one attribute in the database, one rank of each is
  // written, although it is a default and a later rank is not.
  for (const TCase& c : {TCase{-1, "1f 01 02 20 02 01 00", "21 01 03 22 03 02 02 04"},
                         TCase{1, "1f 01 01 20 01 01", "21 01 01 22 01 02"}}) {
    std::unique_ptr<TQorDataBase> db;
    if (c.Count >= 0) {
      // Has to exist before DBStatus and DBAttrib are used; it is destroyed at the end of the
      // pass.
      db = std::make_unique<TQorDataBase>();
      DBStatus->Reset(c.Count);
      DBAttrib->Reset(c.Count);
    }
    TQorMonsterItem m(1);
    m.SetConditionRankCount(4);
    // Bytes counts from 0 and ids from 1, so this is the rank of condition 2.
    m.ConditionRanks.Bytes[1] = 0;
    m.SetAttributeRankCount(5);
    m.AttributeRanks.Bytes[2] = 4;
    EXPECT_EQ(m.GetConditionRank(4), 1);
    EXPECT_EQ(m.GetAttributeRank(5), 2);
    std::string written = WriteRecord(m);
    EXPECT_NE(written.find(Bytes(c.Conditions + " " + c.Attributes)), std::string::npos) << c.Count;
  }
}

TEST(Monster, LookupByIdRaisesItsMessage) {
  TQorMonster monsters;
  monsters.Reset(1);
  ExpectFailure<Exception>([&] { monsters.GetByID(2); },
                           "Event script referenced a monster that does not exist.");
}

TEST(Troop, EmptyChunkListGivesTheClearedTroop) {
  TQorMonGroupItem troop(1);
  troop.Members.Reset(2);
  ReadRecord(troop, Bytes("00"));
  EXPECT_EQ(troop.Members.GetCount(), 0);
  EXPECT_EQ(troop.AutoLayout, 0);
  EXPECT_EQ(troop.RandomMembers, 0);
  // The terrain buffer is empty here, and these numbers all pass, -1 and 0 included.
  for (int terrain : {-1, 0, 1, 50}) EXPECT_EQ(troop.CanAppearOnTerrain(terrain), 1);
  ASSERT_EQ(troop.Pages.GetCount(), 1);
  TQorBattleEventPageItem* page = troop.Pages.FindItem(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Trigger.GetFlags(), 0);
  EXPECT_EQ(page->Script.GetCount(), 1);
  EXPECT_EQ(troop.Pages.FindItem(2), nullptr);
  // Members, terrain buffer, the page with its trigger and its end-line script.
  EXPECT_EQ(
      WriteRecord(troop),
      Bytes("02 01 00 05 00 0b 13 01 01 02 05 01 02 00 00 00 0b 01 04 0c 04 00 00 00 00 00 00"));
}

TEST(Troop, FullRecordReadsAndWritesBack) {
  std::string members = Bytes("02 01 01 01 03 02 01 10 03 01 20 04 01 01 00 02 00");
  // The first line has code 81 00 = 128, a text of two characters and one parameter, 5. The last
  // four zeros are the closing line, which is counted, so GetCount gives 2.
  std::string script = Bytes("81 00 00 02 48 69 01 05 00 00 00 00");
  std::string trigger = Bytes("01 02 01 02 02 01 05 09 01 32 17 01 03 00");
  // Chunk 0b holds the byte length of the script in chunk 0c, 12 here. It is written by hand, so a
  // longer script needs a new value; Chunk is given only the data of its own chunk.
  std::string page = Chunk(2, trigger) + Bytes("0b 01 0c") + Chunk(12, script) + Bytes("00");
  std::string pages = Bytes("01 02") + page;
  std::string bytes = Bytes("01 01 54") + Chunk(2, members) +
                      Bytes("03 01 01 04 01 03 05 03 01 00 01 06 01 01") + Chunk(11, pages) +
                      Bytes("00");
  TQorMonGroupItem troop(1);
  ReadRecord(troop, bytes);
  EXPECT_EQ(troop.Name, "T");
  ASSERT_EQ(troop.Members.GetCount(), 2);
  const TQorMonGroupMonsterItem* first = troop.Members.GetItem(0);
  EXPECT_EQ(first->MonsterID, 3);
  EXPECT_EQ(first->X, 16);
  EXPECT_EQ(first->Y, 32);
  EXPECT_EQ(first->Hidden, 1);
  EXPECT_EQ(troop.Members.GetItem(1)->MonsterID, 1);
  EXPECT_EQ(troop.Members.GetItem(1)->Hidden, 0);
  EXPECT_EQ(troop.AutoLayout, 1);
  // The buffer is 1, 0, 1 for terrains 1 to 3; terrain 4 lies past its end and is allowed.
  EXPECT_EQ(troop.CanAppearOnTerrain(1), 1);
  EXPECT_EQ(troop.CanAppearOnTerrain(2), 0);
  EXPECT_EQ(troop.CanAppearOnTerrain(3), 1);
  EXPECT_EQ(troop.CanAppearOnTerrain(4), 1);
  EXPECT_EQ(troop.RandomMembers, 1);
  ASSERT_EQ(troop.Pages.GetCount(), 1);
  // The page keeps the id 2 it has in the file, and the default page 1 of a cleared troop is not
  // added.
  EXPECT_EQ(troop.Pages.FindItem(1), nullptr);
  const TQorBattleEventPageItem* p = troop.Pages.FindItem(2);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Trigger.HasTest(btSwitchA));
  EXPECT_TRUE(p->Trigger.HasTest(btHeroCommand));
  EXPECT_FALSE(p->Trigger.HasTest(btSwitchB));
  EXPECT_EQ(p->Trigger.SwitchA, 5);
  EXPECT_EQ(p->Trigger.FatigueMax, 50);
  EXPECT_EQ(p->Trigger.CommandID, 3);
  EXPECT_EQ(p->Trigger.CommandHeroID, 1);
  ASSERT_EQ(p->Script.GetCount(), 2);
  EXPECT_EQ(p->Script.GetLine(0)->Code, 128);
  EXPECT_EQ(p->Script.GetLine(0)->Text, "Hi");
  EXPECT_EQ(p->Script.GetLine(0)->GetParam(0), 5);
  EXPECT_EQ(WriteRecord(troop), bytes);
}

TEST(Troop, TriggerDefaultsAndFlags) {
  TQorBattleEventTrigger t;
  ReadRecord(t, Bytes("00"));
  EXPECT_EQ(t.GetFlags(), 0);
  EXPECT_EQ(t.SwitchA, 1);
  EXPECT_EQ(t.SwitchB, 1);
  EXPECT_EQ(t.Variable, 1);
  EXPECT_EQ(t.VariableValue, 0);
  EXPECT_EQ(t.FatigueMax, 100);
  EXPECT_EQ(t.MonsterHPMax, 100);
  EXPECT_EQ(t.HeroID, 1);
  EXPECT_EQ(t.HeroHPMax, 100);
  EXPECT_EQ(t.HeroTurnID, 1);
  EXPECT_EQ(t.CommandHeroID, 1);
  EXPECT_EQ(t.CommandID, 1);
  EXPECT_EQ(WriteRecord(t), Bytes("01 02 00 00 00"));
  // A flags chunk of another size is skipped.
  ReadRecord(t, Bytes("01 01 07 00"));
  EXPECT_EQ(t.GetFlags(), 0);
  // The flags are spread over two bytes, low byte first: btFatigue and btMonsterTurn together are
  // 0x90 in the first, while btHeroTurn lands as 0x01 in the second.
  t.SetFlags(btFatigue | btMonsterTurn);
  EXPECT_EQ(t.Flags[0], 0x90);
  EXPECT_EQ(t.Flags[1], 0x00);
  t.SetFlags(btHeroTurn);
  EXPECT_EQ(t.Flags[1], 0x01);
}

TEST(Troop, LookupByIdRaisesItsMessage) {
  TQorMonGroup troops;
  troops.Reset(1);
  ExpectFailure<Exception>([&] { troops.GetByID(2); },
                           "Event script referenced a monster group that does not exist.");
}
