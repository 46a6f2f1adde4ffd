/*
 * Builds the wording of error messages, escaping control bytes in file names on the way, and
 * supplies a case-blind comparison, length-bounded integer formatting and the throw behind an
 * empty TLink.
 */
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdio>

std::string FileNameInMessage(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be
    // escaped, breaking double-byte text.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  }
  return shown;
}

std::string CannotOpenFileText(const std::string& name) {
  return "Cannot open file \"" + FileNameInMessage(name) + "\".";
}

std::string CannotCreateFileText(const std::string& name) {
  return "Cannot create file \"" + FileNameInMessage(name) + "\".";
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string FormatNumber(const std::string& format, int32_t value) {
  std::string checked = format;
  // A "%" that ends the format after an even run of them starts no conversion.
  size_t run = 0;
  while (run < checked.size() && checked[checked.size() - 1 - run] == '%') ++run;
  // An odd run leaves one "%" unpaired: "5%" loses it, while "5%%" stays whole and prints "5%".
  if (run % 2 == 1) checked.pop_back();
  char text[64];
  const int length = std::snprintf(text, sizeof text, checked.c_str(), static_cast<int>(value));
  // snprintf returns the length of the uncut text, so a result of 80 is limited to the 63
  // characters the buffer holds.
  return length < 0 ? std::string() : std::string(text, std::min<size_t>(length, sizeof text - 1));
}

void RaiseMissingLink(const char* name) {
  throw Exception(std::string(name) + " is not installed.");
}
