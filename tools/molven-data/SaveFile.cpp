#include "MolvenData.h"

#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFiles.h"
#include "platform/Random.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Picture.h"
#include "state/SaveData.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

// A save file is read by the game state it belongs to, so a dump shows what the game would
// hold; the build writes back exactly the fields the JSON gives.

namespace {

// The game of a save file: MOLVEN_GAME_DIR when set, else the folder the file lies in (saves
// lie beside their game). Its map tree and database are read and its game state made.
class TSaveGame {
public:
  explicit TSaveGame(const std::string& savePath) {
    std::string folder = GetEnvironmentVariable("MOLVEN_GAME_DIR");
    if (folder.empty()) folder = ExtractFilePath(savePath);
    GameFolder = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder);
    OpenGameData();
  }
  ~TSaveGame() { CloseGameData(); }
  TSaveGame(const TSaveGame&) = delete;
  TSaveGame& operator=(const TSaveGame&) = delete;
};

class TListAsRead;

// A record written from what the JSON gives, field by field as its reader sees the fields: a
// record may encode what it decoded into a field even while describing it to its reader, so
// each value is set again just before it is written, and nothing is refreshed.
class TRecordAsRead : public TCatalogBaseItem {
public:
  // A part of a saved object (a nested record, a list's item) is cleared first, as its reader
  // clears it: the build may have filled it already from its parent's JSON, and a field the
  // file lacked is told from the Clear value remembered now. A saved object itself is not: its
  // Clear may act on the rest of the game (the party's members).
  TRecordAsRead(TCatalogBaseItem& record, const TJsonValue* json, bool part = true)
      : Record(record), Json(json) {
    if (Json != nullptr) {
      if (part) Record.Clear();
      JsonToRecord(*Json, Record); // an unknown field is refused here
    }
    KeepChunkOrderFor(Json != nullptr ? &Record : nullptr, *this, part);
  }
  void DescribeField(int chunkId, TCatalogVarData& d, bool reading) override;
  // The fields are the record's it reads.
  bool DescribesTheIdsOfItsClass() const override { return false; }

private:
  void SetFromJson(const std::string& name, const TJsonValue& value) {
    TJsonValue field = TJsonValue::Object();
    field.Add(name, value);
    JsonToRecord(field, Record);
  }

  TCatalogBaseItem& Record;
  const TJsonValue* Json;
  std::deque<std::unique_ptr<TRecordAsRead>> Records;
  std::deque<std::unique_ptr<TListAsRead>> Lists;
};

class TListAsRead : public TCatalog {
public:
  TListAsRead(TCatalog& list, const TJsonValue* json) : TCatalog(list.ItemClass) {
    if (json != nullptr) {
      JsonToList(*json, list);
      // The JSON's own order, an id it gives twice as two records, where the build keeps it.
      for (const auto& [id, item] : KeptListOrder(list))
        Written.push_back({item, &json->Items[Written.size()]});
      if (!Written.empty()) return;
    }
    for (int i = 0; i < list.GetCount(); ++i) Written.push_back({list.GetItem(i), nullptr});
    if (json != nullptr)
      for (const TJsonValue& item : json->Items)
        for (auto& [listItem, itemJson] : Written)
          if (listItem->ID == JsonInt(Member(item, "ID"), "ID")) itemJson = &item;
  }
  // The list's frame: the count, then each id and record.
  void SaveToStream(TMemoryStream& stream) override {
    WriteVarInt(stream, static_cast<uint32_t>(Written.size()));
    for (const auto& [item, json] : Written) {
      WriteVarInt(stream, static_cast<uint32_t>(item->ID));
      TRecordAsRead(*item, json).SaveToStream(stream);
    }
  }

private:
  // Each record written with the JSON it is written from (nullptr: as it is).
  std::vector<std::pair<TCatalogItem*, const TJsonValue*>> Written;
};

void TRecordAsRead::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  Record.DescribeField(chunkId, d, true);
  if (d.Kind == vkNone) return;
  const std::string name = d.Name != nullptr ? d.Name : "chunk" + std::to_string(chunkId);
  const TJsonValue* value = nullptr;
  if (Json != nullptr)
    for (const auto& [key, member] : Json->Members)
      if (key == name) value = &member;
  if (d.Kind == vkRecord) {
    Records.push_back(std::make_unique<TRecordAsRead>(d.Record(), value));
    d.Data = Records.back().get();
  } else if (d.Kind == vkList) {
    Lists.push_back(std::make_unique<TListAsRead>(d.List(), value));
    d.Data = static_cast<TCatalog*>(Lists.back().get());
  } else if (value != nullptr) {
    // Set, described again for the value's size, and set once more after that description.
    SetFromJson(name, *value);
    d.Reset();
    Record.DescribeField(chunkId, d, true);
    SetFromJson(name, *value);
  }
}

// The payload a build writes for the object of the JSON (nullptr: the object as it is).
std::string ObjectBytes(const TSaveChunk& object, const TJsonValue* json) {
  TMemoryStream payload;
  if (object.List != nullptr)
    TListAsRead(*object.List, json).SaveToStream(payload);
  else
    TRecordAsRead(*object.Record, json, false).SaveToStream(payload);
  return payload.Bytes();
}

// The object's JSON as the game holds it.
std::string ObjectJson(const TSaveChunk& object) {
  return WriteJson(object.List != nullptr ? ListToJson(*object.List)
                                          : RecordToJson(*object.Record));
}

std::string ChunkKey(int32_t id) {
  for (const TSaveChunk& object : TQorgSaveData::Chunks())
    if (object.Id == id) return object.Name;
  return "chunk" + std::to_string(id);
}

// Reads the save file into the game as the dump read it, on a game just opened: the generator
// at its starting seed, for a map's set-up draws its events' waits, and the pictures made
// afresh, for the reset keeps them and a file without them leaves them as they were. A build
// judges what it writes by reading it so.
void RestoreGame(TMemoryStream& stream) {
  RandSeed(1);
  QorgPicture->Clear();
  QorgPicture->CreatePictures();
  GameSaveData->RestoreFromStream(stream);
}

// True when the game reads the object from the whole save file, as the dump read it, as the
// JSON; the game is left as the file reads.
bool ReadsAs(const TSaveChunk& object, const std::string& file, const std::string& json) {
  try {
    TMemoryStream stream(file);
    RestoreGame(stream);
  } catch (const Exception&) {
    return false;
  }
  return ObjectJson(object) == json;
}

// True when the game reads the object of the id from the save file otherwise than the JSON
// gives it (an object the JSON does not give, never): the game is left as the file reads.
bool ReadsOtherwise(const std::vector<TSaveChunk>& objects, int32_t id, const TJsonValue& json,
                    const std::string& file) {
  auto object = std::find_if(objects.begin(), objects.end(),
                             [id](const TSaveChunk& c) { return c.Id == id; });
  const TJsonValue* given = json.Find(object != objects.end() ? object->Name : ChunkKey(id));
  if (given == nullptr) return false;
  return object == objects.end() || !ReadsAs(*object, file, WriteJson(*given));
}

// The save file of the JSON, in the game made; the chunks in id order, or in the order
// ChunksKey gives.
std::string SaveBytes(const TJsonValue& json) {
  // Clearing a map's event draws its wait: each build draws as the dump's build did.
  RandSeed(1);
  const std::vector<TSaveChunk> objects = TQorgSaveData::Chunks();
  std::map<int32_t, std::string> chunks;
  const TJsonValue* order = nullptr;
  for (const auto& [key, value] : json.Members) {
    if (key == "kind" || key == SignatureKey) continue;
    if (key == ChunksKey) {
      order = &value;
      continue;
    }
    const bool known = std::any_of(objects.begin(), objects.end(),
                                   [&name = key](const TSaveChunk& c) { return name == c.Name; });
    if (known) continue;
    if (key.rfind("chunk", 0) != 0 || value.Kind != TJsonValue::jString)
      throw EJsonError("unknown object \"" + key + "\"");
    chunks[std::stoi(key.substr(5))] = FromHex(value.Text);
  }
  for (const TSaveChunk& object : objects) {
    const TJsonValue* value = nullptr;
    for (const auto& [key, member] : json.Members)
      if (key == object.Name) value = &member;
    AtStep(object.Name, [&] { chunks[object.Id] = ObjectBytes(object, value); });
    // The map's events are those of the map the party stands on.
    if (object.Id == sciParty && QorgParty->MapId != 0) QorgMap->Setup(true);
  }
  TMemoryStream file;
  if (order == nullptr) {
    WriteSaveFile(file, chunks);
    return WithSignatureOf(json, file.Bytes());
  }
  // Each object as built, to judge one kept as its chunk by what the game reads there. The
  // common events' reader gives the list an item for each one of the game's that it lacks: so
  // does the list as built.
  QorgCommonEvent->CreateDatabaseItems();
  std::map<int32_t, std::string> asBuilt;
  for (const TSaveChunk& object : objects) asBuilt[object.Id] = ObjectJson(object);
  WriteSaveFile(file, {});
  // An object the file lacks, written once the file without it reads it otherwise.
  auto lacked = [&](int32_t id, const std::string& without) {
    return ReadsOtherwise(objects, id, json, without);
  };
  WriteChunkOrder(file, *order, chunks, ChunkKey, lacked,
                  [&](int32_t id, const std::string& payload, const std::string& file, size_t) {
                    // Each object reads its own chunk, and may leave its end.
                    const std::string& built = chunks[id];
                    if (payload.compare(0, built.size(), built) == 0) return true;
                    // The game keeps only the later record of an id a list names twice.
                    auto object = std::find_if(objects.begin(), objects.end(),
                                               [id](const TSaveChunk& c) { return c.Id == id; });
                    if (object != objects.end() && object->List != nullptr &&
                        !EarlierRecordsHold(object->List->ItemClass, payload, 0, built))
                      return false;
                    // As the game reads the file: a nested part may read on past its record
                    // (a move route of a map's event into the next events), an object's
                    // reader may change what it read (a runner renumbering its frames), and
                    // one may draw what its chunk lacks (a random walker's wait).
                    if (auto judged = asBuilt.find(id);
                        judged != asBuilt.end() && ReadsAs(*object, file, judged->second))
                      return true;
                    // A list's own encoding may be one our writer does not make. It is
                    // judged against what the build wrote read afresh, not the game's list,
                    // which may hold other than its records read afresh (a hero's skills).
                    if (object == objects.end() || object->List == nullptr) return false;
                    TCatalog builtList(object->List->ItemClass);
                    TMemoryStream builtStream(built);
                    try {
                      // Alone a record of it may read on past what the build wrote.
                      builtList.LoadFromStream(builtStream);
                    } catch (const Exception&) {
                      return false;
                    }
                    TCatalogVarData d;
                    return HoldsWhereItLies(d.InitData(&builtList, nullptr), payload, 0);
                  });
  return WithSignatureOf(json, file.Bytes());
}

} // namespace

bool IsSaveFile(const std::string& bytes) {
  return HasSignature(bytes, SaveDataSignature);
}

int DumpSaveFile(const std::string& path) {
  TSaveGame game(path);
  TMemoryStream stream(ReadWholeFile(path));
  RestoreGame(stream);
  // Chunks that no saved object reads are kept as they are; of an id given twice, the earlier
  // chunks are kept in the chunk order.
  std::map<int32_t, std::string> unknown;
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  std::vector<std::pair<int32_t, std::string>> saved;
  ReadChunkSequence(stream, [&](int32_t id, int32_t size) {
    std::string payload =
        stream.Bytes().substr(static_cast<size_t>(stream.GetPosition()), static_cast<size_t>(size));
    if (id >= sciSaveHeader && id <= sciCommonEvent)
      saved.emplace_back(id, std::move(payload));
    else
      unknown[id] = std::move(payload);
  });
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("save"));
  const std::vector<TSaveChunk> objects = TQorgSaveData::Chunks();
  for (const TSaveChunk& object : objects)
    json.Add(object.Name,
             object.List != nullptr ? ListToJson(*object.List) : RecordToJson(*object.Record));
  for (const auto& [id, payload] : unknown)
    json.Add(ChunkKey(id), TJsonValue::String(ToHex(payload)));
  AddSignatureOf(stream.Bytes(), json);
  // Built on the game as the build command starts it, so that the dump judges the build it
  // runs: an object set from its JSON is not cleared first.
  auto build = [&json] {
    TKeepChunkPresence keep;
    GameSaveData->Reset();
    return SaveBytes(json);
  };
  std::string built = build();
  if (built != stream.Bytes()) {
    // An object the build would not give back as the file has it shows the file's chunks, as
    // the records of the other files do.
    TMemoryStream builtStream(built);
    std::map<int32_t, std::string> builtPayloads;
    ReadSizedString(builtStream, signature);
    ReadChunkSequence(builtStream, [&](int32_t id, int32_t size) {
      builtPayloads[id] =
          built.substr(static_cast<size_t>(builtStream.GetPosition()), static_cast<size_t>(size));
    });
    for (const auto& [id, payload] : saved) {
      if (builtPayloads[id] == payload) continue;
      // Each marked on the game as it reads the file, whatever the build and the marking of
      // another object made of it: a record's JSON may leave what its reader decodes (a hero's
      // conditions) as the build left it, and the party read again sets up the map's events.
      stream.SetPosition(0);
      RestoreGame(stream);
      const size_t index = static_cast<size_t>(id - sciSaveHeader);
      TMemoryStream raw(payload);
      TJsonValue& objectJson = json.Members[index + 1].second;
      if (objects[index].List != nullptr)
        MarkAbsentChunksOfList(*objects[index].List, raw, objectJson, true);
      else
        MarkAbsentChunks(*objects[index].Record, raw, objectJson, nullptr, true, true);
    }
    built = build();
    // Where the build still would not give the file's frame back, the file's chunks in their
    // order.
    if (built != stream.Bytes()) json.Add(ChunksKey, ChunkOrderOf(stream.Bytes(), built, ChunkKey));
  }
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildSaveFile(const TJsonValue& json, const std::string& path) {
  TSaveGame game(path);
  ReplaceFileAtomically(path, SaveBytes(json));
  return 0;
}
