// molven-data: data files as JSON and back, through the engine's own readers and writers.
#pragma once

#include "Json.h"

#include "data/Catalog.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Records as objects keyed by their field names (an unnamed chunk: "chunkN"), lists as arrays
// of objects with "ID", fixed bytes and buffers as lowercase hex, texts as UTF-8 (a text that
// is no valid CP932 as {"cp932": HEX}, a double that is no finite number as its 8 bytes).
TJsonValue RecordToJson(TCatalogBaseItem& record);
TJsonValue ListToJson(TCatalog& list);
// Into a cleared record or an empty list; fields not given keep their Clear values. Raises
// EJsonError for a key the record does not have or a value of the wrong kind.
void JsonToRecord(const TJsonValue& json, TCatalogBaseItem& record);
void JsonToList(const TJsonValue& json, TCatalog& list);
// JsonToRecord looks through the ids of a record class for its field names once in a process;
// this forgets what it found, so the next record of any class is looked through afresh.
void ForgetFieldIdsOfClasses();

std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);
// The member of an object that must be there.
const TJsonValue& Member(const TJsonValue& object, const std::string& key);
// The value as an int32, or EJsonError.
int32_t JsonInt(const TJsonValue& value, const std::string& what);

// True when the UTF-8 text survives the trip to CP932 and back unchanged.
bool IsValidCp932Text(const std::string& utf8);

// The path's extension with its dot, in lower case; empty when it has none.
std::string LowerExtension(const std::string& path);

// True when the bytes start with the sized string signature.
bool HasSignature(const std::string& bytes, const std::string& signature);

// One kind of data file. Dump prints the file as JSON to standard output; Build writes the
// file of a JSON document whose "kind" is Kind. Both answer the exit status.
struct TFileKind {
  const char* Kind;
  bool (*Matches)(const std::string& fileBytes);
  int (*Dump)(const std::string& path);
  int (*Build)(const TJsonValue& json, const std::string& path);
};

// The database, "MOLVEN.qdb".
bool IsDataBaseFile(const std::string& bytes);
int DumpDataBaseFile(const std::string& path);
int BuildDataBaseFile(const TJsonValue& json, const std::string& path);

// Map files, "Map%.4d.qmu", and the map tree, "MOLVEN.qmt".
bool IsMapFile(const std::string& bytes);
int DumpMapFile(const std::string& path);
int BuildMapFile(const TJsonValue& json, const std::string& path);
bool IsMapTreeFile(const std::string& bytes);
int DumpMapTreeFile(const std::string& path);
int BuildMapTreeFile(const TJsonValue& json, const std::string& path);

// Save files, "Save%.2d.qsd", read and written in the game they belong to: the folder named by
// MOLVEN_GAME_DIR, else the save file's own folder.
bool IsSaveFile(const std::string& bytes);
int DumpSaveFile(const std::string& path);
int BuildSaveFile(const TJsonValue& json, const std::string& path);

// A record's member that names, as an array, the fields its file lacked although the writer
// would have written the value they read as; a build leaves them out again while they hold it.
// A save's scalar field is named as {"field": NAME, "reads": HEX}, with what it read as: its
// reader may leave it otherwise than a cleared record holds it (a random walker's first wait,
// drawn as the map sets up its events).
inline constexpr const char* AbsentKey = "absent";

// A record's member, only there when the build would not give the record's chunks back as the
// file has them: the file's chunks in order, each as the name of the field it is written from
// (its chunk id where two ids share the name) or as {"raw": HEX} holding the whole chunk. A raw
// chunk the reader took into a field also names it, {"raw": HEX, "field": NAME}; it is written
// from the field once the field holds other than what the raw chunk reads as, or, where the
// record's reader made the field other than the chunk's payload (or an integer its writer
// works out from other fields other than the chunk's varint), than what the field read as,
// given as "reads": HEX. A field the file lacks is written after them once it holds other than
// its Clear value. The end marker, where it is not the single 00, is {"end": HEX}, with what
// follows a file's record in the file. The map tree lists the parts of its file after the
// signature so, its members' names ("Nodes", "TreeOrder", "ActiveMapId", "StartPosition") for
// the chunks' fields.
inline constexpr const char* ChunksKey = "chunks";

// A file's member holding its signature, a sized string, as HEX where the file encodes the
// string's length otherwise than our writer does (as an over-long varint).
inline constexpr const char* SignatureKey = "signature";
// Adds SignatureKey to the file's JSON where the file's signature needs it.
void AddSignatureOf(const std::string& file, TJsonValue& json);
// The built file with the signature of the JSON's SignatureKey member, where it has one.
std::string WithSignatureOf(const TJsonValue& json, const std::string& built);

// The chunks after the signature of a database or save file in their order: each chunk's id
// and whole bytes.
std::vector<std::pair<int32_t, std::string>> TopLevelChunks(const std::string& bytes);
// The ChunksKey member of a file whose build gave the other bytes: the file's chunks in
// order, each as its key (keyOf) or raw as in a record's.
TJsonValue ChunkOrderOf(const std::string& file, const std::string& built,
                        const std::function<std::string(int32_t id)>& keyOf);
// True when the raw chunk of the id, whose payload lies at the position of the file's bytes
// written, still reads as what was built for it.
using TRawChunkHolds = std::function<bool(int32_t id, const std::string& payload,
                                          const std::string& bytes, size_t payloadAt)>;
// True when the chunk of the id, which the file lacked, is to be written all the same: the file
// written without it, given, reads it otherwise than the JSON gives it.
using TLackedChunkWritten = std::function<bool(int32_t id, const std::string& file)>;
// Writes the chunks in that order from the built payloads; a raw chunk of a key is written as
// it is while it holds. A chunk the order leaves out is written, before the first chunk of a
// higher id, where lackedWritten says so.
void WriteChunkOrder(TMemoryStream& file, const TJsonValue& order,
                     const std::map<int32_t, std::string>& chunks,
                     const std::function<std::string(int32_t id)>& keyOf,
                     const TLackedChunkWritten& lackedWritten, const TRawChunkHolds& holds);

// Where a whole chunk's payload starts in its bytes.
int64_t PayloadOffset(const std::string& chunk);

// A raw part of a sequence written: its index among the parts and where its payload lies.
using TKeptPart = std::pair<size_t, int64_t>;
// Writes the whole sequence, each raw part raw unless its index is in fromBuilt; answers
// where the raw ones lie.
using TWriteParts =
    std::function<std::vector<TKeptPart>(TMemoryStream& out, const std::set<size_t>& fromBuilt)>;
// True when the raw part still reads as what was built for it from where it lies in the bytes.
using TPartHolds = std::function<bool(size_t index, const std::string& bytes, size_t at)>;
// The bytes of a sequence of parts of which some are kept raw while they hold: a part's reader
// may take from past the part, so all are written raw at first, then from what was built one
// by one while one does not hold.
std::string WriteHeldParts(const TWriteParts& write, const TPartHolds& holds);

// Puts a cleared record to what the JSON gives, as the build does for this kind of record.
using TRecordFromJson = std::function<void(const TJsonValue& json, TCatalogBaseItem& record)>;

// Adds AbsentKey and ChunksKey to the record's JSON (and to those of its nested records and
// lists) from the record's bytes, raw being at its first chunk; raw is left after the record's
// end marker, or at its end where the bytes up to there, which the reader leaves, are the
// record's (a file's record). The record is read again from its bytes afterwards. withReads
// names each scalar field the file lacks with what it read as: a save's reader may work such a
// field out otherwise than a cleared record holds it, or draw it at random.
void MarkAbsentChunks(TCatalogBaseItem& record, TMemoryStream& raw, TJsonValue& json,
                      const TRecordFromJson& fromJson = nullptr, bool toStreamEnd = false,
                      bool withReads = false);
// The same for a list's items, raw being at the list's count; the items are put in the order
// of the file, and the earlier record of an id the file names twice becomes an item of its own.
void MarkAbsentChunksOfList(TCatalog& list, TMemoryStream& raw, TJsonValue& json,
                            bool withReads = false);

// While one lives, records filled by JsonToRecord are written with their chunks as the dumped
// file had them: a field named absent is left out while it holds the value its absence reads
// as, and a field is written whenever the writer's default would drop a value that its
// absence reads otherwise. Lists filled by JsonToList keep the order of the JSON's items, and
// a record whose JSON gives ChunksKey is written in that order.
class TKeepChunkPresence {
public:
  TKeepChunkPresence();
  ~TKeepChunkPresence();
  TKeepChunkPresence(const TKeepChunkPresence&) = delete;
  TKeepChunkPresence& operator=(const TKeepChunkPresence&) = delete;

private:
  TChunkWriteRule Previous;
  TChunkIdsRule PreviousIdsRule;
  TListWriteRule PreviousListRule;
  TRecordWriteRule PreviousRecordRule;
};

// The items a list filled by JsonToList is written as while a TKeepChunkPresence lives, when
// the JSON gives them otherwise than in ascending id order: each JSON item's id and record in
// the JSON's order, an id given twice as two records. Empty when the list's own order is kept.
std::vector<std::pair<int32_t, TCatalogItem*>> KeptListOrder(const TCatalog& list);

// Makes the stand-in, a record that describes the record's fields to the writer, write with
// what JsonToRecord last remembered for the record: its marks (absent fields, chunk order),
// and its Clear values, which are known where the record was cleared before its JSON was
// given (clearedFirst). A stand-in of a record without a memory (or of none, nullptr), or
// without marks and not cleared first, is written by the plain writer.
void KeepChunkOrderFor(const TCatalogBaseItem* record, const TCatalogBaseItem& standIn,
                       bool clearedFirst);

// True when the integer, list or record field holds what its reader takes from the bytes at
// the position, where its chunk's payload starts: the reader may stop before the payload's end
// or read on past it.
bool HoldsWhereItLies(const TCatalogVarData& field, const std::string& bytes, size_t at);

// True, where the list built (its bytes) names an id twice, when each place of the list the
// bytes at the position hold reads as that place of the list built: the reader keeps only the
// later record of an id, so a list that holds as read may differ in an earlier record.
bool EarlierRecordsHold(TCatalogItemClass itemClass, const std::string& bytes, size_t at,
                        const std::string& built);

// While one lives, HoldsWhereItLies also takes a field whose reader runs past the end of the
// bytes it is judged in, as far as they agree with it: a nested part of a table may read on
// into the tables after it, so the table is judged where it lies in the file instead.
class TJudgeReadsPastTheEndLater {
public:
  TJudgeReadsPastTheEndLater();
  ~TJudgeReadsPastTheEndLater();
  TJudgeReadsPastTheEndLater(const TJudgeReadsPastTheEndLater&) = delete;
  TJudgeReadsPastTheEndLater& operator=(const TJudgeReadsPastTheEndLater&) = delete;

private:
  bool Previous;
};

// Runs the part of a build that a step of the JSON path names (a member's key, a list's item
// "[id N]"): a fault raised in it, EJsonError or the engine's, is raised again as EJsonError
// with the step before its path.
void AtStep(const std::string& step, const std::function<void()>& part);
// Raises EJsonError of the message at the JSON path.
[[noreturn]] void RaiseAt(const std::string& path, const std::string& message);

// The JSON path, inside the record or list whose bytes lie at the stream's position, of the
// part its reader refuses ("Events[id 1].Pages[id 2].Script", a list's item "[id 3]"); empty
// where no part alone is refused.
std::string RefusedPartOf(TCatalogBaseItem& record, TMemoryStream& raw);
std::string RefusedPartOfList(TCatalog& list, TMemoryStream& raw);

// Rebuilds what a record decodes from its stored bytes (scripts, move routes) or takes from its
// chunks once read (a hero's arrays, a runner's key variable), once JsonToRecord has set them
// from the JSON. A script's length, which the writer works out from its lines, is fitted to
// the script's bytes where the JSON leaves it out or states fewer; EJsonError for a script
// that ends inside a line.
void AfterJsonToRecord(const TJsonValue& json, TCatalogBaseItem& record);
