// A full 20x15 map view: a lower layer of water and terrain autotiles among plain tiles, and an
// upper layer, drawn as the field draws them: 22x17 cells from one off the board's top-left
// corner, each cell's lower tile then its upper one. Reported per frame, in microseconds. The
// same view while the field's look changes every frame (a tint or a flash under way), so the
// sheet's kept colours are made again for each.
#include "data/QD_ChipSet.h"
#include "graphics/GR_ChipSet.h"

#include <benchmark/benchmark.h>

namespace {

void DrawViews(benchmark::State& state, bool lookChanging) {
  TQorChipSetGraphic graphic;
  for (int i = 0; i < 480 * 256; ++i)
    graphic.Sheet.Pixels()[i] = static_cast<uint8_t>(i % 480 % 13 == 0 ? 0 : 1 + i * 7 % 251);
  for (int i = 0; i < 256; ++i) graphic.Sheet.SetPaletteEntry(i, i, 255 - i, i * 3);
  graphic.Sheet.UpdatePalette();
  graphic.SetTransparent(true);
  TQorChipSetItem item(1);
  graphic.ChipSet = &item;
  TVistrelBoard board;
  board.SetSize(320, 240);

  // A third water (every kind, shapes and edge bits mixed), a third terrain autotiles, the
  // rest plain tiles; upper tiles on every other cell. The sheet is not analysed, so no tile is
  // skipped as empty: the worst case.
  constexpr int rows = 17, columns = 22;
  int lower[rows][columns], upper[rows][columns];
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const int n = y * columns + x;
      if (n % 3 == 0)
        lower[y][x] = n * 7 % 3000;
      else if (n % 3 == 1)
        lower[y][x] = 4000 + n * 7 % 600;
      else
        lower[y][x] = 5000 + n % 144;
      upper[y][x] = n % 2 ? 10000 + n % 144 : 10000;
    }

  int32_t counter = 0;
  for (auto _ : state) {
    if (lookChanging)
      graphic.Sheet.ColorControl2.SetToneAndFlash(100 + counter % 2, 100, 100, 100, 0, 0, 0, 0,
                                                  true);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        graphic.DrawTile(board, 16 * (x - 1), 16 * (y - 1), 16, lower[y][x], counter);
        graphic.DrawTile(board, 16 * (x - 1), 16 * (y - 1), 16, upper[y][x], counter);
      }
    ++counter;
    benchmark::DoNotOptimize(board.GetBits());
    benchmark::ClobberMemory();
  }
}

void TileView(benchmark::State& state) {
  DrawViews(state, false);
}

void TileSheetLookChange(benchmark::State& state) {
  DrawViews(state, true);
}

} // namespace

BENCHMARK(TileView)->Unit(benchmark::kMicrosecond);
BENCHMARK(TileSheetLookChange)->Unit(benchmark::kMicrosecond);
