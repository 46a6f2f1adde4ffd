#include "data/QD_Switch.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "support/HexBytes.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {} // namespace

TEST(QD_System, MusicReferences) {
  TQorMusic cleared, off;
  EXPECT_EQ(WriteRecord(cleared), Bytes("01 05 28 4f 46 46 29 00"));
  ReadRecord(off, Bytes("01 05 28 4f 46 46 29 00"));
  EXPECT_TRUE(off.IsEqual(cleared));
  off.Tempo = 90;
  EXPECT_FALSE(off.IsEqual(cleared));
  TQorMusic copy;
  copy.Assign(off);
  EXPECT_TRUE(copy.IsEqual(off));
  TQorSound sound;
  copy.Assign(sound); // another class: nothing changes
  EXPECT_EQ(copy.Tempo, 90);
  sound.Balance = 0;
  EXPECT_EQ(WriteRecord(sound), Bytes("01 05 28 4f 46 46 29 05 01 00 00"));
  TQorSound other;
  EXPECT_FALSE(other.IsEqual(sound));
  // A sound has no chunk 2.
  ReadRecord(other, Bytes("02 01 05 00"));
  EXPECT_TRUE(other.IsEqual(TQorSound()));
}

TEST(QD_System, StartingPartyAndMenuCommands) {
  TQorSystem system;
  EXPECT_EQ(system.GetInitialPartyMember(0), 1);
  EXPECT_EQ(system.GetInitialPartyMember(1), 0);
  EXPECT_EQ(system.GetInitialPartyMember(-1), 0);
  EXPECT_EQ(system.GetMenuCommand(0), 0);
  // Chunk 21 = 3 with a chunk 22 of two bytes: positions 1 and 2 give 0.
  ReadRecord(system, Bytes("15 01 03 16 02 05 01 1a 01 02 1b 04 04 00 08 00 00"));
  EXPECT_EQ(system.GetInitialPartyMember(0), 0x105);
  EXPECT_EQ(system.GetInitialPartyMember(1), 0);
  EXPECT_EQ(system.GetInitialPartyMember(2), 0);
  EXPECT_EQ(system.GetMenuCommand(0), 4);
  EXPECT_EQ(system.GetMenuCommand(1), 8);
  EXPECT_EQ(system.GetMenuCommand(2), 0);
  // Written at the stated length of 6 bytes, the missing entries padded with 0.
  std::string bytes = WriteRecord(system);
  EXPECT_NE(bytes.find(Bytes("16 06 05 01 00 00 00 00")), std::string::npos);
}

TEST(QD_System, EditCounterRisesOnlyWhenWritten) {
  TQorSystem a, b;
  a.EditCounter = 4;
  b.Assign(a);
  EXPECT_EQ(a.EditCounter, 4);
  EXPECT_EQ(b.EditCounter, 4);
  TMemoryStream s;
  a.SaveToStream(s);
  EXPECT_EQ(a.EditCounter, 5);
  s.SetPosition(0);
  b.LoadFromStream(s);
  EXPECT_EQ(b.EditCounter, 5);
}

TEST(QD_System, FieldsRoundTripAndReadDefaults) {
  TQorSystem a, b;
  EXPECT_EQ(a.Chunk10, 2000);
  EXPECT_EQ(a.Chunk82, 1);
  a.Transitions[stBattleEndShow] = 7;
  a.MirrorAnimations = 3;
  a.Sounds[ssItemUse].Volume = 40;
  a.TestParty.GetOrCreate(2)->Level = 30;
  a.FrameName = "Frame1";
  ReadRecord(b, WriteRecord(a));
  EXPECT_EQ(b.Transitions[stBattleEndShow], 7);
  EXPECT_EQ(b.MirrorAnimations, 3);
  EXPECT_EQ(b.Sounds[ssItemUse].Volume, 40);
  EXPECT_EQ(b.TestParty.FindItem(2)->Level, 30);
  EXPECT_EQ(b.FrameName, "Frame1");
  // Test party members: 16-bit equipment, other slots answer 0.
  TQorTestPlayerItem member(1);
  ReadRecord(member, Bytes("0f 03 84 80 05 00"));
  EXPECT_EQ(member.GetEquipment(4), 5);
  EXPECT_EQ(member.GetEquipment(5), 0);
  EXPECT_EQ(member.HeroId, 1);
}

TEST(QD_Vocabulary, TermsShopsAndInns) {
  TQorVocabulary v;
  EXPECT_EQ(v.GetShop(3), nullptr);
  EXPECT_EQ(v.GetShop(-1), nullptr);
  EXPECT_EQ(v.GetInn(2), nullptr);
  // Every term is always written, even empty: 125 ids with size 0 (the 19 ids from 128 on take
  // two bytes), then the end marker.
  EXPECT_EQ(WriteRecord(v).size(), 125u * 2 + 19 + 1);
  // Chunk 43 is shop 0 position 2, chunk 89 inn 1 position 4, chunk 104 a term without reader.
  ReadRecord(v, Bytes("2b 03 42 75 79 59 02 6e 6f 5f 01 47 68 01 78 01 01 79 00"));
  EXPECT_EQ(v.GetShop(0)->Terms[shBuy], "Buy");
  EXPECT_EQ(v.GetInn(1)->Terms[inLeave], "no");
  EXPECT_EQ(v.GetTerm(vtCurrency), "G");
  EXPECT_EQ(v.GetTerm(104), "x");
  EXPECT_EQ(v.GetTerm(1), "");
}

TEST(QD_Switch, NamesAreOmittedWhenEmpty) {
  TQorSwitchItem item(3);
  EXPECT_EQ(Hex(WriteRecord(item)), "00");
  item.Name = "Door";
  EXPECT_EQ(Hex(WriteRecord(item)), "01 04 44 6f 6f 72 00");
}
