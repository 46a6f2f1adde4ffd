/*
 * Checks that event scripts, conditions, move routes, pages, events and common events survive the
 * trip between their byte form and objects. Hex text becomes a memory stream, LoadFromStream or
 * SetCommands decodes it, the fields are compared, and in many tests SaveToStream or
 * EncodeMoveRoute writes bytes that are compared as hex again. Integers are varints of seven bits
 * a byte, highest group first, with the high bit set on every byte but the last. Records are
 * chunks of id, length and payload closed by a 00, and a page nests its condition, route and
 * script inside such chunks. Other tests cover cut input, counts too large, reuse of a loaded
 * object and lookups that find nothing.
 */
#include "HexFixture.h"

#include "data/QD_CmnEvent.h"
#include "data/QD_Event.h"
#include "data/QD_MoveRoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One expected script line, in the order of the bytes: code, indent, text after its length, then
// the parameters after their count.
struct TLine {
  int32_t Code;
  int32_t Indent;
  std::string Text;
  std::vector<int32_t> Params;
};

// Hex must be the shortest encoding of Lines, because the same string is both the input of the
// read and the expected output of the write.
struct TScriptCase {
  const char* Hex;
  std::vector<TLine> Lines;
};

// In the second case ce 7e is 78 * 128 + 126 = 10110, 82 2c is 2 * 128 + 44 = 300, and 8f ff ff ff
// 7f fills all 32 bits, which gives -1. An empty block is a valid script of no lines.
const TScriptCase ScriptCases[] = {
    {"00 00 00 00", {{0, 0, "", {}}}},
    {"ce 7e 01 02 61 62 02 8f ff ff ff 7f 82 2c", {{10110, 1, "ab", {-1, 300}}}},
    {"0a 00 00 01 05 00 00 00 00", {{10, 0, "", {5}}, {0, 0, "", {}}}},
    {"", {}},
};

TEST(EventScript, DecodesAndEncodesLines) {
  for (const TScriptCase& c : ScriptCases) {
    SCOPED_TRACE(c.Hex);
    TMemoryStream block(Bytes(c.Hex));
    TQorEventScriptList list;
    list.LoadFromStream(block);
    // ASSERT rather than EXPECT: the loop below dereferences GetLine for each expected line, and
    // GetLine gives nullptr past the end.
    ASSERT_EQ(list.GetCount(), static_cast<int>(c.Lines.size()));
    for (size_t i = 0; i < c.Lines.size(); ++i) {
      const TQorEventScriptLine& line = *list.GetLine(static_cast<int>(i));
      EXPECT_EQ(line.Code, c.Lines[i].Code);
      EXPECT_EQ(line.Indent, c.Lines[i].Indent);
      EXPECT_EQ(line.Text, c.Lines[i].Text);
      ASSERT_EQ(line.GetParamCount(), static_cast<int32_t>(c.Lines[i].Params.size()));
      for (size_t p = 0; p < c.Lines[i].Params.size(); ++p)
        EXPECT_EQ(line.GetParam(static_cast<int>(p)), c.Lines[i].Params[p]);
    }

    // The second list is built by hand, so the writer is checked on lines that never came from a
    // stream.
    TQorEventScriptList built;
    for (const TLine& l : c.Lines) {
      TQorEventScriptLine* line = built.Add();
      line->Code = l.Code;
      line->Indent = l.Indent;
      line->Text = l.Text;
      // The count has to be set before the values, since SetParam ignores an index outside the
      // current count.
      line->SetParamCount(static_cast<int32_t>(l.Params.size()));
      for (size_t p = 0; p < l.Params.size(); ++p) line->SetParam(static_cast<int>(p), l.Params[p]);
    }
    TMemoryStream out;
    built.SaveToStream(out);
    EXPECT_EQ(Hex(out.Bytes()), c.Hex);
  }
}

TEST(EventScript, RefusesLinesCutShortOrCountsPastTheBlock) {
  // In turn: nothing after the code, 127 parameters with no bytes left, two parameters with one
  // byte, a text length of 2147483647, a text length of -1, and a parameter count of -1.
  for (const char* hex : {"0a", "00 00 00 7f", "00 00 00 02 05", "00 00 87 ff ff ff 7f",
                          "00 00 8f ff ff ff 7f", "00 00 00 8f ff ff ff 7f"}) {
    SCOPED_TRACE(hex);
    TMemoryStream block(Bytes(hex));
    TQorEventScriptList list;
    ExpectReadError([&] { list.LoadFromStream(block); });
  }
}

TEST(EventScript, AScriptCutAnywhereKeepsTheWholeLinesBeforeTheCut) {
  // Three lines: 4 bytes, 10 bytes, 4 bytes.
  const std::string script =
      Bytes("0a 00 00 00 ce 7e 01 02 61 62 02 8f ff ff ff 7f 82 2c 00 00 00 00");
  // Offsets just past each line: 4, then 4 + 10 = 18, then 18 + 4 = 22. Only a cut at one of
  // these, or at 0, leaves no partial line.
  const std::vector<size_t> lineEnds = {4, 18, 22};
  for (size_t size = 0; size <= script.size(); ++size) {
    SCOPED_TRACE(size);
    TMemoryStream block(script.substr(0, size));
    TQorEventScriptList list;
    // upper_bound counts the line ends that are not past the cut: size 17 gives 1, size 18 gives
    // 2, and size 3 gives 0.
    const auto whole = static_cast<int>(std::upper_bound(lineEnds.begin(), lineEnds.end(), size) -
                                        lineEnds.begin());
    if (size == 0 || std::find(lineEnds.begin(), lineEnds.end(), size) != lineEnds.end())
      list.LoadFromStream(block);
    else
      ExpectReadError([&] { list.LoadFromStream(block); });
    // The count holds after a failed read too: the error leaves the lines completed before it in
    // the list.
    ASSERT_EQ(list.GetCount(), whole);
    if (whole >= 2) {
      EXPECT_EQ(list.GetLine(1)->GetParam(1), 300);
    }
    // One past the last line is answered with nullptr, not with an exception.
    EXPECT_EQ(list.GetLine(whole), nullptr);
  }
}

TEST(EventScript, AScriptReadButNeverAskedForWritesEachVarintShortest) {
  // 80 0a is the value 10 and 80 00 the value 0, each with a needless leading group. Nothing asks
  // for a line or the count between the read and the write, so the shortening can't depend on such
  // a call.
  TMemoryStream block(Bytes("80 0a 00 80 00 00"));
  TQorEventScriptList list;
  list.LoadFromStream(block);
  TMemoryStream out;
  list.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), "0a 00 00 00");
}

// A page holds the script's bytes once, in the script; the dump is shown them as the file gave
// them, the writer writes each varint shortest.
TEST(EventScript, APagesScriptIsDescribedAsReadAndWrittenShortest) {
  TQorEventPageItem page(1);
  // Chunk 33 states a script length of 6 and chunk 34 carries the six bytes; the final 00 ends the
  // page.
  TMemoryStream in(Bytes("33 01 06 34 06 80 0a 00 80 00 00 00"));
  page.LoadFromStream(in);
  EXPECT_TRUE(page.ScriptBytes.empty());
  EXPECT_EQ(page.Script.GetCount(), 1);
  TCatalogVarData d;
  // 52 is 0x34, the id of the script chunk.
  page.DescribeField(52, d, false);
  ASSERT_EQ(d.Kind, vkBuffer);
  EXPECT_EQ(Hex(std::string(d.Buffer().begin(), d.Buffer().end())), "80 0a 00 80 00 00");
  EXPECT_EQ(d.Size, 6);
  TMemoryStream out;
  page.SaveToStream(out);
  // Both the stated length and the chunk's own length must drop from 6 to 4 along with the bytes,
  // or a later read would take the wrong span.
  EXPECT_NE(Hex(out.Bytes()).find("33 01 04 34 04 0a 00 00 00"), std::string::npos)
      << Hex(out.Bytes());
  // The line can still be read after the page has been described and saved.
  EXPECT_EQ(page.Script.GetLine(0)->Code, 10);
}

TEST(EventScript, ParametersOutsideTheLineReadZeroAndIgnoreWrites) {
  TQorEventScriptLine line;
  line.SetParamCount(3);
  line.SetParam(0, 4);
  // With a count of 3 the last valid index is 2, so this write is just past the end and must
  // neither grow the line nor change a value.
  line.SetParam(3, 9);
  line.SetParam(-1, 9);
  EXPECT_EQ(line.GetParam(0), 4);
  EXPECT_EQ(line.GetParam(2), 0);
  EXPECT_EQ(line.GetParam(5), 0);
  EXPECT_EQ(line.GetParam(-1), 0);
  EXPECT_EQ(line.GetParamCount(), 3);
}

// Lines of a few parameters hold them in the line, longer ones elsewhere: a script of lines of
// every count about that border, one after the other in both directions, reads and writes as
// its bytes say.
TEST(EventScript, LinesOfAnyParameterCountReadAndWriteBack) {
  // The order matters as well as the sizes: a long line followed by an empty one, or the reverse,
  // would show parameters carried over from the neighbour.
  const std::vector<int32_t> counts = {0, 1, 6, 7, 8, 0, 9, 40, 7, 300, 2};
  std::string bytes;
  for (size_t i = 0; i < counts.size(); ++i) {
    bytes += static_cast<char>(i + 1);                                      // code
    bytes += '\0';                                                          // indent
    bytes += '\0';                                                          // no text
    // Counts below 128 fit one varint byte. The only larger one here is 300, written as 82 2c.
    bytes += counts[i] < 128 ? std::string(1, static_cast<char>(counts[i])) // count
                             : std::string("\x82\x2c");
    for (int32_t p = 0; p < counts[i]; ++p) bytes += static_cast<char>((p + i) % 100 + 1);
  }
  TMemoryStream block(bytes);
  TQorEventScriptList list;
  list.LoadFromStream(block);
  ASSERT_EQ(list.GetCount(), static_cast<int>(counts.size()));
  for (size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(i);
    const TQorEventScriptLine& line = *list.GetLine(static_cast<int>(i));
    EXPECT_EQ(line.Code, static_cast<int32_t>(i + 1));
    ASSERT_EQ(line.GetParamCount(), counts[i]);
    for (int32_t p = 0; p < counts[i]; ++p)
      EXPECT_EQ(line.GetParam(p), static_cast<int32_t>((p + i) % 100 + 1)) << p;
    // The index equal to the count is outside the line and reads 0, which no stored parameter
    // equals.
    EXPECT_EQ(line.GetParam(counts[i]), 0);
  }
  TMemoryStream out;
  list.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), Hex(bytes));
}

// A count up to the bytes left is read; one past them, or a huge one, is refused.
TEST(EventScript, ACountOfMoreParametersThanBytesLeftIsRefused) {
  // Three parameters with exactly three bytes left. A parameter takes at least one byte, so a
  // count above the bytes left can't be satisfied.
  TMemoryStream exact(Bytes("05 00 00 03 01 02 03"));
  TQorEventScriptList list;
  list.LoadFromStream(exact);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetLine(0)->GetParam(2), 3);
  // Four parameters with three bytes left, then 2147483647 with two. The last case has a good
  // first line, and its second claims 86 8d 20 = 6 * 16384 + 13 * 128 + 32 = 100000 parameters
  // with one byte left.
  for (const char* hex : {"05 00 00 04 01 02 03", "05 00 00 87 ff ff ff 7f 01 02",
                          "00 00 00 00 05 00 00 86 8d 20 01"}) {
    SCOPED_TRACE(hex);
    TMemoryStream block(Bytes(hex));
    ExpectReadError([&] { list.LoadFromStream(block); });
  }
}

// Growing and shrinking the parameters across the border keeps the values held and makes
// the new ones 0.
TEST(EventScript, ParameterCountsChangeKeepingTheValuesHeld) {
  TQorEventScriptLine line;
  line.SetParamCount(3);
  for (int p = 0; p < 3; ++p) line.SetParam(p, p + 1);
  line.SetParamCount(20);
  line.SetParam(19, 99);
  EXPECT_EQ(line.GetParam(2), 3);
  EXPECT_EQ(line.GetParam(3), 0);
  EXPECT_EQ(line.GetParam(19), 99);
  // Shrinking drops the values past the new count: the 3 at index 2 must not come back when the
  // count grows to 9 below.
  line.SetParamCount(2);
  EXPECT_EQ(line.GetParam(1), 2);
  EXPECT_EQ(line.GetParam(2), 0);
  line.SetParamCount(9);
  EXPECT_EQ(line.GetParam(0), 1);
  for (int p = 2; p < 9; ++p) EXPECT_EQ(line.GetParam(p), 0) << p;
  // A negative count is taken as 0, and it also discards the values, so growing to 5 afterwards
  // starts from zeros.
  line.SetParamCount(-4);
  EXPECT_EQ(line.GetParamCount(), 0);
  line.SetParamCount(5);
  EXPECT_EQ(line.GetParam(0), 0);
}

// A line added stays where it is as more lines are added after it.
TEST(EventScript, AnAddedLineStaysWhileMoreAreAdded) {
  TQorEventScriptList list;
  // The pointer is kept across the thousand additions below, so the list may not move its lines
  // when it grows.
  TQorEventScriptLine* first = list.Add();
  first->Text = "first";
  for (int i = 0; i < 1000; ++i) list.Add()->Code = i;
  EXPECT_EQ(list.GetLine(0), first);
  EXPECT_EQ(first->Text, "first");
  // The first line sits at index 0, so the line given i = 999 is at index 1000.
  EXPECT_EQ(list.GetLine(1000)->Code, 999);
}

// A line added or read after a Clear or a read cut short holds nothing of the line that
// stood there before.
TEST(EventScript, ALineWhereAnotherStoodHoldsNothingOfIt) {
  TQorEventScriptList list;
  // The first line fills every field: code 10, indent 1, text "ab" and nine parameters. Anything
  // left over from it would show in the line added after Clear.
  TMemoryStream longer(Bytes("0a 01 02 61 62 09 01 02 03 04 05 06 07 08 09 0b 00 00 01 05"));
  list.LoadFromStream(longer);
  ASSERT_EQ(list.GetCount(), 2);
  list.Clear();
  TQorEventScriptLine* added = list.Add();
  EXPECT_EQ(added->Code, 0);
  EXPECT_EQ(added->Indent, 0);
  EXPECT_EQ(added->Text, "");
  EXPECT_EQ(added->GetParamCount(), 0);
  added->SetParamCount(3);
  // Growing the count is what would uncover old values: the earlier line held 1 at this index.
  EXPECT_EQ(added->GetParam(0), 0);

  // The second line is cut short: the first is kept, the second is not, nor what it read.
  TMemoryStream cut(Bytes("0c 00 00 00 0d 02 03 78 79 7a 02 01"));
  ExpectReadError([&] { list.LoadFromStream(cut); });
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetLine(0)->Code, 12);
  // This addition takes index 1, the place the cut line was being read into, so "xyz" and code 13
  // must be gone.
  EXPECT_EQ(list.Add()->Text, "");
  EXPECT_EQ(list.GetLine(1)->Code, 0);
  EXPECT_EQ(list.GetLine(1)->GetParamCount(), 0);
}

TEST(EventScript, AssignIsADeepCopy) {
  TMemoryStream block(Bytes("ce 7e 01 02 61 62 02 8f ff ff ff 7f 82 2c"));
  TQorEventScriptList source, copy;
  source.LoadFromStream(block);
  copy.Assign(source);
  // Changing the source after the copy shows that the two lists share no line: the copy still
  // reads 300.
  source.GetLine(0)->SetParam(1, 1);
  ASSERT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(copy.GetLine(0)->Text, "ab");
  EXPECT_EQ(copy.GetLine(0)->GetParam(1), 300);
}

TEST(EventCondition, EncodesBothWays) {
  struct TCase {
    const char* Hex;
    uint8_t Flags;
    int32_t SwitchA, Variable, Value, Hero, Comparison;
  };
  // A cleared condition names hero 1, which the writer keeps since it leaves out only 0.
  const TCase cases[] = {
      {"01 01 00 07 01 01 00", 0, 1, 1, 0, 1, 1},
      {"01 01 15 02 01 07 04 01 03 05 05 8f ff ff ff 7e 07 01 04 0a 01 00 00", 0x15, 7, 3, -2, 4,
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    TQorEventCondition condition;
    TMemoryStream in(Bytes(c.Hex));
    condition.LoadFromStream(in);
    EXPECT_EQ(condition.Flags, c.Flags);
    EXPECT_EQ(condition.SwitchA, c.SwitchA);
    // Neither case has a chunk for SwitchB or Item, so both must read as their cleared value, 1.
    EXPECT_EQ(condition.SwitchB, 1);
    EXPECT_EQ(condition.Variable, c.Variable);
    EXPECT_EQ(condition.Value, c.Value);
    EXPECT_EQ(condition.Item, 1);
    EXPECT_EQ(condition.Hero, c.Hero);
    EXPECT_EQ(condition.Comparison, c.Comparison);
    TMemoryStream out;
    condition.SaveToStream(out);
    EXPECT_EQ(Hex(out.Bytes()), c.Hex);
  }
}

TEST(EventCondition, WithoutChunk7NamesHero1) {
  TQorEventCondition condition;
  // A value other than the default is set first, so the 1 below must come from the load and not
  // from construction.
  condition.Hero = 6;
  TMemoryStream in(Bytes("01 01 10 00"));
  condition.LoadFromStream(in);
  EXPECT_EQ(condition.Hero, 1);
}

// Command is the expected result of decoding Hex and also the input for encoding, so Hex must hold
// exactly one command.
struct TMoveCase {
  const char* Hex;
  TQorMoveRouteItem Command;
};

// Only the code is set; the other fields keep their defaults, which is what a decoded command
// without arguments is compared with.
TQorMoveRouteItem Command(int32_t code) {
  TQorMoveRouteItem c;
  c.Code = code;
  return c;
}

TQorMoveRouteItem SwitchCommand(int32_t code, int32_t id) {
  TQorMoveRouteItem c = Command(code);
  c.SwitchId = id;
  return c;
}

TQorMoveRouteItem SpriteCommand(const std::string& file, int32_t index) {
  TQorMoveRouteItem c = Command(MoveCodeChangeSprite);
  c.SpriteFile = file;
  c.SpriteIndex = index;
  return c;
}

TQorMoveRouteItem SoundCommand(const std::string& file, int32_t volume, int32_t tempo,
                               int32_t balance) {
  TQorMoveRouteItem c = Command(MoveCodePlaySound);
  c.SoundFile = file;
  c.SoundVolume = volume;
  c.SoundTempo = tempo;
  c.SoundBalance = balance;
  return c;
}

// Compares the fields a code doesn't use as well, so a decoder that wrote an argument into the
// wrong field would be noticed.
void ExpectSameCommand(const TQorMoveRouteItem& a, const TQorMoveRouteItem& b) {
  EXPECT_EQ(a.Code, b.Code);
  EXPECT_EQ(a.SwitchId, b.SwitchId);
  EXPECT_EQ(a.SpriteFile, b.SpriteFile);
  EXPECT_EQ(a.SpriteIndex, b.SpriteIndex);
  EXPECT_EQ(a.SoundFile, b.SoundFile);
  EXPECT_EQ(a.SoundVolume, b.SoundVolume);
  EXPECT_EQ(a.SoundTempo, b.SoundTempo);
  EXPECT_EQ(a.SoundBalance, b.SoundBalance);
}

TEST(MoveRoute, EncodesEveryCodeBothWays) {
  // Codes 32 and 33 are followed by a switch id, 34 by a file name and an index, and 35 by a file
  // name, volume, tempo and balance: 50 64 32 is 80, 100, 50. The remaining codes listed take a
  // single byte.
  const TMoveCase cases[] = {
      {"20 05", SwitchCommand(32, 5)},
      {"21 82 2c", SwitchCommand(33, 300)},
      {"22 03 61 62 63 07", SpriteCommand("abc", 7)},
      {"22 00 00", SpriteCommand("", 0)},
      {"23 02 73 65 50 64 32", SoundCommand("se", 80, 100, 50)},
      {"00", Command(0)},
      {"08", Command(8)},
      {"17", Command(23)},
      {"1b", Command(27)},
      {"24", Command(36)},
  };
  for (const TMoveCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    std::string bytes = Bytes(c.Hex);
    TQorMoveRoute route;
    route.SetCommands(reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(route.GetCount(), 1);
    ExpectSameCommand(*route.GetCommand(0), c.Command);

    // The encoder takes owned commands, so the expected one is copied to the heap. It is encoded
    // on its own, not from the decoded route.
    std::vector<std::unique_ptr<TQorMoveRouteItem>> commands;
    commands.push_back(std::make_unique<TQorMoveRouteItem>(c.Command));
    EXPECT_EQ(Hex(EncodeMoveRoute(commands)), c.Hex);
  }
}

TEST(MoveRoute, DecodesCommandsBackToBack) {
  // Commands have no separator: the decoder must know that 20 takes one argument to find the 22
  // that starts the next one.
  std::string bytes = Bytes("20 05 22 03 61 62 63 07");
  TQorMoveRoute route;
  route.SetCommands(reinterpret_cast<const uint8_t*>(bytes.data()), 8);
  ASSERT_EQ(route.GetCount(), 2);
  ExpectSameCommand(*route.GetCommand(0), SwitchCommand(32, 5));
  ExpectSameCommand(*route.GetCommand(1), SpriteCommand("abc", 7));
  EXPECT_EQ(route.GetCommand(2), nullptr);
}

TEST(MoveRoute, RefusesCommandsCutShort) {
  // In turn: no switch id, a whole command followed by a cut one, a text of 5 with two bytes, a
  // sprite without its index, and a sound without its balance.
  for (const char* hex : {"20", "02 20", "22 05 61 62", "22 03 61 62 63", "23 00 01 02"}) {
    SCOPED_TRACE(hex);
    std::string bytes = Bytes(hex);
    TQorMoveRoute route;
    ExpectReadError([&] {
      route.SetCommands(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    });
  }
}

TEST(MoveRoute, RecordDecodesNoMoreThanTheBytesItHolds) {
  struct TCase {
    const char* Hex;
    int Count;
  };
  // Chunk 0b states the length and 0c carries the bytes; the smaller of the two limits the
  // decoding. With 2 stated and 20 05 17 given, 17 is not decoded as a second command. With 5
  // stated and two bytes given, decoding stops after 20 05.
  const TCase cases[] = {
      {"0b 01 02 0c 02 20 05 15 01 00 00", 1},
      // The stated length ends the block early.
      {"0b 01 02 0c 03 20 05 17 00", 1},
      // The stated length is past the bytes held.
      {"0b 01 05 0c 02 20 05 00", 1},
      {"0b 01 02 00", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    TQorMoveRoute route;
    TMemoryStream in(Bytes(c.Hex));
    route.LoadFromStream(in);
    ASSERT_EQ(route.GetCount(), c.Count);
    if (c.Count > 0) ExpectSameCommand(*route.GetCommand(0), SwitchCommand(32, 5));
  }
}

TEST(MoveRoute, RecordWritesItsCommands) {
  TQorMoveRoute route;
  TMemoryStream empty;
  route.SaveToStream(empty);
  // The command chunk is written even when empty, while the length of 0 and the Repeat of 1 are
  // left out.
  EXPECT_EQ(Hex(empty.Bytes()), "0c 00 00");
  EXPECT_EQ(route.Repeat, 1);

  // Chunk 15 sets Repeat and 16 sets Skippable. Repeat 0 differs from its default of 1, so it has
  // to appear in the output.
  TMemoryStream in(Bytes("0b 01 02 0c 02 20 05 15 01 00 16 01 01 00"));
  route.LoadFromStream(in);
  EXPECT_EQ(route.Repeat, 0);
  EXPECT_EQ(route.Skippable, 1);
  TMemoryStream out;
  route.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), "0b 01 02 0c 02 20 05 15 01 00 16 01 01 00");
}

TEST(MoveRoute, HasSameCodesComparesCodesOnly) {
  auto route = [](const char* hex) {
    std::string bytes = Bytes(hex);
    auto r = std::make_unique<TQorMoveRoute>();
    r->SetCommands(reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<int32_t>(bytes.size()));
    return r;
  };
  // The first pair differs only in the switch id, the second in the number of commands, the third
  // in the code with the argument unchanged.
  EXPECT_TRUE(route("20 01 0b")->HasSameCodes(*route("20 02 0b")));
  EXPECT_FALSE(route("20 01")->HasSameCodes(*route("20 01 0b")));
  EXPECT_FALSE(route("20 01")->HasSameCodes(*route("21 01")));
}

TEST(EventPage, ClearedPageHoldsTheEndLineAndWritesEveryByteField) {
  TQorEventPageItem page(1);
  // Direction is spoiled beforehand, so the 2 expected below shows that loading an empty record
  // resets the page.
  page.Direction = 0;
  TMemoryStream in(Bytes("00"));
  page.LoadFromStream(in);
  ASSERT_EQ(page.Script.GetCount(), 1);
  EXPECT_EQ(page.Script.GetLine(0)->Code, 0);
  EXPECT_EQ(page.Direction, 2);
  EXPECT_EQ(page.Pattern, 1);
  EXPECT_EQ(page.Frequency, 3);
  EXPECT_EQ(page.Speed, 3);
  EXPECT_EQ(page.Condition.Hero, 1);

  TMemoryStream out;
  page.SaveToStream(out);
  // Chunk 02 wraps the 7 bytes of the cleared condition and 29 the 3 bytes of an empty route.
  // Chunks 19, 1f and 21 to 24 are written although they hold 0, whereas Pattern, Frequency and
  // Speed are left out at their cleared values.
  EXPECT_EQ(Hex(out.Bytes()), "02 07 01 01 00 07 01 01 00 17 01 02 19 01 00 1f 01 00 21 01 00 "
                              "22 01 00 23 01 00 24 01 00 29 03 0c 00 00 33 01 04 34 04 00 00 "
                              "00 00 00");
}

TEST(EventPage, ReadsItsScriptWithinTheStatedLength) {
  struct TCase {
    const char* Hex;
    int Lines;
  };
  // The first line takes five bytes and the end line four. A stated length of 5 gives one line
  // even when nine bytes follow, and a stated 9 gives both.
  const TCase cases[] = {
      {"33 01 05 34 05 0a 00 00 01 05 00", 1},
      {"33 01 09 34 09 0a 00 00 01 05 00 00 00 00 00", 2},
      {"33 01 05 34 09 0a 00 00 01 05 00 00 00 00 00", 1},
      // Length without bytes: the cleared four bytes.
      {"33 01 09 00", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    TQorEventPageItem page(1);
    TMemoryStream in(Bytes(c.Hex));
    page.LoadFromStream(in);
    EXPECT_EQ(page.Script.GetCount(), c.Lines);
  }
  TQorEventPageItem page(1);
  // The chunk is complete, but its two bytes hold only a code and an indent, so the error comes
  // from decoding the line.
  TMemoryStream cut(Bytes("33 01 02 34 02 0a 00 00"));
  ExpectReadError([&] { page.LoadFromStream(cut); });
  // Bytes cut short hold no script: the end line of the cleared page.
  TQorEventPageItem cutPage(1);
  TMemoryStream two(Bytes("33 01 09 34 09 0a 00 00 01 05 00 00 00 00 00"));
  cutPage.LoadFromStream(two);
  // Here the stream itself ends two bytes into a chunk of nine. The page held two lines from the
  // read before, and neither may survive.
  TMemoryStream bytesCut(Bytes("33 01 09 34 09 0a 00"));
  ExpectReadError([&] { cutPage.LoadFromStream(bytesCut); });
  ASSERT_EQ(cutPage.Script.GetCount(), 1);
  EXPECT_EQ(cutPage.Script.GetLine(0)->Code, 0);
}

TEST(EventPage, ReadAgainHoldsOnlyTheScriptReadLast) {
  TQorEventPageItem page(1);
  TMemoryStream two(Bytes("33 01 09 34 09 0a 00 00 01 05 00 00 00 00 00"));
  page.LoadFromStream(two);
  ASSERT_EQ(page.Script.GetCount(), 2);
  TMemoryStream none(Bytes("00"));
  page.LoadFromStream(none);
  ASSERT_EQ(page.Script.GetCount(), 1);
  EXPECT_EQ(page.Script.GetLine(0)->Code, 0);
  EXPECT_EQ(page.ScriptLength, 4);
}

TEST(EventPage, WritesItsScriptLinesBack) {
  TQorEventPageItem page(1);
  TMemoryStream in(Bytes("15 03 61 62 63 16 01 02 33 01 05 34 05 0a 00 00 01 05 00"));
  page.LoadFromStream(in);
  // 300 needs two bytes where 5 needed one, so this line grows from 5 to 6 bytes; the added empty
  // line brings 4 more.
  page.Script.GetLine(0)->SetParam(0, 300);
  page.Script.Add();
  TMemoryStream out;
  page.SaveToStream(out);
  // Saving brings ScriptLength up to date: 6 + 4 = 10, not the 5 that was read.
  EXPECT_EQ(page.ScriptLength, 10);
  // Writing leaves the position at the end, so it must go back to the start before the copy is
  // read.
  out.SetPosition(0);
  TQorEventPageItem copy(1);
  copy.LoadFromStream(out);
  EXPECT_EQ(copy.SpriteFile, "abc");
  EXPECT_EQ(copy.SpriteIndex, 2);
  ASSERT_EQ(copy.Script.GetCount(), 2);
  EXPECT_EQ(copy.Script.GetLine(0)->GetParam(0), 300);
}

TEST(EventItem, ClearedEventHasOnePageAndFileEventsKeepTheirPages) {
  TQorEventItem event(3);
  ASSERT_EQ(event.Pages.GetCount(), 1);
  EXPECT_EQ(event.Pages.GetItem(0)->ID, 1);

  // Chunk 05 holds a count of 2, then page 2 and page 5, each an id followed by an empty record.
  // They replace the page of the cleared event instead of joining it.
  TMemoryStream in(Bytes("01 02 61 62 02 01 03 03 01 04 05 05 02 02 00 05 00 00"));
  event.LoadFromStream(in);
  EXPECT_EQ(event.Name, "ab");
  EXPECT_EQ(event.X, 3);
  EXPECT_EQ(event.Y, 4);
  ASSERT_EQ(event.Pages.GetCount(), 2);
  // IDs may have gaps: 5 is the second page's ID, not its position, while GetByIndex(0) gives page
  // 2.
  EXPECT_EQ(event.Pages.GetByID(5)->ID, 5);
  EXPECT_EQ(event.Pages.GetByIndex(0)->ID, 2);
}

// The list reads its events and their pages as records made for the reader, without the page
// and the script line their Clear makes.
TEST(EventItem, ListReadEventsHaveThePagesTheirRecordsGive) {
  TQorEvent events;
  // Event 1 without a pages chunk, event 2 with no pages, event 3 with page 4 of no fields.
  TMemoryStream in(Bytes("03 01 02 01 07 00 02 05 01 00 00 03 05 03 01 04 00 00"));
  events.LoadFromStream(in);
  ASSERT_EQ(events.GetCount(), 3);
  const TQorEventItem& first = *events.GetByID(1);
  EXPECT_EQ(first.X, 7);
  // A missing pages chunk leaves the one default page, but a chunk that states zero pages, as in
  // event 2, leaves none.
  ASSERT_EQ(first.Pages.GetCount(), 1);
  EXPECT_EQ(first.Pages.GetItem(0)->ID, 1);
  ASSERT_EQ(first.Pages.GetItem(0)->Script.GetCount(), 1);
  EXPECT_EQ(first.Pages.GetItem(0)->Script.GetLine(0)->Code, 0);
  EXPECT_EQ(events.GetByID(2)->Pages.GetCount(), 0);
  const TQorEventPage& pages = events.GetByID(3)->Pages;
  ASSERT_EQ(pages.GetCount(), 1);
  const TQorEventPageItem& page = *pages.GetByID(4);
  ASSERT_EQ(page.Script.GetCount(), 1);
  EXPECT_EQ(page.Script.GetLine(0)->Code, 0);
  EXPECT_EQ(page.ScriptLength, 4);
  // The default script must also be available as bytes, not only as a line, and agree with the
  // ScriptLength of 4.
  const TByteBuffer script = page.Script.Bytes();
  EXPECT_EQ(Hex(std::string(script.begin(), script.end())), "00 00 00 00");
  EXPECT_EQ(page.Direction, 2);
  EXPECT_EQ(page.Frequency, 3);
}

TEST(CommonEvent, DefaultsAndFields) {
  TQorCommonEventItem event(1);
  // A record of only the closing 00 gives each field its default, including one end line in the
  // script.
  TMemoryStream empty(Bytes("00"));
  event.LoadFromStream(empty);
  EXPECT_EQ(event.Trigger, TQorCommonEventItem::TriggerCall);
  EXPECT_EQ(event.SwitchCondition, 0);
  EXPECT_EQ(event.SwitchId, 1);
  ASSERT_EQ(event.Script.GetCount(), 1);

  // Chunk 15 states the script length and 16 holds the script, the roles 33 and 34 have in a page.
  // Every value differs from its default, so all the chunks are expected in the output.
  TMemoryStream in(Bytes("01 01 61 0b 01 03 0c 01 01 0d 01 07 15 01 05 16 05 0a 00 00 01 05 00"));
  event.LoadFromStream(in);
  EXPECT_EQ(event.Name, "a");
  EXPECT_EQ(event.Trigger, 3);
  EXPECT_EQ(event.SwitchCondition, 1);
  EXPECT_EQ(event.SwitchId, 7);
  ASSERT_EQ(event.Script.GetCount(), 1);
  EXPECT_EQ(event.Script.GetLine(0)->GetParam(0), 5);
  TMemoryStream out;
  event.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), "01 01 61 0b 01 03 0c 01 01 0d 01 07 15 01 05 16 05 0a 00 00 01 "
                              "05 00");
}

TEST(EventLookups, MissingRecordsRaiseTheirMessages) {
  TQorEvent events;
  TQorEventPage pages;
  TQorCommonEvent common;
  // One record with ID 1 makes ID 2 and index 1 the nearest misses; the other two lists are empty,
  // so any lookup in them fails.
  common.Reset(1);
  const std::string event = "Event script referenced an event that does not exist.";
  const std::string page = "Event script referenced an event page that does not exist.";
  const std::string commonEvent = "Event script referenced a common event that does not exist.";
  ExpectFailure<Exception>([&] { events.GetByID(1); }, event);
  ExpectFailure<Exception>([&] { events.GetByIndex(0); }, event);
  ExpectFailure<Exception>([&] { pages.GetByID(1); }, page);
  ExpectFailure<Exception>([&] { pages.GetByIndex(-1); }, page);
  ExpectFailure<Exception>([&] { common.GetByID(2); }, commonEvent);
  ExpectFailure<Exception>([&] { common.GetByIndex(1); }, commonEvent);
  EXPECT_EQ(common.GetByID(1)->ID, 1);
}

} // namespace
