// Comparing stretches of the headless runner's sound output (a 44.1 kHz 16-bit stereo wave):
// whether a sound heard in one place comes back in another.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

constexpr int SoundRate = 44100;

// The left channel of the runner's wave file.
std::vector<double> LeftChannel(const std::string& wav);

// How alike two stretches of the same length are: 1 for the same sound, near 0 for unrelated ones.
double Likeness(const std::vector<double>& s, size_t a, size_t b, size_t length);

// The best likeness of the stretch at a with any stretch starting between from and to.
double BestLikeness(const std::vector<double>& s, size_t a, size_t from, size_t to, size_t length);

// The pitch in Hz of the stretch [from, from + length), a steady tone, by its zero crossings.
double ToneHz(const std::vector<double>& s, size_t from, size_t length);

// A stretch in which one of the tones sounds.
struct TToneRun {
  int Tone; // index into the tones looked for
  size_t From, Length;
};

inline std::ostream& operator<<(std::ostream& out, const TToneRun& run) {
  return out << "tone " << run.Tone << " from " << run.From << " for " << run.Length;
}

// The runs of the tones (in Hz, each told by its pitch within 3 %) through [from, to) of s, in
// order; the short stretches where one tone meets the next (silence, mixtures) are left out.
std::vector<TToneRun> ToneRuns(const std::vector<double>& s, const std::vector<double>& tones,
                               size_t from, size_t to);
