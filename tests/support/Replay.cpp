#include "support/Replay.h"

#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/HexBytes.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

TProgramResult RunReplay(const std::vector<std::string>& args, const TTempFolder& settings) {
  return RunProgram("tools/molven-replay", args, {"XDG_CONFIG_HOME=" + settings.Path()});
}

TJsonValue DumpSave(const TTempFolder& work, const std::string& game, const std::string& save) {
  // The data tool reads a save in the game MOLVEN_GAME_DIR names.
  setenv("MOLVEN_GAME_DIR", game.c_str(), 1);
  const int status = RunDataTool(work, "dump '" + save + "'");
  unsetenv("MOLVEN_GAME_DIR");
  EXPECT_EQ(status, 0) << ReadWholeFile(work.Path() + "err");
  return ParseJson(ReadWholeFile(work.Path() + "out"));
}

const TJsonValue& EntryWithId(const TJsonValue& list, int id) {
  for (const TJsonValue& entry : list.Items)
    if (entry.Find("ID")->Num == id) return entry;
  throw std::runtime_error("no entry with ID " + std::to_string(id));
}

std::vector<int32_t> SavedVariables(const TJsonValue& dump) {
  const std::string bytes = Bytes(dump.Find("QorgSystem")->Find("Variables")->Text);
  std::vector<int32_t> values(bytes.size() / 4);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

int32_t SavedVariable(const TJsonValue& dump, int id) {
  const std::vector<int32_t> values = SavedVariables(dump);
  return id >= 1 && id <= static_cast<int>(values.size()) ? values[static_cast<size_t>(id - 1)] : 0;
}

bool SavedSwitch(const TJsonValue& dump, int id) {
  const std::string bytes = Bytes(dump.Find("QorgSystem")->Find("Switches")->Text);
  return id >= 1 && id <= static_cast<int>(bytes.size()) && bytes[static_cast<size_t>(id - 1)] != 0;
}

TProgramResult TReplayTest::Replay(const std::string& game, const std::string& keys,
                                   const std::vector<std::string>& options,
                                   const std::vector<std::string>& player) {
  std::vector<std::string> args{game, "--fast", "--input", Work.Write("keys.txt", keys)};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.insert(args.end(), player.begin(), player.end());
  return Replay(args);
}

TProgramResult TReplayTest::Replay(const std::string& game, const TPlayScript& keys,
                                   const std::vector<std::string>& options,
                                   const std::vector<std::string>& player) {
  std::vector<std::string> args{"--frames", std::to_string(keys.Frame + 10)};
  for (const auto& [name, frame] : keys.Shots)
    args.insert(args.end(), {"--shot", ShotAt(frame, name)});
  args.insert(args.end(), options.begin(), options.end());
  return Replay(game, keys.Lines, args, player);
}
