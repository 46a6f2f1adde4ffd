// The dump function is compiled in here: the tool's own program is built elsewhere.
#include "molven-data/ImageDump.h"

#include "media/ImageTestSupport.h"
#include "media/VistrelPng.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace imagetest;

namespace {

// Runs the dump with standard output and error captured.
int Dump(const std::string& path, std::ostringstream& out, std::ostringstream& err) {
  // Both streams are global and `rdbuf` returns the buffer it replaces, so the old ones are put
  // back before returning; otherwise later output would go into the caller's `out` and `err` after
  // they are destroyed.
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
  const int status = DumpImageFile(path);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return status;
}

} // namespace

TEST(ImageDump, KnowsImagesByTheirFirstBytes) {
  EXPECT_TRUE(IsImageFile("\x89PNG\r\n"));
  EXPECT_TRUE(IsImageFile("XYZ1...."));
  EXPECT_TRUE(IsImageFile("BM"));
  // The leading 0x0b is 11, the length of the name after it: a length-prefixed header must not
  // pass as an image.
  EXPECT_FALSE(IsImageFile("\x0bQorDataBase"));
  EXPECT_FALSE(IsImageFile("B"));
}

TEST(ImageDump, PrintsSizePaletteAndPixelsAsJson) {
  TTempFolder temp;
  TPlatformBitmap bitmap;
  bitmap.SetFormat(2, 2, 8);
  bitmap.Pixels = {0x01, 0xAB, 0x00, 0xFF};
  bitmap.Palette[0] = 0x12;
  bitmap.Palette[767] = 0xEF;
  const std::string path = temp.Write("p.png", WritePngImage(bitmap));
  std::ostringstream out, err;
  EXPECT_EQ(Dump(path, out, err), 0);
  // An 8-bit palette has 256 entries of 3 bytes, 768 bytes or 1536 hex digits. With only the first
  // and last byte set, that is 2 + 1532 + 2 digits, so a shifted or cut palette fails.
  const std::string palette = "12" + std::string(1532, '0') + "ef";
  EXPECT_EQ(out.str(), "{\"kind\": \"image\", \"width\": 2, \"height\": 2, \"palette\": \"" +
                           palette + "\", \"pixels\": \"01ab00ff\"}\n");
  EXPECT_EQ(err.str(), "");
}

TEST(ImageDump, ReadsBmpRowsTopDown) {
  TTempFolder temp;
  const std::string path = temp.Write("b.bmp", Bmp8(3, {{1, 2, 3}, {4, 5, 6}}, 7, false));
  std::ostringstream out, err;
  EXPECT_EQ(Dump(path, out, err), 0);
  EXPECT_NE(out.str().find("\"width\": 3, \"height\": 2"), std::string::npos);
  // BMP pads each 3-byte row to 4 bytes; the closing quote right after six values shows that no
  // padding reaches the output.
  EXPECT_NE(out.str().find("\"pixels\": \"010203040506\""), std::string::npos);
}

TEST(ImageDump, ReportsTheEnginesErrorAndAnswersOne) {
  TTempFolder temp;
  TPlatformBitmap colour;
  colour.SetFormat(1, 1, 24);
  struct TCase {
    std::string Path, Message;
  };
  const TCase cases[] = {
      {temp.Write("c.png", WritePngImage(colour)), "Inavlid image format\n"},
      {temp.Write("x.xyz", "XYZ1"), "Stream read error\n"},
      {temp.Path() + "none.png", "Cannot open file \"" + temp.Path() + "none.png\".\n"},
  };
  for (const TCase& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(Dump(c.Path, out, err), 1);
    // Standard output must stay empty on failure, so a caller never receives half a JSON object.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.Path + ": " + c.Message);
  }
}
