/*
 * Routes music to one of three players and sound effects to a bank of wave slots, turning
 * exceptions on the way into a false result. The MIDI and wave players live from their Enable to
 * their Disable call, while the MP3 player is made with the object; an absent player is passed
 * over. Music is told apart by the file's first four bytes or its extension. A sound is looked up
 * by full name among the slots and loaded into a chosen one when no slot holds it.
 */
#include "media/AudioSonvex.h"

#include "media/MP3Player.h"
#include "media/MidiPlay.h"
#include "media/WavePlayer.h"
#include "platform/PlatformFiles.h"

#include <algorithm>
#include <cmath>

TLink<TAudioSonvex> SonvexAudio("SonvexAudio");

namespace {

// Runs an operation; any failure is silence and false.
template <class F> bool Guarded(F operation) {
  try {
    operation();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Searching for a slash as well as a dot keeps a dot in a folder name from counting: "a.b/song"
// gives "", "b/SONG.MP3" gives ".mp3".
std::string LowerExtension(const std::string& name) {
  size_t dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return "";
  std::string extension = name.substr(dot);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

} // namespace

TAudioSonvex::TAudioSonvex() {
  // If the MP3 player cannot be made, FMP3 stays null and the other players still work.
  Guarded([&] { FMP3 = std::make_unique<TMP3Player>(); });
}

TAudioSonvex::~TAudioSonvex() {
  FMP3.reset();
  DisableMidi();
  DisableWave();
}

bool TAudioSonvex::EnableMidi() {
  return Guarded([&] {
    if (!FMidi) FMidi = std::make_unique<TMidiPlayer>();
  });
}

bool TAudioSonvex::EnableWave() {
  return Guarded([&] {
    if (!FWave) {
      Locked.fill(false); // a new player holds no sounds
      FWave = std::make_unique<TWavePlayer>();
    }
    // Runs on a repeated call too: the slot searches index SlotCount sounds without asking the
    // player how many it has.
    FWave->SetSoundCount(SlotCount);
  });
}

bool TAudioSonvex::DisableMidi() {
  return Guarded([&] { FMidi.reset(); });
}

bool TAudioSonvex::DisableWave() {
  return Guarded([&] {
    FWave.reset();
    Locked.fill(false);
  });
}

bool TAudioSonvex::PlayMusic(const std::string& fileName) {
  // Tells a file that no player took from one that started, as neither case throws.
  bool taken = false;
  bool ok = Guarded([&] {
    // The old music stops before the new file is read, so a missing or unplayable file leaves
    // silence.
    StopMusic();
    std::string name = ExpandFileName(fileName);
    std::string head = ReadCp932File(name).substr(0, 4);
    if (head.size() < 4) throw EInvalidOperation("Too short");
    if (head == "MThd" && FMidi) {
      FMidi->LoadFromFile(name);
      FMidi->Play();
      taken = true;
    } else if (head == "RIFF" && FWave) {
      FWave->Music()->LoadFromFile(name);
      FWave->Music()->Play(100, 100, 50, true);
      taken = true;
    } else if (LowerExtension(name) == ".mp3" && FMP3) {
      FMP3->Play(name);
      taken = true;
    }
  });
  return ok && taken;
}

bool TAudioSonvex::StopMusic() {
  return Guarded([&] {
    if (FMP3) FMP3->Stop();
    if (FWave) FWave->Music()->Stop();
    if (FMidi) FMidi->Stop();
  });
}

bool TAudioSonvex::FadeInMusic(int ms) {
  return Guarded([&] {
    if (FMP3) FMP3->FadeIn(ms);
    if (FWave) FWave->Music()->FadeIn(ms);
    if (FMidi) FMidi->FadeIn(ms);
  });
}

bool TAudioSonvex::FadeOutMusic(int ms) {
  return Guarded([&] {
    if (FMP3) FMP3->FadeOut(ms);
    if (FWave) FWave->Music()->FadeOut(ms);
    if (FMidi) FMidi->FadeOut(ms);
  });
}

bool TAudioSonvex::SetMusicVolume(int volume) {
  return Guarded([&] {
    if (FMP3) FMP3->SetVolume(volume);
    if (FWave) FWave->Music()->SetVolume(-1, volume);
    if (FMidi) FMidi->SetVolume(volume);
  });
}

bool TAudioSonvex::SetMusicTempo(int tempo) {
  return Guarded([&] {
    if (FMP3) FMP3->SetTempo(tempo);
    if (FWave) FWave->Music()->SetTempo(-1, tempo);
    if (FMidi) FMidi->SetTempo(tempo);
  });
}

bool TAudioSonvex::SetMusicBalance(int balance) {
  return Guarded([&] {
    if (FMP3) FMP3->SetBalance(balance);
    if (FWave) FWave->Music()->SetBalance(-1, balance);
    if (FMidi) FMidi->SetBalance(balance);
  });
}

bool TAudioSonvex::IsMusicPlaying() {
  bool playing = false;
  Guarded([&] {
    playing = (FMP3 && FMP3->Playing()) || (FWave && FWave->Music()->IsPlaying()) ||
              (FMidi && FMidi->Playing());
  });
  return playing;
}

// Asks the MP3 and MIDI players; wave music does not count here.
bool TAudioSonvex::HasMusicPlayedOnce() {
  bool once = false;
  Guarded([&] { once = (FMP3 && FMP3->PlayedOnce()) || (FMidi && FMidi->PlayedOnce()); });
  return once;
}

// MIDI answers in ticks and MP3 in whole seconds, 12.9 giving 12. If a query throws, a value
// already read is dropped for 0.
int TAudioSonvex::GetMusicPosition() {
  int position = 0;
  if (!Guarded([&] {
        if (FMP3 && FMP3->Playing()) position = static_cast<int>(std::trunc(FMP3->GetPosition()));
        if (FWave && FWave->Music()->IsPlaying())
          position = static_cast<int>(std::trunc(FWave->Music()->GetPosition()));
        if (FMidi && FMidi->Playing()) position = FMidi->Position();
      }))
    return 0;
  return position;
}

// Names are compared exactly, so callers pass the result of ExpandFileName.
int TAudioSonvex::FindSoundSlot(const std::string& fullName) {
  if (!FWave) return -1;
  for (int i = 0; i < SlotCount; ++i)
    if (FWave->GetSound(i)->FileName() == fullName) return i;
  return -1;
}

int TAudioSonvex::FindLockedSlot(const std::string& fullName) {
  if (!FWave) return -1;
  for (int i = 0; i < SlotCount; ++i)
    if (Locked[i] && FWave->GetSound(i)->FileName() == fullName) return i;
  return -1;
}

int TAudioSonvex::ChooseSoundSlot() {
  if (!FWave) return -1;
  for (int i = 0; i < SlotCount; ++i)
    if (!Locked[i] && !FWave->GetSound(i)->IsPlaying()) return LastSlot = i;
  // With every slot locked the loop must end after one turn, or it would run for ever; a locked
  // slot is then given up. After slot 15 the turn goes back to 0.
  bool allLocked = std::all_of(Locked.begin(), Locked.end(), [](bool l) { return l; });
  do {
    LastSlot = (LastSlot + 1) % SlotCount;
  } while (!allLocked && Locked[LastSlot]);
  return LastSlot;
}

// A sound already held plays from its own slot without a reload; played stays false when there is
// no wave player to offer a slot.
bool TAudioSonvex::PlaySound(const std::string& fileName, int volume, int tempo, int balance) {
  bool played = false;
  bool ok = Guarded([&] {
    std::string name = ExpandFileName(fileName);
    int slot = FindSoundSlot(name);
    if (slot < 0) {
      slot = ChooseSoundSlot();
      if (slot < 0) return;
      Locked[slot] = false; // it no longer holds the sound that was locked there
      FWave->GetSound(slot)->LoadFromFile(name);
    }
    FWave->GetSound(slot)->Play(volume, tempo, balance, false);
    played = true;
  });
  return ok && played;
}

bool TAudioSonvex::StopSounds() {
  return Guarded([&] {
    if (FWave)
      for (int i = 0; i < SlotCount; ++i) FWave->GetSound(i)->Stop();
  });
}

bool TAudioSonvex::LockSound(const std::string& fileName) {
  return Guarded([&] {
    std::string name = ExpandFileName(fileName);
    int slot = FindSoundSlot(name); // a sound already held keeps its slot
    if (slot < 0) {
      slot = ChooseSoundSlot();
      if (slot < 0) return;
      FWave->GetSound(slot)->LoadFromFile(name);
    }
    // Set after the load, so a failed load does not lock a free slot.
    Locked[slot] = true;
  });
}

bool TAudioSonvex::UnlockSound(const std::string& fileName) {
  return Guarded([&] {
    int slot = FindLockedSlot(ExpandFileName(fileName));
    // The sound stays loaded and can still be found until another file takes the slot.
    if (slot >= 0) Locked[slot] = false;
  });
}
