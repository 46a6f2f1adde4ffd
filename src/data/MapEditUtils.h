// The map painter's helpers: conversions between tile ids and tile kinds, autotile shapes, and
// the drawing steps of the random dungeon generator on its working plans.
#pragma once

#include <cstdint>
#include <vector>

// From 10000 on EditTileIndexOf differs from the tileset's TQorChipSetItem::TileIndexOf,
// which counts upper tiles from 0: here the kinds go on unclamped, so no upper tile shares a
// kind with a lower tile.

// -1 for a negative id; water 0-2, animated 3-5, terrain autotiles 6-17, id - 4982 from 5000.
int EditTileIndexOf(int32_t tileId);
// The first id of the kind's group.
int32_t FirstTileIdOf(int index);

// Neighbour masks: a bit is set when that neighbour differs.
enum : int {
  MaskAboveLeft = 0x01,
  MaskAboveRight = 0x02,
  MaskBelowRight = 0x04,
  MaskBelowLeft = 0x08,
  MaskLeft = 0x10,
  MaskAbove = 0x20,
  MaskRight = 0x40,
  MaskBelow = 0x80,
};

inline constexpr int AutoTileShapeCount = 50;

// The canonical mask of an autotile shape 0..49 (shapes 47 to 49: 0); 0 for any other value.
int AutoTileMaskOf(int shape);
// Sets every corner bit next to a set side: a closed side hides its corners.
int CanonicalAutoTileMask(int mask);
// The shape 0..46 of a mask (only its low 8 bits count), made canonical first.
int AutoTileShapeOf(int mask);

struct TDungeonPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TDungeonPoint&) const = default;
};

// A working plan of the generator: width x height signed 16-bit cells, row by row, where one
// value means empty (0 on the floor plan, 32767 on the room plan).
class TDungeonPlan {
public:
  // Negative sizes are 0.
  TDungeonPlan(int32_t width, int32_t height, int16_t empty);

  bool IsInside(int32_t x, int32_t y) const { return x >= 0 && x < Width && y >= 0 && y < Height; }
  // Empty outside.
  int16_t Get(int32_t x, int32_t y) const;
  bool IsSet(int32_t x, int32_t y) const { return Get(x, y) != Empty; }
  // Ignored outside.
  void Set(int32_t x, int32_t y, int16_t value);

  int32_t Width;
  int32_t Height;
  int16_t Empty;
  std::vector<int16_t> Cells;
};

// Headings of a random walk.
enum : int { HeadUp = 0, HeadRight = 1, HeadDown = 2, HeadLeft = 3 };

// Set the cells from the start toward the end, the end not included; true when the run met a
// set cell or left the plan, and stopped before it.
bool WalkRow(TDungeonPlan& plan, int32_t x, int32_t toX, int32_t y, int16_t tile);
bool WalkColumn(TDungeonPlan& plan, int32_t x, int32_t y, int32_t toY, int16_t tile);
// A maze passage: straight runs of stepX (stepY) cells in random headings, never straight back,
// until a run meets a set cell. Draws first, and stops at once unless the first heading is the
// start heading.
void RandomWalk(TDungeonPlan& plan, int32_t x, int32_t y, int heading, int32_t stepY, int32_t stepX,
                int16_t tile);
void SetCellIfInside(TDungeonPlan& plan, int32_t x, int32_t y, int16_t tile);
