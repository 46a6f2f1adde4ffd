// Opens the SDL window at 2x, presents a board whose every pixel differs from its neighbours,
// writes what the window should show (each board pixel as a 2x2 block) to EXPECTED.png, then keeps
// presenting until the window is closed.
// usage: molven-present-probe EXPECTED.png
#include "media/VistrelDraw.h"
#include "platform/Application.h"
#include "platform/PlatformPngShot.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molven-present-probe EXPECTED.png\n");
    return 2;
  }
  SetPlatform(CreateSdlPlatform());
  Application.Title = "Present Probe";
  int status = 0;
  {
    TVistrelDraw display;
    display.SetScreenZoom(true);
    display.SetScreenMode(smWindow);
    display.Initialize();
    TVistrelBoard& board = *display.Board();
    std::vector<uint16_t> expected(640 * 480);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        uint16_t pixel = static_cast<uint16_t>(((x & 31) << 11) | ((y & 63) << 5) | ((x + y) & 31));
        board.GetScanLine(y)[x] = pixel;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) expected[(2 * y + dy) * 640 + 2 * x + dx] = pixel;
      }
    }
    WriteRgb565Png(argv[1], expected.data(), 640, 480);
    while (!Application.Terminated()) {
      display.Present();
      Application.ProcessMessages();
      Platform().Sleep(20);
    }
  }
  SetPlatform(nullptr);
  return status;
}
