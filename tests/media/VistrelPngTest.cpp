/*
 * Checks the PNG reader and writer against images built byte by byte, files from a PNG test suite
 * and pictures converted by ImageMagick. Most input is put together from the signature and single
 * chunks, which lets a test split, add, shorten or spoil one part and leave the rest intact. Read
 * decodes such a string into a bitmap, and ErrorOf turns a failure into its message for
 * comparison. The reader takes 8-bit palette and truecolour images, while TVistrelSheet on top of
 * it accepts the palette kind only. Checks that need the suite or ImageMagick are skipped when
 * these are absent.
 */
#include "media/VistrelPng.h"
#include "media/ImageTestSupport.h"
#include "media/VistrelSheet.h"
#include "platform/PlatformFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace imagetest;

namespace {

TPlatformBitmap Read(const std::string& png) {
  TPlatformBitmap bitmap;
  ReadPngImage(bitmap, png);
  return bitmap;
}

// Gives the message of an Exception, or "no error" if the image decodes; an exception of another
// type passes through and fails the test.
std::string ErrorOf(const std::string& png) {
  try {
    Read(png);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

// A 5 x 4 palette image with distinct indices and a 6-entry palette.
TPlatformBitmap Sample() {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(5, 4, 8);
  for (int i = 0; i < 20; ++i) bitmap.Pixels[i] = static_cast<uint8_t>(i % 6);
  for (int i = 0; i < 18; ++i) bitmap.Palette[i] = static_cast<uint8_t>(10 * i + 3);
  // The reader reports 256 entries however many the file holds, so the sample does the same
  // although only 6 are filled.
  bitmap.PaletteCount = 256;
  return bitmap;
}

// The PNG rebuilt with its image data split at the given offsets, and extra chunks before IEND.
std::string Resplit(const std::string& png, const std::vector<size_t>& cuts,
                    const std::string& extra = "") {
  std::string idat, out = PngSignature;
  for (const auto& [type, data] : Chunks(png)) {
    if (type == "IDAT")
      idat += data;
    else if (type != "IEND")
      out += Chunk(type, data);
  }
  size_t from = 0;
  // Cuts are offsets into the joined data and must not decrease. A repeated offset gives an empty
  // chunk: 0, 0, 3, 3, 9 make chunks of 0, 0, 3, 0 and 6 bytes, and the rest follows in a last
  // one.
  for (size_t cut : cuts) {
    out += Chunk("IDAT", idat.substr(from, cut - from));
    from = cut;
  }
  out += Chunk("IDAT", idat.substr(from));
  return out + extra + Chunk("IEND", "");
}

} // namespace

TEST(VistrelPng, WriterAndReaderRoundTrip) {
  const TPlatformBitmap sample = Sample();
  const TPlatformBitmap back = Read(WritePngImage(sample));
  EXPECT_EQ(back.BitsPerPixel, 8);
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(back.Height, 4);
  EXPECT_EQ(back.Pixels, sample.Pixels);
  EXPECT_EQ(back.Palette, sample.Palette);

  TPlatformBitmap colour;
  colour.SetFormat(2, 1, 24);
  colour.Pixels = {1, 2, 3, 4, 5, 6};
  const std::string png = WritePngImage(colour);
  // Byte 9 of the header data is the colour type, after four bytes each of width and height and
  // one of depth.
  EXPECT_EQ(static_cast<uint8_t>(Chunks(png)[0].second[9]), 2) << "truecolour";
  EXPECT_EQ(Read(png).Pixels, colour.Pixels);
}

TEST(VistrelPng, WriterCutsImageDataIntoChunksOf65536) {
  TPlatformBitmap noise;
  noise.SetFormat(400, 400, 8);
  // Random bytes hardly compress, so 400 x 400 pixels stay near 160000 bytes and need three
  // chunks: two full ones and a shorter last. The fixed seed keeps the data the same on each run.
  std::mt19937 random(7);
  for (uint8_t& p : noise.Pixels) p = static_cast<uint8_t>(random());
  const std::string png = WritePngImage(noise);
  std::vector<size_t> sizes;
  for (const auto& [type, data] : Chunks(png))
    if (type == "IDAT") sizes.push_back(data.size());
  ASSERT_GE(sizes.size(), 3u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 65536u);
  EXPECT_LT(sizes.back(), 65536u);
  EXPECT_EQ(Chunks(png).back().first, "IEND");
  EXPECT_EQ(Read(png).Pixels, noise.Pixels);
}

TEST(VistrelPng, ImageDataSplitAnywhereReadsTheSame) {
  const std::string png = WritePngImage(Sample());
  const TPlatformBitmap whole = Read(png);
  size_t idatSize = 0;
  for (const auto& [type, data] : Chunks(png))
    if (type == "IDAT") idatSize += data.size();
  std::vector<size_t> everyByte;
  for (size_t i = 1; i < idatSize; ++i) everyByte.push_back(i);
  // The splits are one byte per chunk, a cut just before the 4-byte zlib checksum, an empty last
  // chunk, empty chunks at the start and in the middle, and a cut inside the 2-byte zlib header.
  // The reader must therefore carry its inflate state across chunks.
  const std::vector<std::vector<size_t>> splits = {
      everyByte, {idatSize - 4}, {idatSize}, {0, 0, 3, 3, 9}, {1, idatSize - 1}};
  for (const auto& cuts : splits) {
    const TPlatformBitmap split = Read(Resplit(png, cuts));
    EXPECT_EQ(split.Pixels, whole.Pixels) << cuts.size() << " cuts";
    EXPECT_EQ(split.Palette, whole.Palette);
  }
}

TEST(VistrelPng, AncillaryChunksAreSkipped) {
  const std::string png = WritePngImage(Sample());
  std::string withExtras = PngSignature;
  for (const auto& [type, data] : Chunks(png)) {
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    if (type == "IEND") withExtras += Chunk("tEXt", std::string("Title\0x", 7));
    withExtras += Chunk(type, data);
    if (type == "IHDR") withExtras += Chunk("gAMA", BigEndian32(45455));
    if (type == "PLTE") withExtras += Chunk("tRNS", Bytes({0, 128, 255}));
  }
  EXPECT_EQ(Read(withExtras).Pixels, Sample().Pixels);
}

TEST(VistrelPng, ShortPaletteLeavesTheRestBlack) {
  std::string palette;
  // 48 bytes are 16 entries, so pixel 200 lies past the stored palette; its index is kept and its
  // colour is black.
  for (int i = 0; i < 48; ++i) palette += static_cast<char>(i + 1);
  const TPlatformBitmap bitmap =
      Read(PngSignature + Ihdr(2, 1, 8, 3) + Chunk("PLTE", palette) +
           Chunk("IDAT", StoredZlib(Bytes({0, 15, 200}))) + Chunk("IEND", ""));
  EXPECT_EQ(bitmap.PaletteCount, 256);
  EXPECT_EQ(bitmap.Palette[47], 48);
  for (int i = 48; i < 768; ++i) ASSERT_EQ(bitmap.Palette[i], 0) << i;
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{15, 200}));
}

TEST(VistrelPng, EveryFilterTypeDecodes) {
  // Previous row (5, 6, 250); the row (7, 1, 255) under each filter, worked by hand.
  struct TCase {
    int Filter;
    std::vector<int> Stored, Expected;
  };
  // Sums wrap at 256. In the second column, filter 1 adds the left 7 to 250, giving 257, which is
  // 1; filter 3 adds (7 + 6) / 2 = 6 to 251, again 257. In the third, filter 4 predicts 1 + 250 -
  // 6 = 245, to which the upper 250 is nearest, and 5 + 250 = 255. The unknown filter 7 leaves the
  // bytes as stored.
  const TCase cases[] = {
      {0, {7, 1, 255}, {7, 1, 255}}, {1, {7, 250, 254}, {7, 1, 255}},
      {2, {2, 251, 5}, {7, 1, 255}}, {3, {5, 251, 130}, {7, 1, 255}},
      {4, {2, 250, 5}, {7, 1, 255}}, {7, {9, 9, 9}, {9, 9, 9}},
  };
  for (const TCase& c : cases) {
    const std::string raw = Bytes({0, 5, 6, 250, c.Filter, c.Stored[0], c.Stored[1], c.Stored[2]});
    const TPlatformBitmap bitmap =
        Read(PngSignature + Ihdr(3, 2, 8, 3) + Chunk("IDAT", StoredZlib(raw)) + Chunk("IEND", ""));
    EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{5, 6, 250, uint8_t(c.Expected[0]),
                                                   uint8_t(c.Expected[1]), uint8_t(c.Expected[2])}))
        << "filter " << c.Filter;
  }
  // Truecolour: three bytes to the left; stored blue, green, red.
  const std::string raw = Bytes({1, 1, 2, 3, 3, 3, 3, 4, 9, 18, 27, 30, 30, 30});
  // In the second row filter 4 picks the upper pixel first, 9 + 1 = 10, and then the left one, 30
  // + 10 = 40. The file holds red, green, blue, so each pixel comes out reversed: 10, 20, 30
  // becomes 30, 20, 10.
  const TPlatformBitmap colour =
      Read(PngSignature + Ihdr(2, 2, 8, 2) + Chunk("IDAT", StoredZlib(raw)) + Chunk("IEND", ""));
  EXPECT_EQ(colour.BitsPerPixel, 24);
  EXPECT_EQ(colour.Pixels, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 30, 20, 10, 60, 50, 40}));
}

TEST(VistrelPng, RowsNotInTheDataStayZero) {
  // The data ends after two complete rows of three, which is accepted. Data that stops within a
  // row is an error, as the broken files below show.
  const TPlatformBitmap bitmap =
      Read(PngSignature + Ihdr(2, 3, 8, 3) + Chunk("IDAT", StoredZlib(Bytes({0, 4, 5, 0, 6, 7}))) +
           Chunk("IEND", ""));
  EXPECT_EQ(bitmap.Pixels, (std::vector<uint8_t>{4, 5, 6, 7, 0, 0}));
}

TEST(VistrelPng, BrokenFilesGiveTheirErrors) {
  const std::string idat = Chunk("IDAT", StoredZlib(Bytes({0, 1})));
  const std::string end = Chunk("IEND", "");
  const std::string head = PngSignature + Ihdr(1, 1, 8, 3);
  struct TCase {
    std::string Png, Message;
  };
  // Three messages are told apart: damaged content, a file that ends too early, and a well-formed
  // kind that is not supported. The huge chunk lengths must give the first, not the second, so
  // they have to be refused before their data is read. In the bytes 78 01 07 FF, 07 starts a
  // deflate block of the reserved type 3, which cannot be inflated.
  const TCase cases[] = {
      {"\x89PNG\r\n\x1a\x0b" + Ihdr(1, 1, 8, 3) + idat + end, "Invalid PNG Image"},
      {PngSignature + Chunk("IHDR", std::string(14, '\1')) + idat + end, "Invalid PNG Image"},
      {head + Chunk("PLTE", std::string(771, '\1')) + idat + end, "Invalid PNG Image"},
      {head + idat + Chunk("IEND", "x"), "Invalid PNG Image"},
      {PngSignature + idat + Ihdr(1, 1, 8, 3) + end, "Invalid PNG Image"},
      {head + Ihdr(1, 1, 8, 3) + idat + end, "Invalid PNG Image"},
      {head + BigEndian32(0x80000000u) + "tEXt" + end, "Invalid PNG Image"},
      {head + BigEndian32(0xFFFFFFFFu) + "IDAT" + end, "Invalid PNG Image"},
      {PngSignature + Ihdr(0, 1, 8, 3) + idat + end, "Invalid PNG Image"},
      {PngSignature + Ihdr(1, 0, 8, 3) + idat + end, "Invalid PNG Image"},
      {PngSignature + Ihdr(16385, 1, 8, 3) + idat + end, "Invalid PNG Image"},
      {PngSignature + Ihdr(16384, 16384, 8, 2) + idat + end, "Invalid PNG Image"},
      {head + Chunk("IDAT", Bytes({0x78, 0x01, 0x07, 0xFF})) + end, "Invalid PNG Image"},
      {PngSignature + Ihdr(2, 1, 8, 3) + Chunk("IDAT", StoredZlib(Bytes({0, 1}))) + end,
       "Invalid PNG Image"},
      {PngSignature + Ihdr(2, 1, 8, 3) + Chunk("IDAT", StoredZlib(Bytes({0, 1, 2})).substr(0, 9)) +
           Chunk("tEXt", "") + end,
       "Invalid PNG Image"},
      {head + idat, "Stream read error"},
      {head + idat.substr(0, 10), "Stream read error"},
      {PngSignature.substr(0, 5), "Stream read error"},
      {PngSignature + Ihdr(1, 1, 8, 0) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 8, 4) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 8, 6) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 1, 3) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 2, 3) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 4, 3) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 16, 2) + idat + end, "Unsupported PNG Image"},
      {PngSignature + Ihdr(1, 1, 8, 3, 1) + idat + end, "Unsupported PNG Image"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ErrorOf(c.Png), c.Message) << ::testing::PrintToString(c.Png);
}

TEST(VistrelPng, ShortHeaderCountsMissingBytesAsZero) {
  // 11 bytes: the filter and interlace bytes are missing and read as 0.
  const std::string ihdr = Chunk("IHDR", BigEndian32(1) + BigEndian32(1) + Bytes({8, 3, 0}));
  EXPECT_EQ(Read(PngSignature + ihdr + Chunk("IDAT", StoredZlib(Bytes({0, 9}))) + Chunk("IEND", ""))
                .Pixels,
            std::vector<uint8_t>{9});
}

TEST(VistrelPng, ATruecolourFileIsRefusedBySheets) {
  TTempFolder temp;
  TPlatformBitmap colour;
  colour.SetFormat(1, 1, 24);
  const std::string path = temp.Write("c.png", WritePngImage(colour));
  TPlatformBitmap bitmap;
  LoadPngFile(bitmap, path);
  EXPECT_EQ(bitmap.BitsPerPixel, 24);
  TVistrelSheet sheet;
  // The file itself loads, as just shown, so the refusal comes from the sheet. The message is
  // compared letter for letter.
  try {
    sheet.LoadFromFile(path, true);
    FAIL() << "taken";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Inavlid image format");
  }
}

TEST(VistrelPng, TestSuiteFilesDecodeOrGiveTheirErrors) {
  const std::filesystem::path suite = std::filesystem::path(SharedDir()) / "testdata/pngsuite";
  if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "no PNG test suite at " << suite;
  const bool magick = HaveImageMagick();
  TTempFolder temp;
  int decoded = 0, refused = 0, corrupt = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    // Depth, colour type and interlace sit at 24, 25 and 28: 8 signature bytes, 8 of chunk length
    // and type, and 8 of width and height come before them.
    const std::string data = ReadWholeFile(entry.path().string());
    // For the corrupt files any message will do, and they are left before their header bytes are
    // used.
    if (name[0] == 'x') {
      EXPECT_NE(ErrorOf(data), "no error") << name;
      ++corrupt;
      continue;
    }
    // The kind from the header: colour type, depth, interlace.
    const int depth = static_cast<uint8_t>(data[24]), type = static_cast<uint8_t>(data[25]),
              interlace = static_cast<uint8_t>(data[28]);
    TVistrelSheet sheet;
    sheet.AutoSize = true;
    std::string message = "no error";
    try {
      sheet.LoadFromFile(entry.path().string(), true);
    } catch (const Exception& e) {
      message = e.Message;
    }
    if (type == 3 && depth == 8 && interlace == 0) {
      EXPECT_EQ(message, "no error") << name;
      ++decoded;
      if (!magick) continue;
      TPlatformBitmap bitmap;
      ReadPngImage(bitmap, data);
      // ImageMagick applies gamma and transparency; its reference is read from a copy without
      // those chunks.
      std::string plain = PngSignature;
      for (const auto& [chunkType, chunkData] : Chunks(data))
        if (chunkType == "IHDR" || chunkType == "PLTE" || chunkType == "IDAT" ||
            chunkType == "IEND")
          plain += Chunk(chunkType, chunkData);
      const std::string reference = ImageMagickRgb(temp.Write(name, plain));
      EXPECT_TRUE(PaletteRgb(bitmap) == reference) << name;
      EXPECT_EQ(sheet.Width(), bitmap.Width);
    } else {
      // Plain 8-bit truecolour gets through the reader and is refused by the sheet; the other
      // kinds already fail in the reader.
      EXPECT_EQ(message, type == 2 && depth == 8 && interlace == 0 ? "Inavlid image format"
                                                                   : "Unsupported PNG Image")
          << name;
      ++refused;
    }
  }
  // Without these lower limits an empty or misread folder would pass, as the loop would have
  // checked nothing.
  EXPECT_GE(decoded, 12);
  EXPECT_GT(refused, 50);
  EXPECT_GT(corrupt, 5);
}

TEST(VistrelPng, FilesWrittenByImageMagickDecodeAsItReadsThem) {
  if (!HaveImageMagick()) GTEST_SKIP() << "no ImageMagick";
  TTempFolder temp;
  // A 37 x 23 picture of 90 distinct colours.
  std::string ppm = "P6\n37 23\n255\n";
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      // Blocks 4 wide and 3 high share a colour: x = 5, y = 4 gives i = 1 + 10 = 11 and the colour
      // 32, 244, 151. The number of colours stays well below 256, so a palette can hold them
      // without loss.
      const int i = (x / 4 + y / 3 * 10) % 90;
      ppm += Bytes({i * 2 + 10, 255 - i, (i * 37) & 255});
    }
  const std::string source = temp.Write("source.ppm", ppm);
  const std::string png = temp.Path() + "f.png";
  // The options force colour type 3 at 8 bits, the palette kind the reader supports; left to
  // itself, the converter may choose another.
  ASSERT_EQ(std::system(("convert '" + source +
                         "' -type Palette -define png:color-type=3 -define png:bit-depth=8 "
                         "-strip 'PNG8:" +
                         png + "'")
                            .c_str()),
            0);
  TPlatformBitmap bitmap;
  LoadPngFile(bitmap, png);
  EXPECT_EQ(bitmap.Width, 37);
  EXPECT_TRUE(PaletteRgb(bitmap) == ImageMagickRgb(png));
  // The last 37 * 23 * 3 = 2553 bytes are the source pixels without the text header, so the result
  // is also checked independently of ImageMagick's reading.
  EXPECT_TRUE(PaletteRgb(bitmap) == ppm.substr(ppm.size() - 37 * 23 * 3));
}
