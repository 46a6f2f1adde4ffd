// Our own music, written as standard MIDI files (format 1), and the synthesised sounds,
// written as 16-bit PCM wave files.
#pragma once

#include <string>
#include <vector>

struct TNamedFile {
  std::string Name; // base name with its extension
  std::string Bytes;
};

// Title, Town, Battle, Victory, Inn, Meadows, Cave and Boat. Each marks its loop point with
// controller 111; the victory fanfare loops after its opening flourish and the inn jingle rests at
// its end.
std::vector<TNamedFile> ComposeMusic();
// Cursor, Decision, Cancel, Buzzer, BattleStart, Attack, Damage, Heal and Step.
std::vector<TNamedFile> SynthesiseSounds();
// The inn jingle played on a synthesised music box, as a wave file (the source of the MP3).
std::string RenderInnTune();
