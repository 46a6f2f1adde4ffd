// The system settings record of the database, its music and sound references and the
// battle-test party.
#pragma once

#include "data/Catalog.h"

#include <array>

// What a music and a sound-effect reference share: the file (chunk 1; the name "(OFF)" plays
// nothing) and how it plays (chunks 3-5).
class TQorAudioReference : public TCatalogBaseItem {
public:
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  std::string FileName;
  int32_t Volume;  // percent
  int32_t Tempo;   // percent, 100 normal
  int32_t Balance; // 0 left, 50 centre, 100 right

protected:
  // Only as the base of a music or a sound reference, whose constructors clear it.
  TQorAudioReference() = default;
  void AssignReference(const TQorAudioReference& source);
  bool SameReference(const TQorAudioReference& other) const;
};

// A music reference: the shared fields and a fade-in (chunk 2).
class TQorMusic : public TQorAudioReference {
public:
  TQorMusic() { TQorMusic::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Copies every field from another music reference; any other source changes nothing.
  void Assign(const TCatalogBaseItem& source) override;
  bool IsEqual(const TQorMusic& other) const;

  int32_t FadeIn; // milliseconds
};

// A sound-effect reference: the shared fields alone.
class TQorSound : public TQorAudioReference {
public:
  TQorSound() { TQorSound::Clear(); }
  // Copies every field from another sound reference; any other source changes nothing.
  void Assign(const TCatalogBaseItem& source) override;
  bool IsEqual(const TQorSound& other) const { return SameReference(other); }
};

// One member of the battle-test party.
class TQorTestPlayerItem : public TCatalogItem {
public:
  explicit TQorTestPlayerItem(int32_t id) : TCatalogItem(id) { TQorTestPlayerItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // The item id of equipment slot 0 (weapon) to 4; 0 for any other slot.
  int32_t GetEquipment(int slot) const;

  int32_t HeroId;
  int32_t Level;
  std::array<uint16_t, 5> Equipment;
};

class TQorTestPlayer : public TCatalogOf<TQorTestPlayerItem> {};

// The system music slots, chunks 31 to 38.
enum TSystemMusic {
  smuTitle,
  smuBattle,
  smuVictory,
  smuInn,
  smuBoat,
  smuShip,
  smuAirship,
  smuGameOver,
};

// The system sound slots, chunks 41 to 52.
enum TSystemSound {
  ssCursor,
  ssDecision,
  ssCancel,
  ssBuzzer,
  ssBattleStart,
  ssEscape,
  ssMonsterAttack,
  ssMonsterDamaged,
  ssHeroDamaged,
  ssEvasion,
  ssMonsterDefeated,
  ssItemUse,
};

// The transition slots, chunks 61 to 66.
enum TSystemTransition {
  stMapErase,
  stMapShow,
  stBattleStartErase,
  stBattleStartShow,
  stBattleEndErase,
  stBattleEndShow,
};

class TQorSystem : public TCatalogBaseItem {
public:
  TQorSystem() { TQorSystem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Copying is not writing: neither record's edit counter moves.
  void Assign(const TCatalogBaseItem& source) override;
  // Raises the edit counter by one, then writes.
  void SaveToStream(TMemoryStream& stream) override;

  // The hero id at a position of the starting party; 0 outside the party or the stored list.
  int32_t GetInitialPartyMember(int index) const;
  // The main-menu command code at a position; 0 outside the commands or the stored list.
  int32_t GetMenuCommand(int index) const;

  int32_t Chunk10;
  std::string BoatName, ShipName, AirshipName;
  int32_t BoatIndex, ShipIndex, AirshipIndex;
  std::string TitleName, GameOverName, SystemName, System2Name;
  int32_t PartyCount;
  TByteBuffer Party; // unsigned 16-bit hero ids, little-endian
  int32_t MenuCommandCount;
  TByteBuffer MenuCommands; // unsigned 16-bit command codes
  std::array<TQorMusic, 8> Musics;
  std::array<TQorSound, 12> Sounds;
  std::array<uint8_t, 6> Transitions;
  int32_t WallpaperMode; // 0 stretch, else tile
  int32_t FontChoice;
  int32_t Chunk81;
  uint8_t Chunk82;
  std::string BattleTestBackground;
  TQorTestPlayer TestParty;
  int32_t EditCounter;
  int32_t Chunk94, Chunk95, Chunk96;
  int32_t UsabilityByClass; // non-zero: item and equipment usability by job class
  int32_t Chunk98;
  int32_t FrameEnabled;
  std::string FrameName;
  uint8_t MirrorAnimations;

  // The frame picture is loaded and drawn over the field only for flag 1.
  bool HasFrameOverlay() const { return FrameEnabled == 1; }
};
