/*
 * Decodes MS-ADPCM blocks to 16-bit samples. ParseMsAdpcmFormat checks the header fields first,
 * and DecodeMsAdpcm relies on those checks for its divisions, table lookups and loop step. Each
 * block starts afresh from the state in its own header, so nothing carries over from one block to
 * the next.
 */
#include "platform/MsAdpcm.h"

#include <algorithm>
#include <cstdint>

namespace {

const int AdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};

// The result is signed; callers with unsigned fields cast it back to uint16_t. Bytes F4 01 give
// 500.
int16_t ReadLe16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Large nibbles grow the step threefold a sample; it is held where its products still fit in
// 32 bits, far beyond any step that a 16-bit sample can use.
constexpr int MaxDelta = 0x7FFFFFFF / 768;

struct TChannelState {
  int Coef1 = 0;
  int Coef2 = 0;
  int Delta = 0;
  int Sample1 = 0;
  int Sample2 = 0;

  // Predicts from the last two samples, adds the nibble times the step, then adapts the step. With
  // coefficients 256 and 0, Sample1 100 and Delta 16, nibble 15 counts as -1 and gives 84; the
  // step becomes 230 * 16 / 256 = 14 and is raised to 16.
  int16_t Expand(int nibble) {
    // Two 16-bit products can overflow 32 bits together.
    int64_t predictor = (int64_t(Sample1) * Coef1 + int64_t(Sample2) * Coef2) >> 8; // floor
    int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    int sample = static_cast<int>(
        std::clamp<int64_t>(predictor + int64_t(signedNibble) * Delta, -32768, 32767));
    Sample2 = Sample1;
    Sample1 = sample;
    Delta = std::clamp(AdaptationTable[nibble] * Delta / 256, 16, MaxDelta);
    return static_cast<int16_t>(sample);
  }
};

} // namespace

bool ParseMsAdpcmFormat(int channels, int blockAlign, const uint8_t* extra, size_t size,
                        TMsAdpcmFormat& format) {
  if (channels < 1 || channels > 2 || size < 4) return false;
  int samplesPerBlock = static_cast<uint16_t>(ReadLe16(extra));
  size_t coefCount = static_cast<uint16_t>(ReadLe16(extra + 2));
  if (coefCount < 7 || coefCount > 256 || size < 4 + coefCount * 4) return false;
  int header = 7 * channels;
  if (blockAlign <= header) return false;
  // Every frame after the two in the header takes one nibble per channel.
  int maxSamples = (blockAlign - header) * 2 / channels + 2;
  // A block holds at least the two header frames, and the decoder subtracts 2 from this unsigned.
  // A mono block of 256 bytes allows (256 - 7) * 2 + 2 = 500 frames.
  if (samplesPerBlock < 2 || samplesPerBlock > maxSamples) return false;
  format.Channels = channels;
  format.BlockAlign = blockAlign;
  format.SamplesPerBlock = samplesPerBlock;
  format.Coefficients.resize(coefCount * 2);
  for (size_t i = 0; i < coefCount * 2; ++i) format.Coefficients[i] = ReadLe16(extra + 4 + 2 * i);
  return true;
}

std::vector<int16_t> DecodeMsAdpcm(const TMsAdpcmFormat& format, const uint8_t* data, size_t size) {
  const int channels = format.Channels;
  const size_t header = 7 * static_cast<size_t>(channels);
  const size_t coefCount = format.Coefficients.size() / 2;
  std::vector<int16_t> out;
  size_t blocks = (size + format.BlockAlign - 1) / format.BlockAlign;
  out.reserve(blocks * format.SamplesPerBlock * channels);
  for (size_t offset = 0; offset + header <= size; offset += format.BlockAlign) {
    const uint8_t* block = data + offset;
    size_t blockSize = std::min<size_t>(format.BlockAlign, size - offset);
    TChannelState state[2];
    for (int c = 0; c < channels; ++c) {
      // An index beyond the table uses the last pair instead of reading past the end.
      size_t predictor = std::min<size_t>(block[c], coefCount - 1);
      state[c].Coef1 = format.Coefficients[2 * predictor];
      state[c].Coef2 = format.Coefficients[2 * predictor + 1];
      // Header fields are grouped by kind, then channel. In stereo, bytes 0-1 are predictors, 2-5
      // steps, 6-9 Sample1 and 10-13 Sample2.
      state[c].Delta = ReadLe16(block + channels + 2 * c);
      state[c].Sample1 = ReadLe16(block + 3 * channels + 2 * c);
      state[c].Sample2 = ReadLe16(block + 5 * channels + 2 * c);
    }
    // Sample2 is the older of the two, so it is output first.
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].Sample2));
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].Sample1));
    // Nibbles, high first, alternate between the channels.
    size_t nibbles = std::min<size_t>((blockSize - header) * 2,
                                      static_cast<size_t>(format.SamplesPerBlock - 2) * channels);
    // A short last block is limited by its bytes, a full one by the declared frames, so padding
    // after them is not decoded.
    nibbles -= nibbles % channels;
    for (size_t i = 0; i < nibbles; ++i) {
      uint8_t byte = block[header + i / 2];
      // In stereo, byte 3A gives 3 to channel 0 and A to channel 1.
      int nibble = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
      out.push_back(state[i % channels].Expand(nibble));
    }
  }
  return out;
}
