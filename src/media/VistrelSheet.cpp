#include "media/VistrelSheet.h"

#include <algorithm>

void TVistrelBoard::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == BoardWidth && height == BoardHeight) {
    Clear();
    return;
  }
  Pixels.clear();
  BoardWidth = width;
  BoardHeight = height;
  Pixels.assign(static_cast<size_t>(width) * height, 0);
}

void TVistrelBoard::Clear() {
  std::fill(Pixels.begin(), Pixels.end(), uint16_t(0));
}

void TVistrelBoard::StretchToCanvas(const TPlatformRect& displayRect) const {
  if (Pixels.empty()) return;
  Platform().Present(Pixels.data(), BoardWidth, BoardHeight, BoardWidth, displayRect);
}
