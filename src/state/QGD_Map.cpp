/*
 * Holds the state of the map being played: camera, overrides of the map file's settings, tile
 * substitutions and events. Setup enters a map in a fixed order, from dropping the old events
 * through loading the file to placing the camera and creating the new events. Tile questions go
 * through the substitution tables before they reach ChipSetInUse. The class also answers the
 * characters' questions about passage and about who stands where, with events, player and vehicles
 * under one running index.
 */
#include "state/QGD_Map.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/HelperUtils.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "platform/SysUtils.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <limits>

TLink<TQorgMap> QorgMap("QorgMap");

namespace {

const TQorMap& Map() {
  return *CurrentMap;
}

TQorgParty& Party() {
  return *QorgParty;
}

TQorgPanorama& Panorama() {
  return *QorgPanorama;
}

// The autotile shapes whose upper neighbour is another tile: a wall face below it.
bool IsWallShape(int32_t shape) {
  switch (shape) {
  case 20:
  case 21:
  case 22:
  case 23:
  case 33:
  case 34:
  case 35:
  case 36:
  case 37:
  case 42:
  case 43:
  case 45:
  case 46:
    return true;
  default:
    return false;
  }
}

// Swaps a tile within the 144 numbers from base and returns others unchanged. With base 5000 and
// table[3] = 7, cell 5003 becomes 5007, while 5144 stays 5144.
int32_t Substituted(int32_t cell, int32_t base, const std::array<uint8_t, 144>& table) {
  if (cell >= base && cell < base + 144) return base + table[static_cast<size_t>(cell - base)];
  return cell;
}

} // namespace

TQorgMap::TQorgMap() : Events(std::make_unique<TQorgEvent>()) {
  TQorgMap::Clear();
}

TQorgMap::~TQorgMap() {
  // The map file may outlive this map; it keeps no pointer to graphics that are gone.
  if (CurrentMap.IfInstalled() != nullptr && CurrentMap->ChipSetGraphic == TileGraphic.get()) {
    CurrentMap->ChipSetGraphic = nullptr;
    CurrentMap->CharSetCache = nullptr;
  }
}

void TQorgMap::SetGraphics(std::unique_ptr<TQorChipSetGraphic> tiles,
                           std::unique_ptr<TQorCharSetGraphic> charSets) {
  TileGraphic = std::move(tiles);
  CharSetGraphic = std::move(charSets);
  // The map file holds bare pointers, and the moves above have just freed the graphics set before,
  // so both must be pointed at the new ones here.
  CurrentMap->ChipSetGraphic = TileGraphic.get();
  CurrentMap->CharSetCache = CharSetGraphic.get();
}

void TQorgMap::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&CameraX, 0, "CameraX");
    break;
  case 2:
    d.InitInteger(&CameraY, 0, "CameraY");
    break;
  case 3:
    // The default is -1 because 0 is a valid override for the encounter steps; for the chip set
    // below, 0 means no override.
    d.InitInteger(&EncounterStepsOverride, -1, "EncounterSteps");
    break;
  case 5:
    d.InitInteger(&ChipSetOverride, 0, "ChipSet");
    break;
  case 11:
    d.InitData(Events.get(), "Events");
    break;
  case 21:
    d.InitData(vkBytes, LowerSubstitution.data(), 144, "LowerSubstitution");
    break;
  case 22:
    d.InitData(vkBytes, UpperSubstitution.data(), 144, "UpperSubstitution");
    break;
  case 32:
    d.InitString(&OverridePanoramaName, true, "PanoramaName");
    break;
  case 33:
    d.InitBoolean(&OverrideLoopX, 0, "PanoramaLoopX");
    break;
  case 34:
    d.InitBoolean(&OverrideLoopY, 0, "PanoramaLoopY");
    break;
  case 35:
    d.InitBoolean(&OverrideAutoScrollX, 0, "PanoramaScrollX");
    break;
  case 36:
    d.InitInteger(&OverrideSpeedX, 0, "PanoramaSpeedX");
    break;
  case 37:
    d.InitBoolean(&OverrideAutoScrollY, 0, "PanoramaScrollY");
    break;
  case 38:
    d.InitInteger(&OverrideSpeedY, 0, "PanoramaSpeedY");
    break;
  }
}

// Resets the camera and the overrides only; the events, the graphics and ChipSetInUse are left to
// Setup. Each substitution table starts with every tile standing for itself.
void TQorgMap::Clear() {
  CameraX = CameraY = 0;
  EncounterStepsOverride = -1;
  ChipSetOverride = 0;
  for (size_t i = 0; i < 144; ++i)
    LowerSubstitution[i] = UpperSubstitution[i] = static_cast<uint8_t>(i);
  OverridePanoramaName.clear();
  OverrideLoopX = OverrideLoopY = OverrideAutoScrollX = OverrideAutoScrollY = 0;
  OverrideSpeedX = OverrideSpeedY = 0;
}

void TQorgMap::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The stream holds the overrides, not what follows from them, so the panorama and the chip set
  // in use are worked out again once the fields are read.
  ApplyPanorama();
  HandChipSetToGraphic();
}

void TQorgMap::HandChipSetToGraphic() {
  // ChipSetInUse is set even without a graphic, since passage and terrain are read from it.
  ChipSetInUse = DBChipSet->GetByID(GetChipSetId());
  if (CurrentMap->ChipSetGraphic) CurrentMap->ChipSetGraphic->SetChipSet(ChipSetInUse);
}

void TQorgMap::ApplyPanorama() {
  Panorama().Setup(GetPanoramaName(), IsPanoramaEnabled(), GetPanoramaLoopX(), GetPanoramaLoopY(),
                   GetPanoramaAutoScrollX(), GetPanoramaAutoScrollY(), IsLoopX(), IsLoopY(), false,
                   true, GetPanoramaSpeedX(), GetPanoramaSpeedY(), GetWidth(), GetHeight());
}

// With reset false the overrides held now, such as those just read from a save, stay in force on
// the map that is loaded.
void TQorgMap::Setup(bool reset) {
  if (reset) Clear();
  TQorgParty& player = Party();
  if (player.MapId == 0) throw Exception(LoadResString(65286));
  TQorMap& file = *CurrentMap;
  // The old map's events go before the new map is read: they point into the old map's records,
  // which the read lets go, and the new records take their memory while it is at hand.
  ++MapEntries;
  Events->ClearEvents();
  // Loading and generating come before the rest: the camera limits need the map's size, and the
  // new events need its records.
  file.LoadMap(player.MapId);
  if (file.Generated) file.GenerateDungeon(player.X, player.Y, &*MapTree);
  if (TQorCharSetGraphic* cache = GetCharSetGraphic()) cache->Transparent = true;
  if (TQorChipSetGraphic* tiles = GetChipSetGraphic()) tiles->SetTransparent(true);
  player.RefreshSprite();
  // The pan must be set before the camera, which is placed from it.
  player.SetPanOffsetX(DefaultPanX);
  player.SetPanOffsetY(DefaultPanY);
  // A tile is 256 camera units: at X = 30 with a pan of 2560 the camera goes to 7680 - 2560 =
  // 5120, before the limits are applied.
  SetCameraX(int64_t{player.X} * 256 - player.PanX);
  SetCameraY(int64_t{player.Y} * 256 - player.PanY);
  ApplyPanorama();
  TQorgPanorama& panorama = Panorama();
  // ApplyPanorama has to come first, as it gives the panorama its image name. The position then
  // comes from CameraX and CameraY, which are already limited to the map.
  panorama.LoadImage();
  panorama.SetX(CameraX);
  panorama.SetY(CameraY);
  panorama.UpdateParallax();
  ChipSetInUse = DBChipSet->GetByID(GetChipSetId());
  // Each new item reads its record and picks its page as it is made, so the map file must be
  // complete by now.
  for (int i = 0; i < file.Events.GetCount(); ++i) Events->GetOrCreate(file.Events.GetItem(i)->ID);
}

namespace {

// The camera holds 1/16 pixels in 32 bits, a map's span in tiles * 256 may not fit: on a map
// wider (or taller) than that, the camera goes no further than the last tile edge it holds.
constexpr int64_t CameraReach = int64_t{std::numeric_limits<int32_t>::max()} / 256 * 256;

// A position read from data may lie far outside the map: the arithmetic is 64-bit, and every
// result lies within the map's own span and the camera's reach.
int32_t CameraOnAxis(int64_t v, int32_t tiles, int32_t view, bool loops) {
  const int64_t span = int64_t{tiles} * 256;
  // On a looping axis the position wraps, and adding span brings a negative remainder back into
  // range: with 20 tiles, span is 5120 and -256 becomes 4864.
  if (loops)
    return span <= 0 ? 0 : static_cast<int32_t>(std::min((v % span + span) % span, CameraReach));
  // A map smaller than the view is centred, which makes the camera negative: 15 tiles in a view of
  // 5120 give (3840 - 5120) / 2 = -640.
  if (span < view) return static_cast<int32_t>((span - view) / 2);
  // Otherwise the view stays within the map: 30 tiles in a view of 5120 allow 0 to 7680 - 5120 =
  // 2560.
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::min(span - view, CameraReach)));
}

} // namespace

void TQorgMap::SetCameraX(int64_t x) {
  // The view is 5120 / 256 = 20 tiles wide; SetCameraY uses 3840, which is 15 tiles.
  CameraX = CameraOnAxis(x, GetWidth(), 5120, IsLoopX());
}

void TQorgMap::SetCameraY(int64_t y) {
  CameraY = CameraOnAxis(y, GetHeight(), 3840, IsLoopY());
}

bool TQorgMap::Scrolled(int side, int32_t before, int32_t after, int32_t d) {
  // A camera held at the map's edge has not moved, so panorama, pictures and screen must stay too
  // or they would drift against the map. The result tells the caller whether there was a scroll.
  if (before == after) return false;
  TQorgPanorama& panorama = Panorama();
  TQorgPicture& pictures = *QorgPicture;
  TQorgScreen& screen = *QorgScreen;
  switch (side) {
  case 0:
    panorama.ScrollLeft(d);
    pictures.ScrollLeft(d);
    screen.ScrollLeft(d);
    break;
  case 1:
    panorama.ScrollRight(d);
    pictures.ScrollRight(d);
    screen.ScrollRight(d);
    break;
  case 2:
    panorama.ScrollUp(d);
    pictures.ScrollUp(d);
    screen.ScrollUp(d);
    break;
  default:
    panorama.ScrollDown(d);
    pictures.ScrollDown(d);
    screen.ScrollDown(d);
    break;
  }
  return true;
}

bool TQorgMap::ScrollLeft(int32_t d) {
  const int32_t before = CameraX;
  // Widened before the subtraction so that it cannot overflow; SetCameraX then limits the result,
  // which is why the old value is kept for comparison.
  SetCameraX(int64_t{CameraX} - d);
  return Scrolled(0, before, CameraX, d);
}

bool TQorgMap::ScrollRight(int32_t d) {
  const int32_t before = CameraX;
  SetCameraX(int64_t{CameraX} + d);
  return Scrolled(1, before, CameraX, d);
}

bool TQorgMap::ScrollUp(int32_t d) {
  const int32_t before = CameraY;
  SetCameraY(int64_t{CameraY} - d);
  return Scrolled(2, before, CameraY, d);
}

bool TQorgMap::ScrollDown(int32_t d) {
  const int32_t before = CameraY;
  SetCameraY(int64_t{CameraY} + d);
  return Scrolled(3, before, CameraY, d);
}

int32_t TQorgMap::GetWidth() const {
  return Map().Width;
}
int32_t TQorgMap::GetHeight() const {
  return Map().Height;
}
bool TQorgMap::IsLoopX() const {
  return Map().IsHorizontalLoop();
}
bool TQorgMap::IsLoopY() const {
  return Map().IsVerticalLoop();
}

int32_t TQorgMap::GetLowerTile(int32_t x, int32_t y) const {
  return Substituted(Map().LowerLayer.GetTile(x, y), 5000, LowerSubstitution);
}

int32_t TQorgMap::GetUpperTile(int32_t x, int32_t y) const {
  return Substituted(Map().UpperLayer.GetTile(x, y), 10000, UpperSubstitution);
}

// Both indexes count from the layer's first replaceable tile, not from 5000 or 10000. A layer
// other than 0 and 1 is ignored.
void TQorgMap::SubstituteTile(int layer, int32_t oldIndex, int32_t newIndex) {
  if (layer != 0 && layer != 1) return;
  auto& table = layer == 0 ? LowerSubstitution : UpperSubstitution;
  // Compares what the entries hold now, not their places, so substitutions add up: after 3 to 7, a
  // change of 7 to 9 makes both tiles 3 and 7 show as 9.
  for (uint8_t& entry : table)
    if (entry == oldIndex) entry = static_cast<uint8_t>(newIndex);
}

int32_t TQorgMap::GetEventIdAt(int32_t x, int32_t y) const {
  int32_t id = 0;
  // Later events overwrite earlier ones, so the last in list order is reported, and 0 when the
  // tile is empty.
  Events->ForEachAt(x, y, [&](const TQorgEventItem& e) { id = e.ID; });
  return id;
}

int32_t TQorgMap::GetEventTileAt(int32_t x, int32_t y, int32_t excludedId) const {
  int32_t tile = 0;
  Events->ForEachAt(x, y, [&](const TQorgEventItem& e) {
    // An event without a sprite file shows an upper-layer tile; if it is solid and on layer 0 it
    // takes part in passage as that tile. SpriteIndex 12 gives 10012. The excluded id keeps a
    // moving event from blocking itself.
    if (!e.Through && e.Layer == 0 && e.SpriteName.empty() && e.ID != excludedId)
      tile = e.SpriteIndex + 10000;
  });
  return tile;
}

// Uses the tile after substitution, so replacing a counter tile also changes whether it acts as
// one.
bool TQorgMap::IsCounter(int32_t x, int32_t y) const {
  const int32_t upper = GetUpperTile(x, y);
  return ChipSetInUse != nullptr && upper >= 0 &&
         (ChipSetInUse->GetUpperPassability(upper) & PassCounter) != 0;
}

bool TQorgMap::IsPassable(int32_t x, int32_t y, TPassageDirection side, int32_t excludedId) {
  if (ChipSetInUse == nullptr) return false;
  const int32_t lower = GetLowerTile(x, y);
  int32_t upper = GetUpperTile(x, y);
  const int32_t t = GetEventTileAt(x, y, excludedId);
  // An event's tile stands in for the map's upper tile, unless it is of the kind drawn above,
  // which leaves the map's own tile to decide.
  if (t > 0 && (ChipSetInUse->GetUpperPassability(t) & PassAbove) == 0) upper = t;
  const uint8_t L = lower < 0 ? 0 : ChipSetInUse->GetLowerPassability(lower);
  const uint8_t U = upper < 0 ? 0 : ChipSetInUse->GetUpperPassability(upper);
  // One bit per side: side 2 tests 1 << 2 = 4. A side outside 0 to 3 tests all four bits, and one
  // open side is then enough.
  const uint8_t bits = side >= 0 && side <= 3 ? static_cast<uint8_t>(1 << side) : 0x0F;
  // The upper tile has the first say. If it is open and not drawn above, it decides alone, like a
  // bridge over water; otherwise the lower tile must be open too.
  if ((U & bits) == 0) return false;
  if ((U & PassAbove) == 0 || (L & bits) != 0) return true;
  // A closed lower tile marked as a wall can still be entered where its autotile shape is one of
  // those listed: tile 4020 has shape 4020 % 50 = 20 and passes.
  return (L & PassWall) != 0 && lower >= 0 && IsWallShape(lower % 50);
}

namespace {

// The vehicles on the player's map, boat first.
int VehiclesOnPlayersMap(int32_t mapId, TQorgShip* (&vehicles)[3]) {
  // Fills vehicles from the front and returns how many were set; entries from that count on hold
  // no valid pointer.
  int n = 0;
  for (TQorgShip* v : {&QorgBoat.Get(), &QorgShip.Get(), &QorgAirship.Get()})
    if (v->MapId == mapId) vehicles[n++] = v;
  return n;
}

} // namespace

int TQorgMap::GetCharacterCount() {
  TQorgShip* vehicles[3];
  // The 1 is the player character, who is counted even on a map without events.
  return Events->GetCount() + 1 + VehiclesOnPlayersMap(Party().MapId, vehicles);
}

// The index runs through the events, then the player, then the vehicles on the player's map. With
// 12 events, 0 to 11 are events, 12 is the player and 13 the first vehicle there. Past the end the
// result is null, which ends the loop in GetCharacterAt.
TQorgCharacter* TQorgMap::GetCharacter(int index) {
  if (index < 0) return nullptr;
  if (index < Events->GetCount()) return Events->GetItem(index);
  index -= Events->GetCount();
  TQorgParty& player = Party();
  if (index == 0) return &player;
  TQorgShip* vehicles[3];
  const int n = VehiclesOnPlayersMap(player.MapId, vehicles);
  return index <= n ? vehicles[index - 1] : nullptr;
}

// Finds the first character on the tile at index or later and sets index to its place, so a caller
// goes on with index + 1. Events come from the tile index; the few others are compared one by one.
TQorgCharacter* TQorgMap::GetCharacterAt(int32_t x, int32_t y, int& index) {
  const int events = Events->GetCount();
  if (index < events) {
    if (TQorgEventItem* e = Events->GetEventAt(x, y, index)) return e;
    index = events;
  }
  // The player character and the vehicles.
  for (; TQorgCharacter* c = GetCharacter(index); ++index)
    if (c->X == x && c->Y == y) return c;
  return nullptr;
}

uint8_t TQorgMap::GetUpperTilePassage(int32_t index) {
  // Takes the index without the 10000 that upper tiles start from. Without a chip set the result
  // is 0, no passage at all.
  return ChipSetInUse ? ChipSetInUse->GetUpperPassability(index + 10000) : 0;
}

TQorgCharacter* TQorgMap::GetPlayer() {
  return &Party();
}

bool TQorgMap::EventsMayMove() {
  // While the foreground script runs, events stand still unless MessageEventsMove is set.
  return !QorgScripter->IsRunning() || QorgSystem->MessageEventsMove != 0;
}

void TQorgMap::SetSwitch(int32_t id, uint8_t value) {
  QorgSystem->SetSwitch(id, value);
}

void TQorgMap::RefreshEvents() {
  Events->RefreshPages();
}

void TQorgMap::PlaySound(const TQorMoveRouteItem& command) {
  TQorSound sound;
  sound.FileName = command.SoundFile;
  sound.Volume = command.SoundVolume;
  sound.Tempo = command.SoundTempo;
  sound.Balance = command.SoundBalance;
  QorgSystem->PlaySound(sound);
}

int32_t TQorgMap::GetEncounterSteps() const {
  if (EncounterStepsOverride != -1) return EncounterStepsOverride;
  return MapTree->GetByID(Party().MapId)->EncounterSteps;
}

int32_t TQorgMap::GetChipSetId() const {
  return ChipSetOverride != 0 ? ChipSetOverride : Map().ChipSetId;
}

// An id of 0 removes the override and brings back the map file's chip set.
void TQorgMap::SetChipSetId(int32_t id) {
  ChipSetOverride = id;
  HandChipSetToGraphic();
}

bool TQorgMap::IsPanoramaEnabled() const {
  return !OverridePanoramaName.empty() || Map().UsePanorama != 0;
}

std::string TQorgMap::GetPanoramaName() const {
  // The override's name decides for the whole group: while it is empty, the loop, scroll and speed
  // overrides are ignored and the getters below use the map file's values.
  return OverridePanoramaName.empty() ? Map().PanoramaFile : OverridePanoramaName;
}

bool TQorgMap::GetPanoramaLoopX() const {
  return (OverridePanoramaName.empty() ? Map().PanoramaLoopX : OverrideLoopX) != 0;
}

bool TQorgMap::GetPanoramaLoopY() const {
  return (OverridePanoramaName.empty() ? Map().PanoramaLoopY : OverrideLoopY) != 0;
}

bool TQorgMap::GetPanoramaAutoScrollX() const {
  return (OverridePanoramaName.empty() ? Map().PanoramaScrollX : OverrideAutoScrollX) != 0;
}

int32_t TQorgMap::GetPanoramaSpeedX() const {
  return OverridePanoramaName.empty() ? Map().PanoramaSpeedX : OverrideSpeedX;
}

bool TQorgMap::GetPanoramaAutoScrollY() const {
  return (OverridePanoramaName.empty() ? Map().PanoramaScrollY : OverrideAutoScrollY) != 0;
}

int32_t TQorgMap::GetPanoramaSpeedY() const {
  return OverridePanoramaName.empty() ? Map().PanoramaSpeedY : OverrideSpeedY;
}

void TQorgMap::SetPanoramaName(const std::string& name) {
  const std::string old = OverridePanoramaName;
  OverridePanoramaName = name;
  // Runs even for an unchanged name, so new loop or speed overrides take effect; they must
  // therefore be set before this call. The image is loaded again only when the name differs.
  ApplyPanorama();
  if (name != old) Panorama().LoadImage();
}

int32_t TQorgMap::GetTerrainID(int32_t x, int32_t y) {
  const int32_t lower = GetLowerTile(x, y);
  // Terrain 0 stands for no chip set or no lower tile; GetBushDepth gives depth 0 for a terrain
  // the database lacks.
  return ChipSetInUse == nullptr || lower < 0 ? 0 : ChipSetInUse->GetTerrainOfTile(lower);
}

int32_t TQorgMap::GetBushDepth(int32_t terrainId) {
  const TQorGroundItem* ground = DBGround->FindItem(terrainId);
  return ground ? ground->BushDepth : 0;
}
