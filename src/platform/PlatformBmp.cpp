/*
 * Reads a BMP file from memory into a TPlatformBitmap. The header is checked first, and a depth
 * other than 8 ends there with only the format set. An 8-bit file goes to SDL's loader, by way of
 * a copy with a full palette when its own is short, and the resulting rows and colours are then
 * copied out.
 */
#include "platform/PlatformBmp.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char* const InvalidBitmapText = "Invalid Bitmap Image.";

// Checks no bounds: callers make sure that data reaches past at + bytes.
uint32_t Le(std::string_view data, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

void PutLe(std::string& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The loader refuses pixels that use entries beyond the palette the file states; a copy of
// the file with the palette grown to 256 entries (black after the file's own) reads them.
std::string WithFullPalette(std::string_view data, uint32_t headerSize, uint32_t colours) {
  const size_t paletteAt = 14 + static_cast<size_t>(headerSize);
  const uint32_t pixelsAt = Le(data, 10, 4);
  // A pixel offset inside the headers or past the end leaves nothing to rearrange, so the file
  // goes to the loader as it is.
  if (pixelsAt < paletteAt || pixelsAt > data.size()) return std::string(data);
  std::string out(data.substr(0, paletteAt));
  // Stops at the pixels when the file states more colours than it has room for.
  out += data.substr(paletteAt, std::min<size_t>(colours * 4, pixelsAt - paletteAt));
  out.resize(paletteAt + 256 * 4, '\0');
  const uint32_t newPixelsAt = static_cast<uint32_t>(out.size());
  out += data.substr(pixelsAt);
  // File size, pixel offset and colour count must all follow the larger palette. With a 40-byte
  // header and 16 colours the pixels move from 118 to 1078.
  PutLe(out, 2, static_cast<uint32_t>(out.size()));
  PutLe(out, 10, newPixelsAt);
  PutLe(out, 46, 256);
  return out;
}

struct TSurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

} // namespace

// Leaves the palette untouched. The fields are set before the pixels because Empty and RowBytes
// read them.
void TPlatformBitmap::SetFormat(int width, int height, int bitsPerPixel) {
  Width = width;
  Height = height;
  BitsPerPixel = bitsPerPixel;
  Pixels.clear();
  if ((bitsPerPixel == 8 || bitsPerPixel == 24) && !Empty())
    Pixels.assign(RowBytes() * static_cast<size_t>(height), 0);
}

TPlatformBitmap ReadBmpImage(std::string_view data) {
  // The header is read here to refuse other depths before the loader expands them to 8 bits,
  // and to bound the size it allocates.
  if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
    throw EInvalidGraphic(InvalidBitmapText);
  uint32_t headerSize = Le(data, 14, 4);
  int64_t width, height;
  int depth;
  uint32_t compression = 0;
  if (headerSize == 12) {
    width = Le(data, 18, 2);
    height = Le(data, 20, 2);
    depth = static_cast<int>(Le(data, 24, 2));
  } else {
    if (headerSize < 40 || data.size() < 34) throw EInvalidGraphic(InvalidBitmapText);
    width = static_cast<int32_t>(Le(data, 18, 4));
    height = static_cast<int32_t>(Le(data, 22, 4));
    depth = static_cast<int>(Le(data, 28, 2));
    compression = Le(data, 30, 4);
  }
  // A negative height marks rows stored top-down. In 64 bits even the lowest 32-bit value can be
  // negated.
  if (height < 0) height = -height;
  // The product is also taken in 64 bits and cannot overflow. 8192 by 8192 just meets the limit;
  // one more row is refused.
  if (width <= 0 || height <= 0 || width * height > MaxBitmapBytes)
    throw EInvalidGraphic(InvalidBitmapText);

  TPlatformBitmap bitmap;
  if (depth != 8) {
    bitmap.SetFormat(static_cast<int>(width), static_cast<int>(height), depth);
    return bitmap;
  }
  if (compression != 0 && compression != 1) throw EInvalidGraphic(InvalidBitmapText);

  // A core header states no palette size: its palette always has 256 entries.
  const uint32_t colours = headerSize >= 40 && data.size() >= 50 ? Le(data, 46, 4) : 0;
  // Must outlive the loading: data becomes a view of it, and SDL reads that memory in place.
  std::string widened;
  if (colours > 0 && colours < 256) {
    widened = WithFullPalette(data, headerSize, colours);
    data = widened;
  }
  SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!source) throw EInvalidGraphic(InvalidBitmapText);
  // The 1 makes the loader close source, whether it succeeds or not.
  std::unique_ptr<SDL_Surface, TSurfaceDeleter> surface(SDL_LoadBMP_RW(source, 1));
  if (!surface || surface->format->BitsPerPixel != 8 || !surface->format->palette)
    throw EInvalidGraphic(InvalidBitmapText);

  bitmap.SetFormat(surface->w, surface->h, 8);
  if (SDL_MUSTLOCK(surface.get())) SDL_LockSurface(surface.get());
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  // Copied row by row because the surface's pitch may include padding, which the bitmap does not
  // have.
  for (int row = 0; row < surface->h; ++row)
    std::memcpy(bitmap.ScanLine(row), pixels + static_cast<size_t>(row) * surface->pitch,
                bitmap.RowBytes());
  if (SDL_MUSTLOCK(surface.get())) SDL_UnlockSurface(surface.get());
  const SDL_Palette* palette = surface->format->palette;
  // The file's own entries, and the black ones its pixels use beyond them.
  int used = colours > 0 && colours < 256 ? static_cast<int>(colours) : palette->ncolors;
  // With 16 stated colours and a pixel of value 20, the count becomes 21 and entries 16 to 20 are
  // black.
  for (uint8_t pixel : bitmap.Pixels) used = std::max(used, pixel + 1);
  bitmap.PaletteCount = std::min({used, palette->ncolors, 256});
  for (int i = 0; i < bitmap.PaletteCount; ++i) {
    bitmap.Palette[i * 3] = palette->colors[i].r;
    bitmap.Palette[i * 3 + 1] = palette->colors[i].g;
    bitmap.Palette[i * 3 + 2] = palette->colors[i].b;
  }
  return bitmap;
}
