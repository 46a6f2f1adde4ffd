// An 8-bit picture whose 256 palette entries are all different colours (three bits of red,
// three of green, two of blue), so a drawn board pixel tells which index was drawn.
#pragma once

#include "platform/PlatformBmp.h"

#include <cstdint>

// The pixels are all index 0, for the caller to paint.
inline TPlatformBitmap ColourSheet(int width, int height) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(width, height, 8);
  bitmap.PaletteCount = 256;
  for (int i = 0; i < 256; ++i) {
    bitmap.Palette[3 * i] = static_cast<uint8_t>((i & 7) << 5);
    bitmap.Palette[3 * i + 1] = static_cast<uint8_t>((i >> 3 & 7) << 5);
    bitmap.Palette[3 * i + 2] = static_cast<uint8_t>((i >> 6 & 3) << 6);
  }
  return bitmap;
}
