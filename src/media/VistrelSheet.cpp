#include "media/VistrelSheet.h"

#include "Resources.h"
#include "media/VistrelPng.h"
#include "media/VistrelXyz.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace {

const char* const InvalidImageFormatText = "Inavlid image format";

struct TAngleTables {
  std::array<double, 256> Sin, Cos;
  TAngleTables() {
    for (int i = 0; i < 256; ++i) {
      Sin[i] = std::sin(i * std::numbers::pi / 128);
      Cos[i] = std::cos(i * std::numbers::pi / 128);
    }
  }
};
const TAngleTables AngleTables;

// Rectangle sizes in 64 bits: callers' rectangles may span more than an int holds.
int64_t RectWidth(const TPlatformRect& r) {
  return int64_t(r.Right) - r.Left;
}
int64_t RectHeight(const TPlatformRect& r) {
  return int64_t(r.Bottom) - r.Top;
}

// a * b div c, the quotient truncated toward zero, without overflow in the product (c not 0).
// Scaled positions truncate, where the platform's MulDiv rounds.
int64_t MulDivTruncated(int64_t a, int64_t b, int64_t c) {
  constexpr int64_t small = int64_t(1) << 31;
  if (a > -small && a < small && b > -small && b < small) return a * b / c;
  return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

// One axis of the paired clipping rule: clips position p (moving its partner along) to 0..limit.
void ClipPaired(int64_t& p, int64_t& partner, int64_t& length, int64_t limit) {
  if (p < 0) {
    length += p;
    partner -= p;
    p = 0;
  }
  if (p + length > limit) length = limit - p;
}

// The paired rule on both axes of a copy of sourceRect, from a source of the given size, to
// (x, y) of a target of the given size. Empty (a size of 0 or less) when nothing is left.
struct TPairedClip {
  int64_t SourceX, SourceY, X, Y, Width, Height;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};
TPairedClip ClipPairs(const TPlatformRect& sourceRect, int x, int y, int sourceWidth,
                      int sourceHeight, int targetWidth, int targetHeight) {
  TPairedClip c{sourceRect.Left,       sourceRect.Top,        x, y,
                RectWidth(sourceRect), RectHeight(sourceRect)};
  ClipPaired(c.SourceX, c.X, c.Width, sourceWidth);
  ClipPaired(c.SourceY, c.Y, c.Height, sourceHeight);
  ClipPaired(c.X, c.SourceX, c.Width, targetWidth);
  ClipPaired(c.Y, c.SourceY, c.Height, targetHeight);
  return c;
}

// One axis of the scaled rule: clips p with length n to 0..limit while the partner position q
// and partner length m follow proportionally. False when nothing is left to draw.
bool ClipScaled(int64_t& p, int64_t& n, int64_t& q, int64_t& m, int64_t limit) {
  if (n <= 0 || m <= 0) return false;
  if (p < 0) {
    int64_t old = n;
    n += p;
    if (n <= 0) return false;
    m = MulDivTruncated(m, n, old);
    q -= MulDivTruncated(m, p, n);
    p = 0;
  }
  if (p + n > limit) {
    if (limit - p <= 0) return false;
    m = std::max<int64_t>(MulDivTruncated(m, limit - p, n), 1);
    n = limit - p;
  }
  return m > 0;
}

} // namespace

double Sin256(int angle) {
  return AngleTables.Sin[angle & 255];
}
double Cos256(int angle) {
  return AngleTables.Cos[angle & 255];
}

// --- TVistrelColorControl ---

void TVistrelColorControl::Reset(bool rebuild) {
  ToneRed = ToneGreen = ToneBlue = ToneSaturation = 100;
  FlashRed = FlashGreen = FlashBlue = FlashStrength = 0;
  if (rebuild && Owner) Owner->UpdatePalette();
}

void TVistrelColorControl::SetTone(int red, int green, int blue, int saturation, bool rebuild) {
  SetToneAndFlash(red, green, blue, saturation, FlashRed, FlashGreen, FlashBlue, FlashStrength,
                  rebuild);
}

void TVistrelColorControl::SetFlash(int red, int green, int blue, int strength, bool rebuild) {
  SetToneAndFlash(ToneRed, ToneGreen, ToneBlue, ToneSaturation, red, green, blue, strength,
                  rebuild);
}

void TVistrelColorControl::SetToneAndFlash(int toneRed, int toneGreen, int toneBlue,
                                           int toneSaturation, int flashRed, int flashGreen,
                                           int flashBlue, int flashStrength, bool rebuild) {
  if (toneRed == ToneRed && toneGreen == ToneGreen && toneBlue == ToneBlue &&
      toneSaturation == ToneSaturation && flashRed == FlashRed && flashGreen == FlashGreen &&
      flashBlue == FlashBlue && flashStrength == FlashStrength)
    return;
  ToneRed = toneRed;
  ToneGreen = toneGreen;
  ToneBlue = toneBlue;
  ToneSaturation = toneSaturation;
  FlashRed = flashRed;
  FlashGreen = flashGreen;
  FlashBlue = flashBlue;
  FlashStrength = flashStrength;
  if (rebuild && Owner) Owner->UpdatePalette();
}

// --- TVistrelSheet ---

namespace {

// The colours of n indices (defined with the board's row plots).
void LookUpColours(const uint16_t* lookup, uint16_t* to, const uint8_t* from, int64_t n);

// The indices of a transparent source over a target: whole rows at once, without branches.
void SelectNonZero(uint8_t* __restrict to, const uint8_t* __restrict from, int64_t n) {
  for (int64_t i = 0; i < n; ++i) to[i] = from[i] ? from[i] : to[i];
}

// The same for a row of at most 16 whose 16 bytes from either start lie inside both sheets (a
// typed character's cell): one vector step, the lanes past the row left as they were.
void SelectNonZeroShort(uint8_t* to, const uint8_t* from, int64_t n) {
  using TBytes = uint8_t __attribute__((vector_size(16)));
  static constexpr TBytes lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  TBytes source, target;
  std::memcpy(&source, from, sizeof source);
  std::memcpy(&target, to, sizeof target);
  const TBytes count = static_cast<uint8_t>(n) - TBytes{};
  const TBytes shown = reinterpret_cast<TBytes>((lanes < count) & (source != TBytes{}));
  target = (source & shown) | (target & ~shown);
  std::memcpy(to, &target, sizeof target);
}

} // namespace

void TVistrelSheet::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == SheetWidth && height == SheetHeight) return;
  PixelData.clear();
  PixelData.shrink_to_fit();
  SheetWidth = width;
  SheetHeight = height;
  PixelData.assign(static_cast<size_t>(width) * height, 0);
  Changed();
}

void TVistrelSheet::Clear() {
  std::fill(PixelData.begin(), PixelData.end(), uint8_t(0));
  Palette.fill({});
  LookupPalette.fill(0);
  Changed();
}

void TVistrelSheet::FreeImage() {
  PixelData.clear();
  PixelData.shrink_to_fit();
  SheetWidth = SheetHeight = 0;
  Changed();
}

void TVistrelSheet::SetPaletteEntry(int index, int red, int green, int blue) {
  Palette[index & 255] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                          static_cast<uint8_t>(blue), 0};
}

void TVistrelSheet::UpdatePalette() {
  const TVistrelColorControl& c1 = ColorControl1;
  const TVistrelColorControl& c2 = ColorControl2;
  auto tone = [](int a, int b) { return Clamp(a + b - 100, 0, 200); };
  const int tr = tone(c1.ToneRed, c2.ToneRed), tg = tone(c1.ToneGreen, c2.ToneGreen),
            tb = tone(c1.ToneBlue, c2.ToneBlue), s = tone(c1.ToneSaturation, c2.ToneSaturation);
  const int brightness = Clamp(Brightness, 0, 200);
  auto channelTone = [](int v, int t, int m) {
    if (t > 100) return v + (m - v) * (t - 100) / 100;
    if (t < 100) return v * t / 100;
    return v;
  };
  for (int i = 0; i < 256; ++i) {
    int r = Palette[i].Red >> 3, g = Palette[i].Green >> 2, b = Palette[i].Blue >> 3;
    const int lum = (3 * r + 3 * g + b) / 10;
    if (s < 100) {
      r = ((100 - s) * lum + s * r) / 100;
      g = ((100 - s) * 2 * lum + s * g) / 100;
      b = ((100 - s) * lum + s * b) / 100;
    } else if (s > 100) {
      const int r2 = r + 2 * (r - lum), g2 = g + 2 * (g - 2 * lum), b2 = b + 2 * (b - lum);
      r = Clamp(((200 - s) * r + (s - 100) * r2) / 100, 0, 31);
      g = Clamp(((200 - s) * g + (s - 100) * g2) / 100, 0, 63);
      b = Clamp(((200 - s) * b + (s - 100) * b2) / 100, 0, 31);
    }
    r = channelTone(r, tr, 31);
    g = channelTone(g, tg, 63);
    b = channelTone(b, tb, 31);
    for (const TVistrelColorControl* c : {&c1, &c2}) {
      const int k = Clamp(c->FlashStrength, 0, 32);
      if (k <= 0) continue;
      r = (k * Clamp(c->FlashRed, 0, 31) + (32 - k) * r) / 32;
      g = (k * 2 * Clamp(c->FlashGreen, 0, 31) + (32 - k) * g) / 32;
      b = (k * Clamp(c->FlashBlue, 0, 31) + (32 - k) * b) / 32;
    }
    if (brightness < 100) {
      r = r * brightness / 100;
      g = g * brightness / 100;
      b = b * brightness / 100;
    } else if (brightness > 100) {
      r += (brightness - 100) * (31 - r) / 100;
      g += (brightness - 100) * (63 - g) / 100;
      b += (brightness - 100) * (31 - b) / 100;
    }
    LookupPalette[i] =
        static_cast<uint16_t>(Clamp(r, 0, 31) << 11 | Clamp(g, 0, 63) << 5 | Clamp(b, 0, 31));
  }
  Changed();
}

void TVistrelSheet::MakeColours() {
  ColourData.resize(PixelData.size());
  LookUpColours(LookupPalette.data(), ColourData.data(), PixelData.data(),
                static_cast<int64_t>(PixelData.size()));
  auto blank = [this](int row) {
    const uint8_t* line = GetScanLine(row);
    return std::all_of(line, line + SheetWidth, [](uint8_t i) { return i == 0; });
  };
  InkRows = {0, SheetHeight};
  while (InkRows.First < InkRows.End && blank(InkRows.First)) ++InkRows.First;
  while (InkRows.End > InkRows.First && blank(InkRows.End - 1)) --InkRows.End;
  ColoursGeneration = Generation;
}

void TVistrelSheet::RotateHue(int degrees) {
  degrees = (degrees % 360 + 360) % 360;
  if (degrees != 0) {
    for (int i = 1; i < 256; ++i) {
      TPaletteEntry& e = Palette[i];
      const int hi = std::max({e.Red, e.Green, e.Blue}), lo = std::min({e.Red, e.Green, e.Blue});
      const int v = hi, sat = hi == 0 ? 0 : (hi - lo) * 255 / hi;
      double h = 0;
      if (sat != 0) {
        const double d = hi - lo;
        if (e.Red == hi)
          h = 60 * (e.Green - e.Blue) / d;
        else if (e.Green == hi)
          h = 60 * ((e.Blue - e.Red) / d + 2);
        else
          h = 60 * ((e.Red - e.Green) / d + 4);
        if (h < 0) h += 360;
      }
      const int hue = RoundEven(degrees + h) % 360;
      double rgb[3] = {double(v), double(v), double(v)};
      if (sat > 0) {
        const double c = v * sat / 255.0, m = v - c;
        const int sector = hue / 60;
        const double x = RoundEven((hue / 60.0 - sector) * c);
        const double table[6][3] = {{double(v), m + x, m}, {v - x, double(v), m},
                                    {m, double(v), m + x}, {m, v - x, double(v)},
                                    {m + x, m, double(v)}, {double(v), m, v - x}};
        for (int k = 0; k < 3; ++k) rgb[k] = table[sector][k];
      }
      auto toByte = [](double c) { return static_cast<uint8_t>(Clamp(RoundEven(c), 0, 255)); };
      e.Red = toByte(rgb[0]);
      e.Green = toByte(rgb[1]);
      e.Blue = toByte(rgb[2]);
    }
  }
  UpdatePalette();
}

void TVistrelSheet::LoadFromBitmap(const TPlatformBitmap& bitmap, int originX, int originY) {
  if (bitmap.BitsPerPixel != 8) throw EInvalidGraphic(InvalidImageFormatText);
  if (AutoSize) SetSize(bitmap.Width, bitmap.Height);
  const int64_t rows = std::min<int64_t>(int64_t(bitmap.Height) - originY, SheetHeight);
  const int64_t columns = std::min<int64_t>(int64_t(bitmap.Width) - originX, SheetWidth);
  if (originX >= 0 && originY >= 0 && columns > 0 && !bitmap.Pixels.empty())
    for (int i = 0; i < rows; ++i)
      std::memcpy(GetScanLine(i), bitmap.ScanLine(originY + i) + originX, size_t(columns));
  Changed();
  for (int i = 0; i < std::min(bitmap.PaletteCount, 256); ++i)
    Palette[i] = {bitmap.Palette[i * 3], bitmap.Palette[i * 3 + 1], bitmap.Palette[i * 3 + 2], 0};
  UpdatePalette();
}

namespace {

// Runs a load; its failure passes on only when asked for.
template <class Load> void LoadGuarded(bool raiseErrors, Load load) {
  try {
    load();
  } catch (const std::exception&) {
    if (raiseErrors) throw;
  }
}

TPlatformBitmap ResourceImage(const std::string& name, bool xyz) {
  const TEmbeddedResource resource = FindEmbeddedResource(name);
  if (!resource.Data) throw Exception("Resource " + name + " not found");
  const std::string_view bytes(reinterpret_cast<const char*>(resource.Data), resource.Size);
  if (!xyz) return ReadBmpImage(bytes);
  TPlatformBitmap bitmap;
  ReadXyzImage(bitmap, bytes);
  return bitmap;
}

} // namespace

void TVistrelSheet::LoadFromFileAt(const std::string& fileName, int originX, int originY,
                                   bool raiseErrors) {
  Clear();
  if (fileName.empty()) return;
  LoadGuarded(raiseErrors, [&] {
    TPlatformBitmap bitmap;
    LoadImageFile(bitmap, fileName);
    LoadFromBitmap(bitmap, originX, originY);
  });
}

void TVistrelSheet::LoadFromResourceName(const std::string& resourceName, bool raiseErrors) {
  Clear();
  LoadGuarded(raiseErrors, [&] { LoadFromBitmap(ResourceImage(resourceName, false)); });
}

void TVistrelSheet::LoadFromXyzResource(const std::string& resourceName, bool raiseErrors) {
  Clear();
  LoadGuarded(raiseErrors, [&] { LoadFromBitmap(ResourceImage(resourceName, true)); });
}

void TVistrelSheet::Mirror() {
  for (int y = 0; y < SheetHeight; ++y) std::reverse(GetScanLine(y), GetScanLine(y) + SheetWidth);
  Changed();
}

void TVistrelSheet::LoadMirroredCells(const TVistrelSheet& source, int cellWidth) {
  SetSize(source.Width(), source.Height());
  Palette = source.Palette;
  UpdatePalette();
  const int width = source.Width();
  for (int y = 0; y < source.Height(); ++y) {
    const uint8_t* from = source.GetScanLine(y);
    uint8_t* to = GetScanLine(y);
    for (int x = 0; x < width; ++x) {
      const int left = x / cellWidth * cellWidth;
      const int mirrored = left + cellWidth - 1 - (x - left);
      to[x] = mirrored < width ? from[mirrored] : 0;
    }
  }
  Changed();
}

namespace {

// The part of a rectangle's rows and columns that lies inside a width x height sheet, as offsets
// from its top-left corner.
struct TInside {
  int64_t FirstColumn, EndColumn, FirstRow, EndRow;
};
TInside Inside(const TPlatformRect& r, int width, int height) {
  return {std::max<int64_t>(0, -int64_t(r.Left)),
          std::min<int64_t>(RectWidth(r), int64_t(width) - r.Left),
          std::max<int64_t>(0, -int64_t(r.Top)),
          std::min<int64_t>(RectHeight(r), int64_t(height) - r.Top)};
}

} // namespace

// The area tests look only at the pixels inside the sheet.
bool TVistrelSheet::IsSameArea(const TPlatformRect& a, const TPlatformRect& b) const {
  if (RectWidth(a) != RectWidth(b) || RectHeight(a) != RectHeight(b)) return false;
  const TInside ia = Inside(a, SheetWidth, SheetHeight), ib = Inside(b, SheetWidth, SheetHeight);
  const int64_t x0 = std::max(ia.FirstColumn, ib.FirstColumn);
  const int64_t x1 = std::min(ia.EndColumn, ib.EndColumn);
  const int64_t y0 = std::max(ia.FirstRow, ib.FirstRow), y1 = std::min(ia.EndRow, ib.EndRow);
  for (int64_t i = y0; x0 < x1 && i < y1; ++i)
    if (std::memcmp(GetScanLine(static_cast<int>(a.Top + i)) + (a.Left + x0),
                    GetScanLine(static_cast<int>(b.Top + i)) + (b.Left + x0),
                    static_cast<size_t>(x1 - x0)))
      return false;
  return true;
}

namespace {

// True when no pixel of the rectangle inside the sheet makes test answer false.
template <class Test>
bool EveryPixel(const TVistrelSheet& sheet, const TPlatformRect& rect, Test test) {
  const TInside in = Inside(rect, sheet.Width(), sheet.Height());
  for (int64_t i = in.FirstRow; i < in.EndRow; ++i) {
    const uint8_t* line = sheet.GetScanLine(static_cast<int>(rect.Top + i));
    for (int64_t j = in.FirstColumn; j < in.EndColumn; ++j)
      if (!test(line[rect.Left + j])) return false;
  }
  return true;
}

} // namespace

bool TVistrelSheet::IsAreaTransparent(const TPlatformRect& rect) const {
  return EveryPixel(*this, rect, [](uint8_t i) { return i == 0; });
}

bool TVistrelSheet::IsAreaOpaque(const TPlatformRect& rect) const {
  return EveryPixel(*this, rect, [](uint8_t i) { return i != 0; });
}

void TVistrelSheet::FillRect(const TPlatformRect& rect, uint8_t index) {
  int64_t x = rect.Left, y = rect.Top, w = RectWidth(rect), h = RectHeight(rect), unused = 0;
  ClipPaired(x, unused, w, SheetWidth);
  ClipPaired(y, unused, h, SheetHeight);
  if (w <= 0 || h <= 0) return;
  for (int64_t row = y; row < y + h; ++row)
    std::memset(GetScanLine(static_cast<int>(row)) + x, index, static_cast<size_t>(w));
  Changed();
}

void TVistrelSheet::Draw(int x, int y, const TVistrelSheet& source,
                         const TPlatformRect& sourceRect) {
  const TPairedClip c =
      ClipPairs(sourceRect, x, y, source.Width(), source.Height(), SheetWidth, SheetHeight);
  if (c.Empty()) return;
  const auto inside = [](const TVistrelSheet& sheet, int64_t row, int64_t x) {
    return (row * sheet.Width() + x + 16) <= static_cast<int64_t>(sheet.PixelData.size());
  };
  const bool shortRows = source.Transparent && &source != this && c.Width <= 16 &&
                         inside(source, c.SourceY + c.Height - 1, c.SourceX) &&
                         inside(*this, c.Y + c.Height - 1, c.X);
  for (int64_t row = 0; row < c.Height; ++row) {
    const uint8_t* from = source.GetScanLine(static_cast<int>(c.SourceY + row)) + c.SourceX;
    uint8_t* to = GetScanLine(static_cast<int>(c.Y + row)) + c.X;
    if (shortRows)
      SelectNonZeroShort(to, from, c.Width);
    else if (source.Transparent && &source != this)
      SelectNonZero(to, from, c.Width);
    else if (source.Transparent)
      for (int64_t i = 0; i < c.Width; ++i) to[i] = from[i] ? from[i] : to[i];
    else
      std::memmove(to, from, static_cast<size_t>(c.Width));
  }
  Changed();
}

void LoadImageFile(TPlatformBitmap& bitmap, const std::string& fileName) {
  const std::string data = ReadWholeFile(fileName);
  if (data.size() < 4) throw EReadError(StreamReadErrorText);
  if (data.compare(0, 4, "\x89PNG") == 0)
    ReadPngImage(bitmap, data);
  else if (data.compare(0, 4, "XYZ1") == 0)
    ReadXyzImage(bitmap, data);
  else
    bitmap = ReadBmpImage(data);
  if (bitmap.Empty()) throw EInvalidGraphic("Invalid Bitmap Image.");
}

// --- TVistrelBoard ---

namespace {

// The opacity blend of a finished colour s over the board's d. No channel sum exceeds
// 63 x 257, so it works in 16-bit lanes.
struct TBlendColour {
  uint16_t SourceWeight, BoardWeight;
  explicit TBlendColour(int opacity)
      : SourceWeight(static_cast<uint16_t>(opacity + 1)),
        BoardWeight(static_cast<uint16_t>(256 - opacity)) {}
  uint16_t operator()(uint16_t s, uint16_t d) const {
    const uint16_t ws = SourceWeight, wd = BoardWeight;
    const uint16_t r = static_cast<uint16_t>((s >> 11) * ws + (d >> 11) * wd) >> 8;
    const uint16_t g = static_cast<uint16_t>(((s >> 5) & 63) * ws + ((d >> 5) & 63) * wd) >> 8;
    const uint16_t b = static_cast<uint16_t>((s & 31) * ws + (d & 31) * wd) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
  }
};

// Colours one by one: for a plain copy the vectoriser's emulated gathers are slower.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void LookUpColours(const uint16_t* lookup, uint16_t* to, const uint8_t* from, int64_t n) {
  int64_t i = 0;
  // Eight indices are read at once.
  if constexpr (std::endian::native == std::endian::little)
    for (; i + 8 <= n; i += 8) {
      uint64_t eight;
      std::memcpy(&eight, from + i, 8);
      for (int k = 0; k < 8; ++k) to[i + k] = lookup[(eight >> (8 * k)) & 255];
    }
  for (; i < n; ++i) to[i] = lookup[from[i]];
}

// Finished colours combined with the board, without branches, so the compiler can work on many
// pixels at once; from holds the indices (for transparency).
template <class Combine>
inline void CombineRow(uint16_t* __restrict to, const uint16_t* __restrict colours,
                       const uint8_t* __restrict from, int64_t n, Combine combine) {
  for (int64_t i = 0; i < n; ++i) to[i] = combine(colours[i], to[i], from[i]);
}

// Tiles and their quarters draw rows of 16 and 8 pixels: a square of kept colours is copied, or
// selected by its indices, in whole vectors of eight, the row width known to the compiler.
using TByteLanes = uint8_t __attribute__((vector_size(16)));
using TWordLanes = uint16_t __attribute__((vector_size(16)));
using TQuadLanes = uint64_t __attribute__((vector_size(16)));

// Eight board pixels keep what they hold where hidden is all ones, else take the colours.
inline void SelectEight(uint16_t* to, const uint16_t* colours, TWordLanes hidden) {
  TWordLanes source, board;
  std::memcpy(&source, colours, sizeof source);
  std::memcpy(&board, to, sizeof board);
  board = (board & hidden) | (source & ~hidden);
  std::memcpy(to, &board, sizeof board);
}

// Each index 0 of the lanes' first (Half 0) or second eight becomes a pixel mask of all ones.
template <int Half> inline TWordLanes HiddenEight(TByteLanes indices) {
  const auto zero = indices == 0;
  if constexpr (Half == 0)
    return reinterpret_cast<TWordLanes>(
        __builtin_shufflevector(zero, zero, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
  else
    return reinterpret_cast<TWordLanes>(__builtin_shufflevector(
        zero, zero, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15));
}

template <int Width, bool Transparent>
void DrawKeptRows(uint16_t* to, int64_t toStride, const uint16_t* colours, const uint8_t* from,
                  int64_t fromStride, int64_t rows) {
  static_assert(Width == 8 || Width == 16);
  for (int64_t row = 0; row < rows;
       ++row, to += toStride, colours += fromStride, from += fromStride) {
    if constexpr (!Transparent) {
      std::memcpy(to, colours, Width * sizeof(uint16_t));
    } else if constexpr (Width == 8) {
      // Eight indices fill the low half only: the load stays inside the row.
      uint64_t eight;
      std::memcpy(&eight, from, sizeof eight);
      const TQuadLanes quads = {eight, 0};
      SelectEight(to, colours, HiddenEight<0>(reinterpret_cast<TByteLanes>(quads)));
    } else {
      TByteLanes indices;
      std::memcpy(&indices, from, sizeof indices);
      SelectEight(to, colours, HiddenEight<0>(indices));
      SelectEight(to + 8, colours + 8, HiddenEight<1>(indices));
    }
  }
}

// Rows of fewer than sixteen kept colours (tiles cut by the board's edge), selected sixteen lanes
// at a time: the lanes past the row count as index 0, so the board's pixels there are written
// back as they were read. Every row's sixteen lanes must lie inside the sheet and the board.
void SelectShortRows(uint16_t* to, int64_t toStride, const uint16_t* colours, const uint8_t* from,
                     int64_t fromStride, int64_t width, int64_t rows) {
  const TWordLanes lanes = {0, 1, 2, 3, 4, 5, 6, 7};
  const auto past = static_cast<uint16_t>(width);
  const auto outsideLow = reinterpret_cast<TWordLanes>(lanes >= past);
  const auto outsideHigh = reinterpret_cast<TWordLanes>(lanes + 8 >= past);
  for (int64_t row = 0; row < rows;
       ++row, to += toStride, colours += fromStride, from += fromStride) {
    TByteLanes indices;
    std::memcpy(&indices, from, sizeof indices);
    SelectEight(to, colours, HiddenEight<0>(indices) | outsideLow);
    SelectEight(to + 8, colours + 8, HiddenEight<1>(indices) | outsideHigh);
  }
}

template <int Side>
void DrawKeptSquare(bool transparent, uint16_t* to, int64_t toStride, const uint16_t* colours,
                    const uint8_t* from, int64_t fromStride) {
  if (transparent)
    DrawKeptRows<Side, true>(to, toStride, colours, from, fromStride, Side);
  else
    DrawKeptRows<Side, false>(to, toStride, colours, from, fromStride, Side);
}

// Eight rows of two 8x8 squares side by side, from the offsets left and right of the sheet.
void DrawKeptRowPairs(bool transparent, uint16_t* to, int64_t toStride, const uint16_t* colours,
                      const uint8_t* from, int64_t fromStride, int64_t left, int64_t right) {
  if (transparent) {
    DrawKeptRows<8, true>(to, toStride, colours + left, from + left, fromStride, 8);
    DrawKeptRows<8, true>(to + 8, toStride, colours + right, from + right, fromStride, 8);
  } else {
    DrawKeptRows<8, false>(to, toStride, colours + left, from + left, fromStride, 8);
    DrawKeptRows<8, false>(to + 8, toStride, colours + right, from + right, fromStride, 8);
  }
}

// The same from indices: their colours are looked up a chunk at a time first.
template <class Combine>
inline void ChunkedRow(const uint16_t* lookup, uint16_t* to, const uint8_t* from, int64_t n,
                       Combine combine) {
  constexpr int64_t chunk = 64;
  uint16_t colours[chunk];
  for (int64_t start = 0; start < n; start += chunk) {
    const int64_t count = std::min(chunk, n - start);
    for (int64_t i = 0; i < count; ++i) colours[i] = lookup[from[start + i]];
    CombineRow(to + start, colours, from + start, count, combine);
  }
}

// The pixel rule, one kind per mode so the inner loops stay a table look-up. Row draws a run of
// indices, ColourRow a run of a sheet's kept colours.
struct TPlotOpaque {
  const uint16_t* Lookup;
  void operator()(uint16_t& d, uint8_t i) const { d = Lookup[i]; }
  void Row(uint16_t* to, const uint8_t* from, int64_t n) const {
    LookUpColours(Lookup, to, from, n);
  }
  void ColourRow(uint16_t* to, const uint16_t* colours, const uint8_t*, int64_t n) const {
    std::memcpy(to, colours, static_cast<size_t>(n) * sizeof(uint16_t));
  }
};
struct TPlotTransparent {
  const uint16_t* Lookup;
  static uint16_t Select(uint16_t s, uint16_t d, uint8_t i) { return i ? s : d; }
  void operator()(uint16_t& d, uint8_t i) const {
    if (i) d = Lookup[i];
  }
  // Short rows (sprites, tiles) skip their clustered see-through runs fastest by branching.
  void Row(uint16_t* to, const uint8_t* from, int64_t n) const {
    if (n >= 32)
      ChunkedRow(Lookup, to, from, n, Select);
    else
      for (int64_t i = 0; i < n; ++i) (*this)(to[i], from[i]);
  }
  void ColourRow(uint16_t* to, const uint16_t* colours, const uint8_t* from, int64_t n) const {
    CombineRow(to, colours, from, n, Select);
  }
};
template <bool Transparent> struct TPlotBlend {
  const uint16_t* Lookup;
  TBlendColour Blend;
  // Short see-through rows (raindrops, the edges of sprites) blend only their shown pixels, one
  // by one: too short for many lanes at once, they are mostly index 0.
  static constexpr int64_t ShortRow = 16;
  uint16_t Combine(uint16_t s, uint16_t d, uint8_t i) const {
    return Transparent && i == 0 ? d : Blend(s, d);
  }
  void operator()(uint16_t& d, uint8_t i) const { d = Combine(Lookup[i], d, i); }
  void Row(uint16_t* to, const uint8_t* from, int64_t n) const {
    if (Transparent && n < ShortRow) {
      for (int64_t i = 0; i < n; ++i)
        if (from[i]) to[i] = Blend(Lookup[from[i]], to[i]);
      return;
    }
    ChunkedRow(Lookup, to, from, n,
               [this](uint16_t s, uint16_t d, uint8_t i) { return Combine(s, d, i); });
  }
  void ColourRow(uint16_t* to, const uint16_t* colours, const uint8_t* from, int64_t n) const {
    if (Transparent && n < ShortRow) {
      for (int64_t i = 0; i < n; ++i)
        if (from[i]) to[i] = Blend(colours[i], to[i]);
      return;
    }
    CombineRow(to, colours, from, n,
               [this](uint16_t s, uint16_t d, uint8_t i) { return Combine(s, d, i); });
  }
};

template <class Body> void WithPlot(const TVistrelSheet& sheet, Body&& body) {
  const uint16_t* lookup = sheet.LookupPalette.data();
  if (sheet.Opacity >= 255) {
    if (sheet.Transparent)
      body(TPlotTransparent{lookup});
    else
      body(TPlotOpaque{lookup});
  } else {
    const TBlendColour blend(std::max(sheet.Opacity, 0));
    if (sheet.Transparent)
      body(TPlotBlend<true>{lookup, blend});
    else
      body(TPlotBlend<false>{lookup, blend});
  }
}

// Doubles from callers and trigonometry become integers without overflow.
int64_t TruncClamped(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -1e15, 1e15));
}
int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}
int RoundClamped(double v) {
  if (std::isnan(v)) return 0;
  return RoundEven(std::clamp(v, -1e9, 1e9));
}

} // namespace

void TVistrelBoard::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == BoardWidth && height == BoardHeight) {
    Clear();
    return;
  }
  Pixels.clear();
  BoardWidth = width;
  BoardHeight = height;
  Pixels.assign(static_cast<size_t>(width) * height, 0);
}

void TVistrelBoard::Clear() {
  std::fill(Pixels.begin(), Pixels.end(), uint16_t(0));
}

void TVistrelBoard::StretchToCanvas(const TPlatformRect& displayRect) const {
  if (Pixels.empty()) return;
  Platform().Present(Pixels.data(), BoardWidth, BoardHeight, BoardWidth, displayRect);
}

void TVistrelBoard::HandOverBrightness(TVistrelSheet& sheet) const {
  if (sheet.Brightness == Brightness) return;
  sheet.Brightness = Brightness;
  sheet.UpdatePalette();
}

void TVistrelBoard::FillRect(const TPlatformRect& rect, uint32_t colour) {
  const int b = Clamp(Brightness, 0, 200);
  auto scale = [b](int c) {
    if (b < 100) return c * b / 100;
    if (b > 100) return c + (b - 100) * (255 - c) / 100;
    return c;
  };
  const int red = scale(colour & 0xFF), green = scale(colour >> 8 & 0xFF),
            blue = scale(colour >> 16 & 0xFF);
  const uint16_t pixel = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
  int64_t x = rect.Left, y = rect.Top, w = RectWidth(rect), h = RectHeight(rect), unused = 0;
  ClipPaired(x, unused, w, BoardWidth);
  ClipPaired(y, unused, h, BoardHeight);
  if (w <= 0 || h <= 0) return;
  for (int64_t row = y; row < y + h; ++row) {
    uint16_t* line = GetScanLine(static_cast<int>(row)) + x;
    std::fill(line, line + w, pixel);
  }
}

void TVistrelBoard::DrawBoard(int x, int y, const TVistrelBoard& source,
                              const TPlatformRect& sourceRect) {
  const TPairedClip c =
      ClipPairs(sourceRect, x, y, source.Width(), source.Height(), BoardWidth, BoardHeight);
  if (c.Empty()) return;
  for (int64_t row = 0; row < c.Height; ++row)
    std::memmove(GetScanLine(static_cast<int>(c.Y + row)) + c.X,
                 source.GetScanLine(static_cast<int>(c.SourceY + row)) + c.SourceX,
                 static_cast<size_t>(c.Width) * sizeof(uint16_t));
}

void TVistrelBoard::Draw(int x, int y, TVistrelSheet& sheet, const TPlatformRect& sourceRect) {
  // Tiles and their quarters: squares of 8 or 16 from inside a kept opaque or see-through sheet,
  // wholly on the board, need no clipping.
  const int64_t side = RectWidth(sourceRect);
  if ((side == 16 || side == 8) && RectHeight(sourceRect) == side && sheet.KeepColours &&
      sheet.Opacity >= 255 && x >= 0 && y >= 0 && x <= BoardWidth - side &&
      y <= BoardHeight - side && sourceRect.Left >= 0 && sourceRect.Top >= 0 &&
      sourceRect.Right <= sheet.Width() && sourceRect.Bottom <= sheet.Height()) {
    HandOverBrightness(sheet);
    const int64_t offset = int64_t(sourceRect.Top) * sheet.Width() + sourceRect.Left;
    const uint16_t* colours = sheet.GetColours() + offset;
    const uint8_t* from = sheet.Pixels() + offset;
    uint16_t* to = GetScanLine(y) + x;
    if (side == 16)
      DrawKeptSquare<16>(sheet.Transparent, to, BoardWidth, colours, from, sheet.Width());
    else
      DrawKeptSquare<8>(sheet.Transparent, to, BoardWidth, colours, from, sheet.Width());
    return;
  }
  const TPairedClip c =
      ClipPairs(sourceRect, x, y, sheet.Width(), sheet.Height(), BoardWidth, BoardHeight);
  if (c.Empty()) return;
  HandOverBrightness(sheet);
  const uint16_t* colours = sheet.KeepColours ? sheet.GetColours() : nullptr;
  // A transparent sheet's rows of index 0 alone draw nothing.
  int64_t firstRow = 0, endRow = c.Height;
  if (colours && sheet.Transparent) {
    const TVistrelSheet::TRowSpan ink = sheet.GetInkRows();
    firstRow = std::max<int64_t>(0, ink.First - c.SourceY);
    endRow = std::min<int64_t>(c.Height, ink.End - c.SourceY);
  }
  if (colours && sheet.Opacity >= 255 && (c.Width == 8 || c.Width == 16) && firstRow < endRow) {
    const int64_t offset = (c.SourceY + firstRow) * sheet.Width() + c.SourceX;
    uint16_t* to = GetScanLine(static_cast<int>(c.Y + firstRow)) + c.X;
    auto rows = c.Width == 8
                    ? (sheet.Transparent ? DrawKeptRows<8, true> : DrawKeptRows<8, false>)
                    : (sheet.Transparent ? DrawKeptRows<16, true> : DrawKeptRows<16, false>);
    rows(to, BoardWidth, colours + offset, sheet.Pixels() + offset, sheet.Width(),
         endRow - firstRow);
    return;
  }
  if (colours && sheet.Transparent && sheet.Opacity >= 255 && c.Width < 16 && firstRow < endRow) {
    const int64_t offset = (c.SourceY + firstRow) * sheet.Width() + c.SourceX;
    const int64_t lastFromEnd = (c.SourceY + endRow - 1) * sheet.Width() + c.SourceX + 16;
    const int64_t lastToEnd = (c.Y + endRow - 1) * BoardWidth + c.X + 16;
    if (lastFromEnd <= int64_t(sheet.Width()) * sheet.Height() &&
        lastToEnd <= int64_t(BoardWidth) * BoardHeight) {
      SelectShortRows(GetScanLine(static_cast<int>(c.Y + firstRow)) + c.X, BoardWidth,
                      colours + offset, sheet.Pixels() + offset, sheet.Width(), c.Width,
                      endRow - firstRow);
      return;
    }
  }
  WithPlot(sheet, [&](auto plot) {
    for (int64_t row = firstRow; row < endRow; ++row) {
      const int64_t offset = (c.SourceY + row) * sheet.Width() + c.SourceX;
      uint16_t* to = GetScanLine(static_cast<int>(c.Y + row)) + c.X;
      if (colours)
        plot.ColourRow(to, colours + offset, sheet.Pixels() + offset, c.Width);
      else
        plot.Row(to, sheet.Pixels() + offset, c.Width);
    }
  });
}

void TVistrelBoard::DrawQuarters(int x, int y, TVistrelSheet& sheet,
                                 const std::array<TPlatformRect, 4>& quarters) {
  const int64_t width = RectWidth(quarters[0]), height = RectHeight(quarters[0]);
  // Quarters of tiles: 8x8 each.
  auto tileQuarter = [](const TPlatformRect& r) { return RectWidth(r) == 8 && RectHeight(r) == 8; };
  if (std::all_of(quarters.begin(), quarters.end(), tileQuarter)) {
    // A square wholly off the board draws nothing, as each of its four draws would.
    if (x >= BoardWidth || y >= BoardHeight || x <= -16 || y <= -16) return;
    // All of a kept opaque or see-through sheet and all of them on the board, a whole row of
    // the square is drawn at a time.
    auto inSheet = [&](const TPlatformRect& r) {
      return r.Left >= 0 && r.Top >= 0 && r.Right <= sheet.Width() && r.Bottom <= sheet.Height();
    };
    if (sheet.KeepColours && sheet.Opacity >= 255 && x >= 0 && y >= 0 && x <= BoardWidth - 16 &&
        y <= BoardHeight - 16 && std::all_of(quarters.begin(), quarters.end(), inSheet)) {
      HandOverBrightness(sheet);
      const uint16_t* colours = sheet.GetColours();
      const int64_t stride = sheet.Width();
      uint16_t* to = GetScanLine(y) + x;
      for (size_t half = 0; half < 4; half += 2, to += 8 * int64_t(BoardWidth)) {
        const int64_t left = int64_t(quarters[half].Top) * stride + quarters[half].Left;
        const int64_t right = int64_t(quarters[half + 1].Top) * stride + quarters[half + 1].Left;
        DrawKeptRowPairs(sheet.Transparent, to, BoardWidth, colours, sheet.Pixels(), stride, left,
                         right);
      }
      return;
    }
  }
  for (size_t i = 0; i < 4; ++i)
    Draw(ClampToInt(x + int64_t(i % 2) * width), ClampToInt(y + int64_t(i / 2) * height), sheet,
         quarters[i]);
}

void TVistrelBoard::StretchDraw(const TPlatformRect& destRect, TVistrelSheet& sheet,
                                const TPlatformRect& sourceRect) {
  const int64_t srcW = RectWidth(sourceRect), srcH = RectHeight(sourceRect);
  const int64_t dstW = RectWidth(destRect), dstH = RectHeight(destRect);
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
  if (srcW == dstW && srcH == dstH) {
    Draw(destRect.Left, destRect.Top, sheet, sourceRect);
    return;
  }
  int64_t sx = sourceRect.Left, sy = sourceRect.Top, sw = srcW, sh = srcH;
  int64_t dx = destRect.Left, dy = destRect.Top, dw = dstW, dh = dstH;
  if (!ClipScaled(sx, sw, dx, dw, sheet.Width()) || !ClipScaled(sy, sh, dy, dh, sheet.Height()) ||
      !ClipScaled(dx, dw, sx, sw, BoardWidth) || !ClipScaled(dy, dh, sy, sh, BoardHeight))
    return;
  // The covered pixels come from the clipped rectangles, the sampling from the unclipped ones;
  // a sample that rounding puts outside the sheet is skipped.
  std::vector<int> columns(static_cast<size_t>(dw)), rows(static_cast<size_t>(dh));
  for (int64_t i = 0; i < dw; ++i) {
    const int64_t c = sourceRect.Left + MulDivTruncated(dx + i - destRect.Left, srcW, dstW);
    columns[i] = c >= 0 && c < sheet.Width() ? static_cast<int>(c) : -1;
  }
  for (int64_t j = 0; j < dh; ++j) {
    const int64_t r = sourceRect.Top + MulDivTruncated(dy + j - destRect.Top, srcH, dstH);
    rows[j] = r >= 0 && r < sheet.Height() ? static_cast<int>(r) : -1;
  }
  HandOverBrightness(sheet);
  WithPlot(sheet, [&](auto plot) {
    for (int64_t j = 0; j < dh; ++j) {
      if (rows[j] < 0) continue;
      const uint8_t* from = sheet.GetScanLine(rows[j]);
      uint16_t* to = GetScanLine(static_cast<int>(dy + j)) + dx;
      for (int64_t i = 0; i < dw; ++i)
        if (columns[i] >= 0) plot(to[i], from[columns[i]]);
    }
  });
}

void TVistrelBoard::ZoomDraw(int centreX, int centreY, TVistrelSheet& sheet,
                             const TPlatformRect& sourceRect, int halfWidth, int halfHeight,
                             double zoom) {
  if (zoom == 1.0) {
    Draw(ClampToInt(int64_t(centreX) - halfWidth), ClampToInt(int64_t(centreY) - halfHeight), sheet,
         sourceRect);
    return;
  }
  if (!(zoom > 0)) return;
  const TPlatformRect dest{
      RoundClamped(centreX - halfWidth * zoom), RoundClamped(centreY - halfHeight * zoom),
      RoundClamped(centreX + halfWidth * zoom), RoundClamped(centreY + halfHeight * zoom)};
  StretchDraw(dest, sheet, sourceRect);
}

namespace {

// A rotated row's 16.16 sample positions p + dp * k for k < count stay within 31 bits, where the
// cell number (p >> 16) & 0xFFFF of a negative position is 32768 or more.
constexpr int64_t MaxUnwrappedCell = 32768;
bool RowStaysUnwrapped(int64_t p, int64_t dp, int64_t count) {
  constexpr int64_t limit = int64_t(1) << 31;
  const int64_t end = p + dp * count;
  return p > -limit && p < limit && end > -limit && end < limit;
}

// The pixel rule on eight lanes at once: finished colours s over the board's d, shown holding
// all ones where the index is not 0.
using TColourLanes = uint16_t __attribute__((vector_size(16)));
using TIndexLanes = uint8_t __attribute__((vector_size(8)));
TColourLanes PlotLanes(const TPlotOpaque&, TColourLanes s, TColourLanes, TColourLanes) {
  return s;
}
TColourLanes PlotLanes(const TPlotTransparent&, TColourLanes s, TColourLanes d,
                       TColourLanes shown) {
  return (s & shown) | (d & ~shown);
}
template <bool Transparent>
TColourLanes PlotLanes(const TPlotBlend<Transparent>& plot, TColourLanes s, TColourLanes d,
                       TColourLanes shown) {
  const TColourLanes ws = TColourLanes{} + plot.Blend.SourceWeight;
  const TColourLanes wd = TColourLanes{} + plot.Blend.BoardWeight;
  const TColourLanes r = ((s >> 11) * ws + (d >> 11) * wd) >> 8;
  const TColourLanes g = (((s >> 5) & 63) * ws + ((d >> 5) & 63) * wd) >> 8;
  const TColourLanes b = ((s & 31) * ws + (d & 31) * wd) >> 8;
  const TColourLanes blended = r << 11 | g << 5 | b;
  return Transparent ? (blended & shown) | (d & ~shown) : blended;
}

// A run of at most LaneRowMost finished colours with their indices, drawn eight at a time. The
// last group may reach past the run: its lanes there are written back as they were read, from
// the board itself while the group stays inside the board's pixels (end), else from a copy.
constexpr int64_t LaneRowMost = 64;
struct TLaneRow {
  uint16_t Colours[LaneRowMost + 8] = {};
  uint8_t Indices[LaneRowMost + 8] = {};
  template <class Plot> void Draw(const Plot& plot, uint16_t* to, int64_t n, const uint16_t* end) {
    auto group = [&](int64_t i, uint16_t* board, TColourLanes within) {
      TIndexLanes indices;
      TColourLanes s, d;
      std::memcpy(&indices, Indices + i, sizeof indices);
      std::memcpy(&s, Colours + i, sizeof s);
      std::memcpy(&d, board, sizeof d);
      const auto shown =
          reinterpret_cast<TColourLanes>(__builtin_convertvector(indices, TColourLanes) != 0);
      const TColourLanes drawn = PlotLanes(plot, s, d, shown);
      d = (drawn & within) | (d & ~within);
      std::memcpy(board, &d, sizeof d);
    };
    const TColourLanes all = TColourLanes{} - 1;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) group(i, to + i, all);
    if (i == n) return;
    const TColourLanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const auto within = reinterpret_cast<TColourLanes>(lane < static_cast<uint16_t>(n - i));
    if (end - (to + i) >= 8) {
      group(i, to + i, within);
    } else {
      uint16_t board[8] = {};
      std::copy(to + i, to + n, board);
      group(i, board, within);
      std::copy(board, board + (n - i), to + i);
    }
  }
};

// Narrows [first, last) to the k with low <= p + dp * k < high.
void KeepWithin(int64_t p, int64_t dp, int64_t low, int64_t high, int64_t& first, int64_t& last) {
  auto floorDiv = [](int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
  };
  auto ceilDiv = [&](int64_t a, int64_t b) { return -floorDiv(-a, b); };
  if (dp == 0) {
    if (p < low || p >= high) last = first;
    return;
  }
  int64_t from, to; // from <= k < to
  if (dp > 0) {
    from = ceilDiv(low - p, dp);
    to = ceilDiv(high - p, dp);
  } else {
    from = floorDiv(high - p, dp) + 1;
    to = floorDiv(low - p, dp) + 1;
  }
  first = std::max(first, from);
  last = std::min(last, to);
  if (last < first) last = first;
}

} // namespace

void TVistrelBoard::RotateDraw(int centreX, int centreY, TVistrelSheet& sheet,
                               const TPlatformRect& sourceRect, int halfWidth, int halfHeight,
                               int angle, double zoom) {
  if (!(zoom > 0) || std::isinf(zoom)) return;
  const double s = Sin256(angle), c = Cos256(angle), z = zoom;
  const double w = RectWidth(sourceRect), h = RectHeight(sourceRect);
  const double hw = halfWidth, hh = halfHeight, cx = centreX, cy = centreY;
  const double x0 = cx - z * (hw * c - hh * s), y0 = cy - z * (hw * s + hh * c);
  const double x1 = x0 + z * w * c, y1 = y0 + z * w * s;
  const double x2 = x0 - z * h * s, y2 = y0 + z * h * c;
  const double x3 = x2 + z * w * c, y3 = y2 + z * w * s;
  const int64_t xs[4] = {TruncClamped(x0), TruncClamped(x1), TruncClamped(x2), TruncClamped(x3)};
  const int64_t ys[4] = {TruncClamped(y0), TruncClamped(y1), TruncClamped(y2), TruncClamped(y3)};
  const int64_t left = std::max<int64_t>(*std::min_element(xs, xs + 4), 0);
  const int64_t right = std::min<int64_t>(*std::max_element(xs, xs + 4), BoardWidth);
  const int64_t top = std::max<int64_t>(*std::min_element(ys, ys + 4), 0);
  const int64_t bottom = std::min<int64_t>(*std::max_element(ys, ys + 4), BoardHeight);
  if (left >= right || top >= bottom) return;
  // Samples are used only inside the source rectangle and the sheet.
  const int64_t inLeft = std::max(sourceRect.Left, 0);
  int64_t inTop = std::max(sourceRect.Top, 0);
  const int64_t inRight = std::min(sourceRect.Right, sheet.Width());
  int64_t inBottom = std::min(sourceRect.Bottom, sheet.Height());
  if (inLeft >= inRight || inTop >= inBottom) return;
  // Fixed-point steps are kept small enough that a row of additions cannot overflow.
  const int64_t du =
      std::clamp<int64_t>(TruncClamped(c * 65536 / z), -(int64_t(1) << 40), int64_t(1) << 40);
  const int64_t dv =
      std::clamp<int64_t>(TruncClamped(-s * 65536 / z), -(int64_t(1) << 40), int64_t(1) << 40);
  HandOverBrightness(sheet);
  const uint16_t* colours = sheet.KeepColours ? sheet.GetColours() : nullptr;
  // A transparent sheet's rows of index 0 alone draw nothing.
  if (colours && sheet.Transparent) {
    const TVistrelSheet::TRowSpan ink = sheet.GetInkRows();
    inTop = std::max<int64_t>(inTop, ink.First);
    inBottom = std::min<int64_t>(inBottom, ink.End);
    if (inTop >= inBottom) return;
  }
  const int64_t count = right - left;
  // The source position of a board pixel, in source pixels.
  const auto sourceU = [&](double x, double y) {
    return ((x - cx) * c + (y - cy) * s) / z + hw + sourceRect.Left;
  };
  const auto sourceV = [&](double x, double y) {
    return ((y - cy) * c - (x - cx) * s) / z + hh + sourceRect.Top;
  };
  // When the positions at the box's corners stay well within 2^14 source pixels, every row
  // keeps its 16.16 positions unwrapped, and a row's samples lie within (count + 2) / 65536 of
  // the exact positions: the rows whose exact positions miss the used source rectangle by more
  // draw nothing and are left out.
  int64_t firstRow = top, endRow = bottom;
  bool allUnwrapped = inRight <= MaxUnwrappedCell && inBottom <= MaxUnwrappedCell && count < 65536;
  for (const double x : {double(left), double(right)})
    for (const double y : {double(top), double(bottom - 1)}) {
      constexpr double limit = 16384;
      const double u = sourceU(x, y), v = sourceV(x, y);
      allUnwrapped = allUnwrapped && std::abs(u) < limit && std::abs(v) < limit;
    }
  if (allUnwrapped) {
    // The board offset (a, b) of a source point from the centre, before turning, is
    // ((u - hw - left) z, (v - hh - top) z); its row offset after turning is a s + b c.
    const double slack = static_cast<double>(count + 2) / 65536;
    const double a0 = (inLeft - slack - hw - sourceRect.Left) * z;
    const double a1 = (inRight + slack - hw - sourceRect.Left) * z;
    const double b0 = (inTop - slack - hh - sourceRect.Top) * z;
    const double b1 = (inBottom + slack - hh - sourceRect.Top) * z;
    const double lowest = cy + std::min(a0 * s, a1 * s) + std::min(b0 * c, b1 * c);
    const double highest = cy + std::max(a0 * s, a1 * s) + std::max(b0 * c, b1 * c);
    if (std::isfinite(lowest) && std::isfinite(highest)) {
      firstRow = std::max(top, TruncClamped(std::floor(lowest)) - 1);
      endRow = std::min(bottom, TruncClamped(std::floor(highest)) + 2);
    }
  }
  const uint8_t* pixels = sheet.Pixels();
  const int64_t stride = sheet.Width();
  TLaneRow lanes;
  const uint16_t* boardEnd = Pixels.data() + Pixels.size();
  // Rows are planned a batch at a time before any is drawn: their starting positions and runs
  // do not hang on one another, so the arithmetic of many rows overlaps.
  struct TRowPlan {
    int64_t U, V, First, Last;
    bool Unwrapped;
  };
  constexpr int64_t batch = 32;
  TRowPlan plans[batch];
  WithPlot(sheet, [&](auto plot) {
    for (int64_t batchTop = firstRow; batchTop < endRow; batchTop += batch) {
      const int64_t rows = std::min(batch, endRow - batchTop);
      for (int64_t j = 0; j < rows; ++j) {
        const double y = static_cast<double>(batchTop + j);
        TRowPlan& plan = plans[j];
        plan.U = TruncClamped(sourceU(double(left), y) * 65536.0);
        plan.V = TruncClamped(sourceV(double(left), y) * 65536.0);
        plan.Unwrapped =
            allUnwrapped ||
            (RowStaysUnwrapped(plan.U, du, count) && RowStaysUnwrapped(plan.V, dv, count) &&
             inRight <= MaxUnwrappedCell && inBottom <= MaxUnwrappedCell);
        // The samples inside the source rectangle form one run of the row: only it is visited.
        plan.First = 0;
        plan.Last = count;
        if (plan.Unwrapped) {
          KeepWithin(plan.U, du, inLeft << 16, inRight << 16, plan.First, plan.Last);
          KeepWithin(plan.V, dv, inTop << 16, inBottom << 16, plan.First, plan.Last);
        }
      }
      for (int64_t j = 0; j < rows; ++j) {
        const TRowPlan& plan = plans[j];
        uint16_t* to = GetScanLine(static_cast<int>(batchTop + j));
        if (plan.Unwrapped) {
          // The samples are gathered a chunk at a time (with their kept colours), then drawn as
          // a row.
          int64_t uk = plan.U + du * plan.First, vk = plan.V + dv * plan.First;
          for (int64_t start = plan.First; start < plan.Last; start += LaneRowMost) {
            const int64_t n = std::min(LaneRowMost, plan.Last - start);
            if (colours) {
              for (int64_t k = 0; k < n; ++k, uk += du, vk += dv) {
                const int64_t at = (vk >> 16) * stride + (uk >> 16);
                lanes.Indices[k] = pixels[at];
                lanes.Colours[k] = colours[at];
              }
              lanes.Draw(plot, to + left + start, n, boardEnd);
            } else {
              for (int64_t k = 0; k < n; ++k, uk += du, vk += dv)
                lanes.Indices[k] = pixels[(vk >> 16) * stride + (uk >> 16)];
              plot.Row(to + left + start, lanes.Indices, n);
            }
          }
          continue;
        }
        int64_t u = plan.U, v = plan.V;
        for (int64_t x = left; x < right; ++x, u += du, v += dv) {
          const int64_t col = (u >> 16) & 0xFFFF, row = (v >> 16) & 0xFFFF;
          if (col >= inLeft && col < inRight && row >= inTop && row < inBottom)
            plot(to[x], sheet.GetScanLine(static_cast<int>(row))[col]);
        }
      }
    }
  });
}

void TVistrelBoard::WaveDraw(int centreX, int centreY, TVistrelSheet& sheet,
                             const TPlatformRect& sourceRect, int halfWidth, int halfHeight,
                             int amplitude, int wavelength, int phase, double zoom) {
  if (wavelength <= 0 || std::isnan(zoom)) return;
  const double z = zoom;
  const int64_t srcW = RectWidth(sourceRect), srcH = RectHeight(sourceRect);
  const int64_t left = centreX - TruncClamped(halfWidth * z);
  const int64_t right = centreX + TruncClamped(halfWidth * z);
  const int64_t top = centreY - TruncClamped(halfHeight * z);
  const int64_t bottom = centreY + TruncClamped(halfHeight * z);
  const int64_t destW = TruncClamped(z * srcW);
  if (left >= right || top >= bottom || srcW <= 0) return;
  int64_t srcTop = sourceRect.Top, srcRows = srcH, destTop = top, destRows = TruncClamped(z * srcH);
  if (!ClipScaled(srcTop, srcRows, destTop, destRows, sheet.Height()) ||
      !ClipScaled(destTop, destRows, srcTop, srcRows, BoardHeight))
    return;
  // Columns are mapped per pixel: the shift of each row decides which of them are visible.
  auto column = [&](int64_t i) {
    const int64_t c =
        sourceRect.Left + std::min<int64_t>(srcW - 1, MulDivTruncated(i, srcW, right - left));
    return c >= 0 && c < sheet.Width() ? c : -1;
  };
  HandOverBrightness(sheet);
  WithPlot(sheet, [&](auto plot) {
    for (int64_t j = 0; j < destRows; ++j) {
      const int64_t r =
          std::min(srcRows - 1, MulDivTruncated(srcH, j + destTop - top, bottom - top) +
                                    sourceRect.Top - srcTop) +
          srcTop;
      if (r < 0 || r >= sheet.Height()) continue;
      const int step = static_cast<int>((srcRows * j * 256 / destRows / wavelength) & 255);
      const int64_t shift = TruncClamped(z * amplitude * Sin256(phase + step));
      const uint8_t* from = sheet.GetScanLine(static_cast<int>(r));
      uint16_t* to = GetScanLine(static_cast<int>(destTop + j));
      const int64_t start = std::max<int64_t>(0, -(left + shift));
      const int64_t end = std::min<int64_t>(destW, BoardWidth - (left + shift));
      for (int64_t i = start; i < end; ++i)
        if (const int64_t c = column(i); c >= 0) plot(to[left + shift + i], from[c]);
    }
  });
}
