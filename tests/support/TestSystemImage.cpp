/*
 * Draws three 8-bit palette images area by area and passes them to a graphic through PNG files.
 * The small helpers paint rectangles, outlined pieces and digits onto a bitmap from MakeBitmap,
 * with index 0 as the see-through ground. TTestSystemGraphic writes the results into its own
 * folder, sets the global GameFolder and loads them by name; PrepareSheet then gives a target
 * sheet the loaded palette.
 */
#include "support/TestSystemImage.h"

#include "data/RuntimeData.h"
#include "media/VistrelPng.h"

namespace {

TPlatformBitmap MakeBitmap(int width, int height) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(width, height, 8);
  bitmap.PaletteCount = 256;
  for (int i = 1; i < 256; ++i) {
    // The channels wrap at 256: entry 5 gets 265, 525 and 835, stored as 9, 13 and 67.
    bitmap.Palette[3 * i] = static_cast<uint8_t>(i * 53);
    bitmap.Palette[3 * i + 1] = static_cast<uint8_t>(i * 97 + 40);
    bitmap.Palette[3 * i + 2] = static_cast<uint8_t>(i * 151 + 80);
  }
  return bitmap;
}

// Nothing is clipped, so the rectangle must lie inside the bitmap.
void Fill(TPlatformBitmap& bitmap, int x, int y, int width, int height, int index) {
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j) bitmap.ScanLine(y + i)[x + j] = static_cast<uint8_t>(index);
}

// An 8x8 piece: an outline of the index around a see-through middle with one dot of index + 1.
void Piece(TPlatformBitmap& bitmap, int x, int y, int index) {
  Fill(bitmap, x, y, 8, 8, index);
  Fill(bitmap, x + 2, y + 2, 4, 4, 0);
  bitmap.ScanLine(y + 3)[x + 3] = static_cast<uint8_t>(index + 1);
}

// Digits of a 3x5 font, one row of three bits each.
const int DigitRows[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                              {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                              {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Each font bit becomes a 2x2 block, so a digit covers 6x10 pixels. Bit 2 is the left column: a
// row of 6 lights the left and middle.
void Digit(TPlatformBitmap& bitmap, int x, int y, int digit, int index) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j)
      if ((DigitRows[digit][i] >> (2 - j)) & 1)
        Fill(bitmap, x + 1 + 2 * j, y + 3 + 2 * i, 2, 2, index);
}

} // namespace

TPlatformBitmap MakeTestSystemImage() {
  TPlatformBitmap bitmap = MakeBitmap(160, 80);
  // Blocks of 4x4 pixels with indices 1 to 64: pixel (5, 9) gets 1 + 1 + 16 = 18.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      bitmap.ScanLine(y)[x] = static_cast<uint8_t>(1 + x / 4 + 8 * (y / 4));
  // Steps of two keep each piece's dot index unique. The middle four pieces are cleared afterwards
  // for the arrows, so these must be drawn first.
  for (int i = 0; i < 16; ++i) Piece(bitmap, 32 + 8 * (i % 4), 8 * (i / 4), 70 + 2 * i);
  // The arrows inside the frame block: triangles on a see-through ground.
  Fill(bitmap, 40, 8, 16, 16, 0);
  // Rows widen around x = 48: i = 2 fills 45 to 50. The upper triangle points up, the lower one
  // down.
  for (int i = 0; i < 6; ++i) {
    Fill(bitmap, 48 - i - 1, 9 + i, 2 * i + 2, 1, 110);
    Fill(bitmap, 48 - i - 1, 22 - i, 2 * i + 2, 1, 111);
  }
  for (int i = 0; i < 16; ++i) {
    Piece(bitmap, 64 + 8 * (i % 4), 8 * (i / 4), 120 + i);
    Piece(bitmap, 96 + 8 * (i % 4), 8 * (i / 4), 140 + i);
  }
  for (int kind = 0; kind < 4; ++kind)
    for (int frame = 0; frame < 4; ++frame) {
      Fill(bitmap, 128 + 8 * frame, 8 * kind, 8, 8, 160 + 4 * kind + frame);
      // The see-through diagonal moves one pixel right each frame and wraps within the cell.
      for (int i = 0; i < 8; ++i)
        bitmap.ScanLine(8 * kind + i)[128 + 8 * frame + (i + frame) % 8] = 0;
    }
  bitmap.ScanLine(32)[0] = 200;
  bitmap.ScanLine(32)[16] = TestShadowIndex;
  for (int d = 0; d < 10; ++d) Digit(bitmap, 32 + 8 * d, 32, d, 202);
  Fill(bitmap, 114, 37, 2, 2, 202);
  Fill(bitmap, 114, 43, 2, 2, 202);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40) bitmap.ScanLine(32 + y)[128 + x] = 203;
      if (x >= 4 && x < 12 && y >= 4 && y < 12) bitmap.ScanLine(32 + y)[144 + x] = 204;
    }
  // Twenty striped cells in two rows of ten: n = 12 lies at (32, 64) with indices 222 and 244.
  for (int n = 0; n < 20; ++n)
    for (int y = 0; y < 16; ++y)
      Fill(bitmap, 16 * (n % 10), 48 + 16 * (n / 10) + y, 16, 1, (y % 2 == 0 ? 210 : 232) + n);
  return bitmap;
}

TPlatformBitmap MakeTestSystem2Image() {
  TPlatformBitmap bitmap = MakeBitmap(80, 96);
  for (int row = 0; row < 2; ++row)
    for (int f = 0; f < 3; ++f) {
      Fill(bitmap, 16 * f + 2, 16 * row + 2, 12, 12, 10 + 4 * row + f);
      Fill(bitmap, 16 * f + 5, 16 * row + 5, 6, 6, 0);
    }
  for (int kind = 0; kind < 3; ++kind)
    for (int column = 0; column < 5; ++column) {
      int y = 32 + 16 * kind;
      Fill(bitmap, 16 * column, y + 4, 16, 8, 30 + 8 * kind + column);
      Fill(bitmap, 16 * column, y + 7, 16, 2, 0);
    }
  for (int d = 0; d < 10; ++d) Digit(bitmap, 8 * d, 80, d, 60 + d);
  return bitmap;
}

TPlatformBitmap MakeTestFrameImage() {
  TPlatformBitmap bitmap = MakeBitmap(320, 240);
  Fill(bitmap, 0, 0, 320, 3, 90);
  Fill(bitmap, 0, 237, 320, 3, 90);
  // The sides are drawn last, so the corners hold 91.
  Fill(bitmap, 0, 0, 3, 240, 91);
  Fill(bitmap, 317, 0, 3, 240, 91);
  return bitmap;
}

TTestSystemGraphic::TTestSystemGraphic() {
  Folder.Write("System/sys.png", WritePngImage(MakeTestSystemImage()));
  Folder.Write("System2/sys2.png", WritePngImage(MakeTestSystem2Image()));
  Folder.Write("Frame/frame.png", WritePngImage(MakeTestFrameImage()));
  GameFolder = Folder.Path();
  Graphic.LoadGraphics("sys", "sys2", "frame");
  Graphic.Screen = &Screen;
}

TTestSystemGraphic::~TTestSystemGraphic() {
  // Leaves GameFolder empty, not at its earlier value, so two of these objects must not overlap in
  // life.
  GameFolder.clear();
}

void PrepareSheet(TVistrelSheet& sheet, const TQorSystemGraphic& graphic, int width, int height) {
  sheet.SetSize(width, height);
  sheet.FillRect(sheet.GetBoundsRect(), 0);
  sheet.Palette = graphic.SystemSheet.Palette;
  sheet.UpdatePalette();
}
