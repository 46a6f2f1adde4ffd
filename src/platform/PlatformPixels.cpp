/*
 * Widens each channel with truncating integer arithmetic: red 16 becomes 16 * 255 / 31 = 131.
 */
#include "platform/PlatformPixels.h"

void WidenRgb565(const uint16_t* from, uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t p = from[i];
    to[i] = ((p >> 11) * 255 / 31) << 16 | ((p >> 5 & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
  }
}
