// The program's one random generator, seeded once at start-up.
#pragma once

#include <cstdint>

// Seeds from the clock, or from the seed that SetRandomSeedOverride fixed (tools and tests).
void Randomize();
void RandSeed(uint32_t seed);
void SetRandomSeedOverride(uint32_t seed);
// A uniform integer 0 .. n - 1 (0 when n < 1).
int R(int n);
