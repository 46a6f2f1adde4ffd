// What the window shows: the picture last uploaded and where, so that an unchanged picture is
// neither converted, uploaded nor presented again.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <vector>

enum class TPresentWork {
  Upload, // a new picture, a new place, or the window has lost it: convert and upload it
  Show,   // the picture the window already shows
};

class TShownPicture {
public:
  // The work a picture (RGB565, top-down, pitch in pixels) needs; a picture to upload is kept
  // as the one shown.
  TPresentWork Take(const uint16_t* pixels, int width, int height, int pitch,
                    const TPlatformRect& rect);
  // The window no longer holds the picture (exposed, resized, a failed upload): the next one
  // is uploaded whatever it is.
  void Invalidate() { Stale = true; }

private:
  bool Matches(const uint16_t* pixels, int width, int height, int pitch,
               const TPlatformRect& rect) const;

  bool Stale = true;
  std::vector<uint16_t> Pixels;
  int Width = 0, Height = 0;
  TPlatformRect Rect;
};
