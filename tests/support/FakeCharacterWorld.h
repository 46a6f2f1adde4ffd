// The map as the map characters see it, for tests of the characters alone: open tiles unless
// a tile closes sides, the characters the test lists, and a record of what they asked for.
#pragma once

#include "state/QGD_Character.h"

#include <map>
#include <utility>
#include <vector>

class TFakeCharacterWorld : public TCharacterWorld {
public:
  int32_t W = 20, H = 15;
  bool LoopX = false, LoopY = false;
  int32_t CamX = 0, CamY = 0;
  // false closes every tile.
  bool Open = true;
  // Per tile the passage sides (bit per side) that are closed.
  std::map<std::pair<int, int>, uint8_t> Closed;
  std::vector<TQorgCharacter*> Chars;
  TQorgCharacter* Player = nullptr;
  uint8_t UpperPassage = 15;
  int32_t TerrainId = 1;
  int32_t BushDepth = 0;
  TQorCharSetGraphic* CharSets = nullptr;
  std::vector<std::pair<int32_t, uint8_t>> Switches;
  int Refreshes = 0;
  // Raised by a test to leave the map.
  uint64_t Entries = 0;

  int32_t GetWidth() const override { return W; }
  int32_t GetHeight() const override { return H; }
  bool IsLoopX() const override { return LoopX; }
  bool IsLoopY() const override { return LoopY; }
  int32_t GetCameraX() const override { return CamX; }
  int32_t GetCameraY() const override { return CamY; }
  bool IsPassable(int32_t x, int32_t y, TPassageDirection side, int32_t) override {
    if (!Open) return false;
    auto it = Closed.find({x, y});
    if (it == Closed.end()) return true;
    return side == 4 ? it->second != 15 : (it->second & (1 << side)) == 0;
  }
  int GetCharacterCount() override { return static_cast<int>(Chars.size()); }
  TQorgCharacter* GetCharacter(int i) override {
    return i >= 0 && i < GetCharacterCount() ? Chars[static_cast<size_t>(i)] : nullptr;
  }
  uint8_t GetUpperTilePassage(int32_t) override { return UpperPassage; }
  TQorgCharacter* GetPlayer() override { return Player; }
  bool EventsMayMove() override { return true; }
  void SetSwitch(int32_t id, uint8_t v) override { Switches.push_back({id, v}); }
  void RefreshEvents() override { ++Refreshes; }
  void PlaySound(const TQorMoveRouteItem&) override {}
  int32_t GetTerrainID(int32_t, int32_t) override { return TerrainId; }
  int32_t GetBushDepth(int32_t) override { return BushDepth; }
  TQorChipSetGraphic* GetChipSetGraphic() override { return nullptr; }
  TQorCharSetGraphic* GetCharSetGraphic() override { return CharSets; }
  uint64_t GetMapEntries() const override { return Entries; }
};
