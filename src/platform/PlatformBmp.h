// The platform's bitmap: the container the image readers fill and the sheets copy from, and the
// reader of Windows BMP files.
#pragma once

#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The most pixel bytes a bitmap read from a file may hold, so a small file cannot make a huge one.
inline constexpr int64_t MaxBitmapBytes = int64_t(64) << 20;

// A picture that cannot be read or has the wrong kind.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

struct TPlatformBitmap {
  int Width = 0;
  int Height = 0;
  // 8: indexed, one byte per pixel; 24: blue, green, red per pixel. Any other depth holds no
  // pixels (the sheets refuse it).
  int BitsPerPixel = 8;
  // Red, green, blue of each entry; only the first PaletteCount entries are the bitmap's.
  std::array<uint8_t, 768> Palette{};
  int PaletteCount = 0;
  // Rows top-down, RowBytes() each, no padding.
  std::vector<uint8_t> Pixels;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  size_t RowBytes() const { return static_cast<size_t>(Width) * (BitsPerPixel == 24 ? 3 : 1); }
  uint8_t* ScanLine(int row) { return Pixels.data() + row * RowBytes(); }
  const uint8_t* ScanLine(int row) const { return Pixels.data() + row * RowBytes(); }
  // Sets size and depth; the pixels become 0 (none for a depth other than 8 or 24).
  void SetFormat(int width, int height, int bitsPerPixel);
};

// Reads a BMP file held in memory. 8-bit files, uncompressed or RLE8, with rows either way up
// and palettes of up to 256 entries, give their pixels (entries that pixels use beyond the
// file's palette are black and counted in PaletteCount); files of any other depth give a bitmap
// of that depth without pixels. A file that is not a readable BMP raises EInvalidGraphic.
TPlatformBitmap ReadBmpImage(std::string_view data);
