/*
 * Recognizes image files by their leading bytes and prints one as JSON. Whichever decoder runs,
 * the picture ends up in one TVistrelSheet, and palette and pixels are read back from that.
 * Printing starts only after loading has succeeded and both hex strings are complete, so a failed
 * load leaves standard output empty.
 */
#include "ImageDump.h"
#include "MolvenData.h"

#include "media/VistrelPng.h"
#include "media/VistrelSheet.h"
#include "media/VistrelXyz.h"
#include "platform/PlatformFiles.h"

#include <iostream>

namespace {

// High nibble first, always two digits, so 0x0A becomes "0a" and offsets in the hex stay fixed.
void AppendHex(std::string& text, uint8_t byte) {
  static const char digits[] = "0123456789abcdef";
  text += digits[byte >> 4];
  text += digits[byte & 15];
}

} // namespace

bool IsImageFile(const std::string& bytes) {
  // compare clips to the bytes present, so an empty or very short file simply does not match.
  return bytes.compare(0, 4, "\x89PNG") == 0 || bytes.compare(0, 4, "XYZ1") == 0 ||
         bytes.compare(0, 2, "BM") == 0;
}

int DumpImageFile(const std::string& path) {
  TVistrelSheet sheet;
  sheet.AutoSize = true;
  try {
    std::string bytes = ReadWholeFile(path);
    if (IsImageFile(bytes)) {
      sheet.LoadFromFile(path, true);
    } else {
      // No signature of ours: the decoder of the file's extension says what it expected.
      TPlatformBitmap bitmap;
      if (LowerExtension(path) == ".png")
        ReadPngImage(bitmap, bytes);
      else if (LowerExtension(path) == ".xyz")
        ReadXyzImage(bitmap, bytes);
      else
        bitmap = ReadBmpImage(bytes);
      sheet.LoadFromBitmap(bitmap);
    }
  } catch (const Exception& e) {
    std::cerr << path << ": " << e.Message << "\n";
    return 1;
  }
  std::string palette, pixels;
  for (const TPaletteEntry& entry : sheet.Palette)
    for (uint8_t channel : {entry.Red, entry.Green, entry.Blue}) AppendHex(palette, channel);
  // One byte per pixel, so each row adds twice the width in digits.
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) AppendHex(pixels, sheet.GetScanLine(y)[x]);
  std::cout << "{\"kind\": \"image\", \"width\": " << sheet.Width()
            << ", \"height\": " << sheet.Height() << ", \"palette\": \"" << palette
            << "\", \"pixels\": \"" << pixels << "\"}\n";
  return 0;
}
