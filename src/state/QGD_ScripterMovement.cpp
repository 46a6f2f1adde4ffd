// The commands on map characters (visibility, colour flash, forced move routes and waiting for
// them), timed waits and key input.
#include "state/QGD_Scripter.h"

#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"

#include <vector>

namespace {

// Starts actions on map characters and puts the interpreter into its waits. No handler blocks: a
// wait is a flag or a frame count left on the scripter before returning. Times in script lines are
// multiplied by this factor, so 15 becomes 90 frames. Commands naming a character check
// IsOwnerGone before GetCharacter, so a line whose owner has gone is dropped.
constexpr int FramesPerTenth = 6;
// The parameters of a move-route line before its route bytes.
constexpr int32_t RouteStart = 4;

TQorgParty& Player() {
  return *QorgParty;
}

// Presses already latched (the one that started the event) do not count for what follows.
void DropLatchedPresses() {
  GameInput->Update();
}

} // namespace

void TQorgBaseScripter::CmdSetPartyVisible(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The parameter means visible while the party stores hidden, hence the inverted test.
  Player().SetHidden(line.GetParam(0) == 0);
}

void TQorgBaseScripter::CmdFlashCharacter(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (IsOwnerGone(line.GetParam(0), frame)) return;
  const int32_t frames = line.GetParam(5) * FramesPerTenth;
  GetCharacter(line.GetParam(0), frame)
      .StartFlash(line.GetParam(1), line.GetParam(2), line.GetParam(3), line.GetParam(4), frames);
  // The wait uses the flash's own frame count, so both have the same length; with 0 here the
  // script runs on during the flash.
  if (line.GetParam(6) != 0) WaitFrames(frames);
}

void TQorgBaseScripter::CmdSetMoveRoute(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (IsOwnerGone(line.GetParam(0), frame)) return;
  TQorgCharacter* character = &GetCharacter(line.GetParam(0), frame);
  // A route given to the vehicle the player is in moves the player with it.
  if (const auto* vehicle = dynamic_cast<TQorgShip*>(character);
      vehicle != nullptr && Player().VehicleKind == vehicle->Kind)
    character = &Player();
  // A line of seven parameters gives three route bytes, from 4, 5 and 6; one of four or fewer
  // gives an empty route. The buffer lasts only until this handler returns.
  std::vector<uint8_t> bytes;
  for (int32_t i = RouteStart; i < line.GetParamCount(); ++i)
    bytes.push_back(static_cast<uint8_t>(line.GetParam(i)));
  character->StartForcedRoute(bytes.data(), static_cast<int32_t>(bytes.size()), line.GetParam(1),
                              line.GetParam(2) != 0, line.GetParam(3) != 0);
}

void TQorgBaseScripter::CmdWaitForMoves(TQorgScriptData&, const TQorEventScriptLine&) {
  // When WaitsForMoves is false the line has no effect and the script goes straight on.
  if (WaitsForMoves()) WaitingForMoves = 1;
}

void TQorgBaseScripter::CmdHaltMoves(TQorgScriptData&, const TQorEventScriptLine&) {
  TQorgMap& map = *QorgMap;
  for (int i = 0; i < map.GetCharacterCount(); ++i)
    if (TQorgCharacter* character = map.GetCharacter(i)) character->EndForcedRoute();
}

void TQorgBaseScripter::CmdWait(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The count is tested first because a line may carry the time alone. A key wait ignores that
  // time.
  if (line.GetParamCount() > 1 && line.GetParam(1) != 0) {
    WaitingForKey = 1;
    DropLatchedPresses();
    return;
  }
  WaitFrames(line.GetParam(0) * FramesPerTenth);
}

void TQorgBaseScripter::CmdKeyInput(TQorgScriptData&, const TQorEventScriptLine& line) {
  const int32_t n = line.GetParamCount();
  auto flag = [&](int index) { return static_cast<uint8_t>(line.GetParam(index) != 0); };
  KeyVariable = line.GetParam(0);
  KeyDirections = flag(2);
  KeyDecision = flag(3);
  KeyCancel = flag(4);
  // Cleared first because the shorter layouts set only some of these, and values from an earlier
  // key command would otherwise remain.
  KeyDigits = KeySymbols = KeyShift = KeyDown = KeyLeft = KeyRight = KeyUp = KeyTiming = 0;
  KeyTimingVariable = 0;
  // The parameter count selects the layout. Exactly 10 must be tested before the 6 and up branch,
  // since index 5 is shift there but digits in the other two.
  if (n > 10) {
    KeyDigits = flag(5);
    KeySymbols = flag(6);
    KeyTimingVariable = line.GetParam(7);
    KeyTiming = flag(8);
    // This layout names each arrow separately, so the general direction flag from parameter 2 is
    // dropped.
    KeyDirections = 0;
    KeyShift = flag(9);
    KeyDown = flag(10);
    KeyLeft = flag(11);
    KeyRight = flag(12);
    KeyUp = flag(13);
  } else if (n == 10) {
    KeyDirections = 0;
    KeyShift = flag(5);
    KeyDown = flag(6);
    KeyLeft = flag(7);
    KeyRight = flag(8);
    KeyUp = flag(9);
  } else if (n >= 6) {
    KeyDigits = flag(5);
    KeySymbols = flag(6);
    KeyTimingVariable = line.GetParam(7);
    KeyTiming = flag(8);
  }
  // All four arrows together are the same as the general direction flag and are folded into it;
  // with just three set they stay separate.
  if (n > 5 && KeyDown && KeyLeft && KeyRight && KeyUp) {
    KeyDown = KeyLeft = KeyRight = KeyUp = 0;
    KeyDirections = 1;
  }
  if (KeyTiming) KeyTimingFrames = 0;
  // A waiting line leaves the variable alone for now; the settings above stay on the scripter for
  // the wait.
  if (line.GetParam(1) != 0) {
    KeyInputWaiting = 1;
    DropLatchedPresses();
    return;
  }
  // Without waiting, the key state of this moment is stored at once, and event pages are refreshed
  // because a variable has changed.
  System().SetVariable(KeyVariable, GetKeyCode(false));
  RefreshEventPages();
}
