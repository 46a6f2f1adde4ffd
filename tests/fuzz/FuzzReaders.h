// The program's readers of outside bytes, for the fuzzers and their regression inputs. Each
// reader takes one input the way the program takes such a file: written into the game folder
// (GameFolder) and read through the program's own entry point, played for a short virtual time
// where it is sound. Refusing the input with one of the engine's exceptions is a sound end;
// anything else (a crash, a hang, another exception, a sanitizer report) is a finding.
#pragma once

#include <string>
#include <vector>

struct TFuzzReader {
  const char* Name; // the fuzzer's name, and the folder of its seeds and regression inputs
  // True when the input was read, false when the reader refused it.
  bool (*Read)(const std::string& bytes);
  // For a kind of file that no game folder holds: one made by the program's own writer.
  std::string (*MakeSeed)() = nullptr;
};

const std::vector<TFuzzReader>& FuzzReaders();
// Null when there is none of that name.
const TFuzzReader* FindFuzzReader(const std::string& name);
