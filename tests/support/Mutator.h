// A seeded mutator for data-file tests: every mutant must load or raise an Exception, never
// crash, hang or allocate without bound (the sanitizer build checks memory too).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Runs `rounds` mutants of original (1 to 4 byte changes, erasures or insertions after the
// first keepPrefix bytes, which hold the signature) through load, and answers how many of them
// raised an Exception.
int CountRefusedMutants(const std::string& original, size_t keepPrefix, uint32_t seed, int rounds,
                        const std::function<void(const std::string&)>& load);
