// A small System, System2 and Frame image drawn in code, for the graphics tests until the art
// exists. Every area has its own palette indices, so a wrong source area shows in the pictures.
#pragma once

#include "graphics/GR_System.h"
#include "platform/PlatformBmp.h"
#include "support/TempFolder.h"

#include <string>

TPlatformBitmap MakeTestSystemImage();
TPlatformBitmap MakeTestSystem2Image();
TPlatformBitmap MakeTestFrameImage();

// Index of the pixel that the shadow-colour pixel (16, 32) holds.
inline constexpr int TestShadowIndex = 201;

// Writes the three images into a fresh game folder's System, System2 and Frame folders as
// "sys", "sys2" and "frame", points GameFolder there and loads them into the graphic.
class TTestSystemGraphic {
public:
  TTestSystemGraphic();
  ~TTestSystemGraphic();
  TTempFolder Folder;
  TQorSystemGraphic Graphic;
  TVistrelBoard Screen;
};

// A sheet of the System palette, cleared to index 0.
void PrepareSheet(TVistrelSheet& sheet, const TQorSystemGraphic& graphic, int width, int height);
