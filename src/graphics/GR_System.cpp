/*
 * Draws the parts of the game's interface: arrows, timer, icons, gauges, cursors, numbers, window
 * skins and text. LoadGraphics fills the sheets that the other methods cut their pieces from. One
 * group of methods draws on Screen and does nothing while it is null; the window, cursor and text
 * methods draw into a sheet given by the caller. The window background and the text store palette
 * indices of SystemSheet rather than colours, so the target sheet has to use the same palette.
 * SystemSheet's opacity is shared by all its pieces, so a method that changes it must put it back.
 */
#include "graphics/GR_System.h"

#include "data/HelperUtils.h"

#include "data/RuntimeData.h"
#include "platform/PlatformFont.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int TextColorCount = 20;

// The four full-width punctuation marks that may end one pixel further right.
bool IsClosingPunctuation(const std::string& piece) {
  return piece.size() == 2 && static_cast<uint8_t>(piece[0]) == 0x81 &&
         static_cast<uint8_t>(piece[1]) >= 0x41 && static_cast<uint8_t>(piece[1]) <= 0x44;
}

// The image file of a resource; a missing one raises.
std::string ResourcePath(const std::string& name, const char* folder) {
  std::string fileName = FindResourceFile(name, folder, ImageExtensions);
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
  return fileName;
}

// An empty name clears the sheet. A missing file raises while the path is looked up, before the
// sheet is touched.
void LoadNamed(TVistrelSheet& sheet, const std::string& name, const char* folder) {
  if (name.empty())
    sheet.Clear();
  else
    sheet.LoadFromFile(ResourcePath(name, folder), true);
}

// The glyph cell of a symbol letter in the 13x4 grid of 12-pixel cells.
TPlatformRect SymbolCell(uint8_t letter) {
  // Capitals take cells 0..25 and small letters 26..51: 'b' is cell 27, at left 12 and top 24. The
  // caller must pass an ASCII letter.
  int index = letter <= 'Z' ? letter - 'A' : 26 + letter - 'a';
  int left = 12 * (index % 13), top = 12 * (index / 13);
  return {left, top, left + 12, top + 12};
}

} // namespace

TQorSystemGraphic::TQorSystemGraphic() {
  SystemSheet.SetSize(160, 80);
  GlyphSheet.SetSize(156, 48);
  GlyphBoard.SetSize(12, 12);
  System2Sheet.SetSize(80, 96);
  GaugeStrip.SetSize(80, 16);
  FrameSheet.SetSize(320, 240);
  // The symbol glyphs come from the program's own resource, so LoadGraphics leaves them alone.
  GlyphSheet.LoadFromResourceName("EXFONT", true);
  System2Sheet.Transparent = true;
  FrameSheet.Transparent = true;
  GaugeStrip.Transparent = true;
  GaugeStrip.Opacity = 96;
}

void TQorSystemGraphic::LoadGraphics(const std::string& systemName, const std::string& system2Name,
                                     const std::string& frameName) {
  LoadNamed(SystemSheet, systemName, "System");
  // System2 is read once for both of its sheets.
  System2Sheet.Clear();
  if (system2Name.empty()) {
    GaugeStrip.Clear();
  } else {
    TPlatformBitmap system2;
    LoadImageFile(system2, ResourcePath(system2Name, "System2"));
    System2Sheet.LoadFromBitmap(system2);
    GaugeStrip.Clear();
    // The strip starts at row 64 of the image, the row DrawGauge uses for kind 2. It has a sheet
    // of its own so that its lower opacity doesn't affect the other System2 pieces.
    GaugeStrip.LoadFromBitmap(system2, 0, 64);
  }
  // An empty frame name keeps the current frame, unlike the two names above, which clear their
  // sheets.
  if (!frameName.empty()) LoadNamed(FrameSheet, frameName, "Frame");
}

uint32_t TQorSystemGraphic::GetBackColor() const {
  // A game without a System image (or one too small) has a black background.
  if (SystemSheet.Width() < 1 || SystemSheet.Height() <= 32) return 0;
  // The background is the colour of the pixel at column 0, row 32, which is why the sheet must
  // have more than 32 rows.
  const TPaletteEntry& entry = SystemSheet.Palette[SystemSheet.GetScanLine(32)[0]];
  // Red goes into the lowest byte, so pure red is 0x0000FF.
  return entry.Red | (entry.Green << 8) | (entry.Blue << 16);
}

void TQorSystemGraphic::SetFont(int choice) {
  // DrawText uses one font for 0 and the other for any other value.
  FontChoice = choice;
}

void TQorSystemGraphic::DrawSystemPiece(int x, int y, int left, int top, int width, int height) {
  if (Screen == nullptr) return;
  // Set at each draw, because the flag belongs to the sheet and not to the piece.
  SystemSheet.Transparent = true;
  Screen->Draw(x, y, SystemSheet, {left, top, left + width, top + height});
}

void TQorSystemGraphic::DrawSystem2Piece(int x, int y, int left, int top, int width, int height) {
  if (Screen == nullptr) return;
  Screen->Draw(x, y, System2Sheet, {left, top, left + width, top + height});
}

void TQorSystemGraphic::DrawUpArrow(int x, int y) {
  DrawSystemPiece(x, y, 40, 8, 16, 8);
}

void TQorSystemGraphic::DrawDownArrow(int x, int y) {
  DrawSystemPiece(x, y, 40, 16, 16, 8);
}

void TQorSystemGraphic::DrawShadow(int x, int y, int strength) {
  // A strength of 1020 or more gives full opacity, and a negative one gives 0.
  SystemSheet.Opacity = std::clamp(strength / 4, 0, 255);
  // The two pieces go to the same place, the second over the first.
  DrawSystemPiece(x, y, 128, 32, 16, 16);
  DrawSystemPiece(x, y, 144, 32, 16, 16);
  SystemSheet.Opacity = 255;
}

// Counts 60 frames to a second: 5430 frames show as 01:30. Negative counts show as 00:00.
void TQorSystemGraphic::DrawTimer(int x, int y, int frames) {
  frames = std::max(frames, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d", frames / 3600, (frames / 60) % 60);
  // The digits start at column 32, and '0' is 48, so 8 * (48 - 44) leads there. Position 2 is left
  // out for the colon below.
  for (int i : {0, 1, 3, 4}) DrawSystemPiece(x + 8 * i, y, 8 * (text[i] - 44), 32, 8, 16);
  // The colon is drawn only in the second half of each second, which makes it blink.
  if (frames % 60 >= 30) DrawSystemPiece(x + 16, y, 112, 32, 8, 16);
}

void TQorSystemGraphic::DrawIcon(int x, int y, int kind, int frame) {
  DrawSystemPiece(x, y, 128 + 8 * frame, 8 * kind, 8, 8);
}

// Draws two 16-pixel ends around a middle stretched to 25 pixels, then the filling over that
// middle. A full gauge of 25 takes its filling from another cell than a partial one; a fill of 0
// or less leaves the gauge empty.
void TQorSystemGraphic::DrawGaugeFrom(TVistrelSheet& sheet, int row, int x, int y, int fill) {
  if (Screen == nullptr) return;
  fill = std::min(fill, 25);
  Screen->Draw(x - 16, y, sheet, {0, row, 16, row + 16});
  Screen->StretchDraw({x, y, x + 25, y + 16}, sheet, {16, row, 32, row + 16});
  Screen->Draw(x + 25, y, sheet, {32, row, 48, row + 16});
  if (fill > 0) {
    int left = fill < 25 ? 48 : 64;
    Screen->StretchDraw({x, y, x + fill, y + 16}, sheet, {left, row, left + 16, row + 16});
  }
}

void TQorSystemGraphic::DrawGauge(int x, int y, int fill, int kind) {
  // Kind 0 starts at row 32, below the two rows of cursors.
  DrawGaugeFrom(System2Sheet, (kind + 2) * 16, x, y, fill);
}

void TQorSystemGraphic::DrawTranslucentGauge(int x, int y, int fill, int) {
  DrawGaugeFrom(GaugeStrip, 0, x, y, fill);
}

void TQorSystemGraphic::DrawCycleFrame(int x, int y, int row, int counter) {
  // Each step lasts 20 counts and the frames run 0, 1, 2, 1: counter 70 is step 3 and shows frame
  // 1. Adding 4 keeps the step in range for a negative counter.
  int k = ((counter / 20) % 4 + 4) % 4;
  int frame = k == 0 ? 0 : k == 2 ? 2 : 1;
  DrawSystem2Piece(x, y, 16 * frame, row, 16, 16);
}

void TQorSystemGraphic::DrawTargetCursor(int x, int y, int counter) {
  DrawCycleFrame(x, y, 0, counter);
}

void TQorSystemGraphic::DrawHeroCursor(int x, int y, int counter) {
  DrawCycleFrame(x, y, 16, counter);
}

// A minus sign is not drawn but keeps its place, so -5 puts the 5 at x + 8.
void TQorSystemGraphic::DrawNumber(int x, int y, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1d", value);
  for (int i = 0; text[i] != 0; ++i)
    if (text[i] >= '0' && text[i] <= '9')
      DrawSystem2Piece(x + 8 * i, y, 8 * (text[i] - '0'), 80, 8, 16);
}

void TQorSystemGraphic::DrawFrameOverlay() {
  if (Screen != nullptr) Screen->Draw(0, 0, FrameSheet, FrameSheet.GetBoundsRect());
}

void TQorSystemGraphic::DrawWindowSkin(TVistrelSheet& sheet, int x, int y, int width, int height) {
  // The background comes first, as it fills the whole rectangle and would cover the frame.
  DrawSkinBackground(sheet, x, y, width, height);
  DrawSkinFrame(sheet, x, y, width, height);
}

// Mode 0 stretches the 32 x 32 background over the window and other modes repeat it. In a window
// 64 wide, column 40 reads source column 20 when stretched and 8 when repeated.
void TQorSystemGraphic::DrawSkinBackground(TVistrelSheet& sheet, int x, int y, int width,
                                           int height) {
  if (width <= 0 || height <= 0) return;
  // Only the columns and rows inside the sheet are written; each column's source is taken once.
  const int firstColumn = std::max(0, -x), endColumn = std::min(width, sheet.Width() - x);
  const int firstRow = std::max(0, -y), endRow = std::min(height, sheet.Height() - y);
  if (firstColumn >= endColumn || firstRow >= endRow) return;
  std::vector<uint8_t> columns(static_cast<size_t>(endColumn - firstColumn));
  for (int j = firstColumn; j < endColumn; ++j)
    columns[static_cast<size_t>(j - firstColumn)] =
        static_cast<uint8_t>(WallpaperMode == 0 ? int64_t{j} * 32 / width : j % 32);
  // A row from the same source row as the one above is a copy of it.
  int previousRow = -1;
  for (int i = firstRow; i < endRow; ++i) {
    const int sourceRow = WallpaperMode == 0 ? static_cast<int>(int64_t{i} * 32 / height) : i % 32;
    uint8_t* target = sheet.GetScanLine(y + i) + x + firstColumn;
    if (sourceRow == previousRow) {
      std::memcpy(target, sheet.GetScanLine(y + i - 1) + x + firstColumn, columns.size());
      continue;
    }
    const uint8_t* source = SystemSheet.GetScanLine(sourceRow);
    for (size_t j = 0; j < columns.size(); ++j) target[j] = source[columns[j]];
    previousRow = sourceRow;
  }
}

void TQorSystemGraphic::DrawSkinFrame(TVistrelSheet& sheet, int x, int y, int width, int height) {
  if (width < 8 || height < 8) return;
  SystemSheet.Transparent = true;
  auto piece = [&](int toX, int toY, int left, int top) {
    sheet.Draw(toX, toY, SystemSheet, {left, top, left + 8, top + 8});
  };
  // The number of pieces between the corners, rounded up so that no gap is left. A width of 20
  // gives one piece at 8..15, and the right corner at 12..19 overlaps it.
  int n = (width + 7) / 8 - 2;
  for (int i = 1; i <= n; ++i) {
    int left = i % 2 == 0 ? 40 : 48;
    piece(x + 8 * i, y, left, 0);
    piece(x + 8 * i, y + height - 8, left, 24);
  }
  int m = (height + 7) / 8 - 2;
  for (int i = 1; i <= m; ++i) {
    int top = i % 2 == 0 ? 8 : 16;
    piece(x, y + 8 * i, 32, top);
    piece(x + width - 8, y + 8 * i, 56, top);
  }
  // The corners come last because they have to cover the ends of the edge pieces that run under
  // them.
  piece(x, y, 32, 0);
  piece(x + width - 8, y, 56, 0);
  piece(x, y + height - 8, 32, 24);
  piece(x + width - 8, y + height - 8, 56, 24);
}

void TQorSystemGraphic::DrawCursor(TVistrelSheet& sheet, const TPlatformRect& rect, int image) {
  const int width = rect.Width(), height = rect.Height();
  if (width < 8 || height < 8) return;
  SystemSheet.Transparent = true;
  // Each cursor image is 32 pixels wide, image 0 at column 64 and image 1 at 96.
  const int base = 64 + 32 * image;
  auto piece = [&](int toX, int toY, int left, int top) {
    sheet.Draw(toX, toY, SystemSheet, {base + left, top, base + left + 8, top + 8});
  };
  auto inner = [](int i) { return i % 2 == 1 ? 16 : 8; };
  const int n = (width + 7) / 8 - 2, m = (height + 7) / 8 - 2;
  // Inside, edges and corners are drawn in this order, since each may reach under the next when
  // the size is no multiple of 8.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) piece(rect.Left + 8 * j, rect.Top + 8 * i, inner(j), inner(i));
  for (int i = 1; i <= n; ++i) {
    piece(rect.Left + 8 * i, rect.Top, inner(i), 0);
    piece(rect.Left + 8 * i, rect.Bottom - 8, inner(i), 24);
  }
  for (int i = 1; i <= m; ++i) {
    piece(rect.Left, rect.Top + 8 * i, 0, inner(i));
    piece(rect.Right - 8, rect.Top + 8 * i, 24, inner(i));
  }
  piece(rect.Left, rect.Top, 0, 0);
  piece(rect.Right - 8, rect.Top, 24, 0);
  piece(rect.Left, rect.Bottom - 8, 0, 24);
  piece(rect.Right - 8, rect.Bottom - 8, 24, 24);
}

void TQorSystemGraphic::DrawText(TVistrelSheet& sheet, int x, int y, const std::string& text,
                                 TTextColor colour) {
  // Any colour number is brought into 0..19: -1 becomes 19, whose texture starts at column 146,
  // row 68.
  colour = ((colour % TextColorCount) + TextColorCount) % TextColorCount;
  const int tx = 16 * (colour % 10) + 2;
  const int ty = 48 + 16 * (colour / 10) + 4;
  // The pixel at column 16, row 32 gives the shadow's index; with index 0 no shadow is drawn.
  const uint8_t shadow = SystemSheet.GetScanLine(32)[16];
  const int width = sheet.Width(), height = sheet.Height();
  auto plot = [&](int px, int py, uint8_t index) {
    if (px >= 0 && px < width && py >= 0 && py < height) sheet.GetScanLine(py)[px] = index;
  };

  int pen = x;
  size_t p = 0;
  while (p < text.size()) {
    const uint8_t first = static_cast<uint8_t>(text[p]);
    // A double-byte character is taken whole; a lead byte at the very end of the text counts as a
    // single byte.
    std::string piece =
        IsLeadByte(first) && p + 1 < text.size() ? text.substr(p, 2) : text.substr(p, 1);
    if (piece[0] == HalfSpace) {
      ++p;
      pen += 3;
      continue;
    }
    // The glyph's set pixels, a row of bits each. Font glyphs come straight from their mask;
    // symbol glyphs are what the glyph board shows of their cell.
    TGlyphMask glyph;
    if (piece == "$" && p + 1 < text.size() && IsAsciiLetter(static_cast<char>(text[p + 1]))) {
      GlyphBoard.Clear();
      GlyphBoard.Draw(0, 0, GlyphSheet, SymbolCell(static_cast<uint8_t>(text[p + 1])));
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
          if (GlyphBoard.GetScanLine(i)[j] != 0) glyph.Rows[i] |= static_cast<uint16_t>(1 << j);
      // A full-width blank stands in for the symbol, so the two bytes of "$A" are passed and the
      // pen moves 12 pixels.
      piece = "\x81\x40";
    } else {
      // Of "$$" the first sign is passed here and the second below, so one '$' is drawn.
      if (piece == "$" && p + 1 < text.size() && text[p + 1] == '$') ++p;
      glyph = GetGlyphMask(FontChoice == 0 ? 0 : 1, piece);
    }

    const int length = static_cast<int>(piece.size());
    // In a sheet 100 wide, a double-byte character must start before column 82 and a single-byte
    // one before 88. A piece that doesn't fit is left out, but the pen still moves on.
    const int limit = width - 6 * length - 6;
    if (pen < limit || (pen == limit && IsClosingPunctuation(piece))) {
      // The glyph and its shadow cover columns pen .. pen + 12 and rows y + 2 .. y + 14.
      const bool inside = pen >= 0 && pen + 13 <= width && y + 2 >= 0 && y + 15 <= height;
      for (int i = 0; i < 12; ++i) {
        const uint8_t* texture = SystemSheet.GetScanLine(ty + i) + tx;
        // Visits the set bits from the lowest up, clearing each in turn: 0110 gives columns 1 and
        // 2.
        for (uint32_t bits = glyph.Rows[i] & 0xFFF; bits != 0; bits &= bits - 1) {
          const int j = std::countr_zero(bits);
          if (inside) {
            // The shadow falls one pixel right and down, into a row not yet drawn. Rows must go
            // from top to bottom, so that the glyph's own pixels cover the shadow of the row
            // above.
            if (shadow > 0) sheet.GetScanLine(y + 3 + i)[pen + j + 1] = shadow;
            sheet.GetScanLine(y + 2 + i)[pen + j] = texture[j];
          } else {
            if (shadow > 0) plot(pen + j + 1, y + 3 + i, shadow);
            plot(pen + j, y + 2 + i, texture[j]);
          }
        }
      }
    }
    p += length;
    pen += 6 * length;
  }
}
