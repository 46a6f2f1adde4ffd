// The XYZ codec: "XYZ1", 16-bit width and height, then one zlib stream of the 256-entry palette
// (red, green, blue) and the pixel rows.
#pragma once

#include "platform/PlatformBmp.h"

#include <string>
#include <string_view>

// Reads an XYZ image that starts at the first byte of data into an 8-bit bitmap.
void ReadXyzImage(TPlatformBitmap& bitmap, std::string_view data);
void LoadXyzFile(TPlatformBitmap& bitmap, const std::string& fileName);
// Writes an 8-bit bitmap as an XYZ image.
std::string WriteXyzImage(const TPlatformBitmap& bitmap);
