// Records to and from bytes, and hex fixtures, for the record tests.
#pragma once

#include "data/Catalog.h"
#include "support/HexBytes.h"

#include <string>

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

// The record's bytes as hex, and the record read from hex, for fixtures written in hex.
inline std::string WriteRecordHex(TCatalogBaseItem& record) {
  return Hex(WriteRecord(record));
}

inline void ReadRecordHex(TCatalogBaseItem& record, const std::string& hex) {
  ReadRecord(record, Bytes(hex));
}
