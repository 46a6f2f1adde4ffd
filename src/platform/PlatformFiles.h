// Files and folders. Paths are native (UTF-8) strings; game texts that name files are CP932
// and are converted with Cp932ToUtf8Strict before they reach these functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char PathDelim = '/';

// Reads a whole file. A file that cannot be opened raises EFOpenError with
// "Cannot open file "NAME"." (NAME as given).
std::string ReadWholeFile(const std::string& path);

// A file opened to read parts of it, without reading the rest. A file that cannot be opened
// raises EFOpenError as ReadWholeFile does.
class TFileReader {
public:
  explicit TFileReader(const std::string& path);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  int64_t Size() const { return FileSize; }
  // The count bytes at offset; EReadError "Stream read error" when the file holds fewer there.
  std::string Read(int64_t offset, size_t count) const;

private:
  int64_t FileSize = 0;
  int Handle;
};

// Writes data to a temporary file in the same folder, flushes it to disk and renames it over
// path, so a failure leaves the old file whole; the folder is synced after the rename, and
// temporaries of path that killed writers left are removed first. Raises EFCreateError on
// failure.
void ReplaceFileAtomically(const std::string& path, const std::string& data);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates a folder and its missing parents; false when that fails.
bool ForceDirectories(const std::string& path);

// The entry of folder whose name equals name with ASCII letters compared case-insensitively,
// as a full path (folder + delimiter + the entry's real name); the exact name wins over other
// spellings. Empty when there is none, or when name holds a path delimiter or is "." or "..".
std::string FindNameInFolder(const std::string& folder, const std::string& name);

// Folder part of a path, with its trailing delimiter ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The last path component.
std::string ExtractFileName(const std::string& path);
// Appends a delimiter unless path already ends with one.
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// The running program's full file name (its folder is the game folder by default). A test
// or tool can stand another name in with SetExecutablePathOverride.
std::string ExecutablePath();
void SetExecutablePathOverride(const std::string& path);

// True when the file has no write permission bit at all (the read-only attribute).
bool IsFileReadOnly(const std::string& path);
// True when a new file can be created in the folder.
bool IsFolderWritable(const std::string& folder);

std::string TempFolder();
// The user's documents folder: the XDG documents folder, else ~/Documents, else home.
std::string DocumentsFolder();

// The value of an environment variable, empty when unset.
std::string GetEnvironmentVariable(const std::string& name);

// What the data loaders ask of a file besides its content.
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

// Removes a regular file; false when there is none or it cannot be removed.
bool RemoveFile(const std::string& path);

// Names that come from game data as CP932 bytes.
// The name made absolute against the current folder (CP932 in, CP932 out).
std::string ExpandFileName(const std::string& name);

// Reads a whole file named in CP932. A name that CP932 cannot convert, or a file that cannot be
// opened, raises EFOpenError with "Cannot open file "NAME".".
std::string ReadCp932File(const std::string& name);
