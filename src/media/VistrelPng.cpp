/*
 * Converts between PNG bytes and a TPlatformBitmap, holding one decoded or encoded row at a time
 * beside the picture. Reading walks the chunks in order: the header sizes the bitmap and the two
 * row buffers, so it must come before image data. Image data then passes through a single zlib
 * stream, is unfiltered against the row above and is copied into the bitmap. Writing runs the
 * other way, collecting deflate output in a fixed buffer that becomes one chunk whenever it fills.
 * Both directions swap red and blue in 24-bit pixels, as the two formats order them differently.
 */
#include "media/VistrelPng.h"

#include "platform/PlatformFiles.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const InvalidPngText = "Invalid PNG Image";
const char* const UnsupportedPngText = "Unsupported PNG Image";
const char* const ZlibErrorText = "Zlib Error";
const std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int MaxPngSide = 16384;
constexpr size_t IdatChunkSize = 65536;

class TPngReader {
public:
  explicit TPngReader(std::string_view data) : Data(data) {}

  // The next n bytes; a short read is the stream read error.
  std::string_view Take(uint64_t n) {
    // Pos stays within Data.size(), so this subtraction cannot wrap, and comparing this way avoids
    // overflow in Pos + n.
    if (n > Data.size() - Pos) throw EReadError(StreamReadErrorText);
    std::string_view bytes = Data.substr(Pos, n);
    Pos += n;
    return bytes;
  }
  uint32_t BigEndian32() {
    std::string_view b = Take(4);
    uint32_t v = 0;
    // The cast keeps bytes of 0x80 and above from being sign-extended over the higher bits.
    for (char c : b) v = v << 8 | static_cast<uint8_t>(c);
    return v;
  }
  // A chunk header: its length (at most 2^31 - 1) and its type.
  uint32_t ChunkHeader(std::string_view& type) {
    const uint32_t length = BigEndian32();
    type = Take(4);
    if (length > 0x7FFFFFFFu) throw EInvalidGraphic(InvalidPngText);
    return length;
  }

private:
  std::string_view Data;
  size_t Pos = 0;
};

// Ties inflateEnd to scope, so the stream is released on the normal return and on each throw
// during reading.
struct TInflater {
  z_stream Stream{};
  TInflater() {
    if (inflateInit(&Stream) != Z_OK) throw Exception(ZlibErrorText);
  }
  ~TInflater() { inflateEnd(&Stream); }
};

uint32_t BigEndianAt(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Undoes a row's filter in place. Both pointers are past the filter byte, and bpp is the distance
// to the same channel of the pixel on the left. Going left to right matters: row[i - bpp] must
// already be decoded. Filter 0 and unknown numbers leave the row as it is.
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length, size_t bpp) {
  switch (filter) {
  case 1:
    for (size_t i = bpp; i < length; ++i) row[i] += row[i - bpp];
    break;
  case 2:
    for (size_t i = 0; i < length; ++i) row[i] += previous[i];
    break;
  case 3:
    // The sum is formed as int, so it does not wrap at 256: left 200 and above 101 give 301 / 2 =
    // 150.
    for (size_t i = 0; i < length; ++i)
      row[i] += static_cast<uint8_t>(((i >= bpp ? row[i - bpp] : 0) + previous[i]) / 2);
    break;
  case 4:
    for (size_t i = 0; i < length; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0, b = previous[i],
                c = i >= bpp ? previous[i - bpp] : 0;
      // Picks the neighbour nearest to a + b - c, ties going to a, then b. With a = 50, b = 60, c
      // = 55, p is 55 and the distances are 5, 5 and 0, so c is added.
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      row[i] += static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
    break;
  default:
    break;
  }
}

} // namespace

void ReadPngImage(TPlatformBitmap& bitmap, std::string_view data) {
  TPngReader in(data);
  if (in.Take(8) != PngSignature) throw EInvalidGraphic(InvalidPngText);
  TInflater inflater;
  z_stream& z = inflater.Stream;

  bool haveHeader = false;
  int rowsDone = 0;
  size_t bpp = 1, rowLength = 0;
  std::vector<uint8_t> row, previous; // each: filter byte + row bytes
  for (;;) {
    std::string_view type;
    uint32_t length = in.ChunkHeader(type);
    if (type == "IHDR") {
      if (length > 13 || haveHeader) throw EInvalidGraphic(InvalidPngText);
      // A header shorter than 13 bytes reads as zeros past its end; one under 10 bytes is then
      // refused below for its depth or colour type.
      uint8_t header[13] = {};
      std::memcpy(header, in.Take(length).data(), length);
      const uint32_t width = BigEndianAt(header), height = BigEndianAt(header + 4);
      const uint8_t depth = header[8], colourType = header[9], interlace = header[12];
      if ((colourType != 2 && colourType != 3) || depth != 8 || interlace != 0)
        throw EInvalidGraphic(UnsupportedPngText);
      bpp = colourType == 2 ? 3 : 1;
      if (width < 1 || width > MaxPngSide || height < 1 || height > MaxPngSide ||
          int64_t(width) * height * int64_t(bpp) > MaxBitmapBytes)
        throw EInvalidGraphic(InvalidPngText);
      bitmap.SetFormat(static_cast<int>(width), static_cast<int>(height), int(bpp) * 8);
      rowLength = bitmap.RowBytes();
      row.assign(rowLength + 1, 0);
      // The first row has none above it, so its filters see zeros.
      previous.assign(rowLength + 1, 0);
      haveHeader = true;
    } else if (type == "PLTE") {
      if (length > 768) throw EInvalidGraphic(InvalidPngText);
      // Entries that a short palette leaves out stay black, though the count is set to 256.
      bitmap.Palette.fill(0);
      std::memcpy(bitmap.Palette.data(), in.Take(length).data(), length);
      bitmap.PaletteCount = 256;
    } else if (type == "IDAT") {
      if (!haveHeader) throw EInvalidGraphic(InvalidPngText);
      std::string_view chunk = in.Take(length);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
      z.avail_in = static_cast<uInt>(chunk.size());
      while (rowsDone < bitmap.Height) {
        size_t filled = 0;
        // A row is finished within this loop even when its data spans chunks: if a 301-byte row
        // gets 120 bytes here, the other 181 come from the IDAT fetched below.
        while (filled < row.size()) {
          z.next_out = row.data() + filled;
          z.avail_out = static_cast<uInt>(row.size() - filled);
          const int result = inflate(&z, Z_NO_FLUSH);
          const size_t produced = row.size() - filled - z.avail_out;
          filled += produced;
          if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw EInvalidGraphic(InvalidPngText);
          // A stream that ends between rows leaves the rest 0; one that ends inside a row is
          // broken.
          if (result == Z_STREAM_END && filled < row.size()) {
            if (filled == 0) break;
            throw EInvalidGraphic(InvalidPngText);
          }
          // With the input used up, zlib may still hold output, so it is called again until a call
          // produces nothing.
          if (produced > 0 || z.avail_in > 0) continue;
          // This chunk is used up: a row not started waits for the next IDAT; a row begun
          // must continue in the chunk that follows.
          if (filled == 0) break;
          // Steps over the used chunk's CRC to reach the next header. The CRC of the chunk fetched
          // here is taken at the end of the outer loop.
          in.Take(4);
          length = in.ChunkHeader(type);
          if (type != "IDAT") throw EInvalidGraphic(InvalidPngText);
          chunk = in.Take(length);
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
          z.avail_in = static_cast<uInt>(chunk.size());
        }
        if (filled < row.size()) break;
        Unfilter(row[0], row.data() + 1, previous.data() + 1, rowLength, bpp);
        uint8_t* target = bitmap.ScanLine(rowsDone);
        std::memcpy(target, row.data() + 1, rowLength);
        // Only the bitmap's copy is swapped; row keeps the file's channel order because the next
        // row is unfiltered against it.
        if (bpp == 3)
          for (size_t i = 0; i < rowLength; i += 3) std::swap(target[i], target[i + 2]);
        row.swap(previous);
        ++rowsDone;
      }
    } else if (type == "IEND") {
      if (length != 0) throw EInvalidGraphic(InvalidPngText);
      in.Take(4);
      return;
    } else {
      in.Take(length);
    }
    in.Take(4);
  }
}

void LoadPngFile(TPlatformBitmap& bitmap, const std::string& fileName) {
  ReadPngImage(bitmap, ReadWholeFile(fileName));
}

namespace {

void AppendBigEndian32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

// The length field counts the data alone, while the CRC covers the type and the data, hence
// typeAt.
void AppendChunk(std::string& out, const char* type, const uint8_t* data, size_t length) {
  AppendBigEndian32(out, static_cast<uint32_t>(length));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), length);
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(out.data() + typeAt), static_cast<uInt>(length + 4));
  AppendBigEndian32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::string WritePngImage(const TPlatformBitmap& bitmap) {
  if (bitmap.BitsPerPixel != 8 && bitmap.BitsPerPixel != 24)
    throw EInvalidGraphic("Inavlid image format");
  const bool indexed = bitmap.BitsPerPixel == 8;
  const int width = std::max(bitmap.Width, 0), height = std::max(bitmap.Height, 0);
  std::string out(PngSignature);
  uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, uint8_t(indexed ? 3 : 2), 0, 0, 0};
  // Big-endian sizes: a width of 320 is stored as 0, 0, 1, 64.
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(uint32_t(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(uint32_t(height) >> (24 - 8 * i));
  }
  AppendChunk(out, "IHDR", header, sizeof header);
  if (indexed) AppendChunk(out, "PLTE", bitmap.Palette.data(), 768);

  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw Exception(ZlibErrorText);
  // line[0] stays 0, so each row is written with filter type 0, unfiltered.
  std::vector<uint8_t> buffer(IdatChunkSize), line(bitmap.RowBytes() + 1, 0);
  // Feeds the current input to deflate, emitting an IDAT each time the buffer fills. A partly
  // filled buffer carries over to the next call; Z_FINISH repeats until the stream ends. The
  // stream is a plain struct here, so it is ended by hand before throwing.
  auto pump = [&](int flush) {
    int result;
    do {
      result = deflate(&z, flush);
      if (result < 0 && result != Z_BUF_ERROR) {
        deflateEnd(&z);
        throw Exception(ZlibErrorText);
      }
      if (z.avail_out == 0) {
        AppendChunk(out, "IDAT", buffer.data(), buffer.size());
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
      }
    } while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  };
  z.next_out = buffer.data();
  z.avail_out = static_cast<uInt>(buffer.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(line.data() + 1, bitmap.ScanLine(y), bitmap.RowBytes());
    if (!indexed)
      for (size_t i = 1; i < line.size(); i += 3) std::swap(line[i], line[i + 2]);
    z.next_in = line.data();
    z.avail_in = static_cast<uInt>(line.size());
    pump(Z_NO_FLUSH);
  }
  pump(Z_FINISH);
  deflateEnd(&z);
  // What remains after the last full chunk: 60000 bytes still free of 65536 leave 5536 to write.
  const size_t rest = buffer.size() - z.avail_out;
  if (rest > 0) AppendChunk(out, "IDAT", buffer.data(), rest);
  AppendChunk(out, "IEND", nullptr, 0);
  return out;
}
