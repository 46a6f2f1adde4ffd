#include "data/QD_Switch.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"

#include <gtest/gtest.h>

namespace {

std::string Save(TCatalogBaseItem& record) {
  TMemoryStream s;
  record.SaveToStream(s);
  return s.Bytes();
}

void Load(TCatalogBaseItem& record, const std::string& bytes) {
  TMemoryStream s(bytes);
  record.LoadFromStream(s);
}

} // namespace

TEST(QD_System, MusicReferences) {
  TQorMusic cleared, off;
  EXPECT_EQ(Save(cleared), std::string("\x01\x05(OFF)\x00", 8));
  Load(off, std::string("\x01\x05(OFF)\x00", 8));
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
  EXPECT_EQ(Save(sound), std::string("\x01\x05(OFF)\x05\x01\x00\x00", 11));
  TQorSound other;
  EXPECT_FALSE(other.IsEqual(sound));
  // A sound has no chunk 2.
  Load(other, std::string("\x02\x01\x05\x00", 4));
  EXPECT_TRUE(other.IsEqual(TQorSound()));
}

TEST(QD_System, StartingPartyAndMenuCommands) {
  TQorSystem system;
  EXPECT_EQ(system.GetInitialPartyMember(0), 1);
  EXPECT_EQ(system.GetInitialPartyMember(1), 0);
  EXPECT_EQ(system.GetInitialPartyMember(-1), 0);
  EXPECT_EQ(system.GetMenuCommand(0), 0);
  // Chunk 21 = 3 with a chunk 22 of two bytes: positions 1 and 2 give 0.
  Load(system,
       std::string("\x15\x01\x03\x16\x02\x05\x01\x1a\x01\x02\x1b\x04\x04\x00\x08\x00\x00", 17));
  EXPECT_EQ(system.GetInitialPartyMember(0), 0x105);
  EXPECT_EQ(system.GetInitialPartyMember(1), 0);
  EXPECT_EQ(system.GetInitialPartyMember(2), 0);
  EXPECT_EQ(system.GetMenuCommand(0), 4);
  EXPECT_EQ(system.GetMenuCommand(1), 8);
  EXPECT_EQ(system.GetMenuCommand(2), 0);
  // Written at the stated length of 6 bytes, the missing entries padded with 0.
  std::string bytes = Save(system);
  EXPECT_NE(bytes.find(std::string("\x16\x06\x05\x01\x00\x00\x00\x00", 8)), std::string::npos);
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
  Load(b, Save(a));
  EXPECT_EQ(b.Transitions[stBattleEndShow], 7);
  EXPECT_EQ(b.MirrorAnimations, 3);
  EXPECT_EQ(b.Sounds[ssItemUse].Volume, 40);
  EXPECT_EQ(b.TestParty.FindItem(2)->Level, 30);
  EXPECT_EQ(b.FrameName, "Frame1");
  // Test party members: 16-bit equipment, other slots answer 0.
  TQorTestPlayerItem member(1);
  Load(member, std::string("\x0f\x03\x84\x80\x05\x00", 6));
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
  EXPECT_EQ(Save(v).size(), 125u * 2 + 19 + 1);
  // Chunk 43 is shop 0 position 2, chunk 89 inn 1 position 4, chunk 104 a term without reader.
  Load(v, std::string("\x2b\x03"
                      "Buy"
                      "\x59\x02"
                      "no"
                      "\x5f\x01"
                      "G"
                      "\x68\x01x\x01\x01y\x00",
                      21));
  EXPECT_EQ(v.GetShop(0)->Terms[shBuy], "Buy");
  EXPECT_EQ(v.GetInn(1)->Terms[inLeave], "no");
  EXPECT_EQ(v.GetTerm(vtCurrency), "G");
  EXPECT_EQ(v.GetTerm(104), "x");
  EXPECT_EQ(v.GetTerm(1), "");
}

TEST(QD_Switch, NamesAreOmittedWhenEmpty) {
  TQorSwitchItem item(3);
  EXPECT_EQ(Save(item), std::string(1, '\0'));
  item.Name = "Door";
  EXPECT_EQ(Save(item), std::string("\x01\x04"
                                    "Door\x00",
                                    7));
}
