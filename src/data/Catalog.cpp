/*
 * Reads and writes records and lists of records as chunks: an id, a size and a payload, with id 0
 * ending a record. DescribeField ties a chunk id to a member through a TCatalogVarData, and the
 * reader and writer both work from that description instead of knowing the members. Lists hold
 * their items in ascending id order, which the searches rely on, and count changes in Revision.
 * Four file-wide rules can override what is written; they apply to every record and list, nested
 * ones and the copies made by TCatalogBaseItem::Assign included.
 */
#include "data/Catalog.h"

#include "data/ErrorMessage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <typeindex>
#include <unordered_map>

TCatalogVarData& TCatalogVarData::InitData(TCatalogVarKind kind, void* data, int32_t size,
                                           const char* name) {
  Kind = kind;
  Data = data;
  Size = size;
  DefaultInt = INT32_MAX;
  Name = name;
  return *this;
}

// Here size is the length WriteFieldChunk writes, whatever the buffer holds at the time; reading
// resizes the buffer to the chunk's size instead.
TCatalogVarData& TCatalogVarData::InitData(TByteBuffer* buffer, int32_t size, const char* name,
                                           uint8_t pad) {
  InitData(vkBuffer, buffer, size, name);
  PadByte = pad;
  return *this;
}

// The size stays 0 because a list's length is known only once it has been written to a scratch
// stream; the same goes for a record.
TCatalogVarData& TCatalogVarData::InitData(TCatalog* list, const char* name) {
  return InitData(vkList, list, 0, name);
}

TCatalogVarData& TCatalogVarData::InitData(TCatalogBaseItem* record, const char* name) {
  return InitData(vkRecord, record, 0, name);
}

TCatalogVarData& TCatalogVarData::InitInteger(void* data, TIntStorage storage, int32_t defaultValue,
                                              const char* name) {
  Kind = vkInteger;
  Data = data;
  Size = 0;
  DefaultInt = defaultValue;
  IntStorage = storage;
  Name = name;
  return *this;
}

TCatalogVarData& TCatalogVarData::InitInteger(int32_t* data, int32_t defaultValue,
                                              const char* name) {
  return InitInteger(data, isInt32, defaultValue, name);
}

TCatalogVarData& TCatalogVarData::InitInteger(uint16_t* data, int32_t defaultValue,
                                              const char* name) {
  return InitInteger(data, isUInt16, defaultValue, name);
}

TCatalogVarData& TCatalogVarData::InitInteger(int16_t* data, int32_t defaultValue,
                                              const char* name) {
  return InitInteger(data, isInt16, defaultValue, name);
}

// Size 1 is also the only chunk size the reader accepts for this field.
TCatalogVarData& TCatalogVarData::InitBoolean(uint8_t* data, uint8_t defaultValue,
                                              const char* name) {
  Kind = vkBoolean;
  Data = data;
  Size = 1;
  DefaultByte = defaultValue;
  Name = name;
  return *this;
}

TCatalogVarData& TCatalogVarData::InitDouble(double* data, double defaultValue, const char* name) {
  Kind = vkDouble;
  Data = data;
  Size = 8;
  DefaultDouble = defaultValue;
  Name = name;
  return *this;
}

TCatalogVarData& TCatalogVarData::InitString(std::string* data, bool skipIfEmpty,
                                             const char* name) {
  Kind = vkString;
  Data = data;
  Size = 0;
  SkipIfEmpty = skipIfEmpty;
  Name = name;
  return *this;
}

// Widens by the storage kind, so the bytes FF FF come back as 65535 from isUInt16 and as -1 from
// isInt16.
int32_t TCatalogVarData::GetInteger() const {
  switch (IntStorage) {
  case isUInt16:
    return *static_cast<const uint16_t*>(Data);
  case isInt16:
    return *static_cast<const int16_t*>(Data);
  default:
    return *static_cast<const int32_t*>(Data);
  }
}

// Keeps only the low 16 bits for the narrow kinds: 70000 put into a uint16_t becomes 4464.
void TCatalogVarData::SetInteger(int32_t value) const {
  switch (IntStorage) {
  case isUInt16:
    *static_cast<uint16_t*>(Data) = static_cast<uint16_t>(value);
    break;
  case isInt16:
    *static_cast<int16_t*>(Data) = static_cast<int16_t>(value);
    break;
  default:
    *static_cast<int32_t*>(Data) = value;
  }
}

// ---- TCatalogBaseItem

void TCatalogBaseItem::Assign(const TCatalogBaseItem& source) {
  // Written before anything is cleared, so a record can be assigned from itself.
  TMemoryStream copy;
  // Saving is not const, hence the cast. The copy holds only what the writer emits, so a field
  // skipped as default ends up as LoadFromStream's Clear leaves it.
  const_cast<TCatalogBaseItem&>(source).SaveToStream(copy);
  copy.SetPosition(0);
  LoadFromStream(copy);
}

// The writer leaves out fields at their defaults, so Clear must come first or absent chunks would
// leave old values standing.
void TCatalogBaseItem::LoadFromStream(TMemoryStream& stream) {
  Clear();
  ReadChunks(stream);
}

void TCatalogBaseItem::ReadChunks(TMemoryStream& stream) {
  TCatalogVarData d;
  for (;;) {
    int32_t id = ReadVarInt(stream);
    // The end marker is a lone id with no size after it, so the return comes before the size is
    // read.
    if (id == 0) return;
    int32_t size = ReadVarInt(stream);
    if (size < 0) RaiseStreamReadError();
    // The descriptor is reused, so it is reset for each chunk; otherwise an id that DescribeField
    // does not know would still point at the previous field and overwrite it.
    d.Reset();
    DescribeField(id, d, true);
    int64_t start = stream.GetPosition();
    switch (d.Kind) {
    case vkInteger:
      d.SetInteger(ReadVarInt(stream));
      break;
    case vkBytes:
    case vkBoolean:
    case vkDouble:
      // On any other size nothing is read and the field keeps its value; the jump at the end of
      // the loop passes over the payload.
      if (size == d.Size) stream.ReadBuffer(d.Data, static_cast<size_t>(size));
      break;
    case vkBuffer:
      // Checked before the resize, so a damaged size raises a read error instead of asking for a
      // huge allocation.
      if (size > stream.Remaining()) RaiseStreamReadError();
      d.Buffer().resize(static_cast<size_t>(size));
      stream.ReadBuffer(d.Buffer().data(), d.Buffer().size());
      break;
    case vkString:
      if (size > stream.Remaining()) RaiseStreamReadError();
      d.String().resize(static_cast<size_t>(size));
      stream.ReadBuffer(d.String().data(), d.String().size());
      break;
    case vkList:
      d.List().LoadFromStream(stream);
      break;
    case vkRecord:
      d.Record().LoadFromStream(stream);
      break;
    case vkNone:
      break;
    }
    // The next chunk is found from the stated size, not from how much was read. With a payload
    // starting at 10 and a size of 4, reading goes on at 14 even if the field used one byte or was
    // unknown.
    stream.SetPosition(start + size);
  }
}

void TCatalogBaseItem::SaveToStream(TMemoryStream& stream) {
  WriteChunks(stream);
}

namespace {

TChunkWriteRule ChunkWriteRule;
TChunkIdsRule ChunkIdsRule;
TListWriteRule ListWriteRule;
TRecordWriteRule RecordWriteRule;

} // namespace

// Tells whether a field may be left out when no rule decides. Lists, records, buffers and raw
// bytes are never default, so they are written even when empty; a string counts as default only if
// it was described with skipIfEmpty.
bool IsWriterDefault(const TCatalogVarData& d) {
  switch (d.Kind) {
  case vkInteger:
    return d.GetInteger() == d.DefaultInt;
  case vkBoolean:
    return *d.Bytes() == d.DefaultByte;
  case vkDouble: {
    double value;
    std::memcpy(&value, d.Data, sizeof value);
    return value == d.DefaultDouble;
  }
  case vkString:
    return d.SkipIfEmpty && d.String().empty();
  default:
    return false;
  }
}

// Returns the rule that was in force, so a caller can put it back afterwards. The other three
// setters work the same way.
TChunkWriteRule SetChunkWriteRule(TChunkWriteRule rule) {
  std::swap(rule, ChunkWriteRule);
  return rule;
}

TChunkIdsRule SetChunkIdsRule(TChunkIdsRule rule) {
  std::swap(rule, ChunkIdsRule);
  return rule;
}

TListWriteRule SetListWriteRule(TListWriteRule rule) {
  std::swap(rule, ListWriteRule);
  return rule;
}

TRecordWriteRule SetRecordWriteRule(TRecordWriteRule rule) {
  std::swap(rule, RecordWriteRule);
  return rule;
}

// Writes one chunk without asking whether it is wanted; WriteChunks decides that. It must not be
// given vkNone, which would put out an id with no size and derail the reader.
void WriteFieldChunk(TMemoryStream& stream, int chunkId, const TCatalogVarData& d) {
  WriteVarInt(stream, static_cast<uint32_t>(chunkId));
  switch (d.Kind) {
  case vkInteger:
    // The count byte serves as the chunk size.
    WriteVarInt(stream, static_cast<uint32_t>(d.GetInteger()), true);
    break;
  case vkString:
    WriteSizedString(stream, d.String());
    break;
  case vkBuffer: {
    // Exactly the stated length: what the buffer lacks is padded, never read past its end.
    size_t size = d.Size > 0 ? static_cast<size_t>(d.Size) : 0;
    const TByteBuffer& buffer = d.Buffer();
    // With a size of 8, a buffer of 5 bytes gives those 5 and three pad bytes, and a buffer of 10
    // gives its first 8.
    size_t held = std::min(size, buffer.size());
    WriteVarInt(stream, static_cast<uint32_t>(size));
    stream.WriteBuffer(buffer.data(), held);
    for (size_t i = held; i < size; ++i) stream.WriteByte(d.PadByte);
    break;
  }
  case vkList:
  case vkRecord: {
    // The size goes before the contents but is known only after they are written, so they are
    // built in a scratch stream first.
    TMemoryStream scratch;
    if (d.Kind == vkList)
      d.List().SaveToStream(scratch);
    else
      d.Record().SaveToStream(scratch);
    WriteVarInt(stream, static_cast<uint32_t>(scratch.GetSize()));
    stream.WriteBytes(scratch.Bytes());
    break;
  }
  case vkBytes:
  case vkBoolean:
  case vkDouble:
    WriteVarInt(stream, static_cast<uint32_t>(d.Size));
    stream.WriteBuffer(d.Data, static_cast<size_t>(d.Size));
    break;
  case vkNone:
    break;
  }
}

// Finds a record's ids by asking the writer's description for each possible one. The result is
// ascending, as the binary searches in WriteChunks need.
std::vector<int> ProbeWrittenChunkIds(TCatalogBaseItem& record) {
  std::vector<int> ids;
  TCatalogVarData d;
  for (int id = 1; id <= MaxWrittenChunkId; ++id) {
    d.Reset();
    record.DescribeField(id, d, false);
    if (d.Kind != vkNone) ids.push_back(id);
  }
  return ids;
}

namespace {

const std::vector<int>& EveryWrittenChunkId() {
  static const std::vector<int> ids = [] {
    std::vector<int> every(MaxWrittenChunkId);
    for (int id = 1; id <= MaxWrittenChunkId; ++id) every[static_cast<size_t>(id - 1)] = id;
    return every;
  }();
  return ids;
}

} // namespace

// Probes once per dynamic class and keeps the answer for later records, so it suits only classes
// whose ids do not vary between instances. The returned reference stays valid as the map grows,
// since an unordered_map does not move its elements.
const std::vector<int>& WrittenChunkIds(TCatalogBaseItem& record) {
  static std::unordered_map<std::type_index, std::vector<int>> known;
  auto [entry, added] = known.try_emplace(typeid(record));
  if (added) entry->second = ProbeWrittenChunkIds(record);
  return entry->second;
}

const std::vector<int>& DescribedChunkIds(TCatalogBaseItem& record) {
  return record.DescribesTheIdsOfItsClass() ? WrittenChunkIds(record) : EveryWrittenChunkId();
}

void TCatalogBaseItem::WriteChunks(TMemoryStream& stream) {
  // A record rule that returns true has replaced the whole output, so it must also have written
  // the closing 0.
  if (RecordWriteRule && RecordWriteRule(*this, stream)) return;
  // Null means the ids depend on the instance, so every id has to be tried.
  const std::vector<int>* own = DescribesTheIdsOfItsClass() ? &WrittenChunkIds(*this) : nullptr;
  // A rule is asked also for ids the writer does not describe: those the ids rule names, or
  // without one every id.
  const std::vector<int>* asked = own;
  std::vector<int> named;
  if (own == nullptr || (ChunkWriteRule && !ChunkIdsRule)) {
    asked = &EveryWrittenChunkId();
  } else if (ChunkWriteRule) {
    // Only ids the writer lacks are kept, then merged with its own in ascending order. With own
    // ids 1, 2, 5 and a rule naming 2 and 3, the 2 is dropped and the ids asked are 1, 2, 3, 5.
    named = ChunkIdsRule(*this);
    std::erase_if(named, [own](int id) {
      return id < 1 || id > MaxWrittenChunkId || std::binary_search(own->begin(), own->end(), id);
    });
    if (!named.empty()) {
      named.insert(named.end(), own->begin(), own->end());
      std::sort(named.begin(), named.end());
      named.erase(std::unique(named.begin(), named.end()), named.end());
      asked = &named;
    }
  }
  TCatalogVarData d;
  for (int id : *asked) {
    d.Reset();
    // An id outside the writer's own stays vkNone without a call, which leads to the reader's
    // description below.
    if (own == nullptr || std::binary_search(own->begin(), own->end(), id))
      DescribeField(id, d, false);
    // The rule has three answers: true writes the chunk even at its default, false leaves it out,
    // and no value leaves the choice to IsWriterDefault.
    std::optional<bool> rule = ChunkWriteRule ? ChunkWriteRule(*this, id, d) : std::nullopt;
    if (d.Kind == vkNone) {
      // A chunk only the reader describes, which the rule keeps: written as the reader sees it.
      if (!rule.value_or(false)) continue;
      d.Reset();
      DescribeField(id, d, true);
      if (d.Kind == vkNone) continue;
    } else if (!rule.value_or(!IsWriterDefault(d))) {
      continue;
    }
    WriteFieldChunk(stream, id, d);
  }
  WriteVarInt(stream, 0);
}

// ---- TCatalog

void TCatalog::LoadItem(int index, TMemoryStream& stream) {
  if (TCatalogItem* item = GetItem(index)) item->LoadFromStream(stream);
}

void TCatalog::SaveItem(int index, TMemoryStream& stream) {
  if (TCatalogItem* item = GetItem(index)) item->SaveToStream(stream);
}

void TCatalog::Assign(const TCatalog& source) {
  // Clear would empty the source as well if both were the same list.
  if (&source == this) return;
  Clear();
  for (const auto& item : source.Items) GetOrCreate(item->ID)->Assign(*item);
}

void TCatalog::LoadFromStream(TMemoryStream& stream) {
  Clear();
  // A failed read leaves the list empty rather than half filled, and the error still reaches the
  // caller.
  try {
    int32_t count = ReadVarInt(stream);
    // Every item takes at least its id and its record's end marker.
    if (count < 0 || count > stream.Remaining() / 2) RaiseStreamReadError();
    // Ascending ids, as the writer gives them, are kept in the order read; from the first id
    // out of order on, the items are gathered by id, so ids in any order cost no more than
    // ascending ones. An id read twice is the same item, read again. The list holds them once
    // all are read.
    std::vector<std::unique_ptr<TCatalogItem>> ascending;
    // The count comes from the stream, so the space reserved up front is capped at 4096 items; a
    // longer list grows as its items are read.
    ascending.reserve(static_cast<size_t>(std::min(count, 4096)));
    std::map<int32_t, std::unique_ptr<TCatalogItem>> read;
    for (int32_t i = 0; i < count; ++i) {
      int32_t id = ReadVarInt(stream);
      // With ids 1, 2, 5, 3 the first three are appended here; the 3 moves them all into the map,
      // and every later item goes there too, because the map is no longer empty.
      if (read.empty() && (ascending.empty() || ascending.back()->ID < id)) {
        ascending.push_back(NewItemToRead(id));
        ascending.back()->LoadFromStream(stream);
        continue;
      }
      for (auto& item : ascending) read.emplace(item->ID, std::move(item));
      ascending.clear();
      std::unique_ptr<TCatalogItem>& item = read[id];
      if (!item) item = NewItemToRead(id);
      item->LoadFromStream(stream);
    }
    // Either the vector or the map holds all the items, since moving to the map empties the
    // vector. Both are in ascending order, so Items needs no sort.
    Items = std::move(ascending);
    for (auto& entry : read) Items.push_back(std::move(entry.second));
    ++Revision;
  } catch (...) {
    Clear();
    throw;
  }
}

void TCatalog::SaveToStream(TMemoryStream& stream) {
  // As with records, a rule that returns true has written the entire list, its count included.
  if (ListWriteRule && ListWriteRule(*this, stream)) return;
  WriteVarInt(stream, static_cast<uint32_t>(Items.size()));
  for (size_t i = 0; i < Items.size(); ++i) {
    WriteVarInt(stream, static_cast<uint32_t>(Items[i]->ID));
    SaveItem(static_cast<int>(i), stream);
  }
}

// Gives the index of the first item whose id is not below the one sought, or Items.size() if there
// is none.
size_t TCatalog::LowerBound(int32_t id) const {
  return static_cast<size_t>(std::lower_bound(Items.begin(), Items.end(), id,
                                              [](const std::unique_ptr<TCatalogItem>& item,
                                                 int32_t value) { return item->ID < value; }) -
                             Items.begin());
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
  // Appending is the common case while a file is read.
  if (Items.empty() || Items.back()->ID < id) {
    Items.push_back(ItemClass(id));
    ++Revision;
    return Items.back().get();
  }
  if (TCatalogItem* item = FindItem(id)) return item;
  // Inserting at the lower bound keeps the order: id 3 in a list of 1, 2, 5 goes to index 2,
  // before the 5.
  size_t at = LowerBound(id);
  ++Revision;
  return Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), ItemClass(id))->get();
}

TCatalogItem* TCatalog::Append() {
  // Follows the last id and fills no gaps: after 1, 2, 7 comes 8.
  int32_t id =
      Items.empty() ? 1 : static_cast<int32_t>(static_cast<uint32_t>(Items.back()->ID) + 1);
  Items.push_back(ItemClass(id));
  ++Revision;
  return Items.back().get();
}

// Closes the gap by lowering each later id by one: deleting 2 from 1, 2, 3, 4 leaves 1, 2, 3, so
// ids stored elsewhere may then mean another item. An absent id changes nothing.
void TCatalog::Delete(int32_t id) {
  size_t at = LowerBound(id);
  if (at == Items.size() || Items[at]->ID != id) return;
  Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(at));
  ++Revision;
  for (size_t i = at; i < Items.size(); ++i)
    Items[i]->SetID(static_cast<int32_t>(static_cast<uint32_t>(Items[i]->ID) - 1));
}

TCatalogItem* TCatalog::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return Items[static_cast<size_t>(index)].get();
}

TCatalogItem* TCatalog::FindItem(int32_t id) const {
  if (!Items.empty() && Items.back()->ID < id) return nullptr;
  // In a list without gaps, id n sits at index n - 1, which saves the search; the id is compared
  // because gaps shift later items forward.
  if (id >= 1 && id <= GetCount() && Items[static_cast<size_t>(id - 1)]->ID == id)
    return Items[static_cast<size_t>(id - 1)].get();
  // The list is in ascending id order, so a search finds the first item with the id.
  size_t at = LowerBound(id);
  return at < Items.size() && Items[at]->ID == id ? Items[at].get() : nullptr;
}

// Leaves items with ids 1 to n, or an empty list when n is 0 or less.
void TCatalog::Reset(int n) {
  Clear();
  for (int id = 1; id <= n; ++id) GetOrCreate(id);
}

TCatalogItem* TCatalog::GetByIDOrRaise(int32_t id, int messageId) const {
  if (TCatalogItem* item = FindItem(id)) return item;
  // Relies on RaiseResString not returning, as there is no item to hand back.
  RaiseResString(messageId);
}

TCatalogItem* TCatalog::GetByIndexOrRaise(int index, int messageId) const {
  if (TCatalogItem* item = GetItem(index)) return item;
  RaiseResString(messageId);
}

// ---- Top-level chunk sequences

void ReadChunkSequence(TMemoryStream& stream,
                       const std::function<void(int32_t id, int32_t size)>& onChunk) {
  // Runs to the end of the stream; unlike in a record, an id of 0 does not stop it.
  while (stream.GetPosition() < stream.GetSize()) {
    int32_t id = ReadVarInt(stream);
    int32_t size = ReadVarInt(stream);
    if (size < 0) RaiseStreamReadError();
    int64_t start = stream.GetPosition();
    onChunk(id, size);
    // Moves on by the stated size, so onChunk may read only part of a chunk or ignore it.
    stream.SetPosition(start + size);
  }
}

// Adds no end marker, in keeping with ReadChunkSequence, which stops at the stream's end.
void WriteChunk(TMemoryStream& stream, int32_t id, const std::string& payload) {
  WriteVarInt(stream, static_cast<uint32_t>(id));
  WriteVarInt(stream, static_cast<uint32_t>(payload.size()));
  stream.WriteBytes(payload);
}

void WriteChunk(TMemoryStream& stream, int32_t id, TCatalogBaseItem& record) {
  TMemoryStream payload;
  record.SaveToStream(payload);
  WriteChunk(stream, id, payload.Bytes());
}

void WriteChunk(TMemoryStream& stream, int32_t id, TCatalog& list) {
  TMemoryStream payload;
  list.SaveToStream(payload);
  WriteChunk(stream, id, payload.Bytes());
}
