// Engine code reaches the operating system and the media libraries only through platform/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

TEST(Layering, OnlyThePlatformLayerIncludesPlatformLibraries) {
  const std::regex forbidden(
      R"(^\s*#\s*include\s*[<"](SDL[^">]*|fluidsynth[^">]*|mpg123\.h|libav[a-z]+/[^">]*|libsw[a-z]+/[^">]*|ft2build\.h|freetype/[^">]*|iconv\.h|ini\.h|INIReader\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|sys/[^">]*|dlfcn\.h|zlib\.h)[">])");
  const std::regex zlibInclude(R"(^\s*#\s*include\s*[<"]zlib\.h[">])");
  std::filesystem::path src = std::filesystem::path(MOLVEN_SOURCE_DIR) / "src";
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    auto relative = std::filesystem::relative(entry.path(), src).string();
    // rfind with position 0 tests only the start of the path, so a folder named platform deeper
    // down is still checked.
    if (relative.rfind("platform/", 0) == 0) continue;
    if (relative.rfind("main/", 0) == 0) continue;
    // zlib is called by the image codecs as well.
    bool codec = relative == "media/VistrelPng.cpp" || relative == "media/VistrelXyz.cpp";
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Only the zlib line itself is passed over. Any other forbidden header in the two codecs
      // still fails, and so does zlib.h in other files outside platform/ and main/.
      if (codec && std::regex_search(line, zlibInclude)) continue;
      EXPECT_FALSE(std::regex_search(line, forbidden)) << relative << ":" << number << ": " << line;
    }
    ++checked;
  }
  // A scan that finds no files would meet no forbidden include and pass, so at least one file must
  // have been read.
  EXPECT_GT(checked, 0);
}
