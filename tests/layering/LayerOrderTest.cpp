// The layers include one another in one direction only: data and media stand on the platform,
// graphics on those three, state on graphics and below, scenes on everything; the platform and
// the embedded resources on nothing but themselves. Files, threads and clocks are the platform's
// alone, and no engine code asks which back-end runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

// The embedded resources (res/) stand on nothing; media and the layers above it read them.
const std::map<std::string, std::set<std::string>> MayInclude = {
    {"platform", {"platform"}},
    {"res", {"res"}},
    {"data", {"data", "platform"}},
    {"media", {"media", "platform", "res"}},
    {"graphics", {"graphics", "data", "media", "platform", "res"}},
    {"state", {"state", "graphics", "data", "media", "platform", "res"}},
    {"scenes", {"scenes", "state", "graphics", "data", "media", "platform", "res"}},
    {"main", {"scenes", "platform"}},
};

const std::filesystem::path Root = MOLVEN_SOURCE_DIR;

struct TSourceLine {
  std::filesystem::path Path;
  std::string File;  // relative to the repository
  std::string Layer; // the folder under src/, or "res"
  int Number;
  std::string Text;
};

// The lines of every file of the program: src/ and res/ (but res/gen/, the build-time tool that
// writes the resource table).
template <class TEach> int ForEachSourceLine(TEach each) {
  int files = 0;
  for (const char* top : {"src", "res"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = std::filesystem::relative(entry.path(), Root).string();
      if (relative.starts_with("res/gen/")) continue;
      const std::string inTop = relative.substr(4);
      const std::string layer =
          std::string(top) == "res" ? "res" : inTop.substr(0, inTop.find('/'));
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line))
        each(TSourceLine{entry.path(), relative, layer, ++number, line});
      ++files;
    }
  }
  return files;
}

// The layer a project include names: its first folder, or for a bare name the layer of the
// file beside the includer or in res/ that it finds; "" when it finds none.
std::string IncludedLayer(const TSourceLine& line, const std::string& name) {
  const size_t slash = name.find('/');
  if (slash != std::string::npos) return name.substr(0, slash);
  if (std::filesystem::exists(line.Path.parent_path() / name)) return line.Layer;
  if (std::filesystem::exists(Root / "res" / name)) return "res";
  return "";
}

} // namespace

TEST(Layering, EachLayerIncludesOnlyTheLayersBelowIt) {
  const std::regex projectInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::set<std::string> layersSeen;
  int files = ForEachSourceLine([&](const TSourceLine& line) {
    std::smatch m;
    if (!std::regex_search(line.Text, m, projectInclude)) return;
    auto allowed = MayInclude.find(line.Layer);
    ASSERT_NE(allowed, MayInclude.end()) << "a folder the table lacks: " << line.File;
    const std::string layer = IncludedLayer(line, m[1].str());
    layersSeen.insert(line.Layer);
    EXPECT_TRUE(allowed->second.count(layer) != 0)
        << line.File << ":" << line.Number << ": " << line.Layer << " includes "
        << (layer.empty() ? "\"" + m[1].str() + "\", which is in no layer" : layer);
  });
  EXPECT_GT(files, 100);
  EXPECT_EQ(layersSeen.size(), MayInclude.size()) << "every layer of the table has its files";
}

TEST(Layering, AnIncludeWithoutAFolderIsTheLayerOfTheFileItFinds) {
  const TSourceLine media{Root / "src/media/VistrelSheet.cpp", "src/media/VistrelSheet.cpp",
                          "media", 1, ""};
  EXPECT_EQ(IncludedLayer(media, "Resources.h"), "res");
  EXPECT_EQ(IncludedLayer(media, "VistrelSheet.h"), "media");
  EXPECT_EQ(IncludedLayer(media, "platform/SysUtils.h"), "platform");
  EXPECT_EQ(IncludedLayer(media, "QGD_Map.h"), "") << "a state header without its folder";
}

TEST(Layering, FilesThreadsAndClocksAreThePlatformsAlone) {
  const std::regex systemHeader(R"(^\s*#\s*include\s*<(filesystem|thread|fstream|chrono)>)");
  const std::regex backEndQuestion(R"(\bIsHeadless\s*\()");
  ForEachSourceLine([&](const TSourceLine& line) {
    if (line.Layer == "platform") return;
    EXPECT_FALSE(std::regex_search(line.Text, systemHeader))
        << line.File << ":" << line.Number << ": " << line.Text;
    EXPECT_FALSE(std::regex_search(line.Text, backEndQuestion))
        << line.File << ":" << line.Number << ": " << line.Text;
  });
}
