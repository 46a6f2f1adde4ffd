// The current map's tileset image: per-tile analysis at load, and one map cell drawn at a time
// (water and terrain autotiles from 8x8 quarters, animated tiles, lower and upper tiles).
#pragma once

#include "data/QD_Map.h"
#include "media/VistrelSheet.h"

#include <array>
#include <cstdint>
#include <string>

class TQorChipSetItem;

// An 8-pixel cell of the tileset sheet.
struct TSheetCell {
  uint8_t X = 0;
  uint8_t Y = 0;
  bool operator==(const TSheetCell&) const = default;
};

// The four quarters of a tile: top-left, top-right, bottom-left, bottom-right.
using TQuarterCells = std::array<TSheetCell, 4>;

enum TQuarterTable { qtWaterA = 0, qtWaterB = 1, qtWaterC = 2, qtTerrain = 3 };

// The cells of shape 0..49 of a table, relative to the block's base cell (water: to (0, 0)).
const TQuarterCells& GetShapeQuarters(TQuarterTable table, int shape);

struct TLowerTileInfo {
  TSheetCell SourceCell;
  int32_t AutoTileLink = 0;
  bool AllTransparent = false;
  bool AllOpaque = false;
};

struct TUpperTileInfo {
  TSheetCell SourceCell;
  bool AllTransparent = false;
};

class TQorChipSetGraphic : public TMapChipSetGraphic {
public:
  TQorChipSetGraphic();

  void SetChipSet(TQorChipSetItem* chipSet) override;
  // Nothing when the name is the one loaded. A missing or unreadable file raises and leaves
  // the sheet cleared.
  void LoadGraphic(const std::string& name);
  void SetTransparent(bool flag) { Sheet.Transparent = flag; }
  // Opacity 255 - 30 x level, kept within 0..255.
  void SetTransparencyLevel(int level);
  // For a lower-layer tile id; false from 100000 on and for ids no map holds.
  bool IsTileOpaque(int32_t tileId) const;
  // Of a lower tile index 0..17; -1 outside.
  int32_t GetAutoTileLink(int index) const override;
  // One cell at (x, y) scaled to size x size; counter is the play-time frame counter.
  void DrawTile(TVistrelBoard& board, int x, int y, int size, int32_t tileId, int32_t counter);

  TQorChipSetItem* ChipSet = nullptr;
  std::string LoadedName;
  TVistrelSheet Sheet;
  std::array<TLowerTileInfo, 162> LowerTiles{};
  std::array<TUpperTileInfo, 144> UpperTiles{};

private:
  void Analyse();
  void DrawCell(TVistrelBoard& board, int x, int y, int size, TSheetCell cell);
  // The quarters' sheet cells as whole numbers, worked on without byte-sized stores.
  using TCellNumbers = std::array<int, 4>;
  void DrawQuarters(TVistrelBoard& board, int x, int y, int size, const TCellNumbers& columns,
                    const TCellNumbers& rows);
};
