// The per-user settings store, in place of the registry: one INI file
// "$XDG_CONFIG_HOME/molven/registry.ini" (else "~/.config/molven/registry.ini") whose sections
// are registry key paths and whose keys are value names.
#pragma once

#include <string>

// Reads a value; empty when the store, the key or the value is missing or unreadable.
std::string ReadUserSetting(const std::string& keyPath, const std::string& valueName);

// Writes a value atomically; false (never an exception) when the store cannot be written or
// cannot hold the value (a line break in it), and the store is left as it was.
bool WriteUserSetting(const std::string& keyPath, const std::string& valueName,
                      const std::string& value);

// The store's file name.
std::string UserSettingsFileName();
