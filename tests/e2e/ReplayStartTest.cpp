// The program's start through the headless runner: the runtime-package check, the game title,
// the runner's options.
#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "support/GameFolders.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplayStartTest : public TReplayTest {
protected:
  TTempFolder Game;
};

} // namespace

TEST_F(ReplayStartTest, WithoutTheRuntimePackageTheProgramStopsAtOnce) {
  TProgramResult result = Replay({Game.Path(), "--fast"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "Sandrel: The Sandrel Runtime Package is not present or not registered.\n");
}

TEST_F(ReplayStartTest, AFolderVandtBesideTheProgramIsThePackageAndIsRemembered) {
  WriteMinimalGame(Game);
  Game.Write("MOLVEN.ini", "[MOLVEN]\n"); // not a full package
  Game.Write("Vandt/readme.txt", "package");
  TProgramResult result = Replay({Game.Path(), "--fast", "--frames", "30"});
  EXPECT_EQ(result.Err.find("Sandrel:"), std::string::npos) << result.Err;
  std::string settings = ReadFile(Settings.Path() + "molven/registry.ini");
  EXPECT_NE(settings.find("RuntimePackagePath=" + Game.Path() + "Vandt\n"), std::string::npos)
      << settings;
}

// A program folder whose path holds line breaks: its folder Vandt serves the run, and the
// per-user store gets none of the lines that path would make of it.
TEST_F(ReplayStartTest, AFolderVandtOfAPathWithLineBreaksIsNotRemembered) {
  WriteMinimalGame(Game);
  Game.Write("MOLVEN.ini", "[MOLVEN]\n"); // not a full package
  Game.Write("Vandt/readme.txt", "package");
  TTempFolder root;
  const std::string folder = root.Path() + "games\n[Other]\nKey=1/";
  std::filesystem::copy(Game.Path(), folder, std::filesystem::copy_options::recursive);
  TProgramResult result = Replay({folder, "--fast", "--frames", "30"});
  EXPECT_EQ(result.Err.find("Sandrel:"), std::string::npos) << result.Err;
  const std::string settings = ReadFile(Settings.Path() + "molven/registry.ini");
  EXPECT_EQ(settings.find("[Other]"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("Vandt"), std::string::npos) << settings;
}

TEST_F(ReplayStartTest, AMissingMapTreeEndsWithOneBoxTitledWithTheGameTitle) {
  for (const char* title : {"", "Sky Quest"}) {
    std::string ini = "[MOLVEN]\nFullPackageFlag=1\n";
    if (*title != '\0') ini += std::string("GameTitle=") + title + "\n";
    Game.Write("MOLVEN.ini", ini);
    TProgramResult result = Replay({Game.Path(), "--fast", "--", "", "", "Window"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, std::string(*title != '\0' ? title : "Untitled") +
                              ": Cannot open file \"" + Game.Path() + "MOLVEN.qmt\".\n");
  }
}

// A game that is not a full package gets its resources from a runtime package whose path is
// longer than any settings line used to be: its title is the fixture's own.
TEST_F(ReplayStartTest, ARuntimePackageOfALongPathSuppliesTheResources) {
  TTempFolder root;
  std::string package = root.Path() + "runtime-package-";
  package += std::string(238 - package.size(), 'p');
  ASSERT_EQ(package.size(), 238u);
  std::filesystem::copy(FixtureGameFolder("basic"), package,
                        std::filesystem::copy_options::recursive);
  for (const char* data : {"MOLVEN.qdb", "MOLVEN.qmt", "Map0001.qmu"})
    std::filesystem::copy(package + "/" + data, Game.Path() + data);
  Game.Write("MOLVEN.ini", "[MOLVEN]\nGameTitle=Fixture: Basic\n");
  Settings.Write("molven/registry.ini",
                 "[Software\\Brindlecor\\Sandrel]\nRuntimePackagePath=" + package + "\n");
  const std::string shot = Work.Path() + "title.png";
  TProgramResult result = Replay({Game.Path(), "--fast", "--frames", "200", "--shot", "200:" + shot,
                                  "--", "TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ReplayBasicTitle.png", shot));
}

// The game title as the settings file gives it titles the error box: a long line whole, the
// later of a key given twice, a ';' in the value kept, a control character shown as its escape
// as the error's own text shows one.
TEST_F(ReplayStartTest, TheErrorBoxIsTitledWithTheWholeGameTitle) {
  const std::string longTitle = "The " + std::string(242, 'L') + " End";
  ASSERT_EQ(longTitle.size(), 250u);
  const struct {
    std::string Lines;
    std::string Title;
  } cases[] = {
      {"GameTitle=" + longTitle + "\n", longTitle},
      {"GameTitle=Draft\ngametitle=Sky ; Quest\n", "Sky ; Quest"},
      {"; GameTitle=Commented\n", "Untitled"},
      {"GameTitle=Sky\tQuest\x1b[31m\x7f\n", "Sky\\x09Quest\\x1B[31m\\x7F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Game.Write("MOLVEN.ini", "[MOLVEN]\nFullPackageFlag=1\n" + c.Lines);
    TProgramResult result = Replay({Game.Path(), "--fast", "--", "", "", "Window"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, c.Title + ": Cannot open file \"" + Game.Path() + "MOLVEN.qmt\".\n");
  }
}

// A resource name from the game's data with control characters in it: the error is one line,
// the characters shown as escapes.
TEST_F(ReplayStartTest, AMissingResourceOfAStrangeNameIsReportedOnOneLine) {
  WriteMinimalGame(Game);
  WriteMinimalDataBase(Game, [] { DBSystem->TitleName = "Ti\ntle\x1b[31m\x7f"; });
  TProgramResult result = Replay({Game.Path(), "--fast", "--", "TestPlay", "", "Window"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "Untitled: Cannot open file \"Ti\\x0Atle\\x1B[31m\\x7F\".\n");
}

TEST_F(ReplayStartTest, ShotsAndStatsOfAFullPackageGame) {
  WriteMinimalGame(Game);
  std::string shot = Game.Path() + "shot.png";
  TProgramResult result =
      Replay({Game.Path(), "--fast", "--frames", "30", "--shot", "25:" + shot, "--stats"});
  std::string png = ReadFile(shot);
  ASSERT_GT(png.size(), 33u) << result.Err;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xf0", 8)); // 320 x 240
  EXPECT_NE(result.Out.find("frames 30\n"), std::string::npos) << result.Out;
}

TEST_F(ReplayStartTest, AudioIsCapturedForTheVirtualTimeOfTheRun) {
  WriteMinimalGame(Game);
  std::string wav = Game.Path() + "out.wav";
  TProgramResult result = Replay({Game.Path(), "--fast", "--frames", "60", "--audio", wav});
  EXPECT_EQ(result.Status, 0) << result.Err;
  std::string bytes = ReadFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  double seconds = (bytes.size() - 44) / 4 / 44100.0; // 16-bit stereo
  EXPECT_NEAR(seconds, 1.0, 0.05) << "60 frames of the virtual clock";
}

TEST_F(ReplayStartTest, BadOptionsAreRefused) {
  Game.Write("keys.txt", "10 RETURN press\n");
  for (std::vector<std::string> args :
       {std::vector<std::string>{Game.Path(), "--frames", "x"},
        std::vector<std::string>{Game.Path(), "--shot", "0:a.png"},
        std::vector<std::string>{Game.Path(), "--input", Game.Path() + "keys.txt"},
        std::vector<std::string>{Game.Path() + "missing"}}) {
    TProgramResult result = Replay(args);
    EXPECT_EQ(result.Status, 2) << args.back();
    EXPECT_NE(result.Err.find("molven-replay:"), std::string::npos) << args.back();
  }
}
