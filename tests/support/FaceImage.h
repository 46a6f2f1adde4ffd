// A face file drawn in code, for the tests of what shows a face.
#pragma once

#include "media/ImageTestSupport.h"

#include <string>
#include <vector>

// The face file's pixel at (x, y): every column and row differ.
inline int FacePixel(int x, int y) {
  return (x * 7 + y * 13) % 250 + 1;
}

// A 192x192 8-bit face file (four rows of four 48x48 faces) of FacePixel.
inline std::string FaceImage() {
  std::vector<std::vector<int>> rows(192, std::vector<int>(192));
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) rows[y][x] = FacePixel(x, y);
  return imagetest::Bmp8(192, rows, 256, false);
}
