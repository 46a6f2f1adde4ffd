/*
 * Converts whole strings through two shared iconv descriptors, one per direction, opened on first
 * need and kept until the program ends. Pure ASCII text is returned as it is and takes no lock.
 * The strict call passes no replacement and so fails on the first bad sequence, while the other
 * two pass one and carry on.
 */
#include "platform/PlatformText.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {

// One converter per direction; iconv descriptors are not thread-safe, so each is locked.
class TConverter {
public:
  TConverter(const char* to, const char* from) : Handle(iconv_open(to, from)) {}
  ~TConverter() {
    if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Converts text; on an unconvertible or incomplete sequence either fails or emits
  // `replacement` and skips one input byte.
  std::optional<std::string> Convert(const std::string& text, const std::string* replacement) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (Handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Clears any shift state that an earlier call, perhaps one that failed, left in the
    // descriptor.
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(Handle, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (result == static_cast<size_t>(-1)) {
        // Only the buffer is full: in and inLeft have moved on, so the loop resumes there.
        if (errno == E2BIG) continue;
        if (replacement == nullptr) return std::nullopt;
        out += *replacement;
        ++in;
        --inLeft;
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // A null input makes iconv write out whatever it still holds back to end the text.
    iconv(Handle, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    return out;
  }

private:
  iconv_t Handle;
  std::mutex Mutex;
};

// A function-local static is initialised once even when threads race to the first call.
TConverter& FromCp932() {
  static TConverter converter("UTF-8", "CP932");
  return converter;
}

TConverter& ToCp932() {
  static TConverter converter("CP932", "UTF-8");
  return converter;
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

} // namespace

std::optional<std::string> Cp932ToUtf8Strict(const std::string& text) {
  if (IsAscii(text)) return text;
  return FromCp932().Convert(text, nullptr);
}

std::string Cp932ToUtf8(const std::string& text) {
  if (IsAscii(text)) return text;
  static const std::string replacement = "\xEF\xBF\xBD";
  // With a replacement given, only a descriptor that failed to open yields nullopt, and the text
  // then becomes empty.
  return FromCp932().Convert(text, &replacement).value_or(std::string());
}

std::string Utf8ToCp932(const std::string& text) {
  if (IsAscii(text)) return text;
  static const std::string replacement = "?";
  return ToCp932().Convert(text, &replacement).value_or(std::string());
}
