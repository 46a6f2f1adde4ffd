/*
 * Builds the store's path from the environment and opens the INI file anew for each read or write,
 * so nothing is cached between calls. When neither variable gives a folder, the path is empty:
 * reads then give an empty string and writes give false.
 */
#include "platform/PlatformSettings.h"

#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/SysUtils.h"

namespace {

std::string UserSettingsFolder() {
  std::string config = GetEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = GetEnvironmentVariable("HOME");
    if (home.empty()) return {};
    // With HOME=/home/u the settings folder becomes /home/u/.config/molven.
    config = IncludeTrailingPathDelimiter(home) + ".config";
  }
  return IncludeTrailingPathDelimiter(config) + "molven";
}

} // namespace

std::string UserSettingsFileName() {
  std::string folder = UserSettingsFolder();
  return folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder) + "registry.ini";
}

std::string ReadUserSetting(const std::string& keyPath, const std::string& valueName) {
  std::string file = UserSettingsFileName();
  if (file.empty()) return {};
  return TIniFile(file).ReadString(keyPath, valueName, "");
}

bool WriteUserSetting(const std::string& keyPath, const std::string& valueName,
                      const std::string& value) {
  std::string file = UserSettingsFileName();
  // The folder may not exist before the first write.
  if (file.empty() || !ForceDirectories(ExtractFilePath(file))) return false;
  try {
    TIniFile ini(file);
    ini.WriteString(keyPath, valueName, value);
    ini.UpdateFile();
    return true;
  } catch (const Exception&) {
    return false;
  }
}
