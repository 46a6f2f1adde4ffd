/*
 * Keeps loaded character images in parallel lists, so one index names a file's name, sheet, mark
 * and look, and draws single cells from them. Acquire hands out the index and marks the entry;
 * ClearMarks followed by fresh Acquire calls tells Purge which entries are still wanted. Purge
 * closes the gaps it makes, so indices obtained before it may name another file afterwards.
 * DrawCharacter sets the sheet's colours and opacity anew on each draw, since all users of an
 * index share one sheet.
 */
#include "graphics/GR_CharSet.h"

#include "data/RuntimeData.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

constexpr int CellWidth = 24;
constexpr int CellHeight = 32;

uint8_t AsciiLower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

} // namespace

bool SameCharSetName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    // A CP932 trail byte can fall in the range of ASCII letters, so folding its case would make
    // two different characters equal. A lead byte that ends the string has no trail and is
    // compared as a single byte.
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(x) != AsciiLower(y)) {
      return false;
    }
  }
  return true;
}

int TQorCharSetGraphic::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameCharSetName(Names[i], name)) return static_cast<int>(i);
  return -1;
}

int TQorCharSetGraphic::Acquire(const std::string& name) {
  const int found = IndexOf(name);
  if (found != -1) {
    Marks[static_cast<size_t>(found)] = 1;
    return found;
  }
  Names.push_back(name);
  Marks.push_back(1);
  // Looks is first brought to the number of entries before this one, so the new look lands on the
  // same index as the new name.
  Looks.resize(Names.size() - 1);
  Looks.emplace_back();
  Sheets.push_back(std::make_unique<TVistrelSheet>());
  TVistrelSheet& sheet = *Sheets.back();
  sheet.SetSize(288, 256);
  const std::string fileName = FindResourceFile(name, "CharSet", ImageExtensions);
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
  try {
    sheet.LoadFromFile(fileName, true);
  } catch (...) {
    sheet.Clear();
    throw;
  }
  return Count() - 1;
}

void TQorCharSetGraphic::ClearMarks() {
  std::fill(Marks.begin(), Marks.end(), 0);
}

// Unmarked entries go only while 20 or more remain: with 22 entries, three of them unmarked near
// the front, all three go and 19 stay.
void TQorCharSetGraphic::Purge() {
  size_t i = 0;
  while (i + 1 < Names.size()) {
    if (Marks[i]) {
      ++i;
    } else if (Names.size() < 20) {
      return;
    } else {
      Names.erase(Names.begin() + static_cast<ptrdiff_t>(i));
      Sheets.erase(Sheets.begin() + static_cast<ptrdiff_t>(i));
      Marks.erase(Marks.begin() + static_cast<ptrdiff_t>(i));
      // The index is not advanced after an erase, because the next entry has moved into its place.
      if (i < Looks.size()) Looks.erase(Looks.begin() + static_cast<ptrdiff_t>(i));
    }
  }
}

// Finished colours pay off once a sheet is drawn in one look many times over, as the people of a
// map are; a look that keeps changing (one character's flash, a fading tone) would have all of
// them made again each time, so such a sheet looks its colours up.
void TQorCharSetGraphic::KeepColoursWhileCalm(int index, int brightness) {
  if (index < 0 || static_cast<size_t>(index) >= Looks.size()) return;
  TVistrelSheet& sheet = *Sheets[static_cast<size_t>(index)];
  TSheetLook& kept = Looks[static_cast<size_t>(index)];
  const TVistrelColorControl &a = sheet.ColorControl1, &b = sheet.ColorControl2;
  const std::array<int, 17> look = {
      a.ToneRed,   a.ToneGreen,     a.ToneBlue,  a.ToneSaturation, a.FlashRed, a.FlashGreen,
      a.FlashBlue, a.FlashStrength, b.ToneRed,   b.ToneGreen,      b.ToneBlue, b.ToneSaturation,
      b.FlashRed,  b.FlashGreen,    b.FlashBlue, b.FlashStrength,  brightness};
  // A changed look restarts the count at 0, so the 257th draw in a row with it is the first to
  // keep colours.
  if (look != kept.Look) {
    kept.Look = look;
    kept.SameDraws = 0;
  } else if (kept.SameDraws < CalmDraws) {
    ++kept.SameDraws;
  }
  sheet.KeepColours = kept.SameDraws >= CalmDraws;
}

TVistrelSheet* TQorCharSetGraphic::GetSheet(int index) {
  return index >= 0 && index < Count() ? Sheets[static_cast<size_t>(index)].get() : nullptr;
}

void TQorCharSetGraphic::DrawCharacter(TVistrelBoard& board, int x, int y, int index, int character,
                                       int direction, int pattern, TBushDepth bush, bool) {
  TVistrelSheet* sheet = GetSheet(index);
  if (!sheet || character < 0 || character > 7 || direction < 0 || direction > 3 || pattern < 0 ||
      pattern > 3 || bush < 0 || bush > 3)
    return;
  // Pattern 3 reuses the middle column, giving the steps 0, 1, 2, 1. Character 5, direction 2,
  // pattern 3 reads from left 72 + 24 = 96 and top 128 + 64 = 192.
  const int left = character % 4 * 72 + (pattern == 3 ? 1 : pattern) * CellWidth;
  const int top = character / 4 * 128 + direction * CellHeight;
  sheet->Transparent = Transparent;
  // The tone must be set before KeepColoursWhileCalm, which compares this colour control with that
  // of the last draw.
  sheet->ColorControl1.SetTone(100, 100, 100, Grey ? 0 : 100, true);
  KeepColoursWhileCalm(index, board.Brightness);
  const int full =
      static_cast<int>(std::clamp<int64_t>(255 - 30 * int64_t{TransparencyLevel}, 0, 255));
  const int half = full / 2;
  // Rows drawn at full opacity; the rest of the cell at half.
  static constexpr int fullRows[4] = {CellHeight, 21, 16, 0};
  const int split = fullRows[bush];
  // Depth 1 draws 21 rows at full and 11 at half opacity; depth 3 skips this part and depth 0 the
  // next one.
  if (split > 0) {
    sheet->Opacity = full;
    board.Draw(x - 12, y - CellHeight, *sheet, {left, top, left + CellWidth, top + split});
  }
  if (split < CellHeight) {
    sheet->Opacity = half;
    board.Draw(x - 12, y - CellHeight + split, *sheet,
               {left, top + split, left + CellWidth, top + CellHeight});
  }
}
