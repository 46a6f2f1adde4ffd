/*
 * Moves the party over the map and handles what follows from a step: camera, events, vehicles and
 * random battles. DecideMovement settles forced routes, pending battles, the menu and waiting
 * events before it reads a direction. Move then begins a step, and AdvanceStep carries it on,
 * scrolls the camera and looks for events once it ends. VehicleKind, Boarding, Aboard and Leaving
 * together tell how far a change of vehicle has come, and Update completes it when the step is
 * over. The pan offsets tell where the party stands in the view, in 1/256 tile.
 */
#include "state/QGD_Party.h"

#include "data/DataBaseObj.h"
#include "data/HelperUtils.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/RuntimeData.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GameWindows.h"
#include "media/MultiInput.h"
#include "platform/Random.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

TLink<TQorgParty> QorgParty("QorgParty");

namespace {

// Indexed by direction: 0 up, 1 right, 2 down, 3 left, then the diagonals up-right, down-right,
// down-left and up-left. The four part tests below rely on this order.
constexpr int DX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr int DY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

TQorgMap& Map() {
  return *QorgMap;
}
TQorgSystem& System() {
  return *QorgSystem;
}
TMultiInput& Input() {
  return *GameInput;
}

int32_t PanSpeedOf(int32_t speed) {
  static constexpr int32_t Speeds[6] = {4, 8, 16, 32, 64, 128};
  // Speed 3 gives 16 units per call of UpdatePan, so a tile of 256 takes 16 calls. Values outside
  // 1 to 6 take the nearer end of the table.
  return Speeds[Clamp(speed, 1, 6) - 1];
}

bool HasRightPart(TDirection d) {
  return d == 1 || d == 4 || d == 5;
}
bool HasLeftPart(TDirection d) {
  return d == 3 || d == 6 || d == 7;
}
bool HasDownPart(TDirection d) {
  return d == 2 || d == 5 || d == 6;
}
bool HasUpPart(TDirection d) {
  return d == 0 || d == 4 || d == 7;
}

// The nearest multiple of 256; half-way goes to the even tile.
int32_t NearestTileEdge(int32_t v) {
  // Rounds down for negative values too, so rest is never negative: -100 gives tile -1 and rest
  // 156, which then rounds up to 0.
  int32_t tile = v >= 0 ? v / 256 : -((-v + 255) / 256);
  const int32_t rest = v - tile * 256;
  // 128 stays at tile 0, while 384, half-way from tile 1, goes on to 512.
  if (rest > 128 || (rest == 128 && (tile & 1) != 0)) ++tile;
  return tile * 256;
}

// d brought into -span/2 .. span/2 - 1 by whole spans.
int64_t NearestAcrossLoop(int64_t d, int64_t span) {
  if (span <= 0) return d;
  const int64_t low = -(span / 2);
  // On a loop of 20 tiles, span 5120, a distance of 4864 becomes -256: one tile back instead of 19
  // ahead. The second addition of span lifts a negative remainder.
  return low + ((d - low) % span + span) % span;
}

// A jump's start is read from the save as it stands, far off the map perhaps: the scroll of
// units times the distance is worked out in 64 bits and kept within the map's span, beyond which
// the camera's clamp or wrap takes it no further than round the map once more.
int32_t JumpScroll(int32_t units, int32_t from, int32_t to, int64_t span) {
  // Callers pass the ends in rising order, so the distance is positive and an upper bound is
  // enough.
  return static_cast<int32_t>(std::min(int64_t{units} * (int64_t{to} - from), span));
}

bool MessageWindowVisible() {
  return QorMessageWindow->IsVisible();
}

bool ForegroundRunning() {
  return QorgScripter->IsRunning();
}

bool CtrlThroughHeld() {
  return IsTestPlay && Input().Held().Contains(ibCtrl);
}

// The result may be null, and callers choose their own fallback: no step effects, encounter rate
// 100, landing not forbidden, an empty backdrop name.
const TQorGroundItem* TerrainAt(int32_t terrainId) {
  return DBGround->FindItem(terrainId);
}

// The party's heroes, leader first.
std::vector<TQorgPlayerItem*> Members() {
  std::vector<TQorgPlayerItem*> heroes;
  const TQorgPartyInfo& party = *QorgPartyInfo;
  TQorgPlayer& roster = *QorgPlayer;
  for (int i = 0; i < party.MemberCount; ++i)
    heroes.push_back(roster.GetByID(party.GetMemberId(i)));
  return heroes;
}

void PlayMusicBeforeBoarding() {
  TQorMusic music;
  // Works on a copy, so that dropping the fade-in leaves the stored music as it was.
  music.Assign(System().Music[msBeforeBoarding]);
  music.FadeIn = 0;
  System().PlayMusic(music, false);
}

void RememberMusicAndPlay(const TQorMusic& vehicleMusic) {
  // The current music has to be stored before the vehicle's starts, since PlayMusicBeforeBoarding
  // later brings it back from this slot.
  System().Music[msBeforeBoarding].Assign(System().Music[msCurrent]);
  System().PlayMusic(vehicleMusic, false);
}

bool EventWaitsToStart() {
  const TQorgCommonEvent& common = *QorgCommonEvent;
  for (int i = 0; i < common.GetCount(); ++i)
    if (common.GetItem(i)->IsAutoStartReady()) return true;
  const TQorgEvent& events = *Map().Events;
  for (int i = 0; i < events.GetCount(); ++i)
    if (events.GetItem(i)->Starting) return true;
  return false;
}

} // namespace

TQorgParty::TQorgParty() : TQorgCharacter(0) {
  TQorgParty::Clear();
}

// Ties chunk numbers of the saved record to fields. The defaults equal the values set by Clear, so
// a change to one belongs in the other as well. Unknown numbers go to the base class.
void TQorgParty::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 101:
    d.InitBoolean(&Boarding, 0, "Boarding");
    break;
  case 102:
    d.InitBoolean(&Aboard, 0, "Aboard");
    break;
  case 103:
    d.InitInteger(&VehicleKind, 0, "VehicleKind");
    break;
  case 104:
    d.InitBoolean(&Leaving, 0, "Leaving");
    break;
  case 105:
    d.InitInteger(&SavedSpeed, 4, "SavedSpeed");
    break;
  case 108:
    d.InitBoolean(&MenuRequested, 0, "MenuRequested");
    break;
  case 111:
    d.InitBoolean(&CameraFollows, 1, "CameraFollows");
    break;
  case 112:
    d.InitInteger(&PanX, DefaultPanX, "PanX");
    break;
  case 113:
    d.InitInteger(&PanY, DefaultPanY, "PanY");
    break;
  case 114:
    d.InitInteger(&PanTargetX, DefaultPanX, "PanTargetX");
    break;
  case 115:
    d.InitInteger(&PanTargetY, DefaultPanY, "PanTargetY");
    break;
  case 121:
    d.InitInteger(&PanSpeed, 16, "PanSpeed");
    break;
  case 124:
    d.InitInteger(&EncounterCounter, 0, "EncounterCounter");
    break;
  case 125:
    d.InitBoolean(&EncounterPending, 0, "EncounterPending");
    break;
  case 131:
    d.InitInteger(&SavedMapCounter, 0, "SavedMapCounter");
    break;
  case 132:
    d.InitInteger(&SavedDatabaseCounter, 0, "SavedDatabaseCounter");
    break;
  default:
    TQorgCharacter::DescribeField(chunkId, d, reading);
    break;
  }
}

void TQorgParty::Clear() {
  TQorgCharacter::Clear();
  Speed = 4;
  Boarding = Aboard = Leaving = 0;
  VehicleKind = vhNone;
  SavedSpeed = 4;
  MenuRequested = 0;
  CameraFollows = 1;
  PanX = PanTargetX = DefaultPanX;
  PanY = PanTargetY = DefaultPanY;
  PanSpeed = 16;
  EncounterCounter = 0;
  EncounterPending = 0;
  SavedMapCounter = SavedDatabaseCounter = 0;
}

void TQorgParty::LoadFromStream(TMemoryStream& stream) {
  TQorgCharacter::LoadFromStream(stream);
  // Entering the map resets the view offsets; the saved ones are the game's.
  const int32_t panX = PanX, panY = PanY, targetX = PanTargetX, targetY = PanTargetY;
  Map().Setup(true);
  PanX = panX;
  PanY = panY;
  PanTargetX = targetX;
  PanTargetY = targetY;
}

void TQorgParty::SaveToStream(TMemoryStream& stream) {
  // Both counters are taken just before writing, so the record carries those of the map and
  // database in use at the time of saving.
  SavedMapCounter = CurrentMap->EditCounter;
  SavedDatabaseCounter = DBSystem->EditCounter;
  TQorgCharacter::SaveToStream(stream);
}

void TQorgParty::ResetPose() {
  Pattern = 1;
  AnimCounter = 0;
}

void TQorgParty::RefreshSprite() {
  const std::vector<TQorgPlayerItem*> heroes = Members();
  if (heroes.empty()) {
    SpriteName.clear();
    SpriteIndex = 0;
    Transparency = 0;
    return;
  }
  const TQorgPlayerItem& leader = *heroes.front();
  // Calls the base version on purpose: the party's own SetSprite would give the leader's picture
  // to the vehicle in use.
  TQorgCharacter::SetSprite(leader.GetSpriteName(), leader.GetSpriteIndex());
  Transparency = leader.GetSpriteTransparency();
}

bool TQorgParty::CollidesWith(TQorgCharacter& other, bool tileFlag) {
  // The airship never blocks the party, which has to stand on its tile to board it.
  if (&other == &*QorgAirship) return false;
  return TQorgCharacter::CollidesWith(other, tileFlag);
}

bool TQorgParty::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  // Once aboard, the vehicle's own rules decide where a step may go. While still boarding, Aboard
  // is 0 and the walking rules hold.
  if (Aboard)
    if (TQorgShip* vehicle = VehicleOfKind(VehicleKind))
      return vehicle->CanMove(fromX, fromY, toX, toY);
  return TQorgCharacter::CanMove(fromX, fromY, toX, toY);
}

void TQorgParty::Move(TDirection direction) {
  if (StepProgress > 0) return;
  TQorgCharacter::Move(direction);
  // No progress after the base Move means that no step began, so there is neither damage nor
  // sound. The airship touches no ground.
  if (StepProgress == 0 || VehicleKind == vhAirship) return;
  const TQorGroundItem* terrain = TerrainAt(GetTerrainID());
  if (terrain == nullptr) return;
  // The sign chooses the effect: 5 takes 5 HP from members without terrain protection, -5 gives 5
  // HP to all members.
  const int32_t d = terrain->StepDamage;
  bool damaging = false;
  if (d != 0) {
    for (TQorgPlayerItem* hero : Members()) {
      if (d > 0 && !hero->NoTerrainDamage()) {
        damaging = true;
        hero->LoseHP(d, false);
        QorgScreen->StartFlash(31, 10, 10, 20, 6, 0);
      } else if (d < 0) {
        hero->GainHP(-d);
      }
    }
  }
  // Terrain that sounds on damage alone stays silent when everyone was protected or healed.
  if (!terrain->StepSoundOnDamageOnly || damaging) System().PlaySound(terrain->StepSound);
}

void TQorgParty::AdvanceStep(int32_t units) {
  // Read before the base call, which may end the jump; the last part of a jump must still scroll
  // by the jump's distance and then settle on a tile.
  const bool wasJumping = Jumping != 0;
  TQorgCharacter::AdvanceStep(units);
  if (CameraFollows) {
    TQorgMap& map = Map();
    const int64_t spanX = int64_t{map.GetWidth()} * 256, spanY = int64_t{map.GetHeight()} * 256;
    // How far the camera must still go to have the party at its pan offset. With X = 10, PanX =
    // 2304 and CameraX = 0 this is 256, one tile to the right.
    int64_t dx = int64_t{X} * 256 - map.CameraX - PanX;
    int64_t dy = int64_t{Y} * 256 - map.CameraY - PanY;
    // Across the seam of a looping map the plain difference is almost a whole map, with the wrong
    // sign.
    if (map.IsLoopX()) dx = NearestAcrossLoop(dx, spanX);
    if (map.IsLoopY()) dy = NearestAcrossLoop(dy, spanY);
    if (wasJumping) {
      if (dy > 0 && JumpFromY < Y) map.ScrollDown(JumpScroll(units, JumpFromY, Y, spanY));
      if (dx < 0 && X < JumpFromX) map.ScrollLeft(JumpScroll(units, X, JumpFromX, spanX));
      if (dx > 0 && JumpFromX < X) map.ScrollRight(JumpScroll(units, JumpFromX, X, spanX));
      if (dy < 0 && Y < JumpFromY) map.ScrollUp(JumpScroll(units, Y, JumpFromY, spanY));
      if (!Jumping) {
        // The scrolls of a jump need not add up to whole tiles, so its end rounds the camera: 5100
        // becomes 5120.
        map.SetCameraX(NearestTileEdge(map.CameraX));
        map.SetCameraY(NearestTileEdge(map.CameraY));
      }
    } else {
      // The camera moves when it lags behind in the direction of the step. Near a map edge, where
      // it has stopped and the party stands off its usual place, it waits until the party has
      // walked back there.
      if (dx > 0 && HasRightPart(Direction)) map.ScrollRight(units);
      if (dx < 0 && HasLeftPart(Direction)) map.ScrollLeft(units);
      if (dy > 0 && HasDownPart(Direction)) map.ScrollDown(units);
      if (dy < 0 && HasUpPart(Direction)) map.ScrollUp(units);
    }
  }
  // Events on the tile are looked for when no step is under way, and not while a forced route
  // leads the party.
  if (!ForcedRouteActive && StepProgress == 0) {
    TriggerEventsHere(1, false);
    TriggerEventsHere(2, false);
  }
}

void TQorgParty::DecideMovement() {
  // While the airship rises or lands nothing else may happen, forced routes included.
  if (UpdateAirship()) return;
  ExecuteMoveRoute(ForcedRoute, ForcedRouteIndex, true);
  if (ForegroundRunning()) {
    // A menu request made before the script began is dropped, so the menu does not open when the
    // script ends.
    MenuRequested = 0;
    return;
  }
  if (Paused || ForcedRouteActive || MessageWindowVisible()) return;
  // A battle goes before the menu and cancels its request. If no troop fits here, the scene stays
  // as it is and the frame continues with events and input.
  if (EncounterPending) {
    MenuRequested = 0;
    StartEncounterBattle();
    if (System().Scene == scBattle) return;
  }
  if (MenuRequested) {
    MenuRequested = 0;
    System().Scene = scMenu;
    ResetPose();
    System().PlaySound(System().GetDecisionSound());
    return;
  }
  TriggerEventsHere(2, false);
  // An event about to start keeps the party in place; a step now would carry it away before the
  // script runs.
  if (EventWaitsToStart()) return;

  const TInputDirection input = Input().Direction();
  // Holding Ctrl in test play opens walls for this one move; Through returns to the route's
  // setting right after it.
  Through = RouteThrough || CtrlThroughHeld();
  // Must be made before Move, so that it can tell whether a script moved the party in the
  // meantime.
  const TStepWatch watch(*this, Map());
  switch (input) {
  case idDown:
    Move(2);
    break;
  case idLeft:
    Move(3);
    break;
  case idRight:
    Move(1);
    break;
  case idUp:
    Move(0);
    break;
  default:
    break;
  }
  Through = RouteThrough;
  // The step's test let a script put the party somewhere, on this map or another: it stands
  // there this frame.
  if (watch.Overtaken()) return;
  // A step has begun: it counts for the step total and member effects and may bring on a battle.
  // Events ahead and the decision key wait.
  if (StepProgress > 0) {
    TQorgPartyInfo& party = *QorgPartyInfo;
    party.IncStepCount();
    for (TQorgPlayerItem* hero : Members()) hero->ApplyStepEffects(party.StepCount);
    CheckEncounter();
    return;
  }
  // A direction was pressed but no step came of it, so the party is pushing against whatever is
  // ahead.
  if (input != idNone) {
    TriggerEventsAhead(1, false);
    TriggerEventsAhead(2, false);
  }
  // Vehicles come first: the key looks for events when there was nothing to board or leave.
  if (Input().Pressed().Contains(ibDecision) && !BoardOrLeaveVehicle()) {
    TriggerEventsAhead(1, true);
    TriggerEventsAhead(2, true);
    TriggerEventsHere(0, true);
    TriggerEventsAhead(0, true);
  }
}

void TQorgParty::SetSprite(const std::string& fileName, int32_t index) {
  // VehicleKind is already set while boarding, so the picture goes to the vehicle from then on.
  if (TQorgShip* vehicle = VehicleOfKind(VehicleKind))
    vehicle->SetSprite(fileName, index);
  else
    TQorgCharacter::SetSprite(fileName, index);
}

void TQorgParty::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  // Has to be compared before the base call, which is given the new map.
  const bool sameMap = mapId == MapId;
  TQorgCharacter::SetPosition(mapId, x, y);
  EncounterCounter = 0;
  MenuRequested = 0;
  if (TQorgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->SetPosition(mapId, x, y);
  TQorgMap& map = Map();
  if (sameMap) {
    map.SetCameraX(int64_t{x} * 256 - PanX);
    map.SetCameraY(int64_t{y} * 256 - PanY);
    TQorgPanorama& panorama = *QorgPanorama;
    // Camera units are 1/16 pixel and panorama offsets 1/32, so the same number moves the picture
    // at half the map's speed. UpdateParallax then replaces the offset on axes where neither
    // picture nor map loops.
    panorama.SetX(map.CameraX);
    panorama.SetY(map.CameraY);
    panorama.UpdateParallax();
  } else {
    ResetPose();
    map.Setup(true);
    // The old map's events are gone: the runners that outlive them, the foreground's frames and
    // any page a common event called, must not look them up among the new map's events, and the
    // map's animation, which may be shown on one of them, ends with it, however the party left.
    QorgScripter->ForgetOwners();
    QorgScreen->AnimationPlaying = 0;
    TQorgCommonEvent& common = *QorgCommonEvent;
    for (int i = 0; i < common.GetCount(); ++i) common.GetItem(i)->Runner.ForgetOwners();
    ApplyInheritedSettings();
  }
  RefreshSprite();
}

void TQorgParty::ApplyInheritedSettings() {
  const TQorMapTree& tree = *MapTree;
  TQorgSystem& system = System();
  // A mode of 0 leaves the choice to another entry of the tree, so the search passes over it. Of
  // the others, mode 2 brings music of its own; the rest leave the music alone.
  const TQorMapTreeItem* music =
      tree.FindInherited(MapId, true, [](const TQorMapTreeItem& e) { return e.MusicMode != 0; });
  if (music != nullptr && music->MusicMode == 2) {
    // The vehicle's music plays on, and the new map's waits in the slot that is played on leaving.
    if (Aboard)
      system.Music[msBeforeBoarding].Assign(music->Music);
    else
      system.PlayMusic(music->Music, false);
  }
  const auto permission = [&](uint8_t TQorMapTreeItem::*setting, uint8_t& allowed) {
    const TQorMapTreeItem* entry = tree.FindInherited(
        MapId, false, [setting](const TQorMapTreeItem& e) { return e.*setting != 0; });
    // 1 allows, another non-zero setting forbids. If no entry decides, the present permission
    // stays.
    if (entry != nullptr) allowed = entry->*setting == 1 ? 1 : 0;
  };
  permission(&TQorMapTreeItem::TeleportPermission, system.TeleportAllowed);
  permission(&TQorMapTreeItem::EscapePermission, system.EscapeAllowed);
  permission(&TQorMapTreeItem::SavePermission, system.SaveAllowed);
  const TQorMapTreeItem* background = tree.FindInherited(
      MapId, false, [](const TQorMapTreeItem& e) { return e.BattleBackgroundMode != 0; });
  if (background != nullptr) {
    // Cleared even when no name follows: an empty name makes StartEncounterBattle use the
    // terrain's backdrop.
    system.BattleBackground.clear();
    if (background->BattleBackgroundMode == 2)
      system.BattleBackground = background->BattleBackground;
  }
}

void TQorgParty::Update() {
  if (!Active || UpdatedThisFrame) return;
  TQorgCharacter::Update();
  // The party counts as aboard when its step onto the vehicle has ended, and takes the vehicle's
  // speed from then on.
  if (Boarding && StepProgress == 0) {
    Boarding = 0;
    Aboard = 1;
    Facing = 3;
    if (TQorgShip* vehicle = VehicleOfKind(VehicleKind)) Speed = vehicle->Speed;
  }
  if (Leaving && StepProgress == 0) Leaving = 0;
  if (Aboard)
    if (TQorgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->MoveToParty(*this);
  UpdatePan();
  // The key leaves a request; DecideMovement opens the menu when the party is free to act.
  if (Input().Pressed().Contains(ibCancel) && System().MenuAllowed && !MessageWindowVisible() &&
      !ForegroundRunning())
    MenuRequested = 1;
}

void TQorgParty::UpdatePan() {
  TQorgMap& map = Map();
  // Offsets and speed are read from the save as they stand: a step is worked out in 64 bits, and
  // a scroll beyond 32 bits goes as far as the camera can.
  const auto step = [this](int32_t offset, int32_t target) {
    // The last step is cut short at the target: from 100 towards 90 at speed 16 the result is 90,
    // not 84.
    return static_cast<int32_t>(target < offset
                                    ? std::max(int64_t{offset} - PanSpeed, int64_t{target})
                                    : std::min(int64_t{offset} + PanSpeed, int64_t{target}));
  };
  const auto scroll = [](int32_t from, int32_t to) { return ClampToInt32(int64_t{to} - from); };
  // The camera lies at the party's position minus the offset, so a smaller offset means a camera
  // further right. PanX follows when the map reports that it scrolled; otherwise it keeps its
  // value for the next call.
  if (PanTargetX < PanX) {
    const int32_t next = step(PanX, PanTargetX);
    if (map.ScrollRight(scroll(next, PanX))) PanX = next;
  } else if (PanX < PanTargetX) {
    const int32_t next = step(PanX, PanTargetX);
    if (map.ScrollLeft(scroll(PanX, next))) PanX = next;
  }
  if (PanTargetY < PanY) {
    const int32_t next = step(PanY, PanTargetY);
    if (map.ScrollDown(scroll(next, PanY))) PanY = next;
  } else if (PanY < PanTargetY) {
    const int32_t next = step(PanY, PanTargetY);
    if (map.ScrollUp(scroll(PanY, next))) PanY = next;
  }
}

void TQorgParty::Draw() {
  // Aboard, the vehicle is seen in the party's place; during the boarding step the party is still
  // drawn.
  if (Aboard || Hidden) return;
  TQorgCharacter::Draw();
}

void TQorgParty::StartFromPlayer(TQorgEventItem& event, bool byKey) {
  // An event takes the place of a random battle that was due.
  EncounterPending = 0;
  event.Start();
  event.StartedByKey = byKey ? 1 : 0;
}

bool TQorgParty::InAirship() const {
  return Aboard && VehicleKind == vhAirship;
}

bool TQorgParty::TriggerEventsHere(int32_t trigger, bool byKey) {
  if (InAirship()) return false;
  bool started = false;
  TQorgEvent& events = *Map().Events;
  for (int i = 0; i < events.GetCount(); ++i) {
    TQorgEventItem& e = *events.GetItem(i);
    // Takes events off layer 1, while TriggerEventsAhead takes those on it. The loop does not stop
    // at the first match, so several events on one tile may start.
    if (!e.Active || e.Page == nullptr || e.X != X || e.Y != Y || e.Layer == 1 ||
        e.GetTrigger() != trigger)
      continue;
    StartFromPlayer(e, byKey);
    started = started || e.Starting;
  }
  return started;
}

bool TQorgParty::TriggerEventsAhead(int32_t trigger, bool byKey) {
  // Directions above 7 lie outside the step tables.
  if (InAirship() || Direction > 7) return false;
  TQorgMap& map = Map();
  int32_t x = X, y = Y;
  for (int reach = 0; reach < 4; ++reach) {
    x = map.WrapX(x + DX[Direction]);
    y = map.WrapY(y + DY[Direction]);
    bool started = false;
    TQorgEvent& events = *map.Events;
    for (int i = 0; i < events.GetCount(); ++i) {
      TQorgEventItem& e = *events.GetItem(i);
      if (!e.Active || e.Page == nullptr || e.X != x || e.Y != y || e.Layer != 1 ||
          e.GetTrigger() != trigger)
        continue;
      StartFromPlayer(e, byKey);
      started = started || e.Starting;
    }
    // Trigger 0 alone reaches across counters, and only while no event has started. With three
    // counter tiles in a row the fourth tile is still searched.
    if (started || trigger != 0) return started;
    if (!map.IsCounter(x, y)) return false;
  }
  return false;
}

bool TQorgParty::IsEventBlockingTile(int32_t x, int32_t y, bool anyLayer) const {
  const TQorgEvent& events = *Map().Events;
  for (int i = 0; i < events.GetCount(); ++i) {
    const TQorgEventItem& e = *events.GetItem(i);
    if (e.Active && e.Page != nullptr && e.X == x && e.Y == y && (anyLayer || e.Layer == 1))
      return true;
  }
  return false;
}

bool TQorgParty::BoardOrLeaveVehicle() {
  // The side tables have four entries, so a diagonal gives way to the facing.
  if (Direction > 3) Direction = Facing;
  TQorgMap& map = Map();
  const int32_t aheadX = map.WrapX(X + DX[Direction]), aheadY = map.WrapY(Y + DY[Direction]);
  if (InAirship()) {
    TQorgShip& airship = *QorgAirship;
    // A second press while rising or landing must not restart the counters.
    if (airship.RiseCounter > 0 || airship.LandCounter > 0) return false;
    Facing = 3;
    // UpdateAirship takes off 8 per call, so landing lasts 32 calls. The party stays aboard until
    // the ground has been tested.
    airship.LandCounter = 256;
    return true;
  }
  if (Aboard) {
    // The side of the tile ahead that faces the player: up, right, down, left steps.
    static constexpr TPassageDirection EntrySide[4] = {0, 1, 3, 2};
    if (!map.IsPassable(aheadX, aheadY, EntrySide[Direction], 0) ||
        IsEventBlockingTile(aheadX, aheadY, false))
      return false;
    if (TQorgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->FaceLeft();
    // Aboard and Speed change before Move, so the step ashore follows the party's own rules and
    // speed. Through is set since the tile ahead was tested above and the vehicle's own tile need
    // not be walkable.
    Aboard = 0;
    Leaving = 1;
    Speed = SavedSpeed;
    Through = 1;
    Move(Direction);
    Through = RouteThrough;
    VehicleKind = vhNone;
    PlayMusicBeforeBoarding();
    return true;
  }
  TQorgShip* airship = &QorgAirship.Get();
  // The airship is boarded from its own tile, without a step, so Aboard is set at once; boat and
  // ship are boarded from the neighbouring tile.
  if (airship->MapId == MapId && IsOnSameTile(*airship)) {
    VehicleKind = vhAirship;
    Aboard = 1;
    Facing = 3;
    airship->RiseCounter = 256;
    Flying = airship->Flying = 1;
    // The walking speed must be saved before the vehicle's replaces it.
    SavedSpeed = Speed;
    Speed = airship->Speed;
    RememberMusicAndPlay(System().GetAirshipMusic());
    return true;
  }
  // The side of the player's tile that the step crosses: up, right, down, left.
  static constexpr TPassageDirection ExitSide[4] = {3, 2, 0, 1};
  // Tests the party's tile alone. The vehicle's tile may be closed to walkers, which is why
  // Through is set for the step.
  if (!map.IsPassable(X, Y, ExitSide[Direction], 0)) return false;
  const auto standsAhead = [&](const TQorgShip& v) {
    return v.MapId == MapId && v.X == aheadX && v.Y == aheadY;
  };
  int32_t kind = vhNone;
  if (standsAhead(*QorgBoat)) kind = vhBoat;
  // The ship wins if both stand on the tile ahead.
  if (standsAhead(*QorgShip)) kind = vhShip;
  if (kind == vhNone) return false;
  VehicleKind = kind;
  Through = 1;
  Move(Direction);
  Through = Hidden || RouteThrough;
  // Aboard stays 0 until Update sees the step finished.
  Boarding = 1;
  SavedSpeed = Speed;
  RememberMusicAndPlay(kind == vhBoat ? System().GetBoatMusic() : System().GetShipMusic());
  return true;
}

void TQorgParty::LeaveVehicle() {
  if (!Aboard) return;
  // Looked up before VehicleKind is cleared, or the vehicle could no longer be found.
  TQorgShip* vehicle = VehicleOfKind(VehicleKind);
  // Leaves on the spot, without a step or landing test; clearing counters and flags ends a rise or
  // landing under way.
  QorgAirship->LandCounter = 0;
  QorgAirship->Flying = 0;
  Aboard = 0;
  if (vehicle != nullptr) vehicle->FaceLeft();
  VehicleKind = vhNone;
  Speed = SavedSpeed;
  Flying = 0;
  PlayMusicBeforeBoarding();
}

bool TQorgParty::CanLandAirship() {
  const TQorGroundItem* terrain = TerrainAt(GetTerrainID());
  if (terrain != nullptr && !terrain->AirshipLanding) return false;
  if (IsEventBlockingTile(X, Y, true)) return false;
  for (const TQorgShip* v : {&QorgBoat.Get(), &QorgShip.Get()})
    if (v->MapId == MapId && v->X == X && v->Y == Y) return false;
  const TQorgMap& map = Map();
  const TQorChipSetItem* tiles = map.ChipSetInUse;
  if (tiles == nullptr) return false;
  const int32_t upper = map.GetUpperTile(X, Y), lower = map.GetLowerTile(X, Y);
  const uint8_t sides = PassDown | PassLeft | PassRight | PassUp;
  // Both layers must be open on at least one side; a tile closed on all four would leave the party
  // stuck. A negative tile number also refuses.
  return upper >= 0 && lower >= 0 && (tiles->GetUpperPassability(upper) & sides) != 0 &&
         (tiles->GetLowerPassability(lower) & sides) != 0;
}

bool TQorgParty::UpdateAirship() {
  if (!Flying) return false;
  TQorgShip& airship = *QorgAirship;
  // True tells DecideMovement to stop for this frame. A rise of 256 takes 32 calls.
  if (airship.RiseCounter >= 1) {
    airship.RiseCounter -= 8;
    return true;
  }
  if (airship.LandCounter < 1) return false;
  airship.LandCounter -= 8;
  if (airship.LandCounter > 0) return true;
  // The ground is tested when the counter runs out. If it is unsuitable, the airship rises again
  // with the party aboard.
  if (CanLandAirship()) {
    Aboard = 0;
    Facing = 2;
    VehicleKind = vhNone;
    Speed = SavedSpeed;
    Flying = airship.Flying = 0;
    airship.FaceLeft();
    PlayMusicBeforeBoarding();
  } else {
    airship.RiseCounter = 256;
  }
  return true;
}

void TQorgParty::CheckEncounter() {
  if (CtrlThroughHeld() || Flying) return;
  const int32_t steps = Map().GetEncounterSteps();
  if (steps <= 0) return;
  const TQorGroundItem* terrain = TerrainAt(GetTerrainID());
  const int32_t rate = terrain != nullptr ? terrain->EncounterRate : 100;
  EncounterCounter += rate;
  // Worked out in 64 bits, so 180 times a large step count cannot overflow.
  const int64_t c = EncounterCounter, s = steps;
  double m;
  if (c < 20 * s)
    m = 1.0 / 16;
  else if (c < 40 * s)
    m = 1.0 / 8;
  else if (c < 60 * s)
    m = 1.0 / 4;
  else if (c < 100 * s)
    m = 1.0 / 2;
  else if (c < 140 * s)
    m = 2;
  else if (c < 160 * s)
    m = 4;
  else if (c < 180 * s)
    m = 8;
  else
    m = 16;
  // With 25 steps and rate 100, the first step gives c = 100, m = 1/16 and a chance of 0.0025. At
  // c = 2500 it is 0.08, and from 4500 on 0.64, so a long walk without a battle makes one ever
  // more likely.
  const double p = rate * (m / steps) / 100;
  if (p * 65536 > R(65536)) {
    EncounterCounter = 0;
    // The battle is left to DecideMovement, which starts it once the party is free, unless an
    // event begins first.
    EncounterPending = 1;
  }
}

void TQorgParty::StartEncounterBattle() {
  EncounterPending = 0;
  const TQorMapTree& tree = *MapTree;
  const int32_t terrainId = GetTerrainID();
  std::vector<int32_t> troops;
  for (int i = 0; i < tree.GetCount(); ++i) {
    const TQorMapTreeItem& entry = *tree.GetItem(i);
    // The map's own list and those of areas around the party are joined. An area includes its left
    // and top edges but not its right and bottom ones.
    const bool here = entry.ID == MapId || (entry.IsArea() && entry.Parent == MapId &&
                                            entry.GetAreaRect(0) <= X && X < entry.GetAreaRect(2) &&
                                            entry.GetAreaRect(1) <= Y && Y < entry.GetAreaRect(3));
    if (!here) continue;
    for (int k = 0; k < entry.Encounters.GetCount(); ++k) {
      const int32_t troop = entry.Encounters.GetItem(k)->Troop;
      // A troop listed twice enters twice and is twice as likely.
      if (DBMonGroup->GetByID(troop)->CanAppearOnTerrain(terrainId)) troops.push_back(troop);
    }
  }
  // Leaves the scene unchanged, by which DecideMovement knows that no battle began.
  if (troops.empty()) return;
  BattleSetup = TBattleSetup();
  BattleSetup.TroopId = troops[static_cast<size_t>(R(static_cast<int32_t>(troops.size())))];
  if (!System().BattleBackground.empty()) {
    BattleSetup.BackdropName = System().BattleBackground;
    BattleSetup.TerrainId = 0;
  } else {
    const TQorGroundItem* terrain = TerrainAt(terrainId);
    BattleSetup.BackdropName = terrain != nullptr ? terrain->BattleBackground : std::string();
    BattleSetup.TerrainId = terrainId;
  }
  BattleSetup.CanEscape = true;
  BattleSetup.CanLose = false;
  BattleSetup.FromEvent = false;
  // One battle in 32 begins with a first strike.
  BattleSetup.FirstStrike = R(32) == 0;
  FieldServices->StartBattle();
}

void TQorgParty::StartPan(int32_t direction, int32_t tiles, int32_t speed) {
  // A pan of more tiles than 32 bits hold goes as far as they do.
  const int64_t distance = int64_t{tiles} * 256;
  // Moves the target, not the offset, so pans ordered in a row add up. Two tiles up raise
  // PanTargetY by 512, since a larger offset means a camera further up.
  switch (direction) {
  case 0:
    PanTargetY = ClampToInt32(PanTargetY + distance);
    break;
  case 1:
    PanTargetX = ClampToInt32(PanTargetX - distance);
    break;
  case 2:
    PanTargetY = ClampToInt32(PanTargetY - distance);
    break;
  case 3:
    PanTargetX = ClampToInt32(PanTargetX + distance);
    break;
  default:
    break;
  }
  PanSpeed = PanSpeedOf(speed);
}

void TQorgParty::ResetPan(int32_t speed) {
  PanTargetX = DefaultPanX;
  PanTargetY = DefaultPanY;
  PanSpeed = PanSpeedOf(speed);
}

int32_t TQorgParty::GetPanFrames() const {
  if (PanSpeed <= 0) return 0;
  const auto frames = [this](int32_t target, int32_t offset) {
    // Rounds up, as a shortened last step still takes a frame: 100 units at speed 16 need 7. The
    // longer axis decides.
    return ClampToInt32((std::abs(int64_t{target} - offset) + PanSpeed - 1) / PanSpeed);
  };
  return std::max(frames(PanTargetX, PanX), frames(PanTargetY, PanY));
}

void TQorgParty::SetPanOffsetX(int32_t value) {
  // Offset and target change together, so UpdatePan finds nothing to do; the camera itself is not
  // moved here.
  PanX = PanTargetX = value;
}

void TQorgParty::SetPanOffsetY(int32_t value) {
  PanY = PanTargetY = value;
}
