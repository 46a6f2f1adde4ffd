// The resources compiled into the program, found by name.
#pragma once

#include <cstddef>
#include <string>

struct TEmbeddedResource {
  const unsigned char* Data;
  size_t Size;
};

// The resource of that name (exact, upper case as the program names them: "EXFONT", "LOGO1");
// {nullptr, 0} when there is none.
TEmbeddedResource FindEmbeddedResource(const std::string& name);
