// The commands that place the player, the vehicles and the map events, and read the map at a
// tile.
#include "state/QGD_Scripter.h"

#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

namespace {

TQorgParty& Player() {
  return *QorgParty;
}

TQorgMap& Map() {
  return *QorgMap;
}

struct TTile {
  int32_t X, Y;
};

// (P[at], P[at + 1]), or the variables they name when P[at - 1] is set.
TTile TileOperand(TQorgSystem& system, const TQorEventScriptLine& line, int at) {
  if (line.GetParam(at - 1) == 0) return {line.GetParam(at), line.GetParam(at + 1)};
  return {system.GetVariable(line.GetParam(at)), system.GetVariable(line.GetParam(at + 1))};
}

// On the loaded map; a place on another map is known only to lie at or after its corner.
bool IsPlaceOnMap(int32_t mapId, const TTile& tile) {
  if (tile.X < 0 || tile.Y < 0) return false;
  if (mapId != 0 && mapId != Player().MapId) return mapId > 0;
  const TQorgMap& map = Map();
  return tile.X < map.GetWidth() && tile.Y < map.GetHeight();
}

// 10005 the frame's own event, any other code the map event of that id.
TQorgEventItem& EventOf(int32_t code, const TQorgScriptData& frame) {
  return *TQorgBaseScripter::MapEvents().GetByID(code == ccThisEvent ? frame.OwnerEventId : code);
}

// 1..4 up, right, down, left; other values leave the direction.
void SetDirectionByCode(TQorgCharacter& character, int32_t code) {
  if (code >= 1 && code <= 4) character.Direction = static_cast<TDirection>(code - 1);
}

} // namespace

void TQorgBaseScripter::CmdMemorizeLocation(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  const TQorgParty& player = Player();
  system.SetVariable(line.GetParam(0), player.MapId);
  system.SetVariable(line.GetParam(1), player.X);
  system.SetVariable(line.GetParam(2), player.Y);
}

void TQorgBaseScripter::CmdBoardOrLeaveVehicle(TQorgScriptData&, const TQorEventScriptLine&) {
  Player().BoardOrLeaveVehicle();
}

void TQorgBaseScripter::CmdSetVehicleLocation(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgParty& player = Player();
  const int32_t kind = line.GetParam(0) + 1;
  TQorgCharacter* target = player.VehicleKind == kind && kind != vhNone
                               ? static_cast<TQorgCharacter*>(&player)
                               : VehicleOfKind(kind);
  if (target == nullptr) return;
  TQorgSystem& system = System();
  const bool fromVariables = line.GetParam(1) != 0;
  const int32_t mapId = fromVariables ? system.GetVariable(line.GetParam(2)) : line.GetParam(2);
  const TTile tile = fromVariables ? TTile{system.GetVariable(line.GetParam(3)),
                                           system.GetVariable(line.GetParam(4))}
                                   : TTile{line.GetParam(3), line.GetParam(4)};
  if (fromVariables && !IsPlaceOnMap(mapId, tile)) return;
  // The party aboard moves with its vehicle at once, whichever runner this is, so the lines
  // after this one read the new map and place. A map event whose map is left so goes with its
  // map; its script runs on without its owner, as a transfer leaves the frames of the old map.
  target->SetPosition(mapId, tile.X, tile.Y);
  // A place from variables is the place alone.
  if (fromVariables) return;
  if (line.GetParamCount() >= 6) SetDirectionByCode(*target, line.GetParam(5));
  target->UpdateFacing();
}

void TQorgBaseScripter::CmdSetEventLocation(TQorgScriptData& frame,
                                            const TQorEventScriptLine& line) {
  if (IsOwnerGone(line.GetParam(0), frame)) return;
  TQorgEventItem& event = EventOf(line.GetParam(0), frame);
  const TTile tile = TileOperand(System(), line, 2);
  if (line.GetParam(1) != 0) {
    if (IsPlaceOnMap(0, tile)) event.SetPosition(0, tile.X, tile.Y);
    return;
  }
  event.SetPosition(0, tile.X, tile.Y);
  if (line.GetParamCount() >= 5 && line.GetParam(4) >= 1 && line.GetParam(4) <= 4) {
    SetDirectionByCode(event, line.GetParam(4));
    event.UpdateFacing();
  }
}

void TQorgBaseScripter::CmdSwapEventLocations(TQorgScriptData& frame,
                                              const TQorEventScriptLine& line) {
  if (IsOwnerGone(line.GetParam(0), frame) || IsOwnerGone(line.GetParam(1), frame)) return;
  TQorgEventItem& first = EventOf(line.GetParam(0), frame);
  TQorgEventItem& second = EventOf(line.GetParam(1), frame);
  const TTile firstTile{first.X, first.Y};
  first.SetPosition(0, second.X, second.Y);
  second.SetPosition(0, firstTile.X, firstTile.Y);
}

void TQorgBaseScripter::CmdGetTerrainId(TQorgScriptData&, const TQorEventScriptLine& line) {
  const TTile tile = TileOperand(System(), line, 1);
  const int32_t terrain = IsPlaceOnMap(0, tile) ? Map().GetTerrainID(tile.X, tile.Y) : 0;
  System().SetVariable(line.GetParam(3), terrain);
}

void TQorgBaseScripter::CmdGetEventId(TQorgScriptData&, const TQorEventScriptLine& line) {
  const TTile tile = TileOperand(System(), line, 1);
  const int32_t id = IsPlaceOnMap(0, tile) ? Map().GetEventIdAt(tile.X, tile.Y) : 0;
  System().SetVariable(line.GetParam(3), id);
}

void TQorgBaseScripter::TransferParty(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
  TFieldServices& field = *FieldServices;
  field.RequestTransfer(mapId, x, y, direction);
  // Else the field carries it out at the end of its frame.
  if (!TransfersAtOnce()) return;
  // The party's move to another map leaves the frames without their owners.
  field.PerformTransfer();
}

void TQorgBaseScripter::CmdTransferParty(TQorgScriptData&, const TQorEventScriptLine& line) {
  TransferParty(line.GetParam(0), line.GetParam(1), line.GetParam(2),
                line.GetParamCount() >= 4 ? line.GetParam(3) : 0);
}

void TQorgBaseScripter::CmdRecallLocation(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  const int32_t mapId = system.GetVariable(line.GetParam(0));
  const TTile tile{system.GetVariable(line.GetParam(1)), system.GetVariable(line.GetParam(2))};
  if (!IsPlaceOnMap(mapId, tile) || mapId <= 0) return;
  TransferParty(mapId, tile.X, tile.Y, line.GetParamCount() >= 4 ? line.GetParam(3) : 0);
}
