// Small path, folder and integer helpers.
#pragma once

#include <cstdint>
#include <string>

// The executable's folder, with a trailing delimiter.
std::string GetExeFolder();
// The path unchanged when it ends with a delimiter, else with one added ("" gives "/").
std::string AppendPathDelimiter(const std::string& path);
// The system's temporary folder, with a trailing delimiter.
std::string GetTempFolder();
// The user's documents folder, with a trailing delimiter.
std::string GetDocumentsFolder();

// low when value < low, else high when value > high, else value: the low bound wins.
inline int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// A 64-bit sum or product held to the 32-bit range, so an overflowing one stays at the bound.
inline int32_t ClampToInt32(int64_t value) {
  if (value < INT32_MIN) return INT32_MIN;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
