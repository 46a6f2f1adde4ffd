// The root of the run-time state of a game in progress: it creates, resets and frees every
// run-time state object, writes the whole state to a save file and reads it back, names the
// save slots, reads only the summary of a slot for the slot lists, and starts a new game.
#pragma once

#include "data/Catalog.h"

#include <array>
#include <cstdint>
#include <string>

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

class TQorgSaveData {
public:
  // Creates every run-time state object in the order of the save file.
  TQorgSaveData();
  ~TQorgSaveData();
  TQorgSaveData(const TQorgSaveData&) = delete;
  TQorgSaveData& operator=(const TQorgSaveData&) = delete;

  void Reset();
  void NewGame();
  void SaveToStream(TMemoryStream& stream);
  void LoadFromStream(TMemoryStream& stream);
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);

  std::string GetSlotFileName(int slot);
  bool LoadSlot(int slot);
  bool LoadSlotHeader(int slot);
  void SaveSlot(int slot);

  // While set, a file read stops after the summary and resets nothing.
  bool HeaderOnly = false;
};

extern TQorgSaveData* GameSaveData;
extern TQorgSaveHeader* QorgSaveHeader;
