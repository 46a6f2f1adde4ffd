/*
 * Checks how resource files are found, first in the game folder and then in the runtime package,
 * and how the package path is settled from the user setting or a folder beside the executable. The
 * fixture keeps all of these places in one temporary folder by redirecting the settings folder,
 * the executable path and the global GameFolder. The remaining tests cover the full package flag,
 * RIFF detection and small helpers for clamping and paths.
 */
#include "data/RuntimeData.h"
#include "data/HelperUtils.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

// A game folder, a package folder, the settings store and the executable, all in one temp
// folder.
class RuntimeData : public ::testing::Test {
protected:
  // The settings store is moved into the temp folder, so the tests neither read nor change the
  // user's own. The files written here make their folders exist; pkg/ is only a path until a test
  // writes into it.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (Temp.Path() + "config").c_str(), 1);
    Temp.Write("bin/molven", "");
    SetExecutablePathOverride(Temp.Path() + "bin/molven");
    Temp.Write("game/keep", "");
    GameFolder = Temp.Path() + "game/";
    Package = Temp.Path() + "pkg/";
  }
  void TearDown() override {
    GameFolder.clear();
    SetExecutablePathOverride("");
  }
  void UsePackage() { WriteUserSetting(RuntimePackageKey, RuntimePackageValue, Package); }

  TTempFolder Temp;
  std::string Package;
};

} // namespace

TEST_F(RuntimeData, GameFolderBeforePackageAndExtensionsInOrder) {
  Temp.Write("game/CharSet/Hero.xyz", "g");
  Temp.Write("pkg/CharSet/Hero.png", "p");
  Temp.Write("pkg/CharSet/Only.png", "p");
  Temp.Write("game/Music/Song.mp3", "m");
  // Both songs match, and .WAV wins because its extension comes before .mp3 in the list. The
  // result has the spelling on disk, not the one asked for.
  Temp.Write("game/Music/Song.WAV", "w");
  UsePackage();
  EXPECT_EQ(FindResourceFile("Hero", "CharSet", ImageExtensions), GameFolder + "CharSet/Hero.xyz");
  EXPECT_EQ(FindResourceFile("Only", "CharSet", ImageExtensions), Package + "CharSet/Only.png");
  EXPECT_EQ(FindResourceFile("song", "music", MusicExtensions), GameFolder + "Music/Song.WAV");
  EXPECT_EQ(FindResourceFile("Nothing", "CharSet", ImageExtensions), "");
  EXPECT_EQ(FindResourceFile("", "CharSet", ImageExtensions), "");
}

TEST_F(RuntimeData, NamesAreMatchedIgnoringAsciiCasePerComponent) {
  Temp.Write("game/CharSet/Hero.PNG", "x");
  EXPECT_EQ(FindResourceFile("hero", "charset", ImageExtensions), GameFolder + "CharSet/Hero.PNG");
  // A name with an extension already gets a second one.
  EXPECT_EQ(FindResourceFile("Hero.PNG", "CharSet", ImageExtensions), "");
}

TEST_F(RuntimeData, Cp932NamesAreConvertedAndNeverCaseFolded) {
  // 0x83 0x41 is katakana A: the trail byte 'A' must not be folded to 'a'.
  Temp.Write("game/Picture/\xe3\x82\xa2.png", "x");
  EXPECT_EQ(FindResourceFile("\x83\x41", "Picture", ImageExtensions),
            GameFolder + "Picture/\xe3\x82\xa2.png");
  // As plain ASCII 0x61 is the lower case of 0x41, but as a trail byte it makes another character,
  // so nothing may be found.
  EXPECT_EQ(FindResourceFile("\x83\x61", "Picture", ImageExtensions), "");
  // 0x95 0x5C has a backslash as its trail byte and is no path delimiter.
  Temp.Write("game/Picture/\xe8\xa1\xa8.png", "x");
  EXPECT_EQ(FindResourceFile("\x95\x5c", "Picture", ImageExtensions),
            GameFolder + "Picture/\xe8\xa1\xa8.png");
  EXPECT_EQ(FindResourceFile("\xff", "Picture", ImageExtensions), "");
}

TEST_F(RuntimeData, NamesThatLeaveTheFolderAreMissing) {
  // This file and the two below exist, so an empty result means that the name was refused, not
  // that the file is absent.
  Temp.Write("game/Secret.png", "x");
  Temp.Write("game/CharSet/Sub/A.png", "x");
  // The file the name ".." would give with its extension.
  Temp.Write("game/CharSet/...png", "x");
  for (const char* name : {"../Secret", "Sub/A", "Sub\\A", "..", "/tmp/x"})
    EXPECT_EQ(FindResourceFile(name, "CharSet", ImageExtensions), "") << name;
}

TEST_F(RuntimeData, TwoDotsInsideANameAreNoParentFolder) {
  for (const char* name : {"a..b", "..a", "a..", "..."}) {
    Temp.Write(std::string("game/CharSet/") + name + ".png", "x");
    EXPECT_EQ(FindResourceFile(name, "CharSet", ImageExtensions),
              GameFolder + "CharSet/" + name + ".png")
        << name;
  }
}

TEST_F(RuntimeData, NoPackageProbedWhenItsPathIsEmpty) {
  // A relative package path would be probed in the current directory; none must be.
  EXPECT_EQ(GetRuntimePackagePath(), "");
  EXPECT_EQ(FindResourceFile("Hero", "CharSet", ImageExtensions), "");
}

TEST_F(RuntimeData, PackagePathFromTheSettingOrVandtBesideTheExecutable) {
  WriteUserSetting(RuntimePackageKey, RuntimePackageValue, Temp.Path() + "pkg");
  EXPECT_EQ(GetRuntimePackagePath(), Temp.Path() + "pkg/");
  // An empty setting leads to the folder beside the executable. Finding it also stores the path in
  // the settings, without the final delimiter that the getter adds.
  WriteUserSetting(RuntimePackageKey, RuntimePackageValue, "");
  Temp.Write("bin/Vandt/x", "");
  EXPECT_EQ(GetRuntimePackagePath(), Temp.Path() + "bin/Vandt/");
  EXPECT_EQ(ReadUserSetting(RuntimePackageKey, RuntimePackageValue), Temp.Path() + "bin/Vandt");
}

TEST_F(RuntimeData, UnwritableSettingsFolderNeverFails) {
  // Below a plain file the settings folder cannot be made, not even by root.
  Temp.Write("blocker", "");
  setenv("XDG_CONFIG_HOME", (Temp.Path() + "blocker/config").c_str(), 1);
  Temp.Write("bin/Vandt/x", "");
  EXPECT_EQ(GetRuntimePackagePath(), Temp.Path() + "bin/Vandt/");
  // The path could not be stored, yet it was returned. The call below has no expectation: it
  // passes by not throwing.
  EXPECT_EQ(ReadUserSetting(RuntimePackageKey, RuntimePackageValue), "");
  SetRuntimePackagePath("elsewhere");
}

TEST_F(RuntimeData, FullPackageFlag) {
  struct {
    const char* ini;
    bool full;
  } cases[] = {{"[MOLVEN]\nFullPackageFlag=1\n", true},
               {"[molven]\nfullpackageflag=7\n", true},
               {"[MOLVEN]\nFullPackageFlag=0\n", false},
               {"[MOLVEN]\nOther=1\n", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    // A new folder for each case, so no file of an earlier case is read. File name, section and
    // key match in any case, and 7 counts as set.
    TTempFolder game;
    GameFolder = game.Path();
    if (c.ini) game.Write("molven.INI", c.ini);
    EXPECT_EQ(IsFullPackage(), c.full) << (c.ini ? c.ini : "no file");
  }
}

TEST_F(RuntimeData, RiffFiles) {
  EXPECT_TRUE(IsRiffFile(Temp.Write("a.wav", "RIFF\x10\0\0\0WAVE")));
  // The four letters are enough and three are too few; a missing file or a folder gives false, not
  // an error.
  EXPECT_TRUE(IsRiffFile(Temp.Write("b.wav", "RIFF")));
  EXPECT_FALSE(IsRiffFile(Temp.Write("c.wav", "RIF")));
  EXPECT_FALSE(IsRiffFile(Temp.Write("d.mid", "MThd")));
  EXPECT_FALSE(IsRiffFile(Temp.Path() + "missing.wav"));
  EXPECT_FALSE(IsRiffFile(Temp.Path()));
}

TEST(HelperUtils, ClampTestsTheLowBoundFirst) {
  // The first case has low above high: 5 is below 10, so low is returned before high matters.
  struct {
    int value, low, high, result;
  } cases[] = {{5, 10, 1, 10}, {-3, 0, 9, 0}, {12, 0, 9, 9}, {4, 0, 9, 4}, {9, 0, 9, 9}};
  for (const auto& c : cases) EXPECT_EQ(Clamp(c.value, c.low, c.high), c.result);
}

TEST(HelperUtils, ClampToInt32HoldsAWideValueAtTheBounds) {
  struct {
    int64_t value;
    int32_t result;
  } cases[] = {{int64_t{INT32_MAX} + 1, INT32_MAX},
               {int64_t{INT32_MIN} - 1, INT32_MIN},
               {int64_t{1} << 40, INT32_MAX},
               {-(int64_t{1} << 40), INT32_MIN},
               {INT32_MAX, INT32_MAX},
               {INT32_MIN, INT32_MIN},
               {-7, -7}};
  // Simply cutting to 32 bits would turn the first value into INT32_MIN and 2^40 into 0.
  for (const auto& c : cases) EXPECT_EQ(ClampToInt32(c.value), c.result) << c.value;
}

TEST(HelperUtils, LettersAndDelimiters) {
  EXPECT_TRUE(IsAsciiLetter('a'));
  EXPECT_TRUE(IsAsciiLetter('Z'));
  // The first four are the ASCII neighbours of A, Z, a and z; the last is negative where char is
  // signed.
  for (char c : {'@', '[', '`', '{', '0', '\x83'}) EXPECT_FALSE(IsAsciiLetter(c)) << int(c);
  EXPECT_EQ(AppendPathDelimiter("a/b"), "a/b/");
  EXPECT_EQ(AppendPathDelimiter("a/b/"), "a/b/");
  EXPECT_EQ(AppendPathDelimiter(""), "/");
  EXPECT_EQ(GetTempFolder().back(), '/');
  EXPECT_EQ(GetDocumentsFolder().back(), '/');
}

TEST(HelperUtils, ExeFolderEndsWithADelimiter) {
  // The override is global and no fixture resets it here, so the test empties it at its end.
  SetExecutablePathOverride("/opt/game/molven");
  EXPECT_EQ(GetExeFolder(), "/opt/game/");
  SetExecutablePathOverride("");
}
