/*
 * Holds the launch settings and turns resource names into paths of existing files.
 * FindResourceFile converts and checks a name, then runs FindIn on the game folder and, if that
 * finds nothing, on the folder from GetRuntimePackagePath. GameFolder must be set first: while it
 * is empty, the game side of every lookup finds nothing.
 */
#include "data/RuntimeData.h"

#include "data/HelperUtils.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformText.h"

#include <optional>

std::string GameFolder;
std::string GameFolderName;
bool IsBattleTest = false;
bool IsTestPlay = false;
bool ShowLogo = true;
bool ShowTitle = true;
bool IsExeReadOnly = false;

// The order is a priority: with both "a.bmp" and "a.png" in a folder, the bmp is taken.
const TExtensionList ImageExtensions = {"bmp", "png", "xyz"};
const TExtensionList MusicExtensions = {"mid", "wav", "mp3"};
const TExtensionList SoundExtensions = {"wav"};
const TExtensionList MovieExtensions = {"avi", "mpg"};

const TResourceFolder ResourceFolders[19] = {
    {"ChipSet", &ImageExtensions},       {"CharSet", &ImageExtensions},
    {"FaceSet", &ImageExtensions},       {"System", &ImageExtensions},
    {"System2", &ImageExtensions},       {"Frame", &ImageExtensions},
    {"Title", &ImageExtensions},         {"GameOver", &ImageExtensions},
    {"Panorama", &ImageExtensions},      {"Backdrop", &ImageExtensions},
    {"Battle", &ImageExtensions},        {"Battle2", &ImageExtensions},
    {"BattleCharSet", &ImageExtensions}, {"BattleWeapon", &ImageExtensions},
    {"Monster", &ImageExtensions},       {"Picture", &ImageExtensions},
    {"Music", &MusicExtensions},         {"Sound", &SoundExtensions},
    {"Movie", &MovieExtensions},
};

namespace {

// The first base.ext of the list in root/folder, matching each component ignoring case.
std::string FindIn(const std::string& root, const std::string& folder, const std::string& base,
                   const TExtensionList& extensions) {
  if (root.empty()) return {};
  // Folder and file are resolved one after the other, so either may differ in case from the name
  // asked for.
  std::string folderPath = FindNameInFolder(root, folder);
  if (folderPath.empty() || !DirectoryExists(folderPath)) return {};
  for (const std::string& extension : extensions) {
    std::string path = FindNameInFolder(folderPath, base + "." + extension);
    // A directory that happens to be called "name.png" is passed over, and the next extension is
    // tried.
    if (!path.empty() && FileExists(path) && !DirectoryExists(path)) return path;
  }
  return {};
}

} // namespace

std::string FindResourceFile(const std::string& base, const std::string& folder,
                             const TExtensionList& extensions) {
  if (base.empty()) return {};
  // Checked after the conversion: a CP932 trail byte may be 0x5C without being a delimiter.
  std::optional<std::string> name = Cp932ToUtf8Strict(base);
  // Without separators the name is its only path component.
  if (!name || name->find('/') != std::string::npos || name->find('\\') != std::string::npos ||
      *name == "..")
    return {};
  std::string path = FindIn(GameFolder, folder, *name, extensions);
  // The game's own file wins over the package even with a later extension: "a.xyz" in the game
  // folder hides "a.bmp" in the package.
  if (path.empty()) path = FindIn(GetRuntimePackagePath(), folder, *name, extensions);
  return path;
}

std::string GetRuntimePackagePath() {
  std::string path = ReadUserSetting(RuntimePackageKey, RuntimePackageValue);
  if (path.empty()) {
    // Reached only while the setting is empty; a stored path is used without looking for this
    // folder.
    std::string vandt = FindNameInFolder(GetExeFolder(), "Vandt");
    if (!vandt.empty() && DirectoryExists(vandt)) {
      path = vandt;
      // Stored so that later calls get it from the setting. If the write fails, the folder is
      // simply looked for again next time.
      SetRuntimePackagePath(path);
    }
  }
  // An empty path stays empty, since a delimiter alone would name the root of the file system and
  // FindIn could no longer tell that there is no package.
  return path.empty() ? path : AppendPathDelimiter(path);
}

void SetRuntimePackagePath(const std::string& path) {
  // A settings folder that cannot be written only loses the value.
  WriteUserSetting(RuntimePackageKey, RuntimePackageValue, path);
}

bool IsFullPackage() {
  std::string path = FindGameFile("MOLVEN.ini");
  if (path.empty()) return false;
  // Any value other than 0 counts as set; the default of 0 covers a missing key.
  return ReadIniFile(path)->ReadInteger("MOLVEN", "FullPackageFlag", 0) != 0;
}

bool IsRiffFile(const std::string& fileName) {
  // A file shorter than four bytes cannot match the tag.
  return ReadFileHead(fileName, 4) == "RIFF";
}

std::string FindGameFile(const std::string& name) {
  if (GameFolder.empty()) return {};
  return FindNameInFolder(GameFolder, name);
}
