// Result codes of the sound output and of the ADPCM conversion, and their names in the wave
// player's error messages.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t DS_E_NOTIMPL = int32_t(0x80004001);
inline constexpr int32_t DS_E_FAIL = int32_t(0x80004005);
inline constexpr int32_t DS_CLASS_E_NOAGGREGATION = int32_t(0x80040110);
inline constexpr int32_t DS_E_OUTOFMEMORY = int32_t(0x8007000E);
inline constexpr int32_t DS_E_INVALIDARG = int32_t(0x80070057);
// A code of the sound facility.
constexpr int32_t DirectSoundCode(int code) {
  return int32_t(0x88780000u | unsigned(code));
}

inline constexpr int32_t ACMERR_NOTPOSSIBLE = 512;

std::string DirectSoundErrorName(int32_t code);
std::string AcmErrorName(int32_t code);
