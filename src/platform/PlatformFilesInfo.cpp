/*
 * Looks at a file without loading all of it: its size and packed modification time through stat,
 * or its first bytes through a read loop.
 */
#include "platform/PlatformFiles.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool GetFileInfo(const std::string& path, TFileInfo& info) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  info.Size = static_cast<int64_t>(st.st_size);
  std::tm t{};
  time_t seconds = st.st_mtime;
  localtime_r(&seconds, &t);
  int year = t.tm_year + 1900 - 1980;
  // A date before 1980 keeps its month, day and time but gets year 0, since a negative offset
  // would wrap in the 7-bit field.
  if (year < 0) year = 0;
  uint32_t packed =
      (static_cast<uint32_t>(year & 0x7F) << 25) | (static_cast<uint32_t>(t.tm_mon + 1) << 21) |
      (static_cast<uint32_t>(t.tm_mday) << 16) | (static_cast<uint32_t>(t.tm_hour) << 11) |
      (static_cast<uint32_t>(t.tm_min) << 5) | static_cast<uint32_t>(t.tm_sec / 2);
  info.Age = static_cast<int32_t>(packed);
  return true;
}

std::string ReadFileHead(const std::string& path, size_t count) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string data(count, '\0');
  size_t got = 0;
  while (got < count) {
    ssize_t n = read(fd, data.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    // End of file or an error other than EINTR ends the loop; the bytes read so far are kept.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  data.resize(got);
  return data;
}
