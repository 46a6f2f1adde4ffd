/*
 * Pins down what a paletted 8-bit sheet does with its pixels and colours, by comparing whole
 * results with values worked out by hand. Colour tests store palette entries and set the controls,
 * then read the 16-bit lookup that a rebuild produces from them. Pixel tests lay down a small grid
 * row by row, run one operation and compare the full grid, so a stray write shows as well as a
 * missing one. Loading tests build their images in memory, or take embedded resources, and check
 * size, pixels and palette together, including what is left after a failed load.
 */
#include "media/VistrelSheet.h"
#include "media/VistrelXyz.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Nothing is masked, so red and blue must be 0 to 31 and green 0 to 63, or a channel spills into
// its neighbour. Rgb565(25, 25, 6) is 51200 + 800 + 6 = 52006.
uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// The lookup entry of palette colour (200, 100, 50), i.e. reduced (25, 25, 6), after the sheet's
// controls have been set up by setup.
template <class Setup> uint16_t LookupOf(Setup setup) {
  TVistrelSheet sheet;
  sheet.SetPaletteEntry(7, 200, 100, 50);
  setup(sheet);
  // The setups pass false as the last argument or assign Brightness directly, so the rebuild has
  // to be requested here, after setup, for the lookup to show their effect.
  sheet.UpdatePalette();
  return sheet.LookupPalette[7];
}

// R, G and B are the expected channels on the 565 scale, so full green is 63 while full red or
// blue is 31. Setup is a plain function pointer, which is why the lambdas in the table capture
// nothing.
struct TPaletteCase {
  const char* Name;
  void (*Setup)(TVistrelSheet&);
  int R, G, B;
};

// Worked by hand from the reduced colour (25, 25, 6), luminance (75 + 75 + 6) div 10 = 15.
const TPaletteCase PaletteCases[] = {
    {"neutral", [](TVistrelSheet&) {}, 25, 25, 6},
    {"saturation 0", [](TVistrelSheet& s) { s.ColorControl1.SetTone(100, 100, 100, 0, false); }, 15,
     30, 15},
    {"saturation 50", [](TVistrelSheet& s) { s.ColorControl1.SetTone(100, 100, 100, 50, false); },
     20, 27, 10},
    {"saturation 120", [](TVistrelSheet& s) { s.ColorControl1.SetTone(100, 100, 100, 120, false); },
     29, 23, 2},
    {"saturation 150 clamps",
     [](TVistrelSheet& s) { s.ColorControl1.SetTone(100, 100, 100, 150, false); }, 31, 20, 0},
    {"red tone 150", [](TVistrelSheet& s) { s.ColorControl1.SetTone(150, 100, 100, 100, false); },
     28, 25, 6},
    {"red tone 50", [](TVistrelSheet& s) { s.ColorControl1.SetTone(50, 100, 100, 100, false); }, 12,
     25, 6},
    {"green 200, blue 0",
     [](TVistrelSheet& s) { s.ColorControl1.SetTone(100, 200, 0, 100, false); }, 25, 63, 0},
    {"two controls add up",
     [](TVistrelSheet& s) {
       // Controls combine as offsets from 100: red tone 150 + 80 - 100 = 130, saturation 50 + 80 -
       // 100 = 30. Saturation comes first and gives (18, 28, 12), pulling towards the grey (15,
       // 30, 15). Red tone 130 then moves red 30% of the way from 18 to 31, which is 21.
       s.ColorControl1.SetTone(150, 100, 100, 50, false);
       s.ColorControl2.SetTone(80, 100, 100, 80, false);
     },
     21, 28, 12},
    {"tone sums clamp to 200",
     [](TVistrelSheet& s) {
       // 190 + 190 - 100 = 280 is held to 200. A tone above 100 moves the channel towards its
       // maximum by the excess in percent, so 200 takes red from 25 all the way to 31.
       s.ColorControl1.SetTone(190, 100, 100, 100, false);
       s.ColorControl2.SetTone(190, 100, 100, 100, false);
     },
     31, 25, 6},
    {"flash 16", [](TVistrelSheet& s) { s.ColorControl1.SetFlash(31, 0, 10, 16, false); }, 28, 12,
     8},
    {"flash 32 replaces", [](TVistrelSheet& s) { s.ColorControl1.SetFlash(3, 7, 9, 32, false); }, 3,
     14, 9},
    {"flash of control 2 follows control 1",
     [](TVistrelSheet& s) {
       // Flash strength counts in 32nds, and the five-bit flash green is doubled to six bits.
       // Control 1 at 16 gives (28, 12, 8). Control 2 at 8 keeps 24/32 of that and adds 8/32 of
       // (0, 62, 0): 21, 24, 6. Applied the other way round, the result would differ.
       s.ColorControl1.SetFlash(31, 0, 10, 16, false);
       s.ColorControl2.SetFlash(0, 31, 0, 8, false);
     },
     21, 24, 6},
    {"flash strength above 32 and colour above 31 clamp",
     [](TVistrelSheet& s) { s.ColorControl1.SetFlash(40, 99, -5, 40, false); }, 31, 62, 0},
    {"brightness 0", [](TVistrelSheet& s) { s.Brightness = 0; }, 0, 0, 0},
    {"brightness 50", [](TVistrelSheet& s) { s.Brightness = 50; }, 12, 12, 3},
    {"brightness 150", [](TVistrelSheet& s) { s.Brightness = 150; }, 28, 44, 18},
    {"brightness 200", [](TVistrelSheet& s) { s.Brightness = 200; }, 31, 63, 31},
    {"brightness above 200 clamps", [](TVistrelSheet& s) { s.Brightness = 250; }, 31, 63, 31},
    {"brightness below 0 clamps", [](TVistrelSheet& s) { s.Brightness = -20; }, 0, 0, 0},
    {"brightness 200 after tone and flash",
     [](TVistrelSheet& s) {
       // Tone 0 and a flash towards (5, 5, 5) leave a dark colour, yet the result is full white.
       // That holds because brightness is applied last, and at 200 it takes each channel to its
       // maximum whatever came before.
       s.ColorControl1.SetToneAndFlash(0, 0, 0, 0, 5, 5, 5, 20, false);
       s.Brightness = 200;
     },
     31, 63, 31},
};

} // namespace

TEST(VistrelSheet, LookupPaletteFollowsTheColourPipeline) {
  for (const TPaletteCase& c : PaletteCases)
    EXPECT_EQ(LookupOf(c.Setup), Rgb565(c.R, c.G, c.B)) << c.Name;
}

TEST(VistrelSheet, NeutralLookupReducesTo565) {
  TVistrelSheet sheet;
  sheet.SetPaletteEntry(1, 255, 255, 255);
  // These are the smallest values that survive the reduction: 8 >> 3, 4 >> 2 and 8 >> 3 are each
  // 1, and 0x0800 | 0x0020 | 0x0001 is 0x0821.
  sheet.SetPaletteEntry(2, 8, 4, 8);
  sheet.UpdatePalette();
  EXPECT_EQ(sheet.LookupPalette[1], 0xFFFF);
  EXPECT_EQ(sheet.LookupPalette[2], 0x0821);
  EXPECT_EQ(sheet.LookupPalette[0], 0);
}

TEST(VistrelSheet, ControlSettersRebuildOnlyWhenAskedAndChanged) {
  TVistrelSheet sheet;
  sheet.SetPaletteEntry(1, 200, 100, 50);
  sheet.UpdatePalette();
  const uint16_t neutral = sheet.LookupPalette[1];
  // With false the new red tone is stored but the lookup stays as it was, so several settings can
  // be changed before paying for one rebuild.
  sheet.ColorControl1.SetTone(0, 100, 100, 100, false);
  EXPECT_EQ(sheet.LookupPalette[1], neutral);
  sheet.ColorControl1.SetTone(0, 100, 100, 100, true); // unchanged values: no rebuild either
  EXPECT_EQ(sheet.LookupPalette[1], neutral);
  // Going from saturation 100 to 99 counts as a change, so this call rebuilds. The rebuild also
  // picks up the red tone 0 stored earlier, which is why the red field, the top five bits, drops
  // to 0.
  sheet.ColorControl1.SetTone(0, 100, 100, 99, true);
  EXPECT_EQ(sheet.LookupPalette[1] >> 11, 0);
  sheet.ColorControl1.Reset(true);
  EXPECT_EQ(sheet.LookupPalette[1], neutral);
}

// Degrees may be negative or beyond a full turn: -120 acts as 240 and 480 as 120. For (200, 100,
// 50) the hue is 60 * (100 - 50) / 150 = 20 degrees. Turned by 60 it is 80, where green is the
// largest channel, blue the smallest, and red is 50 + 150 * 40 / 60 = 150. Grey has no hue and
// stays as it is.
TEST(VistrelSheet, RotateHueTurnsPrimaries) {
  struct TCase {
    int Degrees;
    TPaletteEntry From, To;
  };
  const TCase cases[] = {
      {120, {255, 0, 0}, {0, 255, 0}},        {240, {255, 0, 0}, {0, 0, 255}},
      {120, {0, 255, 0}, {0, 0, 255}},        {120, {0, 0, 255}, {255, 0, 0}},
      {-120, {255, 0, 0}, {0, 0, 255}},       {480, {255, 0, 0}, {0, 255, 0}},
      {0, {200, 100, 50}, {200, 100, 50}},    {60, {200, 100, 50}, {150, 200, 50}},
      {90, {128, 128, 128}, {128, 128, 128}}, {-3600, {10, 20, 30}, {10, 20, 30}},
  };
  for (const TCase& c : cases) {
    TVistrelSheet sheet;
    // Entry 0 gets a saturated red, which a rotation would visibly change, to prove that the
    // rotation leaves this entry out.
    sheet.Palette[0] = {255, 0, 0, 0};
    sheet.Palette[1] = c.From;
    sheet.RotateHue(c.Degrees);
    const TPaletteEntry& e = sheet.Palette[1];
    EXPECT_EQ((std::array<int, 3>{e.Red, e.Green, e.Blue}),
              (std::array<int, 3>{c.To.Red, c.To.Green, c.To.Blue}))
        << c.Degrees << " degrees from " << int(c.From.Red) << "," << int(c.From.Green) << ","
        << int(c.From.Blue);
    EXPECT_EQ(sheet.Palette[0].Red, 255) << "entry 0 is kept";
    // No UpdatePalette call comes before this, so RotateHue itself must bring the lookup in line
    // with the turned palette.
    EXPECT_EQ(sheet.LookupPalette[1], Rgb565(e.Red >> 3, e.Green >> 2, e.Blue >> 3));
  }
}

TEST(VistrelSheet, AngleTablesWrapToTheLowByte) {
  // A full turn is 256 steps, so 64 is a quarter turn and 32 is 45 degrees. Any integer angle is
  // accepted: 320 has the low byte 64, and -128 has the low byte 128.
  EXPECT_DOUBLE_EQ(Sin256(64), 1.0);
  EXPECT_DOUBLE_EQ(Cos256(0), 1.0);
  EXPECT_DOUBLE_EQ(Sin256(64 + 256), Sin256(64));
  EXPECT_DOUBLE_EQ(Cos256(-128), Cos256(128));
  EXPECT_NEAR(Sin256(32), std::sqrt(0.5), 1e-12);
}

TEST(VistrelSheet, SizeClearAndFree) {
  TVistrelSheet sheet;
  EXPECT_EQ(sheet.Width(), 0);
  sheet.SetSize(4, 3);
  sheet.GetScanLine(2)[3] = 9;
  sheet.SetPaletteEntry(5, 1, 2, 3);
  sheet.SetSize(4, 3);
  EXPECT_EQ(sheet.GetScanLine(2)[3], 9) << "same size keeps the pixels";
  sheet.SetSize(3, 4);
  // Both sizes hold 12 pixels, and this one has the same offset, 3 * 3 + 2 = 11, as the 9 written
  // at 2 * 4 + 3. Reading 0 shows that a new shape zeroes the pixels even when their number is
  // unchanged.
  EXPECT_EQ(sheet.GetScanLine(3)[2], 0);
  EXPECT_EQ(sheet.Palette[5].Blue, 3) << "the palette stays";
  sheet.GetScanLine(0)[0] = 4;
  sheet.UpdatePalette();
  // Clear zeroes pixels and palette but keeps the dimensions; FreeImage below also drops those to
  // 0.
  sheet.Clear();
  EXPECT_EQ(sheet.GetScanLine(0)[0], 0);
  EXPECT_EQ(sheet.Palette[5].Blue, 0);
  EXPECT_EQ(sheet.LookupPalette[5], 0);
  EXPECT_EQ(sheet.Width(), 3);
  sheet.FreeImage();
  EXPECT_EQ(sheet.Width(), 0);
  EXPECT_EQ(sheet.Height(), 0);
  EXPECT_EQ(sheet.GetBoundsRect(), (TPlatformRect{0, 0, 0, 0}));
}

namespace {

// The values go in row by row, and pixels must hold at least width * height of them. Since SetSize
// keeps old pixels when the size is unchanged, the loop writes each position, zeros included.
void Fill(TVistrelSheet& sheet, int width, int height, const std::vector<int>& pixels) {
  sheet.SetSize(width, height);
  for (int i = 0; i < width * height; ++i) sheet.Pixels()[i] = static_cast<uint8_t>(pixels[i]);
}

std::vector<int> PixelsOf(const TVistrelSheet& sheet) {
  return {sheet.Pixels(), sheet.Pixels() + sheet.Width() * sheet.Height()};
}

} // namespace

TEST(VistrelSheet, MirrorAndAreaTests) {
  TVistrelSheet sheet;
  Fill(sheet, 3, 2, {1, 2, 3, 0, 5, 6});
  sheet.Mirror();
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{3, 2, 1, 6, 5, 0}));

  Fill(sheet, 4, 2, {1, 2, 1, 2, 0, 0, 0, 7});
  EXPECT_TRUE(sheet.IsSameArea({0, 0, 2, 1}, {2, 0, 4, 1}));
  // Row 0 matches, but row 1 compares {0, 0} with {0, 7}. Below, areas of different width are
  // never the same, while areas without height are the same because there is nothing to differ.
  EXPECT_FALSE(sheet.IsSameArea({0, 0, 2, 2}, {2, 0, 4, 2}));
  EXPECT_FALSE(sheet.IsSameArea({0, 0, 2, 1}, {0, 0, 3, 1}));
  EXPECT_TRUE(sheet.IsSameArea({0, 0, 2, 0}, {1, 1, 3, 1}));
  EXPECT_TRUE(sheet.IsAreaTransparent({0, 1, 3, 2}));
  EXPECT_FALSE(sheet.IsAreaTransparent({0, 1, 4, 2}));
  // An inverted rectangle covers no pixels, so none of them can be opaque.
  EXPECT_TRUE(sheet.IsAreaTransparent({2, 2, 1, 1}));
  EXPECT_TRUE(sheet.IsAreaOpaque({0, 0, 4, 1}));
  EXPECT_FALSE(sheet.IsAreaOpaque({0, 0, 4, 2}));
  // Rectangles reaching outside look only at the pixels inside.
  EXPECT_TRUE(sheet.IsAreaTransparent({-100, 1, 3, 900}));
  EXPECT_TRUE(sheet.IsAreaOpaque({-5, -5, 4, 1}));
  // Pixels are still paired by their offset in the two rectangles: (1, 1) holds 0 and its partner
  // (3, 1) holds 7.
  EXPECT_FALSE(sheet.IsSameArea({-1, 0, 3, 2}, {1, 0, 5, 2}));
}

TEST(VistrelSheet, FillRectClipsToTheSheet) {
  TVistrelSheet sheet;
  Fill(sheet, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Right and bottom are exclusive, so the part inside is columns 0 and 1 of rows 1 and 2.
  sheet.FillRect({-2, 1, 2, 99}, 4);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{0, 0, 0, 4, 4, 0, 4, 4, 0}));
  sheet.FillRect({2, 2, 1, 1}, 9); // inverted: nothing
  sheet.FillRect({5, 0, 9, 3}, 9);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{0, 0, 0, 4, 4, 0, 4, 4, 0}));
}

TEST(VistrelSheet, DrawCopiesIndicesClippedAndSkipsZeroOfATransparentSource) {
  TVistrelSheet source, target;
  Fill(source, 3, 2, {1, 0, 3, 4, 5, 0});
  Fill(target, 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
  // Source column 0 falls off the left edge, and columns 1 and 2 land in target columns 0 and 1.
  // The source is not transparent yet, so its zeros overwrite the 9s.
  target.Draw(-1, 1, source, source.GetBoundsRect());
  EXPECT_EQ(PixelsOf(target), (std::vector<int>{9, 9, 9, 0, 3, 9, 5, 0, 9}));
  Fill(target, 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
  source.Transparent = true;
  // Clipping the source must shift the destination too. Column -1 would have gone to target column
  // 1, so source column 0 lands in column 2, and column 1 falls off the right edge.
  target.Draw(1, 0, source, {-1, 0, 2, 5}); // the source rectangle starts outside the sheet
  EXPECT_EQ(PixelsOf(target), (std::vector<int>{9, 9, 1, 9, 9, 4, 9, 9, 9}));
}

// Short rows of a transparent source (a typed character's cell) against the pixel rule: every
// width up to 17, placed inside, against each sheet's last bytes and across the target's edges,
// so both the one-step rows and the others are compared, and nothing beyond a row is touched.
TEST(VistrelSheet, ShortTransparentRowsDrawByThePixelRule) {
  TVistrelSheet source, target;
  source.SetSize(40, 20);
  // Gives values from 0 to 40, with a zero wherever i is a multiple of 5 or 11, so gaps fall at
  // changing places within the short rows.
  for (int i = 0; i < 40 * 20; ++i) source.Pixels()[i] = static_cast<uint8_t>(i * 7 % 5 * (i % 11));
  source.Transparent = true;
  struct TCase {
    int X, Y, Left, Top;
  };
  // Widths grow across the limits: from target column 30, width 14 ends exactly at the last
  // column, 43, and 15 is cut. At X = -4, widths up to 4 draw nothing. At Y = -3, the first three
  // source rows are lost, so heights 1 and 3 draw nothing.
  const TCase cases[] = {{3, 2, 5, 1},     {0, 0, 0, 0},   {30, 25, 24, 6},
                         {28, 28, 26, 10}, {-4, 3, 10, 2}, {25, -3, 0, 15},
                         {35, 10, 30, 0},  {20, 29, 5, 5}, {38, 29, 30, 19}};
  for (const TCase& c : cases)
    for (int width = 1; width <= 17; ++width)
      for (int height : {1, 3, 13}) {
        SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y << " from " << c.Left << "," << c.Top
                                          << " " << width << "x" << height);
        target.SetSize(44, 30);
        // The background runs from 200 to 249, above any source value, so a written pixel cannot
        // be mistaken for an untouched one.
        for (int i = 0; i < 44 * 30; ++i) target.Pixels()[i] = static_cast<uint8_t>(200 + i % 50);
        std::vector<uint8_t> expected(target.Pixels(), target.Pixels() + 44 * 30);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const int sx = c.Left + x, sy = c.Top + y, tx = c.X + x, ty = c.Y + y;
            // The expected image is built one pixel at a time with plain bounds checks,
            // independently of how Draw splits its rows.
            if (sx >= 40 || sy >= 20 || tx < 0 || ty < 0 || tx >= 44 || ty >= 30) continue;
            if (const uint8_t i = source.GetScanLine(sy)[sx]) expected[ty * 44 + tx] = i;
          }
        target.Draw(c.X, c.Y, source, {c.Left, c.Top, c.Left + width, c.Top + height});
        ASSERT_EQ(std::vector<uint8_t>(target.Pixels(), target.Pixels() + 44 * 30), expected);
      }
}

TEST(VistrelSheet, LoadFromBitmapCopiesFromTheOriginAndTakesThePalette) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(3, 2, 8);
  bitmap.Pixels = {1, 2, 3, 4, 5, 6};
  // Palette bytes run red, green, blue per entry, so bytes 3 to 5 are entry 1.
  bitmap.Palette[3] = 200;
  bitmap.Palette[4] = 100;
  bitmap.Palette[5] = 50;
  bitmap.PaletteCount = 2;
  bitmap.Palette[6] = 77; // beyond the bitmap's entries: not taken

  TVistrelSheet sheet;
  sheet.SetPaletteEntry(2, 1, 1, 1);
  sheet.SetSize(2, 2);
  // AutoSize is off, so the sheet stays 2x2 and takes the part of the bitmap starting at column 1,
  // row 0: 2, 3 and 5, 6.
  sheet.LoadFromBitmap(bitmap, 1, 0);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{2, 3, 5, 6}));
  EXPECT_EQ(sheet.Palette[1].Red, 200);
  EXPECT_EQ(sheet.Palette[2].Red, 1);
  EXPECT_EQ(sheet.LookupPalette[1], Rgb565(25, 25, 6));

  sheet.SetSize(2, 2);
  sheet.FillRect(sheet.GetBoundsRect(), 8);
  bitmap.Palette[3] = 8;
  sheet.LoadFromBitmap(bitmap, 5, 5);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{8, 8, 8, 8})) << "no pixels beyond the bitmap";
  EXPECT_EQ(sheet.Palette[1].Red, 8) << "but the palette is taken";

  sheet.AutoSize = true;
  sheet.LoadFromBitmap(bitmap);
  EXPECT_EQ(sheet.Width(), 3);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  bitmap.SetFormat(3, 2, 24);
  try {
    sheet.LoadFromBitmap(bitmap);
    FAIL() << "a 24-bit bitmap was taken";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Inavlid image format");
  }
}

TEST(VistrelSheet, LoadFromFileReadsByTheFirstBytesAndSwallowsErrorsUnlessAsked) {
  TTempFolder temp;
  TPlatformBitmap bitmap;
  bitmap.SetFormat(2, 1, 8);
  bitmap.Pixels = {3, 4};
  bitmap.Palette[9] = 99;
  const std::string xyz = temp.Write("pic.bmp", WriteXyzImage(bitmap)); // named .bmp on purpose

  TVistrelSheet sheet;
  sheet.AutoSize = true;
  sheet.LoadFromFile(xyz, true);
  EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{3, 4}));
  EXPECT_EQ(sheet.Palette[3].Red, 99);

  struct TCase {
    std::string Content, Message;
  };
  // The leading bytes pick the reader, and its message shows which one ran. XYZ2 is not taken for
  // an XYZ image, while a PNG signature with a wrong last byte still reaches the PNG reader. The
  // explicit length 8 keeps the zero bytes that a C string would end at.
  const TCase cases[] = {
      {"XY", "Stream read error"},
      {"XYZ2abcd", "Invalid Bitmap Image."},
      {std::string("XYZ1\0\0\1\0", 8), "Zlib Error"},
      {std::string("\x89PNG\r\n\x1a\x0b", 8), "Invalid PNG Image"},
      {WriteXyzImage([] {
         // A zero-width image is valid for the XYZ reader, which returns a palette without pixels,
         // so the refusal comes from the sheet.
         TPlatformBitmap empty;
         empty.SetFormat(0, 5, 8);
         return empty;
       }()),
       "Invalid Bitmap Image."},
  };
  for (const TCase& c : cases) {
    const std::string path = temp.Write("bad", c.Content);
    // With false the failure shows only in the sheet: it keeps its 2x1 size, but pixels and
    // palette are zeroed, so no old picture remains.
    sheet.LoadFromFile(path, false);
    EXPECT_EQ(PixelsOf(sheet), (std::vector<int>{0, 0})) << "cleared: " << c.Message;
    EXPECT_EQ(sheet.Palette[3].Red, 0);
    try {
      sheet.LoadFromFile(path, true);
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.Message);
    }
  }
  try {
    sheet.LoadFromFile(temp.Path() + "missing.png", true);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EFOpenError&) {}
}

TEST(VistrelSheet, EmbeddedResourcesLoadAtTheirSizes) {
  TVistrelSheet glyphs, logo;
  glyphs.AutoSize = logo.AutoSize = true;
  glyphs.LoadFromResourceName("EXFONT", true);
  EXPECT_EQ(glyphs.Width(), 156);
  EXPECT_EQ(glyphs.Height(), 48);
  EXPECT_FALSE(glyphs.IsAreaTransparent(glyphs.GetBoundsRect()));
  logo.LoadFromXyzResource("LOGO1", true);
  EXPECT_EQ(logo.Width(), 320);
  EXPECT_EQ(logo.Height(), 240);
  EXPECT_THROW(logo.LoadFromXyzResource("NOSUCH", true), Exception);
  // The same missing name without raising leaves a blank sheet, not the logo loaded before.
  logo.LoadFromXyzResource("NOSUCH", false);
  EXPECT_TRUE(logo.IsAreaTransparent(logo.GetBoundsRect()));
}
