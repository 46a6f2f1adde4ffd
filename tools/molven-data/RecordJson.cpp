#include "MolvenData.h"

#include "data/QD_Event.h"
#include "data/StreamUtils.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace {

std::string FieldName(const TCatalogVarData& d, int chunkId) {
  return d.Name != nullptr ? d.Name : "chunk" + std::to_string(chunkId);
}

TJsonValue FieldToJson(const TCatalogVarData& d) {
  switch (d.Kind) {
  case vkInteger:
    return TJsonValue::Number(d.GetInteger());
  case vkBytes:
    return TJsonValue::String(
        ToHex(std::string(reinterpret_cast<const char*>(d.Bytes()), static_cast<size_t>(d.Size))));
  case vkBuffer:
    return TJsonValue::String(ToHex(std::string(d.Buffer().begin(), d.Buffer().end())));
  case vkString: {
    // A character CP932 has under two codes comes back under the one our writer picks.
    if (auto utf8 = Cp932ToUtf8Strict(d.String()); utf8 && Utf8ToCp932(*utf8) == d.String())
      return TJsonValue::String(*utf8);
    TJsonValue raw = TJsonValue::Object();
    raw.Add("cp932", TJsonValue::String(ToHex(d.String())));
    return raw;
  }
  case vkList:
    return ListToJson(d.List());
  case vkRecord:
    return RecordToJson(d.Record());
  case vkBoolean: {
    uint8_t byte = *d.Bytes();
    return byte <= 1 ? TJsonValue::Boolean(byte == 1) : TJsonValue::Number(byte);
  }
  case vkDouble: {
    double value;
    std::memcpy(&value, d.Data, sizeof value);
    // JSON has no infinities or NaNs: those keep their bytes.
    if (!std::isfinite(value))
      return TJsonValue::String(ToHex(std::string(static_cast<const char*>(d.Data), 8)));
    return TJsonValue::Number(value);
  }
  case vkNone:
    break;
  }
  return {};
}

[[noreturn]] void Fail(const std::string& what) {
  throw EJsonError(what);
}

// The reason, after what it is about where that is given.
std::string About(const std::string& what, const std::string& reason) {
  return what.empty() ? reason : what + ": " + reason;
}

std::string JsonText(const TJsonValue& v) {
  if (v.Kind == TJsonValue::jString) {
    if (!IsValidCp932Text(v.Text)) Fail("text has characters CP932 lacks");
    return Utf8ToCp932(v.Text);
  }
  if (v.Kind == TJsonValue::jObject) return FromHex(Member(v, "cp932").Text);
  Fail("expected a text");
}

std::string JsonHex(const TJsonValue& v, const std::string& what = "") {
  if (v.Kind != TJsonValue::jString) Fail(About(what, "expected a hex string"));
  return FromHex(v.Text);
}

void JsonToField(const TJsonValue& v, const TCatalogVarData& d) {
  switch (d.Kind) {
  case vkInteger:
    d.SetInteger(JsonInt(v, ""));
    break;
  case vkBytes: {
    std::string bytes = JsonHex(v);
    if (bytes.size() != static_cast<size_t>(d.Size))
      Fail("expected " + std::to_string(d.Size) + " bytes, not " + std::to_string(bytes.size()));
    std::memcpy(d.Data, bytes.data(), bytes.size());
    break;
  }
  case vkBuffer: {
    std::string bytes = JsonHex(v);
    d.Buffer().assign(bytes.begin(), bytes.end());
    break;
  }
  case vkString:
    d.String() = JsonText(v);
    break;
  case vkList:
    JsonToList(v, d.List());
    break;
  case vkRecord:
    JsonToRecord(v, d.Record());
    break;
  case vkBoolean:
    *d.Bytes() = v.Kind == TJsonValue::jBool ? static_cast<uint8_t>(v.Bool)
                                             : static_cast<uint8_t>(JsonInt(v, ""));
    break;
  case vkDouble: {
    if (v.Kind == TJsonValue::jString) {
      std::string bytes = JsonHex(v);
      if (bytes.size() != 8) Fail("expected 8 bytes");
      std::memcpy(d.Data, bytes.data(), 8);
    } else {
      if (v.Kind != TJsonValue::jNumber) Fail("expected a number");
      std::memcpy(d.Data, &v.Num, sizeof v.Num);
    }
    break;
  }
  case vkNone:
    break;
  }
}

// ---- Which chunks a file holds

// The bytes of an integer, boolean, double, string or fixed-block field: the fields whose
// absence a build can keep; nullopt for buffers, lists and records.
std::optional<std::string> ScalarValue(const TCatalogVarData& d) {
  switch (d.Kind) {
  case vkBytes:
    return std::string(static_cast<const char*>(d.Data), static_cast<size_t>(d.Size));
  case vkInteger: {
    int32_t value = d.GetInteger();
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
  }
  case vkBoolean:
    return std::string(1, static_cast<char>(*d.Bytes()));
  case vkDouble:
    return std::string(static_cast<const char*>(d.Data), 8);
  case vkString:
    return d.String();
  default:
    return std::nullopt;
  }
}

// While one lives, records and lists are written by their plain writers.
struct TWithoutWriteRules {
  TChunkWriteRule Chunk = SetChunkWriteRule(nullptr);
  TListWriteRule List = SetListWriteRule(nullptr);
  TRecordWriteRule Record = SetRecordWriteRule(nullptr);
  TWithoutWriteRules() = default;
  TWithoutWriteRules(const TWithoutWriteRules&) = delete;
  TWithoutWriteRules& operator=(const TWithoutWriteRules&) = delete;
  ~TWithoutWriteRules() {
    SetChunkWriteRule(std::move(Chunk));
    SetListWriteRule(std::move(List));
    SetRecordWriteRule(std::move(Record));
  }
};

// What a buffer holds, or a list or nested record as the writer's defaults write it; a
// scalar's value.
std::string FieldValue(const TCatalogVarData& d) {
  if (std::optional<std::string> value = ScalarValue(d)) return *value;
  if (d.Kind == vkBuffer) return std::string(d.Buffer().begin(), d.Buffer().end());
  TWithoutWriteRules plain;
  TMemoryStream bytes;
  if (d.Kind == vkList)
    d.List().SaveToStream(bytes);
  else if (d.Kind == vkRecord)
    d.Record().SaveToStream(bytes);
  return bytes.Bytes();
}

struct TFieldMemory {
  std::string ClearValue;
  bool Absent = false;
  // What a field the file lacked read as, where its reader left it otherwise than a cleared
  // record holds it.
  std::optional<std::string> Reads;
  // The JSON gives the field: a chunk only the reader describes is written.
  bool Given = false;
  // What an integer, scalar or buffer field held once the JSON was given, before a writer
  // trimmed it (an item's conditions to the conditions' table).
  std::optional<std::string> FromJson;
};

// A raw chunk's member giving what its field read as, as HEX.
constexpr const char* ReadsKey = "reads";

// One chunk of the file's order: the field chunkId is written from (Raw empty), the raw chunk
// (chunkId 0), or the raw chunk the reader took into field chunkId.
struct TChunkEntry {
  int ChunkId = 0;
  std::string Raw;
  // What the field read as, where the reader's record made it other than the raw chunk's
  // payload (a saved hero's battle commands): the raw chunk holds while the field holds it.
  std::optional<std::string> Reads;
};

struct TRecordMemory {
  const std::type_info* Type;
  // The JSON the record was given, and whether it was a list's item made afresh for it, or a
  // record of such an item.
  const TJsonValue* Json = nullptr;
  bool Fresh = false;
  std::map<int, TFieldMemory> Fields;
  // The file's chunks when the writer would not give them back, and the end marker's bytes
  // when they are not the single 00.
  std::optional<std::vector<TChunkEntry>> Chunks;
  std::string EndMarker;
};

// The records of the build under way, by address; nullptr outside a build.
std::unique_ptr<std::map<const TCatalogBaseItem*, TRecordMemory>> Memories;

// While JsonToList fills the items it made afresh.
bool FillingFreshItems = false;

// A list of the build whose JSON gives its items otherwise than in ascending id order: the
// items in the JSON's order, the list's own item of each id in its last place, an item of its
// own for each earlier place.
struct TListOrder {
  std::vector<std::pair<int32_t, TCatalogItem*>> Items;
  std::vector<std::unique_ptr<TCatalogItem>> Earlier;
};

// By the list's address; nullptr outside a build.
std::unique_ptr<std::map<const TCatalog*, TListOrder>> ListOrders;

// The list's remembered order while it still holds the items it was filled with.
const TListOrder* HeldListOrder(const TCatalog& list) {
  if (ListOrders == nullptr) return nullptr;
  auto order = ListOrders->find(&list);
  if (order == ListOrders->end()) return nullptr;
  // A list filled again since (a record read twice) has other items: the plain writer then.
  int held = 0;
  for (const auto& [id, item] : order->second.Items)
    if (list.FindItem(id) == item) ++held;
  return held == list.GetCount() ? &order->second : nullptr;
}

bool KeepsListOrder(TCatalog& list, TMemoryStream& stream) {
  const TListOrder* order = HeldListOrder(list);
  if (order == nullptr) return false;
  WriteVarInt(stream, static_cast<uint32_t>(order->Items.size()));
  for (const auto& [id, item] : order->Items) {
    WriteVarInt(stream, static_cast<uint32_t>(id));
    item->SaveToStream(stream);
  }
  return true;
}

// How many fields a build wrote although their file lacked them, while it counts.
int* AbsentFieldsWritten = nullptr;

// True when a field the file lacked still holds what it read as: what its reader left in it
// where the JSON gives that, else its Clear value. Else its write is counted.
bool StillAsAbsent(const TFieldMemory& field, const TCatalogVarData& d) {
  if (FieldValue(d) == field.Reads.value_or(field.ClearValue)) return true;
  if (AbsentFieldsWritten != nullptr) ++*AbsentFieldsWritten;
  return false;
}

// A field whose absence reads as its Clear value: left out when it still holds that value and
// the dumped file lacked it; a scalar is written when the writer's default would drop another
// value.
std::optional<bool> KeepsPresence(const TCatalogBaseItem& record, int chunkId,
                                  const TCatalogVarData& d) {
  auto memory = Memories->find(&record);
  if (memory == Memories->end() || *memory->second.Type != typeid(record)) return std::nullopt;
  auto field = memory->second.Fields.find(chunkId);
  if (d.Kind == vkNone)
    return field != memory->second.Fields.end() && field->second.Given ? std::optional<bool>(true)
                                                                       : std::nullopt;
  if (field == memory->second.Fields.end()) return std::nullopt;
  if (field->second.Absent && StillAsAbsent(field->second, d)) return false;
  std::optional<std::string> value = ScalarValue(d);
  if (!value || *value == field->second.ClearValue) return std::nullopt;
  return IsWriterDefault(d) ? std::optional<bool>(true) : std::nullopt;
}

// The ids of the fields the JSON gave the record: beyond the ids its writer describes, the only
// ones KeepsPresence may keep, as chunks only the reader describes.
std::vector<int> GivenFieldIds(const TCatalogBaseItem& record) {
  std::vector<int> ids;
  auto memory = Memories->find(&record);
  if (memory == Memories->end() || *memory->second.Type != typeid(record)) return ids;
  for (const auto& [id, field] : memory->second.Fields)
    if (field.Given) ids.push_back(id);
  return ids;
}

// The ids the reader describes for a class whose records describe the ids of their class,
// as far as they have been looked through.
struct TReadFieldIds {
  std::vector<int> Ids;
  int LookedThrough = 0;
};

std::unordered_map<std::type_index, TReadFieldIds>& FieldIdsOfClasses() {
  static std::unordered_map<std::type_index, TReadFieldIds> known;
  return known;
}

// The first chunk id whose field has the name, as the reader describes the fields; 0 for none.
// The reader is asked no id past the one found: asking may act on the record as reading the
// chunk begins to (a saved hero marks an array as read).
int FindFieldId(TCatalogBaseItem& record, const std::string& name) {
  TCatalogVarData d;
  // As the reader sees the field: a record may leave a field out only when writing.
  auto named = [&](int id) {
    d.Reset();
    record.DescribeField(id, d, true);
    return d.Kind != vkNone && (d.Name != nullptr ? name == d.Name : FieldName(d, id) == name);
  };
  TReadFieldIds* read =
      record.DescribesTheIdsOfItsClass() ? &FieldIdsOfClasses()[typeid(record)] : nullptr;
  if (read != nullptr)
    for (int id : read->Ids)
      if (named(id)) return id;
  for (int id = read != nullptr ? read->LookedThrough + 1 : 1; id <= MaxWrittenChunkId; ++id) {
    const bool found = named(id);
    if (read != nullptr) {
      read->LookedThrough = id;
      if (d.Kind != vkNone) read->Ids.push_back(id);
    }
    if (found) return id;
  }
  return 0;
}

// A field of the chunk order: its name or its chunk id.
int ChunkEntryId(TCatalogBaseItem& record, const TJsonValue& v) {
  int id = v.Kind == TJsonValue::jString ? FindFieldId(record, v.Text)
                                         : JsonInt(v, std::string(ChunksKey) + ": chunk id");
  if (id < 1 || id > MaxWrittenChunkId)
    Fail(std::string(ChunksKey) + ": no field \"" + v.Text + "\"");
  return id;
}

void RememberChunkOrder(TCatalogBaseItem& record, const TJsonValue& chunks, TRecordMemory& memory) {
  if (chunks.Kind != TJsonValue::jArray) Fail(std::string(ChunksKey) + ": expected an array");
  std::vector<TChunkEntry>& entries = memory.Chunks.emplace();
  for (const TJsonValue& entry : chunks.Items) {
    if (entry.Kind != TJsonValue::jObject) {
      entries.push_back({ChunkEntryId(record, entry), {}, std::nullopt});
      continue;
    }
    if (const TJsonValue* end = entry.Find("end")) {
      memory.EndMarker = JsonHex(*end, ChunksKey);
      continue;
    }
    const TJsonValue* field = entry.Find("field");
    entries.push_back({field != nullptr ? ChunkEntryId(record, *field) : 0,
                       JsonHex(Member(entry, "raw"), ChunksKey), std::nullopt});
    if (const TJsonValue* reads = entry.Find(ReadsKey))
      entries.back().Reads = JsonHex(*reads, ChunksKey);
    if (entries.back().Raw.empty()) Fail(std::string(ChunksKey) + ": an empty raw chunk");
  }
}

// The list's bytes; a list the build writes in the JSON's order, in that order, an id the JSON
// gives twice with both records: the reader keeps only the later one in the list.
std::string WriteListBytes(TCatalog& list) {
  TMemoryStream bytes;
  if (!KeepsListOrder(list, bytes)) list.SaveToStream(bytes);
  return bytes.Bytes();
}

// The list's frame read from the stream as its reader reads it, written again place by place
// by the plain writer: an id read twice is the same item read again.
std::string ListReadInPlaces(TCatalogItemClass itemClass, TMemoryStream& stream) {
  TMemoryStream written;
  const int32_t count = ReadVarInt(stream);
  if (count < 0 || count > stream.Remaining() / 2) RaiseStreamReadError();
  WriteVarInt(written, static_cast<uint32_t>(count));
  std::map<int32_t, std::unique_ptr<TCatalogItem>> read;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ReadVarInt(stream);
    std::unique_ptr<TCatalogItem>& item = read[id];
    if (!item) item = itemClass(id);
    item->LoadFromStream(stream);
    WriteVarInt(written, static_cast<uint32_t>(id));
    item->SaveToStream(written);
  }
  return written.Bytes();
}

} // namespace

namespace {
bool ReadsPastTheEndJudgedLater = false;
} // namespace

TJudgeReadsPastTheEndLater::TJudgeReadsPastTheEndLater() : Previous(ReadsPastTheEndJudgedLater) {
  ReadsPastTheEndJudgedLater = true;
}

TJudgeReadsPastTheEndLater::~TJudgeReadsPastTheEndLater() {
  ReadsPastTheEndJudgedLater = Previous;
}

bool HoldsWhereItLies(const TCatalogVarData& d, const std::string& bytes, size_t at) {
  try {
    TMemoryStream stream(bytes);
    stream.SetPosition(static_cast<int64_t>(at));
    switch (d.Kind) {
    case vkInteger: {
      int32_t read = ReadVarInt(stream);
      // As the field keeps it: a 16-bit field the low bits.
      int32_t cell = 0;
      TCatalogVarData held = d;
      held.Data = &cell;
      held.SetInteger(read);
      return held.GetInteger() == d.GetInteger();
    }
    case vkList: {
      // An item holding another value in a field its bytes lack: a fresh read of them may draw
      // that value (a random walker's wait), yet they hold no edit of it.
      {
        int written = 0;
        int* counting = std::exchange(AbsentFieldsWritten, &written);
        WriteListBytes(d.List());
        AbsentFieldsWritten = counting;
        if (written > 0) return false;
      }
      // What the bytes read as against what the list holds, both as the plain writer writes
      // them: a list's own encoding may be one our writer does not make.
      TCatalog read(d.List().ItemClass);
      read.LoadFromStream(stream);
      {
        TWithoutWriteRules plain;
        const std::string held = WriteListBytes(d.List());
        if (WriteListBytes(read) == held) return true;
        // A list that names an id twice is written as the JSON gives it, each place with what
        // the reader held for the id once it had read that place.
        stream.SetPosition(static_cast<int64_t>(at));
        if (ListReadInPlaces(d.List().ItemClass, stream) == held) return true;
      }
      // A saved list's records are written field by field as they describe themselves, where
      // their own writers work some out anew (a call frame's script size from its lines): the
      // bytes against what the build writes for the list, both read place by place.
      TMemoryStream built(WriteListBytes(d.List()));
      TWithoutWriteRules plain;
      stream.SetPosition(static_cast<int64_t>(at));
      return ListReadInPlaces(d.List().ItemClass, built) ==
             ListReadInPlaces(d.List().ItemClass, stream);
    }
    case vkRecord: {
      // The nested writer gives back the bytes its reader took.
      TMemoryStream written;
      d.Record().SaveToStream(written);
      const std::string& w = written.Bytes();
      if (ReadsPastTheEndJudgedLater && w.size() > bytes.size() - at)
        return bytes.compare(at, std::string::npos, w, 0, bytes.size() - at) == 0;
      return bytes.compare(at, w.size(), w) == 0;
    }
    default:
      return false;
    }
  } catch (const Exception&) {
    // The bytes end inside what the reader takes.
    return ReadsPastTheEndJudgedLater;
  }
}

namespace {

// The kinds whose reader may take bytes from past the chunk: a varint, a list or a record.
bool ReadsOnPast(const TCatalogVarData& d) {
  return d.Kind == vkInteger || d.Kind == vkList || d.Kind == vkRecord;
}

// True when a varint reads whole from the payload.
bool VarIntFits(const std::string& payload) {
  try {
    TMemoryStream stream(payload);
    ReadVarInt(stream);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// True when the whole raw chunk (id, size, payload) of a field that reads its payload alone
// still reads as what the field holds: a chunk kept as its bytes whose field was not edited.
bool RawChunkIs(const std::string& raw, const std::string& value) {
  try {
    const std::string payload = raw.substr(static_cast<size_t>(PayloadOffset(raw)));
    TMemoryStream chunk(raw);
    ReadVarInt(chunk);
    return static_cast<size_t>(ReadVarInt(chunk)) == payload.size() && payload == value;
  } catch (const Exception&) {
    return false;
  }
}

bool RawChunkHolds(const TCatalogVarData& d, const std::string& raw) {
  return RawChunkIs(raw, FieldValue(d));
}

// The field of the chunk id as the writer describes it, else as the reader does.
void DescribeAsWritten(TCatalogBaseItem& record, int id, TCatalogVarData& d) {
  d.Reset();
  record.DescribeField(id, d, false);
  if (d.Kind != vkNone) return;
  d.Reset();
  record.DescribeField(id, d, true);
}

// Writes a record that remembers the file's chunk order: each chunk in its place, then what
// the JSON gives for a field the file lacks.
bool WritesChunkOrder(TCatalogBaseItem& record, TMemoryStream& stream) {
  auto memory = Memories->find(&record);
  if (memory == Memories->end() || *memory->second.Type != typeid(record) || !memory->second.Chunks)
    return false;
  TCatalogVarData d;
  auto describe = [&](int id) { DescribeAsWritten(record, id, d); };
  const std::vector<TChunkEntry>& entries = *memory->second.Chunks;
  auto FromJsonOf = [&](int id) -> const std::optional<std::string>& {
    static const std::optional<std::string> none;
    auto field = memory->second.Fields.find(id);
    return field != memory->second.Fields.end() ? field->second.FromJson : none;
  };
  // A raw chunk of a varint, list or record holds while what its reader takes from where the
  // chunk lies, which may run on past the chunk, is what the field holds.
  auto write = [&](TMemoryStream& out, const std::set<size_t>& fromField) {
    // The fields written, by their storage: a field of two chunk ids is in the file under the
    // ids it has there.
    std::set<const void*> written;
    std::vector<TKeptPart> kept;
    for (size_t i = 0; i < entries.size(); ++i) {
      const TChunkEntry& entry = entries[i];
      if (entry.ChunkId == 0) {
        out.WriteBytes(entry.Raw);
        continue;
      }
      describe(entry.ChunkId);
      written.insert(d.Data);
      if (!entry.Raw.empty() && ReadsOnPast(d) && !fromField.count(i)) {
        kept.emplace_back(i, out.GetPosition() + PayloadOffset(entry.Raw));
        out.WriteBytes(entry.Raw);
      } else if (!entry.Raw.empty() && !ReadsOnPast(d) &&
                 (d.Kind == vkNone || RawChunkHolds(d, entry.Raw) ||
                  (entry.Reads && FieldValue(d) == *entry.Reads) ||
                  (FromJsonOf(entry.ChunkId) &&
                   RawChunkIs(entry.Raw, *FromJsonOf(entry.ChunkId))))) {
        out.WriteBytes(entry.Raw);
      } else if (d.Kind != vkNone) {
        WriteFieldChunk(out, entry.ChunkId, d);
      }
    }
    for (int id : DescribedChunkIds(record)) {
      d.Reset();
      record.DescribeField(id, d, false);
      if (d.Kind == vkNone || written.count(d.Data)) continue;
      auto field = memory->second.Fields.find(id);
      if (field == memory->second.Fields.end()) continue;
      std::optional<std::string> value = ScalarValue(d);
      bool changed = field->second.Absent ? !StillAsAbsent(field->second, d)
                                          : value && *value != field->second.ClearValue;
      if (changed) WriteFieldChunk(out, id, d);
    }
    if (memory->second.EndMarker.empty())
      WriteVarInt(out, 0);
    else
      out.WriteBytes(memory->second.EndMarker);
    return kept;
  };
  stream.WriteBytes(WriteHeldParts(write, [&](size_t i, const std::string& bytes, size_t at) {
    describe(entries[i].ChunkId);
    if (HoldsWhereItLies(d, bytes, at)) return true;
    // An integer the writer works out, still as the field read as in the dump.
    if (entries[i].Reads && d.Kind == vkInteger && FieldValue(d) == *entries[i].Reads) return true;
    // An integer as the JSON gave it, before the writer made it another.
    const std::optional<std::string>& given = FromJsonOf(entries[i].ChunkId);
    if (d.Kind != vkInteger || !given) return false;
    int32_t cell;
    std::memcpy(&cell, given->data(), sizeof cell);
    TCatalogVarData asGiven = d;
    asGiven.Data = &cell;
    return HoldsWhereItLies(asGiven, bytes, at);
  }));
  return true;
}

// Before the JSON is given to a cleared record: its Clear values and the fields named absent.
void RememberRecord(const TJsonValue& json, TCatalogBaseItem& record) {
  if (Memories == nullptr) return;
  TRecordMemory& memory = (*Memories)[&record];
  // A field the file lacks reads as a list's item made afresh holds it: a record's Clear may
  // keep a field (a common event's runner, what a hero the database lacks holds), so the build
  // clearing the item again before it writes it is not asked again.
  if (memory.Fresh && memory.Json == &json && *memory.Type == typeid(record)) return;
  memory = {&typeid(record), &json, FillingFreshItems, {}, std::nullopt, {}};
  TCatalogVarData d;
  for (int id : DescribedChunkIds(record)) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (std::optional<std::string> value = ScalarValue(d)) memory.Fields[id].ClearValue = *value;
  }
  // Looked up before the fields are set: the map sizes its layers as the reader describes them.
  if (const TJsonValue* chunks = json.Find(ChunksKey)) RememberChunkOrder(record, *chunks, memory);
  const TJsonValue* absent = json.Find(AbsentKey);
  if (absent == nullptr) return;
  if (absent->Kind != TJsonValue::jArray) Fail(std::string(AbsentKey) + ": expected an array");
  for (const TJsonValue& entry : absent->Items) {
    const TJsonValue& name = entry.Kind == TJsonValue::jObject ? Member(entry, "field") : entry;
    int found = 0;
    for (int id : DescribedChunkIds(record)) {
      d.Reset();
      record.DescribeField(id, d, false);
      if (d.Kind != vkNone && FieldName(d, id) == name.Text) {
        found = id;
        break;
      }
    }
    if (name.Kind != TJsonValue::jString || found == 0)
      Fail(std::string(AbsentKey) + ": no field \"" + name.Text + "\" that may be absent");
    memory.Fields[found].Absent = true;
    if (entry.Kind == TJsonValue::jObject)
      memory.Fields[found].Reads = JsonHex(Member(entry, ReadsKey), AbsentKey);
    // The scalars' Clear values are known already; the others only matter here.
    if (!ScalarValue(d)) memory.Fields[found].ClearValue = FieldValue(d);
  }
}

} // namespace

// Utf8ToCp932 turns what CP932 lacks into '?': refuse such texts instead of changing them.
bool IsValidCp932Text(const std::string& utf8) {
  auto back = Cp932ToUtf8Strict(Utf8ToCp932(utf8));
  return back && *back == utf8;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    Fail("bad hex digit in \"" + hex + "\"");
  };
  if (hex.size() % 2 != 0) Fail("odd hex length in \"" + hex + "\"");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2)
    out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return out;
}

const TJsonValue& Member(const TJsonValue& object, const std::string& key) {
  const TJsonValue* v = object.Find(key);
  if (v == nullptr) Fail("missing \"" + key + "\"");
  return *v;
}

int32_t JsonInt(const TJsonValue& v, const std::string& what) {
  if (v.Kind != TJsonValue::jNumber || v.Num != std::trunc(v.Num) || v.Num < -2147483648.0 ||
      v.Num > 2147483647.0)
    Fail(About(what, "expected a 32-bit integer"));
  return static_cast<int32_t>(v.Num);
}

std::string LowerExtension(const std::string& path) {
  size_t dot = path.find_last_of("./");
  std::string extension = dot == std::string::npos || path[dot] != '.' ? "" : path.substr(dot);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

bool HasSignature(const std::string& bytes, const std::string& signature) {
  return !bytes.empty() && static_cast<unsigned char>(bytes[0]) == signature.size() &&
         bytes.compare(1, signature.size(), signature) == 0;
}

TJsonValue RecordToJson(TCatalogBaseItem& record) {
  TJsonValue json = TJsonValue::Object();
  if (auto* item = dynamic_cast<TCatalogItem*>(&record))
    json.Add("ID", TJsonValue::Number(item->ID));
  TCatalogVarData d;
  // A field that two chunk ids share is one member, named by its first id.
  std::set<const void*> shown;
  for (int id : DescribedChunkIds(record)) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (d.Kind != vkNone && shown.insert(d.Data).second) json.Add(FieldName(d, id), FieldToJson(d));
  }
  return json;
}

TJsonValue ListToJson(TCatalog& list) {
  TJsonValue json = TJsonValue::Array();
  for (int i = 0; i < list.GetCount(); ++i) json.Items.push_back(RecordToJson(*list.GetItem(i)));
  return json;
}

void AtStep(const std::string& step, const std::function<void()>& part) {
  try {
    part();
  } catch (EJsonError& e) {
    e.Within(step);
    throw;
  } catch (const Exception& e) {
    RaiseAt(step, Cp932ToUtf8(e.Message));
  }
}

void RaiseAt(const std::string& path, const std::string& message) {
  EJsonError fault(message);
  fault.Within(path);
  throw fault;
}

void ForgetFieldIdsOfClasses() {
  FieldIdsOfClasses().clear();
}

void JsonToRecord(const TJsonValue& json, TCatalogBaseItem& record) {
  if (json.Kind != TJsonValue::jObject) Fail("expected an object for a record");
  bool isItem = dynamic_cast<TCatalogItem*>(&record) != nullptr;
  RememberRecord(json, record);
  TCatalogVarData d;
  for (const auto& member : json.Members) {
    // Named, not bound: clang 14 lets no lambda capture a structured binding.
    const std::string& key = member.first;
    const TJsonValue& value = member.second;
    if ((isItem && key == "ID") || key == AbsentKey || key == ChunksKey) continue;
    // The map sizes its layers as the reader describes them.
    int found = FindFieldId(record, key);
    if (found == 0) Fail("unknown field \"" + key + "\"");
    d.Reset();
    record.DescribeField(found, d, true);
    AtStep(key, [&] { JsonToField(value, d); });
    if (Memories == nullptr) continue;
    TFieldMemory& field = (*Memories)[&record].Fields[found];
    field.Given = true;
    if (ScalarValue(d) || d.Kind == vkBuffer) field.FromJson = FieldValue(d);
  }
  AfterJsonToRecord(json, record);
}

void JsonToList(const TJsonValue& json, TCatalog& list) {
  if (json.Kind != TJsonValue::jArray) Fail("expected an array for a list");
  list.Clear();
  std::vector<int32_t> ids;
  for (size_t i = 0; i < json.Items.size(); ++i)
    AtStep("[" + std::to_string(i) + "]", [&] {
      if (json.Items[i].Kind != TJsonValue::jObject) Fail("expected an object for a record");
      ids.push_back(JsonInt(Member(json.Items[i], "ID"), "ID"));
    });
  // An id given twice is read as the reader reads a list naming it twice: the later record
  // is the list's item; a build writes the earlier one too, as an item of its own.
  TListOrder order;
  for (size_t i = 0; i < ids.size(); ++i) {
    TCatalogItem* item;
    if (std::find(ids.begin() + static_cast<std::ptrdiff_t>(i) + 1, ids.end(), ids[i]) !=
        ids.end()) {
      order.Earlier.push_back(list.ItemClass(ids[i]));
      item = order.Earlier.back().get();
    } else {
      item = list.GetOrCreate(ids[i]);
    }
    const bool filling = std::exchange(FillingFreshItems, true);
    AtStep("[id " + std::to_string(ids[i]) + "]", [&] { JsonToRecord(json.Items[i], *item); });
    FillingFreshItems = filling;
    order.Items.emplace_back(ids[i], item);
  }
  if (ListOrders == nullptr) return;
  if (std::is_sorted(ids.begin(), ids.end()) &&
      std::adjacent_find(ids.begin(), ids.end()) == ids.end())
    ListOrders->erase(&list);
  else
    (*ListOrders)[&list] = std::move(order);
}

TKeepChunkPresence::TKeepChunkPresence() {
  Memories = std::make_unique<std::map<const TCatalogBaseItem*, TRecordMemory>>();
  ListOrders = std::make_unique<std::map<const TCatalog*, TListOrder>>();
  Previous = SetChunkWriteRule(KeepsPresence);
  PreviousIdsRule = SetChunkIdsRule(GivenFieldIds);
  PreviousListRule = SetListWriteRule(KeepsListOrder);
  PreviousRecordRule = SetRecordWriteRule(WritesChunkOrder);
}

TKeepChunkPresence::~TKeepChunkPresence() {
  SetChunkWriteRule(std::move(Previous));
  SetChunkIdsRule(std::move(PreviousIdsRule));
  SetListWriteRule(std::move(PreviousListRule));
  SetRecordWriteRule(std::move(PreviousRecordRule));
  ListOrders.reset();
  Memories.reset();
}

std::vector<std::pair<int32_t, TCatalogItem*>> KeptListOrder(const TCatalog& list) {
  const TListOrder* order = HeldListOrder(list);
  return order != nullptr ? order->Items : std::vector<std::pair<int32_t, TCatalogItem*>>();
}

void KeepChunkOrderFor(const TCatalogBaseItem* record, const TCatalogBaseItem& standIn,
                       bool clearedFirst) {
  if (Memories == nullptr) return;
  auto memory = record != nullptr ? Memories->find(record) : Memories->end();
  auto marked = [](const TRecordMemory& m) {
    return m.Chunks || std::any_of(m.Fields.begin(), m.Fields.end(),
                                   [](const auto& field) { return field.second.Absent; });
  };
  // Stand-ins come and go at the same addresses: one of a record without a memory forgets
  // the last one's. One of a record without marks keeps its Clear values where they are
  // known: a field at the writer's default is still written where its absence reads
  // otherwise.
  if (memory == Memories->end() || *memory->second.Type != typeid(*record) ||
      (!clearedFirst && !marked(memory->second))) {
    Memories->erase(&standIn);
    return;
  }
  TRecordMemory kept = memory->second;
  kept.Type = &typeid(standIn);
  (*Memories)[&standIn] = std::move(kept);
}

namespace {

void MarkAbsentInList(TCatalog& list, TMemoryStream& raw, TJsonValue& json, bool withReads);

// A kind the reader takes only from a chunk of its own size.
bool IsFixedSize(const TCatalogVarData& d) {
  return d.Kind == vkBytes || d.Kind == vkBoolean || d.Kind == vkDouble;
}

// One chunk of a record as the file holds it.
struct TFileChunk {
  int32_t Id;
  int32_t Size;
  // The whole chunk: its id, its size and its payload.
  std::string Bytes;
  // Where the payload lies in the bytes the record was read from.
  int64_t PayloadAt;
};

// The chunks of the record at the stream's position in the file's order; the stream is left
// after the end marker.
std::vector<TFileChunk> SkipRecord(TMemoryStream& raw) {
  std::vector<TFileChunk> chunks;
  for (int64_t start = raw.GetPosition(); int32_t id = ReadVarInt(raw); start = raw.GetPosition()) {
    int32_t size = ReadVarInt(raw);
    if (size < 0 || size > raw.Remaining()) RaiseStreamReadError();
    const int64_t payload = raw.GetPosition();
    raw.SetPosition(payload + size);
    chunks.push_back({id, size,
                      raw.Bytes().substr(static_cast<size_t>(start),
                                         static_cast<size_t>(raw.GetPosition() - start)),
                      payload});
  }
  return chunks;
}

// True when the reader, come to the chunk of the index, skips it: its record describes a fixed
// block of another size there (a map's layer before the map's size). The record is left as
// the chunks before it read.
bool ReaderSkips(TCatalogBaseItem& record, const std::vector<TFileChunk>& chunks, size_t index) {
  std::string before;
  for (size_t i = 0; i < index; ++i) before += chunks[i].Bytes;
  TMemoryStream stream(before + std::string(1, '\0'));
  try {
    record.LoadFromStream(stream);
  } catch (const Exception&) {
    return false;
  }
  TCatalogVarData d;
  record.DescribeField(chunks[index].Id, d, true);
  return d.Kind == vkNone || (IsFixedSize(d) && d.Size != chunks[index].Size);
}

// Where the record's bytes differ from what the build gives for its JSON, the JSON gets the
// file's chunk order, with the raw bytes of each chunk the build would not give back.
void KeepChunkOrder(TCatalogBaseItem& record, const std::string& bytes,
                    const std::vector<TFileChunk>& chunks, TJsonValue& json,
                    const TRecordFromJson& fromJson) {
  std::string built;
  std::vector<TJsonValue> entries;
  {
    TKeepChunkPresence keep;
    record.Clear();
    fromJson ? fromJson(json, record) : JsonToRecord(json, record);
    TMemoryStream out;
    // What each field the file has holds where the reader's record made it other than its
    // raw chunk, before the writer trims any.
    std::map<int32_t, std::string> held;
    // Each field that reads its chunk alone written as the record describes it once the JSON
    // is given: a save's build writes its records so, field by field, and a record may state
    // a size that its writer would work out anew (a move route's length).
    std::map<int32_t, std::string> described;
    TCatalogVarData d;
    for (const TFileChunk& chunk : chunks) {
      if (chunk.Id < 1 || chunk.Id > MaxWrittenChunkId) continue;
      d.Reset();
      record.DescribeField(chunk.Id, d, true);
      if (d.Kind != vkNone && !ReadsOnPast(d)) {
        TMemoryStream field;
        WriteFieldChunk(field, chunk.Id, d);
        described[chunk.Id] = field.Bytes();
      }
      DescribeAsWritten(record, chunk.Id, d);
      if (d.Kind != vkNone && !ReadsOnPast(d) && !RawChunkHolds(d, chunk.Bytes))
        held[chunk.Id] = FieldValue(d);
      // An integer the writer works out from other fields (a saved hero's skill count): its
      // varint, read whole from the chunk, as other than what the field reads as.
      if (d.Kind == vkInteger && chunk.Size > 0 &&
          !HoldsWhereItLies(d, chunk.Bytes, PayloadOffset(chunk.Bytes)) &&
          VarIntFits(chunk.Bytes.substr(PayloadOffset(chunk.Bytes))))
        held[chunk.Id] = FieldValue(d);
    }
    record.SaveToStream(out);
    built = out.Bytes();
    if (built == bytes) return;
    TMemoryStream builtStream(built);
    std::map<int32_t, std::string> builtChunks;
    for (TFileChunk& chunk : SkipRecord(builtStream))
      builtChunks[chunk.Id] = std::move(chunk.Bytes);
    // The chunk each field was read from: the last one the reader took.
    std::map<int32_t, size_t> taken;
    for (size_t i = 0; i < chunks.size(); ++i) {
      if (chunks[i].Id < 1 || chunks[i].Id > MaxWrittenChunkId) continue;
      d.Reset();
      record.DescribeField(chunks[i].Id, d, true);
      if (d.Kind != vkNone && (!IsFixedSize(d) || d.Size == chunks[i].Size))
        taken[chunks[i].Id] = i;
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
      const TFileChunk& chunk = chunks[i];
      auto live = taken.find(chunk.Id);
      std::optional<TJsonValue> field;
      if (live != taken.end() && live->second == i) {
        d.Reset();
        record.DescribeField(chunk.Id, d, true);
        std::string name = FieldName(d, chunk.Id);
        // By its name where the name leads to this chunk id.
        if (json.Find(name) != nullptr)
          field = FindFieldId(record, name) == chunk.Id ? TJsonValue::String(name)
                                                        : TJsonValue::Number(chunk.Id);
      }
      auto same = builtChunks.find(chunk.Id);
      auto asDescribed = described.find(chunk.Id);
      if (field && same != builtChunks.end() && same->second == chunk.Bytes &&
          (asDescribed == described.end() || asDescribed->second == chunk.Bytes)) {
        entries.push_back(std::move(*field));
        continue;
      }
      TJsonValue entry = TJsonValue::Object();
      entry.Add("raw", TJsonValue::String(ToHex(chunk.Bytes)));
      if (field) entry.Add("field", std::move(*field));
      if (auto value = held.find(chunk.Id); field && value != held.end())
        entry.Add(ReadsKey, TJsonValue::String(ToHex(value->second)));
      entries.push_back(std::move(entry));
    }
    size_t chunkBytes = 0;
    for (const TFileChunk& chunk : chunks) chunkBytes += chunk.Bytes.size();
    if (bytes.size() - chunkBytes != 1) {
      TJsonValue entry = TJsonValue::Object();
      entry.Add("end", TJsonValue::String(ToHex(bytes.substr(chunkBytes))));
      entries.push_back(std::move(entry));
    }
  }
  TJsonValue order = TJsonValue::Array();
  order.Items = std::move(entries);
  json.Add(ChunksKey, std::move(order));
}

void MarkAbsentIn(TCatalogBaseItem& record, TMemoryStream& raw, TJsonValue& json, bool withReads,
                  const TRecordFromJson& fromJson = nullptr, bool toStreamEnd = false) {
  int64_t start = raw.GetPosition();
  std::vector<TFileChunk> fileChunks = SkipRecord(raw);
  // What follows a file's record is kept as its end marker's.
  int64_t end = toStreamEnd ? raw.GetSize() : raw.GetPosition();
  const std::string bytes =
      raw.Bytes().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  // Where each chunk lies: of an id repeated, the later chunk.
  std::map<int32_t, const TFileChunk*> chunks;
  for (const TFileChunk& chunk : fileChunks) chunks[chunk.Id] = &chunk;
  TJsonValue absent = TJsonValue::Array();
  TCatalogVarData d;
  // The fields the file gives under a chunk id: one of two ids is not absent for lacking one.
  std::set<const void*> given;
  for (const auto& [id, chunk] : chunks) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (d.Kind != vkNone) given.insert(d.Data);
  }
  // The ids the writer describes, and those of the file's chunks: a field the writer leaves
  // out is shown where the reader took it.
  std::vector<int> fileIds, asked;
  for (const auto& entry : chunks)
    if (entry.first >= 1 && entry.first <= MaxWrittenChunkId) fileIds.push_back(entry.first);
  const std::vector<int>& described = DescribedChunkIds(record);
  std::set_union(described.begin(), described.end(), fileIds.begin(), fileIds.end(),
                 std::back_inserter(asked));
  std::set<const void*> shown;
  // Members go in chunk order: after the ID, each after the one of the field before it.
  size_t next = !json.Members.empty() && json.Members[0].first == "ID" ? 1 : 0;
  for (int id : asked) {
    d.Reset();
    record.DescribeField(id, d, false);
    auto chunk = chunks.find(id);
    if (d.Kind == vkNone && chunk != chunks.end()) {
      // The writer leaves out what the reader took (a tileset's upper passability whose
      // entries but the first are 15): shown, so that a build writes it again.
      d.Reset();
      record.DescribeField(id, d, true);
      // Not a fixed block the reader skipped: the map describes its layers at the final size,
      // and at the size read so far where it comes to the layer's chunk.
      bool skipped = IsFixedSize(d) && d.Size != chunk->second->Size;
      if (!skipped && d.Kind == vkBytes) {
        skipped =
            ReaderSkips(record, fileChunks, static_cast<size_t>(chunk->second - fileChunks.data()));
        raw.SetPosition(start);
        record.LoadFromStream(raw);
        d.Reset();
        record.DescribeField(id, d, true);
      }
      if (d.Kind != vkNone && !skipped && !shown.count(d.Data)) {
        json.Members.insert(json.Members.begin() + static_cast<std::ptrdiff_t>(next),
                            {FieldName(d, id), FieldToJson(d)});
      }
    }
    if (d.Kind == vkNone || !shown.insert(d.Data).second) continue;
    TJsonValue* field = nullptr;
    for (size_t i = 0; i < json.Members.size() && field == nullptr; ++i)
      if (json.Members[i].first == FieldName(d, id)) {
        field = &json.Members[i].second;
        next = i + 1;
      }
    if (chunk == chunks.end()) {
      if (IsWriterDefault(d) || given.count(d.Data)) continue;
      std::optional<std::string> value = ScalarValue(d);
      if (!withReads || !value) {
        absent.Items.push_back(TJsonValue::String(FieldName(d, id)));
        continue;
      }
      TJsonValue entry = TJsonValue::Object();
      entry.Add("field", TJsonValue::String(FieldName(d, id)));
      entry.Add(ReadsKey, TJsonValue::String(ToHex(*value)));
      absent.Items.push_back(std::move(entry));
      continue;
    }
    if (field == nullptr || (d.Kind != vkRecord && d.Kind != vkList)) continue;
    // Each nested record from where its chunk's payload lies, as the reader reads it: it may
    // read on past its chunk.
    raw.SetPosition(chunk->second->PayloadAt);
    if (d.Kind == vkRecord)
      MarkAbsentIn(d.Record(), raw, *field, withReads);
    else
      MarkAbsentInList(d.List(), raw, *field, withReads);
  }
  if (!absent.Items.empty()) json.Add(AbsentKey, std::move(absent));
  KeepChunkOrder(record, bytes, fileChunks, json, fromJson);
  // As the reader left it, whatever the build and the descriptions changed; from where it lies,
  // for a nested record may read on past it.
  raw.SetPosition(start);
  record.LoadFromStream(raw);
  raw.SetPosition(end);
}

// The list's items in the order of the file. An id the file names twice is read twice into
// one item, so the item holds the later record; the earlier one is shown as an item of its own
// as it was read, and the JSON stays free of repeated keys.
void MarkAbsentInList(TCatalog& list, TMemoryStream& raw, TJsonValue& json, bool withReads) {
  int32_t count = ReadVarInt(raw);
  if (count < 0 || count > raw.Remaining()) RaiseStreamReadError();
  // Each record's id and where it lies: it is read from there, as the reader reads it, for a
  // nested record of it may read on past it.
  std::vector<std::pair<int32_t, int64_t>> records;
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = ReadVarInt(raw);
    records.emplace_back(id, raw.GetPosition());
    SkipRecord(raw);
  }
  const int64_t end = raw.GetPosition();
  TJsonValue items = TJsonValue::Array();
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& [id, start] = records[i];
    TCatalogItem* held = list.FindItem(id);
    if (held == nullptr) return;
    bool readAgain = std::any_of(records.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 records.end(), [id = id](const auto& r) { return r.first == id; });
    std::unique_ptr<TCatalogItem> earlier;
    if (readAgain) {
      earlier = list.ItemClass(id);
      raw.SetPosition(start);
      earlier->LoadFromStream(raw);
    }
    TCatalogItem& item = readAgain ? *earlier : *held;
    items.Items.push_back(RecordToJson(item));
    raw.SetPosition(start);
    MarkAbsentIn(item, raw, items.Items.back(), withReads);
  }
  raw.SetPosition(end);
  json = std::move(items);
}

} // namespace

std::string RefusedPartOfList(TCatalog& list, TMemoryStream& raw) {
  try {
    for (int32_t count = ReadVarInt(raw); count > 0; --count) {
      const int32_t id = ReadVarInt(raw);
      const int64_t start = raw.GetPosition();
      std::unique_ptr<TCatalogItem> item = list.ItemClass(id);
      try {
        item->LoadFromStream(raw);
      } catch (const Exception&) {
        raw.SetPosition(start);
        const std::string inner = RefusedPartOf(*item, raw);
        return "[id " + std::to_string(id) + "]" + (inner.empty() ? "" : "." + inner);
      }
    }
  } catch (const Exception&) {}
  return {};
}

std::string RefusedPartOf(TCatalogBaseItem& record, TMemoryStream& raw) {
  std::vector<TFileChunk> chunks;
  try {
    chunks = SkipRecord(raw);
  } catch (const Exception&) {
    return {};
  }
  TCatalogVarData d;
  for (const TFileChunk& chunk : chunks) {
    d.Reset();
    record.DescribeField(chunk.Id, d, true);
    if (d.Kind != vkList && d.Kind != vkRecord) continue;
    TMemoryStream part(raw.Bytes());
    part.SetPosition(chunk.PayloadAt);
    std::string inner;
    if (d.Kind == vkList) {
      inner = RefusedPartOfList(d.List(), part);
      if (inner.empty()) continue;
    } else {
      try {
        d.Record().LoadFromStream(part);
        continue;
      } catch (const Exception&) {
        part.SetPosition(chunk.PayloadAt);
        inner = RefusedPartOf(d.Record(), part);
        if (!inner.empty() && inner[0] != '[') inner.insert(0, ".");
      }
    }
    return FieldName(d, chunk.Id) + inner;
  }
  // A record whose chunks all read refuses what it decodes from them: a page its script.
  return dynamic_cast<TQorBaseEventPageItem*>(&record) != nullptr ? "Script" : "";
}

// Bytes the reader took otherwise than the walk expects only leave fields unmarked, which
// costs the rebuilt file its bytes, never its meaning.
void MarkAbsentChunks(TCatalogBaseItem& record, TMemoryStream& raw, TJsonValue& json,
                      const TRecordFromJson& fromJson, bool toStreamEnd, bool withReads) {
  try {
    MarkAbsentIn(record, raw, json, withReads, fromJson, toStreamEnd);
  } catch (const Exception&) {
  } catch (const EJsonError&) {}
}

void MarkAbsentChunksOfList(TCatalog& list, TMemoryStream& raw, TJsonValue& json, bool withReads) {
  try {
    MarkAbsentInList(list, raw, json, withReads);
  } catch (const Exception&) {
  } catch (const EJsonError&) {}
}

bool EarlierRecordsHold(TCatalogItemClass itemClass, const std::string& bytes, size_t at,
                        const std::string& built) {
  try {
    // The built list's records walked by their chunks: alone one may read on past them.
    TMemoryStream builtStream(built);
    std::set<int32_t> ids;
    bool twice = false;
    for (int32_t count = ReadVarInt(builtStream); count > 0 && !twice; --count) {
      twice = !ids.insert(ReadVarInt(builtStream)).second;
      SkipRecord(builtStream);
    }
    if (!twice) return true;
    builtStream.SetPosition(0);
    TMemoryStream stream(bytes);
    stream.SetPosition(static_cast<int64_t>(at));
    TWithoutWriteRules plain;
    return ListReadInPlaces(itemClass, stream) == ListReadInPlaces(itemClass, builtStream);
  } catch (const Exception&) {
    return false;
  }
}
