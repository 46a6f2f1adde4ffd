/*
 * Tests the cache of character sheets: finding and loading them by name, purging them, and drawing
 * one cell with its foot at a given point. Names, Sheets and Marks run in parallel, and the index
 * that Acquire returns selects a sheet for DrawCharacter. The look, such as grey and transparency,
 * is set on the cache and reaches the sheet when a character is drawn. The generated sheet gives
 * each drawable cell a different corner pixel, so a test can read from the board which cell was
 * taken. Larger combinations are compared with a stored picture.
 */
#include "graphics/GR_CharSet.h"

#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "support/ColourSheet.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every cell is white (index 1) but for its top-left pixel, which holds 2 + 12 x character
// + 3 x direction + pattern, and its top-right pixel, index 0. Every index has its own colour.
TPlatformBitmap MakeCharSheet() {
  TPlatformBitmap bitmap = ColourSheet(288, 256);
  // The palette holds three bytes a colour, so bytes 3 to 5 are index 1.
  bitmap.Palette[3] = bitmap.Palette[4] = bitmap.Palette[5] = 255;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 288; ++x) {
      // Four characters of 72 x 128 lie side by side in two rows, each with three patterns across
      // and four directions down. The point (150, 170) is in character 2 + 4 = 6, pattern 0,
      // direction 1. The highest corner index is 2 + 84 + 9 + 2 = 97, so it fits a byte.
      const int c = x / 72 + y / 128 * 4, p = x % 72 / 24, d = y % 128 / 32;
      const int cx = x % 24, cy = y % 32;
      uint8_t index = 1;
      if (cy == 0 && cx == 0) index = static_cast<uint8_t>(2 + 12 * c + 3 * d + p);
      if (cy == 0 && cx == 23) index = 0;
      bitmap.ScanLine(y)[x] = index;
    }
  return bitmap;
}

constexpr uint16_t White = 0xFFFF;

class CharSetGraphicTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameFolder = Folder.Path();
    Folder.Write("CharSet/hero.png", WritePngImage(MakeCharSheet()));
    Board.SetSize(48, 48);
  }
  void TearDown() override { GameFolder.clear(); }

  // Turns a board pixel back into a palette index, or -1 if no index has that colour. This works
  // for opaque drawing without tone or flash, and needs the colours of the palette to stay
  // distinct in 16 bits.
  int IndexAt(const TVistrelSheet& sheet, int x, int y) const {
    std::map<uint16_t, int> reverse;
    for (int i = 0; i < 256; ++i) reverse[sheet.LookupPalette[static_cast<size_t>(i)]] = i;
    const auto found = reverse.find(Board.GetScanLine(y)[x]);
    return found == reverse.end() ? -1 : found->second;
  }

  bool BoardIsBlack() const {
    for (int y = 0; y < Board.Height(); ++y)
      for (int x = 0; x < Board.Width(); ++x)
        if (Board.GetScanLine(y)[x] != 0) return false;
    return true;
  }

  // Fills the cache with names whose files do not exist; each stays cached, marked in use.
  void AddMissing(int count) {
    for (int i = 0; i < count; ++i) {
      // The name follows the count, and a failed Acquire still adds its entry, so the names go on
      // as n0, n1, n2 without repeats across calls, as long as nothing was purged in between.
      const std::string name = "n" + std::to_string(Cache.Count());
      EXPECT_ANY_THROW(Cache.Acquire(name));
    }
  }

  std::string CachedNames() const {
    std::string text;
    for (const std::string& name : Cache.Names) text += name + " ";
    return text;
  }

  TTempFolder Folder;
  TQorCharSetGraphic Cache;
  TVistrelBoard Board;
};

} // namespace

// In a double-byte character the second byte may look like an ASCII letter: 83 41 and 83 61 differ
// just as A and a do, yet are different characters. After such a pair, letters are folded again.
// The pair [ and { also differs by that one bit, but neither is a letter.
TEST(CharSetNames, CaseIsIgnoredOnAsciiLettersOutsideDoubleByteCharacters) {
  struct TCase {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"Hero", "hERO", true},
      {"hero1", "HERO1", true},
      {"hero", "heroes", false},
      {"\x83\x41", "\x83\x61", false},
      {"\x83\x41x", "\x83\x41X", true},
      {"a\x83\x41", "A\x83\x41", true},
      {"\xE0Z", "\xE0z", false},
      {"[", "{", false},
      {"", "", true},
      // A lead byte at the end has no trail byte: it is compared alone.
      {"a\x83", "A\x83", true},
  };
  for (const TCase& c : cases) EXPECT_EQ(SameCharSetName(c.A, c.B), c.Same) << c.A << " " << c.B;
}

TEST_F(CharSetGraphicTest, AcquireLoadsOnceAndIgnoresCase) {
  EXPECT_EQ(Cache.IndexOf("hero"), -1);
  EXPECT_EQ(Cache.Acquire("hero"), 0);
  // The other spelling finds the first entry, so the count stays at 1.
  EXPECT_EQ(Cache.Acquire("HERO"), 0);
  EXPECT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Cache.GetSheet(0)->Width(), 288);
  // Index 2 is the corner of character 0, direction 0, pattern 0, so the file's pixels were really
  // read.
  EXPECT_EQ(Cache.GetSheet(0)->Pixels()[0], 2);
  EXPECT_EQ(Cache.GetSheet(1), nullptr);
  EXPECT_EQ(Cache.GetSheet(-1), nullptr);

  // A missing file raises once; the entry stays and is found again without a retry.
  EXPECT_THROW(Cache.Acquire("\x83\x41"), EFOpenError);
  EXPECT_EQ(Cache.Count(), 2);
  EXPECT_EQ(Cache.Acquire("\x83\x41"), 1);
  EXPECT_EQ(Cache.IndexOf("\x83\x61"), -1);
  // The entry of a missing file holds a blank sheet of the usual width, so its index can be used
  // like any other.
  EXPECT_EQ(Cache.GetSheet(1)->Width(), 288);
  EXPECT_EQ(Cache.GetSheet(1)->Pixels()[0], 0);
}

TEST_F(CharSetGraphicTest, PurgeFreesOnlyFromTwentyOn) {
  // With 19 entries nothing goes, even though none is marked as in use.
  AddMissing(19);
  Cache.ClearMarks();
  Cache.Purge();
  EXPECT_EQ(Cache.Count(), 19);

  // From the front, down to 19; the rest stays.
  AddMissing(2);
  Cache.ClearMarks();
  // Of the 21 entries n0 is in use and is passed over; n1 and n2 go, which brings the count to 19,
  // and n3 moves up to index 1.
  Cache.Marks[0] = 1;
  Cache.Purge();
  EXPECT_EQ(Cache.Count(), 19);
  EXPECT_EQ(Cache.Names[0], "n0");
  EXPECT_EQ(Cache.Names[1], "n3");
  EXPECT_EQ(Cache.Names[18], "n20");
  // All three lists must lose the same entries, or an index would pair a name with another sheet.
  EXPECT_EQ(Cache.Sheets.size(), 19u);
  EXPECT_EQ(Cache.Marks.size(), 19u);
}

TEST_F(CharSetGraphicTest, PurgeNeverExaminesTheLastEntry) {
  AddMissing(22);
  // All in use but the last three: two go, the last stays although not in use.
  for (int i = 19; i < 22; ++i) Cache.Marks[static_cast<size_t>(i)] = 0;
  // The purge takes n19 and n20 and ends at 20 entries, above its goal of 19, because n21 is last.
  Cache.Purge();
  EXPECT_EQ(Cache.Count(), 20);
  EXPECT_EQ(Cache.Names[19], "n21");

  // Only the last entry not in use: nothing goes.
  Cache.Purge();
  EXPECT_EQ(Cache.Count(), 20);

  // None in use: the front goes until 19 remain.
  Cache.ClearMarks();
  Cache.Purge();
  // From 20 entries one has to go, and n0 is the first that is not in use.
  EXPECT_EQ(CachedNames(), "n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n21 ");
}

TEST_F(CharSetGraphicTest, CellsByCharacterDirectionAndPattern) {
  const int index = Cache.Acquire("hero");
  const TVistrelSheet& sheet = *Cache.GetSheet(index);
  for (int c = 0; c < 8; ++c)
    for (int d = 0; d < 4; ++d)
      for (int p = 0; p < 4; ++p) {
        Board.Clear();
        // The point (20, 40) is the middle of the foot: the 24 x 32 cell covers columns 8 to 31
        // and rows 8 to 39, so its corner pixel lands on (8, 8).
        Cache.DrawCharacter(Board, 20, 40, index, c, d, p, 0);
        // Pattern 3 has no column of its own in the sheet and shows the middle one again, for a
        // walk of 0, 1, 2, 1.
        const int expected = 2 + 12 * c + 3 * d + (p == 3 ? 1 : p);
        EXPECT_EQ(IndexAt(sheet, 8, 8), expected) << c << " " << d << " " << p;
        EXPECT_EQ(Board.GetScanLine(39)[31], White);
        EXPECT_EQ(Board.GetScanLine(40)[31], 0); // nothing below the foot
        EXPECT_EQ(Board.GetScanLine(39)[32], 0); // nor right of the cell
      }
}

TEST_F(CharSetGraphicTest, OutOfRangeArgumentsDrawNothing) {
  const int index = Cache.Acquire("hero");
  struct TCase {
    int Index, Character, Direction, Pattern, Bush;
  } cases[] = {{index + 1, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},    {index, 8, 0, 0, 0},
               {index, -1, 0, 0, 0},    {index, 0, 4, 0, 0}, {index, 0, -1, 0, 0},
               {index, 0, 7, 0, 0},     {index, 0, 0, 4, 0}, {index, 0, 0, -1, 0},
               {index, 0, 0, 0, 4},     {index, 0, 0, 0, -1}};
  // One argument at a time is out of range, on either side. The board is not cleared, so a wrong
  // draw would also fail the cases after it.
  for (const TCase& c : cases) {
    Cache.DrawCharacter(Board, 20, 40, c.Index, c.Character, c.Direction, c.Pattern, c.Bush);
    EXPECT_TRUE(BoardIsBlack()) << c.Index << " " << c.Character << " " << c.Direction << " "
                                << c.Pattern << " " << c.Bush;
  }
}

TEST_F(CharSetGraphicTest, BushDepthAndTransparencyLevelPixelValues) {
  // White over black: opacity 255 gives FFFF, 195 BE17, 97 5B0B, 127 7BEF, 15 0861, 0 0000.
  struct TCase {
    int Level, Bush, FullRows;
    uint16_t Full, Half;
  } cases[] = {
      {0, 0, 32, 0xFFFF, 0},       {0, 1, 21, 0xFFFF, 0x7BEF}, {0, 2, 16, 0xFFFF, 0x7BEF},
      {0, 3, 0, 0, 0x7BEF},        {2, 1, 21, 0xBE17, 0x5B0B}, {2, 0, 32, 0xBE17, 0},
      {-3, 2, 16, 0xFFFF, 0x7BEF}, {8, 0, 32, 0x0861, 0},      {9, 1, 21, 0x0000, 0x0000},
  };
  const int index = Cache.Acquire("hero");
  // Opacity is 255 less 30 a level, held between 0 and 255, and the rows in the bush get half of
  // it, rounded down. Level 2 gives 195 and 97, level -3 stays at 255, and level 9 would be -15
  // and gives 0. Depths 1, 2 and 3 leave 21, 16 and 0 rows at full opacity.
  for (const TCase& c : cases) {
    Board.Clear();
    Cache.TransparencyLevel = c.Level;
    Cache.DrawCharacter(Board, 20, 40, index, 0, 2, 1, c.Bush);
    for (int row = 1; row < 32; ++row)
      EXPECT_EQ(Board.GetScanLine(8 + row)[10], row < c.FullRows ? c.Full : c.Half)
          << "level " << c.Level << " bush " << c.Bush << " row " << row;
    const int full = std::clamp(255 - 30 * c.Level, 0, 255);
    // The rows in the bush are drawn last, so the sheet is left with their opacity; without a bush
    // it keeps the full one.
    EXPECT_EQ(Cache.GetSheet(index)->Opacity, c.Bush == 0 ? full : full / 2);
  }
}

TEST_F(CharSetGraphicTest, TransparencyAndGreyReachTheSheet) {
  const int index = Cache.Acquire("hero");
  TVistrelSheet& sheet = *Cache.GetSheet(index);
  Board.FillRect({0, 0, 48, 48}, 0x000000FF);
  // Red is read back from the board to have it in the board's own 16-bit form.
  const uint16_t red = Board.GetScanLine(0)[0];
  Cache.DrawCharacter(Board, 20, 40, index, 0, 0, 0, 0);
  EXPECT_EQ(Board.GetScanLine(8)[31], 0); // index 0 drawn while not transparent
  Board.FillRect({0, 0, 48, 48}, 0x000000FF);
  Cache.Transparent = true;
  Cache.DrawCharacter(Board, 20, 40, index, 0, 0, 0, 0);
  // Board pixel (31, 8) is the cell's top-right corner, index 0: the background now shows through
  // it.
  EXPECT_EQ(Board.GetScanLine(8)[31], red);
  EXPECT_TRUE(sheet.Transparent);

  Cache.Grey = true;
  Cache.DrawCharacter(Board, 20, 40, index, 0, 0, 0, 0);
  EXPECT_EQ(sheet.ColorControl1.ToneSaturation, 0);
  // Switching grey off has to restore the saturation at the next draw, as the sheet stays in the
  // cache and would otherwise remain grey.
  Cache.Grey = false;
  Cache.DrawCharacter(Board, 20, 40, index, 0, 0, 0, 0);
  EXPECT_EQ(sheet.ColorControl1.ToneSaturation, 100);
  EXPECT_EQ(sheet.ColorControl1.ToneRed, 100);
}

TEST_F(CharSetGraphicTest, CellsDrawTheSameWhetherTheirColoursAreKeptOrLookedUp) {
  // A sheet drawn often in one look keeps its finished colours; every change of its look (a
  // screen tone, a character's flash going on and off, the board's brightness, grey) must show at
  // once, as on a sheet that has just been loaded.
  struct TStep {
    const char* Name;
    int Draws;
    int ToneRed, FlashStrength, Brightness;
    bool Grey, Kept;
  } steps[] = {
      {"first draws", 3, 100, 0, 100, false, false},
      {"a long calm", TQorCharSetGraphic::CalmDraws, 100, 0, 100, false, true},
      {"a tone", 1, 150, 0, 100, false, false},
      {"the tone kept", TQorCharSetGraphic::CalmDraws + 5, 150, 0, 100, false, true},
      {"a flash", 1, 150, 20, 100, false, false},
      {"the flash gone", 1, 150, 0, 100, false, false},
      {"calm again", TQorCharSetGraphic::CalmDraws, 150, 0, 100, false, true},
      {"a dim board", 1, 150, 0, 40, false, false},
      {"grey", TQorCharSetGraphic::CalmDraws + 1, 150, 0, 40, true, true},
      {"colour again", 1, 150, 0, 40, false, false},
  };
  const int index = Cache.Acquire("hero");
  TVistrelSheet& sheet = *Cache.GetSheet(index);
  Cache.Transparent = true;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    Cache.Grey = step.Grey;
    Board.Brightness = step.Brightness;
    for (int i = 0; i < step.Draws; ++i) {
      // Tone and flash are set before every draw, also with the values they already have, so
      // setting the same look again must not count as a change. The tone goes to the second
      // control because grey uses the first one's.
      sheet.ColorControl2.SetTone(step.ToneRed, 100, 100, 100, true);
      sheet.ColorControl1.SetFlash(31, 0, 0, step.FlashStrength, true);
      Board.FillRect({0, 0, 48, 48}, 0x00204080);
      Cache.DrawCharacter(Board, 20, 40, index, 5, 2, 1, 0);
    }
    EXPECT_EQ(sheet.KeepColours, step.Kept);
    // The same cell from a cache of its own, loaded just now.
    TQorCharSetGraphic fresh;
    const int other = fresh.Acquire("hero");
    TVistrelSheet& plain = *fresh.GetSheet(other);
    fresh.Transparent = true;
    fresh.Grey = step.Grey;
    plain.ColorControl2.SetTone(step.ToneRed, 100, 100, 100, true);
    plain.ColorControl1.SetFlash(31, 0, 0, step.FlashStrength, true);
    TVistrelBoard expected;
    expected.SetSize(48, 48);
    expected.Brightness = step.Brightness;
    expected.FillRect({0, 0, 48, 48}, 0x00204080);
    fresh.DrawCharacter(expected, 20, 40, other, 5, 2, 1, 0);
    // One draw is too few for keeping, so the comparison picture comes from looked-up colours.
    EXPECT_FALSE(plain.KeepColours);
    EXPECT_TRUE(std::equal(expected.GetBits(), expected.GetBits() + 48 * 48, Board.GetBits()));
  }
}

TEST_F(CharSetGraphicTest, BushDepthsPicture) {
  const int index = Cache.Acquire("hero");
  TVistrelBoard picture;
  picture.SetSize(96, 80);
  picture.FillRect({0, 0, 96, 80}, 0x00804020);
  Cache.Transparent = true;
  for (int bush = 0; bush < 4; ++bush)
    for (int level = 0; level < 2; ++level) {
      // The upper row is opaque, the lower at level 3, which is opacity 165. Four columns of 24
      // and two rows of 40 fill the picture, each foot 4 pixels above the end of its row, and the
      // last cell below is grey as well.
      Cache.TransparencyLevel = 3 * level;
      Cache.Grey = level == 1 && bush == 3;
      Cache.DrawCharacter(picture, 12 + 24 * bush, 36 + 40 * level, index, bush + 2 * level, bush,
                          bush, bush);
    }
  EXPECT_TRUE(MatchesGoldenBoard("CharSetBushDepths.png", picture));
}

TEST_F(CharSetGraphicTest, TheMapPreloadsThroughTheCache) {
  TQorMap map(1);
  TQorCharSetGraphic cache;
  map.CharSetCache = &cache;
  TQorEventItem& event = *map.Events.Append();
  // The empty name must add no entry, and the second spelling must find the first, so three pages
  // leave one sheet.
  for (const char* sprite : {"hero", "", "HERO"}) event.Pages.Append()->SpriteFile = sprite;
  map.PreloadCharSets();
  ASSERT_EQ(cache.Count(), 1);
  // The mark keeps the preloaded sheet from being purged while the map uses it.
  EXPECT_EQ(cache.Marks[0], 1);
  EXPECT_EQ(cache.GetSheet(0)->Pixels()[0], 2);
}
