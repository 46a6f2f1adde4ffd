/*
 * Runs the replay tool on a scripted play and reads back what it saved. TReplayTest::Replay turns
 * a play script into a key file and arguments; PlayAndDump adds a save, and DumpSave has the data
 * tool turn it into JSON. The Saved functions then pick single switches and variables out of the
 * hex text in that dump.
 */
#include "support/Replay.h"

#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/HexBytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

TProgramResult RunReplay(const std::vector<std::string>& args, const TTempFolder& settings) {
  // Settings are looked up in the given folder, so the user's own do not affect the run.
  return RunProgram("tools/molven-replay", args, {"XDG_CONFIG_HOME=" + settings.Path()});
}

TJsonValue DumpSave(const TTempFolder& work, const std::string& game, const std::string& save) {
  // The data tool reads a save in the game MOLVEN_GAME_DIR names.
  setenv("MOLVEN_GAME_DIR", game.c_str(), 1);
  const int status = RunDataTool(work, "dump '" + save + "'");
  // Set in this process only while the tool runs, so later child processes do not inherit it.
  unsetenv("MOLVEN_GAME_DIR");
  EXPECT_EQ(status, 0) << ReadWholeFile(work.Path() + "err");
  return ParseJson(ReadWholeFile(work.Path() + "out"));
}

// The result refers into list, so the dump must be kept in a variable while the entry is used.
const TJsonValue& EntryWithId(const TJsonValue& list, int id) {
  for (const TJsonValue& entry : list.Items)
    if (At(entry, "ID").Num == id) return entry;
  throw std::runtime_error("no entry with ID " + std::to_string(id));
}

std::vector<int32_t> SavedVariables(const TJsonValue& dump) {
  const std::string bytes = Bytes(At(dump, "QorgSystem.Variables").Text);
  // Each variable takes four bytes, copied in the machine's own byte order: 8 bytes make 2 values,
  // and a leftover of under four bytes is dropped.
  std::vector<int32_t> values(bytes.size() / 4);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

int32_t SavedVariable(const TJsonValue& dump, int id) {
  const std::vector<int32_t> values = SavedVariables(dump);
  // Ids start at 1, so id 1 is values[0]. An id outside the saved list reads as 0, as id 3 does
  // when two are saved.
  return id >= 1 && id <= static_cast<int>(values.size()) ? values[static_cast<size_t>(id - 1)] : 0;
}

bool SavedSwitch(const TJsonValue& dump, int id) {
  const std::string bytes = Bytes(At(dump, "QorgSystem.Switches").Text);
  // One byte a switch, on when not zero; an id outside the list is off.
  return id >= 1 && id <= static_cast<int>(bytes.size()) && bytes[static_cast<size_t>(id - 1)] != 0;
}

TProgramResult TReplayTest::Replay(const std::string& game, const TPlayScript& keys,
                                   const std::vector<std::string>& options,
                                   const std::vector<std::string>& player) {
  std::vector<std::string> args{game, "--fast", "--input", Work.Write("keys.txt", keys.Lines)};
  // Without a frame count in the options the run goes ten frames past the script's: a Frame of 50
  // runs 60.
  if (std::find(options.begin(), options.end(), "--frames") == options.end())
    args.insert(args.end(), {"--frames", std::to_string(keys.Frame + 10)});
  for (const auto& [name, frame] : keys.Shots)
    args.insert(args.end(), {"--shot", ShotAt(frame, name)});
  args.insert(args.end(), options.begin(), options.end());
  // What follows the separator is for the player, not the replay tool, so it has to come last.
  args.push_back("--");
  args.insert(args.end(), player.begin(), player.end());
  return Replay(args);
}

TJsonValue TReplayTest::PlayAndDump(const std::string& game, const TPlayScript& keys, int saveFrame,
                                    const std::vector<std::string>& options,
                                    const std::vector<std::string>& player) {
  const std::string save = Work.Path() + "played.qsd";
  std::vector<std::string> saving = options;
  // The tool takes frame and path in one argument, as in "120:" followed by the file.
  saving.insert(saving.end(), {"--save", std::to_string(saveFrame) + ":" + save});
  // Text on the error output fails the play even when the status is 0.
  const TProgramResult result = Replay(game, keys, saving, player);
  // Thrown, the failure ends the test that played.
  if (result.Status != 0 || !result.Err.empty())
    throw std::runtime_error("the replay ended with status " + std::to_string(result.Status) +
                             ": " + result.Err);
  return DumpSave(game, save);
}
