/*
 * Checks how CP932 byte strings become glyph masks and which source each mask comes from. Helpers
 * build the bytes, turn a JIS row and cell into a CP932 pair and measure a mask's width; the tests
 * then ask GetGlyphMask for face 0 or 1 and look at Source, width and emptiness. JisToCp932 runs
 * the opposite way to Cp932ToJisRowCell, so the sweep over all rows does not lean on the function
 * tested first. The last test turns whole masks into text and compares them with a golden file.
 */
#include "platform/PlatformFont.h"

#include "platform/PlatformText.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

// True when CP932 maps the two bytes to a character.
bool IsCp932Character(int lead, int trail) {
  return Cp932ToUtf8Strict(Bytes({lead, trail})).has_value();
}

// The highest column set in any row, or -1.
int RightmostColumn(const TGlyphMask& mask) {
  // An empty mask gives -1 and so passes every upper bound on width; a test that needs ink must
  // check Empty() or Source as well. Bit j is column j, so a row of 0x21 gives 5.
  int right = -1;
  for (uint16_t row : mask.Rows)
    for (int j = 0; j < 16; ++j)
      if ((row >> j) & 1) right = std::max(right, j);
  return right;
}

// The lead and trail bytes of JIS X 0208 row and cell.
void JisToCp932(int row, int cell, int& lead, int& trail) {
  // Two rows share a lead byte: rows 61 and 62 both give 0x9F. Row 63 jumps to 0xE0, because the
  // values between include the single-byte katakana.
  lead = (row - 1) / 2 + (row <= 62 ? 0x81 : 0xC1);
  // Odd rows start at trail 0x40 and step over 0x7F: cell 63 gives 0x7E, cell 64 gives 0x80. Even
  // rows run from 0x9F to 0xFC.
  if (row % 2 == 1)
    trail = cell + 0x3F + (cell >= 64 ? 1 : 0);
  else
    trail = cell + 0x9E;
}

} // namespace

TEST(PlatformFontTest, JisRowAndCellFollowTheByteArithmetic) {
  struct Case {
    int lead, trail, row, cell;
  } cases[] = {
      {0x81, 0x40, 1, 1},  {0x81, 0x7E, 1, 63}, {0x81, 0x80, 1, 64},  {0x81, 0x9E, 1, 94},
      {0x81, 0x9F, 2, 1},  {0x82, 0xA0, 4, 2},  {0x88, 0x9F, 16, 1},  {0x9F, 0xFC, 62, 94},
      {0xE0, 0x40, 63, 1}, {0xEA, 0xA4, 84, 6}, {0xEF, 0xFC, 94, 94},
  };
  for (const Case& c : cases) {
    int row = 0, cell = 0;
    ASSERT_TRUE(Cp932ToJisRowCell(c.lead, c.trail, row, cell)) << std::hex << c.lead << c.trail;
    EXPECT_EQ(row, c.row) << std::hex << c.lead << " " << c.trail;
    EXPECT_EQ(cell, c.cell) << std::hex << c.lead << " " << c.trail;
  }
  int row = 0, cell = 0;
  // 0x41 is not a lead byte, 0x7F is the gap in the trail range, and 0x3F lies just below its
  // start.
  EXPECT_FALSE(Cp932ToJisRowCell(0x41, 0x40, row, cell));
  EXPECT_FALSE(Cp932ToJisRowCell(0x81, 0x7F, row, cell));
  EXPECT_FALSE(Cp932ToJisRowCell(0x81, 0x3F, row, cell));
}

// Every JIS X 0208 character CP932 maps comes from the gothic bitmap face; each mask stays
// within its cell.
TEST(PlatformFontTest, EveryJisX0208CharacterComesFromTheBitmapFace) {
  int count = 0;
  for (int row = 1; row <= 84; ++row) {
    if (row >= 9 && row <= 15) continue; // unassigned in JIS X 0208 (CP932 puts extras in 13)
    for (int cell = 1; cell <= 94; ++cell) {
      int lead = 0, trail = 0;
      JisToCp932(row, cell, lead, trail);
      if (!IsCp932Character(lead, trail)) continue;
      const TGlyphMask& mask = GetGlyphMask(0, Bytes({lead, trail}));
      EXPECT_EQ(mask.Source, gsBitmapFace) << "row " << row << " cell " << cell;
      EXPECT_LE(RightmostColumn(mask), 11);
      ++count;
    }
  }
  // Cells without a character are skipped, so a conversion that refused everything would otherwise
  // pass with nothing checked.
  EXPECT_GT(count, 6800);
}

TEST(PlatformFontTest, CharactersTheFaceLacksComeFromTheFallback) {
  // Row 13 (circled digits) and the IBM extensions are CP932's, not JIS X 0208's.
  for (const std::string& character :
       {Bytes({0x87, 0x40}), Bytes({0xFA, 0x40}), Bytes({0xED, 0x40})}) {
    const TGlyphMask& mask = GetGlyphMask(0, character);
    EXPECT_TRUE(mask.Source == gsBitmapExtra || mask.Source == gsScalable);
    EXPECT_FALSE(mask.Empty());
    EXPECT_LE(RightmostColumn(mask), 11);
  }
  // The serif face has no half-width characters of its own.
  const TGlyphMask& letter = GetGlyphMask(1, "A");
  EXPECT_EQ(letter.Source, gsBitmapExtra);
  EXPECT_FALSE(letter.Empty());
  EXPECT_LE(RightmostColumn(letter), 5);
  // Kana are in the serif face's own table.
  EXPECT_EQ(GetGlyphMask(1, Bytes({0x82, 0xA0})).Source, gsBitmapFace);
}

TEST(PlatformFontTest, HalfWidthCharactersStayInSixColumns) {
  for (int byte = 0x21; byte <= 0xDF; ++byte) {
    // What remains is printable ASCII and the half-width katakana from 0xA1; the skipped range
    // holds DEL and the lead bytes 0x81 to 0x9F.
    if (byte >= 0x7F && byte <= 0xA0) continue;
    for (int face : {0, 1}) {
      const TGlyphMask& mask = GetGlyphMask(face, Bytes({byte}));
      EXPECT_NE(mask.Source, gsNone) << face << " " << byte;
      EXPECT_LE(RightmostColumn(mask), 5) << face << " " << byte;
    }
  }
}

TEST(PlatformFontTest, BytesThatAreNoCharactersDrawNothing) {
  for (const std::string& bytes :
       {Bytes({0x00}), Bytes({0x01}), Bytes({0x1F}), Bytes({0x7F}), Bytes({0x80}), Bytes({0xA0}),
        Bytes({0xFD}), Bytes({0xFF}), Bytes({0x81}), Bytes({0x81, 0x20}), Bytes({0x41, 0x42}),
        std::string(), std::string("abc")}) {
    EXPECT_TRUE(GetGlyphMask(0, bytes).Empty());
    EXPECT_EQ(GetGlyphMask(1, bytes).Source, gsNone);
  }
}

TEST(PlatformFontTest, PinnedMasksMatchTheGoldenFile) {
  const std::string samples[] = {"A",
                                 "g",
                                 "$",
                                 Bytes({0x5C}),
                                 Bytes({0xB1}),
                                 Bytes({0x81, 0x42}),
                                 Bytes({0x82, 0xA0}),
                                 Bytes({0x88, 0x9F}),
                                 Bytes({0x93, 0xFA}),
                                 Bytes({0x87, 0x40})};
  std::string text;
  for (int face : {0, 1})
    for (const std::string& sample : samples) {
      const TGlyphMask& mask = GetGlyphMask(face, sample);
      text += "face " + std::to_string(face) + " bytes";
      // Unsigned, so that 0x82 prints as 82 and not as a sign-extended negative number where char
      // is signed.
      for (unsigned char byte : sample) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        text += hex;
      }
      // The source goes in as its enum number, so renumbering the sources changes the golden text.
      text += " source " + std::to_string(mask.Source) + "\n";
      for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) text += mask.IsSet(j, i) ? '#' : '.';
        text += '\n';
      }
    }
  EXPECT_TRUE(MatchesGoldenText("GlyphMasks.txt", text));
}
