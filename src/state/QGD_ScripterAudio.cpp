// The music, sound and movie commands, with the memorised music.
#include "state/QGD_Scripter.h"

#include "data/RuntimeData.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "state/QGD_System.h"

#include <utility>

namespace {

// A sound command whose text is exactly this name stops the sounds instead of naming a file to
// play.
constexpr const char* SoundsOffName = "(OFF)";

// Wave output comes back and the menu sounds are locked again however the movie ends.
class TWaveOutputPause {
public:
  TWaveOutputPause() { AudioDisableWave(); }
  ~TWaveOutputPause() {
    AudioEnableWave();
    // A destructor raises nothing, so a missing state is skipped here.
    if (QorgSystem.IfInstalled() != nullptr) QorgSystem->CacheMenuSounds();
  }
  // Copying is barred because each copy's destructor would turn wave output back on, possibly
  // while the movie still plays.
  TWaveOutputPause(const TWaveOutputPause&) = delete;
  TWaveOutputPause& operator=(const TWaveOutputPause&) = delete;
};

} // namespace

void TQorgBaseScripter::CmdPlayMusic(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorMusic music;
  music.FileName = line.Text;
  music.FadeIn = line.GetParam(0);
  music.Volume = line.GetParam(1);
  music.Tempo = line.GetParam(2);
  music.Balance = line.GetParam(3);
  System().PlayMusic(music, false);
}

void TQorgBaseScripter::CmdFadeOutMusic(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().FadeOutMusic(line.GetParam(0));
}

void TQorgBaseScripter::CmdMemorizeMusic(TQorgScriptData&, const TQorEventScriptLine&) {
  TQorgSystem& system = System();
  system.Music[msMemorized].Assign(system.Music[msCurrent]);
}

void TQorgBaseScripter::CmdPlayMemorizedMusic(TQorgScriptData&, const TQorEventScriptLine&) {
  TQorgSystem& system = System();
  TQorMusic& memorized = system.Music[msMemorized];
  // The reference points into the system's own slot, so the zero stays there and later plays of
  // the memorised music start without a fade as well.
  memorized.FadeIn = 0;
  system.PlayMusic(memorized, false);
}

void TQorgBaseScripter::CmdPlaySound(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (line.Text == SoundsOffName) {
    AudioStopSounds();
    return;
  }
  TQorSound sound;
  sound.FileName = line.Text;
  sound.Volume = line.GetParam(0);
  sound.Tempo = line.GetParam(1);
  sound.Balance = line.GetParam(2);
  System().PlaySound(sound);
}

void TQorgBaseScripter::CmdPlayMovie(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  TQorMusic& current = system.Music[msCurrent];
  // The wave player is released while the movie plays.
  if (IsRiffFile(TQorgSystem::FindMusicFile(current.FileName))) system.FadeOutMusic(0);
  // With parameter 0 at zero, parameters 1 and 2 are the position itself; otherwise they are
  // variable numbers, so a 5 in parameter 1 takes the value of variable 5.
  std::pair<int32_t, int32_t> at{line.GetParam(1), line.GetParam(2)};
  if (line.GetParam(0) != 0)
    at = {system.GetVariable(line.GetParam(1)), system.GetVariable(line.GetParam(2))};
  {
    // The inner block ends the pause before the music restarts below, so wave output is on again
    // by then, even for music that needs it.
    TWaveOutputPause pause;
    const std::string file = FindResourceFile(line.Text, "Movie", MovieExtensions);
    GameDisplay->PlayMovie(file, at.first, at.second, line.GetParam(3), line.GetParam(4));
    GameInput->Update();
  }
  // The music is requested again whether or not it was faded out above, and the zero is stored in
  // the current slot itself.
  current.FadeIn = 0;
  system.PlayMusic(current, false);
}
