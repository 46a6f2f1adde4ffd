/*
 * Converts between XYZ data and 8-bit bitmaps, with zlib doing the packing. Reading checks the
 * header and unpacks everything into a buffer of its own before it touches the bitmap, so a failed
 * read leaves the bitmap as it was. Writing joins palette and pixels into one block, packs it in
 * one call and puts the header in front.
 */
#include "media/VistrelXyz.h"

#include "platform/PlatformFiles.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

const char* const InvalidXyzText = "Invalid XYZ Image";
const char* const ZlibErrorText = "Zlib Error";

} // namespace

void ReadXyzImage(TPlatformBitmap& bitmap, std::string_view data) {
  if (data.size() < 4) throw EReadError(StreamReadErrorText);
  if (data.substr(0, 4) != "XYZ1") throw EInvalidGraphic(InvalidXyzText);
  if (data.size() < 8) throw EReadError(StreamReadErrorText);
  const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
  const int width = byteAt(4) | byteAt(5) << 8, height = byteAt(6) | byteAt(7) << 8;
  // Taken in 64 bits because two 16-bit sides can give 4294836225, too much for an int; the limit
  // is tested before anything is allocated.
  const int64_t pixelBytes = int64_t(width) * height;
  if (pixelBytes > MaxBitmapBytes) throw EInvalidGraphic(InvalidXyzText);

  // Zero-filled, so a complete stream that holds too little leaves the remaining colours and
  // pixels 0.
  std::vector<uint8_t> buffer(static_cast<size_t>(768 + pixelBytes), 0);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw Exception(ZlibErrorText);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + 8));
  stream.avail_in = static_cast<uInt>(data.size() - 8);
  stream.next_out = buffer.data();
  stream.avail_out = static_cast<uInt>(buffer.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  // With Z_FINISH, a stream that is cut short or holds more than the buffer gives Z_BUF_ERROR,
  // which is negative and so ends here.
  if (result < 0) throw Exception(ZlibErrorText);

  bitmap.SetFormat(width, height, 8);
  std::memcpy(bitmap.Palette.data(), buffer.data(), 768);
  bitmap.PaletteCount = 256;
  if (pixelBytes > 0) std::memcpy(bitmap.Pixels.data(), buffer.data() + 768, pixelBytes);
}

void LoadXyzFile(TPlatformBitmap& bitmap, const std::string& fileName) {
  ReadXyzImage(bitmap, ReadWholeFile(fileName));
}

std::string WriteXyzImage(const TPlatformBitmap& bitmap) {
  if (bitmap.BitsPerPixel != 8) throw EInvalidGraphic("Inavlid image format");
  if (bitmap.Width > 0xFFFF || bitmap.Height > 0xFFFF) throw EInvalidGraphic(InvalidXyzText);
  const int width = std::max(bitmap.Width, 0), height = std::max(bitmap.Height, 0);
  std::vector<uint8_t> raw(bitmap.Palette.begin(), bitmap.Palette.end());
  raw.insert(raw.end(), bitmap.Pixels.begin(), bitmap.Pixels.end());

  // compressBound is the worst case, so a single deflate call with Z_FINISH has room for
  // everything.
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw Exception(ZlibErrorText);
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t packedSize = stream.total_out;
  deflateEnd(&stream);
  if (result < 0) throw Exception(ZlibErrorText);

  std::string out = "XYZ1";
  // Low byte first: 320 becomes 0x40, 0x01.
  for (int v : {width, height}) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
  }
  out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
  return out;
}
