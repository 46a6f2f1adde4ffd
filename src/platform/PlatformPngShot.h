// Writes an RGB565 picture as a truecolour PNG file (the headless runner's screenshots).
#pragma once

#include <cstdint>
#include <string>

// Raises EFCreateError when the file cannot be written.
void WriteRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height);
