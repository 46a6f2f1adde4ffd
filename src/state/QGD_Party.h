// The player character: the map character that stands for the whole party. It reads the
// direction keys, starts events by touch and by the decision key, counts steps toward random
// encounters, boards and leaves the vehicles, moves and pans the camera, and performs the
// transfer to another map.
#pragma once

#include "platform/SysUtils.h"
#include "state/QGD_Character.h"

#include <cstdint>

// Which vehicle the player is in.
enum TVehicleKind : int32_t {
  vhNone = 0,
  vhBoat = 1,
  vhShip = 2,
  vhAirship = 3,
};

// How event commands name the characters.
enum TCharacterCode : int32_t {
  ccPlayer = 10001,
  ccBoat = 10002,
  ccShip = 10003,
  ccAirship = 10004,
  ccThisEvent = 10005,
};

// The view offsets that put the player's tile at column 9 and row 7 of the screen (1/16 px).
inline constexpr int32_t DefaultPanX = 2304;
inline constexpr int32_t DefaultPanY = 1792;

class TQorgEventItem;

class TQorgParty : public TQorgCharacter {
public:
  TQorgParty();
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Rebuilds the saved map and its events before the map state is read.
  void LoadFromStream(TMemoryStream& stream) override;
  // Stores the map file's and the database's edit counters first.
  void SaveToStream(TMemoryStream& stream) override;
  bool CollidesWith(TQorgCharacter& other, bool tileFlag) override;
  bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  void Move(TDirection direction) override;
  void AdvanceStep(int32_t units) override;
  void DecideMovement() override;
  void SetSprite(const std::string& fileName, int32_t index) override;
  // The transfer.
  void SetPosition(int32_t mapId, int32_t x, int32_t y) override;
  void Update() override;
  void Draw() override;

  void ResetPose();
  void RefreshSprite();
  bool TriggerEventsHere(int32_t trigger, bool byKey);
  bool TriggerEventsAhead(int32_t trigger, bool byKey);
  bool BoardOrLeaveVehicle();
  void LeaveVehicle();
  bool CanLandAirship();
  bool UpdateAirship();
  void CheckEncounter();
  void StartEncounterBattle();
  void StartPan(int32_t direction, int32_t tiles, int32_t speed);
  void ResetPan(int32_t speed);
  int32_t GetPanFrames() const;
  void SetPanOffsetX(int32_t value);
  void SetPanOffsetY(int32_t value);

  uint8_t Boarding;
  uint8_t Aboard;
  int32_t VehicleKind; // TVehicleKind
  uint8_t Leaving;
  int32_t SavedSpeed;
  uint8_t MenuRequested;
  uint8_t CameraFollows;
  int32_t PanX;
  int32_t PanY;
  int32_t PanTargetX;
  int32_t PanTargetY;
  int32_t PanSpeed;
  int32_t EncounterCounter;
  uint8_t EncounterPending;
  int32_t SavedMapCounter;
  int32_t SavedDatabaseCounter;

private:
  // Music, permissions and battle background handed down by the map tree.
  void ApplyInheritedSettings();
  void UpdatePan();
  void StartFromPlayer(TQorgEventItem& event, bool byKey);
  bool InAirship() const;
  // An active event with a page on the tile: on the hero's layer, or on any layer.
  bool IsEventBlockingTile(int32_t x, int32_t y, bool anyLayer) const;
};

extern TLink<TQorgParty> QorgParty;
