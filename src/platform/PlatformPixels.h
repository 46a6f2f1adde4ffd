// Pixel formats at the window's edge.
#pragma once

#include <cstdint>

// RGB565 pixels widened to 0x00RRGGBB, each channel v * 255 / its largest value, rounded down:
// the colours the software renderer gives a picture it scales from RGB565 itself.
void WidenRgb565(const uint16_t* from, uint32_t* to, int count);
