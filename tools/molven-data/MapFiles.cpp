#include "MolvenData.h"

#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <vector>

void AfterJsonToRecord(TCatalogBaseItem& record) {
  if (auto* page = dynamic_cast<TQorBaseEventPageItem*>(&record))
    page->DecodeScript();
  else if (auto* route = dynamic_cast<TQorMoveRoute*>(&record))
    route->Decode();
}

// ---- Map files, "Map%.4d.qmu"

namespace {

// A layer chunk that the reader skips for its size has the layer resized all the same, and
// the writer would write that layer again after the file's chunks. The 20x15 layer the writer
// leaves out is kept instead where the map written so reads back as the layer it holds.
void LeaveOutLayersTheChunksGive(TQorMap& map) {
  for (TQorMapLayer TQorMap::*layer : {&TQorMap::LowerLayer, &TQorMap::UpperLayer}) {
    TQorMapLayer& held = map.*layer;
    const int32_t width = held.Width, height = held.Height;
    const std::vector<TTileId> cells = held.Cells;
    held.Reset();
    if (held.Width == width && held.Height == height && held.Cells == cells) continue;
    bool given = false;
    try {
      TMemoryStream written;
      map.SaveToStream(written);
      written.SetPosition(0);
      TQorMap read(0);
      read.LoadFromStream(written);
      const TQorMapLayer& readLayer = read.*layer;
      given = readLayer.Width == width && readLayer.Height == height && readLayer.Cells == cells;
    } catch (const Exception&) {}
    if (given) {
      held.Reset(); // describing a layer chunk to the reader resizes the layer
    } else {
      held.Resize(width, height);
      held.Cells = cells;
    }
  }
}

// The map of the JSON's fields, into a cleared map.
void MapFromJson(const TJsonValue& fields, TCatalogBaseItem& record) {
  auto& map = dynamic_cast<TQorMap&>(record);
  JsonToRecord(fields, map);
  // Looking the members up as the reader does resizes both layers to the map's size; a layer
  // the JSON does not give is the 20x15 one the reader kept for a file without it, which the
  // writer leaves out again.
  if (fields.Find("LowerLayer") == nullptr) map.LowerLayer.Reset();
  if (fields.Find("UpperLayer") == nullptr) map.UpperLayer.Reset();
  if (fields.Find(ChunksKey) != nullptr) LeaveOutLayersTheChunksGive(map);
}

} // namespace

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
  MarkAbsentChunks(map, stream, fields, MapFromJson);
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
  MapFromJson(fields, map);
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
  MarkAbsentChunksOfList(tree, stream, nodes);
  TJsonValue start = RecordToJson(tree.StartPosition);
  try {
    // After the nodes: the tree order and the active map.
    for (int32_t count = ReadVarInt(stream); count > 0; --count) ReadVarInt(stream);
    ReadVarInt(stream);
    MarkAbsentChunks(tree.StartPosition, stream, start);
  } catch (const Exception&) {}
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("maptree"));
  json.Add("Nodes", std::move(nodes));
  json.Add("TreeOrder", std::move(order));
  json.Add("ActiveMapId", TJsonValue::Number(tree.ActiveMapId));
  json.Add("StartPosition", std::move(start));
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
