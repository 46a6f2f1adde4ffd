// The vehicles: the boat, the ship and the airship. While the player is aboard, a vehicle
// copies the player's position every frame; otherwise it stands where it was left and moves
// only by a forced move route. The airship also rises and lands, with its shadow beneath it.
#pragma once

#include "platform/SysUtils.h"
#include "state/QGD_Character.h"
#include "state/QGD_Party.h"

#include <cstdint>
#include <string>

class TQorgShip : public TQorgCharacter {
public:
  explicit TQorgShip(TVehicleKind kind);
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The map tree's start position of this kind, facing left.
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;
  bool IsOnScreen() override;
  bool CollidesWith(TQorgCharacter& other, bool tileFlag) override;
  bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  void UpdateAnimation() override;
  void DecideMovement() override;
  // Stores the override; the caller then calls RefreshSprite.
  void SetSprite(const std::string& fileName, int32_t index) override;
  void Draw() override;

  std::string GetSpriteName() const;
  int32_t GetSpriteIndex() const;
  void RefreshSprite();
  void FaceLeft();
  void MoveToParty(const TQorgParty& player);

  int32_t Kind; // TVehicleKind
  int32_t RiseCounter;
  int32_t LandCounter;
  std::string SpriteOverride;
  int32_t SpriteIndexOverride;

private:
  // A save may give the vehicle another kind; cleared, it is this one again.
  TVehicleKind OwnKind;
};

extern TLink<TQorgShip> QorgBoat;
extern TLink<TQorgShip> QorgShip;
extern TLink<TQorgShip> QorgAirship;

// The vehicle of a TVehicleKind 1..3 (raising when it is not installed); nullptr for any other
// kind, as the party on foot has none.
TQorgShip* VehicleOfKind(int32_t kind);
