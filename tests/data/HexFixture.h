// Helpers for the data tests' byte fixtures and failures.
#pragma once

#include "data/StreamUtils.h"
#include "platform/SysUtils.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <string>

// The sized string of a signature, as hex.
inline std::string SignatureHex(const std::string& signature) {
  TMemoryStream s;
  WriteSizedString(s, signature);
  return Hex(s.Bytes());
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
