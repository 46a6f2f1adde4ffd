/*
 * Compares test results with stored files and reports the outcome as a gtest assertion. Boards are
 * first widened to 24-bit bitmaps and shots are loaded from PNG, then both go through one bitmap
 * comparison. In update mode the result is written first and the normal comparison still follows,
 * so a write that failed does not pass unnoticed.
 */
#include "support/Golden.h"

#include "media/VistrelPng.h"
#include "platform/PlatformFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool UpdateGolden() {
  const char* value = std::getenv("MOLVEN_UPDATE_GOLDEN");
  // Any value other than exactly "1", such as "true", leaves the golden files alone.
  return value != nullptr && std::string(value) == "1";
}

void WriteFile(const std::string& path, const std::string& data) {
  // Binary here and in ReadFile, so line ends are compared as they are on every platform.
  std::ofstream out(path, std::ios::binary);
  out << data;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

uint8_t Widen5(unsigned value) {
  // The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 + 7
  // = 255, 16 gives 128 + 4 = 132 and 0 stays 0.
  return static_cast<uint8_t>((value << 3) | (value >> 2));
}
uint8_t Widen6(unsigned value) {
  // The same for six bits: 63 gives 252 + 3 = 255 and 32 gives 128 + 2 = 130.
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

TPlatformBitmap BoardToBitmap(const TVistrelBoard& board) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(board.Width(), board.Height(), 24);
  for (int y = 0; y < board.Height(); ++y) {
    const uint16_t* source = board.GetScanLine(y);
    uint8_t* target = bitmap.ScanLine(y);
    for (int x = 0; x < board.Width(); ++x) {
      uint16_t pixel = source[x];
      // The bitmap stores blue, green, red, and blue is the low five bits of the pixel: 0xF800,
      // pure red, becomes 0, 0, 255.
      target[3 * x] = Widen5(pixel & 31);
      target[3 * x + 1] = Widen6((pixel >> 5) & 63);
      target[3 * x + 2] = Widen5(pixel >> 11);
    }
  }
  return bitmap;
}

} // namespace

std::string GoldenPath(const std::string& name) {
  return std::string(MOLVEN_SOURCE_DIR) + "/tests/golden/" + name;
}

::testing::AssertionResult MatchesGoldenText(const std::string& name, const std::string& text) {
  std::string path = GoldenPath(name);
  if (UpdateGolden()) WriteFile(path, text);
  // Outside update mode a missing file is a failure; it is not created.
  if (!FileExists(path)) return ::testing::AssertionFailure() << "no golden file " << path;
  if (ReadFile(path) != text)
    return ::testing::AssertionFailure() << name << " differs; the result is:\n" << text;
  return ::testing::AssertionSuccess();
}

namespace {

::testing::AssertionResult MatchesGoldenBitmap(const std::string& name,
                                               const TPlatformBitmap& actual) {
  std::string path = GoldenPath(name);
  // The PNG just written is read back below, so an update also checks the trip through the encoder
  // and decoder.
  if (UpdateGolden()) WriteFile(path, WritePngImage(actual));
  if (!FileExists(path)) return ::testing::AssertionFailure() << "no golden file " << path;
  TPlatformBitmap expected;
  LoadPngFile(expected, path);
  // The sizes are settled first because the loop reads both bitmaps by the result's width and
  // height.
  if (expected.Width != actual.Width || expected.Height != actual.Height)
    return ::testing::AssertionFailure()
           << name << ": golden is " << expected.Width << "x" << expected.Height << ", result is "
           << actual.Width << "x" << actual.Height;
  for (int y = 0; y < actual.Height; ++y)
    for (int x = 0; x < actual.Width; ++x)
      for (int c = 0; c < 3; ++c)
        if (expected.ScanLine(y)[3 * x + c] != actual.ScanLine(y)[3 * x + c]) {
          // The first differing channel, going row by row, ends the comparison; the whole result
          // is kept in the build folder under the golden file's name for viewing.
          WriteFile(std::string(MOLVEN_BINARY_DIR) + "/" + name, WritePngImage(actual));
          return ::testing::AssertionFailure()
                 << name << " differs first at (" << x << ", " << y << "); the result is in "
                 << MOLVEN_BINARY_DIR << "/" << name;
        }
  return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult MatchesGoldenBoard(const std::string& name, const TVistrelBoard& board) {
  return MatchesGoldenBitmap(name, BoardToBitmap(board));
}

::testing::AssertionResult MatchesGoldenShot(const std::string& name, const std::string& shotPath) {
  TPlatformBitmap shot;
  try {
    LoadPngFile(shot, shotPath);
  } catch (const Exception& e) {
    return ::testing::AssertionFailure() << shotPath << ": " << e.Message;
  }
  return MatchesGoldenBitmap(name, shot);
}
