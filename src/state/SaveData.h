// The root of the run-time state of a game in progress: it creates, resets and frees every
// run-time state object, writes the whole state to a save file and reads it back, names the
// save slots, reads only the summary of a slot for the slot lists, and starts a new game.
#pragma once

#include "data/Catalog.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The top-level chunks of a save file, one per saved state object, written in this order.
enum TSaveChunkId : int32_t {
  sciSaveHeader = 100,
  sciSystem = 101,
  sciScreen = 102,
  sciPicture = 103,
  sciParty = 104,
  sciBoat = 105,
  sciShip = 106,
  sciAirship = 107,
  sciPlayer = 108,
  sciPartyInfo = 109,
  sciTeleport = 110,
  sciMap = 111,
  sciPanorama = 112,
  sciScripter = 113,
  sciCommonEvent = 114,
};

inline constexpr const char* SaveDataSignature = "QorSaveData";
inline constexpr int SaveSlotCount = 15;

// The summary stored first in every save file: when the game was saved, who leads the party
// and the faces of the four members.
class TQorgSaveHeader : public TCatalogBaseItem {
public:
  TQorgSaveHeader() { TQorgSaveHeader::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Refreshes the summary from the live state, then writes it.
  void SaveToStream(TMemoryStream& stream) override;

  // Member index 0..3; empty or 0 for any other index.
  std::string GetFaceName(int index) const;
  int32_t GetFaceIndex(int index) const;

  double TimeStamp; // days since 30 December 1899; above 0 marks a used slot
  std::string LeaderName;
  int32_t LeaderLevel;
  int32_t LeaderHP;
  std::array<std::string, 4> FaceNames;
  std::array<int32_t, 4> FaceIndexes;
};

// One saved object: its chunk, its name in dumps, and the object, a record or a list.
struct TSaveChunk {
  int32_t Id;
  const char* Name;
  TCatalogBaseItem* Record;
  TCatalog* List;
};

class TQorgSaveData {
public:
  // Creates every run-time state object in the order of the save file and sets the
  // program-wide pointers; the database must be loaded.
  TQorgSaveData();
  // Frees them in reverse and clears the pointers.
  ~TQorgSaveData();
  TQorgSaveData(const TQorgSaveData&) = delete;
  TQorgSaveData& operator=(const TQorgSaveData&) = delete;

  void Reset();
  // Reset, then the field takes the party to the map tree's start position.
  void NewGame();
  void SaveToStream(TMemoryStream& stream);
  // The whole file is checked first (signature, each chunk id of 100..114 exactly once, every
  // length inside the file); a file that fails leaves the game untouched. A chunk whose
  // reader fails puts the game back as it was before the read. Both raise the read error.
  void LoadFromStream(TMemoryStream& stream);
  // Written to a temporary file beside the slot and renamed over it.
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);
  // Reads the summary alone into QorgSaveHeader and touches nothing else; what follows the
  // summary is not looked at. A file without a summary raises the read error.
  void LoadHeaderFromStream(TMemoryStream& stream);
  // The slot lists' read: the summary as above, once the frame is checked as a load checks it,
  // in one pass over the file that reads no other payload.
  void LoadHeaderFromFile(const std::string& fileName);
  // Reset, then every chunk as RestoreChunk reads it: the game as the file holds it, for
  // putting a game back and for tools that show a file.
  void RestoreFromStream(TMemoryStream& stream);

  // The save folder (made if missing) followed by "Save%.2d.qsd", or by the name of the
  // slot's file already there when it differs only in letter case.
  std::string GetSlotFileName(int slot);
  bool LoadSlot(int slot);
  // Reads the summary alone into QorgSaveHeader (LoadHeaderFromFile); false (with the summary
  // cleared) when the file is missing, its summary cannot be read or its frame is not whole.
  bool LoadSlotHeader(int slot);
  void SaveSlot(int slot);

  // Reads one chunk into its object as a save of this game holds it: a party on no map (a game
  // at the title) enters none, and the interpreter is read whatever map is loaded. For putting
  // a game back and for tools that show a file.
  void RestoreChunk(int32_t id, TMemoryStream& payload);

  // The saved objects of the run in chunk order, 100 to 114.
  static std::vector<TSaveChunk> Chunks();

private:
  void ReadChunk(int32_t id, TMemoryStream& payload);
};

// A save file: the signature, then each payload as a chunk of its id, in ascending id order.
void WriteSaveFile(TMemoryStream& stream, const std::map<int32_t, std::string>& payloads);

extern TLink<TQorgSaveData> GameSaveData;
extern TLink<TQorgSaveHeader> QorgSaveHeader;

// Reads the game folder's map tree and database, makes the current map with its tileset graphic
// and character-set cache (filled as maps load), and creates and resets the save data. A
// failure frees what was made before it is raised.
void OpenGameData();
// Frees what OpenGameData made, the save data first; what is not there is passed over.
void CloseGameData();
