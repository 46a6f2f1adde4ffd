// Runs one of the project's programs as a child process and captures what it printed.
#pragma once

#include <string>
#include <vector>

struct TProgramResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// program: a path under the build folder (e.g. "tools/molven-replay"); environment: extra
// "NAME=VALUE" settings for the child.
TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {});
