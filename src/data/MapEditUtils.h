// The map painter's conversions between tile ids and tile kinds. From 10000 on they differ
// from the tileset's TQorChipSetItem::TileIndexOf, which counts upper tiles from 0: here the
// kinds go on unclamped, so no upper tile shares a kind with a lower tile.
#pragma once

#include <cstdint>

// -1 for a negative id; water 0-2, animated 3-5, terrain autotiles 6-17, id - 4982 from 5000.
int EditTileIndexOf(int32_t tileId);
// The first id of the kind's group.
int32_t FirstTileIdOf(int index);
