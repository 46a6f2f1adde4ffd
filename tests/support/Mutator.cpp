/*
 * Damages copies of a valid file at random and counts those the loader refuses; the same seed
 * repeats the same random draws.
 */
#include "support/Mutator.h"

#include "platform/SysUtils.h"

#include <random>

int CountRefusedMutants(const std::string& original, size_t keepPrefix, uint32_t seed, int rounds,
                        const std::function<void(const std::string&)>& load) {
  std::mt19937 random(seed);
  int refused = 0;
  for (int round = 0; round < rounds; ++round) {
    std::string bytes = original;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && bytes.size() > keepPrefix; ++e) {
      // The loop condition keeps the size above keepPrefix, so the modulus is not zero and the
      // prefix stays whole.
      size_t at = keepPrefix + random() % (bytes.size() - keepPrefix);
      switch (random() % 4) {
      case 0:
        bytes[at] = static_cast<char>(random());
        break;
      case 1:
        // Sets the top bit, giving 0x80 to 0xFF.
        bytes[at] = static_cast<char>(0x80 | random());
        break;
      case 2:
        bytes.erase(at, 1 + random() % 8);
        break;
      default:
        bytes.insert(at, std::string(1 + random() % 4, static_cast<char>(random())));
      }
      // Erasing may leave only the prefix; later edits then start again from the original.
      if (bytes.size() <= keepPrefix) bytes = original;
    }
    try {
      load(bytes);
    } catch (const Exception&) {
      ++refused;
    }
  }
  return refused;
}
