// Game text is CP932 bytes; it becomes Unicode (UTF-8) only here, at the platform boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Converts CP932 bytes to UTF-8. Bytes that CP932 does not map (0x80, 0xA0, 0xFD-0xFF, a lone
// trailing lead byte) answer nullopt.
std::optional<std::string> Cp932ToUtf8Strict(const std::string& text);

// As Cp932ToUtf8Strict, but an unmappable byte becomes U+FFFD instead of failing.
std::string Cp932ToUtf8(const std::string& text);

// Converts UTF-8 to CP932; characters CP932 lacks become '?'.
std::string Utf8ToCp932(const std::string& text);

// The first byte of a double-byte character of CP932: 0x81..0x9F and 0xE0..0xFC. Every other
// byte, 0xFD-0xFF included, is a character of one byte.
inline bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
