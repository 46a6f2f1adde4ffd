#include "support/DataTool.h"

#include "platform/PlatformFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

int RunDataTool(const TTempFolder& temp, const std::string& arguments) {
  std::string command = "'" + std::string(MOLVEN_BINARY_DIR) + "/tools/molven-data' " + arguments +
                        " >'" + temp.Path() + "out' 2>'" + temp.Path() + "err'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RoundTripThroughJson(const TTempFolder& temp, const std::string& original) {
  temp.Write("a.bin", original);
  EXPECT_EQ(RunDataTool(temp, "dump '" + temp.Path() + "a.bin'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  std::string json = ReadWholeFile(temp.Path() + "out");
  temp.Write("a.json", json);
  EXPECT_EQ(RunDataTool(temp, "build '" + temp.Path() + "a.json' '" + temp.Path() + "b.bin'"), 0)
      << ReadWholeFile(temp.Path() + "err");
  EXPECT_EQ(ReadWholeFile(temp.Path() + "b.bin"), original);
  return json;
}
