// A save file taken apart for tests: its top-level chunks by id.
#pragma once

#include "data/Catalog.h"
#include "data/StreamUtils.h"
#include "state/SaveData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

// Chunk id to its bytes, read with the engine's chunk sequence after the signature (which must
// be the save file's).
inline std::map<int32_t, std::string> ChunksOf(const std::string& file) {
  TMemoryStream s(file);
  std::string signature;
  ReadSizedString(s, signature);
  EXPECT_EQ(signature, SaveDataSignature);
  std::map<int32_t, std::string> chunks;
  ReadChunkSequence(s, [&](int32_t id, int32_t size) {
    chunks[id] = file.substr(static_cast<size_t>(s.GetPosition()), static_cast<size_t>(size));
  });
  return chunks;
}
