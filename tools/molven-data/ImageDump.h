// `molven-data dump` for image files.
#pragma once

#include <string>

// True when the bytes start like an image file the game reads: PNG, XYZ or BMP.
bool IsImageFile(const std::string& bytes);

// Loads an image file into a sheet as the game does and prints it as JSON to standard output:
// {"kind": "image", "width": W, "height": H, "palette": "<hex of 768 bytes>",
// "pixels": "<hex, row by row from the top>"}. On failure prints the engine's message to
// standard error and answers 1.
int DumpImageFile(const std::string& path);
