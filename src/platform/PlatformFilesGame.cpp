
/*
 * Turns CP932 file names from game data into usable paths: one function joins them to the current
 * folder in CP932, the other converts them to UTF-8 and reads the file.
 */
#include "platform/PlatformFiles.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <unistd.h>

#include <climits>

std::string ExpandFileName(const std::string& name) {
  if (name.empty() || name[0] == PathDelim) return name;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return name;
  return IncludeTrailingPathDelimiter(Utf8ToCp932(folder)) + name;
}

std::string ReadCp932File(const std::string& name) {
  std::optional<std::string> path = Cp932ToUtf8Strict(name);
  if (!path) throw EFOpenError(CannotOpenFileText(name));
  return ReadWholeFile(*path);
}
