// The game folder, the runtime package of shared assets, and the lookup of resource files in
// the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's folder with a trailing delimiter; the program entry sets it. Prefix of every
// data and resource path.
extern std::string GameFolder;

// Launch settings, written once by the main form from the command line and the executable.
extern std::string GameFolderName; // the game folder's own name, for the save folder
extern bool IsBattleTest;
extern bool IsTestPlay; // the test-play keys work
extern bool ShowLogo;
extern bool ShowTitle;
extern bool IsExeReadOnly; // saves go to the documents folder

// Scene numbers; writing one to the system state's scene requests that scene. Every layer
// that asks which scene runs names it this way.
enum TSceneCode : uint8_t {
  scField = 0,
  scMenu = 1,
  scBattle = 2,
  scShop = 3,
  scName = 4,
  scSaveFile = 5,
  scTitle = 6,
  scGameOver = 7,
  scDebug = 8,
};

using TExtensionList = std::vector<std::string>;
// Lower case, without the dot, in lookup order.
extern const TExtensionList ImageExtensions;
extern const TExtensionList MusicExtensions;
extern const TExtensionList SoundExtensions;
extern const TExtensionList MovieExtensions;

// The resource folders of the game folder and of the package, with the list each is searched
// with.
struct TResourceFolder {
  const char* Name;
  const TExtensionList* Extensions;
};
extern const TResourceFolder ResourceFolders[19];

// The per-user setting that names the package folder.
inline constexpr const char* RuntimePackageKey = "Software\\Brindlecor\\Sandrel";
inline constexpr const char* RuntimePackageValue = "RuntimePackagePath";

// The first existing file base.ext for the extensions in order, in folder of the game folder
// and then of the package; empty when there is none. Names are matched ignoring ASCII case.
// A CP932 base name that does not convert, holds a path delimiter or is ".." is missing; two
// dots inside a name ("a..b") are part of it.
std::string FindResourceFile(const std::string& base, const std::string& folder,
                             const TExtensionList& extensions);

// The package folder with a trailing delimiter, or empty. When the setting is empty and a
// folder "Vandt" is beside the executable, that folder is taken and stored in the setting.
std::string GetRuntimePackagePath();
void SetRuntimePackagePath(const std::string& path);

// The "FullPackageFlag" of section "MOLVEN" in the game's "MOLVEN.ini": the game carries all
// its resources itself. False when the file or the key is missing.
bool IsFullPackage();

// True when the file starts with "RIFF"; every failure answers false.
bool IsRiffFile(const std::string& fileName);

// The entry of the game folder with this name, matched ignoring ASCII case; empty when there
// is none.
std::string FindGameFile(const std::string& name);
