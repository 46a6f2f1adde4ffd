// Running molven-replay from tests: the runner with a settings folder of its own, a key script
// played with its named shots, and the save files it writes as the data tool dumps them.
#pragma once

#include "molven-data/Json.h"
#include "support/DumpPath.h"
#include "support/ReplayKeys.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Runs molven-replay with the arguments; the per-user settings go to the folder.
TProgramResult RunReplay(const std::vector<std::string>& args, const TTempFolder& settings);

// The save file as the data tool dumps it, read in the game it belongs to; the tool's output
// goes to the files "out" and "err" of work. A failed dump is a test failure.
TJsonValue DumpSave(const TTempFolder& work, const std::string& game, const std::string& save);

// The entry of a dump's id-keyed list whose "ID" is the id; raises when there is none.
const TJsonValue& EntryWithId(const TJsonValue& list, int id);

// A dumped save's variables, variable 1 first.
std::vector<int32_t> SavedVariables(const TJsonValue& dump);
// A dumped save's variable; 0 when the save holds fewer.
int32_t SavedVariable(const TJsonValue& dump, int id);
// Whether a dumped save's switch is on; off when the save holds fewer.
bool SavedSwitch(const TJsonValue& dump, int id);

// A test of replays: key scripts, shots and dumps go to Work, the player's settings to Settings.
class TReplayTest : public ::testing::Test {
protected:
  TProgramResult Replay(const std::vector<std::string>& args) { return RunReplay(args, Settings); }
  // The key script played on the game until ten frames after its cursor (or for the frames the
  // options' --frames gives), with a shot of each of its named shots (to ShotPath) and the
  // options, then the player's arguments.
  TProgramResult Replay(const std::string& game, const TPlayScript& keys,
                        const std::vector<std::string>& options,
                        const std::vector<std::string>& player);
  // The key script played as Replay does, with the game state saved after the frame; the run
  // must end with status 0 and nothing on standard error, or the test fails there. The save as
  // the data tool dumps it.
  TJsonValue PlayAndDump(const std::string& game, const TPlayScript& keys, int saveFrame,
                         const std::vector<std::string>& options,
                         const std::vector<std::string>& player);
  std::string ShotPath(const std::string& name) const { return Work.Path() + name + ".png"; }
  // The value of a --shot of the picture after the frame.
  std::string ShotAt(int frame, const std::string& name) const {
    return std::to_string(frame) + ":" + ShotPath(name);
  }
  TJsonValue DumpSave(const std::string& game, const std::string& save) {
    return ::DumpSave(Work, game, save);
  }

  TTempFolder Work;
  TTempFolder Settings;
};
