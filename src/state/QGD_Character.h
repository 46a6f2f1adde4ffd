// Map characters: everything that stands and walks on a map. Position in tiles, a step in
// progress in units of 256 to a tile, timings in frames.
#pragma once

#include "data/Catalog.h"
#include "data/QD_MoveRoute.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

// 0 up, 1 right, 2 down, 3 left, 4 up-right, 5 down-right, 6 down-left, 7 up-left.
using TDirection = uint8_t;
// The side of a tile a one-tile step crosses: 0 down, 1 left, 2 right, 3 up, 4 no single side.
using TPassageDirection = int;
// 0 below the hero, 1 on the hero's level, 2 above the hero.
using TCharacterLayer = uint8_t;
using TCharacterAnimType = uint8_t;

inline constexpr int32_t NoSourceTile = 2147483647;

// The pause of frequency f (1..8), then for speed s (1..6) the walking, standing and spinning
// frames per pattern and the step units per frame walking and jumping, in blocks of six.
extern const std::array<int32_t, 38> MoveSpeedTable;
int32_t MovePause(int32_t frequency);
int32_t WalkFrames(int32_t speed);
int32_t StandFrames(int32_t speed);
int32_t SpinFrames(int32_t speed);
int32_t StepUnits(int32_t speed);
int32_t JumpUnits(int32_t speed);

class TQorgCharacter;
class TQorCharSetGraphic;
class TQorChipSetGraphic;

// The screen effects a sprite is drawn with (pixels for the shake).
struct TScreenLook {
  int ToneRed = 100, ToneGreen = 100, ToneBlue = 100, ToneSaturation = 100;
  int FlashRed = 0, FlashGreen = 0, FlashBlue = 0, FlashStrength = 0;
  int ShakeX = 0, ShakeY = 0;
};

// What a character asks of the map it stands on and of the game around it; the run-time map
// implements it.
class TCharacterWorld {
public:
  virtual ~TCharacterWorld() = default;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual bool IsLoopX() const = 0;
  virtual bool IsLoopY() const = 0;
  // 1/16 pixel.
  virtual int32_t GetCameraX() const = 0;
  virtual int32_t GetCameraY() const = 0;
  virtual bool IsPassable(int32_t x, int32_t y, TPassageDirection side, int32_t excludedId) = 0;
  // Map events, the player character, the vehicles on the player's map, in that order.
  virtual int GetCharacterCount() = 0;
  virtual TQorgCharacter* GetCharacter(int index) = 0;
  // The passage bits of upper-layer tile index (the tile 10000 + index) of the map's tileset.
  virtual uint8_t GetUpperTilePassage(int32_t index) = 0;
  // nullptr when there is none.
  virtual TQorgCharacter* GetPlayer() = 0;
  // The foreground interpreter is idle, or messages let events move.
  virtual bool EventsMayMove() = 0;
  virtual void SetSwitch(int32_t id, uint8_t value) = 0;
  // Every map event looks for its page again.
  virtual void RefreshEvents() = 0;
  virtual void PlaySound(const TQorMoveRouteItem& command) = 0;
  // The terrain id under a tile and the bush depth of a terrain.
  virtual int32_t GetTerrainID(int32_t x, int32_t y) = 0;
  virtual int32_t GetBushDepth(int32_t terrainId) = 0;
  // The loaded map's graphics; nullptr without them.
  virtual TQorChipSetGraphic* GetChipSetGraphic() = 0;
  virtual TQorCharSetGraphic* GetCharSetGraphic() = 0;
  // How many maps have been entered: a change under a character's update (a script it updated
  // carried the party off) means that its map was left.
  virtual uint64_t GetMapEntries() const = 0;

  // The first character of the order above that stands on (x, y) at position index of the order
  // or later; index is set to its position. nullptr when there is none. This one asks every
  // character from index on; a world that files its characters by tile answers from there.
  virtual TQorgCharacter* GetCharacterAt(int32_t x, int32_t y, int& index);

  bool IsValidPosition(int32_t x, int32_t y) const;
  int32_t WrapX(int32_t x) const;
  int32_t WrapY(int32_t y) const;
};

// The world of the map in play; set by whoever owns the run-time map.
extern TLink<TCharacterWorld> CharacterWorld;

// Notes the maps entered when it is made: Left tells whether another map has been entered since,
// so that an update which carried the party off ends what was being done on the map left.
class TMapWatch {
public:
  explicit TMapWatch(const TCharacterWorld& world) : World(world), Entries(world.GetMapEntries()) {}
  bool Left() const { return World.GetMapEntries() != Entries; }

private:
  const TCharacterWorld& World;
  uint64_t Entries;
};

// A tile column or row of a character, read as an int32_t. Whoever changes it, the character is
// told, so that an index of characters by tile follows every step, jump and placement.
class TTileCoord {
public:
  explicit TTileCoord(TQorgCharacter& owner) : Owner(owner) {}
  TTileCoord(const TTileCoord&) = delete;
  TTileCoord& operator=(const TTileCoord& other) { return *this = other.Value; }
  inline TTileCoord& operator=(int32_t value);
  operator int32_t() const { return Value; }
  // The value itself, for the record reader; whoever reads into it tells the change.
  int32_t* Data() { return &Value; }

private:
  TQorgCharacter& Owner;
  int32_t Value = 0;
};

class TQorgCharacter : public TCatalogItem {
public:
  explicit TQorgCharacter(int32_t id);
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  virtual bool IsOnScreen();
  // Whether this mover is blocked by other.
  virtual bool CollidesWith(TQorgCharacter& other, bool tileFlag);
  // fromX = NoSourceTile: only the landing tile counts (jumps).
  virtual bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  virtual void Move(TDirection direction);
  virtual void AdvanceStep(int32_t units);
  virtual void UpdateAnimation();
  virtual void DecideMovement() = 0;
  virtual void UpdateFacing();
  virtual void SetSprite(const std::string& fileName, int32_t index);
  virtual void SetPosition(int32_t mapId, int32_t x, int32_t y);
  virtual void Update();
  virtual void Draw();

  void StartFlash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames);
  void StartForcedRoute(const uint8_t* bytes, int32_t length, int32_t frequency, bool repeat,
                        bool skippable);
  void EndForcedRoute();
  void FaceTowards(int32_t x, int32_t y);
  void TurnLeft();
  void TurnRight();
  void TurnAround();
  void TurnRandom();
  void FaceRandom();
  void FaceParty();
  void FaceAwayFromParty();
  int32_t GetScreenX();
  int32_t GetScreenY();
  int32_t GetTerrainID();
  int32_t GetJumpHeight() const;
  int32_t GetBushDepth();
  bool IsOnSameTile(const TQorgCharacter& other) const;
  void Jump(int32_t x, int32_t y);
  void ExecuteMoveRoute(TQorMoveRoute& route, int32_t& index, bool forced);
  void SetHidden(bool value);
  TPassageDirection GetPassageDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // X or Y has changed.
  virtual void TileChanged() {}
  // How many times this character has been put somewhere (a script's placement, a transfer, the
  // vehicle it goes in placed, entering a map): a change under its step means that the step was
  // tested from where it no longer stands.
  uint64_t GetPlacements() const { return Placements; }

  uint8_t Active;
  int32_t MapId;
  TTileCoord X{*this};
  TTileCoord Y{*this};
  TDirection Direction;
  uint8_t Facing;
  int32_t Pattern;
  int32_t Transparency;
  int32_t StepProgress;
  int32_t Frequency;
  int32_t SavedFrequency = 2;
  TCharacterLayer Layer;
  uint8_t BlocksEvents;
  TCharacterAnimType AnimType;
  uint8_t FacingLocked;
  int32_t Speed;
  TQorMoveRoute ForcedRoute;
  uint8_t ForcedRouteActive;
  int32_t ForcedRouteIndex;
  uint8_t ForcedRouteDone;
  uint8_t Hidden;
  uint8_t RouteThrough;
  uint8_t AnimStopped;
  uint8_t Through;
  int32_t WaitCounter;
  int32_t AnimCounter;
  int32_t MoveWait;
  uint8_t Jumping;
  int32_t JumpFromX;
  int32_t JumpFromY;
  uint8_t Paused;
  uint8_t Flying;
  std::string SpriteName;
  int32_t SpriteIndex;
  uint8_t UpdatedThisFrame;
  int32_t FlashRed;
  int32_t FlashGreen;
  int32_t FlashBlue;
  double FlashStrength;
  int32_t FlashFrames;

private:
  bool StepStarted(TDirection direction);
  // The direction change of a step or turn command (codes 0-10, 12-22).
  void ApplyDirectionCode(int32_t code);
  // false: the call ends here whatever the index did.
  bool RunCommand(TQorMoveRoute& route, int32_t& index, const TQorMoveRouteItem& command);
  bool RunJump(TQorMoveRoute& route, int32_t& index);

  uint64_t Placements = 0;
};

// Made before a character's step is tested. The test may update other characters, whose scripts
// may carry the party off this map or put the stepper elsewhere; the step is then refused, and
// tested no further, from where the stepper no longer stands.
class TStepWatch {
public:
  explicit TStepWatch(const TQorgCharacter& stepper, const TCharacterWorld& world)
      : Stepper(stepper), Map(world), Placements(stepper.GetPlacements()) {}
  bool Overtaken() const { return Map.Left() || Stepper.GetPlacements() != Placements; }

private:
  const TQorgCharacter& Stepper;
  TMapWatch Map;
  uint64_t Placements;
};

TTileCoord& TTileCoord::operator=(int32_t value) {
  if (value != Value) {
    Value = value;
    Owner.TileChanged();
  }
  return *this;
}
