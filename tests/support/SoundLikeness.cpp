/*
 * Measures sound held as plain sample values: LeftChannel takes them out of the wave bytes,
 * Likeness and BestLikeness compare stretches by normalised correlation, and ToneHz and ToneRuns
 * tell pitches by zero crossings. Positions and lengths count samples.
 */
#include "support/SoundLikeness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

std::vector<double> LeftChannel(const std::string& wav) {
  std::vector<double> left;
  // Skips a 44-byte header, then reads four bytes a stereo frame; a cut last frame is dropped.
  for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
    int16_t sample;
    std::memcpy(&sample, wav.data() + at, sizeof sample);
    left.push_back(sample);
  }
  return left;
}

double Likeness(const std::vector<double>& s, size_t a, size_t b, size_t length) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < length; ++i) {
    ab += s[a + i] * s[b + i];
    aa += s[a + i] * s[a + i];
    bb += s[b + i] * s[b + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Only b is checked against the end of s; the stretch at a must fit. Gives -1 when no start fits.
double BestLikeness(const std::vector<double>& s, size_t a, size_t from, size_t to, size_t length) {
  double best = -1;
  for (size_t b = from; b < to && b + length <= s.size(); ++b)
    best = std::max(best, Likeness(s, a, b, length));
  return best;
}

double ToneHz(const std::vector<double>& s, size_t from, size_t length) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + length && i < s.size(); ++i)
    crossings += (s[i - 1] < 0) != (s[i] < 0);
  // Two crossings make a cycle: 35 in 1764 samples give 17.5 * 25 = 437.5 Hz.
  return crossings / 2.0 * SoundRate / static_cast<double>(length);
}

std::vector<TToneRun> ToneRuns(const std::vector<double>& s, const std::vector<double>& tones,
                               size_t from, size_t to) {
  const size_t step = SoundRate / 100, window = SoundRate / 25; // 10 and 40 ms
  to = std::min(to, s.size());
  std::vector<TToneRun> runs;
  for (size_t at = from; at + window <= to; at += step) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += s[i] * s[i];
    if (std::sqrt(sum / window) < 2000) continue; // quiet
    const double hz = ToneHz(s, at, window);
    for (int t = 0; t < static_cast<int>(tones.size()); ++t) {
      if (std::abs(hz - tones[t]) > 0.03 * tones[t]) continue;
      // A run ends one step past its last window's start, so one skipped window begins a new run.
      if (!runs.empty() && runs.back().Tone == t && runs.back().From + runs.back().Length >= at)
        runs.back().Length = at + step - runs.back().From;
      else
        runs.push_back({t, at, step});
    }
  }
  std::erase_if(runs, [](const TToneRun& r) { return r.Length < 6 * SoundRate / 100; });
  return runs;
}
