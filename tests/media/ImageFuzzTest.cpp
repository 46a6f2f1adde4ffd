// Seeded random mutations of valid files through the image readers: each either reads or fails
// with one of the engine's exceptions, never anything else (the sanitizer build also catches
// stray memory access).
#include "media/ImageTestSupport.h"
#include "media/VistrelPng.h"
#include "media/VistrelXyz.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace imagetest;

namespace {

// Mutated inputs per Fuzz call, shared by its seeds in turn: 750 for each of the four PNG seeds,
// 1000 for each of three.
constexpr int Rounds = 3000;

// Applies one to four random edits to its own copy of the data. The random numbers come from the
// caller's generator, so a failing input comes back when the same build runs with the same seed;
// another standard library may draw other values.
std::string Mutate(std::string data, std::mt19937& random) {
  auto any = [&](size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  const int edits = 1 + static_cast<int>(any(4));
  // Cutting or erasing can leave nothing, and the edits below need a byte at the chosen position,
  // so an empty string ends the loop.
  for (int e = 0; e < edits && !data.empty(); ++e) {
    const size_t at = any(data.size());
    switch (any(7)) {
    case 0:
      data[at] = static_cast<char>(data[at] ^ (1 << any(8)));
      break;
    case 1:
      data[at] = static_cast<char>(random());
      break;
    case 2: {
      static const int interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x40, 0x10};
      data[at] = static_cast<char>(interesting[any(7)]);
      break;
    }
    case 3:
      // Keeps the bytes before the position; position 0 leaves an empty file.
      data.resize(at);
      break;
    case 4:
      // Repeats a run of up to 63 bytes from elsewhere in the file; substr shortens a run that
      // meets the end.
      data.insert(at, data.substr(any(data.size()), any(64)));
      break;
    case 5:
      data.erase(at, any(16));
      break;
    default: {
      // A big-endian or little-endian 32-bit field set to an extreme.
      static const uint32_t extremes[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 16384, 16385};
      const std::string v =
          any(2) ? BigEndian32(extremes[any(6)]) : LittleEndian(extremes[any(6)], 4);
      // Near the end fewer than four bytes are replaced but all four are written, so the file
      // grows: at position 8 of 10 bytes it becomes 12 long.
      data.replace(at, std::min<size_t>(4, data.size() - at), v);
    }
    }
  }
  return data;
}

// Counts the engine's own exceptions as proper refusals. Another exception type is not caught here
// and fails the test.
void Fuzz(const std::vector<std::string>& seeds, unsigned seed,
          const std::function<void(const std::string&)>& read) {
  std::mt19937 random(seed);
  int failures = 0;
  for (int i = 0; i < Rounds; ++i) {
    const std::string input = Mutate(seeds[i % seeds.size()], random);
    try {
      read(input);
    } catch (const Exception&) {
      ++failures;
    }
  }
  // Without a single refusal the mutations would have tested nothing but valid files.
  EXPECT_GT(failures, 0) << "the mutations never broke a file";
}

TPlatformBitmap Picture(int width, int height, int bits) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(width, height, bits);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i)
    bitmap.Pixels[i] = static_cast<uint8_t>(i * 13 % 7);
  // The cast wraps at 256: entry 100 starts at byte 300 and holds 44, 45, 46.
  for (int i = 0; i < 768; ++i) bitmap.Palette[i] = static_cast<uint8_t>(i);
  return bitmap;
}

} // namespace

TEST(ImageFuzz, PngReader) {
  const std::string indexed = WritePngImage(Picture(9, 7, 8));
  std::string split = PngSignature;
  for (const auto& [type, data] : Chunks(indexed)) {
    if (type != "IDAT") {
      split += Chunk(type, data);
      continue;
    }
    // Five-byte pieces make the reader join the zlib stream across many IDAT chunks.
    for (size_t i = 0; i < data.size(); i += 5) split += Chunk("IDAT", data.substr(i, 5));
  }
  // Two rows of three RGB pixels, each a filter byte and nine data bytes: Paeth (4) first, then
  // Average (3).
  const std::string filtered =
      PngSignature + Ihdr(3, 2, 8, 2) +
      Chunk("IDAT",
            StoredZlib(Bytes({4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 9, 8, 7, 6, 5, 4, 3, 2, 1}))) +
      Chunk("IEND", "");
  Fuzz({indexed, split, filtered, WritePngImage(Picture(4, 3, 24))}, 1, [](const std::string& in) {
    TPlatformBitmap bitmap;
    ReadPngImage(bitmap, in);
  });
}

TEST(ImageFuzz, XyzReader) {
  Fuzz({WriteXyzImage(Picture(9, 7, 8)), WriteXyzImage(Picture(0, 3, 8)),
        "XYZ1" + LittleEndian(5, 2) + LittleEndian(2, 2) + StoredZlib(std::string(778, '\3'))},
       2, [](const std::string& in) {
         TPlatformBitmap bitmap;
         ReadXyzImage(bitmap, in);
       });
}

TEST(ImageFuzz, BmpReader) {
  const std::vector<std::vector<int>> rows = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {0, 1, 0, 1, 0}};
  // The header, info header and eight palette entries take 14 + 40 + 32 = 86 bytes; the plain
  // pixels after them give way to run-length data with runs, a literal stretch, a delta and an end
  // mark.
  std::string rle = Bmp8(4, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 8, false).substr(0, 86) +
                    Bytes({3, 7, 1, 2, 0, 0, 0, 4, 1, 2, 3, 4, 0, 2, 1, 0, 0, 1});
  // Byte 30 is the compression field; 1 means 8-bit run-length coding.
  rle.replace(30, 4, LittleEndian(1, 4));
  Fuzz({Bmp8(5, rows, 12, false), Bmp8(5, rows, 256, true), rle}, 3, [](const std::string& in) {
    const TPlatformBitmap bitmap = ReadBmpImage(in);
    // A successful 8-bit read must give one byte per pixel, without the file's row padding.
    if (bitmap.BitsPerPixel == 8) {
      ASSERT_EQ(bitmap.Pixels.size(), size_t(bitmap.Width) * bitmap.Height);
    }
  });
}
