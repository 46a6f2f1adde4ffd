// The party as a group: the members and their order, the inventory, the money, two countdown
// timers, the battle and step counters and the members' face pictures.
#pragma once

#include "data/Catalog.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

class TQorgPlayerItem;

inline constexpr int MaxPartyMembers = 4;
inline constexpr int MaxItemCount = 99;
inline constexpr int32_t MaxGold = 999999;
inline constexpr int32_t MaxTimerFrames = 359999;

class TQorgPartyInfo : public TCatalogBaseItem {
public:
  TQorgPartyInfo();

  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The new-game party: the database's starting members, nothing else.
  void Clear() override;
  // Also loads the faces and shows the loaded leader.
  void LoadFromStream(TMemoryStream& stream) override;

  // --- Members, index 0 the leader ---
  int32_t GetMemberId(int index) const;
  // nullptr outside the members.
  TQorgPlayerItem* GetMember(int index) const;
  bool IsMember(int32_t heroId) const;
  void AddMember(int32_t heroId);
  void RemoveMember(int32_t heroId);
  void LoadFace(int index);
  TVistrelSheet& GetFaceSheet(int index) { return FaceSheets[static_cast<size_t>(index & 3)]; }
  // On the frame board.
  void DrawFace(int index, int x, int y);

  // --- Inventory, ids ascending ---
  int32_t GetItemId(int index) const;
  int32_t GetItemCount(int index) const;
  int32_t GetItemUses(int index) const;
  int32_t GetOwnedCount(int32_t itemId) const;
  int32_t GetEquippedCount(int32_t itemId) const;
  bool HasItem(int32_t itemId) const;
  void AddItems(int32_t itemId, int32_t n);
  void RemoveItems(int32_t itemId, int32_t n);
  // After a successful use: counts the use and takes a piece when its uses are spent.
  void UseItem(int32_t itemId);
  // Whether the item can be used now, in the current scene.
  bool CanUseItem(int32_t itemId) const;

  // --- Money ---
  void AddGold(int32_t n);
  void PayGold(int32_t n);

  // --- Timers: 0 timer 1, any other value timer 2 ---
  void SetTimer(int timer, int32_t seconds);
  void StartTimer(int timer, bool visible, bool inBattle);
  void StopTimer(int timer);
  int32_t GetTimer1Seconds() const { return Timer1Frames / 60; }
  int32_t GetTimer2Seconds() const { return Timer2Frames / 60; }
  // One frame of both running timers.
  void UpdateTimers();

  // --- Counters and averages ---
  void IncBattleCount() { ++BattleCount; }
  void IncVictoryCount() { ++VictoryCount; }
  void IncDefeatCount() { ++DefeatCount; }
  void IncEscapeCount() { ++EscapeCount; }
  void IncStepCount() { ++StepCount; }
  void ResetTurnCount() { TurnCount = 0; }
  void IncTurnCount() { ++TurnCount; }
  bool IsTurnMatching(int32_t interval, int32_t start) const;
  int32_t GetAverageAgility() const;
  int32_t GetAverageLevel() const;
  // 0 fresh .. 100 exhausted; 0 for an empty party.
  int32_t GetFatigue() const;

  int32_t MemberCount;
  TByteBuffer MemberIds; // uint16 little-endian each
  int32_t InventoryCount;
  TByteBuffer InventoryIds; // uint16 little-endian each
  TByteBuffer InventoryCounts;
  TByteBuffer InventoryUses;
  int32_t Gold;
  std::array<TVistrelSheet, MaxPartyMembers> FaceSheets;
  int32_t Timer1Frames;
  uint8_t Timer1Running, Timer1Visible, Timer1InBattle;
  int32_t BattleCount, VictoryCount, DefeatCount, EscapeCount;
  int32_t TurnCount;
  int32_t StepCount;
  int32_t Timer2Frames;
  uint8_t Timer2Running, Timer2Visible, Timer2InBattle;

private:
  // The index of the first entry whose id is not below the item's (InventoryCount: none).
  int FirstEntryFrom(int32_t itemId) const;
  // The entry of the item, or -1.
  int FindEntry(int32_t itemId) const;
  void DeleteEntry(int index);
  void SetMemberId(int index, int32_t heroId);
  // After a read: the arrays their counts' size and every entry within the party's limits.
  void FitRead();
  template <class F> int32_t MemberAverage(F value) const;
  bool MayUseInMenu(int32_t itemId) const;
};

// The one party of the run, created by the save data.
extern TLink<TQorgPartyInfo> QorgPartyInfo;
