// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <string>

class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, with a trailing delimiter.
  const std::string& Path() const { return Folder; }
  // Writes a file below the folder (making its folders) and answers its full path.
  std::string Write(const std::string& relativePath, const std::string& data) const;

private:
  std::string Folder;
};
