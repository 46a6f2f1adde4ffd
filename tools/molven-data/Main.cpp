// molven-data dump FILE | molven-data build JSON FILE
#include "ImageDump.h"
#include "MolvenData.h"

#include "platform/PlatformFiles.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

// One row per kind of file; the file is matched by its first bytes, the JSON by "kind".
const TFileKind FileKinds[] = {
    {"database", IsDataBaseFile, DumpDataBaseFile, BuildDataBaseFile},
    {"map", IsMapFile, DumpMapFile, BuildMapFile},
    {"maptree", IsMapTreeFile, DumpMapTreeFile, BuildMapTreeFile},
    {"save", IsSaveFile, DumpSaveFile, BuildSaveFile},
    {"image", IsImageFile, DumpImageFile, nullptr},
};

// A file whose signature no kind matches is dumped as the kind its extension names, so that
// the reader says what it expected.
const std::pair<const char*, const char*> KindsByExtension[] = {
    {".qdb", "database"}, {".qmu", "map"},   {".qmt", "maptree"}, {".qsd", "save"},
    {".png", "image"},    {".xyz", "image"}, {".bmp", "image"},
};

int Usage() {
  std::fputs("usage: molven-data dump FILE\n       molven-data build JSON FILE\n", stderr);
  return 2;
}

int Dump(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  for (const TFileKind& kind : FileKinds)
    if (kind.Matches(bytes)) return kind.Dump(path);
  for (const auto& [extension, kindName] : KindsByExtension)
    if (LowerExtension(path) == extension)
      for (const TFileKind& kind : FileKinds)
        if (std::string(kind.Kind) == kindName) return kind.Dump(path);
  // Let the loader of the closest kind report the signature in its own words.
  return FileKinds[0].Dump(path);
}

int Build(const std::string& jsonPath, const std::string& path) {
  TJsonValue json = ParseJson(ReadWholeFile(jsonPath));
  if (json.Kind != TJsonValue::jObject) throw EJsonError("the document is not an object");
  const std::string& kindName = Member(json, "kind").Text;
  TKeepChunkPresence keep;
  for (const TFileKind& kind : FileKinds)
    if (kindName == kind.Kind && kind.Build != nullptr) return kind.Build(json, path);
  throw EJsonError("unknown kind \"" + kindName + "\"");
}

} // namespace

int main(int argc, char** argv) {
  try {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    return Usage();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(e.Message).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
