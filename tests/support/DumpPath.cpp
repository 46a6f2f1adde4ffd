/*
 * Walks a dumped JSON value one dotted step at a time and answers a reference into it, so the dump
 * must outlive the result.
 */
#include "support/DumpPath.h"

#include <cstddef>
#include <stdexcept>

const TJsonValue& At(const TJsonValue& value, const std::string& path) {
  const TJsonValue* at = &value;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    const std::string step = path.substr(start, dot == std::string::npos ? dot : dot - start);
    const TJsonValue* next = nullptr;
    if (at->Kind == TJsonValue::jArray && !step.empty() &&
        step.find_first_not_of("0123456789") == std::string::npos) {
      // Only digits reach this conversion; an index past the end leaves next null and gets the
      // error below.
      const size_t index = std::stoul(step);
      if (index < at->Items.size()) next = &at->Items[index];
    } else {
      next = at->Find(step);
    }
    // The message names the part that was found: with "a.b.c" lacking c, start is 4 and the text
    // ends in "a.b".
    if (next == nullptr)
      throw std::runtime_error("the dump has no " + path + ": no \"" + step + "\" in " +
                               (start == 0 ? "it" : path.substr(0, start - 1)));
    at = next;
    if (dot == std::string::npos) return *at;
    start = dot + 1;
  }
}
