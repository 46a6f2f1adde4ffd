/*
 * Draws text, window skins, cursors, gauges and timers with a test system image and checks the
 * result. Text and skins go to a paletted sheet, where single indices can be counted; timers,
 * gauges, icons and the frame overlay go straight to the screen board. PrepareSheet readies the
 * sheet before each drawing, and ShowSheet copies it to the same screen for the golden pictures.
 * Rules such as pen advance, fitting and clipping are mostly tested by drawing the same thing in a
 * second way and comparing pixels.
 */
#include "graphics/GR_System.h"

#include "support/Golden.h"
#include "support/TestSystemImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Graphic is a reference into Test, so Test has to be declared first. Test.Screen is shared by
// ShowSheet and the draws that go to the screen.
class GR_SystemTest : public ::testing::Test {
protected:
  TTestSystemGraphic Test;
  TQorSystemGraphic& Graphic = Test.Graphic;
  TVistrelSheet Sheet;

  // The sheet as a picture: index 0 shows as black.
  const TVistrelBoard& ShowSheet() {
    // Resizes and overwrites the screen and leaves the sheet opaque. The returned board is the
    // screen itself and holds this picture only until the next draw.
    Test.Screen.SetSize(Sheet.Width(), Sheet.Height());
    Sheet.Transparent = false;
    Test.Screen.Draw(0, 0, Sheet, Sheet.GetBoundsRect());
    return Test.Screen;
  }
  // The right and bottom edges are exclusive, so neighbouring bands can be counted without
  // overlap.
  int CountNonZero(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += Sheet.GetScanLine(y)[x] != 0;
    return count;
  }
  // Walks the pixels as one run of width * height bytes, which needs rows without padding.
  int CountIndex(int index) const {
    int count = 0;
    for (int i = 0; i < Sheet.Width() * Sheet.Height(); ++i) count += Sheet.Pixels()[i] == index;
    return count;
  }
};

TEST_F(GR_SystemTest, LoadsTheImagesAndTheirAreas) {
  EXPECT_EQ(Graphic.SystemSheet.Width(), 160);
  // Row 4 of the strip is row 68 of System2, so the strip starts at row 64.
  EXPECT_EQ(Graphic.GaugeStrip.GetScanLine(4)[0], 30 + 16); // System2 row 68: time gauge cap
  EXPECT_TRUE(Graphic.GaugeStrip.Transparent);
  EXPECT_EQ(Graphic.GaugeStrip.Opacity, 96);
  // The three terms come to 104, 240 and 72, packed from the low byte up into 0x48F068.
  EXPECT_EQ(Graphic.GetBackColor(),
            (200u * 53 % 256) | ((200u * 97 + 40) % 256) << 8 | ((200u * 151 + 80) % 256) << 16);
  EXPECT_THROW(Graphic.LoadGraphics("missing", "sys2", ""), EFOpenError);
  // An empty frame name keeps the frame; an empty system name clears the sheet.
  Graphic.LoadGraphics("", "sys2", "");
  EXPECT_EQ(Graphic.SystemSheet.GetScanLine(32)[0], 0);
  EXPECT_EQ(Graphic.FrameSheet.GetScanLine(0)[0], 91);
  // System2 gives both of its sheets; without one both are cleared.
  EXPECT_EQ(Graphic.System2Sheet.GetScanLine(68)[0], 30 + 16);
  EXPECT_THROW(Graphic.LoadGraphics("", "missing", ""), EFOpenError);
  Graphic.LoadGraphics("", "", "");
  EXPECT_EQ(Graphic.System2Sheet.GetScanLine(68)[0], 0);
  EXPECT_EQ(Graphic.GaugeStrip.GetScanLine(4)[0], 0);
}

TEST_F(GR_SystemTest, TextWithColoursSymbolsHalfSpacesAndShadow) {
  PrepareSheet(Sheet, Graphic, 160, 80);
  Graphic.DrawText(Sheet, 0, 0, "Ag\x01x\x01\x01y", 0);
  Graphic.DrawText(Sheet, 0, 16, "$A$b$$ $1$", 12);
  Graphic.DrawText(Sheet, 0, 32, "\x82\xa0\x93\xfa\x81\x42!", 25);
  // Mixes control bytes, blanks and a lead byte with nothing after it. Six bytes at 6 pixels each
  // bring the pen to 36, where the next call puts a second bar.
  Graphic.DrawText(Sheet, 0, 48, "\x05|\x7f\x80\xfd\x81", -1);
  Graphic.DrawText(Sheet, 36, 48, "|", -1);
  // The font stays selected in Graphic for later calls, so this line of text comes last.
  Graphic.SetFont(1);
  Graphic.DrawText(Sheet, 0, 64, "Ab\x82\xa0", 3);
  EXPECT_TRUE(MatchesGoldenBoard("SystemText.png", ShowSheet()));
}

TEST_F(GR_SystemTest, TextPiecesAdvanceByTheirBytes) {
  // A single byte advances 6 pixels, a double-byte character or a symbol such as $A 12, and \x01
  // only 3; $$ counts as one character. The last case is split into two literals because \x01a
  // would be read as a single escape.
  struct Case {
    std::string text;
    int penAfter; // where an "l" drawn after the text starts
  } cases[] = {
      {"\x01\x01\x01", 9},
      {"$A", 12},
      {"$$", 6},
      {"$1", 12},
      {"$", 6},
      {"ab", 12},
      {"\x82\xa0", 12},
      {"\x05", 6},
      {"\x81", 6},
      {"\x01"
       "a",
       9},
  };
  for (const Case& c : cases) {
    PrepareSheet(Sheet, Graphic, 100, 16);
    // A double-byte space of 12 pixels keeps the ink and shadow of the tested text away from the
    // "l", so only the pen position can make a difference.
    Graphic.DrawText(Sheet, 0, 0,
                     c.text + "\x81\x40"
                              "l",
                     0);
    TVistrelSheet alone;
    PrepareSheet(alone, Graphic, 100, 16);
    Graphic.DrawText(alone, c.penAfter + 12, 0, "l", 0);
    // Columns left of the "l" hold the tested text itself and are left out of the comparison.
    for (int y = 0; y < 16; ++y)
      for (int x = c.penAfter + 12; x < 100; ++x)
        ASSERT_EQ(Sheet.GetScanLine(y)[x], alone.GetScanLine(y)[x]) << c.text << " " << x;
  }
}

TEST_F(GR_SystemTest, AByteWithoutACharacterIsABlankThatKeepsTheLetterAfterIt) {
  // Lead bytes end at 0xFC: 0xFD to 0xFF, like 0x80 and 0xA0, are blanks of one byte.
  for (const char* blank : {"\x80", "\xa0", "\xfd", "\xfe", "\xff"}) {
    PrepareSheet(Sheet, Graphic, 40, 16);
    // The whole sheet is compared, so the blank must leave no ink as well as move the pen by 6.
    Graphic.DrawText(Sheet, 0, 0, std::string(blank) + "A", 0);
    TVistrelSheet alone;
    PrepareSheet(alone, Graphic, 40, 16);
    Graphic.DrawText(alone, 6, 0, "A", 0);
    EXPECT_TRUE(std::equal(Sheet.Pixels(), Sheet.Pixels() + 40 * 16, alone.Pixels()))
        << static_cast<int>(static_cast<uint8_t>(blank[0]));
  }
}

TEST_F(GR_SystemTest, ColoursWrapOntoTheTwentyTiles) {
  // Returns a copy, because the next call paints over the same sheet.
  auto inkOf = [&](int colour) {
    PrepareSheet(Sheet, Graphic, 40, 16);
    Graphic.DrawText(Sheet, 0, 0, "\x81\xa1", colour); // a filled square
    return std::vector<uint8_t>(Sheet.Pixels(), Sheet.Pixels() + 40 * 16);
  };
  // Colours are taken modulo 20 with a result that is never negative: 25 - 20 = 5, -1 + 20 = 19,
  // -20 + 20 = 0.
  EXPECT_EQ(inkOf(25), inkOf(5));
  EXPECT_EQ(inkOf(-1), inkOf(19));
  EXPECT_EQ(inkOf(-20), inkOf(0));
  // 5 and 15 share a column but not a row of the 2 x 10 tiles, so this would fail if colours
  // wrapped at ten.
  EXPECT_NE(inkOf(5), inkOf(15));
  inkOf(12);
  // Colour 12 reads its tile at (32, 64): even rows 210 + 12, odd rows 232 + 12.
  EXPECT_GT(CountIndex(222) + CountIndex(244), 0);
  // Every pixel that is not 0 must be one of the two tile indices or the shadow, so no other tile
  // leaks in.
  EXPECT_EQ(CountIndex(222) + CountIndex(244) + CountIndex(TestShadowIndex),
            CountNonZero(0, 0, 40, 16));
}

TEST_F(GR_SystemTest, AShadowIndexOfZeroDrawsNoShadow) {
  PrepareSheet(Sheet, Graphic, 40, 16);
  Graphic.DrawText(Sheet, 0, 0, "A", 0);
  EXPECT_GT(CountIndex(TestShadowIndex), 0);
  // The shadow index is read from this pixel of the loaded sheet at drawing time, so changing it
  // in memory is enough. The letter itself must still appear.
  Graphic.SystemSheet.GetScanLine(32)[16] = 0;
  PrepareSheet(Sheet, Graphic, 40, 16);
  Graphic.DrawText(Sheet, 0, 0, "A", 0);
  EXPECT_EQ(CountIndex(TestShadowIndex), 0);
  EXPECT_GT(CountNonZero(0, 0, 40, 16), 0);
}

// In a 100-pixel sheet a single-byte character fits at pen 87, not 88; a double-byte one at 81,
// and at 82 only one of the four closing punctuation marks.
TEST_F(GR_SystemTest, FittingLimitOnBothSidesOfTheBoundary) {
  // Both limits let a character end at column 93: 87 + 6 and 81 + 12. The punctuation marks may go
  // one pixel further, so 82 is allowed and 83 is not.
  struct Case {
    std::string piece;
    int pen;
    bool drawn;
  } cases[] = {
      {"H", 87, true},         {"H", 88, false},        {"\x81\xa1", 81, true},
      {"\x81\xa1", 82, false}, {"\x81\x42", 82, true},  {"\x81\x44", 82, true},
      {"\x81\x45", 82, false}, {"\x81\x42", 83, false},
  };
  // Each of the 8 cases has its own band of 16 rows, which keeps one case's ink out of another's
  // count.
  PrepareSheet(Sheet, Graphic, 100, 16 * 8);
  int y = 0;
  for (const Case& c : cases) {
    Graphic.DrawText(Sheet, c.pen, y, c.piece, 0);
    EXPECT_EQ(CountNonZero(0, y, 100, y + 16) > 0, c.drawn) << c.pen << " " << c.piece.size();
    y += 16;
  }
  EXPECT_TRUE(MatchesGoldenBoard("SystemFitting.png", ShowSheet()));
}

TEST_F(GR_SystemTest, GlyphPixelsAreClippedToTheSheet) {
  // On a 12 x 12 sheet the text leaves exactly the pixels it leaves in the same window of a
  // sheet that reaches further left, up and down (the same right edge keeps the fitting rule).
  const std::string text = "\x81\xa1W$A";
  // More than the furthest offsets, -13 and -14, so on the larger sheet the text always starts
  // inside.
  const int margin = 16;
  TVistrelSheet whole;
  int inked = 0;
  for (int x : {-13, -6, -1, 3, 9}) {
    for (int y : {-14, -3, 0, 2, 7}) {
      PrepareSheet(Sheet, Graphic, 12, 12);
      PrepareSheet(whole, Graphic, margin + 12, 12 + 2 * margin);
      Graphic.DrawText(Sheet, x, y, text, 7);
      Graphic.DrawText(whole, x + margin, y + margin, text, 7);
      for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 12; ++column) {
          const uint8_t pixel = Sheet.GetScanLine(row)[column];
          ASSERT_EQ(pixel, whole.GetScanLine(row + margin)[column + margin])
              << "at (" << x << ", " << y << "), pixel (" << column << ", " << row << ")";
          inked += pixel != 0;
        }
    }
  }
  // Two blank sheets would also be equal, so at least one position must have left ink.
  EXPECT_GT(inked, 0) << "some text lies inside the sheet";
  // A sheet without pixels is never written (the sanitizer build sees a stray write).
  TVistrelSheet empty;
  Graphic.DrawText(empty, 0, 0, "abc", 0);
  Graphic.DrawWindowSkin(empty, -4, -4, 40, 40);
  Graphic.DrawCursor(empty, {0, 0, 32, 32}, 1);
}

TEST_F(GR_SystemTest, StretchedAndTiledWallpaper) {
  PrepareSheet(Sheet, Graphic, 168, 72);
  Graphic.WallpaperMode = 0;
  Graphic.DrawWindowSkin(Sheet, 0, 0, 80, 48);
  Graphic.DrawCursor(Sheet, {8, 8, 60, 28}, 0);
  Graphic.WallpaperMode = 1;
  Graphic.DrawWindowSkin(Sheet, 84, 0, 84, 72);
  Graphic.DrawCursor(Sheet, {92, 30, 160, 50}, 1);
  Graphic.DrawSkinFrame(Sheet, 0, 52, 20, 20);
  Graphic.DrawSkinBackground(Sheet, 24, 52, 7, 7);
  EXPECT_TRUE(MatchesGoldenBoard("SystemWallpaper.png", ShowSheet()));

  // A stretched 320-pixel background repeats each column 10 times.
  PrepareSheet(Sheet, Graphic, 320, 32);
  Graphic.WallpaperMode = 0;
  Graphic.DrawSkinBackground(Sheet, 0, 0, 320, 32);
  // The sheet is 32 rows high like the wallpaper, so row 5 matches row 5. Column 25 shows source
  // column 2 here, and column 25 itself when tiled below, where column 40 is back at 8.
  for (int x = 0; x < 320; ++x)
    ASSERT_EQ(Sheet.GetScanLine(5)[x], Graphic.SystemSheet.GetScanLine(5)[x / 10]);
  Graphic.WallpaperMode = 1;
  Graphic.DrawSkinBackground(Sheet, 0, 0, 320, 32);
  for (int x = 0; x < 320; ++x)
    ASSERT_EQ(Sheet.GetScanLine(5)[x], Graphic.SystemSheet.GetScanLine(5)[x % 32]);
}

// A width or a height of 7 alone is enough to draw nothing. The frame takes a size, the cursor the
// edges of a rectangle.
TEST_F(GR_SystemTest, FramesAndCursorsNeedEightPixels) {
  PrepareSheet(Sheet, Graphic, 16, 16);
  Graphic.DrawSkinFrame(Sheet, 0, 0, 7, 16);
  Graphic.DrawSkinFrame(Sheet, 0, 0, 16, 7);
  Graphic.DrawCursor(Sheet, {0, 0, 7, 16}, 0);
  Graphic.DrawCursor(Sheet, {0, 0, 16, 7}, 0);
  EXPECT_EQ(CountNonZero(0, 0, 16, 16), 0);
  Graphic.DrawCursor(Sheet, {0, 0, 8, 8}, 0);
  EXPECT_GT(CountNonZero(0, 0, 8, 8), 0);
}

TEST_F(GR_SystemTest, TimerColonBlinks) {
  // At 60 ticks a second both counters fall in second 59: 3599 is 59 ticks into it, with the
  // colon, and 3550 only 10, without.
  Test.Screen.SetSize(48, 36);
  Graphic.DrawTimer(2, 1, 3599);  // 00:59 with the colon
  Graphic.DrawTimer(2, 19, 3550); // 00:59 without
  EXPECT_TRUE(MatchesGoldenBoard("SystemTimer.png", Test.Screen));
  // A copy of the board, needed because the screen is cleared for the second drawing.
  TVistrelBoard withColon = Test.Screen;
  Test.Screen.Clear();
  // The added ticks are whole seconds, so the place within the second and with it the colon stay
  // the same. Columns 18 to 25 hold just the colon, after two digits of 8 pixels from x = 2.
  Graphic.DrawTimer(2, 1, 3599 + 60 * 60 * 12 + 60 * 3); // 12:03 moves only the digits
  Graphic.DrawTimer(2, 19, 3550);
  for (int x = 18; x < 26; ++x)
    for (int y = 0; y < 36; ++y)
      EXPECT_EQ(Test.Screen.GetScanLine(y)[x], withColon.GetScanLine(y)[x]);
}

TEST_F(GR_SystemTest, GaugesNumbersAndScreenPieces) {
  Test.Screen.SetSize(160, 120);
  int y = 0;
  // Five gauges 16 pixels apart end at row 80, above the numbers at 82 and the small pieces at
  // 100.
  for (int fill : {0, 1, 12, 25, 40}) {
    Graphic.DrawGauge(18, y, fill, fill % 3);
    Graphic.DrawTranslucentGauge(90, y, fill, 0);
    y += 16;
  }
  Graphic.DrawNumber(2, 82, 1234567890);
  Graphic.DrawNumber(90, 82, -42);
  Graphic.DrawNumber(130, 82, 0);
  Graphic.DrawUpArrow(2, 100);
  Graphic.DrawDownArrow(20, 100);
  for (int kind = 0; kind < 4; ++kind) Graphic.DrawIcon(40 + 10 * kind, 100, kind, kind);
  Graphic.DrawShadow(84, 100, 256);
  Graphic.DrawTargetCursor(104, 100, 20);
  Graphic.DrawHeroCursor(122, 100, 40);
  Graphic.DrawHeroCursor(140, 100, 60);
  EXPECT_TRUE(MatchesGoldenBoard("SystemGauges.png", Test.Screen));
  // These draws share one sheet, so a draw that changes its opacity has to put it back or later
  // ones would come out faint.
  EXPECT_EQ(Graphic.SystemSheet.Opacity, 255);
}

TEST_F(GR_SystemTest, FrameOverlayCoversTheScreenSeeThroughAtZero) {
  Test.Screen.SetSize(320, 240);
  Test.Screen.FillRect({0, 0, 320, 240}, 0x00FF00);
  // Read back after the fill, because the board holds 16-bit colours and not the value passed in.
  uint16_t green = Test.Screen.GetScanLine(100)[100];
  Graphic.DrawFrameOverlay();
  EXPECT_EQ(Test.Screen.GetScanLine(100)[100], green);
  EXPECT_NE(Test.Screen.GetScanLine(0)[100], green);
  EXPECT_NE(Test.Screen.GetScanLine(100)[319], green);
}

} // namespace
