// a * b / c rounded to the nearest integer (halves away from zero), computed in 64 bits;
// -1 when c is 0.
#pragma once

#include <cstdint>

inline int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = int64_t(a) * b;
  bool negative = (product < 0) != (c < 0);
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t divisor = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  int64_t quotient = int64_t((magnitude + divisor / 2) / divisor);
  return static_cast<int>(negative ? -quotient : quotient);
}
