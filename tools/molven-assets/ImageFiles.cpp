/*
 * Turns a canvas into the bytes of an XYZ or BMP picture and writes byte strings to disk. Both
 * encoders build the whole file in memory with the Put helpers, which append numbers in a fixed
 * byte order whatever the machine's own. XYZ packs palette and pixels into one zlib stream, while
 * BMP stores them plainly.
 */
#include "ImageFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// A zlib stream of stored (uncompressed) deflate blocks: always the same bytes for the same
// input, and readable by any inflater.
std::string StoredZlib(const std::string& data) {
  std::string out = {'\x78', '\x01'};
  size_t pos = 0;
  // A stored block holds at most 65535 bytes, as its length has 16 bits. The loop tests at the end
  // so that empty data still gets its one final block.
  do {
    size_t n = std::min<size_t>(65535, data.size() - pos);
    out += static_cast<char>(pos + n == data.size() ? 1 : 0);
    PutLe16(out, static_cast<unsigned>(n));
    PutLe16(out, static_cast<unsigned>(~n & 0xFFFF));
    out.append(data, pos, n);
    pos += n;
  } while (pos < data.size());
  // The Adler-32 checksum of the uncompressed data, which zlib stores high byte first.
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(out, (b << 16) | a);
  return out;
}

std::string PaletteBytes(const TCanvas& image) {
  return std::string(reinterpret_cast<const char*>(image.Palette.data()), image.Palette.size());
}

} // namespace

void PutLe16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutLe32(std::string& out, unsigned long v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, (v >> 16) & 0xFFFF);
}
void PutBe16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void PutBe32(std::string& out, unsigned long v) {
  PutBe16(out, (v >> 16) & 0xFFFF);
  PutBe16(out, v & 0xFFFF);
}

std::string EncodeXyz(const TCanvas& image) {
  std::string out = "XYZ1";
  PutLe16(out, image.Width);
  PutLe16(out, image.Height);
  std::string body = PaletteBytes(image);
  body.append(reinterpret_cast<const char*>(image.Pixels.data()), image.Pixels.size());
  // A 320x240 picture has a body of 768 + 76800 = 77568 bytes and so takes two stored blocks.
  return out + StoredZlib(body);
}

std::string EncodeBmp(const TCanvas& image) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
  const unsigned stride = (image.Width + 3) & ~3u;
  const unsigned bits = 14 + 40 + 1024;
  std::string out = "BM";
  PutLe32(out, bits + stride * image.Height);
  PutLe32(out, 0);
  PutLe32(out, bits);
  PutLe32(out, 40);
  PutLe32(out, image.Width);
  PutLe32(out, image.Height);
  PutLe16(out, 1);
  PutLe16(out, 8);
  PutLe32(out, 0); // BI_RGB
  PutLe32(out, stride * image.Height);
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, 256);
  PutLe32(out, 0);
  for (int i = 0; i < 256; ++i) {
    out += static_cast<char>(image.Palette[i * 3 + 2]);
    out += static_cast<char>(image.Palette[i * 3 + 1]);
    out += static_cast<char>(image.Palette[i * 3]);
    out += '\0';
  }
  // A positive height in the header means that the bottom row comes first.
  for (int y = image.Height - 1; y >= 0; --y) {
    out.append(reinterpret_cast<const char*>(&image.Pixels[static_cast<size_t>(y) * image.Width]),
               image.Width);
    out.append(stride - image.Width, '\0');
  }
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers both opening
  // and writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}
