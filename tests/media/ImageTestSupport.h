// Small builders of image files for the codec tests: PNG chunks around hand-made zlib streams
// of stored blocks, and BMP files.
#pragma once

#include "platform/PlatformBmp.h"
#include "support/SharedData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagetest {

// Keeps the low eight bits of a value, so callers may pass 0x80 to 0xFF without a cast.
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

inline std::string BigEndian32(uint32_t v) {
  return Bytes({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
}

// Writes the lowest bytes first and drops the rest: 300 in two bytes is 2C 01. StoredZlib relies
// on this to cut a 32-bit complement down to 16 bits.
inline std::string LittleEndian(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 255);
  return out;
}

// The bitwise, reflected CRC-32 that PNG uses, starting from all ones and inverted at the end. The
// text 123456789 gives CBF43926.
inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// The length counts the data alone, while the CRC covers type and data.
inline std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian32(static_cast<uint32_t>(data.size())) + type + data +
         BigEndian32(Crc32(type + data));
}

// The two fixed zeros are the compression and filter methods, the only values PNG defines.
inline std::string Ihdr(uint32_t width, uint32_t height, int depth, int colourType,
                        int interlace = 0) {
  return Chunk("IHDR", BigEndian32(width) + BigEndian32(height) +
                           Bytes({depth, colourType, 0, 0, interlace}));
}

// Eight bytes, which is why Chunks starts reading at offset 8.
inline const std::string PngSignature = "\x89PNG\r\n\x1a\n";

// A zlib stream of stored (uncompressed) deflate blocks.
inline std::string StoredZlib(const std::string& raw) {
  // The two header bytes must form a multiple of 31 when read as one big-endian number: 0x7801 is
  // 31 * 991.
  std::string out = Bytes({0x78, 0x01});
  size_t at = 0;
  // The body runs once even for empty input, because a deflate stream needs a final block; that
  // block then has length 0.
  do {
    // A stored block has a 16-bit length field, so longer data is split.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // Bit 0 marks the final block; the two type bits stay 0 for stored, and the rest pads to a
    // whole byte.
    out += static_cast<char>(last ? 1 : 0);
    // The length is followed by its complement: 20 bytes give 14 00 EB FF.
    out += LittleEndian(static_cast<uint32_t>(n), 2) + LittleEndian(static_cast<uint32_t>(~n), 2);
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 over the raw data, not over the block headers. Empty input gives 1, and a single byte
  // 97 gives 00620062.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return out + BigEndian32(b << 16 | a);
}

// The chunks of a PNG file (after the signature) as (type, data) pairs.
inline std::vector<std::pair<std::string, std::string>> Chunks(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> out;
  // A chunk takes at least 12 bytes for length, type and CRC; a shorter tail is left out. The CRC
  // is stepped over, not checked.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = static_cast<uint32_t>(
        static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
        static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
    out.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
    at += 12 + length;
  }
  return out;
}

// An 8-bit BMP: rows given top-down; stored bottom-up unless topDown; paletteCount entries of
// (i, 2i, 255 - i).
inline std::string Bmp8(int width, const std::vector<std::vector<int>>& rows, int paletteCount,
                        bool topDown) {
  const int height = static_cast<int>(rows.size());
  // BMP rows are padded to a multiple of four bytes: width 5 gives 8.
  const int stride = (width + 3) / 4 * 4;
  std::string pixels;
  for (int i = 0; i < height; ++i) {
    const std::vector<int>& row = rows[topDown ? i : height - 1 - i];
    std::string line(stride, '\0');
    for (int x = 0; x < width; ++x) line[x] = static_cast<char>(row[x]);
    pixels += line;
  }
  // Pixels start after both headers and the four-byte palette entries: 256 entries put them at
  // 1078.
  const uint32_t offset = 14 + 40 + 4 * paletteCount;
  std::string out = "BM" + LittleEndian(offset + static_cast<uint32_t>(pixels.size()), 4) +
                    LittleEndian(0, 4) + LittleEndian(offset, 4);
  // A negative height, written as two's complement, tells a reader that the rows are stored
  // top-down.
  out += LittleEndian(40, 4) + LittleEndian(width, 4) +
         LittleEndian(static_cast<uint32_t>(topDown ? -height : height), 4) + LittleEndian(1, 2) +
         LittleEndian(8, 2) + LittleEndian(0, 4) + LittleEndian(uint32_t(pixels.size()), 4) +
         LittleEndian(2835, 4) + LittleEndian(2835, 4) + LittleEndian(paletteCount, 4) +
         LittleEndian(0, 4);
  // The green value wraps for entries from 128 on: entry 200 is stored as 55, 144, 200, 0.
  for (int i = 0; i < paletteCount; ++i) out += Bytes({255 - i, (2 * i) & 255, i, 0}); // b, g, r
  return out + pixels;
}

inline bool HaveImageMagick() {
  return std::system("convert -version > /dev/null 2>&1") == 0;
}

// The RGB triples ImageMagick reads from an image file (empty when it fails).
inline std::string ImageMagickRgb(const std::string& path) {
  const std::string out = path + ".rgb";
  // The rgb: prefix asks for raw samples without a header. The path stands in single quotes, so it
  // may hold spaces but no single quote.
  if (std::system(("convert '" + path + "' -depth 8 'rgb:" + out + "'").c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The RGB triples of an 8-bit bitmap's pixels through its palette.
inline std::string PaletteRgb(const TPlatformBitmap& bitmap) {
  std::string out;
  // Needs one index byte per pixel; index 255 reaches the last palette bytes, 765 to 767.
  for (uint8_t i : bitmap.Pixels)
    for (int c = 0; c < 3; ++c) out += static_cast<char>(bitmap.Palette[i * 3 + c]);
  return out;
}

} // namespace imagetest
