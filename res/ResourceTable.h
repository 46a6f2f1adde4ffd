// The table of embedded resources that the build generates.
#pragma once

#include <cstddef>

struct TEmbeddedResourceEntry {
  const char* Name;
  const unsigned char* Data;
  size_t Size;
};

extern const TEmbeddedResourceEntry EmbeddedResources[];
extern const size_t EmbeddedResourceCount;
