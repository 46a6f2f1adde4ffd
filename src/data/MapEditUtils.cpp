#include "data/MapEditUtils.h"

#include "platform/Random.h"

#include <array>
#include <cstddef>

int EditTileIndexOf(int32_t tileId) {
  if (tileId < 0) return -1;
  if (tileId < 3000) return tileId / 1000;
  if (tileId < 4000) return (tileId - 3000) / 50 + 3;
  if (tileId > 4999) return tileId - 4982;
  return (tileId - 4000) / 50 + 6;
}

int32_t FirstTileIdOf(int index) {
  // Wide arithmetic: no index overflows.
  int64_t i = index;
  if (i < 3) return static_cast<int32_t>(i * 1000);
  if (i < 6) return static_cast<int32_t>(i * 50 + 2850);
  if (i > 17) return static_cast<int32_t>(i + 4982);
  return static_cast<int32_t>(i * 50 + 3700);
}

namespace {

constexpr std::array<uint8_t, AutoTileShapeCount> ShapeMasks = {
    0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15, 25,
    27, 29, 31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143, 95, 175,
    59, 63, 103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255, 0,   0,   0};

// The shape of every canonical mask; other masks are never looked up.
constexpr std::array<uint8_t, 256> MakeShapeOfMask() {
  std::array<uint8_t, 256> shapes{};
  for (int s = 46; s >= 0; --s)
    shapes[ShapeMasks[static_cast<size_t>(s)]] = static_cast<uint8_t>(s);
  return shapes;
}

constexpr std::array<uint8_t, 256> ShapeOfMask = MakeShapeOfMask();

} // namespace

int AutoTileMaskOf(int shape) {
  if (shape < 0 || shape >= AutoTileShapeCount) return 0;
  return ShapeMasks[static_cast<size_t>(shape)];
}

int CanonicalAutoTileMask(int mask) {
  mask &= 0xff;
  if (mask & (MaskAbove | MaskLeft)) mask |= MaskAboveLeft;
  if (mask & (MaskAbove | MaskRight)) mask |= MaskAboveRight;
  if (mask & (MaskBelow | MaskRight)) mask |= MaskBelowRight;
  if (mask & (MaskBelow | MaskLeft)) mask |= MaskBelowLeft;
  return mask;
}

int AutoTileShapeOf(int mask) {
  return ShapeOfMask[static_cast<size_t>(CanonicalAutoTileMask(mask))];
}

// ---- The generator's plans and drawing steps

TDungeonPlan::TDungeonPlan(int32_t width, int32_t height, int16_t empty)
    : Width(width > 0 ? width : 0), Height(height > 0 ? height : 0), Empty(empty),
      Cells(static_cast<size_t>(Width) * static_cast<size_t>(Height), empty) {}

int16_t TDungeonPlan::Get(int32_t x, int32_t y) const {
  if (!IsInside(x, y)) return Empty;
  return Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)];
}

void TDungeonPlan::Set(int32_t x, int32_t y, int16_t value) {
  if (!IsInside(x, y)) return;
  Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)] = value;
}

namespace {

// One straight run of a walk; dx, dy is the unit step.
bool WalkRun(TDungeonPlan& plan, int32_t x, int32_t y, int32_t dx, int32_t dy, int64_t count,
             int16_t tile) {
  // The run stops at the first cell outside, so x and y never run far.
  for (int64_t i = 0; i < count; ++i, x += dx, y += dy) {
    if (!plan.IsInside(x, y) || plan.IsSet(x, y)) return true;
    plan.Set(x, y, tile);
  }
  return false;
}

} // namespace

bool WalkRow(TDungeonPlan& plan, int32_t x, int32_t toX, int32_t y, int16_t tile) {
  int64_t count = int64_t{toX} - x;
  return WalkRun(plan, x, y, count < 0 ? -1 : 1, 0, count < 0 ? -count : count, tile);
}

bool WalkColumn(TDungeonPlan& plan, int32_t x, int32_t y, int32_t toY, int16_t tile) {
  int64_t count = int64_t{toY} - y;
  return WalkRun(plan, x, y, 0, count < 0 ? -1 : 1, count < 0 ? -count : count, tile);
}

void RandomWalk(TDungeonPlan& plan, int32_t x, int32_t y, int heading, int32_t stepY, int32_t stepX,
                int16_t tile) {
  int back = (heading + 2) % 4;
  // Every run that does not meet a set cell sets at least one, so a walk of a non-empty tile
  // ends within as many runs as the plan has cells; the bound also ends walks of the empty tile.
  size_t runs = plan.Cells.size() + 1;
  for (size_t pass = 0; pass < runs; ++pass) {
    int r = R(8);
    if (r > 3) r = heading;
    if (r == back) r = (r + 1) % 4;
    if (pass == 0 && r != heading) return;
    back = (r + 2) % 4;
    bool met = false;
    switch (r) {
    case HeadUp:
      met = WalkColumn(plan, x, y, y - stepY, tile);
      y -= stepY;
      break;
    case HeadDown:
      met = WalkColumn(plan, x, y, y + stepY, tile);
      y += stepY;
      break;
    case HeadRight:
      met = WalkRow(plan, x, x + stepX, y, tile);
      x += stepX;
      break;
    default:
      met = WalkRow(plan, x, x - stepX, y, tile);
      x -= stepX;
      break;
    }
    if (met) return;
  }
}

void SetCellIfInside(TDungeonPlan& plan, int32_t x, int32_t y, int16_t tile) {
  plan.Set(x, y, tile);
}
