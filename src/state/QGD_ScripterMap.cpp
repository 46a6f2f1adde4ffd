// The map commands (tileset, panorama, encounter rate, tile substitution), the teleport list
// with the escape point, and the teleport, escape, save and menu permissions.
#include "state/QGD_Scripter.h"

#include "state/QGD_Map.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"

namespace {

// Carries out script lines by copying their parameters into the map, the teleport list or the
// system flags. The handlers ignore the frame and set no waiting state, so what they change is in
// place before the next line runs.
TQorgMap& Map() {
  return *QorgMap;
}

TQorgTeleport& Teleport() {
  return *QorgTeleport;
}

// Narrows without reducing to 0 or 1, unlike the comparisons used for the panorama: 2 is stored as
// 2.
uint8_t Flag(int32_t value) {
  return static_cast<uint8_t>(value);
}

} // namespace

void TQorgBaseScripter::CmdChangeChipSet(TQorgScriptData&, const TQorEventScriptLine& line) {
  Map().SetChipSetId(line.GetParam(0));
}

// After the two loop flags the parameters go in pairs by axis: 2 and 3 are horizontal scrolling
// and speed, 4 and 5 vertical. A speed is passed on even when its scrolling is off.
void TQorgBaseScripter::CmdChangePanorama(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgMap& map = Map();
  map.SetPanoramaLoopX(line.GetParam(0) != 0);
  map.SetPanoramaLoopY(line.GetParam(1) != 0);
  map.SetPanoramaAutoScrollX(line.GetParam(2) != 0);
  map.SetPanoramaSpeedX(line.GetParam(3));
  map.SetPanoramaAutoScrollY(line.GetParam(4) != 0);
  map.SetPanoramaSpeedY(line.GetParam(5));
  // Last: setting the name rebuilds the panorama with the settings above.
  map.SetPanoramaName(line.Text);
}

void TQorgBaseScripter::CmdChangeEncounterSteps(TQorgScriptData&, const TQorEventScriptLine& line) {
  Map().SetEncounterSteps(line.GetParam(0));
}

void TQorgBaseScripter::CmdSubstituteTile(TQorgScriptData&, const TQorEventScriptLine& line) {
  Map().SubstituteTile(line.GetParam(0), line.GetParam(1), line.GetParam(2));
}

void TQorgBaseScripter::CmdSetTeleportDestination(TQorgScriptData&,
                                                  const TQorEventScriptLine& line) {
  // Parameter 0 picks the action. With 1, 7 destination 7 is deleted and the rest of the line is
  // unused; with 0, 7, 10, 12, 1, 30 the call is SetDestination(7, 10, 12, true, 30).
  if (line.GetParam(0) != 0) {
    Teleport().DeleteDestination(line.GetParam(1));
    return;
  }
  Teleport().SetDestination(line.GetParam(1), line.GetParam(2), line.GetParam(3),
                            line.GetParam(4) != 0, line.GetParam(5));
}

// Separate from the destination list: withdrawing the permission leaves stored destinations
// untouched.
void TQorgBaseScripter::CmdSetTeleportAllowed(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().TeleportAllowed = Flag(line.GetParam(0));
}

void TQorgBaseScripter::CmdSetEscapePoint(TQorgScriptData&, const TQorEventScriptLine& line) {
  // There is one escape point, overwritten in place, with no delete form. The switch id is stored
  // even when its flag is 0.
  TQorgTeleportItem& point = *Teleport().GetEscapePoint();
  point.DestMapId = line.GetParam(0);
  point.DestX = line.GetParam(1);
  point.DestY = line.GetParam(2);
  point.SwitchOnArrival = Flag(line.GetParam(3));
  point.ArrivalSwitchId = line.GetParam(4);
}

void TQorgBaseScripter::CmdSetEscapeAllowed(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().EscapeAllowed = Flag(line.GetParam(0));
}

// CmdOpenSaveMenu and CmdOpenMenu do not read SaveAllowed or MenuAllowed themselves, so these
// flags do not stop them.
void TQorgBaseScripter::CmdSetSaveAllowed(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().SaveAllowed = Flag(line.GetParam(0));
}

void TQorgBaseScripter::CmdSetMenuAllowed(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().MenuAllowed = Flag(line.GetParam(0));
}
