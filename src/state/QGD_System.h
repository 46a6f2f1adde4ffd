// The run-time system state of a game in progress: the current scene, play time, switches and
// variables, message options and face, the current and remembered music, the game's overrides of
// the database's system graphic, music, sounds and transitions, and the permissions.
#pragma once

#include "data/Catalog.h"
#include "data/QD_System.h"
#include "data/RuntimeData.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQorSystemGraphic;

// Loads the 48x48 cell (column index mod 4, row index div 4) of a face file into the sheet, or
// clears the sheet when the name is empty; a missing or unreadable file raises.
void LoadFaceCell(TVistrelSheet& sheet, const std::string& faceName, int32_t faceIndex);

// The twelve music slots, in the order of their save chunks 71 to 82.
enum TMusicSlot : int {
  msTitle,
  msBattle,
  msVictory,
  msInn,
  msCurrent, // what PlayMusic last played
  msBeforeBoarding,
  msBeforeBattle,
  msMemorized,
  msBoat,
  msShip,
  msAirship,
  msGameOver,
};

// Switch and variable numbers above this are ignored when written and read 0, so no script or
// file can make the stores grow without bound.
inline constexpr int32_t MaxStoredId = 100000;

// A transition slot that follows the database.
inline constexpr uint8_t TransitionFromDatabase = 255;

class TQorgSystem : public TCatalogBaseItem {
public:
  // The database (DBSystem) must exist: the new-game state loads its system graphic.
  TQorgSystem();
  ~TQorgSystem() override;

  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The new-game state; reloads the system graphic, locks the menu sounds and loads the face.
  void Clear() override;
  // Reloads the system graphic and the face from what was read.
  void LoadFromStream(TMemoryStream& stream) override;

  // --- System graphic ---
  std::string GetSystemGraphicName() const;
  std::string GetSystem2Name() const;
  int32_t GetWallpaperMode() const;
  int32_t GetFontChoice() const;
  // Stores an override only when something differs from the database, then reloads.
  void SetSystemGraphic(const std::string& name, int32_t wallpaper, int32_t font);

  // --- Switches and variables, numbered from 1 ---
  void SetSwitchCount(int32_t n);
  uint8_t GetSwitch(int32_t n) const;
  void SetSwitch(int32_t n, uint8_t value);
  void SetVariableCount(int32_t n);
  int32_t GetVariable(int32_t n) const;
  void SetVariable(int32_t n, int32_t value);
  // Changes of switches and variables are counted and the latest ones kept, so that what
  // depends on a few ids can tell which changed since it last looked, without looking at the
  // rest. A write that leaves the value as it was is no change.
  uint64_t GetStoreChangeCount() const { return StoreChangeCount; }
  // changed (isSwitch, id) for each change after the first since changes, oldest first; false,
  // calling nothing, when those changes are no longer all kept, or the stores were read or
  // cleared whole since: then any id may have changed.
  bool ForEachStoreChangeSince(uint64_t since,
                               const std::function<void(bool isSwitch, int32_t id)>& changed) const;

  // --- Music and sound ---
  // Empty when there is no such file.
  static std::string FindMusicFile(const std::string& name);
  static std::string FindSoundFile(const std::string& name);
  // The same music again only takes the new volume, tempo and balance, unless forced or the
  // music was stopped.
  void PlayMusic(const TQorMusic& music, bool force);
  void FadeOutMusic(int ms);
  void StopMusic();
  void PlaySound(const TQorSound& sound);
  // Keeps the cursor, decision, cancel and buzzer sounds loaded in the audio cache.
  void CacheMenuSounds();

  // Each getter answers the override when its name is set, else the database's record.
  const TQorMusic& GetTitleMusic() const { return GetMusic(msTitle); }
  const TQorMusic& GetBattleMusic() const { return GetMusic(msBattle); }
  const TQorMusic& GetVictoryMusic() const { return GetMusic(msVictory); }
  const TQorMusic& GetInnMusic() const { return GetMusic(msInn); }
  const TQorMusic& GetBoatMusic() const { return GetMusic(msBoat); }
  const TQorMusic& GetShipMusic() const { return GetMusic(msShip); }
  const TQorMusic& GetAirshipMusic() const { return GetMusic(msAirship); }
  const TQorMusic& GetGameOverMusic() const { return GetMusic(msGameOver); }
  // Each setter stores an override only when the record differs from the database's.
  void SetBattleMusic(const TQorMusic& music) { SetMusic(msBattle, music); }
  void SetVictoryMusic(const TQorMusic& music) { SetMusic(msVictory, music); }
  void SetInnMusic(const TQorMusic& music) { SetMusic(msInn, music); }
  void SetBoatMusic(const TQorMusic& music) { SetMusic(msBoat, music); }
  void SetShipMusic(const TQorMusic& music) { SetMusic(msShip, music); }
  void SetAirshipMusic(const TQorMusic& music) { SetMusic(msAirship, music); }
  void SetGameOverMusic(const TQorMusic& music) { SetMusic(msGameOver, music); }

  const TQorSound& GetCursorSound() const { return GetSound(ssCursor); }
  const TQorSound& GetDecisionSound() const { return GetSound(ssDecision); }
  const TQorSound& GetCancelSound() const { return GetSound(ssCancel); }
  const TQorSound& GetBuzzerSound() const { return GetSound(ssBuzzer); }
  const TQorSound& GetBattleStartSound() const { return GetSound(ssBattleStart); }
  const TQorSound& GetEscapeSound() const { return GetSound(ssEscape); }
  const TQorSound& GetMonsterAttackSound() const { return GetSound(ssMonsterAttack); }
  const TQorSound& GetMonsterDamageSound() const { return GetSound(ssMonsterDamaged); }
  const TQorSound& GetHeroDamageSound() const { return GetSound(ssHeroDamaged); }
  const TQorSound& GetEvasionSound() const { return GetSound(ssEvasion); }
  const TQorSound& GetMonsterDefeatedSound() const { return GetSound(ssMonsterDefeated); }
  const TQorSound& GetItemUseSound() const { return GetSound(ssItemUse); }
  void SetCursorSound(const TQorSound& sound) { SetSound(ssCursor, sound); }
  void SetDecisionSound(const TQorSound& sound) { SetSound(ssDecision, sound); }
  void SetCancelSound(const TQorSound& sound) { SetSound(ssCancel, sound); }
  void SetBuzzerSound(const TQorSound& sound) { SetSound(ssBuzzer, sound); }
  void SetBattleStartSound(const TQorSound& sound) { SetSound(ssBattleStart, sound); }
  void SetEscapeSound(const TQorSound& sound) { SetSound(ssEscape, sound); }
  void SetMonsterAttackSound(const TQorSound& sound) { SetSound(ssMonsterAttack, sound); }
  void SetMonsterDamageSound(const TQorSound& sound) { SetSound(ssMonsterDamaged, sound); }
  void SetHeroDamageSound(const TQorSound& sound) { SetSound(ssHeroDamaged, sound); }
  void SetEvasionSound(const TQorSound& sound) { SetSound(ssEvasion, sound); }
  void SetMonsterDefeatedSound(const TQorSound& sound) { SetSound(ssMonsterDefeated, sound); }
  void SetItemUseSound(const TQorSound& sound) { SetSound(ssItemUse, sound); }

  // Transitions: the stored byte unless it is 255, else the database's.
  uint8_t GetTransferEraseTransition() const { return GetTransition(stMapErase); }
  uint8_t GetTransferShowTransition() const { return GetTransition(stMapShow); }
  uint8_t GetBattleStartEraseTransition() const { return GetTransition(stBattleStartErase); }
  uint8_t GetBattleStartShowTransition() const { return GetTransition(stBattleStartShow); }
  uint8_t GetBattleEndEraseTransition() const { return GetTransition(stBattleEndErase); }
  uint8_t GetBattleEndShowTransition() const { return GetTransition(stBattleEndShow); }
  void SetTransferEraseTransition(uint8_t value) { SetTransition(stMapErase, value); }
  void SetTransferShowTransition(uint8_t value) { SetTransition(stMapShow, value); }
  void SetBattleStartEraseTransition(uint8_t value) { SetTransition(stBattleStartErase, value); }
  void SetBattleStartShowTransition(uint8_t value) { SetTransition(stBattleStartShow, value); }
  void SetBattleEndEraseTransition(uint8_t value) { SetTransition(stBattleEndErase, value); }
  void SetBattleEndShowTransition(uint8_t value) { SetTransition(stBattleEndShow, value); }

  // --- Face ---
  // Loads the face cell into FaceSheet (a missing or unreadable file raises), or clears the
  // sheet when there is no face.
  void LoadFace();
  bool IsFaceShown() const { return !FaceName.empty() && MessageActive != 0; }

  TSceneCode Scene;
  int32_t FrameCount;
  std::string SystemGraphicName; // empty: the database's
  int32_t WallpaperMode;         // used only while SystemGraphicName is set
  int32_t FontChoice;            // used only while SystemGraphicName is set
  std::unique_ptr<TQorSystemGraphic> SystemGraphic;
  int32_t SwitchCount;
  TByteBuffer Switches; // SwitchCount bytes, 0 off, 1 on
  int32_t VariableCount;
  TByteBuffer Variables; // VariableCount int32 values, little-endian
  int32_t MessageTransparent;
  int32_t MessagePosition; // 0 top, 1 middle, 2 bottom
  uint8_t MessageAutoPosition;
  uint8_t MessageEventsMove;
  std::string FaceName;
  int32_t FaceIndex; // cell: column index mod 4, row index div 4
  int32_t FacePosition;
  uint8_t FaceMirror;
  TVistrelSheet FaceSheet;
  uint8_t MessageActive;
  uint8_t MusicStopped;
  std::array<TQorMusic, 12> Music;  // by TMusicSlot
  std::array<TQorSound, 12> Sounds; // by TSystemSound
  std::array<uint8_t, 6> Transitions;
  uint8_t TeleportAllowed;
  uint8_t EscapeAllowed;
  uint8_t SaveAllowed;
  uint8_t MenuAllowed;
  std::string BattleBackground;
  int32_t SaveCount;
  int32_t LastSaveSlot;
  uint8_t WaitMode;

private:
  const TQorMusic& GetMusic(TMusicSlot slot) const;
  void SetMusic(TMusicSlot slot, const TQorMusic& music);
  const TQorSound& GetSound(TSystemSound slot) const;
  void SetSound(TSystemSound slot, const TQorSound& sound);
  uint8_t GetTransition(TSystemTransition slot) const;
  void SetTransition(TSystemTransition slot, uint8_t value);
  void ReloadSystemGraphic();
  // After a read: counts within the store's limits and the blocks exactly their size.
  void FitStores();
  void NoteStoreChange(bool isSwitch, int32_t id);
  // The stores changed other than id by id: the changes kept so far tell no more.
  void ForgetStoreChanges();

  uint64_t StoreChangeCount = 0;
  // The latest changes, the last one made last: a switch by its id, a variable by its id
  // negated (stored ids run from 1 to MaxStoredId).
  std::vector<int32_t> StoreChanges;
};

// The one system state of the run, created by the save data.
extern TLink<TQorgSystem> QorgSystem;
