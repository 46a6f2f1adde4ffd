// One libFuzzer target: the reader that MOLVEN_FUZZ_READER names, on the headless back-end with
// a MIDI output that discards what it is sent.
#include "fuzz/FuzzReaders.h"

#include "platform/PlatformMidiSynth.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class TSilentMidiOut : public TPlatformMidiOut {
public:
  void ShortMessage(uint32_t) override {}
  void LongMessage(const uint8_t*, size_t) override {}
  void Reset() override {}
};

const TFuzzReader* Reader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Reader = FindFuzzReader(MOLVEN_FUZZ_READER);
  if (Reader == nullptr) {
    std::fprintf(stderr, "no reader \"%s\"\n", MOLVEN_FUZZ_READER);
    std::exit(2);
  }
  SetMidiOutFactory([] { return std::make_unique<TSilentMidiOut>(); });
  // The build asks for the seed that the reader makes itself, then the fuzzer ends.
  if (const char* seed = std::getenv("MOLVEN_FUZZ_WRITE_SEED")) {
    if (Reader->MakeSeed != nullptr) {
      const std::string bytes = Reader->MakeSeed();
      std::FILE* file = std::fopen(seed, "wb");
      if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::exit(1);
      std::fclose(file);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader->Read(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
