// Reading a settings file of many sections: the time grows with the file's size alone.
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ManySections(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i)
    text += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
  const std::string path = IncludeTrailingPathDelimiter(TempFolder()) + "molven-settings-bench.ini";
  ReplaceFileAtomically(path, text);
  for (auto _ : state) {
    TIniFile ini(path);
    benchmark::DoNotOptimize(ini.ReadInteger("MOLVEN", "FullPackageFlag", 0));
  }
  state.SetComplexityN(state.range(0));
  RemoveFile(path);
}

} // namespace

BENCHMARK(ManySections)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
