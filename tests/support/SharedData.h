// The data shared beside the repository (../shared/testdata): the PNG test suite and files
// that showed faults. A clone without it skips the tests that read it.
#pragma once

#include "platform/PlatformFiles.h"

#include <cstdlib>
#include <string>

inline std::string SharedDir() {
  if (const char* dir = std::getenv("MOLVEN_SHARED_DIR")) return dir;
  return MOLVEN_SHARED_DIR;
}

// The path of testdata/faults/NAME, or empty when it is absent.
inline std::string SharedFaultFile(const std::string& name) {
  std::string path = SharedDir() + "/testdata/faults/" + name;
  return FileExists(path) ? path : std::string();
}
