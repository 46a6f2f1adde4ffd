// Full-board sheet blits: plain, transparent and blended. Reports the time per pixel.
#include "media/VistrelSheet.h"

#include <benchmark/benchmark.h>

namespace {

void Blit(benchmark::State& state, bool transparent, int opacity) {
  TVistrelBoard board;
  board.SetSize(320, 240);
  TVistrelSheet sheet;
  sheet.SetSize(320, 240);
  for (int i = 0; i < 320 * 240; ++i) sheet.Pixels()[i] = static_cast<uint8_t>(i * 7 % 251);
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, i * 3);
  sheet.UpdatePalette();
  sheet.Transparent = transparent;
  sheet.Opacity = opacity;
  for (auto _ : state) {
    board.Draw(0, 0, sheet, sheet.GetBoundsRect());
    benchmark::DoNotOptimize(board.GetBits());
    benchmark::ClobberMemory();
  }
  const double pixels = 320.0 * 240.0 * static_cast<double>(state.iterations());
  state.counters["time_per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
