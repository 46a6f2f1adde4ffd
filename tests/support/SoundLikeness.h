// Comparing stretches of the headless runner's sound output (a 44.1 kHz 16-bit stereo wave):
// whether a sound heard in one place comes back in another.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int SoundRate = 44100;

// The left channel of the runner's wave file.
std::vector<double> LeftChannel(const std::string& wav);

// How alike two stretches of the same length are: 1 for the same sound, near 0 for unrelated ones.
double Likeness(const std::vector<double>& s, size_t a, size_t b, size_t length);

// The best likeness of the stretch at a with any stretch starting between from and to.
double BestLikeness(const std::vector<double>& s, size_t a, size_t from, size_t to, size_t length);
