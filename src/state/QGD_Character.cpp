/*
 * Moves, animates and draws the characters of a tile map, asking the map in play for size,
 * passability and neighbours through CharacterWorld. An Update lets DecideMovement act first, then
 * advances the flash, the step or the wait, and last the animation. A step or jump puts X and Y on
 * the target tile at once and sets StepProgress to 256; counting that down only moves the drawn
 * position. Route commands run until one steps, waits or is refused. Testing a step can update
 * other characters and so run their scripts, which is why a TStepWatch is made before the test and
 * asked after it.
 */
#include "state/QGD_Character.h"

#include "data/HelperUtils.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "media/VistrelDraw.h"
#include "media/VistrelSheet.h"
#include "platform/Random.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"

#include <cmath>
#include <cstdlib>

// The accessors below reach into this by fixed offsets (0, 8, 14, 20, 26, 32), so a value added to
// one block shifts all the blocks after it.
const std::array<int32_t, 38> MoveSpeedTable = {
    256, 128, 64, 32, 16, 8,   4, 0, // pause
    12,  10,  8,  6,  5,  4,         // walking frames
    16,  12,  10, 8,  7,  6,         // standing frames
    24,  16,  12, 8,  6,  4,         // spin frames
    4,   8,   16, 32, 64, 128,       // walking units
    8,   12,  16, 24, 32, 64,        // jumping units
};

// Out-of-range frequencies are clamped: 0 gives 256 frames like 1, and 9 gives 0 like 8, which
// means no pause at all.
int32_t MovePause(int32_t f) {
  return MoveSpeedTable[Clamp(f, 1, 8) - 1];
}
// Speed counts from 1, so the offset is one less than the block's start: speed 1 reads entry 8,
// which is 12 frames, and speed 6 reads entry 13, which is 4.
int32_t WalkFrames(int32_t s) {
  return MoveSpeedTable[7 + Clamp(s, 1, 6)];
}
int32_t StandFrames(int32_t s) {
  return MoveSpeedTable[13 + Clamp(s, 1, 6)];
}
int32_t SpinFrames(int32_t s) {
  return MoveSpeedTable[19 + Clamp(s, 1, 6)];
}
int32_t StepUnits(int32_t s) {
  return MoveSpeedTable[25 + Clamp(s, 1, 6)];
}
// Not every value divides 256: at speed 2 a jump loses 12 units a frame and overshoots on the
// 22nd, which AdvanceStep cuts back to 0.
int32_t JumpUnits(int32_t s) {
  return MoveSpeedTable[31 + Clamp(s, 1, 6)];
}

TLink<TCharacterWorld> CharacterWorld("CharacterWorld");

namespace {

// Indexed by TDirection, with y growing downward: direction 4 is (1, -1), up-right. An index above
// 7 must be kept out by the caller.
constexpr int DX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr int DY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

// CharacterWorld must be set before anything that comes through here; constructing or clearing a
// character does not.
TCharacterWorld& World() {
  return *CharacterWorld;
}

// The remainder of a negative number is negative in C++, so it is lifted by one size: -1 on a
// width of 20 becomes 19. A size of 0 or less leaves v alone and avoids dividing by zero.
int32_t WrapInto(int32_t v, int32_t size) {
  if (size <= 0) return v;
  v %= size;
  return v < 0 ? v + size : v;
}

} // namespace

// A looping axis accepts any coordinate, even one outside the map, so callers still have to wrap
// it before comparing or storing.
bool TCharacterWorld::IsValidPosition(int32_t x, int32_t y) const {
  return (IsLoopX() || (x >= 0 && x < GetWidth())) && (IsLoopY() || (y >= 0 && y < GetHeight()));
}

// Compares raw coordinates, so x and y must already be wrapped. To go on after a hit the caller
// raises index by one; otherwise it gets the same character again.
TQorgCharacter* TCharacterWorld::GetCharacterAt(int32_t x, int32_t y, int& index) {
  for (; index < GetCharacterCount(); ++index) {
    TQorgCharacter* c = GetCharacter(index);
    if (c != nullptr && c->X == x && c->Y == y) return c;
  }
  return nullptr;
}

int32_t TCharacterWorld::WrapX(int32_t x) const {
  return IsLoopX() ? WrapInto(x, GetWidth()) : x;
}

int32_t TCharacterWorld::WrapY(int32_t y) const {
  return IsLoopY() ? WrapInto(y, GetHeight()) : y;
}

// Most fields have no initializer in the class and get their first values from Clear. A virtual
// call made here would not reach a derived override, and the qualified name says so.
TQorgCharacter::TQorgCharacter(int32_t id) : TCatalogItem(id) {
  TQorgCharacter::Clear();
}

// Ties each chunk id to one field's storage, type and name. An id not listed leaves d untouched.
// Ids have to stay with their fields, or stored records would be read into the wrong ones.
void TQorgCharacter::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitBoolean(&Active, 1, "Active");
    break;
  case 2:
    d.InitInteger(&MapId, 2147483647, "MapId");
    break;
  case 3:
    // Data() gives the raw integer, so a value read into it bypasses the assignment operator and
    // TileChanged is not called.
    d.InitInteger(X.Data(), 2147483647, "X");
    break;
  case 4:
    d.InitInteger(Y.Data(), 2147483647, "Y");
    break;
  case 5:
    d.InitData(vkBytes, &Direction, 1, "Direction");
    break;
  case 6:
    d.InitData(vkBytes, &Facing, 1, "Facing");
    break;
  case 7:
    d.InitInteger(&Pattern, 1, "Pattern");
    break;
  case 8:
    d.InitInteger(&Transparency, 0, "Transparency");
    break;
  case 9:
    d.InitInteger(&StepProgress, 0, "StepProgress");
    break;
  case 10:
    d.InitInteger(&Frequency, 2, "Frequency");
    break;
  case 11:
    d.InitData(vkBytes, &Layer, 1, "Layer");
    break;
  case 12:
    d.InitBoolean(&BlocksEvents, 0, "BlocksEvents");
    break;
  case 13:
    d.InitData(vkBytes, &AnimType, 1, "AnimType");
    break;
  case 14:
    d.InitBoolean(&FacingLocked, 0, "FacingLocked");
    break;
  case 15:
    d.InitInteger(&Speed, 2147483647, "Speed");
    break;
  case 16:
    d.InitData(&ForcedRoute, "ForcedRoute");
    break;
  case 17:
    d.InitBoolean(&ForcedRouteActive, 0, "ForcedRouteActive");
    break;
  case 18:
    d.InitInteger(&ForcedRouteIndex, 0, "ForcedRouteIndex");
    break;
  case 19:
    d.InitBoolean(&ForcedRouteDone, 0, "ForcedRouteDone");
    break;
  case 20:
    d.InitBoolean(&Hidden, 0, "Hidden");
    break;
  case 21:
    d.InitBoolean(&RouteThrough, 0, "RouteThrough");
    break;
  case 22:
    d.InitBoolean(&AnimStopped, 0, "AnimStopped");
    break;
  case 23:
    d.InitBoolean(&Through, 0, "Through");
    break;
  case 24:
    d.InitInteger(&WaitCounter, 0, "WaitCounter");
    break;
  case 25:
    d.InitInteger(&AnimCounter, 0, "AnimCounter");
    break;
  case 26:
    d.InitInteger(&MoveWait, 0, "MoveWait");
    break;
  case 27:
    d.InitBoolean(&Jumping, 0, "Jumping");
    break;
  case 28:
    d.InitInteger(&JumpFromX, 0, "JumpFromX");
    break;
  case 29:
    d.InitInteger(&JumpFromY, 0, "JumpFromY");
    break;
  case 30:
    d.InitBoolean(&Paused, 0, "Paused");
    break;
  case 31:
    d.InitBoolean(&Flying, 0, "Flying");
    break;
  case 32:
    d.InitString(&SpriteName, true, "SpriteName");
    break;
  case 33:
    d.InitInteger(&SpriteIndex, 0, "SpriteIndex");
    break;
  case 34:
    d.InitBoolean(&UpdatedThisFrame, 0, "UpdatedThisFrame");
    break;
  case 35:
    d.InitInteger(&FlashRed, 100, "FlashRed");
    break;
  case 36:
    d.InitInteger(&FlashGreen, 100, "FlashGreen");
    break;
  case 37:
    d.InitInteger(&FlashBlue, 100, "FlashBlue");
    break;
  case 38:
    d.InitDouble(&FlashStrength, 0.0, "FlashStrength");
    break;
  case 39:
    d.InitInteger(&FlashFrames, 0, "FlashFrames");
    break;
  }
}

void TQorgCharacter::Clear() {
  TCatalogItem::Clear();
  Active = 1;
  // These go through TTileCoord, so a character cleared while off tile 0 reports TileChanged. In
  // the constructor both values are 0 already and nothing is reported.
  MapId = X = Y = 0;
  Direction = 2;
  Facing = 2;
  Pattern = 1;
  Transparency = 0;
  StepProgress = 0;
  Frequency = 2;
  Layer = 1;
  BlocksEvents = 0;
  AnimType = 0;
  FacingLocked = 0;
  Speed = 3;
  ForcedRoute.Clear();
  ForcedRouteActive = 0;
  ForcedRouteIndex = 0;
  ForcedRouteDone = 0;
  Hidden = RouteThrough = AnimStopped = Through = 0;
  WaitCounter = AnimCounter = MoveWait = 0;
  Jumping = 0;
  JumpFromX = JumpFromY = 0;
  Paused = Flying = 0;
  SpriteName.clear();
  SpriteIndex = 0;
  UpdatedThisFrame = 0;
  FlashRed = FlashGreen = FlashBlue = 100;
  FlashStrength = 0.0;
  FlashFrames = 0;
}

// Tests only the anchor point of the sprite, without jump height or screen shake; the range runs
// past the visible edges so a sprite partly in view still counts.
bool TQorgCharacter::IsOnScreen() {
  const int32_t x = GetScreenX(), y = GetScreenY();
  return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

bool TQorgCharacter::CollidesWith(TQorgCharacter& other, bool tileFlag) {
  if (!Active || !other.Active || Flying || other.Flying || Through || other.Through) return false;
  // Between two characters with positive ids, either one's BlocksEvents is enough, whatever their
  // layers. Otherwise the layers decide.
  if (ID > 0 && other.ID > 0 && (BlocksEvents || other.BlocksEvents)) return true;
  // tileFlag lets a mover that is drawn as a tile on layer 0 be stopped by characters on layer 1,
  // when its own tile is closed on the side it moves to.
  return Layer == other.Layer || (tileFlag && other.Layer == 1);
}

TPassageDirection TQorgCharacter::GetPassageDirection(int32_t x1, int32_t y1, int32_t x2,
                                                      int32_t y2) {
  const int32_t w = World().GetWidth(), h = World().GetHeight();
  int32_t dx = x2 - x1, dy = y2 - y1;
  // A difference above one tile is taken as a step over the map's seam. With width 20, going from
  // 19 to 0 gives -19, which becomes 1, so the side is right.
  if (dx > 1)
    dx -= w;
  else if (dx < -1)
    dx += w;
  if (dy > 1)
    dy -= h;
  else if (dy < -1)
    dy += h;
  // A diagonal crosses no single side, and neither does staying on the same tile, which ends in
  // the last return.
  if (dx != 0 && dy != 0) return 4;
  if (dy > 0) return 0;
  if (dy < 0) return 3;
  if (dx > 0) return 2;
  if (dx < 0) return 1;
  return 4;
}

bool TQorgCharacter::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  TCharacterWorld& w = World();
  if (!w.IsValidPosition(toX, toY)) return false;
  // Through skips tiles and characters but not the map's edge, which was tested just above.
  if (Through) return true;
  bool tileFlag = false;
  if (fromX != NoSourceTile) {
    // Only the start is wrapped here; GetPassageDirection evens out the rest. For the second half
    // of a diagonal over the seam at width 20, fromX 20 becomes 0 while toX stays 20, and the
    // difference of 20 shrinks to 0.
    fromX = w.WrapX(fromX);
    fromY = w.WrapY(fromY);
    const TPassageDirection side = GetPassageDirection(fromX, fromY, toX, toY);
    if (Layer == 0 && SpriteName.empty())
      tileFlag = (w.GetUpperTilePassage(SpriteIndex) & (1 << side)) == 0;
    if (!w.IsPassable(fromX, fromY, side, ID)) return false;
  }
  toX = w.WrapX(toX);
  toY = w.WrapY(toY);
  // Each in the order of the map, found as the characters stand when the one before has had
  // its update. One whose update carried the party off to another map leaves nothing to test:
  // this map is gone, and the step with it; so does one that put this character elsewhere.
  const TStepWatch watch(*this, w);
  for (int i = 0; TQorgCharacter* other = w.GetCharacterAt(toX, toY, i); ++i) {
    if (other == this) continue;
    // The other may be about to leave the tile, so it gets its turn first and its position is read
    // again afterwards. UpdatedThisFrame, set at the start of Update, stops two characters testing
    // each other from recursing without end.
    other->Update();
    if (watch.Overtaken()) return false;
    if (other->X == toX && other->Y == toY && CollidesWith(*other, tileFlag)) return false;
  }
  // Entering through the side that faces where the step comes from; a jump enters from none.
  const TPassageDirection entry =
      fromX == NoSourceTile ? 4 : GetPassageDirection(toX, toY, fromX, fromY);
  return w.IsPassable(toX, toY, entry, ID);
}

void TQorgCharacter::Move(TDirection direction) {
  // A step under way is never replaced. Past this point Direction and Facing change even when the
  // step is then refused.
  if (StepProgress > 0 || direction > 7) return;
  Direction = direction;
  UpdateFacing();
  const int32_t dx = DX[direction], dy = DY[direction];
  // Once a test has let the map go or put this character elsewhere, and is refused, a diagonal's
  // other tests are not made from where it no longer stands.
  TCharacterWorld& w = World();
  const TStepWatch watch(*this, w);
  const auto open = [&](int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    return !watch.Overtaken() && CanMove(fromX, fromY, toX, toY);
  };
  // A diagonal needs one open way round the corner: vertical then horizontal, or horizontal then
  // vertical. The second is tried only if the first fails, and each half is a full CanMove test.
  bool ok;
  if (dx == 0 || dy == 0)
    ok = open(X, Y, X + dx, Y + dy);
  else
    ok = (open(X, Y, X, Y + dy) && open(X, Y + dy, X + dx, Y + dy)) ||
         (open(X, Y, X + dx, Y) && open(X + dx, Y, X + dx, Y + dy));
  if (!ok) return;
  // The character belongs to the target tile from now on, so others collide with it there while it
  // is still drawn on its way.
  X = w.WrapX(X + dx);
  Y = w.WrapY(Y + dy);
  StepProgress = 256;
}

// Units beyond the end of the step are dropped rather than carried into the next one.
void TQorgCharacter::AdvanceStep(int32_t units) {
  StepProgress -= units;
  if (StepProgress <= 0) {
    StepProgress = 0;
    Jumping = 0;
    // A forced route whose last command was a step ends here, on landing, and not when that
    // command was read. EndForcedRoute clears ForcedRouteDone again, so the mark outlasts this
    // call only for a repeating route.
    if (ForcedRouteActive && ForcedRouteIndex >= ForcedRoute.GetCount()) {
      ForcedRouteDone = 1;
      ForcedRouteIndex = 0;
      if (!ForcedRoute.Repeat) EndForcedRoute();
    }
  }
  // Zero means walking to UpdateAnimation, and it also makes the pause before the next command
  // count from the landing.
  WaitCounter = 0;
}

// Runs last in Update, because it tells walking from standing by whether WaitCounter is 0.
void TQorgCharacter::UpdateAnimation() {
  const int32_t walk = WalkFrames(Speed);
  switch (AnimType) {
  case 0:
  case 2:
    // Standing on an odd pattern, the counter stops one short of the walking limit. At speed 3 it
    // holds at 7, so the first frame of a new step makes it 8 and the pattern changes at once. On
    // an even pattern it runs on to 10 and the legs close.
    if (!Jumping && !(WaitCounter > 0 && Pattern % 2 == 1 && AnimCounter >= walk - 1))
      ++AnimCounter;
    break;
  case 1:
  // These types keep counting while standing, so the pattern goes on changing at the slower
  // standing pace.
  case 3:
    if (!Jumping) ++AnimCounter;
    break;
  case 5:
    ++AnimCounter;
    break;
  default:
    break;
  }
  if (AnimType <= 3) {
    const bool walking = WaitCounter == 0;
    if ((walking && AnimCounter >= walk) || (!walking && AnimCounter >= StandFrames(Speed))) {
      Pattern = (Pattern + 1) % 4;
      AnimCounter = 0;
    }
    // Pattern 1 is held for the whole jump, and for as long as a route has stopped the animation.
    // Type 5 spins on regardless.
    if (Jumping || AnimStopped) {
      Pattern = 1;
      AnimCounter = 0;
    }
  } else if (AnimType == 5 && AnimCounter >= SpinFrames(Speed)) {
    Facing = (Facing + 1) % 4;
    AnimCounter = 0;
  }
}

void TQorgCharacter::UpdateFacing() {
  // Only Facing is locked; Direction still follows the movement.
  if (FacingLocked) return;
  if (Direction < 4) {
    Facing = Direction;
    return;
  }
  // Each diagonal keeps a facing that is one of its components and turns the others round.
  static constexpr uint8_t Turned[4][4] = {
      {0, 1, 0, 1}, // up-right
      {2, 1, 2, 1}, // down-right
      {2, 3, 2, 3}, // down-left
      {0, 3, 0, 3}, // up-left
  };
  // Rows are the diagonals from 4 on, columns the present facing. Moving up-right while facing
  // down (2) turns the character up (0), while one facing right (1) stays as it is.
  if (Direction <= 7 && Facing < 4) Facing = Turned[Direction - 4][Facing];
}

void TQorgCharacter::SetSprite(const std::string& fileName, int32_t index) {
  TQorCharSetGraphic* cache = World().GetCharSetGraphic();
  // The sheet is acquired now rather than at the first Draw. An empty name has no sheet; Draw then
  // takes SpriteIndex as a tile of the map's tileset.
  if (cache != nullptr && !fileName.empty()) cache->Acquire(fileName);
  SpriteName = fileName;
  SpriteIndex = index;
}

// Takes the tile as given, without wrapping or testing it. Raising Placements, even for the same
// tile, tells a running TStepWatch that its step is void.
void TQorgCharacter::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  MapId = mapId;
  X = x;
  Y = y;
  StepProgress = 0;
  ++Placements;
}

void TQorgCharacter::Update() {
  // Another character's step test may already have updated this one in this frame. Update does not
  // reset the flag, so it has to be cleared before the next frame or the character stands still.
  if (!Active || UpdatedThisFrame) return;
  UpdatedThisFrame = 1;
  if (StepProgress == 0) DecideMovement();
  // The frame count drops first, so the strength falls in equal parts and reaches 0 on the last
  // frame: strength 30 over 3 frames goes to 20, 10 and 0.
  if (FlashFrames > 0) --FlashFrames;
  FlashStrength -= FlashStrength / (FlashFrames + 1);
  // Looked at again because DecideMovement may have just started a step, which then advances in
  // this same frame.
  if (StepProgress > 0)
    AdvanceStep(Jumping ? JumpUnits(Speed) : StepUnits(Speed));
  else if (ForcedRouteActive || (!Paused && World().EventsMayMove()) || WaitCounter == 0)
    ++WaitCounter;
  UpdateAnimation();
}

void TQorgCharacter::StartFlash(int32_t red, int32_t green, int32_t blue, double strength,
                                int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

void TQorgCharacter::StartForcedRoute(const uint8_t* bytes, int32_t length, int32_t frequency,
                                      bool repeat, bool skippable) {
  // A route that replaces a running one keeps the frequency saved by the first, so ending it
  // brings back the character's own and not the replaced route's.
  if (!ForcedRouteActive) SavedFrequency = Frequency;
  Paused = 0;
  ForcedRouteIndex = 0;
  ForcedRouteActive = 1;
  ForcedRouteDone = 0;
  // Higher than any pause, so the first command is due at once.
  WaitCounter = 65535;
  Frequency = frequency;
  if (Frequency != SavedFrequency) MoveWait = MovePause(Frequency);
  ForcedRoute.Repeat = repeat ? 1 : 0;
  ForcedRoute.Skippable = skippable ? 1 : 0;
  ForcedRoute.SetCommands(bytes, length);
  // An empty route ends immediately, which also puts the frequency back.
  if (ForcedRoute.GetCount() == 0) EndForcedRoute();
}

void TQorgCharacter::EndForcedRoute() {
  // Calling this with no route active leaves the frequency and the wait untouched.
  if (ForcedRouteActive) {
    Frequency = SavedFrequency;
    MoveWait = MovePause(Frequency);
  }
  ForcedRouteActive = 0;
  ForcedRouteDone = 0;
}

void TQorgCharacter::FaceTowards(int32_t x, int32_t y) {
  TCharacterWorld& w = World();
  // Takes the nearer way round a loop. With width 20, X at 1 and a target at 18, the target counts
  // as -2, 3 tiles away instead of 17, and the character looks left.
  if (w.IsLoopX()) {
    const int32_t width = w.GetWidth();
    if (std::abs(x + width - X) < std::abs(x - X))
      x += width;
    else if (std::abs(x - width - X) < std::abs(x - X))
      x -= width;
  }
  if (w.IsLoopY()) {
    const int32_t height = w.GetHeight();
    if (std::abs(y + height - Y) < std::abs(y - Y))
      y += height;
    else if (std::abs(y - height - Y) < std::abs(y - Y))
      y -= height;
  }
  // Equal distances go to the vertical axis, and a target on the same tile gives down. Only
  // Direction changes; the caller decides about Facing.
  if (std::abs(y - Y) < std::abs(x - X))
    Direction = x < X ? 3 : 1;
  else
    Direction = y < Y ? 0 : 2;
}

// Turns clockwise through 0 to 3. A diagonal has no quarter turn here and becomes down, as in the
// two turns below.
void TQorgCharacter::TurnRight() {
  Direction = Direction < 4 ? (Direction + 1) % 4 : 2;
}
void TQorgCharacter::TurnLeft() {
  // Adding 3 is one step back modulo 4 without going negative: up (0) becomes left (3).
  Direction = Direction < 4 ? (Direction + 3) % 4 : 2;
}
void TQorgCharacter::TurnAround() {
  Direction = Direction < 4 ? (Direction + 2) % 4 : 2;
}

void TQorgCharacter::TurnRandom() {
  if (R(2) == 1)
    TurnRight();
  else
    TurnLeft();
}

void TQorgCharacter::FaceRandom() {
  static constexpr TDirection Drawn[4] = {0, 1, 3, 2};
  Direction = Drawn[R(4)];
}

void TQorgCharacter::FaceParty() {
  if (TQorgCharacter* player = World().GetPlayer()) FaceTowards(player->X, player->Y);
}

// Without a player FaceParty changes nothing, and the character turns round from where it was
// heading.
void TQorgCharacter::FaceAwayFromParty() {
  FaceParty();
  TurnAround();
}

// One axis of the screen position. sign: +1 when the step moves toward higher coordinates,
// -1 toward lower ones, 0 along the other axis. On a looping axis the result is brought into
// low .. high by whole spans.
static int32_t ScreenAxis(int64_t tile, int64_t from, int64_t p, bool jumping, int sign,
                          int64_t camera, int offset, bool loops, int64_t span, int64_t low,
                          int64_t high) {
  // Worked in 64 bits so that large coordinates times 256 do not overflow. The camera's sixteenths
  // of a pixel and the 256 units of a tile both come down to pixels by dividing by 16.
  int64_t v;
  // A jump is a straight blend of start and target by the units left: from 2 to 5 with p at 128
  // gives 896 / 16 = 56 pixels, halfway.
  if (p > 0 && jumping)
    v = ((256 - p) * tile + p * from) / 16 - camera / 16 + offset;
  else {
    v = tile * 16 - camera / 16 + offset;
    // A walker lags behind its target tile by the units left. The two roundings differ so that
    // both headings round toward lower coordinates: with p at 8 the upward one is 1 pixel back,
    // the downward one 0.
    if (p > 0 && sign > 0)
      v -= (p + 15) / 16;
    else if (p > 0 && sign < 0)
      v += p / 16;
  }
  // The divisions round up, so the fewest whole spans are added or taken off: with span 320 and
  // low -8, a value of -20 moves to 300.
  if (loops && span > 0) {
    if (v < low)
      v += (low - v + span - 1) / span * span;
    else if (v > high)
      v -= (v - high + span - 1) / span * span;
  }
  return static_cast<int32_t>(v);
}

int32_t TQorgCharacter::GetScreenX() {
  TCharacterWorld& w = World();
  const int sign = (Direction == 1 || Direction == 4 || Direction == 5)   ? 1
                   : (Direction == 3 || Direction == 6 || Direction == 7) ? -1
                                                                          : 0;
  // The offset of 8 is the middle of the tile; GetScreenY uses 16, its bottom edge. The anchor is
  // thus the centre of the feet, which Draw relies on when it takes off 8 and 16 for a tile.
  return ScreenAxis(X, JumpFromX, StepProgress, Jumping, sign, w.GetCameraX(), 8, w.IsLoopX(),
                    int64_t{w.GetWidth()} * 16, -8, int64_t{w.GetWidth()} * 16 + 7);
}

int32_t TQorgCharacter::GetScreenY() {
  TCharacterWorld& w = World();
  const int sign = (Direction == 2 || Direction == 5 || Direction == 6)   ? 1
                   : (Direction == 0 || Direction == 4 || Direction == 7) ? -1
                                                                          : 0;
  return ScreenAxis(Y, JumpFromY, StepProgress, Jumping, sign, w.GetCameraY(), 16, w.IsLoopY(),
                    int64_t{w.GetHeight()} * 16, 0, int64_t{w.GetHeight()} * 16 - 1);
}

int32_t TQorgCharacter::GetTerrainID() {
  return World().GetTerrainID(X, Y);
}

int32_t TQorgCharacter::GetBushDepth() {
  if (Jumping || Flying || Layer != 1) return 0;
  return World().GetBushDepth(GetTerrainID());
}

void TQorgCharacter::Draw() {
  if (!Active) return;
  TCharacterWorld& w = World();
  const TScreenLook look = QorgScreen->GetLook();
  TVistrelBoard& board = *GameDisplay->Board();
  const int x = GetScreenX() + look.ShakeX;
  // The height lifts only the drawn picture; GetScreenY and the tests built on it stay on the
  // ground.
  const int y = GetScreenY() + look.ShakeY - GetJumpHeight();
  if (SpriteName.empty()) {
    if (TQorChipSetGraphic* tiles = w.GetChipSetGraphic()) {
      tiles->SetTransparencyLevel(Transparency);
      tiles->DrawTile(board, x - 8, y - 16, 16, SpriteIndex + 10000, QorgSystem->FrameCount);
      // The tileset object is the map's own, so the level is put back to 0 for whatever is drawn
      // with it next.
      tiles->SetTransparencyLevel(0);
    }
    return;
  }
  TQorCharSetGraphic* cache = w.GetCharSetGraphic();
  if (cache == nullptr) return;
  const int sheetIndex = cache->Acquire(SpriteName);
  TVistrelSheet* sheet = cache->GetSheet(sheetIndex);
  if (sheet == nullptr) return;
  // The sheet belongs to the map's cache and not to this character, so flash, tone and
  // transparency are set on each draw and nothing relies on an earlier one.
  sheet->ColorControl1.SetFlash(FlashRed, FlashGreen, FlashBlue,
                                static_cast<int>(std::nearbyint(FlashStrength)), true);
  sheet->ColorControl2.SetToneAndFlash(look.ToneRed, look.ToneGreen, look.ToneBlue,
                                       look.ToneSaturation, look.FlashRed, look.FlashGreen,
                                       look.FlashBlue, look.FlashStrength, true);
  cache->TransparencyLevel = Transparency;
  const TBushDepth bush = GetBushDepth();
  const auto drawAt = [&](int dx, int dy) {
    cache->DrawCharacter(board, x + dx, y + dy, sheetIndex, SpriteIndex, Facing, Pattern, bush);
  };
  drawAt(0, 0);
  // A looping map smaller than the view shows the sprite again where the view repeats it.
  const int32_t width = w.GetWidth(), height = w.GetHeight();
  const bool againX = w.IsLoopX() && width <= 21, againY = w.IsLoopY() && height <= 16;
  if (againX) drawAt(width * 16, 0);
  if (againX && againY) drawAt(width * 16, height * 16);
  if (againY) drawAt(0, height * 16);
}

// A parabola over the units left: 0 at 256, 12 at 192, 16 at 128, then down the same way.
int32_t TQorgCharacter::GetJumpHeight() const {
  if (!Jumping) return 0;
  const int32_t d = std::abs(StepProgress - 128);
  return 16 - d * d / 1024;
}

bool TQorgCharacter::IsOnSameTile(const TQorgCharacter& other) const {
  // Both must be at rest, because X and Y already name the target while a step is still being
  // drawn.
  return X == other.X && Y == other.Y && StepProgress == 0 && other.StepProgress == 0;
}

void TQorgCharacter::Jump(int32_t x, int32_t y) {
  // Starts the jump; StepProgress stays 0 when it is refused.
  FaceTowards(x, y);
  // A jump on the spot skips the test and leaves Facing alone.
  if (x != X || y != Y) {
    if (!FacingLocked) Facing = Direction;
    if (!CanMove(NoSourceTile, NoSourceTile, x, y)) return;
  }
  TCharacterWorld& w = World();
  // Must come before X and Y are overwritten. The start is shifted with the wrapped target so the
  // arc keeps its length: width 20, from 19 to 21, lands on 1 and starts at -1.
  JumpFromX = w.WrapX(x) + X - x;
  JumpFromY = w.WrapY(y) + Y - y;
  Jumping = 1;
  StepProgress = 256;
  X = w.WrapX(x);
  Y = w.WrapY(y);
}

void TQorgCharacter::SetHidden(bool value) {
  Hidden = value ? 1 : 0;
  // Hiding and showing both return Through to what the move route last chose.
  Through = RouteThrough;
}

bool TQorgCharacter::StepStarted(TDirection direction) {
  Move(direction);
  // Tells a new step from a refused one only if none was running before; ExecuteMoveRoute checks
  // that first.
  return StepProgress > 0;
}

// Runs commands in one call until one starts a step, sets a wait or is refused. The index is the
// caller's and carries the place in the route from one update to the next.
void TQorgCharacter::ExecuteMoveRoute(TQorMoveRoute& route, int32_t& index, bool forced) {
  if ((forced && !ForcedRouteActive) || route.GetCount() == 0) return;
  if (index < 0) index = 0;
  const int32_t start = index;
  for (;;) {
    if (StepProgress > 0 || WaitCounter < MoveWait) return;
    if (index >= route.GetCount()) {
      if (forced) ForcedRouteDone = 1;
      // A finished route without repeat leaves the index at its end, so later calls with an
      // unforced one stop here again.
      if (!route.Repeat) {
        if (forced) EndForcedRoute();
        return;
      }
      index = 0;
      // One full round per call is the limit. A repeating route made only of commands without a
      // wait would otherwise loop here for ever; a start in the middle is caught by the index ==
      // start test below.
      if (start == 0) return;
    }
    const int32_t before = index;
    if (!RunCommand(route, index, *route.GetCommand(index)) || index == before || index == start)
      return;
  }
}

// Codes not handled here, 11 among them, keep Direction as it is, which makes 11 a step straight
// ahead.
void TQorgCharacter::ApplyDirectionCode(int32_t code) {
  if (code >= 0 && code <= 7)
    Direction = static_cast<TDirection>(code);
  else if (code >= 12 && code <= 15)
    Direction = static_cast<TDirection>(code - 12);
  else if (code == 8 || code == 20)
    FaceRandom();
  else if (code == 9 || code == 21)
    FaceParty();
  else if (code == 10 || code == 22)
    FaceAwayFromParty();
  else if (code == 16)
    TurnRight();
  else if (code == 17)
    TurnLeft();
  else if (code == 18)
    TurnAround();
  else if (code == 19)
    TurnRandom();
}

bool TQorgCharacter::RunCommand(TQorMoveRoute& route, int32_t& index,
                                const TQorMoveRouteItem& command) {
  const TDirection savedDirection = Direction;
  const uint8_t savedFacing = Facing;
  const int32_t code = command.Code;
  if (code >= 0 && code <= 11) {
    ApplyDirectionCode(code);
    const TStepWatch watch(*this, World());
    const bool started = StepStarted(Direction);
    // The step may have updated a character whose script carried the party off this one's map,
    // or put this one elsewhere: the route is read no further in this update (an event of the
    // map left has none from then on; one put elsewhere stands where it was put).
    if (watch.Overtaken()) return false;
    // A refused step in a route that may not skip keeps its index, so the same command is tried
    // again on a later call.
    if (started || route.Skippable) ++index;
    if (!started && route.Skippable) Direction = savedDirection;
    // Code 11 also moves without turning the sprite, for instance along a diagonal left from an
    // earlier step.
    if ((!started && route.Skippable) || code == 11) Facing = savedFacing;
    MoveWait = MovePause(Frequency);
    return true;
  }
  if (code >= 12 && code <= 22) {
    // Turns start from where the sprite looks, not from the last movement, and they set Facing
    // even when it is locked.
    Direction = Facing;
    ApplyDirectionCode(code);
    Facing = Direction;
    ++index;
    // Half a step's pause: 64 frames at frequency 2. At frequency 8 it is 0 and the next command
    // can follow in the same call.
    MoveWait = MovePause(Frequency) / 2;
    WaitCounter = 0;
    return true;
  }
  switch (code) {
  case 23:
    // At frequency 2 this is 64 + 20 = 84 frames; even at frequency 8 it is 20.
    MoveWait = MovePause(Frequency) / 2 + 20;
    WaitCounter = 0;
    break;
  case 24:
    return RunJump(route, index);
  case 26:
    FacingLocked = 1;
    break;
  case 27:
    // Types 2 to 4 ignore the unlock and keep their facing.
    if (AnimType < 2 || AnimType > 4) FacingLocked = 0;
    break;
  case 28:
    Speed = std::min(Speed + 1, 6);
    break;
  case 29:
    Speed = std::max(Speed - 1, 1);
    break;
  case 30:
    Frequency = std::min(Frequency + 1, 8);
    break;
  case 31:
    Frequency = std::max(Frequency - 1, 1);
    break;
  case MoveCodeSwitchOn:
  case MoveCodeSwitchOff:
    // Raised before the refresh, which may restart this route with index 0; raising it afterwards
    // would skip the new route's first command. For the same reason command is not read after the
    // refresh.
    ++index;
    World().SetSwitch(command.SwitchId, code == MoveCodeSwitchOn ? 1 : 0);
    World().RefreshEvents();
    // A refresh that restarted this route ends the call.
    return index != 0;
  case MoveCodeChangeSprite:
    SetSprite(command.SpriteFile, command.SpriteIndex);
    break;
  case MoveCodePlaySound:
    World().PlaySound(command);
    break;
  case 36:
  case 37:
    // Both are set so that the choice survives SetHidden, which copies RouteThrough back.
    RouteThrough = Through = code == 36 ? 1 : 0;
    break;
  case 38:
  case 39:
    AnimStopped = code == 38 ? 1 : 0;
    break;
  case 40:
    Transparency = std::min(Transparency + 1, 7);
    break;
  case 41:
    Transparency = std::max(Transparency - 1, 0);
    break;
  // Unknown codes are passed over, as is a 25 met without a jump before it.
  default:
    break;
  }
  ++index;
  return true;
}

// Adds up the commands between 24 and 25 into one landing tile and jumps there once. From (5, 5)
// the codes 1, 1, 0 lead to (7, 4).
bool TQorgCharacter::RunJump(TQorMoveRoute& route, int32_t& index) {
  const TDirection savedDirection = Direction;
  const uint8_t savedFacing = Facing;
  const int32_t begin = index;
  ++index;
  int32_t tx = X, ty = Y;
  for (; index < route.GetCount(); ++index) {
    const int32_t code = route.GetCommand(index)->Code;
    if (code == 25) break;
    ApplyDirectionCode(code);
    // Turns in between move nothing but steer a later code 11. The bound on Direction keeps the
    // table lookup in range.
    if (code >= 0 && code <= 11 && Direction <= 7) {
      tx += DX[Direction];
      ty += DY[Direction];
    }
  }
  // Without a closing 25 there is no jump; the index stays at the route's end, which the next call
  // of ExecuteMoveRoute handles.
  if (index >= route.GetCount()) return false;
  ++index;
  MoveWait = MovePause(Frequency);
  // Made before Jump because its landing test may update other characters, just as a step's test
  // does.
  const TStepWatch watch(*this, World());
  Jump(tx, ty);
  if (watch.Overtaken()) return false;
  if (StepProgress > 0) return true;
  // A refused jump is either passed over with the old direction and facing restored, or the index
  // goes back to its 24, which ends the call and has the whole jump read again later.
  if (route.Skippable) {
    Direction = savedDirection;
    Facing = savedFacing;
  } else
    index = begin;
  return true;
}
