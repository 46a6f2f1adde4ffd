// Self-describing records: every record names its fields by chunk id in DescribeField, and
// this unit reads and writes them. A record is a sequence of (chunk id, size, payload) ended
// by chunk id 0; a list is a count followed by (id, record) pairs.
#pragma once

#include "data/StreamUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TCatalogVarKind : uint8_t {
  vkInteger = 0,
  vkBytes = 1,
  vkBuffer = 2,
  vkString = 3,
  vkList = 4,
  vkRecord = 5,
  vkBoolean = 6,
  vkDouble = 7,
  vkNone = 8,
};

// How an integer field is held in the record; the chunk always carries 32 bits.
enum TIntStorage : uint8_t { isInt32, isUInt16, isInt16 };

using TByteBuffer = std::vector<uint8_t>;

class TCatalog;
class TCatalogBaseItem;

// The descriptor of one field, filled by DescribeField through the initialisers below. Name
// is the field's name in dumps (nullptr: "chunkN").
class TCatalogVarData {
public:
  TCatalogVarKind Kind = vkNone;
  void* Data = nullptr;
  int32_t Size = 0;
  int32_t DefaultInt = 0;
  uint8_t DefaultByte = 0;
  double DefaultDouble = 0;
  bool SkipIfEmpty = false;
  TIntStorage IntStorage = isInt32;
  // The byte a buffer is padded with when the record states more bytes than it holds.
  uint8_t PadByte = 0;
  const char* Name = nullptr;

  void Reset() { *this = TCatalogVarData(); }

  // vkBytes: a fixed block of size bytes inside the record.
  TCatalogVarData& InitData(TCatalogVarKind kind, void* data, int32_t size, const char* name);
  // vkBuffer: written as exactly size bytes (the length the record states), padded with pad.
  TCatalogVarData& InitData(TByteBuffer* buffer, int32_t size, const char* name, uint8_t pad = 0);
  TCatalogVarData& InitData(TCatalog* list, const char* name);
  TCatalogVarData& InitData(TCatalogBaseItem* record, const char* name);
  TCatalogVarData& InitInteger(int32_t* data, int32_t defaultValue, const char* name);
  TCatalogVarData& InitInteger(uint16_t* data, int32_t defaultValue, const char* name);
  TCatalogVarData& InitInteger(int16_t* data, int32_t defaultValue, const char* name);
  // Any byte value is kept; only the default is left out by the writer.
  TCatalogVarData& InitBoolean(uint8_t* data, uint8_t defaultValue, const char* name);
  TCatalogVarData& InitDouble(double* data, double defaultValue, const char* name);
  TCatalogVarData& InitString(std::string* data, bool skipIfEmpty, const char* name);

  // The integer field's value, widened to 32 bits.
  int32_t GetInteger() const;
  void SetInteger(int32_t value) const;
  TByteBuffer& Buffer() const { return *static_cast<TByteBuffer*>(Data); }
  std::string& String() const { return *static_cast<std::string*>(Data); }
  TCatalog& List() const { return *static_cast<TCatalog*>(Data); }
  TCatalogBaseItem& Record() const { return *static_cast<TCatalogBaseItem*>(Data); }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(Data); }

private:
  TCatalogVarData& InitInteger(void* data, TIntStorage storage, int32_t defaultValue,
                               const char* name);
};

// Chunk ids a record may write; ids from here on are only ever read.
inline constexpr int MaxWrittenChunkId = 999;

// The chunk ids up to MaxWrittenChunkId that the record's writer describes as the record is
// now, ascending.
std::vector<int> ProbeWrittenChunkIds(TCatalogBaseItem& record);
// ProbeWrittenChunkIds of the first record of the class asked, kept for the class: the writer
// asks a record whose DescribesTheIdsOfItsClass these ids, in place of every id.
const std::vector<int>& WrittenChunkIds(TCatalogBaseItem& record);
// The ids whose fields the record's writer may describe: WrittenChunkIds when the record
// DescribesTheIdsOfItsClass, else every id up to MaxWrittenChunkId.
const std::vector<int>& DescribedChunkIds(TCatalogBaseItem& record);

// True when the writer leaves the field out by its defaults: an integer, boolean or double at
// its default, or an empty string that may be skipped. Blocks, buffers, lists and records are
// always written.
bool IsWriterDefault(const TCatalogVarData& field);

// Decides in place of the defaults whether the writer writes one field of a record (nullopt:
// the defaults decide). It is asked also for a chunk id the writer does not describe (Kind
// vkNone): true writes that chunk as the reader describes it. The data tool keeps a rebuilt
// file's chunks as the file had them this way; nothing else sets one.
using TChunkWriteRule = std::function<std::optional<bool>(
    const TCatalogBaseItem& record, int chunkId, const TCatalogVarData& field)>;
// Installs the rule (an empty one: none) and answers the one it replaces.
TChunkWriteRule SetChunkWriteRule(TChunkWriteRule rule);

// The chunk ids beyond those of the record's class that the chunk write rule may keep for the
// record: chunks only its reader describes. While one is installed, the writer puts to the rule
// only these and the class's own ids of a record whose DescribesTheIdsOfItsClass; without one,
// every id. The data tool names the fields its build was given this way; nothing else sets one.
using TChunkIdsRule = std::function<std::vector<int>(const TCatalogBaseItem& record)>;
// Installs the rule (an empty one: none) and answers the one it replaces.
TChunkIdsRule SetChunkIdsRule(TChunkIdsRule rule);

// Writes a whole record in place of its chunked writer when it answers true. The data tool
// writes back the chunks of a rebuilt record that our writer would not give as the file had
// them this way; nothing else sets one.
using TRecordWriteRule = std::function<bool(TCatalogBaseItem& record, TMemoryStream& stream)>;
// Installs the rule (an empty one: none) and answers the one it replaces.
TRecordWriteRule SetRecordWriteRule(TRecordWriteRule rule);

// Writes one chunk of the field as the chunked writer does, whatever its defaults say.
void WriteFieldChunk(TMemoryStream& stream, int chunkId, const TCatalogVarData& field);

// Writes a whole list in place of its writer when it answers true. The data tool keeps a
// rebuilt list's items in the order the file had them, an id named twice included, this way;
// nothing else sets one.
using TListWriteRule = std::function<bool(TCatalog& list, TMemoryStream& stream)>;
// Installs the rule (an empty one: none) and answers the one it replaces.
TListWriteRule SetListWriteRule(TListWriteRule rule);

// The base of every stored record.
class TCatalogBaseItem {
public:
  TCatalogBaseItem() = default;
  TCatalogBaseItem(const TCatalogBaseItem&) = delete;
  TCatalogBaseItem& operator=(const TCatalogBaseItem&) = delete;
  virtual ~TCatalogBaseItem() = default;

  // Fills data for the chunk id, or leaves Kind at vkNone for an id the record lacks.
  // reading is true when the reader asks and false when the writer asks.
  virtual void DescribeField(int chunkId, TCatalogVarData& data, bool reading) = 0;
  virtual void Clear() {}
  // Copies through the writer and the reader, so fields the writer leaves out come out at
  // this record's Clear values. The source is not changed.
  virtual void Assign(const TCatalogBaseItem& source);
  virtual void LoadFromStream(TMemoryStream& stream);
  virtual void SaveToStream(TMemoryStream& stream);
  // True when the writer describes the same chunk ids for every record of the class, and the
  // reader too, so that they are asked only those. False for a record whose writer leaves a
  // field out by more than its defaults (the id is described only in some states) or whose
  // fields are another record's: such a record is asked every id.
  virtual bool DescribesTheIdsOfItsClass() const { return true; }

protected:
  // The plain chunked writer, without anything an override adds.
  void WriteChunks(TMemoryStream& stream);
  // The chunked reader without the Clear that LoadFromStream begins with, for a record that
  // clears itself otherwise before it is read.
  void ReadChunks(TMemoryStream& stream);
};

// A record with an id, the key in its list.
class TCatalogItem : public TCatalogBaseItem {
public:
  explicit TCatalogItem(int32_t id) : ID(id) {}
  void Clear() override { Name.clear(); }
  virtual void SetID(int32_t id) { ID = id; }

  int32_t ID;
  // Records with a name describe it as chunk 1, left out when empty.
  std::string Name;
};

using TCatalogItemClass = std::unique_ptr<TCatalogItem> (*)(int32_t id);

// The item class's constructor, for TCatalog's ItemClass. Item constructors call Clear.
template <class T> std::unique_ptr<TCatalogItem> CreateCatalogItem(int32_t id) {
  return std::make_unique<T>(id);
}

// A list of items of one class kept in ascending id order.
class TCatalog {
public:
  explicit TCatalog(TCatalogItemClass itemClass) : ItemClass(itemClass) {}
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;
  virtual ~TCatalog() = default;

  virtual void LoadItem(int index, TMemoryStream& stream);
  virtual void SaveItem(int index, TMemoryStream& stream);
  virtual void Assign(const TCatalog& source);
  // Any failure empties the list before it is raised again.
  virtual void LoadFromStream(TMemoryStream& stream);
  virtual void SaveToStream(TMemoryStream& stream);

  void Clear() {
    Items.clear();
    ++Revision;
  }
  TCatalogItem* GetOrCreate(int32_t id);
  TCatalogItem* Append();
  // Removes the item and renumbers every item after it one down.
  void Delete(int32_t id);
  int GetCount() const { return static_cast<int>(Items.size()); }
  // nullptr when the index is outside the list.
  TCatalogItem* GetItem(int index) const;
  TCatalogItem* FindItem(int32_t id) const;
  // Clear, then items with ids 1 to n.
  void Reset(int n);

  // The lookups of the tables: the item, or an Exception with the text of messageId.
  TCatalogItem* GetByIDOrRaise(int32_t id, int messageId) const;
  TCatalogItem* GetByIndexOrRaise(int index, int messageId) const;

  // Grows with every change the list's operations make to which items it holds or to their
  // ids, so that what is worked out from the list can tell when to be worked out again.
  uint64_t GetRevision() const { return Revision; }

  TCatalogItemClass ItemClass;

protected:
  // An item that LoadFromStream reads at once: a class whose reading clears the item anew may
  // leave out here what its Clear would build only to be thrown away.
  virtual std::unique_ptr<TCatalogItem> NewItemToRead(int32_t id) const { return ItemClass(id); }

  std::vector<std::unique_ptr<TCatalogItem>> Items;

private:
  uint64_t Revision = 0;
  // Index of the first item whose id is not below id.
  size_t LowerBound(int32_t id) const;
};

// A list with typed accessors; the tables derive from it.
template <class T> class TCatalogOf : public TCatalog {
public:
  TCatalogOf() : TCatalog(&CreateCatalogItem<T>) {}
  T* GetOrCreate(int32_t id) { return static_cast<T*>(TCatalog::GetOrCreate(id)); }
  T* Append() { return static_cast<T*>(TCatalog::Append()); }
  T* GetItem(int index) const { return static_cast<T*>(TCatalog::GetItem(index)); }
  T* FindItem(int32_t id) const { return static_cast<T*>(TCatalog::FindItem(id)); }

protected:
  T* GetByIDOrRaise(int32_t id, int messageId) const {
    return static_cast<T*>(TCatalog::GetByIDOrRaise(id, messageId));
  }
  T* GetByIndexOrRaise(int index, int messageId) const {
    return static_cast<T*>(TCatalog::GetByIndexOrRaise(index, messageId));
  }
};

// The top level of the database and save files: chunks without an end marker, read until the
// end of the stream. onChunk gets the id and size with the stream just after the size; the
// stream is then set to the end of the payload whatever onChunk read. A negative size raises
// the read error; a payload past the end just ends the sequence.
void ReadChunkSequence(TMemoryStream& stream,
                       const std::function<void(int32_t id, int32_t size)>& onChunk);
void WriteChunk(TMemoryStream& stream, int32_t id, const std::string& payload);
void WriteChunk(TMemoryStream& stream, int32_t id, TCatalogBaseItem& record);
void WriteChunk(TMemoryStream& stream, int32_t id, TCatalog& list);
