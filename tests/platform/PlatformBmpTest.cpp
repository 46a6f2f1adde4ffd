/*
 * Feeds BMP files built in memory to the reader and checks pixels, palettes and error messages.
 * The reader turns bytes into a bitmap, and a sheet then loads that bitmap; the two refuse
 * different things, so some tests stop after the first step. The last test compares the reader
 * with ImageMagick on real files and is skipped without it.
 */
#include "media/ImageTestSupport.h"
#include "media/VistrelSheet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// The values are palette indexes up to 6, so seven entries just suffice. Three pixels per row also
// force a padding byte, as BMP rows fill multiples of four bytes.
const std::vector<std::vector<int>> Rows = {{1, 2, 3}, {4, 5, 6}};

// Reading and loading share one try block, so the result is the message of whichever step refused
// the file.
std::string ErrorOf(const std::string& bmp) {
  try {
    TVistrelSheet sheet;
    sheet.AutoSize = true;
    TPlatformBitmap bitmap = ReadBmpImage(bmp);
    sheet.LoadFromBitmap(bitmap);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

// A BMP header for another depth, with a short pixel area.
std::string OtherDepth(int depth, int compression = 0) {
  std::string out = "BM" + LittleEndian(70, 4) + LittleEndian(0, 4) + LittleEndian(54, 4);
  out += LittleEndian(40, 4) + LittleEndian(2, 4) + LittleEndian(2, 4) + LittleEndian(1, 2) +
         LittleEndian(depth, 2) + LittleEndian(compression, 4) + std::string(20, '\0');
  return out + std::string(16, '\0');
}

} // namespace

TEST(PlatformBmp, ReadsEightBitFilesEitherWayUp) {
  // The pixels must come out top row first and without padding, whichever way the file stores its
  // rows.
  for (bool topDown : {false, true}) {
    const TPlatformBitmap bitmap = ReadBmpImage(Bmp8(3, Rows, 7, topDown));
    EXPECT_EQ(bitmap.Width, 3);
    EXPECT_EQ(bitmap.Height, 2);
    EXPECT_EQ(bitmap.BitsPerPixel, 8);
    EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << topDown;
    EXPECT_EQ(bitmap.PaletteCount, 7);
    // The palette is flat, three bytes per entry, so entry 5 starts at 15.
    EXPECT_EQ((std::vector<int>{bitmap.Palette[15], bitmap.Palette[16], bitmap.Palette[17]}),
              (std::vector<int>{5, 10, 250}))
        << "entry 5 as red, green, blue";
  }
}

TEST(PlatformBmp, ShortPaletteKeepsTheSheetsOtherEntries) {
  TVistrelSheet sheet;
  sheet.SetSize(3, 2);
  sheet.SetPaletteEntry(200, 1, 2, 3);
  sheet.LoadFromBitmap(ReadBmpImage(Bmp8(3, Rows, 16, false)));
  EXPECT_EQ(sheet.Palette[15].Green, 30);
  EXPECT_EQ(sheet.Palette[200].Blue, 3);
}

TEST(PlatformBmp, PixelsBeyondThePaletteReadAsBlackEntries) {
  // Four entries; the pixels use entries up to 6.
  TVistrelSheet sheet;
  sheet.SetSize(3, 2);
  // Entry 5 is used by a pixel but lies beyond the file's four entries, so loading must overwrite
  // it with black. Entry 200 is unused and must survive.
  sheet.SetPaletteEntry(5, 1, 2, 3);
  sheet.SetPaletteEntry(200, 1, 2, 3);
  const TPlatformBitmap bitmap = ReadBmpImage(Bmp8(3, Rows, 4, false));
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bitmap.PaletteCount, 7);
  EXPECT_EQ((std::vector<int>{bitmap.Palette[9], bitmap.Palette[10], bitmap.Palette[11]}),
            (std::vector<int>{3, 6, 252}))
      << "entry 3 is the file's own";
  for (int i = 12; i < 21; ++i) EXPECT_EQ(bitmap.Palette[i], 0) << "entries 4 to 6 are black";
  sheet.LoadFromBitmap(bitmap);
  EXPECT_EQ(sheet.Palette[5].Red + sheet.Palette[5].Green + sheet.Palette[5].Blue, 0);
  EXPECT_EQ(sheet.Palette[200].Blue, 3) << "entries no pixel uses are left alone";
}

TEST(PlatformBmp, ReadsRunLengthEncodedFiles) {
  // Bottom-up: row 1 (bottom) first. Encoded runs, an absolute run, end of line, end of bitmap.
  std::string bmp = Bmp8(4, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 8, false);
  // 3,7 and 1,2 give 7 7 7 2 for the bottom row; 0,0 ends the line; 0,4 announces four literal
  // pixels, 1 2 3 4; 0,1 ends the bitmap.
  const std::string rle = Bytes({3, 7, 1, 2, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1});
  // Keeps both headers and the eight palette entries of four bytes, and puts the runs in place of
  // the plain pixels.
  bmp = bmp.substr(0, 14 + 40 + 32) + rle;
  bmp.replace(30, 4, LittleEndian(1, 4)); // BI_RLE8
  // The size field at offset 34 must match the new data, whose length no longer follows from width
  // and height.
  bmp.replace(34, 4, LittleEndian(static_cast<uint32_t>(rle.size()), 4));
  const TPlatformBitmap bitmap = ReadBmpImage(bmp);
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 7, 7, 7, 2}));
  // The same runs with a palette of two entries.
  std::string shortPalette = Bmp8(4, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 2, false).substr(0, 14 + 40 + 8);
  shortPalette += rle;
  shortPalette.replace(30, 4, LittleEndian(1, 4));
  shortPalette.replace(34, 4, LittleEndian(static_cast<uint32_t>(rle.size()), 4));
  const TPlatformBitmap widened = ReadBmpImage(shortPalette);
  EXPECT_EQ(widened.Pixels, bitmap.Pixels);
  // The highest index in the runs is 7, so the palette grows from two entries to eight, the added
  // ones black.
  EXPECT_EQ(widened.PaletteCount, 8);
  EXPECT_EQ(widened.Palette[3 * 7], 0);
}

TEST(PlatformBmp, OtherDepthsAreRefusedBySheets) {
  for (int depth : {1, 4, 16, 24, 32}) {
    // The reader itself accepts these depths; it is the sheet that refuses them.
    EXPECT_EQ(ReadBmpImage(OtherDepth(depth)).BitsPerPixel, depth);
    EXPECT_EQ(ErrorOf(OtherDepth(depth)), "Inavlid image format") << depth;
  }
  struct TCase {
    std::string Bmp, Message;
  };
  // In turn: a bare signature, a wrong one, a file cut inside its palette (headers and palette
  // need 54 + 28 = 82 bytes), an unfitting compression, a width of zero, and a size of 10^10
  // pixels, which does not fit 32 bits.
  const TCase cases[] = {
      {"BM", "Invalid Bitmap Image."},
      {"XX" + Bmp8(3, Rows, 7, false).substr(2), "Invalid Bitmap Image."},
      {Bmp8(3, Rows, 7, false).substr(0, 80), "Invalid Bitmap Image."},
      {OtherDepth(8, 3), "Invalid Bitmap Image."},
      {Bmp8(3, Rows, 7, false).replace(18, 4, LittleEndian(0, 4)), "Invalid Bitmap Image."},
      {Bmp8(3, Rows, 7, false).replace(18, 8, LittleEndian(100000, 4) + LittleEndian(100000, 4)),
       "Invalid Bitmap Image."},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.Bmp), c.Message);
}

TEST(PlatformBmp, FilesWrittenByImageMagickDecodeAsItReadsThem) {
  if (!HaveImageMagick()) GTEST_SKIP() << "no ImageMagick";
  TTempFolder temp;
  std::string ppm = "P6\n29 13\n255\n";
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 29; ++x) {
      // Gives at most 70 colours, so reducing to 256 loses nothing and the pixels can be compared
      // exactly. Blocks three pixels wide give the RLE file runs to encode.
      const int i = (x / 3 + y / 2 * 10) % 70;
      ppm += Bytes({255 - i * 3, i * 2 + 40, (i * 53) & 255});
    }
  const std::string source = temp.Write("source.ppm", ppm);
  for (const char* compression : {"None", "RLE"}) {
    const std::string bmp = temp.Path() + compression + ".bmp";
    ASSERT_EQ(std::system(("convert '" + source + "' -colors 256 -type Palette -compress " +
                           compression + " 'BMP3:" + bmp + "'")
                              .c_str()),
              0);
    TPlatformBitmap bitmap;
    LoadImageFile(bitmap, bmp);
    ASSERT_EQ(bitmap.BitsPerPixel, 8) << compression;
    EXPECT_EQ(bitmap.Width, 29);
    EXPECT_TRUE(PaletteRgb(bitmap) == ImageMagickRgb(bmp)) << compression;
    // The last 29 * 13 * 3 bytes of the PPM are its pixels. This check against the source does not
    // depend on ImageMagick's reading of the BMP.
    EXPECT_TRUE(PaletteRgb(bitmap) == ppm.substr(ppm.size() - 29 * 13 * 3)) << compression;
  }
}
