/*
 * Keeps the offset of the picture behind the map and cuts 16 x 16 blocks from it. Setup stores the
 * settings, LoadImage or LoadFrame fills the sheet, and the scroll methods and Update then move
 * the two offsets that DrawBlock reads. On each axis a looping picture moves by its own offset,
 * wrapped at the image size. A picture that does not loop, on a map that does not loop either, has
 * its offset worked out afresh from the camera.
 */
#include "state/QGD_Panorama.h"

#include "data/RuntimeData.h"
#include "media/VistrelDraw.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"
#include "state/QGD_Map.h"

#include <algorithm>

TLink<TQorgPanorama> QorgPanorama("QorgPanorama");

TQorgPanorama::TQorgPanorama() : Sheet(std::make_unique<TVistrelSheet>()) {
  TQorgPanorama::Clear();
}

TQorgPanorama::~TQorgPanorama() = default;

void TQorgPanorama::DescribeField(int, TCatalogVarData&, bool) {}

void TQorgPanorama::Clear() {
  XOffset = YOffset = ImageWidth = ImageHeight = 0;
}

void TQorgPanorama::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The record holds no settings, so the picture is chosen by Name and Enabled as they stand at
  // this moment.
  LoadImage();
}

// Stores settings without touching the pixels or offsets; a new name shows after the next
// LoadImage.
void TQorgPanorama::Setup(const std::string& name, bool enabled, bool loopX, bool loopY,
                          bool autoScrollX, bool autoScrollY, bool mapLoopsX, bool mapLoopsY,
                          bool transparent, bool pseudoParallax, int32_t speedX, int32_t speedY,
                          int32_t mapWidth, int32_t mapHeight) {
  Name = name;
  Enabled = enabled;
  LoopX = loopX;
  LoopY = loopY;
  AutoScrollX = autoScrollX;
  AutoScrollY = autoScrollY;
  MapLoopsX = mapLoopsX;
  MapLoopsY = mapLoopsY;
  Sheet->Transparent = transparent;
  PseudoParallax = pseudoParallax;
  SpeedX = speedX;
  SpeedY = speedY;
  MapWidth = mapWidth;
  MapHeight = mapHeight;
}

void TQorgPanorama::LoadFrom(const std::string& name, const char* folder) {
  if (name.empty()) {
    // A blank 16 x 16 picture with the same 16 pixel margin as a real one, so DrawBlock needs no
    // special case.
    ImageWidth = ImageHeight = 16;
    Sheet->SetSize(32, 32);
    Sheet->Clear();
  } else {
    const std::string fileName = FindResourceFile(name, folder, ImageExtensions);
    if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
    TPlatformBitmap bitmap;
    LoadImageFile(bitmap, fileName);
    ImageWidth = bitmap.Width;
    ImageHeight = bitmap.Height;
    Sheet->SetSize(ImageWidth + 16, ImageHeight + 16);
    Sheet->LoadFromBitmap(bitmap);
    // Strips that repeat the left and top edges keep every block a single copy.
    Sheet->Draw(ImageWidth, 0, *Sheet, {0, 0, 16, ImageHeight});
    // Must follow the right-hand strip: it copies the full width, margin included, and so fills
    // the corner as well.
    Sheet->Draw(0, ImageHeight, *Sheet, {0, 0, ImageWidth + 16, 16});
  }
  UpdateParallax();
}

void TQorgPanorama::LoadImage() {
  if (!Enabled) {
    ImageWidth = ImageHeight = 0;
    Sheet->SetSize(0, 0);
    UpdateParallax();
    return;
  }
  LoadFrom(Name, "Panorama");
}

void TQorgPanorama::LoadFrame(const std::string& fileName) {
  // Emptied first, so a file that cannot be found leaves no earlier picture behind when LoadFrom
  // throws.
  ImageWidth = ImageHeight = 0;
  Sheet->SetSize(0, 0);
  LoadFrom(fileName, "Frame");
}

void TQorgPanorama::SetX(int32_t v) {
  const int32_t span = 32 * ImageWidth;
  // Adding one span brings a small step below 0 back to the far end; v must not lie below -span.
  // An empty image would mean a division by 0, hence the test.
  XOffset = span == 0 ? 0 : (v + span) % span;
}

void TQorgPanorama::SetY(int32_t v) {
  const int32_t span = 32 * ImageHeight;
  YOffset = span == 0 ? 0 : (v + span) % span;
}

void TQorgPanorama::ScrollLeft(int32_t d) {
  if (LoopX)
    SetX(XOffset - d);
  else
    UpdateParallax();
}

void TQorgPanorama::ScrollRight(int32_t d) {
  if (LoopX)
    SetX(XOffset + d);
  else
    UpdateParallax();
}

void TQorgPanorama::ScrollUp(int32_t d) {
  if (LoopY)
    SetY(YOffset - d);
  else
    UpdateParallax();
}

void TQorgPanorama::ScrollDown(int32_t d) {
  if (LoopY)
    SetY(YOffset + d);
  else
    UpdateParallax();
}

// 2 to the power |speed|, the exponent kept where the shift is defined.
static int32_t ScrollStep(int32_t speed) {
  return 1 << (speed < -30 || speed > 30 ? 30 : (speed < 0 ? -speed : speed));
}

void TQorgPanorama::Update() {
  if (LoopX && AutoScrollX && SpeedX != 0) {
    const int32_t d = ScrollStep(SpeedX);
    // A negative speed raises the offset, a positive one lowers it. SpeedX = -3 adds 8, a quarter
    // pixel per call.
    if (SpeedX < 0)
      ScrollRight(d);
    else
      ScrollLeft(d);
  }
  if (LoopY && AutoScrollY && SpeedY != 0) {
    const int32_t d = ScrollStep(SpeedY);
    if (SpeedY < 0)
      ScrollDown(d);
    else
      ScrollUp(d);
  }
}

// A map no larger than the view (m <= 0) leaves the camera nowhere to travel: offset 0.
void TQorgPanorama::UpdateParallax() {
  const int32_t cameraX = QorgMap->CameraX;
  const int32_t cameraY = QorgMap->CameraY;
  if (!LoopX && !MapLoopsX) {
    const int64_t m = (static_cast<int64_t>(MapWidth) - 20) * 16;
    // The picture travels by its excess over the 320 pixel view, but no faster than the map. For a
    // map 40 tiles wide and an image of 480, m is 320 and c is 160; at the far right CameraX is
    // 5120, the offset 5120 * 160 * 2 / 320 = 5120, or 160 pixels, which shows the image's right
    // edge.
    const int64_t c = std::min<int64_t>(m, std::max(0, ImageWidth - 320));
    XOffset = m <= 0 || !PseudoParallax ? 0 : static_cast<int32_t>(cameraX * c * 2 / m);
  }
  if (!LoopY && !MapLoopsY) {
    const int64_t m = (static_cast<int64_t>(MapHeight) - 15) * 16;
    const int64_t c = std::min<int64_t>(m, std::max(0, ImageHeight - 240));
    SetY(m <= 0 || !PseudoParallax ? 0 : static_cast<int32_t>(cameraY * c * 2 / m));
  }
}

void TQorgPanorama::DrawBlock(int x, int y, int shakeX, int shakeY) {
  if (!Enabled || ImageWidth < 1 || ImageHeight < 1) return;
  // Adding the width keeps the sum from going negative under a shake. The result is at most
  // ImageWidth - 1, so the 16 pixels read end inside the margin.
  const int left = ((XOffset / 32) + ImageWidth + x - shakeX) % ImageWidth;
  const int top = ((YOffset / 32) + ImageHeight + y - shakeY) % ImageHeight;
  GameDisplay->Board()->Draw(x, y, *Sheet, {left, top, left + 16, top + 16});
}
