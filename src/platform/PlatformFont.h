// The glyph source of the text renderer: one CP932 character as a 12x12 on/off mask, from the
// 12-pixel bitmap fonts installed with the system, falling back to a scalable font.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Where a glyph came from.
enum TGlyphSource : uint8_t {
  gsNone,        // nothing drawn (an unmapped byte, a control byte, no font has it)
  gsBitmapFace,  // the face's own 12-pixel bitmap font
  gsBitmapExtra, // the Unicode 12-pixel bitmap font
  gsScalable,    // the scalable font rendered monochrome at 12 pixels
};

struct TGlyphMask {
  // Bit j of row i is column j; half-width characters use columns 0..5 only.
  std::array<uint16_t, 12> Rows{};
  TGlyphSource Source = gsNone;

  bool IsSet(int column, int row) const { return (Rows[row] >> column) & 1; }
  bool Empty() const {
    for (uint16_t row : Rows)
      if (row != 0) return false;
    return true;
  }
};

// The mask of one character: a single byte, or a lead byte with its trail byte. Face 0 is the
// gothic face, any other value the serif one. The baseline lies at row 10. Masks are cached;
// main thread only.
const TGlyphMask& GetGlyphMask(int face, const std::string& character);

// Row and cell (1..94 each) of a two-byte CP932 code in JIS X 0208 terms; false for bytes
// outside the lead and trail ranges.
bool Cp932ToJisRowCell(uint8_t lead, uint8_t trail, int& row, int& cell);
