#include "data/MapEditUtils.h"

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
