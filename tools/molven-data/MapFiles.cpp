#include "MolvenData.h"

#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/PlatformFiles.h"

#include <cstdio>
#include <map>

namespace {

TJsonValue* FindMember(TJsonValue& object, const std::string& key) {
  for (auto& member : object.Members)
    if (member.first == key) return &member.second;
  return nullptr;
}

// A few integer fields read as another value than the writer leaves out (a map's room height,
// a page condition's hero, an encounter's troop). Where the file lacks such a chunk, the dump
// gives the writer's default, so that the build leaves the chunk out again. raw is at the
// record's first chunk; it is left after the record's end marker.
void GiveWriterDefaultsOfAbsentChunks(TCatalogBaseItem& record, TMemoryStream& raw,
                                      TJsonValue& json) {
  std::map<int32_t, std::pair<int64_t, int32_t>> chunks;
  for (int32_t id; (id = ReadVarInt(raw)) != 0;) {
    int32_t size = ReadVarInt(raw);
    chunks[id] = {raw.GetPosition(), size};
    raw.SetPosition(raw.GetPosition() + size);
  }
  int64_t end = raw.GetPosition();
  TCatalogVarData d;
  for (int id = 1; id <= MaxWrittenChunkId; ++id) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (d.Kind == vkNone) continue;
    TJsonValue* field = FindMember(json, d.Name != nullptr ? d.Name : "chunk" + std::to_string(id));
    auto chunk = chunks.find(id);
    if (field == nullptr) continue;
    if (chunk == chunks.end()) {
      if (d.Kind == vkInteger) *field = TJsonValue::Number(d.DefaultInt);
      continue;
    }
    raw.SetPosition(chunk->second.first);
    if (d.Kind == vkRecord) {
      GiveWriterDefaultsOfAbsentChunks(d.Record(), raw, *field);
    } else if (d.Kind == vkList) {
      int32_t count = ReadVarInt(raw);
      for (int32_t i = 0; i < count; ++i) {
        int32_t itemId = ReadVarInt(raw);
        TCatalogItem* item = d.List().FindItem(itemId);
        TJsonValue* itemJson = nullptr;
        for (TJsonValue& j : field->Items)
          if (j.Find("ID") != nullptr && j.Find("ID")->Num == itemId) itemJson = &j;
        if (item == nullptr || itemJson == nullptr) break;
        GiveWriterDefaultsOfAbsentChunks(*item, raw, *itemJson);
      }
    }
  }
  raw.SetPosition(end);
}

} // namespace

void AfterJsonToRecord(TCatalogBaseItem& record) {
  if (auto* page = dynamic_cast<TQorBaseEventPageItem*>(&record))
    page->DecodeScript();
  else if (auto* route = dynamic_cast<TQorMoveRoute*>(&record))
    route->Decode();
}

// ---- Map files, "Map%.4d.qmu"

bool IsMapFile(const std::string& bytes) {
  return HasSignature(bytes, MapUnitSignature);
}

int DumpMapFile(const std::string& path) {
  TMemoryStream stream(ReadWholeFile(path));
  TQorMap map(0);
  map.LoadUnitFromStream(stream);
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("map"));
  TJsonValue fields = RecordToJson(map);
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  GiveWriterDefaultsOfAbsentChunks(map, stream, fields);
  // The file does not hold the map's id.
  for (auto& member : fields.Members)
    if (member.first != "ID") json.Add(member.first, std::move(member.second));
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildMapFile(const TJsonValue& json, const std::string& path) {
  TJsonValue fields = TJsonValue::Object();
  for (const auto& member : json.Members)
    if (member.first != "kind") fields.Add(member.first, member.second);
  TQorMap map(0);
  JsonToRecord(fields, map);
  TMemoryStream file;
  // Not SaveToFile: the edit counter is the one the JSON gives.
  map.SaveUnitToStream(file);
  ReplaceFileAtomically(path, file.Bytes());
  return 0;
}

// ---- The map tree, "MOLVEN.qmt"

bool IsMapTreeFile(const std::string& bytes) {
  return HasSignature(bytes, MapTreeSignature);
}

int DumpMapTreeFile(const std::string& path) {
  TMemoryStream stream(ReadWholeFile(path));
  TQorMapTree tree;
  tree.LoadTreeFromStream(stream);
  TJsonValue order = TJsonValue::Array();
  for (const TQorMapTreeItem* item : tree.TreeOrder)
    order.Items.push_back(TJsonValue::Number(item->ID));
  TJsonValue nodes = ListToJson(tree);
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  int32_t count = ReadVarInt(stream);
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = ReadVarInt(stream);
    for (TJsonValue& node : nodes.Items)
      if (node.Find("ID")->Num == id)
        GiveWriterDefaultsOfAbsentChunks(*tree.GetByID(id), stream, node);
  }
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("maptree"));
  json.Add("Nodes", std::move(nodes));
  json.Add("TreeOrder", std::move(order));
  json.Add("ActiveMapId", TJsonValue::Number(tree.ActiveMapId));
  json.Add("StartPosition", RecordToJson(tree.StartPosition));
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildMapTreeFile(const TJsonValue& json, const std::string& path) {
  TQorMapTree tree;
  for (const auto& [key, value] : json.Members) {
    if (key == "kind") continue;
    if (key == "Nodes") {
      JsonToList(value, tree);
    } else if (key == "TreeOrder") {
      if (value.Kind != TJsonValue::jArray) throw EJsonError("TreeOrder: expected an array");
      // Nodes come first in the document, so the ids can be looked up.
      for (const TJsonValue& id : value.Items)
        tree.TreeOrder.push_back(tree.GetByID(JsonInt(id, "TreeOrder")));
    } else if (key == "ActiveMapId") {
      tree.ActiveMapId = JsonInt(value, key);
    } else if (key == "StartPosition") {
      JsonToRecord(value, tree.StartPosition);
    } else {
      throw EJsonError("unknown member \"" + key + "\"");
    }
  }
  TMemoryStream file;
  tree.SaveTreeToStream(file);
  ReplaceFileAtomically(path, file.Bytes());
  return 0;
}
