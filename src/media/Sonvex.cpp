/*
 * Forwards a flat set of C-style calls to the one TAudioSonvex held by the SonvexAudio link.
 * AudioCreate fills the link and AudioDestroy empties it. The yes-or-no calls between them go
 * through Answer, which looks the object up afresh each time. AudioGetMusicPosition does its own
 * lookup, because its result is a number and not a truth value.
 */
#include "media/Sonvex.h"

#include "media/AudioSonvex.h"

#include <exception>

namespace {

// Without the facade (no audio device) every routine answers failure, which is silence.
template <class F> int Answer(F operation) {
  // On null the && stops before the operation, so no lambda ever runs without an object.
  TAudioSonvex* audio = SonvexAudio.IfInstalled();
  return audio != nullptr && operation(*audio) ? -1 : 0;
}

std::string Name(const char* fileName) {
  // Building a std::string from a null pointer is undefined, so null becomes an empty name.
  return fileName != nullptr ? fileName : "";
}

} // namespace

int AudioCreate() {
  // A second create also answers 0 and keeps the existing object, so 0 does not prove that there
  // is no audio.
  if (SonvexAudio.IfInstalled() != nullptr) return 0;
  try {
    // A constructor that throws never reaches the assignment.
    SonvexAudio = new TAudioSonvex();
    return -1;
  } catch (const std::exception&) {
    return 0;
  }
}

int AudioDestroy() {
  TAudioSonvex* audio = SonvexAudio.IfInstalled();
  if (audio == nullptr) return 0;
  // The link is emptied before the delete, so a lookup made during destruction finds nothing
  // instead of a dying object.
  SonvexAudio = nullptr;
  delete audio;
  return -1;
}

int AudioEnableMidi() {
  return Answer([](TAudioSonvex& a) { return a.EnableMidi(); });
}
int AudioEnableWave() {
  return Answer([](TAudioSonvex& a) { return a.EnableWave(); });
}
int AudioDisableWave() {
  return Answer([](TAudioSonvex& a) { return a.DisableWave(); });
}
int AudioPlayMusic(const char* fileName) {
  return Answer([&](TAudioSonvex& a) { return a.PlayMusic(Name(fileName)); });
}
int AudioFadeInMusic(int ms) {
  return Answer([&](TAudioSonvex& a) { return a.FadeInMusic(ms); });
}
int AudioFadeOutMusic(int ms) {
  return Answer([&](TAudioSonvex& a) { return a.FadeOutMusic(ms); });
}
int AudioSetMusicVolume(int volume) {
  return Answer([&](TAudioSonvex& a) { return a.SetMusicVolume(volume); });
}
int AudioSetMusicTempo(int tempo) {
  return Answer([&](TAudioSonvex& a) { return a.SetMusicTempo(tempo); });
}
int AudioSetMusicBalance(int balance) {
  return Answer([&](TAudioSonvex& a) { return a.SetMusicBalance(balance); });
}
int AudioStopMusic() {
  return Answer([](TAudioSonvex& a) { return a.StopMusic(); });
}
int AudioIsMusicPlaying() {
  return Answer([](TAudioSonvex& a) { return a.IsMusicPlaying(); });
}
int AudioHasMusicPlayedOnce() {
  return Answer([](TAudioSonvex& a) { return a.HasMusicPlayedOnce(); });
}
int AudioPlaySound(const char* fileName, int volume, int tempo, int balance) {
  return Answer(
      [&](TAudioSonvex& a) { return a.PlaySound(Name(fileName), volume, tempo, balance); });
}
int AudioStopSounds() {
  return Answer([](TAudioSonvex& a) { return a.StopSounds(); });
}
int AudioLockSound(const char* fileName) {
  return Answer([&](TAudioSonvex& a) { return a.LockSound(Name(fileName)); });
}
int AudioUnlockSound(const char* fileName) {
  return Answer([&](TAudioSonvex& a) { return a.UnlockSound(Name(fileName)); });
}

int AudioGetMusicPosition() {
  TAudioSonvex* audio = SonvexAudio.IfInstalled();
  return audio != nullptr ? audio->GetMusicPosition() : 0;
}
