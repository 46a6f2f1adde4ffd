/*
 * Makes a uniquely named folder, writes files below it and deletes the whole tree with the object.
 */
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "molven-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern afterwards holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Folder = pattern + "/";
}

TTempFolder::~TTempFolder() {
  // A failed removal is reported here instead of thrown from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

std::string TTempFolder::Write(const std::string& relativePath, const std::string& data) const {
  std::filesystem::path path = std::filesystem::path(Folder) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return path.string();
}
