/*
 * Turns a program, its arguments and its settings into one shell command, runs it through
 * std::system with both output streams sent to files in a temporary folder, and reads them back
 * before that folder is removed.
 */
#include "support/RunProgram.h"

#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// A quote inside the text closes, escapes and reopens the quoting: a'b becomes 'a'\''b'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment) {
  TTempFolder capture;
  std::string command = "env";
  for (const std::string& setting : environment) command += " " + Quote(setting);
  command += " " + Quote(std::string(MOLVEN_BINARY_DIR) + "/" + program);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command +=
      " </dev/null >" + Quote(capture.Path() + "out") + " 2>" + Quote(capture.Path() + "err");
  TProgramResult result;
  int raw = std::system(command.c_str());
  // -1 when the shell could not be started or was itself ended by a signal.
  result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.Out = Slurp(capture.Path() + "out");
  result.Err = Slurp(capture.Path() + "err");
  return result;
}
