// File helpers for names that come from game data as CP932 bytes.
#pragma once

#include <string>

// The name made absolute against the current folder (CP932 in, CP932 out).
std::string ExpandFileName(const std::string& name);

// Reads a whole file named in CP932. A name that CP932 cannot convert, or a file that cannot be
// opened, raises EFOpenError with "Cannot open file "NAME".".
std::string ReadCp932File(const std::string& name);
