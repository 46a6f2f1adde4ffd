// molven-resart FOLDER: draws the resources compiled into the program: the symbol glyph sheet
// "EXFONT" (a BMP), the start-up logo "LOGO1" (an XYZ image) and the window icon "ICON" (a BMP).
// It uses the generators' own writers: the engine's writers live in a library that embeds these.
#include "Art.h"
#include "ImageFiles.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::string(argv[1]) == "--help";
  if (argc != 2 || help) {
    std::fputs("usage: molven-resart FOLDER\n", help ? stdout : stderr);
    return help ? 0 : 2;
  }
  try {
    std::string folder = argv[1];
    WriteBytes(folder + "/EXFONT.bmp", EncodeBmp(DrawGlyphSheet()));
    WriteBytes(folder + "/LOGO1.xyz", EncodeXyz(DrawLogo()));
    WriteBytes(folder + "/ICON.bmp", EncodeBmp(DrawIcon()));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "molven-resart: %s\n", e.what());
    return 1;
  }
}
