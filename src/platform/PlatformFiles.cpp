/*
 * File, folder and path helpers on top of POSIX calls. Opening, reading and replacing files raise
 * exceptions on failure, while the queries answer false or an empty string. A file is replaced by
 * writing a temporary beside it, syncing that, renaming it over the target and syncing the folder,
 * so a reader finds either the old content or the new.
 */
#include "platform/PlatformFiles.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex OverrideMutex;
std::string ExecutableOverride;

// A writer's temporary of path: path + ".tmp" + its process id.
std::string TemporaryOf(const std::string& path, pid_t pid) {
  // In the same folder as the target, since a rename cannot cross file systems. The process id
  // keeps two processes from sharing a temporary.
  return path + ".tmp" + std::to_string(pid);
}

// A writer killed half-way leaves its temporary behind; the next write of the same file removes
// those whose writer no longer runs (a running one may still rename its own).
void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::string prefix = ExtractFileName(path) + ".tmp";
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  // Collected first and removed after the folder is closed, so that the listing does not change
  // while it is read.
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Accepts 1 to 9 characters after the prefix; as digits they fit a pid_t and cannot overflow
    // the conversion.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
        name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 sends nothing and only tests for the process. ESRCH means there is none; a refusal
    // for lack of permission means it exists, so its file stays.
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(folder + name);
  }
  closedir(dir);
  for (const std::string& name : stale) unlink(name.c_str());
}

// Makes a rename in the folder durable. Some file systems cannot sync a folder; the file itself
// is in place by then, so that is no failure.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

} // namespace

namespace {

// A regular file opened for reading, and its size; EFOpenError when there is none.
int OpenRegularFile(const std::string& path, int64_t& size) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(CannotOpenFileText(path));
  struct stat info {};
  // Asked of the descriptor rather than the path, so type and size belong to the file that was
  // opened even if the name is replaced meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw EFOpenError(CannotOpenFileText(path));
  }
  size = static_cast<int64_t>(info.st_size);
  return fd;
}

} // namespace

std::string ReadWholeFile(const std::string& path) {
  int64_t size = 0;
  int fd = OpenRegularFile(path, size);
  // Read straight into the result, one byte more than the file's size so that the read which
  // finds the end needs no more room; a file that grew meanwhile is read whole all the same.
  std::string data(static_cast<size_t>(size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    // For an unchanged file of 100 bytes the buffer holds 101: one read can bring 100 and the next
    // finds the end without growing it.
    if (got == data.size()) data.resize(got + 65536);
    ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      throw EReadError(StreamReadErrorText);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  data.resize(got);
  return data;
}

TFileReader::TFileReader(const std::string& path) : Handle(OpenRegularFile(path, FileSize)) {}

TFileReader::~TFileReader() {
  close(Handle);
}

std::string TFileReader::Read(int64_t offset, size_t count) const {
  // The remainder is computed only once offset is known to lie within the file, so it cannot go
  // negative. In a file of 100 bytes, offset 90 allows 10 bytes, and 11 raise the error.
  if (offset < 0 || offset > FileSize || count > static_cast<uint64_t>(FileSize - offset))
    throw EReadError(StreamReadErrorText);
  std::string data(count, '\0');
  size_t got = 0;
  while (got < count) {
    // Takes its offset as an argument and does not move the descriptor's position, so reads do not
    // depend on one another.
    const ssize_t n = pread(Handle, data.data() + got, count - got,
                            static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    // A file cut short since it was opened.
    if (n <= 0) throw EReadError(StreamReadErrorText);
    got += static_cast<size_t>(n);
  }
  return data;
}

void ReplaceFileAtomically(const std::string& path, const std::string& data) {
  RemoveStaleTemporaries(path);
  std::string temp = TemporaryOf(path, getpid());
  // The result has this mode, less the umask, instead of the mode of the file it replaces.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EFCreateError(CannotCreateFileText(path));
  const char* p = data.data();
  size_t left = data.size();
  bool ok = true;
  while (left > 0) {
    // May take fewer bytes than asked, so the loop continues from where it stopped.
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Before the rename, or a crash could leave the final name on data that never reached the disk.
  if (ok && fsync(fd) != 0) ok = false;
  // Closed after a failure too. Closing can itself report a late write error, which counts as one.
  if (close(fd) != 0) ok = false;
  // The rename is tried only when everything was written; on failure the temporary goes and the
  // target keeps its old content.
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    throw EFCreateError(CannotCreateFileText(path));
  }
  SyncFolder(ExtractFilePath(path));
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path) {
  // Without this, the parent of a/b/ would come out as a/b itself.
  std::string folder = ExcludeTrailingPathDelimiter(path);
  if (folder.empty() || DirectoryExists(folder)) return !folder.empty();
  std::string parent = ExcludeTrailingPathDelimiter(ExtractFilePath(folder));
  // Creates missing parents from the top down. The recursion ends at an existing folder or at a
  // relative path's first part, whose parent is empty.
  if (!parent.empty() && !DirectoryExists(parent) && !ForceDirectories(parent)) return false;
  // Another process may have created the folder since the check, which is as good as creating it
  // here.
  return mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && DirectoryExists(folder));
}

std::string FindNameInFolder(const std::string& folder, const std::string& name) {
  // Only a plain name is accepted, so the result cannot lead out of the folder.
  if (name.empty() || name == "." || name == ".." || name.find(PathDelim) != std::string::npos)
    return {};
  // An empty folder means the current one; adding a delimiter to it would name the root.
  std::string base = folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder);
  struct stat info {};
  // An exact match wins. Otherwise the first entry that SameText accepts is returned, spelled as
  // on disk.
  if (stat((base + name).c_str(), &info) == 0) return base + name;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (SameText(entry->d_name, name)) {
      found = base + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string ExtractFilePath(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  // Keeps the delimiter, so this and ExtractFileName joined give the path back: a/b.bmp splits
  // into a/ and b.bmp.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  // A lone delimiter is the root and stays.
  if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

std::string ExecutablePath() {
  {
    std::lock_guard<std::mutex> lock(OverrideMutex);
    if (!ExecutableOverride.empty()) return ExecutableOverride;
  }
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length comes from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

void SetExecutablePathOverride(const std::string& path) {
  std::lock_guard<std::mutex> lock(OverrideMutex);
  ExecutableOverride = path;
}

bool IsFileReadOnly(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // True when nobody has write permission, whatever this process may do; a missing file is not
  // read-only.
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsFolderWritable(const std::string& folder) {
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

std::string TempFolder() {
  std::string temp = GetEnvironmentVariable("TMPDIR");
  return IncludeTrailingPathDelimiter(temp.empty() ? std::string("/tmp") : temp);
}

// Tries the configured folder, then Documents in the home folder, then the home folder itself, and
// last the temporary folder. The first two must exist; the result ends in a delimiter.
std::string DocumentsFolder() {
  std::string home = GetEnvironmentVariable("HOME");
  std::string documents = GetEnvironmentVariable("XDG_DOCUMENTS_DIR");
  if (!documents.empty() && DirectoryExists(documents))
    return IncludeTrailingPathDelimiter(documents);
  if (!home.empty()) {
    std::string fallback = IncludeTrailingPathDelimiter(home) + "Documents";
    if (DirectoryExists(fallback)) return IncludeTrailingPathDelimiter(fallback);
    return IncludeTrailingPathDelimiter(home);
  }
  return TempFolder();
}

// An unset variable and an empty one look the same to the caller.
std::string GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}
