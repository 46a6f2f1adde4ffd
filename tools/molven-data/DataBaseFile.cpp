#include "MolvenData.h"

#include "data/DataBaseObj.h"
#include "platform/PlatformFiles.h"

#include <algorithm>
#include <cstdio>
#include <map>

// Chunks of tables the engine does not know yet are kept as "chunkN": HEX, so that every
// file survives a dump and a build.

namespace {

// The system record raises its edit counter as it is written; the JSON holds the value the
// file is to hold.
void HoldEditCounter() {
  DBSystem->EditCounter = static_cast<int32_t>(static_cast<uint32_t>(DBSystem->EditCounter) - 1);
}

// A table record of the JSON, into a cleared record.
void TableRecordFromJson(const TJsonValue& json, TCatalogBaseItem& record) {
  JsonToRecord(json, record);
  if (&record == DBSystem) HoldEditCounter();
}

} // namespace

bool IsDataBaseFile(const std::string& bytes) {
  return HasSignature(bytes, DataBaseSignature);
}

int DumpDataBaseFile(const std::string& path) {
  TMemoryStream stream(ReadWholeFile(path));
  TQorDataBase db;
  db.LoadFromStream(stream);
  std::vector<TDataBaseTable> tables = TQorDataBase::Tables();
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("database"));
  for (const TDataBaseTable& t : tables)
    json.Add(t.Name, t.List != nullptr ? ListToJson(*t.List) : RecordToJson(*t.Record));
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  ReadChunkSequence(stream, [&](int32_t id, int32_t size) {
    auto table = std::find_if(tables.begin(), tables.end(),
                              [id](const TDataBaseTable& t) { return t.ChunkId == id; });
    if (table != tables.end()) {
      TJsonValue& tableJson = json.Members[static_cast<size_t>(table - tables.begin()) + 1].second;
      if (table->List != nullptr)
        MarkAbsentChunksOfList(*table->List, stream, tableJson);
      else
        MarkAbsentChunks(*table->Record, stream, tableJson, TableRecordFromJson);
      return;
    }
    std::string payload(static_cast<size_t>(std::min<int64_t>(size, stream.Remaining())), '\0');
    stream.ReadBuffer(payload.data(), payload.size());
    json.Add("chunk" + std::to_string(id), TJsonValue::String(ToHex(payload)));
  });
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildDataBaseFile(const TJsonValue& json, const std::string& path) {
  TQorDataBase db;
  std::vector<TDataBaseTable> tables = TQorDataBase::Tables();
  std::map<int32_t, std::string> chunks;
  for (const auto& [key, value] : json.Members) {
    if (key == "kind") continue;
    auto table = std::find_if(tables.begin(), tables.end(),
                              [&name = key](const TDataBaseTable& t) { return name == t.Name; });
    if (table != tables.end()) {
      if (table->List != nullptr)
        JsonToList(value, *table->List);
      else
        JsonToRecord(value, *table->Record);
      continue;
    }
    if (key.rfind("chunk", 0) != 0 || value.Kind != TJsonValue::jString)
      throw EJsonError("unknown table \"" + key + "\"");
    chunks[std::stoi(key.substr(5))] = FromHex(value.Text);
  }
  HoldEditCounter();
  for (const TDataBaseTable& t : tables) {
    TMemoryStream payload;
    if (t.List != nullptr)
      t.List->SaveToStream(payload);
    else
      t.Record->SaveToStream(payload);
    chunks[t.ChunkId] = payload.Bytes();
  }
  TMemoryStream file;
  WriteSizedString(file, DataBaseSignature);
  for (const auto& [id, payload] : chunks) WriteChunk(file, id, payload);
  ReplaceFileAtomically(path, file.Bytes());
  return 0;
}
