/*
 * Holds the game database as a fixed set of tables, each reached through its own global link, and
 * drives them all from one table of rows. The constructor creates the objects and resets them;
 * Tables then pairs each chunk id with its live object, and resetting, loading and saving walk
 * that list. Loading checks the signature and hands known chunks to their tables, while a file
 * load first compares size and stamp to decide whether to reset.
 */
#include "data/DataBaseObj.h"

#include "data/ErrorMessage.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <type_traits>

// The links stand above TableRows because its rows ask each one for its name during static
// initialisation.
TLink<TQorPlayer> DBPlayer("DBPlayer");
TLink<TQorSkill> DBSkill("DBSkill");
TLink<TQorItem> DBItem("DBItem");
TLink<TQorMonster> DBMonster("DBMonster");
TLink<TQorMonGroup> DBMonGroup("DBMonGroup");
TLink<TQorGround> DBGround("DBGround");
TLink<TQorAttrib> DBAttrib("DBAttrib");
TLink<TQorStatus> DBStatus("DBStatus");
TLink<TQorAnimation> DBAnimation("DBAnimation");
TLink<TQorChipSet> DBChipSet("DBChipSet");
TLink<TQorVocabulary> DBVocabulary("DBVocabulary");
TLink<TQorSystem> DBSystem("DBSystem");
TLink<TQorSwitch> DBSwitch("DBSwitch");
TLink<TQorVariable> DBVariable("DBVariable");
TLink<TQorCommonEvent> DBCommonEvent("DBCommonEvent");
TLink<TQorJob> DBJob("DBJob");
TLink<TQorAnimation2> DBAnimation2("DBAnimation2");
TLink<TQorBattle> DBBattle("DBBattle");

TLink<TQorDataBase> DataBase("DataBase");

namespace {

struct TTableRow {
  int ChunkId;
  const char* Name;
  void (*Create)();
  void (*Destroy)();
  TCatalog* (*List)();
  TCatalogBaseItem* (*Record)();
};

// Global is a template argument, so the lambdas capture nothing and convert to plain function
// pointers.
template <class T, TLink<T>* Global> TTableRow Row(int chunkId) {
  TTableRow row{
      chunkId, Global->GetName(), [] { *Global = new T; }, [] { FreeLinked(*Global); }, nullptr,
      nullptr};
  // Exactly one of List and Record is set, by the table's base class; callers branch on List being
  // nullptr.
  if constexpr (std::is_base_of_v<TCatalog, T>)
    row.List = []() -> TCatalog* { return Global->IfInstalled(); };
  else
    row.Record = []() -> TCatalogBaseItem* { return Global->IfInstalled(); };
  return row;
}

// In the order of the globals.
const TTableRow TableRows[] = {
    Row<TQorPlayer, &DBPlayer>(11),
    Row<TQorSkill, &DBSkill>(12),
    Row<TQorItem, &DBItem>(13),
    Row<TQorMonster, &DBMonster>(14),
    Row<TQorMonGroup, &DBMonGroup>(15),
    Row<TQorGround, &DBGround>(16),
    Row<TQorAttrib, &DBAttrib>(17),
    Row<TQorStatus, &DBStatus>(18),
    Row<TQorAnimation, &DBAnimation>(19),
    Row<TQorChipSet, &DBChipSet>(20),
    Row<TQorVocabulary, &DBVocabulary>(21),
    Row<TQorSystem, &DBSystem>(22),
    Row<TQorSwitch, &DBSwitch>(23),
    Row<TQorVariable, &DBVariable>(24),
    Row<TQorCommonEvent, &DBCommonEvent>(25),
    Row<TQorJob, &DBJob>(30),
    Row<TQorAnimation2, &DBAnimation2>(32),
    Row<TQorBattle, &DBBattle>(29),
};

} // namespace

TQorDataBase::TQorDataBase() {
  for (const TTableRow& row : TableRows) row.Create();
  Reset();
}

TQorDataBase::~TQorDataBase() {
  for (const TTableRow& row : TableRows) row.Destroy();
}

// Before the tables are created both pointers of an entry are nullptr, and the callers here take a
// null List to mean a single record, so they need an open database.
std::vector<TDataBaseTable> TQorDataBase::Tables() {
  std::vector<TDataBaseTable> tables;
  for (const TTableRow& row : TableRows)
    tables.push_back({row.ChunkId, row.Name, row.List ? row.List() : nullptr,
                      row.Record ? row.Record() : nullptr});
  return tables;
}

void TQorDataBase::Reset() {
  for (const TDataBaseTable& table : Tables()) {
    if (table.List != nullptr)
      ResetTable(*table.List, 1);
    else
      table.Record->Clear();
  }
  // Zeros make the next LoadFromFile see a changed file and reset again.
  CachedSize = 0;
  CachedAge = 0;
}

void TQorDataBase::LoadFromStream(TMemoryStream& stream) {
  std::string signature;
  ReadSizedString(stream, signature);
  if (signature != DataBaseSignature) RaiseBadSignature();
  std::vector<TDataBaseTable> tables = Tables();
  ReadChunkSequence(stream, [&](int32_t id, int32_t) {
    auto table = std::find_if(tables.begin(), tables.end(),
                              [id](const TDataBaseTable& t) { return t.ChunkId == id; });
    // An unknown chunk is skipped: ReadChunkSequence moves the stream past the payload even when
    // nothing was read.
    if (table == tables.end()) return;
    if (table->List != nullptr)
      table->List->LoadFromStream(stream);
    else
      table->Record->LoadFromStream(stream);
  });
}

void TQorDataBase::LoadFromFile(const std::string& fileName) {
  TFileInfo info;
  if (!GetFileInfo(fileName, info)) throw EFOpenError(CannotOpenFileText(fileName));
  // With 0 and 0 cached, a file of size 5000 and stamp 77 resets the tables; loading it again
  // skips the reset and only reads over the tables it holds.
  if (info.Size != CachedSize || info.Age != CachedAge) {
    // Must come before the two assignments, as Reset zeroes both fields.
    Reset();
    CachedSize = static_cast<int32_t>(info.Size);
    CachedAge = info.Age;
  }
  TMemoryStream stream(ReadWholeFile(fileName));
  LoadFromStream(stream);
}

void TQorDataBase::Load() {
  std::string path = FindGameFile(DataBaseFileName);
  LoadFromFile(path.empty() ? GameFolder + DataBaseFileName : path);
}

void TQorDataBase::SaveToStream(TMemoryStream& stream) {
  WriteSizedString(stream, DataBaseSignature);
  std::vector<TDataBaseTable> tables = Tables();
  // The last rows run 30, 32, 29, so row order is not chunk order; sorted they are written 29, 30,
  // 32.
  std::sort(tables.begin(), tables.end(),
            [](const TDataBaseTable& a, const TDataBaseTable& b) { return a.ChunkId < b.ChunkId; });
  for (const TDataBaseTable& table : tables) {
    if (table.List != nullptr)
      WriteChunk(stream, table.ChunkId, *table.List);
    else
      WriteChunk(stream, table.ChunkId, *table.Record);
  }
}
