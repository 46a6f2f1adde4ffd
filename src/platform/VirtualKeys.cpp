/*
 * Translates key names to virtual-key codes and back. Both directions work out digits, letters, F1
 * to F24 and the numeric pad by arithmetic, and share one table for the other keys. A name is
 * matched without regard to ASCII case and gives -1 when unknown; a code always gives some text,
 * but the "VK_" fallback cannot be turned back into a code.
 */
#include "platform/VirtualKeys.h"

#include <cstdio>

namespace {

struct TKeyName {
  const char* Name;
  int Code;
};

// Order matters where two names share a code: VirtualKeyName takes the first, so VK_RETURN reads
// "RETURN", not "ENTER".
constexpr TKeyName KeyNames[] = {
    {"BACK", VK_BACK},         {"TAB", VK_TAB},           {"CLEAR", VK_CLEAR},
    {"RETURN", VK_RETURN},     {"ENTER", VK_RETURN},      {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},      {"MENU", VK_MENU},
    {"ALT", VK_MENU},          {"PAUSE", VK_PAUSE},       {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE},     {"ESC", VK_ESCAPE},        {"SPACE", VK_SPACE},
    {"PRIOR", VK_PRIOR},       {"NEXT", VK_NEXT},         {"END", VK_END},
    {"HOME", VK_HOME},         {"LEFT", VK_LEFT},         {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},         {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE},     {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},
    {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL},   {"DIVIDE", VK_DIVIDE},
    {"NUMLOCK", VK_NUMLOCK},   {"SCROLL", VK_SCROLL},     {"LSHIFT", VK_LSHIFT},
    {"RSHIFT", VK_RSHIFT},     {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL},
    {"LMENU", VK_LMENU},       {"RMENU", VK_RMENU},
};

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return result;
}

} // namespace

int VirtualKeyFromName(const std::string& name) {
  std::string upper = Upper(name);
  // These keys' codes equal their ASCII characters. A lone "F" is the letter key and ends here.
  if (upper.size() == 1) {
    char c = upper[0];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
  }
  for (const TKeyName& key : KeyNames)
    if (upper == key.Name) return key.Code;
  if (upper.size() >= 2 && upper[0] == 'F') {
    int n = 0;
    for (size_t i = 1; i < upper.size(); ++i) {
      if (upper[i] < '0' || upper[i] > '9') return -1;
      n = n * 10 + (upper[i] - '0');
      // Tested after every digit, so n never passes 249 and a long name cannot overflow it. "F12"
      // gives VK_F1 + 11; "F0" falls through to -1.
      if (n > 24) return -1;
    }
    if (n >= 1) return VK_F1 + n - 1;
  }
  if (upper.size() == 7 && upper.compare(0, 6, "NUMPAD") == 0 && upper[6] >= '0' && upper[6] <= '9')
    return VK_NUMPAD0 + (upper[6] - '0');
  return -1;
}

std::string VirtualKeyName(int virtualKey) {
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return std::string(1, static_cast<char>(virtualKey));
  char buffer[16];
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24) {
    std::snprintf(buffer, sizeof buffer, "F%d", virtualKey - VK_F1 + 1);
    return buffer;
  }
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
    std::snprintf(buffer, sizeof buffer, "NUMPAD%d", virtualKey - VK_NUMPAD0);
    return buffer;
  }
  for (const TKeyName& key : KeyNames)
    if (key.Code == virtualKey) return key.Name;
  // The mask keeps two hex digits, so 0x1FF reads "VK_FF".
  std::snprintf(buffer, sizeof buffer, "VK_%02X", virtualKey & 0xFF);
  return buffer;
}
