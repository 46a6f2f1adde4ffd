/*
 * Packs the picture as 8-bit RGB rows, deflates them in one go and wraps header, data and end
 * marker in PNG chunks. The file is built in memory and written only at the end, so a failed
 * compression leaves the path untouched.
 */
#include "platform/PlatformPngShot.h"

#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <vector>
#include <zlib.h>

namespace {

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian(out, static_cast<uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

} // namespace

void WriteRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // Each PNG row starts with its filter type; 0 leaves the bytes unfiltered.
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      uint16_t p = pixels[static_cast<size_t>(y) * width + x];
      int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      // Repeating the top bits below fills the range: 31 becomes 248 | 7 = 255, and 0 stays 0.
      raw += static_cast<char>((r << 3) | (r >> 2));
      raw += static_cast<char>((g << 2) | (g >> 4));
      raw += static_cast<char>((b << 3) | (b >> 2));
    }
  }
  // Going in, packedSize is the buffer's capacity; compress2 sets it to the length used.
  uLongf packedSize = compressBound(raw.size());
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                6) != Z_OK)
    throw EFCreateError(CannotCreateFileText(path));
  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", std::string(reinterpret_cast<char*>(packed.data()), packedSize));
  PutChunk(png, "IEND", "");
  ReplaceFileAtomically(path, png);
}
