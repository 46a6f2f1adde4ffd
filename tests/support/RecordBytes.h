// Records to and from bytes, and hex fixtures, for the record tests.
#pragma once

#include "data/Catalog.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

// "01 0a ff" (spaces optional) to bytes.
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

// n copies of one byte.
inline std::string Repeat(int n, char byte) {
  return std::string(static_cast<size_t>(n), byte);
}

// One chunk: varint id, varint size, payload.
inline std::string Chunk(int id, const std::string& payload) {
  TMemoryStream s;
  WriteVarInt(s, static_cast<uint32_t>(id));
  WriteVarInt(s, static_cast<uint32_t>(payload.size()));
  s.WriteBytes(payload);
  return s.Bytes();
}

inline std::string WriteRecord(TCatalogBaseItem& record) {
  TMemoryStream s;
  record.SaveToStream(s);
  return s.Bytes();
}

inline std::string WriteList(TCatalog& list) {
  TMemoryStream s;
  list.SaveToStream(s);
  return s.Bytes();
}

// Reads the record from the bytes and answers the position the reader stopped at.
inline int64_t ReadRecord(TCatalogBaseItem& record, const std::string& bytes) {
  TMemoryStream s(bytes);
  record.LoadFromStream(s);
  return s.GetPosition();
}

inline int64_t ReadList(TCatalog& list, const std::string& bytes) {
  TMemoryStream s(bytes);
  list.LoadFromStream(s);
  return s.GetPosition();
}

// Expects f to raise an Exception with exactly this message.
template <class F> void ExpectMessage(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "nothing raised; expected: " << message;
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, message);
  }
}
