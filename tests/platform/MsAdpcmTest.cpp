/*
 * Decodes hand-built mono MS ADPCM blocks whose values run past the 16-bit range, and checks that
 * the samples stop at its ends. A case gives coefficients, a block and the expected samples; the
 * number of samples fixes the format, which in turn fixes the block size.
 */
#include "platform/MsAdpcm.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::vector<int16_t> StandardCoefficients = {256, 0,   512, -256, 0,    0,   192,
                                                   64,  240, 0,   460,  -208, 392, -232};

TMsAdpcmFormat MonoFormat(int samplesPerBlock, std::vector<int16_t> coefficients) {
  TMsAdpcmFormat format;
  format.Channels = 1;
  // Seven header bytes already hold two samples; the others take half a byte each, rounded up. 52
  // samples give 7 + 25 = 32 bytes.
  format.BlockAlign = 7 + (samplesPerBlock - 2 + 1) / 2;
  format.SamplesPerBlock = samplesPerBlock;
  format.Coefficients = std::move(coefficients);
  return format;
}

void Le16(std::vector<uint8_t>& out, int16_t value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t((value >> 8) & 0xFF));
}

// A mono block: predictor index, initial step, the two header samples (the newer first), then
// the nibbles two to a byte, high first.
std::vector<uint8_t> MonoBlock(uint8_t predictor, int16_t delta, int16_t sample1, int16_t sample2,
                               const std::vector<int>& nibbles) {
  std::vector<uint8_t> block = {predictor};
  Le16(block, delta);
  Le16(block, sample1);
  Le16(block, sample2);
  for (size_t i = 0; i < nibbles.size(); i += 2)
    block.push_back(uint8_t(nibbles[i] << 4 | (i + 1 < nibbles.size() ? nibbles[i + 1] : 0)));
  return block;
}

TEST(MsAdpcm, ExtremeBlocksSaturateAtSixteenBits) {
  std::vector<int16_t> widest = StandardCoefficients;
  widest[0] = widest[1] = -32768; // both products 2^30: their sum leaves 32 bits
  struct TCase {
    const char* What;
    std::vector<int16_t> Coefficients;
    std::vector<uint8_t> Block;
    std::vector<int16_t> Expected; // the header samples, then the nibbles' samples
  };
  // A nibble is a signed four-bit number, so 8 stands for -8, the largest step down, and 7 for the
  // largest step up.
  std::vector<int> eights(40, 8), eightsThenSevens(40, 8);
  eightsThenSevens.insert(eightsThenSevens.end(), 10, 7);
  std::vector<int16_t> floor(40, -32768), floorThenTop(40, -32768);
  floorThenTop.insert(floorThenTop.end(), 10, 32767);
  // Decoded output begins with the older header sample, while the block stores the newer one
  // first.
  auto header = [](int16_t s2, int16_t s1, std::vector<int16_t> rest) {
    rest.insert(rest.begin(), {s2, s1});
    return rest;
  };
  // In the first case the prediction is 2^31 / 256, far above the top, so it becomes 32767. The
  // next one is (32767 * -32768 + 2^30) / 256 = 128, which holds only if the clamped sample is the
  // one fed back.
  std::vector<TCase> cases = {
      {"widest predictor", widest, MonoBlock(0, 16, -32768, -32768, {0, 0}),
       header(-32768, -32768, {32767, 128})},
      {"largest step, every nibble -8", StandardCoefficients, MonoBlock(0, 0x7FFF, 0, 0, eights),
       header(0, 0, floor)},
      {"the grown step still swings back", StandardCoefficients,
       MonoBlock(0, 0x7FFF, 0, 0, eightsThenSevens), header(0, 0, floorThenTop)},
  };
  for (const TCase& c : cases) {
    int samples = static_cast<int>(c.Expected.size());
    TMsAdpcmFormat format = MonoFormat(samples, c.Coefficients);
    std::vector<uint8_t> block = c.Block;
    block.resize(static_cast<size_t>(format.BlockAlign));
    EXPECT_EQ(DecodeMsAdpcm(format, block.data(), block.size()), c.Expected) << c.What;
  }
}

} // namespace
