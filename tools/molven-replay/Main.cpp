// molven-replay GAME_DIR [options] [-- player arguments]
// Runs the real program on the headless back-end: a virtual clock of exactly 1/60 s a frame,
// scripted keys, pictures and the game state (in the save-file format) captured after given
// frames.
#include "platform/HeadlessPlatform.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/PlatformPngShot.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"
#include "scenes/MOLVEN.h"
#include "state/SaveData.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TOptions {
  std::string GameDir;
  // Left at -1 it equals no frame number, so the hook never asks the program to close.
  int Frames = -1;
  std::string InputFile;
  std::multimap<int, std::string> Shots;
  std::multimap<int, std::string> Saves;
  uint32_t Seed = 1;
  bool Fast = false;
  std::string AudioFile;
  bool Stats = false;
  std::vector<std::string> PlayerArgs;
};

const char* const UsageText =
    "usage: molven-replay GAME_DIR [--frames N] [--input FILE] [--shot N:FILE.png]...\n"
    "       [--save N:FILE]... [--seed S] [--fast] [--audio FILE.wav] [--stats]\n"
    "       [-- player arguments]\n";

int Usage(const std::string& problem) {
  std::cerr << "molven-replay: " << problem << "\n" << UsageText;
  return 2;
}

// "N:FILE" with N a frame number of at least 1.
bool ParseFrameFile(const std::string& text, int& frame, std::string& file) {
  // The first colon splits, so the file part may hold more of them: "60:a:b.png" is frame 60 and
  // file "a:b.png".
  size_t colon = text.find(':');
  if (colon == std::string::npos || !TryStrToInt(text.substr(0, colon), frame) || frame < 1)
    return false;
  file = text.substr(colon + 1);
  return !file.empty();
}

// Lines "FRAME KEY down|up|tap"; blank lines and lines starting with '#' are skipped. A tap is
// down at its frame and up at the next.
bool ReadInputScript(const std::string& path, THeadlessPlatform& platform, std::string& problem) {
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const Exception& e) {
    problem = e.Message;
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before any line is skipped, so the number in the message matches the file.
    ++number;
    std::istringstream words(line);
    std::string frameText, keyName, action, extra;
    // The read fails on a blank line, and the word it yields otherwise is never empty, so its
    // first character can be looked at. Spaces before a '#' do not matter.
    if (!(words >> frameText) || frameText[0] == '#') continue;
    int frame = 0;
    words >> keyName >> action;
    int key = VirtualKeyFromName(keyName);
    // A missing word leaves action empty, which matches none of the three. The last test succeeds
    // in reading only when a fourth word follows, and that is an error too.
    if (!TryStrToInt(frameText, frame) || frame < 1 || key < 0 ||
        (action != "down" && action != "up" && action != "tap") || (words >> extra)) {
      problem = path + ":" + std::to_string(number) + ": expected FRAME KEY down|up|tap";
      return false;
    }
    // Held through its frame, a tap is seen held as well as pressed: cursors step on it.
    if (action != "up") platform.ScheduleKey(frame, key, true);
    // A tap at frame 10 is scheduled down at 10 and up at 11, while a plain up is scheduled at its
    // own frame.
    if (action != "down") platform.ScheduleKey(action == "tap" ? frame + 1 : frame, key, false);
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  // Taken before the options are read, so the time to the first frame includes the setup below.
  const auto mainStart = std::chrono::steady_clock::now();
  TOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument whatever it looks like, even one that starts with "--", and moves i
    // onto it. With none left it returns false and i stays.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--") {
      // Stepped past the "--" by hand, because break skips the loop's own increment; the loop
      // after this one then starts at the first player argument.
      ++i;
      break;
    } else if (arg == "--help") {
      std::cout << UsageText;
      return 0;
    } else if (arg == "--frames") {
      // Negative numbers are refused, which keeps -1 for a run without this option.
      if (!value(text) || !TryStrToInt(text, options.Frames) || options.Frames < 0)
        return Usage("--frames needs a number");
    } else if (arg == "--input") {
      if (!value(options.InputFile)) return Usage("--input needs a file");
    } else if (arg == "--shot" || arg == "--save") {
      int frame;
      std::string file;
      if (!value(text) || !ParseFrameFile(text, frame, file)) return Usage(arg + " needs N:FILE");
      (arg == "--shot" ? options.Shots : options.Saves).emplace(frame, file);
    } else if (arg == "--seed") {
      int seed;
      if (!value(text) || !TryStrToInt(text, seed)) return Usage("--seed needs a number");
      // A negative seed wraps round: -1 becomes 4294967295.
      options.Seed = static_cast<uint32_t>(seed);
    } else if (arg == "--fast") {
      options.Fast = true;
    } else if (arg == "--audio") {
      if (!value(options.AudioFile)) return Usage("--audio needs a file");
    } else if (arg == "--stats") {
      options.Stats = true;
    } else if (options.GameDir.empty() && arg.rfind("--", 0) != 0) {
      options.GameDir = arg;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  for (; i < argc; ++i) options.PlayerArgs.push_back(argv[i]);
  if (options.GameDir.empty()) return Usage("no game folder");
  if (!DirectoryExists(options.GameDir)) return Usage("no such folder " + options.GameDir);

  auto owned = std::make_unique<THeadlessPlatform>();
  // Ownership moves to SetPlatform below, but the object stays where it is, so this reference
  // serves until the platform is replaced with nullptr.
  THeadlessPlatform& platform = *owned;
  platform.SetFast(options.Fast);
  SetPlatform(std::move(owned));
  SetRandomSeedOverride(options.Seed);

  std::string problem;
  if (!options.InputFile.empty() && !ReadInputScript(options.InputFile, platform, problem)) {
    SetPlatform(nullptr);
    return Usage(problem);
  }

  // The program runs as the player would from inside the game folder.
  std::string gameDir = IncludeTrailingPathDelimiter(options.GameDir);
  SetExecutablePathOverride(gameDir + "molven");
  unsetenv("MOLVEN_GAME_DIR");

  // A failed capture is only noted, so the run and the other captures go on; the exit status tells
  // of it at the end.
  bool shotFailed = false, saveFailed = false;
  double firstFrameMs = 0;
  platform.SetFrameHook([&](int frame) {
    if (frame == 1)
      firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart)
              .count();
    auto shots = options.Shots.equal_range(frame);
    for (auto it = shots.first; it != shots.second; ++it) {
      if (platform.PresentedPixels().empty()) {
        std::cerr << "molven-replay: nothing presented by frame " << frame << "\n";
        shotFailed = true;
        continue;
      }
      try {
        WriteRgb565Png(it->second, platform.PresentedPixels().data(), platform.PresentedWidth(),
                       platform.PresentedHeight());
      } catch (const Exception& e) {
        std::cerr << "molven-replay: " << e.Message << "\n";
        shotFailed = true;
      }
    }
    auto saves = options.Saves.equal_range(frame);
    for (auto it = saves.first; it != saves.second; ++it) {
      try {
        // Thrown here to share the handler below with a failed write.
        if (GameSaveData.IfInstalled() == nullptr)
          throw Exception("no game state by frame " + std::to_string(frame));
        GameSaveData->SaveToFile(it->second);
      } catch (const Exception& e) {
        std::cerr << "molven-replay: " << e.Message << "\n";
        saveFailed = true;
      }
    }
    // Comes last, so the shots and saves of the final frame are tried before closing is asked for.
    if (frame == options.Frames) platform.PostCloseRequest();
  });

  std::vector<std::string> args{"molven"};
  for (const std::string& a : options.PlayerArgs) args.push_back(a);
  std::vector<char*> argvPlayer;
  // These pointers lead into the strings of args, so args must not change once they are taken. The
  // null after them is not counted: two player arguments give a count of 3 and four pointers.
  for (std::string& a : args) argvPlayer.push_back(a.data());
  argvPlayer.push_back(nullptr);

  if (!options.AudioFile.empty() && !StartAudioCapture(options.AudioFile)) {
    SetPlatform(nullptr);
    return Usage("cannot write " + options.AudioFile);
  }
  auto wallStart = std::chrono::steady_clock::now();
  std::clock_t cpuStart = std::clock();
  int status = ProgramMain(static_cast<int>(args.size()), argvPlayer.data());
  double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  if (!options.AudioFile.empty()) StopAudioCapture();
  if (options.Stats) {
    int frames = platform.FrameNumber();
    // Example: 600 frames in 2 s of wall time print as 300 a second, and 1500 ms of processor time
    // as 2.5 a frame. Zero time or zero frames print 0 instead of dividing.
    std::cout << "frames " << frames << "\n"
              << "frames per second " << (wallSeconds > 0 ? frames / wallSeconds : 0.0) << "\n"
              << "cpu ms per frame " << (frames > 0 ? cpuMs / frames : 0.0) << "\n"
              << "ms from start to the first frame " << firstFrameMs << "\n";
  }
  SetPlatform(nullptr);
  // The program's own failure status is kept; 1 replaces only a 0.
  if ((shotFailed || saveFailed) && status == 0) status = 1;
  return status;
}
