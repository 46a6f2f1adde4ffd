/*
 * Checks the reading and writing of XYZ images: an 8-byte header followed by one zlib stream with
 * a 768-byte palette and then the pixel rows. Inputs are put together byte by byte, so valid,
 * short and damaged files can be compared with exact pixels or exact error messages. A round trip
 * then ties the writer to the reader.
 */
#include "media/VistrelXyz.h"
#include "media/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

std::string Header(int width, int height) {
  return "XYZ1" + LittleEndian(width, 2) + LittleEndian(height, 2);
}

// Turns the outcome into text, so a file that is wrongly accepted fails the comparison as "no
// error".
std::string ErrorOf(const std::string& xyz) {
  try {
    TPlatformBitmap bitmap;
    ReadXyzImage(bitmap, xyz);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

} // namespace

TEST(VistrelXyz, ReadsPaletteAndRowsFromOneZlibStream) {
  std::string raw(768, '\0');
  raw[0] = 10, raw[1] = 20, raw[2] = 30, raw[767] = 99;
  raw += Bytes({1, 2, 3, 4, 5, 6});
  TPlatformBitmap bitmap;
  ReadXyzImage(bitmap, Header(3, 2) + StoredZlib(raw) + "trailing bytes are ignored");
  EXPECT_EQ(bitmap.Width, 3);
  EXPECT_EQ(bitmap.Height, 2);
  EXPECT_EQ(bitmap.BitsPerPixel, 8);
  EXPECT_EQ(bitmap.PaletteCount, 256);
  EXPECT_EQ(bitmap.Palette[2], 30);
  EXPECT_EQ(bitmap.Palette[767], 99);
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  // A complete stream that yields fewer bytes leaves the rest 0.
  ReadXyzImage(bitmap, Header(3, 2) + StoredZlib(raw.substr(0, 770)));
  // 770 bytes are the 768 of the palette and two pixels. The zeros also show that the pixels of
  // the previous read do not linger in the reused bitmap.
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{1, 2, 0, 0, 0, 0}));

  // Width 0: a palette and no pixels.
  ReadXyzImage(bitmap, Header(0, 7) + StoredZlib(raw.substr(0, 768)));
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Palette[1], 20);
}

TEST(VistrelXyz, WriterAndReaderRoundTrip) {
  TPlatformBitmap bitmap;
  // A width of 300 does not fit one byte, so both bytes of the header field matter.
  bitmap.SetFormat(300, 2, 8);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) bitmap.Pixels[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 768; ++i) bitmap.Palette[i] = static_cast<uint8_t>(255 - i);
  const std::string xyz = WriteXyzImage(bitmap);
  EXPECT_EQ(xyz.substr(0, 8), Header(300, 2));
  TPlatformBitmap back;
  ReadXyzImage(back, xyz);
  EXPECT_EQ(back.Pixels, bitmap.Pixels);
  EXPECT_EQ(back.Palette, bitmap.Palette);

  bitmap.SetFormat(1, 1, 24);
  EXPECT_THROW(WriteXyzImage(bitmap), EInvalidGraphic);
}

TEST(VistrelXyz, BrokenFilesGiveTheirErrors) {
  const std::string raw = std::string(768, '\1') + "ab";
  const std::string good = StoredZlib(raw);
  struct TCase {
    std::string Xyz, Message;
  };
  // The good stream holds 770 bytes, which fits 2x1. The huge size is refused as an invalid image,
  // not as a zlib error. Cutting 5 bytes removes the 4-byte checksum and one byte of data.
  const TCase cases[] = {
      {"XYZ2" + LittleEndian(2, 2) + LittleEndian(1, 2) + good, "Invalid XYZ Image"},
      {Header(65535, 65535) + good, "Invalid XYZ Image"},
      {Header(2, 1) + good.substr(0, good.size() - 5), "Zlib Error"},
      {Header(1, 1) + good, "Zlib Error"}, // more data than 768 + 1 bytes
      {Header(2, 1) + Bytes({0x78, 0x01, 0x07}), "Zlib Error"},
      {Header(2, 1), "Zlib Error"},
      {"XYZ1" + LittleEndian(2, 2), "Stream read error"},
      {"XY", "Stream read error"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.Xyz), c.Message) << c.Message;
}
