/*
 * Keeps one Mersenne Twister for all draws; it starts from seed 1, so until RandSeed runs the
 * sequence is the same on each run.
 */
#include "platform/Random.h"

#include <chrono>
#include <optional>
#include <random>

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(1);
  return generator;
}

std::optional<uint32_t> SeedOverride;

} // namespace

void Randomize() {
  if (SeedOverride) {
    RandSeed(*SeedOverride);
    return;
  }
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // Folds the upper half of the count into the 32 bits that are kept.
  RandSeed(static_cast<uint32_t>(now ^ (now >> 32)));
}

void RandSeed(uint32_t seed) {
  Generator().seed(seed);
}

void SetRandomSeedOverride(uint32_t seed) {
  SeedOverride = seed;
}

// A draw of 0x80000000, half the 32-bit range, with n = 6 gives 3.
int R(int n) {
  if (n < 1) return 0;
  // Multiply-shift keeps the draw the same on every standard library.
  return static_cast<int>((static_cast<uint64_t>(Generator()()) * static_cast<uint64_t>(n)) >> 32);
}
