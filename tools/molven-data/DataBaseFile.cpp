#include "MolvenData.h"

#include "data/DataBaseObj.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <typeinfo>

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
  if (&record == &*DBSystem) HoldEditCounter();
}

// True when the table record read from the bytes at the position is the record as built, as
// the dump shows them.
bool ReadsAsBuilt(TCatalogBaseItem& record, const std::string& bytes, size_t at) {
  std::unique_ptr<TCatalogBaseItem> read;
  if (typeid(record) == typeid(TQorSystem))
    read = std::make_unique<TQorSystem>();
  else if (typeid(record) == typeid(TQorVocabulary))
    read = std::make_unique<TQorVocabulary>();
  else if (typeid(record) == typeid(TQorBattle))
    read = std::make_unique<TQorBattle>();
  else
    return false;
  try {
    TMemoryStream stream(bytes);
    stream.SetPosition(static_cast<int64_t>(at));
    read->LoadFromStream(stream);
  } catch (const Exception&) {
    return false;
  }
  return WriteJson(RecordToJson(*read)) == WriteJson(RecordToJson(record));
}

std::string TableKey(const std::vector<TDataBaseTable>& tables, int32_t id) {
  for (const TDataBaseTable& t : tables)
    if (t.ChunkId == id) return t.Name;
  return "chunk" + std::to_string(id);
}

// The file of the JSON. The tables are written in chunk id order, or in the order ChunksKey
// gives, where each entry is a table's key or a raw chunk, as in a record.
std::string DataBaseBytes(const TJsonValue& json) {
  TQorDataBase db;
  std::vector<TDataBaseTable> tables = TQorDataBase::Tables();
  std::map<int32_t, std::string> chunks;
  const TJsonValue* order = nullptr;
  auto writeTables = [&](std::map<int32_t, std::string>& payloads) {
    HoldEditCounter();
    for (const TDataBaseTable& t : tables) {
      TMemoryStream payload;
      if (t.List != nullptr)
        t.List->SaveToStream(payload);
      else
        t.Record->SaveToStream(payload);
      payloads[t.ChunkId] = payload.Bytes();
    }
  };
  // A table the file lacks reads as the new database's.
  std::map<int32_t, std::string> lacked;
  writeTables(lacked);
  db.Reset();
  for (const auto& [key, value] : json.Members) {
    if (key == "kind" || key == SignatureKey) continue;
    if (key == ChunksKey) {
      order = &value;
      continue;
    }
    auto table = std::find_if(tables.begin(), tables.end(),
                              [&name = key](const TDataBaseTable& t) { return name == t.Name; });
    if (table != tables.end()) {
      AtStep(key, [&, &value = value] {
        if (table->List != nullptr)
          JsonToList(value, *table->List);
        else
          JsonToRecord(value, *table->Record);
      });
      continue;
    }
    if (key.rfind("chunk", 0) != 0 || value.Kind != TJsonValue::jString)
      throw EJsonError("unknown table \"" + key + "\"");
    chunks[std::stoi(key.substr(5))] = FromHex(value.Text);
  }
  // A table kept as its chunk is judged by what it writes where a nested part of it may read
  // on into the tables after it; one written from its field is written so that every nested
  // part holds in the table's own bytes.
  std::map<int32_t, std::string> kept;
  {
    TJudgeReadsPastTheEndLater later;
    writeTables(kept);
  }
  writeTables(chunks);
  TMemoryStream file;
  WriteSizedString(file, DataBaseSignature);
  if (order == nullptr) {
    for (const auto& [id, payload] : chunks) WriteChunk(file, id, payload);
    return WithSignatureOf(json, file.Bytes());
  }
  WriteChunkOrder(
      file, *order, chunks, [&](int32_t id) { return TableKey(tables, id); },
      [&](int32_t id, const std::string&) { return chunks[id] != lacked[id]; },
      [&](int32_t id, const std::string& payload, const std::string& bytes, size_t at) {
        auto table = std::find_if(tables.begin(), tables.end(),
                                  [id](const auto& t) { return t.ChunkId == id; });
        if (table != tables.end() && table->List != nullptr) {
          TCatalogVarData d;
          return HoldsWhereItLies(d.InitData(table->List, nullptr), bytes, at);
        }
        if (table == tables.end()) return payload == chunks[id];
        // The table's bytes as built, the system's edit counter held: a record's reader may
        // stop before its chunk's end or read on past it; where a nested part of it reads on
        // past the table, the table as the reader reads it where it lies.
        const std::string& built = kept[id];
        return bytes.compare(at, built.size(), built) == 0 &&
               (built == chunks[id] || ReadsAsBuilt(*table->Record, bytes, at));
      });
  return WithSignatureOf(json, file.Bytes());
}

// Raises the fault of reading the file again, naming the table it lies in where one table's
// chunk alone raises it.
void NameTheTableAtFault(const std::vector<TDataBaseTable>& tables, const std::string& bytes,
                         const Exception& fault) {
  std::vector<std::pair<int32_t, std::string>> chunks;
  try {
    chunks = TopLevelChunks(bytes);
  } catch (const Exception&) {
    return;
  }
  for (const auto& [id, chunk] : chunks) {
    auto table = std::find_if(tables.begin(), tables.end(),
                              [id = id](const TDataBaseTable& t) { return t.ChunkId == id; });
    if (table == tables.end()) continue;
    TMemoryStream payload(chunk);
    try {
      payload.SetPosition(PayloadOffset(chunk));
      if (table->List != nullptr)
        table->List->LoadFromStream(payload);
      else
        table->Record->LoadFromStream(payload);
    } catch (const Exception&) {
      payload.SetPosition(PayloadOffset(chunk));
      std::string part = table->List != nullptr ? RefusedPartOfList(*table->List, payload)
                                                : RefusedPartOf(*table->Record, payload);
      if (!part.empty() && part[0] != '[') part.insert(0, ".");
      RaiseAt(table->Name + part, Cp932ToUtf8(fault.Message));
    }
  }
}

} // namespace

bool IsDataBaseFile(const std::string& bytes) {
  return HasSignature(bytes, DataBaseSignature);
}

int DumpDataBaseFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  // Past the database's life only the tables' names and chunk ids are used.
  std::vector<TDataBaseTable> tables;
  TJsonValue json = TJsonValue::Object();
  {
    TMemoryStream stream(bytes);
    TQorDataBase db;
    tables = TQorDataBase::Tables();
    try {
      db.LoadFromStream(stream);
    } catch (const Exception& e) {
      NameTheTableAtFault(tables, bytes, e);
      throw;
    }
    json.Add("kind", TJsonValue::String("database"));
    for (const TDataBaseTable& t : tables)
      json.Add(t.Name, t.List != nullptr ? ListToJson(*t.List) : RecordToJson(*t.Record));
    stream.SetPosition(0);
    std::string signature;
    ReadSizedString(stream, signature);
    // The reader keeps the last chunk of an id: only that one describes what the dump shows.
    std::map<int32_t, int> chunksLeft;
    for (const auto& chunk : TopLevelChunks(bytes)) ++chunksLeft[chunk.first];
    ReadChunkSequence(stream, [&](int32_t id, int32_t size) {
      if (--chunksLeft[id] > 0) return;
      auto table = std::find_if(tables.begin(), tables.end(),
                                [id](const TDataBaseTable& t) { return t.ChunkId == id; });
      if (table != tables.end()) {
        TJsonValue& tableJson =
            json.Members[static_cast<size_t>(table - tables.begin()) + 1].second;
        if (table->List != nullptr)
          MarkAbsentChunksOfList(*table->List, stream, tableJson);
        else
          MarkAbsentChunks(*table->Record, stream, tableJson, TableRecordFromJson);
        return;
      }
      std::string payload(static_cast<size_t>(std::min<int64_t>(size, stream.Remaining())), '\0');
      stream.ReadBuffer(payload.data(), payload.size());
      // Of an id given twice, the earlier chunks are kept in the chunk order.
      json.Add("chunk" + std::to_string(id), TJsonValue::String(ToHex(payload)));
    });
  }
  AddSignatureOf(bytes, json);
  // Where the build would not give the file back, the file's chunks in their order.
  std::string built;
  {
    TKeepChunkPresence keep;
    built = DataBaseBytes(json);
  }
  if (built != bytes)
    json.Add(ChunksKey,
             ChunkOrderOf(bytes, built, [&](int32_t id) { return TableKey(tables, id); }));
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildDataBaseFile(const TJsonValue& json, const std::string& path) {
  ReplaceFileAtomically(path, DataBaseBytes(json));
  return 0;
}
