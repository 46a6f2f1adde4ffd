/*
 * Gives the program's standard folders as paths ending in a delimiter, so that a file name can be
 * appended directly.
 */
#include "data/HelperUtils.h"

#include "platform/PlatformFiles.h"

std::string GetExeFolder() {
  return ExtractFilePath(ExecutablePath());
}

std::string AppendPathDelimiter(const std::string& path) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
  return path + PathDelim;
}

std::string GetTempFolder() {
  return AppendPathDelimiter(TempFolder());
}

std::string GetDocumentsFolder() {
  return AppendPathDelimiter(DocumentsFolder());
}
