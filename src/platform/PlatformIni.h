// INI files with case-insensitive (ASCII) sections and keys, in place of the class library's
// INI file object. Values are kept as the bytes the file holds (game texts are CP932).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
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

  // Raises Exception when the section, the key or the value holds a line break (CR or LF),
  // which the file could not hold on one line.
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
    std::unordered_map<std::string, size_t> KeyIndex; // by the key in ASCII lower case
  };
  const TEntry* Find(const std::string& section, const std::string& key) const;

  std::string Path;
  std::vector<TSection> Sections;
  // By the name in ASCII lower case, so that a file of many sections loads in linear time.
  std::unordered_map<std::string, size_t> SectionIndex;
};

// While one lives (the program's run), ReadIniFile reads each file once and answers it again
// from that read; main thread only.
class TIniFileCache {
public:
  TIniFileCache();
  ~TIniFileCache();
  TIniFileCache(const TIniFileCache&) = delete;
  TIniFileCache& operator=(const TIniFileCache&) = delete;

private:
  friend std::shared_ptr<const TIniFile> ReadIniFile(const std::string& path);
  std::unordered_map<std::string, std::shared_ptr<const TIniFile>> Files;
  TIniFileCache* Outer;
};

// The INI file at path, as TIniFile reads it; read once while a TIniFileCache lives.
std::shared_ptr<const TIniFile> ReadIniFile(const std::string& path);

// Parses a whole value as an integer the way the class library's StrToInt does: optional
// sign, decimal digits, or hex after "0x" or "$"; surrounding blanks are not allowed.
bool TryStrToInt(const std::string& text, int& value);
