/*
 * These helpers run the molven-data program through the shell, so tests check the tool as a
 * separate process. A call leaves its output in the files "out" and "err" of the temporary folder,
 * and the next call overwrites them. Whatever a test needs from one run must therefore be read
 * before the next starts.
 */
#include "support/DataTool.h"

#include "platform/PlatformFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

int RunDataTool(const TTempFolder& temp, const std::string& arguments) {
  // The arguments enter the command as given, so callers quote their own paths.
  std::string command = "'" + std::string(MOLVEN_BINARY_DIR) + "/tools/molven-data' " + arguments +
                        " >'" + temp.Path() + "out' 2>'" + temp.Path() + "err'";
  int status = std::system(command.c_str());
  // A shell ended by a signal has no exit status; -1 cannot be mistaken for one, as those run from
  // 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RoundTripThroughJson(const TTempFolder& temp, const std::string& original) {
  temp.Write("a.bin", original);
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "a.bin'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  // Read now, because the build below redirects its own output to the same file.
  std::string json = ReadWholeFile(temp.Path() + "out");
  temp.Write("a.json", json);
  EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "a.json' '" + temp.Path() + "b.bin'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  EXPECT_EQ(ReadWholeFile(temp.Path() + "b.bin"), original);
  return json;
}

// A member of the JSON: object keys, and array indices in decimal.
TJsonValue& JsonAt(TJsonValue& json, const std::vector<std::string>& path) {
  TJsonValue* at = &json;
  for (const std::string& step : path) {
    if (at->Kind == TJsonValue::jArray) {
      // A step that is not a number, or an index past the end, throws a standard exception here,
      // not EJsonError.
      at = &at->Items.at(std::stoul(step));
      continue;
    }
    TJsonValue* member = nullptr;
    for (auto& [key, value] : at->Members)
      if (key == step) member = &value;
    if (member == nullptr) throw EJsonError("no member \"" + step + "\"");
    at = member;
  }
  return *at;
}

bool BuildFromJson(const TTempFolder& temp, const TJsonValue& json, const std::string& name) {
  temp.Write(name + ".json", WriteJson(json));
  const int status =
      RunDataTool(temp, "build '" + temp.Path() + name + ".json' '" + temp.Path() + name + "'");
  EXPECT_EQ(status, 0) << ReadWholeFile(temp.Path() + "err");
  return status == 0;
}
