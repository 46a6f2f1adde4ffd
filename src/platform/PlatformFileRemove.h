// Removing a file.
#pragma once

#include <string>

// Removes a regular file; false when there is none or it cannot be removed.
bool RemoveFile(const std::string& path);
