// The screen commands: tone, flash, shake, camera pan, weather, and battle animations shown on
// the map.
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "graphics/GameWindows.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/QGD_Unit.h"
#include "state/SceneServices.h"

#include <algorithm>

namespace {

// Script durations come in tenths of a second, so a parameter of 15 becomes 90 frames.
constexpr int FramesPerTenth = 6;
// A continuous shake lasts this long unless it is stopped.
constexpr int ContinuousShakeFrames = 65535;

TQorgScreen& Screen() {
  return *QorgScreen;
}

} // namespace

// Sets the count the script sits out, at least 1, so a waiting command with a duration of 0 still
// gives up one frame.
void TQorgBaseScripter::WaitFrames(int32_t frames) {
  WaitCount = std::max(1, frames);
}

void TQorgBaseScripter::CmdTintScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The same frame count drives the tone change and the wait, so the script resumes when the
  // change is due to end.
  const int32_t frames = line.GetParam(4) * FramesPerTenth;
  Screen().SetTone(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames);
  if (line.GetParam(5) != 0) WaitFrames(frames);
}

void TQorgBaseScripter::CmdFlashScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  // A line with six parameters or fewer has no mode and is taken as mode 0, the single flash.
  const int32_t mode = line.GetParamCount() > 6 ? line.GetParam(6) : 0;
  const int32_t frames = line.GetParam(4) * FramesPerTenth;
  switch (mode) {
  case 0:
  case 1:
    Screen().StartFlash(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3),
                        frames, mode);
    break;
  case 2:
    Screen().StopFlash();
    break;
  default:
    return;
  }
  // Mode 1 never waits, even with the wait parameter set; only the single flash has an end to wait
  // for.
  if (mode == 0 && line.GetParam(5) != 0) WaitFrames(frames);
}

// In a battle the battle's own picture is erased and shown, as the game over fades it: the
// field's would draw the map over the battle. A battle called but not begun has no picture yet.
void TQorgBaseScripter::CmdEraseScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  QorMessageWindow->Hide();
  int32_t transition = line.GetParam(0);
  // A negative parameter asks for the transition set for map transfers, which the game can change
  // as it runs.
  if (transition < 0) transition = System().GetTransferEraseTransition();
  if (BattleRuns())
    BattleServices->EraseBattleScreen(transition);
  else
    FieldServices->EraseFieldScreen(transition);
}

void TQorgBaseScripter::CmdShowScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  QorMessageWindow->Hide();
  int32_t transition = line.GetParam(0);
  // The counterpart of the erase command: a negative value takes the transfer's show transition,
  // not its erase one.
  if (transition < 0) transition = System().GetTransferShowTransition();
  if (BattleRuns())
    BattleServices->ShowBattleScreen(transition);
  else
    FieldServices->ShowFieldScreen(transition);
}

void TQorgBaseScripter::CmdShakeScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The mode is the fifth parameter; shorter lines have none and shake once.
  const int32_t mode = line.GetParamCount() > 4 ? line.GetParam(4) : 0;
  const int32_t frames = line.GetParam(2) * FramesPerTenth;
  switch (mode) {
  case 0:
    Screen().StartShake(line.GetParam(0), line.GetParam(1), frames, 0);
    if (line.GetParam(3) != 0) WaitFrames(frames);
    break;
  case 1:
    // No wait here whatever the wait parameter says: the script would otherwise stand still for
    // all 65535 frames, some 18 minutes.
    Screen().StartShake(line.GetParam(0), line.GetParam(1), ContinuousShakeFrames, 1);
    break;
  case 2:
    Screen().StopShake();
    break;
  default:
    break;
  }
}

void TQorgBaseScripter::CmdPanScreen(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgParty& player = *QorgParty;
  const int32_t action = line.GetParam(0);
  switch (action) {
  // The action number is itself the value stored: 0 holds the camera, 1 lets it follow. Neither
  // takes time, so both return before the wait below.
  case 0:
  case 1:
    player.CameraFollows = static_cast<uint8_t>(action);
    return;
  case 2:
    player.StartPan(line.GetParam(1), line.GetParam(2), line.GetParam(3));
    break;
  case 3:
    player.ResetPan(line.GetParam(3));
    break;
  default:
    return;
  }
  // The pan's own length, 0 when the camera is already there.
  if (line.GetParam(4) != 0) WaitCount = player.GetPanFrames();
}

void TQorgBaseScripter::CmdSetWeather(TQorgScriptData&, const TQorEventScriptLine& line) {
  Screen().SetWeather(line.GetParam(0), line.GetParam(1));
}

void TQorgBaseScripter::CmdShowAnimation(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  int32_t target = line.GetParam(1);
  // Tested before GetCharacter, which would otherwise look up event id 0 on the map.
  if (IsOwnerGone(target, frame)) return;
  // "This event" has a meaning only within the script's frame, so the screen is handed the event's
  // real id instead.
  if (target == ccThisEvent) target = GetCharacter(target, frame).ID;
  const TQorAnimationItem& animation = *DBAnimation->GetByID(line.GetParam(0));
  Screen().ShowAnimation(animation.ID, 0, target, line.GetParam(3) != 0);
  // Two frames pass for each frame of the animation: one of 10 frames holds the script for 20. The
  // count is set directly, so an animation without frames causes no wait.
  if (line.GetParam(2) != 0) WaitCount = 2 * animation.GetFrameCount();
}
