// The frame board: a 16-bit RGB565 pixel surface that the scenes draw into and the display
// shows once per frame.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <vector>

class TVistrelBoard {
public:
  TVistrelBoard() = default;

  int Width() const { return BoardWidth; }
  int Height() const { return BoardHeight; }
  // Bytes from one row to the next; rows are stored top-down. 0 while the height is below 2.
  int Stride() const { return BoardHeight < 2 ? 0 : BoardWidth * 2; }
  // 0 black, 100 normal, 200 white; handed to every sheet blit.
  int Brightness = 100;

  // An unchanged size only clears; otherwise the pixels are made anew, black.
  void SetSize(int width, int height);
  void Clear();

  uint16_t* GetBits() { return Pixels.data(); }
  const uint16_t* GetBits() const { return Pixels.data(); }
  uint16_t* GetScanLine(int row) { return Pixels.data() + static_cast<size_t>(row) * BoardWidth; }
  const uint16_t* GetScanLine(int row) const {
    return Pixels.data() + static_cast<size_t>(row) * BoardWidth;
  }

  // Shows the whole board stretched into the display rectangle of the platform's window.
  void StretchToCanvas(const TPlatformRect& displayRect) const;

private:
  int BoardWidth = 0;
  int BoardHeight = 0;
  std::vector<uint16_t> Pixels;
};
