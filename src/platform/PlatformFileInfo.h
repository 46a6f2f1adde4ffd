// What the data loaders ask of a file besides its content.
#pragma once

#include <cstdint>
#include <string>

struct TFileInfo {
  int64_t Size = 0;
  // The modification time as a packed local date and time: bits 25-31 year - 1980, 21-24
  // month, 16-20 day, 11-15 hour, 5-10 minute, 0-4 second / 2.
  int32_t Age = 0;
};

// False when the file does not exist or is not a regular file.
bool GetFileInfo(const std::string& path, TFileInfo& info);

// Up to count bytes from the start of the file; empty when it cannot be read.
std::string ReadFileHead(const std::string& path, size_t count);
