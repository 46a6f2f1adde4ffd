#include "support/SoundLikeness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

std::vector<double> LeftChannel(const std::string& wav) {
  std::vector<double> left;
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

double BestLikeness(const std::vector<double>& s, size_t a, size_t from, size_t to, size_t length) {
  double best = -1;
  for (size_t b = from; b < to && b + length <= s.size(); ++b)
    best = std::max(best, Likeness(s, a, b, length));
  return best;
}
