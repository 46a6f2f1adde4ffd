/*
 * Compares an offered picture with a kept copy and replaces the copy when something differs or it
 * has gone stale. The copy is taken before the caller uploads, so a failed upload must be followed
 * by Invalidate.
 */
#include "platform/PlatformShownPicture.h"

#include <cstring>

TPresentWork TShownPicture::Take(const uint16_t* pixels, int width, int height, int pitch,
                                 const TPlatformRect& rect) {
  if (Matches(pixels, width, height, pitch, rect)) return TPresentWork::Show;
  Pixels.resize(static_cast<size_t>(width) * height);
  // Rows are stored without the pitch's padding, so Matches steps through the copy by width.
  for (int y = 0; y < height; ++y)
    std::memcpy(&Pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width) * 2);
  Width = width;
  Height = height;
  Rect = rect;
  Stale = false;
  return TPresentWork::Upload;
}

bool TShownPicture::Matches(const uint16_t* pixels, int width, int height, int pitch,
                            const TPlatformRect& rect) const {
  // Equal sizes must be established first: the comparison below indexes Pixels by the new width
  // and height.
  if (Stale || width != Width || height != Height || !(rect == Rect)) return false;
  for (int y = 0; y < height; ++y)
    if (std::memcmp(pixels + static_cast<size_t>(y) * pitch,
                    &Pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 2) != 0)
      return false;
  return true;
}
