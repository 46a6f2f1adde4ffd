// Result codes of the movie graph, their names, and the error that carries them.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>
#include <string>

inline constexpr int32_t VFW_E_NOT_FOUND = static_cast<int32_t>(0x80040216);
inline constexpr int32_t VFW_E_INVALID_FILE_FORMAT = static_cast<int32_t>(0x8004022F);
inline constexpr int32_t VFW_E_UNKNOWN_FILE_TYPE = static_cast<int32_t>(0x80040240);
inline constexpr int32_t VFW_E_UNSUPPORTED_STREAM = static_cast<int32_t>(0x80040265);
inline constexpr int32_t VFW_E_BAD_KEY = static_cast<int32_t>(0x800403F2);
inline constexpr int32_t DS_E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr int32_t DS_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);

// "VFW_E_" and the name of a known code; the system's text for E_FAIL for any other.
std::string DirectShowErrorName(int32_t code);

// "DirectShow Error\r(NAME)" with the name of the code, or a message of its own.
class EDirectShowError : public Exception {
public:
  explicit EDirectShowError(int32_t code);
  EDirectShowError(const std::string& message, int32_t code) : Exception(message), Code(code) {}
  int32_t Code;
};

// A negative result raises EDirectShowError, except out-of-memory, which raises EOutOfMemory.
void CheckDirectShow(int32_t result);
