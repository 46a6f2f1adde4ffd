#include "platform/SysUtils.h"

std::string CannotOpenFileText(const std::string& name) {
  return "Cannot open file \"" + name + "\".";
}
