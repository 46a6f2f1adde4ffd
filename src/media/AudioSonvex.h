// The audio facade: music goes to whichever player takes the file (MIDI, looping wave or MP3),
// sound effects to 16 wave slots that cache their files and can be locked to stay loaded. No
// operation lets an error escape: each answers false instead.
#pragma once

#include "platform/SysUtils.h"

#include <array>
#include <memory>
#include <string>

class TMidiPlayer;
class TWavePlayer;
class TMP3Player;

class TAudioSonvex {
public:
  static constexpr int SlotCount = 16;

  TAudioSonvex();
  ~TAudioSonvex();
  TAudioSonvex(const TAudioSonvex&) = delete;
  TAudioSonvex& operator=(const TAudioSonvex&) = delete;

  bool EnableMidi();
  bool EnableWave();
  bool DisableMidi();
  bool DisableWave();

  bool PlayMusic(const std::string& fileName);
  bool StopMusic();
  bool FadeInMusic(int ms);
  bool FadeOutMusic(int ms);
  bool SetMusicVolume(int volume);
  bool SetMusicTempo(int tempo);
  bool SetMusicBalance(int balance);
  bool IsMusicPlaying();
  bool HasMusicPlayedOnce();
  int GetMusicPosition();

  bool PlaySound(const std::string& fileName, int volume, int tempo, int balance);
  bool StopSounds();
  bool LockSound(const std::string& fileName);
  bool UnlockSound(const std::string& fileName);

  // The slot holding the absolute name, locked or not; -1 when none.
  int FindSoundSlot(const std::string& fullName);
  int FindLockedSlot(const std::string& fullName);
  // The first slot neither locked nor playing; else the next in turn after the last one taken,
  // passing over locked slots unless every slot is locked. -1 without a wave player.
  int ChooseSoundSlot();

  TMidiPlayer* Midi() const { return FMidi.get(); }
  TWavePlayer* Wave() const { return FWave.get(); }
  TMP3Player* MP3() const { return FMP3.get(); }
  bool IsLocked(int slot) const { return Locked[slot]; }

private:
  std::unique_ptr<TMidiPlayer> FMidi;
  std::unique_ptr<TWavePlayer> FWave;
  std::unique_ptr<TMP3Player> FMP3;
  std::array<bool, SlotCount> Locked{};
  int LastSlot = 0;
};

// The one facade that the Audio routines work on: AudioCreate installs it, AudioDestroy frees it.
extern TLink<TAudioSonvex> SonvexAudio;
