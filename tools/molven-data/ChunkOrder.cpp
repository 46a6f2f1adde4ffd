#include "MolvenData.h"

#include <algorithm>
#include <map>

std::vector<std::pair<int32_t, std::string>> TopLevelChunks(const std::string& bytes) {
  TMemoryStream stream(bytes);
  std::string signature;
  ReadSizedString(stream, signature);
  std::vector<std::pair<int32_t, std::string>> chunks;
  int64_t start = stream.GetPosition();
  ReadChunkSequence(stream, [&](int32_t id, int32_t size) {
    int64_t end = std::min<int64_t>(stream.GetPosition() + size, stream.GetSize());
    chunks.emplace_back(id,
                        bytes.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    start = end;
  });
  return chunks;
}

TJsonValue ChunkOrderOf(const std::string& file, const std::string& built,
                        const std::function<std::string(int32_t id)>& keyOf) {
  std::map<int32_t, std::string> builtChunks;
  for (auto& [id, chunk] : TopLevelChunks(built)) builtChunks[id] = std::move(chunk);
  const std::vector<std::pair<int32_t, std::string>> fileChunks = TopLevelChunks(file);
  TJsonValue order = TJsonValue::Array();
  for (size_t i = 0; i < fileChunks.size(); ++i) {
    const auto& [id, chunk] = fileChunks[i];
    // The reader keeps the last chunk of an id; the earlier ones are only bytes.
    bool live = std::none_of(fileChunks.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             fileChunks.end(), [id = id](const auto& c) { return c.first == id; });
    const std::string key = keyOf(id);
    if (live && builtChunks[id] == chunk) {
      order.Items.push_back(TJsonValue::String(key));
      continue;
    }
    TJsonValue entry = TJsonValue::Object();
    entry.Add("raw", TJsonValue::String(ToHex(chunk)));
    if (live) entry.Add("field", TJsonValue::String(key));
    order.Items.push_back(std::move(entry));
  }
  return order;
}

void WriteChunkOrder(TMemoryStream& file, const TJsonValue& order,
                     const std::map<int32_t, std::string>& chunks,
                     const std::function<std::string(int32_t id)>& keyOf,
                     const TRawChunkHolds& holds) {
  if (order.Kind != TJsonValue::jArray) throw EJsonError("chunks: expected an array");
  auto idOf = [&](const TJsonValue& key) {
    for (const auto& [id, payload] : chunks)
      if (key.Kind == TJsonValue::jString && keyOf(id) == key.Text) return id;
    throw EJsonError("chunks: no chunk \"" + key.Text + "\"");
  };
  for (const TJsonValue& entry : order.Items) {
    if (entry.Kind != TJsonValue::jObject) {
      int32_t id = idOf(entry);
      WriteChunk(file, id, chunks.at(id));
      continue;
    }
    const std::string raw = FromHex(Member(entry, "raw").Text);
    const TJsonValue* field = entry.Find("field");
    if (field == nullptr) {
      file.WriteBytes(raw);
      continue;
    }
    // Written from what the JSON gives once that holds other than what the raw chunk reads as.
    int32_t id = idOf(*field);
    TMemoryStream header(raw);
    ReadVarInt(header);
    ReadVarInt(header);
    if (holds(id, raw, raw.substr(static_cast<size_t>(header.GetPosition()))))
      file.WriteBytes(raw);
    else
      WriteChunk(file, id, chunks.at(id));
  }
}
