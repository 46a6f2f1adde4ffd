// Microsoft ADPCM (wave format tag 2) to 16-bit PCM, in place of the audio compression manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMsAdpcmFormat {
  int Channels = 1;                  // 1 or 2
  int BlockAlign = 0;                // bytes per block
  int SamplesPerBlock = 0;           // frames per block
  std::vector<int16_t> Coefficients; // pairs; at least the 7 standard ones
};

// Reads the format chunk's extra bytes (after the 16 PCM bytes and the 2-byte extra size):
// samples per block, coefficient count and the pairs. False when they do not fit or are
// inconsistent.
bool ParseMsAdpcmFormat(int channels, int blockAlign, const uint8_t* extra, size_t size,
                        TMsAdpcmFormat& format);

// Decodes whole and partial blocks into interleaved samples; a block too short for its header
// ends the data.
std::vector<int16_t> DecodeMsAdpcm(const TMsAdpcmFormat& format, const uint8_t* data, size_t size);
