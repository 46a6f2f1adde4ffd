// `molven-data dump` for image files.
#pragma once

#include <iostream>
#include <string>

// Loads an image file into a sheet as the game does and prints it as JSON to out:
// {"kind": "image", "width": W, "height": H, "palette": "<hex of 768 bytes>",
// "pixels": "<hex, row by row from the top>"}. On failure prints the engine's message to err
// and answers 1.
int DumpImageFile(const std::string& path, std::ostream& out = std::cout,
                  std::ostream& err = std::cerr);
