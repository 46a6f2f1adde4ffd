// The game database: the 18 tables, each in its own global, read once from "MOLVEN.qdb".
#pragma once

#include "data/Catalog.h"
#include "data/QD_Animation.h"
#include "data/QD_Attrib.h"
#include "data/QD_Battle.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_ChipSet.h"
#include "data/QD_CmnEvent.h"
#include "data/QD_Ground.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_Switch.h"
#include "data/QD_System.h"
#include "data/QD_Variable.h"
#include "data/QD_Vocabulary.h"
#include "platform/SysUtils.h"

#include <string>
#include <vector>

// The table globals, each with its row in TableRows (DataBaseObj.cpp).
extern TLink<TQorPlayer> DBPlayer;
extern TLink<TQorSkill> DBSkill;
extern TLink<TQorItem> DBItem;
extern TLink<TQorMonster> DBMonster;
extern TLink<TQorMonGroup> DBMonGroup;
extern TLink<TQorGround> DBGround;
extern TLink<TQorAttrib> DBAttrib;
extern TLink<TQorStatus> DBStatus;
extern TLink<TQorAnimation> DBAnimation;
extern TLink<TQorChipSet> DBChipSet;
extern TLink<TQorVocabulary> DBVocabulary;
extern TLink<TQorSystem> DBSystem;
extern TLink<TQorSwitch> DBSwitch;
extern TLink<TQorVariable> DBVariable;
extern TLink<TQorCommonEvent> DBCommonEvent;
extern TLink<TQorJob> DBJob;
extern TLink<TQorAnimation2> DBAnimation2;
extern TLink<TQorBattle> DBBattle;

// One table of the file: a list or a single record (the other pointer is nullptr).
struct TDataBaseTable {
  int ChunkId;
  // The global's name, the table's key in dumps.
  const char* Name;
  TCatalog* List;
  TCatalogBaseItem* Record;
};

class TQorDataBase {
public:
  // Creates every table into its global, then Reset.
  TQorDataBase();
  // Frees the tables in the order of the globals.
  ~TQorDataBase();
  TQorDataBase(const TQorDataBase&) = delete;
  TQorDataBase& operator=(const TQorDataBase&) = delete;

  void ResetTable(TCatalog& table, int n) { table.Reset(n); }
  // Every list holds one cleared item with id 1; the records are cleared.
  void Reset();
  // The signature "QorDataBase", then table chunks to the end of the stream; a wrong
  // signature raises EReadError with message 65295.
  void LoadFromStream(TMemoryStream& stream);
  // A file whose size and stamp equal the last one loaded keeps the tables it does not hold.
  void LoadFromFile(const std::string& fileName);
  // "MOLVEN.qdb" of the game folder.
  void Load();

  // The file the loader reads, for the tools and tests: the signature, then every table in
  // chunk order (the system record raises its edit counter as it is written).
  void SaveToStream(TMemoryStream& stream);

  // The tables in the order of the globals, each with its object while a database is open.
  static std::vector<TDataBaseTable> Tables();

  int32_t CachedSize = 0;
  int32_t CachedAge = 0;
};

extern TLink<TQorDataBase> DataBase;

inline constexpr const char* DataBaseSignature = "QorDataBase";
inline constexpr const char* DataBaseFileName = "MOLVEN.qdb";
