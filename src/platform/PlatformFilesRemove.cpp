/*
 * Unlinks a path that is not a directory; lstat judges a symbolic link itself, not its target.
 */
#include "platform/PlatformFiles.h"

#include <sys/stat.h>
#include <unistd.h>

bool RemoveFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}
