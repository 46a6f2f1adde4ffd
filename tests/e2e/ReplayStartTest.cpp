// The program's start through the headless runner: the runtime-package check, the game title,
// the runner's options.
#include "support/GameFolders.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
