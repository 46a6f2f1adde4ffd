// The run-time map: what a game in progress changes about the map file (camera, live events,
// swapped tiles, overrides) and where characters may stand and step. The camera counts 1/16
// pixel, 256 to a tile.
#pragma once

#include "data/Catalog.h"
#include "platform/SysUtils.h"
#include "state/QGD_Character.h"
#include "state/QGD_Event.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TQorChipSetItem;

class TQorgMap : public TCatalogBaseItem, public TCharacterWorld {
public:
  TQorgMap();
  ~TQorgMap() override;
  TQorgMap(const TQorgMap&) = delete;
  TQorgMap& operator=(const TQorgMap&) = delete;
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // The event list keeps its items.
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;

  void Setup(bool reset);

  void SetCameraX(int64_t x);
  void SetCameraY(int64_t y);
  bool ScrollLeft(int32_t d);
  bool ScrollRight(int32_t d);
  bool ScrollUp(int32_t d);
  bool ScrollDown(int32_t d);

  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  bool IsLoopX() const override;
  bool IsLoopY() const override;
  int32_t GetCameraX() const override { return CameraX; }
  int32_t GetCameraY() const override { return CameraY; }

  int32_t GetLowerTile(int32_t x, int32_t y) const;
  int32_t GetUpperTile(int32_t x, int32_t y) const;
  void SubstituteTile(int layer, int32_t oldIndex, int32_t newIndex);
  int32_t GetEventIdAt(int32_t x, int32_t y) const;
  int32_t GetEventTileAt(int32_t x, int32_t y, int32_t excludedId) const;
  // The upper tile there is a counter: the decision key reaches across it.
  bool IsCounter(int32_t x, int32_t y) const;
  bool IsPassable(int32_t x, int32_t y, TPassageDirection side, int32_t excludedId) override;

  int GetCharacterCount() override;
  TQorgCharacter* GetCharacter(int index) override;
  TQorgCharacter* GetCharacterAt(int32_t x, int32_t y, int& index) override;
  uint8_t GetUpperTilePassage(int32_t index) override;
  TQorgCharacter* GetPlayer() override;
  bool EventsMayMove() override;
  void SetSwitch(int32_t id, uint8_t value) override;
  void RefreshEvents() override;
  void PlaySound(const TQorMoveRouteItem& command) override;
  int32_t GetTerrainID(int32_t x, int32_t y) override;
  int32_t GetBushDepth(int32_t terrainId) override;
  TQorChipSetGraphic* GetChipSetGraphic() override { return TileGraphic.get(); }
  TQorCharSetGraphic* GetCharSetGraphic() override { return CharSetGraphic.get(); }
  uint64_t GetMapEntries() const override { return MapEntries; }
  // The graphics this map draws with from now on, handed to the loaded map file (CurrentMap) too.
  void SetGraphics(std::unique_ptr<TQorChipSetGraphic> tiles,
                   std::unique_ptr<TQorCharSetGraphic> charSets);

  int32_t GetEncounterSteps() const;
  void SetEncounterSteps(int32_t n) { EncounterStepsOverride = n; }
  int32_t GetChipSetId() const;
  void SetChipSetId(int32_t id);

  bool IsPanoramaEnabled() const;
  std::string GetPanoramaName() const;
  bool GetPanoramaLoopX() const;
  bool GetPanoramaLoopY() const;
  bool GetPanoramaAutoScrollX() const;
  int32_t GetPanoramaSpeedX() const;
  bool GetPanoramaAutoScrollY() const;
  int32_t GetPanoramaSpeedY() const;
  void SetPanoramaLoopX(bool v) { OverrideLoopX = v; }
  void SetPanoramaLoopY(bool v) { OverrideLoopY = v; }
  void SetPanoramaAutoScrollX(bool v) { OverrideAutoScrollX = v; }
  void SetPanoramaSpeedX(int32_t v) { OverrideSpeedX = v; }
  void SetPanoramaAutoScrollY(bool v) { OverrideAutoScrollY = v; }
  void SetPanoramaSpeedY(int32_t v) { OverrideSpeedY = v; }
  void SetPanoramaName(const std::string& name);

  int32_t CameraX;
  int32_t CameraY;
  int32_t EncounterStepsOverride;
  int32_t ChipSetOverride;
  TQorChipSetItem* ChipSetInUse = nullptr;
  std::unique_ptr<TQorgEvent> Events;
  std::array<uint8_t, 144> LowerSubstitution;
  std::array<uint8_t, 144> UpperSubstitution;
  std::string OverridePanoramaName;
  uint8_t OverrideLoopX;
  uint8_t OverrideLoopY;
  uint8_t OverrideAutoScrollX;
  int32_t OverrideSpeedX;
  uint8_t OverrideAutoScrollY;
  int32_t OverrideSpeedY;

private:
  std::unique_ptr<TQorChipSetGraphic> TileGraphic;
  std::unique_ptr<TQorCharSetGraphic> CharSetGraphic;
  uint64_t MapEntries = 0;
  void ApplyPanorama();
  void HandChipSetToGraphic();
  // The panorama, the pictures and the screen effects follow a camera that moved.
  bool Scrolled(int side, int32_t before, int32_t after, int32_t d);
};

extern TLink<TQorgMap> QorgMap;
