/*
 * Lets the boat, the ship and the airship act as map characters with their own rules for sprites,
 * passage and drawing. The sprite comes from a stored override or else from the database, and
 * RefreshSprite copies the result into the fields that Draw uses, so it must follow a change of
 * either. MoveToParty ties a vehicle to the party's position, while DecideMovement otherwise runs
 * nothing but a forced route. The rise and landing counters are read here only to place the
 * airship and its shadow.
 */
#include "state/QGD_Ship.h"

#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_MapTree.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_System.h"
#include "media/VistrelDraw.h"
#include "state/QGD_Map.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"

TLink<TQorgShip> QorgBoat("QorgBoat");
TLink<TQorgShip> QorgShip("QorgShip");
TLink<TQorgShip> QorgAirship("QorgAirship");

TQorgShip* VehicleOfKind(int32_t kind) {
  switch (kind) {
  case vhBoat:
    return &QorgBoat.Get();
  case vhShip:
    return &QorgShip.Get();
  case vhAirship:
    return &QorgAirship.Get();
  default:
    return nullptr;
  }
}

namespace {

const TQorSystem& Db() {
  return *DBSystem;
}

} // namespace

// Clear reads the map tree and the database, so both must be there before a vehicle is made. Its
// class is named because a virtual call from a constructor goes no further than this class anyway.
TQorgShip::TQorgShip(TVehicleKind kind) : TQorgCharacter(0), Kind(kind), OwnKind(kind) {
  TQorgShip::Clear();
}

// The chunk numbers identify fields in saved data, so changing one breaks existing saves. Numbers
// not listed here belong to the base character. OwnKind is left out on purpose of the record and
// keeps the constructor's value.
void TQorgShip::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 101:
    d.InitInteger(&Kind, 0, "Kind");
    break;
  case 106:
    d.InitInteger(&RiseCounter, 0, "RiseCounter");
    break;
  case 107:
    d.InitInteger(&LandCounter, 0, "LandCounter");
    break;
  case 111:
    d.InitString(&SpriteOverride, true, "SpriteOverride");
    break;
  case 112:
    d.InitInteger(&SpriteIndexOverride, 0, "SpriteIndexOverride");
    break;
  default:
    TQorgCharacter::DescribeField(chunkId, d, reading);
    break;
  }
}

void TQorgShip::Clear() {
  TQorgCharacter::Clear();
  // Restored first, since the start position, the speed and the sprite below are all chosen by
  // Kind.
  Kind = OwnKind;
  const TQorMapStartPosition& start = MapTree->StartPosition;
  MapId = start.GetMapID(Kind);
  X = start.GetX(Kind);
  Y = start.GetY(Kind);
  Speed = Kind == vhAirship ? 5 : 4;
  FaceLeft();
  RiseCounter = LandCounter = 0;
  SpriteOverride.clear();
  SpriteIndexOverride = 0;
  RefreshSprite();
}

void TQorgShip::LoadFromStream(TMemoryStream& stream) {
  TQorgCharacter::LoadFromStream(stream);
  // The record may bring another override or kind, so the sprite is worked out again from them.
  RefreshSprite();
}

std::string TQorgShip::GetSpriteName() const {
  // A non-empty override name is the sign that an override exists; the index alone never is.
  if (!SpriteOverride.empty()) return SpriteOverride;
  switch (Kind) {
  case vhBoat:
    return Db().BoatName;
  case vhShip:
    return Db().ShipName;
  case vhAirship:
    return Db().AirshipName;
  default:
    return std::string();
  }
}

int32_t TQorgShip::GetSpriteIndex() const {
  // Tests the name and not the index, because 0 is a valid index for an override.
  if (!SpriteOverride.empty()) return SpriteIndexOverride;
  switch (Kind) {
  case vhBoat:
    return Db().BoatIndex;
  case vhShip:
    return Db().ShipIndex;
  case vhAirship:
    return Db().AirshipIndex;
  default:
    return 0;
  }
}

void TQorgShip::SetSprite(const std::string& fileName, int32_t index) {
  // Cleared before the comparison, so that GetSpriteName and GetSpriteIndex answer with the
  // database's values and not with the previous override.
  SpriteOverride.clear();
  SpriteIndexOverride = 0;
  // The database's own file and index are no override.
  if (fileName == GetSpriteName() && index == GetSpriteIndex()) return;
  SpriteOverride = fileName;
  SpriteIndexOverride = index;
}

void TQorgShip::RefreshSprite() {
  SpriteName = GetSpriteName();
  SpriteIndex = GetSpriteIndex();
  // Made before the first map, a vehicle finds its sheet when it is first drawn.
  if (SpriteName.empty() || CharacterWorld.IfInstalled() == nullptr) return;
  if (TQorCharSetGraphic* cache = CharacterWorld->GetCharSetGraphic()) cache->Acquire(SpriteName);
}

void TQorgShip::FaceLeft() {
  // 3 is left in the order up, right, down, left. Both the direction of movement and the one shown
  // are set.
  Direction = 3;
  Facing = 3;
}

// Carries the vehicle along with the party, copying the progress within a step too, so that the
// two glide together between tiles.
void TQorgShip::MoveToParty(const TQorgParty& player) {
  // Marks the vehicle as already dealt with in this frame, since its position now comes from the
  // party.
  UpdatedThisFrame = 1;
  MapId = player.MapId;
  X = player.X;
  Y = player.Y;
  Direction = player.Direction;
  Facing = player.Facing;
  StepProgress = player.StepProgress;
  UpdateAnimation();
  // A route still running would compete with the party for the vehicle's position.
  EndForcedRoute();
}

bool TQorgShip::IsOnScreen() {
  // The vehicle exists whichever map is shown, so its coordinates mean something on screen only
  // when it is on the party's map.
  if (MapId != QorgParty->MapId) return false;
  return TQorgCharacter::IsOnScreen();
}

bool TQorgShip::CollidesWith(TQorgCharacter& other, bool tileFlag) {
  // Compared by address: the party itself never blocks a vehicle, whatever the base rules say.
  if (&other == &*QorgParty) return false;
  return TQorgCharacter::CollidesWith(other, tileFlag);
}

// Tests run from map edge to characters, terrain and finally tiles. The starting tile plays no
// part, hence the unnamed parameters.
bool TQorgShip::CanMove(int32_t, int32_t, int32_t toX, int32_t toY) {
  TQorgMap& map = *QorgMap;
  if (!map.IsValidPosition(toX, toY)) return false;
  // Through lifts the character, terrain and tile tests but not the map's bounds.
  if (Through) return true;
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  if (Kind != vhAirship) {
    // As for any character: an update that carried the party off to another map, or put this
    // vehicle elsewhere, ends the test.
    const TStepWatch watch(*this, map);
    for (int i = 0; i < map.GetCharacterCount(); ++i) {
      TQorgCharacter* other = map.GetCharacter(i);
      if (other == nullptr || other == this || other->X != toX || other->Y != toY) continue;
      // The other character takes its turn first, as it may be about to leave the tile. Its
      // position is therefore compared again before it can block the way.
      other->Update();
      if (watch.Overtaken()) return false;
      if (other->X == toX && other->Y == toY && CollidesWith(*other, false)) return false;
    }
  }
  const TQorGroundItem* terrain = DBGround->FindItem(map.GetTerrainID(toX, toY));
  if (terrain == nullptr) return false;
  const uint8_t allowed = Kind == vhBoat   ? terrain->BoatPassable
                          : Kind == vhShip ? terrain->ShipPassable
                                           : terrain->AirshipPassable;
  if (!allowed) return false;
  if (Kind == vhAirship) return true;
  const TQorChipSetItem* tiles = map.ChipSetInUse;
  if (tiles == nullptr) return false;
  int32_t upper = map.GetUpperTile(toX, toY);
  const int32_t eventTile = map.GetEventTileAt(toX, toY, 0);
  // An event's tile takes the place of the map's only when it lacks PassAbove, and then the test
  // below refuses the move. An event tile with the flag leaves the decision to the map's own upper
  // tile.
  if (eventTile > 0 && (tiles->GetUpperPassability(eventTile) & PassAbove) == 0) upper = eventTile;
  return upper >= 0 && (tiles->GetUpperPassability(upper) & PassAbove) != 0;
}

void TQorgShip::UpdateAnimation() {
  // A landed airship holds still on pattern 1.
  if (Kind == vhAirship && !Flying) {
    Pattern = 1;
    AnimCounter = 0;
    return;
  }
  ++AnimCounter;
  // The pattern advances on the 12th update while WaitCounter is 0 and on the 16th while it is
  // above 0.
  if ((WaitCounter == 0 && AnimCounter > 11) || (WaitCounter > 0 && AnimCounter > 15)) {
    Pattern = (Pattern + 1) % 4;
    AnimCounter = 0;
  }
  // Comes last, so that a jump overrides whatever pattern was just chosen.
  if (Jumping) {
    Pattern = 1;
    AnimCounter = 0;
  }
}

void TQorgShip::DecideMovement() {
  ExecuteMoveRoute(ForcedRoute, ForcedRouteIndex, true);
}

void TQorgShip::Draw() {
  if (!Flying) {
    TQorgCharacter::Draw();
    return;
  }
  if (!Active) return;
  TVistrelBoard& board = *GameDisplay->Board();
  const int x = GetScreenX();
  const int y = GetScreenY() - GetJumpHeight();
  // Runs from 0 on the ground to 256 at full height. RiseCounter falls while the airship climbs:
  // at 64 the value is 192, which lifts the sprite by 192 / 16 = 12 pixels. During a landing
  // LandCounter is the height itself.
  const int shadow = LandCounter == 0 ? 256 - RiseCounter : LandCounter;
  // The shadow falls whether or not the airship has a sprite.
  QorgSystem->SystemGraphic->DrawShadow(x - 8, y - 16, shadow);
  TCharacterWorld& world = *CharacterWorld;
  TQorCharSetGraphic* cache = world.GetCharSetGraphic();
  if (cache == nullptr || SpriteName.empty()) return;
  const int sheetIndex = cache->Acquire(SpriteName);
  TVistrelSheet* sheet = cache->GetSheet(sheetIndex);
  if (sheet == nullptr) return;
  const TScreenLook look = QorgScreen->GetLook();
  // The sheet comes from a cache, so its colours are set again for this drawing: no flash of its
  // own, then the screen's tone and flash.
  sheet->ColorControl1.SetFlash(0, 0, 0, 0, true);
  sheet->ColorControl2.SetToneAndFlash(look.ToneRed, look.ToneGreen, look.ToneBlue,
                                       look.ToneSaturation, look.FlashRed, look.FlashGreen,
                                       look.FlashBlue, look.FlashStrength, true);
  cache->TransparencyLevel = Transparency;
  cache->DrawCharacter(board, x, y - shadow / 16, sheetIndex, SpriteIndex, Facing, Pattern, 0);
}
