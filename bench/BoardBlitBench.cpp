// Full-board sheet blits: plain, transparent and blended, and a blended picture turned at an
// angle. Reports the time per board pixel written.
#include "media/VistrelSheet.h"

#include <benchmark/benchmark.h>

namespace {

void FillSheet(TVistrelSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  for (int i = 0; i < width * height; ++i) sheet.Pixels()[i] = static_cast<uint8_t>(i * 7 % 251);
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, i * 3);
  sheet.UpdatePalette();
}

void CountPixels(benchmark::State& state, double perIteration) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(perIteration * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Blit(benchmark::State& state, bool transparent, int opacity) {
  TVistrelBoard board;
  board.SetSize(320, 240);
  TVistrelSheet sheet;
  FillSheet(sheet, 320, 240);
  sheet.Transparent = transparent;
  sheet.Opacity = opacity;
  for (auto _ : state) {
    board.Draw(0, 0, sheet, sheet.GetBoundsRect());
    benchmark::DoNotOptimize(board.GetBits());
    benchmark::ClobberMemory();
  }
  CountPixels(state, 320.0 * 240.0);
}

// A 128x128 picture, transparent and blended, turned by about 52 degrees at its own size.
void TurnedDraw(benchmark::State& state) {
  TVistrelBoard board;
  board.SetSize(320, 240);
  TVistrelSheet sheet;
  FillSheet(sheet, 128, 128);
  sheet.Transparent = true;
  sheet.Opacity = 180;
  for (auto _ : state) {
    board.RotateDraw(160, 120, sheet, sheet.GetBoundsRect(), 64, 64, 37, 1.0);
    benchmark::DoNotOptimize(board.GetBits());
    benchmark::ClobberMemory();
  }
  CountPixels(state, 128.0 * 128.0);
}

void PlainDraw(benchmark::State& state) {
  Blit(state, false, 255);
}
void TransparentDraw(benchmark::State& state) {
  Blit(state, true, 255);
}
void OpacityDraw(benchmark::State& state) {
  Blit(state, false, 128);
}

} // namespace

BENCHMARK(PlainDraw);
BENCHMARK(TransparentDraw);
BENCHMARK(OpacityDraw);
BENCHMARK(TurnedDraw);
