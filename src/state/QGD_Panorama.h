// The background picture behind the map's transparent tiles: looping, automatic scrolling and
// a parallax that follows the camera. Offsets count 1/32 pixel.
#pragma once

#include "data/Catalog.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>

class TVistrelSheet;

class TQorgPanorama : public TCatalogBaseItem {
public:
  TQorgPanorama();
  ~TQorgPanorama() override;
  // Describes no chunk: the record is only its end marker.
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Offsets and image size to 0; name and settings stay.
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;

  void Setup(const std::string& name, bool enabled, bool loopX, bool loopY, bool autoScrollX,
             bool autoScrollY, bool mapLoopsX, bool mapLoopsY, bool transparent,
             bool pseudoParallax, int32_t speedX, int32_t speedY, int32_t mapWidth,
             int32_t mapHeight);
  // From folder "Panorama".
  void LoadImage();
  // From folder "Frame", whether enabled or not.
  void LoadFrame(const std::string& fileName);
  void SetX(int32_t v);
  void SetY(int32_t v);
  void ScrollLeft(int32_t d);
  void ScrollRight(int32_t d);
  void ScrollUp(int32_t d);
  void ScrollDown(int32_t d);
  void Update();
  void UpdateParallax();
  // The 16 x 16 piece under screen position (x, y).
  void DrawBlock(int x, int y, int shakeX, int shakeY);

  int32_t XOffset = 0;
  int32_t YOffset = 0;
  std::unique_ptr<TVistrelSheet> Sheet;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  std::string Name;
  bool Enabled = false;
  bool LoopX = false;
  bool LoopY = false;
  bool AutoScrollX = false;
  bool AutoScrollY = false;
  bool MapLoopsY = false;
  bool MapLoopsX = false;
  bool PseudoParallax = false;
  int32_t SpeedX = 0;
  int32_t SpeedY = 0;
  int32_t MapWidth = 0;
  int32_t MapHeight = 0;

private:
  void LoadFrom(const std::string& name, const char* folder);
};

extern TLink<TQorgPanorama> QorgPanorama;
