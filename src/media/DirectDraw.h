// Result codes of the display's presentation failures and their names, which fill the
// display's error messages.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t DD_E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr int32_t DD_E_NOTIMPL = static_cast<int32_t>(0x80004001);
inline constexpr int32_t DD_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t DD_E_INVALIDARG = static_cast<int32_t>(0x80070057);
inline constexpr int32_t DD_CO_E_NOTINITIALIZED = static_cast<int32_t>(0x800401F0);

// "DDERR_" and the name of a known code; the system's text for E_FAIL for any other.
std::string DirectDrawErrorName(int32_t code);
