/*
 * Turns a CP932 character into a 12-row bit mask by trying installed fonts in order. GetGlyphMask
 * looks in its cache and on a miss calls MakeMask, which checks the bytes, converts the character
 * to the code a font expects and hands it to RenderInto. That takes the opened face from the one
 * shared TFontLibrary and copies the FreeType bitmap into the mask. The library, the cache and the
 * iconv converter are function statics that live between calls.
 */
#include "platform/PlatformFont.h"

#include "platform/PlatformText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <optional>
#include <unordered_map>

namespace {

// The bitmap fonts are opened by their installed paths: the font configuration hides them.
const char* const GothicHalfPath = "/usr/share/fonts/X11/misc/shnm6x12r.pcf.gz";
const char* const GothicFullPath = "/usr/share/fonts/X11/misc/shnmk12.pcf.gz";
const char* const SerifFullPath = "/usr/share/fonts/X11/75dpi/batang12.pcf.gz";
const char* const ExtraHalfPath = "/usr/share/fonts/X11/misc/h12.pcf.gz";
const char* const ExtraFullPath = "/usr/share/fonts/X11/misc/f12.pcf.gz";
const char* const ScalablePath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

constexpr int CellHeight = 12;
constexpr int BaselineRow = 10;

class TFontLibrary {
public:
  TFontLibrary() {
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
  }
  ~TFontLibrary() {
    // Faces go before the library: FT_Done_FreeType also destroys the faces still open, so the
    // reverse order would free them twice.
    for (auto& entry : Faces)
      if (entry.second) FT_Done_Face(entry.second);
    if (Library) FT_Done_FreeType(Library);
  }
  TFontLibrary(const TFontLibrary&) = delete;
  TFontLibrary& operator=(const TFontLibrary&) = delete;

  // The face of a font file, opened once; nullptr when it is not installed.
  FT_Face Face(const char* path) {
    // The map compares pointers, not text, so a caller must pass one of the path constants above
    // and not a rebuilt string. A failed open is stored as nullptr and not tried again.
    auto found = Faces.find(path);
    if (found != Faces.end()) return found->second;
    FT_Face face = nullptr;
    if (Library && FT_New_Face(Library, path, 0, &face) == 0) {
      bool ok = face->num_fixed_sizes > 0 ? FT_Select_Size(face, 0) == 0
                                          : FT_Set_Pixel_Sizes(face, 0, CellHeight) == 0;
      // The JIS and KSC bitmap fonts carry one raw charmap: codes are their own byte pairs.
      if (ok && face->charmap == nullptr && face->num_charmaps > 0)
        ok = FT_Set_Charmap(face, face->charmaps[0]) == 0;
      if (!ok) {
        FT_Done_Face(face);
        face = nullptr;
      }
    }
    Faces.emplace(path, face);
    return face;
  }

private:
  FT_Library Library = nullptr;
  std::unordered_map<const char*, FT_Face> Faces;
};

TFontLibrary& Fonts() {
  static TFontLibrary library;
  return library;
}

// Renders one code of a face into the mask; false when the face lacks it.
bool RenderInto(const char* path, unsigned long code, int cellWidth, TGlyphMask& mask) {
  FT_Face face = Fonts().Face(path);
  if (face == nullptr) return false;
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 is the font's missing-glyph box; refusing it lets MakeMask try the next font. These
  // early returns leave the mask untouched, so the next font starts from a blank one.
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
    return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // bitmap_top counts upward from the baseline: a value of 9 puts the first bitmap line at row 1.
  // Parts outside the cell are cut off.
  const int top = BaselineRow - slot->bitmap_top;
  const int left = slot->bitmap_left;
  for (int i = 0; i < static_cast<int>(bitmap.rows); ++i) {
    int row = top + i;
    if (row < 0 || row >= CellHeight) continue;
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(i) * bitmap.pitch;
    for (int j = 0; j < static_cast<int>(bitmap.width); ++j) {
      int column = left + j;
      if (column < 0 || column >= cellWidth) continue;
      // FreeType packs monochrome pixels from the high bit down, the mask from the low bit up:
      // pixel 9 is bit 0x40 of byte 1 and, with left 0, becomes 1 << 9.
      bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[j / 8] & (0x80 >> (j % 8))) != 0
                                                         : line[j] != 0;
      if (set) mask.Rows[row] |= static_cast<uint16_t>(1u << column);
    }
  }
  return true;
}

// The single code point of a UTF-8 text of one character.
std::optional<unsigned long> SingleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  unsigned long code = bytes[0];
  size_t length = 1;
  if (code >= 0xF0) {
    code &= 0x07;
    length = 4;
  } else if (code >= 0xE0) {
    code &= 0x0F;
    length = 3;
  } else if (code >= 0xC0) {
    code &= 0x1F;
    length = 2;
  }
  // The lead byte fixes the length, so a longer or shorter text is refused. E3 81 82 gives 3, then
  // 0xC1, then 0x3042.
  if (utf8.size() != length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (bytes[i] & 0x3F);
  return code;
}

// The KS X 1001 code (row and cell bytes 0x21..0x7E) of a UTF-8 character.
std::optional<unsigned long> Utf8ToKsx1001(const std::string& utf8) {
  static iconv_t converter = iconv_open("EUC-KR", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // The converter is kept between calls, so its state is reset in case the last conversion failed
  // midway.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  unsigned char out[8];
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  // Exactly one two-byte character must come out; clearing the high bits turns EUC-KR B0 A1 into
  // 0x3021.
  if (sizeof out - outLeft != 2 || out[0] < 0xA1 || out[1] < 0xA1) return std::nullopt;
  return (static_cast<unsigned long>(out[0] & 0x7F) << 8) | (out[1] & 0x7F);
}

TGlyphMask MakeMask(int face, const std::string& character) {
  TGlyphMask mask;
  const auto* bytes = reinterpret_cast<const unsigned char*>(character.data());
  bool full = character.size() == 2;
  if (character.size() == 1) {
    uint8_t byte = bytes[0];
    if (!((byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF))) return mask;
  } else if (!full || !IsLeadByte(bytes[0])) {
    return mask;
  }
  std::optional<std::string> utf8 = Cp932ToUtf8Strict(character);
  if (!utf8) return mask;
  int cellWidth = full ? 12 : 6;

  bool drawn = false;
  if (face == 0) {
    // The full-width gothic font is indexed by JIS code: row 4, cell 2 becomes 0x2422.
    int row = 0, cell = 0;
    if (!full)
      drawn = RenderInto(GothicHalfPath, bytes[0], cellWidth, mask);
    else if (Cp932ToJisRowCell(bytes[0], bytes[1], row, cell))
      drawn = RenderInto(GothicFullPath, ((row + 0x20) << 8) | (cell + 0x20), cellWidth, mask);
  } else if (full) {
    if (auto code = Utf8ToKsx1001(*utf8)) drawn = RenderInto(SerifFullPath, *code, cellWidth, mask);
  }
  if (drawn) {
    mask.Source = gsBitmapFace;
    return mask;
  }
  std::optional<unsigned long> codePoint = SingleCodePoint(*utf8);
  if (!codePoint) return mask;
  if (RenderInto(full ? ExtraFullPath : ExtraHalfPath, *codePoint, cellWidth, mask))
    mask.Source = gsBitmapExtra;
  else if (RenderInto(ScalablePath, *codePoint, cellWidth, mask))
    mask.Source = gsScalable;
  return mask;
}

} // namespace

bool Cp932ToJisRowCell(uint8_t lead, uint8_t trail, int& row, int& cell) {
  if (!IsLeadByte(lead) || lead > 0xFC || trail < 0x40 || trail == 0x7F || trail > 0xFC)
    return false;
  // The lead ranges join without a gap: 0x9F gives 30 and 0xE0 gives 31. One lead byte spans two
  // rows, and trails from 0x9F belong to the second: 82 A0 gives first 1, row 4, cell 2.
  int first = lead >= 0xE0 ? lead - 0xC1 : lead - 0x81;
  row = first * 2 + 1;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9F + 1;
  } else {
    // Trail 0x7F is not used, so the later ones move down by one: 0x7E is cell 63 and 0x80 is cell
    // 64.
    cell = trail - 0x40 + 1 - (trail > 0x7F ? 1 : 0);
  }
  return true;
}

const TGlyphMask& GetGlyphMask(int face, const std::string& character) {
  static const TGlyphMask none;
  if (character.empty() || character.size() > 2) return none;
  // Face, length and bytes have separate bits, so a single byte cannot collide with a pair: face 0
  // with 82 A0 gives 0x000282A0.
  uint32_t key = (face == 0 ? 0u : 1u) << 24 | static_cast<uint32_t>(character.size()) << 16;
  for (size_t i = 0; i < character.size(); ++i)
    key |= static_cast<uint32_t>(static_cast<uint8_t>(character[i])) << (8 * (1 - i));
  static std::unordered_map<uint32_t, TGlyphMask> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  // Blank results are cached as well. References stay valid as the map grows, since unordered_map
  // does not move its elements.
  return cache.emplace(key, MakeMask(face, character)).first->second;
}
