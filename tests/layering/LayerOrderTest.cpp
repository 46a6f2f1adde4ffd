// The layers include one another in one direction only: data and media stand on the platform,
// graphics on those three, state on graphics and below, scenes on everything; the platform on
// nothing but itself. Files, threads and clocks are the platform's alone, and no engine code
// asks which back-end runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

const std::map<std::string, std::set<std::string>> MayInclude = {
    {"platform", {"platform"}},
    {"data", {"data", "platform"}},
    {"media", {"media", "platform"}},
    {"graphics", {"graphics", "data", "media", "platform"}},
    {"state", {"state", "graphics", "data", "media", "platform"}},
    {"scenes", {"scenes", "state", "graphics", "data", "media", "platform"}},
    {"main", {"scenes", "platform"}},
};

struct TSourceLine {
  std::string File; // relative to src/
  int Number;
  std::string Text;
};

template <class TEach> int ForEachSourceLine(TEach each) {
  const std::filesystem::path src = std::filesystem::path(MOLVEN_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), src).string();
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) each(TSourceLine{relative, ++number, line});
    ++files;
  }
  return files;
}

std::string LayerOf(const std::string& relative) {
  return relative.substr(0, relative.find('/'));
}

} // namespace

TEST(Layering, EachLayerIncludesOnlyTheLayersBelowIt) {
  const std::regex projectInclude(R"(^\s*#\s*include\s*"([a-z]+)/[^"]+")");
  int files = ForEachSourceLine([&](const TSourceLine& line) {
    std::smatch m;
    if (!std::regex_search(line.Text, m, projectInclude)) return;
    const std::string layer = LayerOf(line.File);
    auto allowed = MayInclude.find(layer);
    ASSERT_NE(allowed, MayInclude.end()) << "a folder the table lacks: " << line.File;
    EXPECT_TRUE(allowed->second.count(m[1].str()) != 0)
        << line.File << ":" << line.Number << ": " << layer << " includes " << m[1].str();
  });
  EXPECT_GT(files, 100);
}

TEST(Layering, FilesThreadsAndClocksAreThePlatformsAlone) {
  const std::regex systemHeader(R"(^\s*#\s*include\s*<(filesystem|thread|fstream|chrono)>)");
  const std::regex backEndQuestion(R"(\bIsHeadless\s*\()");
  ForEachSourceLine([&](const TSourceLine& line) {
    if (LayerOf(line.File) == "platform") return;
    EXPECT_FALSE(std::regex_search(line.Text, systemHeader))
        << line.File << ":" << line.Number << ": " << line.Text;
    EXPECT_FALSE(std::regex_search(line.Text, backEndQuestion))
        << line.File << ":" << line.Number << ": " << line.Text;
  });
}
