// Hand-written byte fixtures for the data tests.
#pragma once

#include "data/StreamUtils.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

// "0a 51 6f" -> bytes; spaces are ignored.
inline std::string HexBytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// Bytes -> "0a 51 6f".
inline std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The sized string of a signature, as hex.
inline std::string SignatureHex(const std::string& signature) {
  TMemoryStream s;
  WriteSizedString(s, signature);
  return ToHex(s.Bytes());
}

// Runs f and expects an exception of type E with the message.
template <class E, class F> void ExpectFailure(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message, message);
  }
}

template <class F> void ExpectReadError(F&& f) {
  ExpectFailure<EReadError>(f, "Stream read error");
}
