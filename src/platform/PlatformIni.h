// INI files with case-insensitive (ASCII) sections and keys, in place of the class library's
// INI file object. Values are kept as the bytes the file holds (game texts are CP932).
#pragma once

#include <map>
#include <string>
#include <vector>

class TIniFile {
public:
  // Reads path when it exists; a missing or unreadable file is an empty INI.
  explicit TIniFile(std::string path);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // The value as an integer when the whole value is one (decimal, or hex with "0x"/"$"),
  // else defaultValue.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  bool ValueExists(const std::string& section, const std::string& key) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes the file atomically; raises EFCreateError when that fails.
  void UpdateFile() const;

  const std::string& FileName() const { return Path; }

private:
  struct TEntry {
    std::string Key;
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };
  const TEntry* Find(const std::string& section, const std::string& key) const;

  std::string Path;
  std::vector<TSection> Sections;
};

// Parses a whole value as an integer the way the class library's StrToInt does: optional
// sign, decimal digits, or hex after "0x" or "$"; surrounding blanks are not allowed.
bool TryStrToInt(const std::string& text, int& value);
