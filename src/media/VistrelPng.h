// The PNG codec: palette and truecolour images of depth 8, not interlaced.
#pragma once

#include "platform/PlatformBmp.h"

#include <string>
#include <string_view>

// Reads a PNG held in memory into the bitmap: colour type 3 into 8 bits, colour type 2 into 24.
void ReadPngImage(TPlatformBitmap& bitmap, std::string_view data);
void LoadPngFile(TPlatformBitmap& bitmap, const std::string& fileName);
// Writes the bitmap as a PNG (8-bit with all 256 palette entries, or 24-bit).
std::string WritePngImage(const TPlatformBitmap& bitmap);
