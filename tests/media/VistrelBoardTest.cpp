/*
 * Draws palette sheets onto 16-bit boards and checks the resulting pixels, from clipping and
 * blending to stretched, zoomed, turned and waved blits. The small tests use a palette whose
 * colours can be turned back into indices, so an expected picture is a list of numbers. The larger
 * ones compare a blit with a slow pixel-by-pixel rule, with the same blit on a larger board, or
 * with a sheet that does not keep colours. A draw passes the board's brightness to the sheet, so
 * the rules read the sheet's lookup palette after the draw. Random data comes from fixed seeds, so
 * a failure repeats.
 */
#include "media/VistrelSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Index i looks up as (i, 2i + 1, 31 - i): every channel distinct, so swaps show.
uint16_t Colour(int i) {
  // Five bits of red, six of green, five of blue: Colour(1) is 1, 3, 30, or 0x087E. Valid for i
  // from 0 to 31; none of these gives 0xFFFF, which is free to serve as the background.
  return static_cast<uint16_t>(i << 11 | (2 * i + 1) << 5 | (31 - i));
}

// The pixel list goes row by row and needs at least width * height entries. Only palette entries 0
// to 31 are set.
void MakeSheet(TVistrelSheet& sheet, int width, int height, const std::vector<int>& pixels) {
  sheet.SetSize(width, height);
  for (int i = 0; i < width * height; ++i) sheet.Pixels()[i] = static_cast<uint8_t>(pixels[i]);
  // The channels are shifted up so that the reduction to 16 bits returns them: entry 1 is stored
  // as 8, 12, 240 and comes back as 1, 3, 30.
  for (int i = 0; i < 32; ++i) sheet.SetPaletteEntry(i, i << 3, (2 * i + 1) << 2, (31 - i) << 3);
  // Comes after the entries, as the lookup colours are made from them.
  sheet.UpdatePalette();
}

// A sheet whose pixel (x, y) is index 1 + x + y * width (small sizes only).
void MakeCounting(TVistrelSheet& sheet, int width, int height) {
  // Counting starts at 1 because index 0 is the see-through one on transparent sheets.
  std::vector<int> pixels(width * height);
  for (int i = 0; i < width * height; ++i) pixels[i] = 1 + i;
  MakeSheet(sheet, width, height, pixels);
}

// The board as lookup indices: -1 for the background (0xFFFF), else the index drawn there.
std::vector<int> Indices(const TVistrelBoard& board) {
  std::vector<int> out;
  for (int y = 0; y < board.Height(); ++y)
    for (int x = 0; x < board.Width(); ++x) {
      const uint16_t p = board.GetScanLine(y)[x];
      // Stays -2 for a colour that is neither the background nor in the palette, such as a blended
      // one, so it can match no expected index.
      int found = -2;
      if (p == 0xFFFF) found = -1;
      for (int i = 0; i < 32 && found == -2; ++i)
        if (Colour(i) == p) found = i;
      out.push_back(found);
    }
  return out;
}

// The fill is needed because SetSize leaves pixels of 0, which Indices would report as -2. White
// becomes 0xFFFF, its background value.
void White(TVistrelBoard& board, int width, int height) {
  board.SetSize(width, height);
  board.FillRect({0, 0, width, height}, 0xFFFFFF);
}

} // namespace

TEST(VistrelBoard, SizeStrideAndClear) {
  TVistrelBoard board;
  EXPECT_EQ(board.Stride(), 0);
  board.SetSize(320, 240);
  // The stride is in bytes, 320 pixels of 2 bytes, while the difference of the row pointers in the
  // next check counts pixels.
  EXPECT_EQ(board.Stride(), 640);
  EXPECT_EQ(board.GetScanLine(1) - board.GetScanLine(0), 320);
  // Marks the last pixel, so that the check after the second SetSize shows the kept storage was
  // also cleared.
  board.GetScanLine(239)[319] = 0x1234;
  const uint16_t* bits = board.GetBits();
  board.SetSize(320, 240);
  EXPECT_EQ(board.GetBits(), bits) << "the same size keeps the storage";
  EXPECT_EQ(board.GetScanLine(239)[319], 0);
  board.SetSize(5, 1);
  // A board with a single row reports 0 like one without a size, so the width cannot be worked out
  // from the stride.
  EXPECT_EQ(board.Stride(), 0);
}

TEST(VistrelBoard, FillRectScalesTheColourByBrightnessAndClips) {
  TVistrelBoard board;
  board.SetSize(3, 2);
  // Clipped to the board, this leaves columns 0 and 1 of row 1. The right edge is exclusive, so
  // column 2 stays 0.
  board.FillRect({-5, 1, 2, 9}, 0x3080F8); // red F8, green 80, blue 30
  EXPECT_EQ(board.GetScanLine(0)[0], 0);
  EXPECT_EQ(board.GetScanLine(1)[0], (0xF8 >> 3) << 11 | (0x80 >> 2) << 5 | 0x30 >> 3);
  EXPECT_EQ(board.GetScanLine(1)[2], 0);
  // Up to 100 the channels scale down: 248 * 50 div 100 = 124, 128 becomes 64 and 48 becomes 24.
  // Above 100 they move towards 255 instead.
  board.Brightness = 50;
  board.FillRect({0, 0, 1, 1}, 0x3080F8);
  EXPECT_EQ(board.GetScanLine(0)[0], (124 >> 3) << 11 | (64 >> 2) << 5 | 24 >> 3);
  board.Brightness = 150;
  board.FillRect({0, 0, 1, 1}, 0x3080F8);
  // 248 + 50 * 7 div 100 = 251, 128 + 50 * 127 div 100 = 191, 48 + 50 * 207 div 100 = 151
  EXPECT_EQ(board.GetScanLine(0)[0], (251 >> 3) << 11 | (191 >> 2) << 5 | 151 >> 3);
}

TEST(VistrelBoard, DrawClipsByThePairedRule) {
  TVistrelSheet sheet;
  MakeCounting(sheet, 7, 2);
  TVistrelBoard board;
  White(board, 4, 3);
  // Columns 5 and 6 are the ones left on the board. Pixel (5, 0) is index 1 + 5 = 6, and one row
  // of 7 further down it is 13.
  board.Draw(-5, 1, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), (std::vector<int>{-1, -1, -1, -1, 6, 7, -1, -1, 13, 14, -1, -1}))
      << "column 5 of the sheet lands on board column 0";

  White(board, 4, 3);
  // Cutting the source also moves the target: sheet row 0 is the second row of the rectangle, so
  // it lands on board row 1. Without the paired step it would land on row 0.
  board.Draw(1, 0, sheet, {5, -1, 9, 1}); // reaching outside the sheet right and above
  EXPECT_EQ(Indices(board), (std::vector<int>{-1, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1}));

  White(board, 4, 3);
  const std::vector<int> white = Indices(board);
  // No width, left beyond right, no height, and a start exactly at the sheet's right edge.
  for (TPlatformRect r : {TPlatformRect{2, 0, 2, 2}, TPlatformRect{3, 0, 1, 2},
                          TPlatformRect{0, 0, 7, 0}, TPlatformRect{7, 0, 9, 2}})
    board.Draw(0, 0, sheet, r);
  // The first column past the board; the next draw ends exactly at its left edge. Both only touch
  // the board.
  board.Draw(4, 0, sheet, sheet.GetBoundsRect());
  board.Draw(-7, 0, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), white) << "empty, inverted or outside draws nothing";
}

// The sheet weighs opacity + 1 and the board 256 - opacity, and the sum is divided by 256 and
// truncated, separately for each channel.
TEST(VistrelBoard, OpacityBlendsWithWeightsAddingUpTo257) {
  TVistrelSheet red;
  red.SetSize(1, 1);
  red.SetPaletteEntry(0, 255, 0, 0);
  red.UpdatePalette();
  TVistrelBoard board;
  board.SetSize(1, 1);
  struct TCase {
    int Opacity;
    uint16_t Under, Expected;
  };
  // At opacity 0 the sheet still weighs 1, but (31 + 256 d) div 256 = d, so the board is unchanged
  // even when it is white. At 255 the board's share is at most 63 div 256 = 0, so the result is
  // the sheet's colour.
  const TCase cases[] = {
      {128, 0x001F, 15 << 11 | 15}, // (31 x 129) div 256 red, (31 x 128) div 256 blue
      {255, 0x001F, 0xF800},
      {254, 0x07FF, 30 << 11}, // (255 s + 2 d) div 256: red 30, green 126 div 256, blue 62 div 256
      {0, 0x5555, 0x5555},
      {0, 0xFFFF, 0xFFFF},
      {-7, 0x1234, 0x1234}, // below 0 counts as 0
  };
  for (const TCase& c : cases) {
    // Set again for each case, as a draw blends with whatever the one before it left.
    board.GetBits()[0] = c.Under;
    red.Opacity = c.Opacity;
    board.Draw(0, 0, red, red.GetBoundsRect());
    EXPECT_EQ(board.GetBits()[0], c.Expected) << "opacity " << c.Opacity;
  }
}

TEST(VistrelBoard, ATransparentSheetNeverWritesIndexZero) {
  TVistrelSheet sheet;
  // Half of the pixels are index 0, spread over all rows, so each blit has gaps to leave out.
  MakeSheet(sheet, 4, 4, {0, 1, 0, 2, 3, 0, 4, 0, 0, 5, 0, 6, 7, 0, 8, 0});
  sheet.Transparent = true;
  const TPlatformRect all = sheet.GetBoundsRect();
  const std::vector<std::function<void(TVistrelBoard&)>> blits = {
      [&](TVistrelBoard& b) { b.Draw(2, 2, sheet, all); },
      [&](TVistrelBoard& b) {
        b.StretchDraw({1, 1, 9, 11}, sheet, all);
      },
      [&](TVistrelBoard& b) { b.ZoomDraw(6, 6, sheet, all, 2, 2, 1.7); },
      [&](TVistrelBoard& b) { b.RotateDraw(6, 6, sheet, all, 2, 2, 37, 1.5); },
      [&](TVistrelBoard& b) { b.WaveDraw(6, 6, sheet, all, 2, 2, 2, 4, 9, 1.5); },
  };
  for (size_t i = 0; i < blits.size(); ++i) {
    TVistrelBoard board;
    White(board, 12, 12);
    blits[i](board);
    const std::vector<int> got = Indices(board);
    // Index 0 has a colour of its own in this palette, 0, 1, 31, so one written by mistake is
    // recognised and not taken for background.
    EXPECT_EQ(std::count(got.begin(), got.end(), 0), 0) << "blit " << i;
    // Makes sure that something was drawn; a blit that did nothing would pass the check above.
    EXPECT_GT(std::count_if(got.begin(), got.end(), [](int v) { return v > 0; }), 4) << i;
  }
  // A sheet of nothing but index 0 leaves the board alone, blended or not.
  sheet.FillRect(all, 0);
  // The sheet is still transparent. A blended index 0 would show up as -2, so the comparison with
  // -1 catches it too.
  for (int opacity : {255, 100, 0}) {
    sheet.Opacity = opacity;
    for (size_t i = 0; i < blits.size(); ++i) {
      TVistrelBoard board;
      White(board, 12, 12);
      blits[i](board);
      EXPECT_EQ(Indices(board), std::vector<int>(144, -1)) << "blit " << i << " at " << opacity;
    }
  }
}

TEST(VistrelBoard, StretchRepeatsOrSkipsColumns) {
  TVistrelSheet sheet;
  MakeCounting(sheet, 4, 1);
  TVistrelBoard board;
  White(board, 8, 2);
  // Each of the four columns fills two board columns, and the single row fills both rows.
  board.StretchDraw({0, 0, 8, 2}, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4}));

  MakeCounting(sheet, 8, 1);
  White(board, 4, 1);
  // Board column x takes sheet column 2x, the left one of each pair. Nothing is averaged.
  board.StretchDraw({0, 0, 4, 1}, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), (std::vector<int>{1, 3, 5, 7}));

  // Clipped on the board: the sampling stays that of the whole rectangle.
  MakeCounting(sheet, 4, 1);
  White(board, 5, 1);
  // The target is 8 wide, so board column 0 is its column 3 and takes sheet column 3 * 4 div 8 =
  // 1, index 2. Scaling only the visible part would start with index 1 instead.
  board.StretchDraw({-3, 0, 5, 1}, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), (std::vector<int>{2, 3, 3, 4, 4}));

  // Equal sizes are a plain draw.
  White(board, 5, 1);
  board.StretchDraw({1, 0, 5, 1}, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), (std::vector<int>{-1, 1, 2, 3, 4}));

  White(board, 5, 1);
  // An empty target, an empty source and a target with left beyond right. The last does not mirror
  // the picture, it draws nothing.
  board.StretchDraw({0, 0, 0, 1}, sheet, sheet.GetBoundsRect());
  board.StretchDraw({0, 0, 5, 1}, sheet, {2, 0, 2, 1});
  board.StretchDraw({5, 0, 0, 1}, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(board), std::vector<int>(5, -1));
}

TEST(VistrelBoard, ZoomOneIsAPlainDrawAndZoomTwoDoublesAroundTheCentre) {
  TVistrelSheet sheet;
  MakeCounting(sheet, 4, 2);
  TVistrelBoard zoomed, plain;
  White(zoomed, 10, 6);
  White(plain, 10, 6);
  // Sheet position (2, 1) is placed on board position (5, 3), so the top left corner is at (3, 2),
  // as in the plain draw.
  zoomed.ZoomDraw(5, 3, sheet, sheet.GetBoundsRect(), 2, 1, 1.0);
  plain.Draw(3, 2, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(zoomed), Indices(plain));

  TVistrelSheet wide;
  MakeCounting(wide, 16, 1);
  TVistrelBoard board;
  White(board, 40, 1);
  board.ZoomDraw(20, 0, wide, wide.GetBoundsRect(), 8, 0, 2.0);
  // Height 0 x 2: nothing; so draw a 16 x 2 sheet with half height 1 instead.
  EXPECT_EQ(Indices(board), std::vector<int>(40, -1));
  MakeCounting(wide, 16, 2);
  White(board, 40, 4);
  // Half the width times the zoom is 16, so the picture covers columns 20 - 16 = 4 to 35 and
  // begins on row 2 - 2 = 0.
  board.ZoomDraw(20, 2, wide, wide.GetBoundsRect(), 8, 1, 2.0);
  const std::vector<int> got = Indices(board);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(got[x] != -1, x >= 4 && x <= 35) << "column " << x;
  EXPECT_EQ(got[4], 1);
  EXPECT_EQ(got[5], 1);
  // The last column must come from the sheet's last one, so the sampling may not drift over the 32
  // columns.
  EXPECT_EQ(got[35], 16);
  White(board, 40, 4);
  board.ZoomDraw(20, 2, wide, wide.GetBoundsRect(), 8, 1, 0.0);
  // A negative zoom draws nothing either, and does not turn the picture round.
  board.ZoomDraw(20, 2, wide, wide.GetBoundsRect(), 8, 1, -2.0);
  EXPECT_EQ(Indices(board), std::vector<int>(160, -1));
}

TEST(VistrelBoard, RotateAtAngleZeroIsAPlainDrawAndAQuarterTurnStandsUp) {
  TVistrelSheet sheet;
  MakeCounting(sheet, 4, 2);
  TVistrelBoard rotated, plain;
  White(rotated, 10, 8);
  White(plain, 10, 8);
  rotated.RotateDraw(5, 4, sheet, sheet.GetBoundsRect(), 2, 1, 0, 1.0);
  plain.Draw(3, 3, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(rotated), Indices(plain));

  White(rotated, 10, 10);
  // A full turn is 256 units, so 64 is a quarter.
  rotated.RotateDraw(5, 5, sheet, sheet.GetBoundsRect(), 2, 1, 64, 1.0);
  // The limits start the wrong way round. If nothing were drawn the width below would come out
  // negative and fail.
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  const std::vector<int> got = Indices(rotated);
  for (int i = 0; i < 100; ++i)
    if (got[i] != -1) {
      minX = std::min(minX, i % 10), maxX = std::max(maxX, i % 10);
      minY = std::min(minY, i / 10), maxY = std::max(maxY, i / 10);
    }
  // The corners fall on whole pixels and the box's right edge is exclusive, so one of the two
  // turned columns is left out: the right one, holding the sheet's row 1 from top to bottom.
  EXPECT_EQ(maxX - minX + 1, 1);
  EXPECT_EQ(maxY - minY + 1, 4);
  // The sheet's row 1 holds indices 5 to 8. Reading them downwards from left to right in the sheet
  // shows the sense of the turn; the other way round they would come out as 8 to 5.
  for (int y = minY; y <= maxY; ++y) EXPECT_EQ(got[y * 10 + maxX], 5 + y - minY) << "clockwise";

  White(rotated, 10, 10);
  rotated.RotateDraw(5, 5, sheet, sheet.GetBoundsRect(), 2, 1, 64, 0.0);
  EXPECT_EQ(Indices(rotated), std::vector<int>(100, -1));
}

TEST(VistrelBoard, WaveShiftsRowsByASineOverTheWavelength) {
  TVistrelSheet sheet;
  MakeCounting(sheet, 3, 2);
  TVistrelBoard waved, plain;
  White(waved, 8, 6);
  White(plain, 8, 6);
  // Only the amplitude is 0. The wavelength must be nonzero, or nothing would be drawn at all.
  waved.WaveDraw(4, 3, sheet, sheet.GetBoundsRect(), 1, 1, 0, 32, 0, 1.0);
  plain.Draw(3, 2, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(Indices(waved), Indices(plain)) << "amplitude 0 is the unshifted picture";

  // Two columns, 64 rows: the shift of row j is trunc(4 x Sin256(j x 256 div 32)).
  std::vector<int> columns;
  // Both columns have the same colours in every row, so the place of index 1 gives the shift of a
  // row and nothing else.
  for (int y = 0; y < 64; ++y) columns.insert(columns.end(), {1, 2});
  TVistrelSheet tall;
  MakeSheet(tall, 2, 64, columns);
  TVistrelBoard board;
  White(board, 20, 64);
  // Unshifted, the left column is at 10 - 1 = 9, which is what the search below subtracts.
  board.WaveDraw(10, 32, tall, tall.GetBoundsRect(), 1, 32, 4, 32, 0, 1.0);
  std::vector<int> shifts;
  const std::vector<int> got = Indices(board);
  for (int y = 0; y < 64; ++y) {
    // A row in which index 1 is not found keeps -99, which no shift of at most 4 can equal.
    int at = -99;
    for (int x = 0; x < 20; ++x)
      if (got[y * 20 + x] == 1) at = x - 9;
    shifts.push_back(at);
    // Row 4 is at 32 of 256 units: 4 x 0.707 = 2.83 gives 2. Row 20 gives -2 and not -3, since the
    // cast cuts towards zero.
    EXPECT_EQ(at, static_cast<int>(4 * Sin256(y * 256 / 32))) << "row " << y;
  }
  // The wave repeats after one wavelength of 32 rows. The check after this one rules out a
  // constant shift, which would pass here as well.
  for (int y = 0; y < 32; ++y) EXPECT_EQ(shifts[y], shifts[y + 32]);
  EXPECT_NE(shifts[0], shifts[8]);

  White(board, 20, 64);
  // The row's place in the wave is divided by the wavelength, so 0 must be caught before the
  // division.
  board.WaveDraw(10, 32, tall, tall.GetBoundsRect(), 1, 32, 4, 0, 0, 1.0);
  EXPECT_EQ(Indices(board), std::vector<int>(20 * 64, -1)) << "wavelength 0 draws nothing";
}

TEST(VistrelBoard, SheetsTakeTheBoardsBrightness) {
  TVistrelSheet sheet;
  sheet.SetSize(1, 1);
  sheet.SetPaletteEntry(0, 200, 100, 50);
  sheet.UpdatePalette();
  TVistrelBoard board;
  board.SetSize(1, 1);
  board.Brightness = 50;
  // Dimmed to 100, 50 and 25, the channels become 100 shr 3 = 12, 50 shr 2 = 12 and 25 shr 3 = 3.
  board.Draw(0, 0, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(board.GetBits()[0], 12 << 11 | 12 << 5 | 3);
  // Drawing changes the sheet: it takes over the board's brightness and keeps it after the draw.
  EXPECT_EQ(sheet.Brightness, 50);
  // The full colours come back, so they are worked out from the palette entries and not from the
  // dimmed colours.
  board.Brightness = 100;
  board.Draw(0, 0, sheet, sheet.GetBoundsRect());
  EXPECT_EQ(board.GetBits()[0], 25 << 11 | 25 << 5 | 6);
}

TEST(VistrelBoard, DrawBoardCopiesPixelsUnchanged) {
  TVistrelBoard source, target;
  source.SetSize(3, 2);
  for (int i = 0; i < 6; ++i) source.GetBits()[i] = static_cast<uint16_t>(0x1000 + i);
  target.SetSize(3, 3);
  // Brightness 0 would turn everything black if it were applied here. Copying from board to board
  // must ignore it.
  target.Brightness = 0;
  // Source columns 1 and 2 land on columns 0 and 1 of the last row. The second source row falls
  // below the board.
  target.DrawBoard(-1, 2, source, {0, 0, 3, 2});
  EXPECT_EQ((std::vector<uint16_t>(target.GetBits(), target.GetBits() + 9)),
            (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0x1001, 0x1002, 0}));
}

// Wild rectangles, origins, zooms and angles: nothing is read or written outside (the sanitizer
// build catches any stray access), and the board around a small target stays untouched.
TEST(VistrelBoard, BlitsStayInsideWhateverTheParameters) {
  // Each board blit is drawn onto a board and, shifted by Border, onto one Border pixels larger
  // on every side: the board must come out as the larger one's inside. A blit that writes
  // beside its board (into another row, past its pixels) differs there, also without the
  // sanitizers.
  constexpr int Border = 4;
  // The fixed seed makes the round number in a failure message enough to find the same parameters
  // again.
  std::mt19937 random(12345);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Half of the values are close to the tiny boards, so that many blits really hit them, and a
  // quarter are huge. Two thousand million still leaves room in an int to add Border, though not
  // for every difference of two such values.
  auto wild = [&] {
    switch (any(0, 3)) {
    case 0:
      return any(-40, 40);
    case 1:
      return any(-2000000000, 2000000000);
    default:
      return any(-8, 8);
    }
  };
  // Includes zooms that vanish, explode or are not numbers, where converting a result to an
  // integer unchecked would be undefined.
  const double zooms[] = {0.0, -1.0, 1e-9, 0.01, 0.5, 1.0, 1.5, 3.0, 1e9, NAN, INFINITY};
  TVistrelSheet sheet;
  MakeCounting(sheet, 5, 3);
  TVistrelBoard other;
  other.SetSize(6, 4);
  for (int i = 0; i < 20000; ++i) {
    // Zero is included, so some boards have no rows or no columns.
    const int width = any(0, 9), height = any(0, 9);
    sheet.Transparent = any(0, 1);
    sheet.Opacity = any(0, 1) ? 255 : any(-10, 300);
    const TPlatformRect r{wild(), wild(), wild(), wild()}, d{wild(), wild(), wild(), wild()};
    const double zoom = zooms[any(0, 10)];
    int p[7];
    // Drawn before the blit so that both calls below work with the same values.
    for (int& value : p) value = wild();
    // Every eighth round tries the sheet's own operations. There is nothing to compare, so only a
    // crash or a sanitizer report fails here.
    if (i % 8 == 7) {
      TVistrelSheet target;
      target.SetSize(any(0, 6), any(0, 6));
      target.Draw(p[0], p[1], sheet, r);
      target.FillRect(d, 3);
      (void)target.IsSameArea(r, d);
      (void)target.IsAreaOpaque(r);
      (void)target.IsAreaTransparent(d);
      continue;
    }
    // The shift moves only what is given in board coordinates. Source rectangle, half sizes, angle
    // and zoom stay the same, so the same picture lands Border pixels further in.
    const auto blit = [&](TVistrelBoard& board, int shift) {
      const int x = p[0] + shift, y = p[1] + shift;
      const TPlatformRect shifted{d.Left + shift, d.Top + shift, d.Right + shift, d.Bottom + shift};
      switch (i % 8) {
      case 0:
        board.Draw(x, y, sheet, r);
        break;
      case 1:
        board.StretchDraw(shifted, sheet, r);
        break;
      case 2:
        board.ZoomDraw(x, y, sheet, r, p[2], p[3], zoom);
        break;
      case 3:
        board.RotateDraw(x, y, sheet, r, p[2], p[3], p[4], zoom);
        break;
      case 4:
        board.WaveDraw(x, y, sheet, r, p[2], p[3], p[4], p[5], p[6], zoom);
        break;
      case 5:
        board.DrawBoard(x, y, other, r);
        break;
      default:
        board.FillRect(shifted, 0x123456);
      }
    };
    TVistrelBoard board, framed;
    board.SetSize(width, height);
    // A pixel written beside the small board lands in the border of this one, where it does no
    // harm and is not compared.
    framed.SetSize(width + 2 * Border, height + 2 * Border);
    blit(board, 0);
    blit(framed, Border);
    for (int row = 0; row < height; ++row)
      ASSERT_TRUE(std::equal(board.GetScanLine(row), board.GetScanLine(row) + width,
                             framed.GetScanLine(row + Border) + Border))
          << "blit " << i % 8 << " of round " << i << ", row " << row;
  }
}

namespace {

// The pixel rule spelled out: what one sheet pixel of index i does to the board's d.
uint16_t ExpectedPixel(const TVistrelSheet& sheet, uint8_t i, uint16_t d) {
  // Read after the draw, because LookupPalette holds the brightness of the board the sheet was
  // last drawn on. The index 0 check comes first, so a see-through pixel leaves d alone at any
  // opacity.
  if (sheet.Transparent && i == 0) return d;
  const uint16_t s = sheet.LookupPalette[i];
  if (sheet.Opacity >= 255) return s;
  const int o = std::max(sheet.Opacity, 0);
  // Each channel is masked out, blended and divided before it is shifted back, so no remainder
  // runs into its neighbour. With opacity 150, red 31 over 0 gives 31 * 151 div 256 = 18.
  auto channel = [&](int shift, int mask) {
    return ((s >> shift & mask) * (o + 1) + (d >> shift & mask) * (256 - o)) / 256 << shift;
  };
  return static_cast<uint16_t>(channel(11, 31) | channel(5, 63) | channel(0, 31));
}

// A wide sheet of random indices, a fifth of them 0, with a palette of random colours.
void RandomSheet(TVistrelSheet& sheet, int width, int height, std::mt19937& random) {
  // The size comes first, since it sets up the pixels that are filled next.
  sheet.SetSize(width, height);
  for (int i = 0; i < width * height; ++i)
    sheet.Pixels()[i] = random() % 5 == 0 ? 0 : static_cast<uint8_t>(random());
  for (int i = 0; i < 256; ++i)
    sheet.SetPaletteEntry(i, random() & 255, random() & 255, random() & 255);
  sheet.UpdatePalette();
}

void RandomBoard(TVistrelBoard& board, int width, int height, std::mt19937& random) {
  board.SetSize(width, height);
  for (int i = 0; i < width * height; ++i) board.GetBits()[i] = static_cast<uint16_t>(random());
}

// Draws the sheet at (x, y) and checks every board pixel against the pixel rule.
void ExpectDrawnByThePixelRule(TVistrelSheet& sheet, int x, int y, std::mt19937& random,
                               const std::string& what) {
  TVistrelBoard board;
  RandomBoard(board, 160, 12, random);
  // Blending needs the old colour of each pixel, which the draw overwrites.
  const std::vector<uint16_t> before(board.GetBits(), board.GetBits() + 160 * 12);
  board.Draw(x, y, sheet, sheet.GetBoundsRect());
  // Wrong pixels are counted so that a broken row gives one message instead of hundreds.
  int wrong = 0;
  for (int by = 0; by < 12; ++by)
    for (int bx = 0; bx < 160; ++bx) {
      // Turns the board position back into a sheet position. Outside the sheet the board must have
      // kept its old pixel, so stray writes count as wrong too.
      const int sx = bx - x, sy = by - y;
      const uint16_t under = before[by * 160 + bx];
      const bool inside = sx >= 0 && sx < sheet.Width() && sy >= 0 && sy < sheet.Height();
      const uint16_t expected =
          inside ? ExpectedPixel(sheet, sheet.GetScanLine(sy)[sx], under) : under;
      wrong += board.GetScanLine(by)[bx] != expected;
    }
  EXPECT_EQ(wrong, 0) << what;
}

} // namespace

TEST(VistrelBoard, EveryRowLengthFollowsThePixelRule) {
  // Rows short and long (the long ones go in chunks), every mode, with and without kept colours.
  std::mt19937 random(7);
  // The widths lie on and beside powers of two, where a change between chunks and single pixels
  // would show. The widest sheet ends at column 3 + 150 = 153 of 160, so no row is cut and each
  // length is drawn whole.
  for (bool keep : {false, true})
    for (int width : {1, 7, 8, 16, 31, 32, 65, 150})
      for (bool transparent : {false, true})
        for (int opacity : {255, 254, 160, 96, 1, 0}) {
          TVistrelSheet sheet;
          RandomSheet(sheet, width, 5, random);
          sheet.KeepColours = keep;
          sheet.Transparent = transparent;
          sheet.Opacity = opacity;
          ExpectDrawnByThePixelRule(
              sheet, 3, 4, random,
              "width " + std::to_string(width) + " opacity " + std::to_string(opacity) +
                  (transparent ? " see-through" : "") + (keep ? " kept" : ""));
        }
}

TEST(VistrelBoard, KeptColoursFollowEveryChangeOfTheSheet) {
  std::mt19937 random(11);
  // Transparent, so drawing it onto the tested sheet changes some of its pixels and leaves others.
  TVistrelSheet other;
  RandomSheet(other, 40, 5, random);
  other.Transparent = true;
  TPlatformBitmap bitmap;
  bitmap.SetFormat(40, 5, 8);
  bitmap.PaletteCount = 256;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 40; ++x) bitmap.ScanLine(y)[x] = static_cast<uint8_t>(x * 5 + y);
  // The three channels of 256 entries. The cast wraps, so the values run down from 255 to 0 three
  // times.
  for (int i = 0; i < 3 * 256; ++i)
    bitmap.Palette[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  // Changes to colours and changes to pixels are both listed, as the kept colours depend on both.
  // The last one also gives the sheet another size.
  const std::vector<std::pair<std::string, std::function<void(TVistrelSheet&)>>> changes = {
      {"tone", [](TVistrelSheet& s) { s.ColorControl2.SetTone(150, 40, 100, 0, true); }},
      {"flash", [](TVistrelSheet& s) { s.ColorControl1.SetFlash(31, 0, 9, 20, true); }},
      {"hue", [](TVistrelSheet& s) { s.RotateHue(90); }},
      {"fill",
       [](TVistrelSheet& s) {
         s.FillRect({5, 1, 30, 4}, 77);
       }},
      {"sheet draw", [&](TVistrelSheet& s) { s.Draw(-3, 2, other, other.GetBoundsRect()); }},
      {"mirror", [](TVistrelSheet& s) { s.Mirror(); }},
      {"bitmap", [&](TVistrelSheet& s) { s.LoadFromBitmap(bitmap, 2, 1); }},
      {"clear", [](TVistrelSheet& s) { s.Clear(); }},
      {"size", [](TVistrelSheet& s) { s.SetSize(33, 4); }},
  };
  for (const auto& [name, change] : changes) {
    TVistrelSheet sheet;
    RandomSheet(sheet, 40, 5, random);
    sheet.KeepColours = true;
    // This first draw matters: it makes the sheet build its kept colours. Without it, a change
    // that failed to renew them would go unnoticed.
    ExpectDrawnByThePixelRule(sheet, 0, 0, random, name + ", before");
    change(sheet);
    ExpectDrawnByThePixelRule(sheet, 0, 0, random, name);
  }
  // The board's brightness reaches the kept colours too.
  TVistrelSheet sheet;
  RandomSheet(sheet, 40, 5, random);
  sheet.KeepColours = true;
  TVistrelBoard board;
  board.SetSize(40, 5);
  board.Draw(0, 0, sheet, sheet.GetBoundsRect());
  const std::vector<uint16_t> bright(board.GetBits(), board.GetBits() + 40 * 5);
  board.Brightness = 50;
  // The second draw of an unchanged sheet. The brightness is the only difference, and it alone
  // must renew the kept colours.
  board.Draw(0, 0, sheet, sheet.GetBoundsRect());
  int changed = 0;
  for (int i = 0; i < 40 * 5; ++i) {
    // The lookup palette is already dimmed here, so old kept colours would differ from it.
    EXPECT_EQ(board.GetBits()[i], sheet.LookupPalette[sheet.Pixels()[i]]) << i;
    changed += board.GetBits()[i] != bright[static_cast<size_t>(i)];
  }
  // More than half of the 200 pixels must differ, or the dimming would not have been tested.
  EXPECT_GT(changed, 100);
}

TEST(VistrelBoard, KeptSheetsLeaveOutOnlyTheirBlankRows) {
  // Bands of rows of index 0 above and below, and a blank row inside that still draws around it:
  // plain and turned draws match those of the same sheet without kept colours.
  struct TCase {
    int BlankTop, BlankBottom;
    bool BlankInside;
    // First is the first row with ink, End the one after the last: three blank rows on either side
    // of 12 give 3 and 9. A sheet that is blank throughout has First equal to End, here 12.
    TVistrelSheet::TRowSpan Ink;
  };
  const TCase cases[] = {{0, 0, false, {0, 12}},
                         {5, 0, false, {5, 12}},
                         {0, 4, true, {0, 8}},
                         {3, 3, true, {3, 9}},
                         {12, 0, false, {12, 12}}};
  std::mt19937 random(23);
  for (const TCase& c : cases)
    for (int opacity : {255, 140}) {
      TVistrelSheet kept, plain;
      for (TVistrelSheet* sheet : {&kept, &plain}) {
        // A new generator with the same seed for each sheet, so both get identical pixels and
        // colours.
        std::mt19937 same(5);
        RandomSheet(*sheet, 20, 12, same);
        // With 0 blank rows the rectangle is empty and the fill changes nothing.
        sheet->FillRect({0, 0, 20, c.BlankTop}, 0);
        sheet->FillRect({0, 12 - c.BlankBottom, 20, 12}, 0);
        // Row 6 is blank but has ink above and below it. It stays within the span, which is one
        // range and not a list of rows.
        if (c.BlankInside) sheet->FillRect({0, 6, 20, 7}, 0);
        sheet->Transparent = true;
        sheet->Opacity = opacity;
      }
      // The only difference between the two sheets.
      kept.KeepColours = true;
      const std::string what = "blank " + std::to_string(c.BlankTop) + "/" +
                               std::to_string(c.BlankBottom) + " opacity " +
                               std::to_string(opacity);
      EXPECT_EQ(kept.GetInkRows().First, c.Ink.First) << what;
      EXPECT_EQ(kept.GetInkRows().End, c.Ink.End) << what;
      TVistrelBoard a, b;
      RandomBoard(a, 48, 40, random);
      b.SetSize(48, 40);
      // Both boards start from the same random pixels, since see-through and blended results
      // depend on what lies below.
      std::copy(a.GetBits(), a.GetBits() + 48 * 40, b.GetBits());
      // Two cuts meet here: the source starts at row 1 and the board cuts off the first two rows
      // drawn, so sheet row 3 is the first one visible. Leaving out blank rows must not move the
      // rest.
      a.Draw(3, -2, kept, {0, 1, 20, 12});
      b.Draw(3, -2, plain, {0, 1, 20, 12});
      // The turned pictures are laid over each other on both boards, and one comparison at the end
      // covers them all.
      for (int angle : {0, 19, 64, 150}) {
        a.RotateDraw(24, 20, kept, kept.GetBoundsRect(), 10, 6, angle, 1.5);
        b.RotateDraw(24, 20, plain, plain.GetBoundsRect(), 10, 6, angle, 1.5);
      }
      EXPECT_TRUE(std::equal(a.GetBits(), a.GetBits() + 48 * 40, b.GetBits())) << what;
    }
  // The inked rows follow a change of the pixels.
  TVistrelSheet sheet;
  RandomSheet(sheet, 20, 12, random);
  sheet.KeepColours = true;
  EXPECT_EQ(sheet.GetInkRows().First, 0);
  // Rows 0 to 6 become blank, so the span has to be worked out anew and start at 7.
  sheet.FillRect({0, 0, 20, 7}, 0);
  EXPECT_EQ(sheet.GetInkRows().First, 7);
  // A single pixel, at column 4 of row 2, is enough to bring the start back up, although rows 3 to
  // 6 are still blank.
  sheet.FillRect({4, 2, 5, 3}, 9);
  EXPECT_EQ(sheet.GetInkRows().First, 2);
  EXPECT_EQ(sheet.GetInkRows().End, 12);
}

namespace {

// The turned blit spelled out pixel by pixel: the box from the truncated corners, the 16.16
// position of every box pixel stepped from its row's start, each coordinate taken as an unsigned
// 16-bit cell and used only inside the source rectangle and the sheet, then the pixel rule.
std::vector<uint16_t> TurnedByTheRule(const std::vector<uint16_t>& before, int width, int height,
                                      const TVistrelSheet& sheet, const TPlatformRect& source,
                                      int cx, int cy, int hw, int hh, int angle, double z) {
  std::vector<uint16_t> out = before;
  // Angles count 256 to a turn. The sampling below turns board positions back by the same sine and
  // cosine.
  const double s = Sin256(angle), c = Cos256(angle);
  const double w = source.Right - source.Left, h = source.Bottom - source.Top;
  // Where the source's top left corner lands. For a 20 x 12 sheet at (24, 20) with half sizes 10
  // and 6, angle 0 and zoom 1, this is (14, 14), and the box runs to (34, 26).
  const double x0 = cx - z * (hw * c - hh * s), y0 = cy - z * (hw * s + hh * c);
  const double x1 = x0 + z * w * c, y1 = y0 + z * w * s;
  const double x2 = x0 - z * h * s, y2 = y0 + z * h * c;
  const double x3 = x2 + z * w * c, y3 = y2 + z * w * s;
  // The casts cut towards zero and do not round down: a corner at -0.5 becomes 0. The box depends
  // on this, and so does which edge pixels are drawn.
  const int64_t xs[4] = {int64_t(x0), int64_t(x1), int64_t(x2), int64_t(x3)};
  const int64_t ys[4] = {int64_t(y0), int64_t(y1), int64_t(y2), int64_t(y3)};
  const int64_t left = std::max<int64_t>(*std::min_element(xs, xs + 4), 0);
  const int64_t right = std::min<int64_t>(*std::max_element(xs, xs + 4), width);
  const int64_t top = std::max<int64_t>(*std::min_element(ys, ys + 4), 0);
  const int64_t bottom = std::min<int64_t>(*std::max_element(ys, ys + 4), height);
  // How far the sheet position moves for one board pixel to the right, in 1/65536 of a cell. At
  // zoom 2 and angle 0 this is 32768, half a cell, so each column is used twice.
  const int64_t du = int64_t(c * 65536 / z), dv = int64_t(-s * 65536 / z);
  for (int64_t y = top; y < bottom; ++y) {
    // Worked out in floating point once per row and then stepped in integers. Computing every
    // pixel directly would give slightly different cells, because the truncated step adds up along
    // the row.
    int64_t u = int64_t((((left - cx) * c + (y - cy) * s) / z + hw + source.Left) * 65536.0);
    int64_t v = int64_t((((y - cy) * c - (left - cx) * s) / z + hh + source.Top) * 65536.0);
    for (int64_t x = left; x < right; ++x, u += du, v += dv) {
      // The mask makes a wrapped cell positive: -1 becomes 65535, and 65541 becomes 5.
      const int64_t col = (u >> 16) & 0xFFFF, row = (v >> 16) & 0xFFFF;
      // A source rectangle may reach past the sheet, so both limits count, and a pixel outside
      // either leaves the board as it was.
      if (col < std::max(source.Left, 0) || col >= std::min(source.Right, sheet.Width()) ||
          row < std::max(source.Top, 0) || row >= std::min(source.Bottom, sheet.Height()))
        continue;
      uint16_t& d = out[size_t(y * width + x)];
      d = ExpectedPixel(sheet, sheet.GetScanLine(int(row))[col], d);
    }
  }
  return out;
}

} // namespace

TEST(VistrelBoard, TurnedDrawsFollowTheSamplingRule) {
  // Quarter turns and odd angles, zooms that shrink and grow, boxes across every board edge and
  // one larger than the board, every mode, kept colours with their blank rows, a dimmed board.
  struct TCase {
    const char* Name;
    int X, Y;
    double Zoom;
  };
  const TCase places[] = {{"inside", 24, 20, 1.0},
                          {"over the left edge", 3, 20, 1.0},
                          {"over the right edge", 45, 18, 1.5},
                          {"over the top", 22, 2, 0.75},
                          {"over the bottom", 26, 38, 1.0},
                          {"over every edge", 24, 20, 4.0},
                          {"far outside", -60, 90, 1.0}};
  std::mt19937 random(31);
  // Counts the draws that changed their board. Without it, a rule and a blit that both drew
  // nothing would agree.
  int drawn = 0;
  for (const TCase& place : places)
    for (int angle : {0, 64, 128, 192, 1, 37, 101, 201, 255})
      for (bool keep : {false, true})
        for (bool transparent : {false, true})
          for (int opacity : {255, 150}) {
            TVistrelSheet sheet;
            RandomSheet(sheet, 20, 12, random);
            // Three blank rows above and two below, so the kept sheets have rows to leave out.
            sheet.FillRect({0, 0, 20, 3}, 0);
            sheet.FillRect({0, 10, 20, 12}, 0);
            sheet.KeepColours = keep;
            sheet.Transparent = transparent;
            sheet.Opacity = opacity;
            TVistrelBoard board;
            RandomBoard(board, 48, 40, random);
            // Odd angles are drawn dimmed, even ones at full brightness, which covers both without
            // doubling the number of rounds.
            board.Brightness = angle % 2 ? 60 : 100;
            const std::vector<uint16_t> before(board.GetBits(), board.GetBits() + 48 * 40);
            board.RotateDraw(place.X, place.Y, sheet, sheet.GetBoundsRect(), 10, 6, angle,
                             place.Zoom);
            // Must follow the draw, which puts the board's brightness into the sheet's lookup
            // palette that the rule reads.
            const std::vector<uint16_t> expected =
                TurnedByTheRule(before, 48, 40, sheet, sheet.GetBoundsRect(), place.X, place.Y, 10,
                                6, angle, place.Zoom);
            const std::vector<uint16_t> got(board.GetBits(), board.GetBits() + 48 * 40);
            int wrong = 0;
            for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != expected[i];
            EXPECT_EQ(wrong, 0) << place.Name << ", angle " << angle << ", opacity " << opacity
                                << (transparent ? ", see-through" : "") << (keep ? ", kept" : "");
            // Six places within reach, nine angles and eight modes make the 432 changed boards
            // expected below.
            drawn += got != before;
          }
  // Only the far place leaves every board alone.
  EXPECT_EQ(drawn, (std::size(places) - 1) * 9 * 8);
}

TEST(VistrelBoard, TurnedDrawsOfAPartOfTheSheetFollowTheSamplingRule) {
  // A source rectangle inside the sheet, and ones reaching far past it, whose positions wrap:
  // the cells of wrapped positions are read as unsigned 16-bit values, so past 65535 the sheet's
  // first columns come round again.
  struct TCase {
    const char* Name;
    TPlatformRect Source;
    int X, Y, HalfWidth, HalfHeight, Angle;
    double Zoom;
    // Whether the case is meant to change the board. It is checked against the rule's result, so a
    // case that has stopped reaching the sheet is noticed.
    bool Draws;
  };
  // In the wrapped cases the half width puts source column 65540 at board column 20, and 65540 -
  // 65536 = 4 is a column of the sheet. At zoom 0.0001 one board pixel covers thousands of cells,
  // so the sampled position misses the sheet.
  const TCase cases[] = {
      {"a part", {3, 2, 15, 9}, 20, 16, 6, 3, 45, 1.25, true},
      {"a part, quarter turn", {3, 2, 15, 9}, 20, 16, 6, 3, 64, 1.0, true},
      {"tiny zoom", {0, 0, 20, 12}, 20, 16, 10, 6, 17, 0.0001, false},
      {"far past the sheet", {0, 0, 30000, 12}, 20, 16, 10, 6, 2, 1.0, true},
      {"wrapped", {0, 0, 70000, 12}, 20, 16, 65540, 6, 3, 1.0, true},
      {"wrapped, turned back", {0, 0, 70000, 12}, 20, 16, 65540, 6, 253, 1.0, true},
      {"wrapped, shrunk", {0, 0, 70000, 12}, 20, 16, 65540, 6, 1, 0.5, true},
  };
  std::mt19937 random(37);
  for (const TCase& c : cases)
    for (bool transparent : {false, true}) {
      TVistrelSheet sheet;
      RandomSheet(sheet, 20, 12, random);
      sheet.Transparent = transparent;
      sheet.Opacity = 200;
      TVistrelBoard board;
      RandomBoard(board, 40, 32, random);
      const std::vector<uint16_t> before(board.GetBits(), board.GetBits() + 40 * 32);
      board.RotateDraw(c.X, c.Y, sheet, c.Source, c.HalfWidth, c.HalfHeight, c.Angle, c.Zoom);
      const std::vector<uint16_t> expected = TurnedByTheRule(
          before, 40, 32, sheet, c.Source, c.X, c.Y, c.HalfWidth, c.HalfHeight, c.Angle, c.Zoom);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), board.GetBits())) << c.Name;
      // Compares the rule with the old board, not the blit; the check before it has already tied
      // the two together.
      EXPECT_EQ(expected != before, c.Draws) << c.Name;
    }
}

TEST(VistrelBoard, KeptSquaresAndQuartersDrawAsSheetsWithoutKeptColours) {
  // Squares of 8 and 16 and squares of four 8x8 quarters: inside the board, across every edge
  // and corner of it, and outside it; in every mode and at three brightnesses. A kept sheet must
  // draw them as the same sheet without kept colours does, quarters as four draws.
  struct TPlace {
    int X, Y;
  };
  // For a board of 40 x 30. Some squares begin just past the right or bottom edge, and the ones at
  // -16 end just before the left or top edge when they are 16 wide.
  const TPlace places[] = {{5, 6},   {0, 0},   {24, 14},   {-3, 9},  {27, 9},
                           {11, -5}, {11, 19}, {-6, -7},   {29, 21}, {-16, 4},
                           {40, 4},  {9, 30},  {-16, -16}, {-12, 5}, {35, 25}};
  // Quarters out of order, one from the sheet's blank top rows, and sets crossing its edges.
  using TQuarters = std::array<TPlatformRect, 4>;
  // Pieces that reach past the sheet, such as columns 36 to 44 of 40, lose that part, and the rest
  // must stay in its place.
  const TQuarters quarterSets[] = {
      {{{16, 8, 24, 16}, {0, 16, 8, 24}, {24, 0, 32, 8}, {8, 24, 16, 32}}},
      {{{0, 0, 8, 8}, {8, 0, 16, 8}, {0, 8, 8, 16}, {8, 8, 16, 16}}},
      {{{36, 8, 44, 16}, {16, 8, 24, 16}, {-4, 24, 4, 32}, {8, 28, 16, 36}}},
      // Unequal pieces are placed by the size of the first.
      {{{0, 8, 16, 24}, {16, 8, 24, 16}, {24, 0, 32, 8}, {0, 24, 8, 32}}}};
  std::mt19937 random(31);
  for (bool transparent : {false, true})
    for (int opacity : {255, 128})
      for (int brightness : {100, 60, 170}) {
        TVistrelSheet kept, plain;
        for (TVistrelSheet* sheet : {&kept, &plain}) {
          // Seeded alike, so that the two sheets differ in nothing but the kept colours set below.
          std::mt19937 same(3);
          RandomSheet(*sheet, 40, 32, same);
          sheet->FillRect({0, 0, 40, 3}, 0);
          sheet->Transparent = transparent;
          sheet->Opacity = opacity;
        }
        kept.KeepColours = true;
        for (const TPlace& p : places) {
          const std::string what = "at " + std::to_string(p.X) + "," + std::to_string(p.Y) +
                                   " opacity " + std::to_string(opacity) + " brightness " +
                                   std::to_string(brightness) + (transparent ? " see-through" : "");
          TVistrelBoard a, b;
          RandomBoard(a, 40, 30, random);
          b.SetSize(40, 30);
          std::copy(a.GetBits(), a.GetBits() + 40 * 30, b.GetBits());
          a.Brightness = b.Brightness = brightness;
          // Compares the whole board, so a write outside the square is found as well. The draws
          // pile up on both boards, and each one blends over what the earlier ones left.
          auto same = [&](const std::string& shape) {
            EXPECT_TRUE(std::equal(a.GetBits(), a.GetBits() + 40 * 30, b.GetBits()))
                << shape << " " << what;
          };
          // A square of 8, one of 16 starting in the blank rows, one ending exactly at the sheet's
          // corner, and one reaching past it on two sides.
          for (const TPlatformRect& square :
               {TPlatformRect{8, 16, 16, 24}, TPlatformRect{0, 2, 16, 18},
                TPlatformRect{24, 16, 40, 32}, TPlatformRect{32, 20, 48, 36}}) {
            a.Draw(p.X, p.Y, kept, square);
            b.Draw(p.X, p.Y, plain, square);
            same("square " + std::to_string(square.Left) + "," + std::to_string(square.Top));
          }
          for (const TQuarters& quarters : quarterSets) {
            a.DrawQuarters(p.X, p.Y, kept, quarters);
            // The order is top left, top right, bottom left, bottom right: piece 3 is moved by one
            // width and one height. Both are taken from piece 0, so after a first piece of 16 the
            // second starts 16 to the right even if it is only 8 wide.
            for (size_t i = 0; i < 4; ++i)
              b.Draw(p.X + static_cast<int>(i % 2) * quarters[0].Width(),
                     p.Y + static_cast<int>(i / 2) * quarters[0].Height(), plain, quarters[i]);
            same("quarters from " + std::to_string(quarters[0].Left) + "," +
                 std::to_string(quarters[0].Top));
          }
        }
      }
}
