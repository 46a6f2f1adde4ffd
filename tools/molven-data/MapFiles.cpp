#include "MolvenData.h"

#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

// The stated length of a script the JSON gives, where it is below the script's bytes or left
// out, becomes the bytes' length; the lines are then decoded from the bytes within it.
void FitAndDecode(const TJsonValue& json, const char* lengthKey, int32_t& length,
                  const TByteBuffer& bytes, const char* bytesKey,
                  const std::function<void()>& decode) {
  const auto held = static_cast<int32_t>(bytes.size());
  if (json.Find(lengthKey) == nullptr || length < held) length = held;
  try {
    decode();
  } catch (const Exception&) {
    RaiseAt(bytesKey, "the script ends inside a line");
  }
}

} // namespace

void AfterJsonToRecord(const TJsonValue& json, TCatalogBaseItem& record) {
  if (auto* page = dynamic_cast<TQorBaseEventPageItem*>(&record))
    FitAndDecode(json, "ScriptLength", page->ScriptLength, page->ScriptBytes, "Script",
                 [page] { page->DecodeScript(); });
  else if (auto* frame = dynamic_cast<TQorgScriptData*>(&record))
    FitAndDecode(json, "ScriptSize", frame->ScriptSize, frame->ScriptBytes, "ScriptBytes", [frame] {
      TMemoryStream lines = StatedBlock(frame->ScriptBytes, frame->ScriptSize);
      frame->Lines.LoadFromStream(lines);
    });
  else if (auto* route = dynamic_cast<TQorMoveRoute*>(&record))
    route->Decode();
  else if (auto* hero = dynamic_cast<TQorgPlayerItem*>(&record))
    hero->TakeReadArrays();
  else if (auto* runner = dynamic_cast<TQorgBaseScripter*>(&record))
    runner->TakeReadKeyVariable();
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

namespace {

std::string RefusedPartAfterSignature(TQorMap& map, TMemoryStream& stream) {
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  return RefusedPartOf(map, stream);
}

} // namespace

bool IsMapFile(const std::string& bytes) {
  return HasSignature(bytes, MapUnitSignature);
}

int DumpMapFile(const std::string& path) {
  TMemoryStream stream(ReadWholeFile(path));
  TQorMap map(0);
  try {
    map.LoadUnitFromStream(stream);
  } catch (const Exception& e) {
    // Past a signature of ours, the part of the map its reader refuses.
    const std::string part =
        IsMapFile(stream.Bytes()) ? RefusedPartAfterSignature(map, stream) : "";
    if (part.empty()) throw;
    RaiseAt(part, Cp932ToUtf8(e.Message));
  }
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("map"));
  TJsonValue fields = RecordToJson(map);
  stream.SetPosition(0);
  std::string signature;
  ReadSizedString(stream, signature);
  MarkAbsentChunks(map, stream, fields, MapFromJson, true);
  // The file does not hold the map's id.
  for (auto& member : fields.Members)
    if (member.first != "ID") json.Add(member.first, std::move(member.second));
  AddSignatureOf(stream.Bytes(), json);
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildMapFile(const TJsonValue& json, const std::string& path) {
  TJsonValue fields = TJsonValue::Object();
  for (const auto& member : json.Members)
    if (member.first != "kind" && member.first != SignatureKey)
      fields.Add(member.first, member.second);
  TQorMap map(0);
  MapFromJson(fields, map);
  TMemoryStream file;
  // Not SaveToFile: the edit counter is the one the JSON gives.
  map.SaveUnitToStream(file);
  ReplaceFileAtomically(path, WithSignatureOf(json, file.Bytes()));
  return 0;
}

// ---- The map tree, "MOLVEN.qmt"

namespace {

// The parts of a map tree file after its signature in their order, each as the name of its
// member and its bytes; bytes after the start position, which the reader leaves, come last
// without a name.
std::vector<std::pair<std::string, std::string>> TreeParts(const std::string& bytes) {
  TMemoryStream stream(bytes);
  std::string signature;
  ReadSizedString(stream, signature);
  std::vector<std::pair<std::string, std::string>> parts;
  int64_t start = stream.GetPosition();
  auto part = [&](const char* name) {
    parts.emplace_back(name, bytes.substr(static_cast<size_t>(start),
                                          static_cast<size_t>(stream.GetPosition() - start)));
    start = stream.GetPosition();
  };
  TQorMapTree nodes;
  nodes.LoadFromStream(stream);
  part("Nodes");
  for (int32_t count = ReadVarInt(stream); count > 0; --count) ReadVarInt(stream);
  part("TreeOrder");
  ReadVarInt(stream);
  part("ActiveMapId");
  TQorMapStartPosition position;
  position.LoadFromStream(stream);
  part("StartPosition");
  if (start < stream.GetSize()) parts.emplace_back("", bytes.substr(static_cast<size_t>(start)));
  return parts;
}

// True when the part of the name, at the position of the bytes, reads as what the tree holds.
bool TreePartHolds(TQorMapTree& tree, const std::string& name, const std::string& bytes,
                   size_t at) {
  TCatalogVarData d;
  if (name == "Nodes") return HoldsWhereItLies(d.InitData(&tree, nullptr), bytes, at);
  if (name == "StartPosition")
    return HoldsWhereItLies(d.InitData(&tree.StartPosition, nullptr), bytes, at);
  if (name == "ActiveMapId")
    return HoldsWhereItLies(d.InitInteger(&tree.ActiveMapId, 0, nullptr), bytes, at);
  if (name != "TreeOrder") throw EJsonError(std::string(ChunksKey) + ": no part \"" + name + "\"");
  try {
    TMemoryStream stream(bytes);
    stream.SetPosition(static_cast<int64_t>(at));
    std::vector<int32_t> ids;
    for (int32_t count = ReadVarInt(stream); count > 0; --count) ids.push_back(ReadVarInt(stream));
    std::vector<int32_t> held;
    for (const TQorMapTreeItem* item : tree.TreeOrder) held.push_back(item->ID);
    return ids == held;
  } catch (const Exception&) {
    return false;
  }
}

// The file of the JSON; its parts in the order ChunksKey gives, where each entry is a part's
// name or a raw part, as the chunks of a record.
std::string TreeBytes(const TJsonValue& json) {
  TQorMapTree tree;
  const TJsonValue* order = nullptr;
  for (const auto& [key, value] : json.Members) {
    if (key == "kind" || key == SignatureKey) continue;
    if (key == ChunksKey) {
      order = &value;
      continue;
    }
    AtStep(key, [&, &key = key, &value = value] {
      if (key == "Nodes") {
        JsonToList(value, tree);
      } else if (key == "TreeOrder") {
        if (value.Kind != TJsonValue::jArray) throw EJsonError("expected an array");
        // Nodes come first in the document, so the ids can be looked up.
        for (const TJsonValue& id : value.Items)
          tree.TreeOrder.push_back(tree.GetByID(JsonInt(id, "")));
      } else if (key == "ActiveMapId") {
        tree.ActiveMapId = JsonInt(value, "");
      } else if (key == "StartPosition") {
        JsonToRecord(value, tree.StartPosition);
      } else {
        throw EJsonError("unknown member");
      }
    });
  }
  TMemoryStream file;
  tree.SaveTreeToStream(file);
  if (order == nullptr) return WithSignatureOf(json, file.Bytes());
  if (order->Kind != TJsonValue::jArray) throw EJsonError("chunks: expected an array");
  std::map<std::string, std::string> parts;
  for (auto& [name, bytes] : TreeParts(file.Bytes())) parts[name] = std::move(bytes);
  auto built = [&](const TJsonValue& name) -> const std::string& {
    auto part = parts.find(name.Text);
    if (name.Kind != TJsonValue::jString || part == parts.end())
      throw EJsonError(std::string(ChunksKey) + ": no part \"" + name.Text + "\"");
    return part->second;
  };
  auto write = [&](TMemoryStream& out, const std::set<size_t>& fromBuilt) {
    WriteSizedString(out, MapTreeSignature);
    std::vector<TKeptPart> kept;
    for (size_t i = 0; i < order->Items.size(); ++i) {
      const TJsonValue& entry = order->Items[i];
      const TJsonValue* field = entry.Kind == TJsonValue::jObject ? entry.Find("field") : &entry;
      if (field != nullptr && (field == &entry || fromBuilt.count(i))) {
        out.WriteBytes(built(*field));
        continue;
      }
      if (field != nullptr) kept.emplace_back(i, out.GetPosition());
      out.WriteBytes(FromHex(Member(entry, "raw").Text));
    }
    return kept;
  };
  return WithSignatureOf(
      json, WriteHeldParts(write, [&](size_t i, const std::string& bytes, size_t at) {
        return TreePartHolds(tree, Member(order->Items[i], "field").Text, bytes, at);
      }));
}

// The ChunksKey member of a tree file whose build gave the other bytes.
TJsonValue TreePartOrderOf(const std::string& file, const std::string& built) {
  std::map<std::string, std::string> builtParts;
  for (auto& [name, bytes] : TreeParts(built)) builtParts[name] = std::move(bytes);
  TJsonValue order = TJsonValue::Array();
  for (const auto& [name, bytes] : TreeParts(file)) {
    if (!name.empty() && builtParts[name] == bytes) {
      order.Items.push_back(TJsonValue::String(name));
      continue;
    }
    TJsonValue entry = TJsonValue::Object();
    entry.Add("raw", TJsonValue::String(ToHex(bytes)));
    if (!name.empty()) entry.Add("field", TJsonValue::String(name));
    order.Items.push_back(std::move(entry));
  }
  return order;
}

} // namespace

bool IsMapTreeFile(const std::string& bytes) {
  return HasSignature(bytes, MapTreeSignature);
}

int DumpMapTreeFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  TMemoryStream stream(bytes);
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
  AddSignatureOf(bytes, json);
  std::string built;
  {
    TKeepChunkPresence keep;
    built = TreeBytes(json);
  }
  // Where the build would not give the file back, the file's parts in their order.
  if (built != bytes) json.Add(ChunksKey, TreePartOrderOf(bytes, built));
  std::fputs(WriteJson(json).c_str(), stdout);
  return 0;
}

int BuildMapTreeFile(const TJsonValue& json, const std::string& path) {
  ReplaceFileAtomically(path, TreeBytes(json));
  return 0;
}
