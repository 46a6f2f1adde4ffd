/*
 * Tests the varint and string helpers, the chunk format that catalog records are read and written
 * in, and the ID-ordered lists of such records. TSample describes one field of each kind, and most
 * record tests compare its written bytes with exact hex or load it from hand-made bytes. In that
 * format a chunk is an id, a size and a body, and a zero id ends the record. The write rule and
 * the ids rule are shared state outside the records, so a test that sets one has to put the
 * earlier one back before it ends.
 */
#include "data/Catalog.h"
#include "data/StreamUtils.h"
#include "platform/SysUtils.h"
#include "support/HexBytes.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fails when nothing is thrown or the message differs. An exception of another type, such as a
// failed allocation, is not caught here and fails the calling test.
template <class F> void ExpectReadError(F&& f) {
  try {
    f();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
}

// A record with one field of every kind; read defaults differ from write defaults where the
// framework allows it.
class TSample : public TCatalogItem {
public:
  // Number, Small, Block, Flag and Real have no initializers, so this call gives them their first
  // values. The call is qualified because virtual dispatch in a constructor does not reach further
  // derived classes.
  explicit TSample(int32_t id = 0) : TCatalogItem(id) { TSample::Clear(); }
  void Clear() override {
    TCatalogItem::Clear();
    // The read default is 7 but the write default in DescribeField is 0. A stored 0 is therefore
    // left out by the writer and comes back as 7.
    Number = 7;
    Small = 0;
    Block[0] = Block[1] = 0;
    Buffer.assign(2, 9);
    Text.clear();
    Kept.clear();
    Flag = 0;
    Real = 0.5;
    Nested.Clear();
  }
  // One description serves both reading and writing by binding a chunk id to a member. An id
  // without a case leaves d as it was passed in, which makes the writer omit it and the reader
  // skip the chunk.
  void DescribeField(int id, TCatalogVarData& d, bool) override {
    switch (id) {
    case 1:
      d.InitString(&Name, true, "Name");
      break;
    case 2:
      d.InitInteger(&Number, 0, "Number");
      break;
    case 3:
      d.InitInteger(&Small, 0, "Small");
      break;
    case 4:
      d.InitData(vkBytes, Block, 2, "Block");
      break;
    case 5:
      // The length is taken from BufferSize when the field is described, not from the vector. The
      // last argument fills the missing bytes: {1} at length 3 is written as 01 02 02.
      d.InitData(&Buffer, BufferSize, "Buffer", 2);
      break;
    case 6:
      d.InitString(&Text, true, "Text");
      break;
    case 7:
      // With false, an empty string is still written, as 07 00. Text passes true and disappears
      // when empty.
      d.InitString(&Kept, false, "Kept");
      break;
    case 8:
      d.InitBoolean(&Flag, 0, "Flag");
      break;
    case 9:
      d.InitDouble(&Real, 0.5, "Real");
      break;
    case 10:
      d.InitData(&Nested, "Nested");
      break;
    }
  }
  class TInner : public TCatalogBaseItem {
  public:
    void Clear() override { Value = 0; }
    void DescribeField(int id, TCatalogVarData& d, bool) override {
      if (id == 1) d.InitInteger(&Value, 0, "Value");
    }
    int32_t Value = 0;
  };
  int32_t Number;
  uint16_t Small;
  uint8_t Block[2];
  TByteBuffer Buffer;
  // Kept apart from Buffer.size() so that tests can make the two disagree. Clear does not reset
  // it.
  int32_t BufferSize = 2;
  std::string Text, Kept;
  uint8_t Flag;
  double Real;
  TInner Nested;
};

using TSampleList = TCatalogOf<TSample>;

std::vector<int> Ids(const TCatalog& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetItem(i)->ID);
  return ids;
}

} // namespace

// A varint stores 7 bits per byte, highest group first, with the top bit set on every byte but the
// last. 300 is 2 * 128 + 44, hence 82 2c. Negative values are written as their unsigned 32-bit
// pattern and take five bytes.
TEST(StreamUtils, VarIntsBothWays) {
  struct {
    int32_t value;
    const char* hex;
  } cases[] = {{0, "00"},
               {127, "7f"},
               {128, "81 00"},
               {300, "82 2c"},
               {16384, "81 80 00"},
               {268435456, "81 80 80 80 00"},
               {-1, "8f ff ff ff 7f"},
               {-2, "8f ff ff ff 7e"}};
  for (const auto& c : cases) {
    TMemoryStream s;
    WriteVarInt(s, static_cast<uint32_t>(c.value));
    EXPECT_EQ(Hex(s.Bytes()), c.hex) << c.value;
    s.SetPosition(0);
    EXPECT_EQ(ReadVarInt(s), c.value) << c.hex;
    EXPECT_EQ(s.Remaining(), 0);
  }
}

// Leading zero groups are accepted, so a value may be longer than the writer would make it: 80 81
// 00 is 0, 1, 0 in base 128, which is 128. In the last case the leading 1 is shifted up by 35 bits
// and lost, leaving 1.
TEST(StreamUtils, ReadsLongFormsAndDropsOverflow) {
  struct {
    const char* hex;
    int32_t value;
  } cases[] = {{"80 80 80 80 80 80 00", 0},
               {"80 81 00", 128},
               // Six groups: the top bits fall off the 32-bit result.
               {"ff ff ff ff ff 7f", -1},
               {"81 80 80 80 80 01", 1}};
  for (const auto& c : cases) {
    TMemoryStream s(Bytes(c.hex));
    EXPECT_EQ(ReadVarInt(s), c.value) << c.hex;
  }
}

TEST(StreamUtils, CountByteAndSizedStrings) {
  TMemoryStream s;
  // The third argument puts the varint's own byte count in front: 02, then 82 2c. The string
  // therefore starts at position 3.
  WriteVarInt(s, 300, true);
  WriteSizedString(s, "abc");
  EXPECT_EQ(Hex(s.Bytes()), "02 82 2c 03 61 62 63");
  s.SetPosition(3);
  std::string text;
  ReadSizedString(s, text);
  EXPECT_EQ(text, "abc");
}

TEST(StreamUtils, ShortReadsRaiseTheReadError) {
  // The inputs end before or inside the size, promise five bytes but hold two, or give sizes of
  // 0x7FFFFFFF and -1. The huge and the negative size must also end as a read error, not as a
  // failed allocation.
  for (const char* hex : {"", "80", "81 80", "05 61 62", "87 ff ff ff 7f", "8f ff ff ff 7f"}) {
    ExpectReadError([&] {
      TMemoryStream s(Bytes(hex));
      std::string text;
      ReadSizedString(s, text);
    });
  }
}

TEST(Catalog, WriterLeavesOutDefaultsAndWritesTheRest) {
  TSample r;
  // Cleared: Number 7 and Real 0.5 differ from / equal their write defaults; the buffer and
  // the fixed block are always written, the non-skipped empty string as its id and size 0.
  EXPECT_EQ(Hex(WriteRecord(r)), "02 01 07 04 02 00 00 05 02 09 09 07 00 0a 01 00 00");
  r.Number = 300;
  // The field is unsigned, so 0xFFFF takes the three bytes 83 ff 7f, not the five of -1. Flag
  // likewise keeps its raw 5 instead of becoming 1.
  r.Small = 0xFFFF;
  r.Text = "hi";
  r.Flag = 5;
  r.Real = 1.0;
  r.Nested.Value = 1;
  EXPECT_EQ(Hex(WriteRecord(r)),
            "02 02 82 2c 03 03 83 ff 7f 04 02 00 00 05 02 09 09 06 02 68 69 07 00 "
            "08 01 05 09 08 00 00 00 00 00 00 f0 3f 0a 04 01 01 01 00 00");
}

// The rule answers true to write a chunk, false to leave it out, and an empty optional to let the
// default comparison decide.
TEST(Catalog, AWriteRuleDecidesInPlaceOfTheDefaults) {
  TSample r;
  r.Number = 0; // the write default: left out
  std::vector<int> asked;
  TChunkWriteRule previous = SetChunkWriteRule(
      [&](const TCatalogBaseItem& record, int chunkId, const TCatalogVarData& field) {
        // The rule is also called for the nested record and for ids that nobody describes, so both
        // are filtered out here.
        if (&record == &r && field.Kind != vkNone) asked.push_back(chunkId);
        // This also answers true for chunk 2 of the nested record, which has no such field.
        // Nothing is written for it, and the nested body stays a lone 00.
        if (chunkId == 2) return std::optional<bool>(true);  // written although at its default
        if (chunkId == 4) return std::optional<bool>(false); // a fixed block left out
        return std::optional<bool>();
      });
  EXPECT_EQ(Hex(WriteRecord(r)), "02 01 00 05 02 09 09 07 00 0a 01 00 00");
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(previous);
  // The rule captures locals of this test by reference, so leaving it set would let later writes
  // use them after they are gone.
  SetChunkWriteRule(nullptr);
  EXPECT_EQ(Hex(WriteRecord(r)), "04 02 00 00 05 02 09 09 07 00 0a 01 00 00");
}

// A chunk that only the reader describes is written, as the reader describes it, when the
// rule says so; an id that nobody describes stays out.
TEST(Catalog, AWriteRuleKeepsAChunkOnlyTheReaderDescribes) {
  class TReaderOnly : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (id == 3 && reading) d.InitInteger(&Value, 0, "Value");
    }
    int32_t Value = 5;
  } r;
  EXPECT_EQ(Hex(WriteRecord(r)), "00");
  TChunkWriteRule previous =
      SetChunkWriteRule([](const TCatalogBaseItem&, int chunkId, const TCatalogVarData& field) {
        // Answering true only for vkNone shows which description the rule receives: the writer's,
        // which is empty for chunk 3. The reader's description is used afterwards, to write the
        // value 5.
        return chunkId == 3 || chunkId == 4 ? std::optional<bool>(field.Kind == vkNone)
                                            : std::nullopt;
      });
  EXPECT_EQ(Hex(WriteRecord(r)), "03 01 05 00");
  SetChunkWriteRule(std::move(previous));
}

// The writer asks a record only for the ids its class describes, found once for the class:
// what it writes is what asking every id writes, and ids from 1000 on stay out.
TEST(Catalog, TheWriterAsksOnlyTheIdsTheClassDescribes) {
  // Counts the calls so that the test can tell a search through all ids from a write that reuses
  // the ids already found for the class.
  class TCounted : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool) override {
      ++Asked;
      if (id == 2) d.InitInteger(&Low, 0, "Low");
      if (id == 999) d.InitString(&High, true, "High");
      if (id == 1000) d.InitInteger(&Unwritten, 0, "Unwritten");
    }
    int Asked = 0;
    int32_t Low = 3, Unwritten = 4;
    std::string High = "x";
  };
  TCounted first, second;
  EXPECT_EQ(WrittenChunkIds(first), (std::vector<int>{2, 999}));
  EXPECT_EQ(ProbeWrittenChunkIds(first), (std::vector<int>{2, 999}));
  second.Low = 0;
  EXPECT_EQ(Hex(WriteRecord(first)), "02 01 03 87 67 01 78 00");
  EXPECT_EQ(Hex(WriteRecord(second)), "87 67 01 78 00");
  // Two calls, for ids 2 and 999: the ids were found through the other record. Chunk 2 is asked
  // about even though its value 0 is then left out.
  EXPECT_EQ(second.Asked, 2);
}

// A record whose writer leaves a field out by its state says so, and is asked every id: a
// record of the class written first without the field does not keep it out of the others.
TEST(Catalog, ARecordWhoseIdsFollowItsStateIsAskedEveryId) {
  class TSometimes : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (id == 1) d.InitInteger(&Value, 0, "Value");
      if (id == 5 && (reading || Shown)) d.InitInteger(&Extra, 0, "Extra");
    }
    // A class whose DescribeField tests its own state while writing must return false here.
    // Otherwise the ids found on hidden, just 1, would also be used for shown, and chunk 5 would
    // be lost.
    bool DescribesTheIdsOfItsClass() const override { return false; }
    bool Shown = false;
    int32_t Value = 1, Extra = 2;
  };
  TSometimes hidden, shown;
  shown.Shown = true;
  EXPECT_EQ(Hex(WriteRecord(hidden)), "01 01 01 00");
  EXPECT_EQ(ProbeWrittenChunkIds(hidden), (std::vector<int>{1}));
  EXPECT_EQ(ProbeWrittenChunkIds(shown), (std::vector<int>{1, 5}));
  EXPECT_EQ(Hex(WriteRecord(shown)), "01 01 01 05 01 02 00");
}

// With a write rule, every id is put to the rule as before, those the class does not describe
// as vkNone.
TEST(Catalog, AWriteRuleIsAskedForEveryIdTheWriterKeeps) {
  class TTwo : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (id == 4) d.InitInteger(&Value, 0, "Value");
      if (id == 7 && reading) d.InitInteger(&ReadOnly, 0, "ReadOnly");
    }
    int32_t Value = 1, ReadOnly = 6;
  } r;
  // described adds up ids instead of counting them, so a result of 4 shows that chunk 4 was the
  // one passed with a description. Chunk 7 reaches the rule as vkNone, since only the reader
  // describes it.
  int asked = 0, described = 0;
  TChunkWriteRule previous = SetChunkWriteRule(
      [&](const TCatalogBaseItem& record, int chunkId, const TCatalogVarData& field) {
        if (&record != &r) return std::optional<bool>();
        ++asked;
        if (field.Kind != vkNone) described += chunkId;
        return chunkId == 7 ? std::optional<bool>(true) : std::nullopt;
      });
  EXPECT_EQ(Hex(WriteRecord(r)), "04 01 01 07 01 06 00");
  EXPECT_EQ(asked, MaxWrittenChunkId);
  EXPECT_EQ(described, 4);
  SetChunkWriteRule(std::move(previous));
}

// With an ids rule too, the write rule is asked only the class's ids and those the ids rule
// names: what it writes is what asking every id writes, and an id outside 1 to
// MaxWrittenChunkId that it names is not asked.
TEST(Catalog, AnIdsRuleNamesTheOtherIdsAWriteRuleIsAsked) {
  class TTwo : public TCatalogBaseItem {
  public:
    void DescribeField(int id, TCatalogVarData& d, bool reading) override {
      if (id == 4) d.InitInteger(&Value, 0, "Value");
      if ((id == 7 || id == 1000) && reading) d.InitInteger(&ReadOnly, 0, "ReadOnly");
    }
    int32_t Value = 1, ReadOnly = 6;
  } r;
  std::vector<int> asked;
  TChunkWriteRule previous =
      SetChunkWriteRule([&](const TCatalogBaseItem& record, int chunkId, const TCatalogVarData&) {
        if (&record != &r) return std::optional<bool>();
        asked.push_back(chunkId);
        return chunkId == 7 || chunkId == 1000 ? std::optional<bool>(true) : std::nullopt;
      });
  // Written with no ids rule set, as the reference for the first case. Chunk 1000 stays out
  // although the write rule answers true for it.
  const std::string everyId = Hex(WriteRecord(r));
  const struct {
    // The named ids are merged with the class's own id 4, sorted and freed of duplicates, and 0
    // and 1000 are dropped, so the first case asks 4 and 7. In the second case nothing names 7, so
    // the write rule never gets to accept it and the chunk is missing.
    std::vector<int> Named;
    std::vector<int> Asked;
    const char* Written;
  } cases[] = {
      {{7, 4, 7, 0, 1000}, {4, 7}, "04 01 01 07 01 06 00"},
      {{}, {4}, "04 01 01 00"},
  };
  for (const auto& c : cases) {
    TChunkIdsRule previousIds = SetChunkIdsRule([&](const TCatalogBaseItem&) { return c.Named; });
    // The write for everyId and the previous case have already filled this list.
    asked.clear();
    EXPECT_EQ(Hex(WriteRecord(r)), c.Written);
    EXPECT_EQ(asked, c.Asked);
    SetChunkIdsRule(std::move(previousIds));
  }
  EXPECT_EQ(everyId, "04 01 01 07 01 06 00");
  SetChunkWriteRule(std::move(previous));
}

TEST(Catalog, AllDefaultRecordIsOneByte) {
  TSample::TInner r;
  EXPECT_EQ(Hex(WriteRecord(r)), "00");
}

TEST(Catalog, BufferIsWrittenAtItsStatedLength) {
  TSample r;
  r.Buffer = {1};
  r.BufferSize = 3;
  EXPECT_NE(Hex(WriteRecord(r)).find("05 03 01 02 02"), std::string::npos);
  // A buffer longer than its stated length is cut, so 3 and 4 are not written.
  r.Buffer = {1, 2, 3, 4};
  r.BufferSize = 2;
  EXPECT_NE(Hex(WriteRecord(r)).find("05 02 01 02"), std::string::npos);
}

TEST(Catalog, ReaderRoundTripsEveryKind) {
  TSample a, b;
  a.Name = "n";
  a.Number = -5;
  a.Small = 40000;
  a.Block[1] = 3;
  a.Buffer = {4, 5};
  a.Text = "t";
  a.Flag = 200;
  a.Real = -2.25;
  a.Nested.Value = 9;
  TMemoryStream s(WriteRecord(a));
  b.LoadFromStream(s);
  // Comparing the written bytes covers all the chunks at once. The checks on Small and Flag then
  // guard against both sides being wrong alike, with values above the signed 16-bit and 8-bit
  // ranges.
  EXPECT_EQ(WriteRecord(b), WriteRecord(a));
  EXPECT_EQ(b.Small, 40000);
  EXPECT_EQ(b.Flag, 200);
  EXPECT_EQ(s.Remaining(), 0);
}

// After each chunk the reader moves to the chunk's start plus its size, however much the field
// consumed. In 02 03 04 ff ff the integer takes one byte and the seek passes the other two, so the
// boolean that follows is still found.
TEST(Catalog, ReaderSkipsWhatItDoesNotKnow) {
  struct {
    const char* name;
    const char* hex;
    int32_t number;
    uint8_t flag;
  } cases[] = {
      {"empty record is the Clear state", "00", 7, 0},
      {"unknown chunk skipped whole", "63 03 01 02 03 02 01 05 00", 5, 0},
      {"boolean of size 2 skipped", "08 02 01 01 02 01 06 00", 6, 0},
      {"boolean kept as any byte", "08 01 fe 00", 7, 0xFE},
      {"integer chunk larger than its varint", "02 03 04 ff ff 08 01 01 00", 4, 1},
      {"16-bit field keeps the low bits", "03 03 84 80 01 00", 7, 0},
      {"nested record that stops early is corrected by the seek", "0a 03 00 63 00 02 01 03 00", 3,
       0},
  };
  for (const auto& c : cases) {
    TSample r;
    // A value that no case expects, so a load that did not clear the record would show.
    r.Number = 99;
    ReadRecordHex(r, c.hex);
    EXPECT_EQ(r.Number, c.number) << c.name;
    EXPECT_EQ(r.Flag, c.flag) << c.name;
  }
  TSample r;
  // The varint 84 80 01 is 4 * 16384 + 1 = 65537, whose low 16 bits are 1.
  ReadRecordHex(r, "03 03 84 80 01 00");
  EXPECT_EQ(r.Small, 1);
}

TEST(Catalog, BadSizesRaiseTheReadError) {
  // A field that reads well does not excuse a bad size: in the last case the integer 1 is read,
  // but size 127 then leads past the end.
  for (const char* hex : {"02 01",                // ends before the end marker
                          "06 05 61 00",          // string past the end
                          "05 87 ff ff ff 7f 00", // buffer of 0x7FFFFFFF bytes
                          "63 8f ff ff ff 7f 00", // negative chunk size
                          "02 7f 01 00"}) {       // seek past the end
    TSample r;
    ExpectReadError([&] { ReadRecordHex(r, hex); });
  }
}

TEST(Catalog, AssignCopiesThroughTheChunks) {
  TSample a, b;
  a.Number = 0; // the writer leaves it out, so the copy gets its Clear value
  a.Text = "x";
  b.Assign(a);
  EXPECT_EQ(b.Number, 7);
  EXPECT_EQ(b.Text, "x");
  // Loading clears the target, so the text survives self-assignment only if the record is not
  // cleared before its chunks have been written out.
  a.Assign(a);
  EXPECT_EQ(a.Text, "x");
}

// FindItem and GetOrCreate take an ID, GetItem a position. With IDs 1, 2 and 5, position 2 holds
// ID 5, so a lookup that trusted position ID - 1 would return the wrong item for 3.
TEST(Catalog, FindItemAndGetOrCreateOnSparseList) {
  TSampleList list;
  for (int id : {1, 2, 5}) list.GetOrCreate(id);
  EXPECT_EQ(list.FindItem(0), nullptr);
  EXPECT_EQ(list.FindItem(-1), nullptr);
  EXPECT_EQ(list.FindItem(5), list.GetItem(2));
  EXPECT_EQ(list.FindItem(6), nullptr);
  EXPECT_EQ(list.FindItem(3), nullptr);
  TSample* three = list.GetOrCreate(3);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(list.GetOrCreate(3), three);
  list.GetOrCreate(-4);
  EXPECT_EQ(Ids(list), (std::vector<int>{-4, 1, 2, 3, 5}));
  EXPECT_EQ(list.GetItem(5), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(Catalog, AppendDeleteAndReset) {
  TSampleList list;
  EXPECT_EQ(list.Append()->ID, 1);
  list.Reset(3);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
  // Delete takes a position, so 2 removes ID 3. A position outside the list is ignored, and Append
  // then gives the last ID plus one, which brings 3 back.
  list.Delete(2);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
  list.Delete(9);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Append()->ID, 3);
}

// A list is its count followed by each item's ID and chunks, with an end marker per item but none
// for the list. ID 300 appears as 82 2c.
TEST(Catalog, ListEncodingRoundTrips) {
  TSampleList list;
  list.GetOrCreate(2)->Name = "b";
  list.GetOrCreate(300);
  TMemoryStream s;
  list.SaveToStream(s);
  EXPECT_EQ(Hex(s.Bytes()), "02 02 01 01 62 02 01 07 04 02 00 00 05 02 09 09 07 00 0a 01 00 00 "
                            "82 2c 02 01 07 04 02 00 00 05 02 09 09 07 00 0a 01 00 00");
  TSampleList copy;
  s.SetPosition(0);
  copy.LoadFromStream(s);
  EXPECT_EQ(Ids(copy), (std::vector<int>{2, 300}));
  EXPECT_EQ(copy.FindItem(2)->Name, "b");
  TSampleList assigned;
  assigned.Reset(5);
  assigned.Assign(list);
  EXPECT_EQ(Ids(assigned), (std::vector<int>{2, 300}));
}

TEST(Catalog, ListReadInAnyIdOrderIsKeptAscending) {
  TSampleList list;
  // The old item 1 must be gone afterwards, which shows that loading replaces the list instead of
  // merging into it.
  list.Reset(2);
  // Ids 5, 2, 5: the second 5 is read again into the same item, from its Clear state.
  TMemoryStream s(Bytes("03 05 01 01 61 00 02 00 05 02 01 09 00"));
  list.LoadFromStream(s);
  EXPECT_EQ(Ids(list), (std::vector<int>{2, 5}));
  EXPECT_EQ(list.FindItem(5)->Name, "");
  EXPECT_EQ(list.FindItem(5)->Number, 9);
}

// A failed load leaves an empty list, not the items read so far. In the first case item 1 is
// complete and item 2 breaks off after a chunk id, yet the count ends at 0.
TEST(Catalog, CutListIsEmptiedAndRaises) {
  struct {
    const char* name;
    const char* hex;
  } cases[] = {{"second item cut off", "02 01 00 02 06"},
               {"count of 10^9", "83 dc eb 94 00 01 00"},
               {"negative count", "8f ff ff ff 7f 01 00"}};
  for (const auto& c : cases) {
    TSampleList list;
    // Items from before the load, so that a count of 0 proves the list was emptied.
    list.Reset(3);
    ExpectReadError([&] {
      TMemoryStream s(Bytes(c.hex));
      list.LoadFromStream(s);
    });
    EXPECT_EQ(list.GetCount(), 0) << c.name;
  }
}

// A chunk sequence needs no end marker and stops where the stream does. The callback may read all,
// part or none of a body, because the next chunk is found from the size. It is called before the
// body's length is checked, so chunk 1f reports size 9 with one byte left.
TEST(Catalog, ChunkSequenceToTheEnd) {
  TMemoryStream s(Bytes("0b 02 aa bb 1a 01 cc 0c 00 1f 09 dd"));
  std::vector<int> seen;
  ReadChunkSequence(s, [&](int32_t id, int32_t size) {
    seen.push_back(id);
    seen.push_back(size);
    if (id == 0x1a) {
      EXPECT_EQ(s.ReadByte(), 0xCC);
    }
  });
  // The last chunk runs past the end: the sequence just ends.
  EXPECT_EQ(seen, (std::vector<int>{0x0b, 2, 0x1a, 1, 0x0c, 0, 0x1f, 9}));
  // A size past the end is tolerated, but a negative one, here -1, raises.
  TMemoryStream bad(Bytes("0b 8f ff ff ff 7f 00"));
  ExpectReadError([&] { ReadChunkSequence(bad, [](int32_t, int32_t) {}); });
}
