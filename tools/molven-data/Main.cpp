// molven-data dump FILE | molven-data build JSON FILE
#include "ImageDump.h"
#include "MolvenData.h"

#include "platform/PlatformFiles.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <iterator>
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

const char* const UsageText = "usage: molven-data dump FILE\n       molven-data build JSON FILE\n";

int Usage() {
  std::fputs(UsageText, stderr);
  return 2;
}

// The kinds' names for a message: "a database, map, ... or image".
std::string KindNames() {
  std::string names;
  const size_t count = std::size(FileKinds);
  for (size_t i = 0; i < count; ++i)
    names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(FileKinds[i].Kind);
  return names;
}

int Dump(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  for (const TFileKind& kind : FileKinds)
    if (kind.Matches(bytes)) return kind.Dump(path);
  for (const auto& [extension, kindName] : KindsByExtension)
    if (LowerExtension(path) == extension)
      for (const TFileKind& kind : FileKinds)
        if (std::string(kind.Kind) == kindName) return kind.Dump(path);
  throw EJsonError("not a " + KindNames() + " file");
}

int Build(const std::string& jsonPath, const std::string& path) {
  TJsonValue json = ParseJson(ReadWholeFile(jsonPath));
  if (json.Kind != TJsonValue::jObject) throw EJsonError("the document is not an object");
  const std::string& kindName = Member(json, "kind").Text;
  TKeepChunkPresence keep;
  for (const TFileKind& kind : FileKinds)
    if (kindName == kind.Kind) {
      if (kind.Build == nullptr)
        throw EJsonError("molven-data does not build " + kindName + " files");
      return kind.Build(json, path);
    }
  throw EJsonError("unknown kind \"" + kindName + "\"");
}

// The message of what went wrong, after the file it concerns.
int Report(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" && argc == 2) {
    std::fputs(UsageText, stdout);
    return 0;
  }
  // The file a fault is told of: the dumped file, or the JSON of a build.
  const bool dump = command == "dump" && argc == 3;
  if (!dump && !(command == "build" && argc == 4)) return Usage();
  const std::string file = argv[2];
  try {
    return dump ? Dump(file) : Build(file, argv[3]);
  } catch (const Exception& e) {
    return Report(file, Cp932ToUtf8(e.Message));
  } catch (const std::exception& e) {
    return Report(file, e.what());
  }
}
