/*
 * Checks that battle animations and battler sets are read from hand-built bytes into the right
 * fields and written back unchanged. A record is a run of chunks, each an id, a size and that many
 * bytes, closed by 00; a list is a count, then an id and a record for each item. The helpers build
 * such bytes, and the tests compare the fields, the number of bytes consumed and the bytes
 * written. A record that was read goes back out from its kept bytes, while a new one, or one whose
 * ParsePending is set again, is written from its fields.
 */
#include "data/HexFixture.h"
#include "data/QD_Animation.h"
#include "data/QD_BattleMyCharacter.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

// The frame list of a cleared animation: 20 frames, each an empty cell list.
std::string TwentyEmptyFrames() {
  std::string frames = Bytes("14");
  // After the id comes chunk 1 with one byte, 00, a count of no cells, and then the 00 that ends
  // the frame. The cast gives a whole id only because ids stop at 20: from 128 on, a number takes
  // more than one byte.
  for (int id = 1; id <= 20; ++id) frames += static_cast<char>(id) + Bytes("01 01 00 00");
  return Chunk(12, frames);
}

// An animation as an editor may store it: a default stored explicitly (chunk 3), a chunk the
// record does not have (50), one timing and one frame of two cells.
std::string StoredAnimation(const std::string& name) {
  // Frame 3, a nested sound record named "S" (53) with its own end marker, flash scope 2, red 10
  // (0a), strength 20 (14) and shake scope 1. Green, chunk 5, is left out so that its default
  // shows.
  std::string timing = Bytes("01 01 03") + Chunk(2, Bytes("01 01 53 00")) +
                       Bytes("03 01 02 04 01 0a 07 01 14 08 01 01 00");
  // Numbers carry seven bits a byte, high bit set on all but the last, so a negative one needs
  // five bytes: 8f ff ff ff 78 is FFFFFFF8 in 32 bits, the Y of -8. The second cell stores only
  // chunk 1, Visible, as 0.
  std::string cells = Bytes("02 01 02 01 07 03 01 10 04 05 8f ff ff ff 78 05 01 32 0a 01 28 "
                            "00 02 01 01 00 00");
  return Chunk(1, name) + Bytes("02 01 61 03 01 00") + Chunk(6, Bytes("01 01") + timing) +
         Bytes("09 01 01 0a 01 00") + Chunk(12, Bytes("01 01") + Chunk(1, cells) + Bytes("00")) +
         Bytes("32 02 ab cd 00");
}

} // namespace

TEST(Animation, EmptyChunkListGivesTwentyEmptyFrames) {
  TQorAnimationItem a(1);
  EXPECT_TRUE(a.ParsePending);
  EXPECT_EQ(ReadRecord(a, Bytes("00")), 1);
  EXPECT_EQ(a.GetFrameCount(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Frames.GetItem(i)->Cells.GetCount(), 0);
  EXPECT_EQ(a.Timings.GetCount(), 0);
  // The defaults are not all zero: an absent position chunk means 2, so a stored 0 has to be kept
  // apart from a missing chunk.
  EXPECT_EQ(a.Position, 2);
  EXPECT_EQ(a.Scope, 0);
  EXPECT_EQ(a.LargeCells, 0);
  EXPECT_FALSE(a.ParsePending);
  // Written back as it was read.
  EXPECT_EQ(WriteRecord(a), Bytes("00"));
  // A new record is written by its fields.
  TQorAnimationItem fresh(2);
  // Timings, scope, position and frames are written even at their defaults, while the empty names
  // are left out.
  EXPECT_EQ(WriteRecord(fresh),
            Bytes("06 01 00 09 01 00 0a 01 02") + TwentyEmptyFrames() + Bytes("00"));
  EXPECT_FALSE(fresh.ParsePending);
}

TEST(Animation, ReadRecordIsWrittenBackByteForByte) {
  std::string bytes = StoredAnimation("Hit");
  TQorAnimationItem a(1);
  // The extra ee belongs to whatever follows; the read must stop right after the end marker and
  // leave it.
  EXPECT_EQ(ReadRecord(a, bytes + Bytes("ee")), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(a.Name, "Hit");
  EXPECT_EQ(a.GraphicName, "a");
  EXPECT_EQ(a.Scope, 1);
  EXPECT_EQ(a.Position, 0);
  ASSERT_EQ(a.Timings.GetCount(), 1);
  const TQorAnimationTimingItem* t = a.Timings.GetItem(0);
  EXPECT_EQ(t->Frame, 3);
  EXPECT_EQ(t->Sound.FileName, "S");
  EXPECT_EQ(t->FlashScope, 2);
  EXPECT_EQ(t->FlashRed, 10);
  // No chunk 5 was stored, so this is the default.
  EXPECT_EQ(t->FlashGreen, 31);
  EXPECT_EQ(t->FlashStrength, 20);
  EXPECT_EQ(t->ShakeScope, 1);
  ASSERT_EQ(a.GetFrameCount(), 1);
  const TQorAnimationCell& cells = a.Frames.GetItem(0)->Cells;
  ASSERT_EQ(cells.GetCount(), 2);
  const TQorAnimationCellItem* c = cells.GetItem(0);
  EXPECT_EQ(c->Visible, 1);
  EXPECT_EQ(c->Pattern, 7);
  // The sheet has five cells a row, so pattern 7 = 1 * 5 + 2 lies in column 2 of row 1, both
  // counted from 0.
  EXPECT_EQ(c->GetSheetColumn(), 2);
  EXPECT_EQ(c->GetSheetRow(), 1);
  EXPECT_EQ(c->X, 16);
  EXPECT_EQ(c->Y, -8);
  EXPECT_EQ(c->Zoom, 50);
  EXPECT_EQ(c->ToneRed, 100);
  EXPECT_EQ(c->Transparency, 40);
  EXPECT_EQ(cells.GetItem(1)->Visible, 0);
  EXPECT_EQ(cells.GetItem(1)->Saturation, 100);
  EXPECT_EQ(WriteRecord(a), bytes);
  // The fields alone would write it differently: the stored default and chunk 50 drop out.
  a.ParsePending = true;
  std::string anew = WriteRecord(a);
  EXPECT_NE(anew, bytes);
  EXPECT_EQ(anew.find(Bytes("03 01 00")), std::string::npos);
  TQorAnimationItem back(1);
  ReadRecord(back, anew);
  EXPECT_EQ(back.Frames.GetItem(0)->Cells.GetItem(0)->Y, -8);
  EXPECT_EQ(WriteRecord(back), anew);
}

TEST(Animation, ASecondReadParsesTheNewBytes) {
  TQorAnimation table;
  std::string first = Bytes("01 01") + StoredAnimation("A");
  std::string second = Bytes("01 01") + StoredAnimation("Bee");
  EXPECT_EQ(ReadList(table, first), static_cast<int64_t>(first.size()));
  EXPECT_EQ(table.GetByID(1)->Name, "A");
  // The same bytes again: the same records, the stream at the same place.
  EXPECT_EQ(ReadList(table, first), static_cast<int64_t>(first.size()));
  EXPECT_EQ(table.GetByID(1)->Name, "A");
  EXPECT_EQ(WriteList(table), first);
  // Other bytes for the same id: what they hold, never the bytes kept from before.
  EXPECT_EQ(ReadList(table, second), static_cast<int64_t>(second.size()));
  EXPECT_EQ(table.GetByID(1)->Name, "Bee");
  EXPECT_EQ(WriteList(table), second);
  // A table that shrinks drops the records it no longer has.
  std::string two = Bytes("02 01 00 03 00");
  // Two records that are only end markers, with ids 1 and 3. The gap shows that an index counts
  // places in the list: index 1 holds ID 3.
  ReadList(table, two);
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetByIndex(1)->ID, 3);
  EXPECT_EQ(WriteList(table), two);
  ReadList(table, Bytes("01 03 00"));
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.FindItem(1), nullptr);
}

TEST(Animation, ACutRecordEmptiesTheTable) {
  TQorAnimation table;
  table.Reset(2);
  std::string cut = Bytes("02 01 00 02") + StoredAnimation("A");
  // This takes away ab cd 00, so the last chunk still announces two bytes that are not there. The
  // first record is complete, yet it must not survive the failed read either.
  cut.resize(cut.size() - 3);
  ExpectReadError([&] { ReadList(table, cut); });
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(Animation, LookupsRaiseTheirMessage) {
  TQorAnimation table;
  table.Reset(2);
  const std::string message = "Event script referenced a battle animation that does not exist.";
  EXPECT_EQ(table.GetByID(2)->ID, 2);
  EXPECT_EQ(table.GetByIndex(1)->ID, 2);
  // Reset(2) gives IDs 1 and 2 at indexes 0 and 1, so ID 3 and index 2 are each the first value
  // past the end.
  ExpectFailure<Exception>([&] { table.GetByID(3); }, message);
  ExpectFailure<Exception>([&] { table.GetByIndex(2); }, message);
  ExpectFailure<Exception>([&] { table.GetByIndex(-1); }, message);
}

TEST(BattlerSet, EmptyChunkListGivesThirtyTwoPosesAndWeapons) {
  const char* const names[12] = {"Idle Stance",  "Right Hand",    "Left Hand",  "Skill",
                                 "Dead",         "Damage",        "Bad Status", "Defend",
                                 "Walking Left", "Walking Right", "Victory",    "Item"};
  TQorAnimation2Item set(1);
  // A value other than the default, to show that reading a record without this chunk puts 20 back
  // instead of keeping what was there.
  set.FramePeriod = 3;
  ReadRecord(set, Bytes("00"));
  EXPECT_EQ(set.FramePeriod, 20);
  ASSERT_EQ(set.Poses.GetCount(), 32);
  ASSERT_EQ(set.Weapons.GetCount(), 32);
  for (int i = 0; i < 32; ++i) {
    const TQorBattleMyCharacterItem* pose = set.Poses.GetByIndex(i);
    EXPECT_EQ(pose->ID, i + 1);
    EXPECT_EQ(pose->Name, i < 12 ? names[i] : "") << i;
    EXPECT_EQ(pose->Row, 0);
    EXPECT_EQ(pose->ShowsAnimation, 0);
    EXPECT_EQ(pose->AnimationID, 1);
    EXPECT_EQ(set.Weapons.GetByIndex(i)->ID, i + 1);
    EXPECT_EQ(set.Weapons.GetByIndex(i)->Name, "");
  }
  // The constant is a zero-based index, here 6, and not the pose's ID, which is 7.
  EXPECT_EQ(set.Poses.GetByIndex(bpBadStatus)->Name, "Bad Status");
  ExpectFailure<Exception>([&] { set.Poses.GetByIndex(32); },
                           "Event script referenced a battle pose that does not exist.");
  ExpectFailure<Exception>([&] { set.Weapons.GetByIndex(-1); },
                           "Event script referenced a weapon animation that does not exist.");
}

TEST(BattlerSet, FullRecordReadsAndWritesBack) {
  // Pose 1 has name "Id", file "b" and row 2; pose 5 has only chunks 4 and 5, ShowsAnimation 1 and
  // AnimationID 9.
  std::string poses = Bytes("02 01 01 02 49 64 02 01 62 03 01 02 00 05 04 01 01 05 01 09 00");
  std::string weapons = Bytes("01 02 01 01 57 02 01 77 03 01 04 00");
  std::string bytes =
      Bytes("01 01 4e 02 01 05") + Chunk(10, poses) + Chunk(11, weapons) + Bytes("00");
  TQorAnimation2Item set(1);
  ReadRecord(set, bytes);
  EXPECT_EQ(set.Name, "N");
  EXPECT_EQ(set.FramePeriod, 5);
  ASSERT_EQ(set.Poses.GetCount(), 2);
  EXPECT_EQ(set.Poses.GetByIndex(0)->Name, "Id");
  EXPECT_EQ(set.Poses.GetByIndex(0)->FileName, "b");
  EXPECT_EQ(set.Poses.GetByIndex(0)->Row, 2);
  EXPECT_EQ(set.Poses.GetByIndex(1)->ID, 5);
  // The built-in pose names belong to an absent list only; a stored pose without a name chunk
  // stays unnamed.
  EXPECT_EQ(set.Poses.GetByIndex(1)->Name, "");
  EXPECT_EQ(set.Poses.GetByIndex(1)->ShowsAnimation, 1);
  EXPECT_EQ(set.Poses.GetByIndex(1)->AnimationID, 9);
  ASSERT_EQ(set.Weapons.GetCount(), 1);
  EXPECT_EQ(set.Weapons.GetByIndex(0)->ID, 2);
  EXPECT_EQ(set.Weapons.GetByIndex(0)->FileName, "w");
  EXPECT_EQ(set.Weapons.GetByIndex(0)->Row, 4);
  EXPECT_EQ(WriteRecord(set), bytes);
}

TEST(BattlerSet, AFramePeriodBelowOneCountsAsOne) {
  TQorAnimation2Item set(1);
  // The first element spells out its type so that the bare braces after it can take the same one.
  // The field keeps the stored number, and only the getter raises it to 1.
  for (auto [stored, period] : {std::pair{20, 20}, {1, 1}, {0, 1}, {-7, 1}}) {
    set.FramePeriod = stored;
    EXPECT_EQ(set.GetFramePeriod(), period) << stored;
  }
}

TEST(BattlerSet, LookupsRaiseTheirMessage) {
  TQorAnimation2 sets;
  sets.Reset(1);
  const std::string message = "Event script referenced a battle animation that does not exist.";
  EXPECT_EQ(sets.GetByID(1)->ID, 1);
  ExpectFailure<Exception>([&] { sets.GetByID(2); }, message);
  ExpectFailure<Exception>([&] { sets.GetByIndex(1); }, message);
}

TEST(Animation, ARecordIsParsedFromItsOwnBytesOnly) {
  // Chunk 12 says one byte, a count of 2 frames, whose bytes would have to come from after
  // the record's end marker.
  std::string record = Bytes("0c 01 02 00");
  TQorAnimationItem a(1);
  ExpectReadError([&] { ReadRecord(a, record + Bytes("01 00 02 00")); });
  // Within the record, a list that stops early is corrected by the chunk size.
  std::string early = Bytes("0c 04 01 01 00 ee 01 01 61 00");
  // Chunk 12 claims four bytes, but its one frame ends after three (01 01 00). The reader has to
  // skip ee, or it would take it for the next chunk id and miss the name behind it.
  EXPECT_EQ(ReadRecord(a, early + Bytes("ff")), static_cast<int64_t>(early.size()));
  EXPECT_EQ(a.GetFrameCount(), 1);
  EXPECT_EQ(a.Name, "a");
  EXPECT_EQ(WriteRecord(a), early);
}
