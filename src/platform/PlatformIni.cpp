/*
 * Holds an INI file in memory and parses integers. The TIniFile constructor reads the text and
 * feeds its pairs to WriteString, the same path later changes take; the Read methods go through
 * Find, and UpdateFile writes the sections back in order of first appearance. Names are indexed in
 * ASCII lower case next to vectors that keep spelling and order. ReadIniFile hands out const
 * objects, shared through the innermost living TIniFileCache if there is one.
 */
#include "platform/PlatformIni.h"

#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// On failure value is left as it was. A sign or prefix with no digits after it, such as "-" or
// "$", fails.
bool TryStrToInt(const std::string& text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    result = result * base + digit;
    // Checked per digit, so the 64-bit result cannot overflow on a long text. Decimal lets
    // 2147483648 through because "-2147483648" is valid; the range check below refuses it without
    // the minus.
    if (result > (base == 16 ? INT64_C(0xFFFFFFFF) : INT64_C(2147483648))) return false;
  }
  if (base == 16) {
    // Negated as the 32-bit pattern it is, so "-0x80000000" is the smallest integer.
    const uint32_t bits = static_cast<uint32_t>(result);
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
  }
  if (negative) result = -result;
  if (result > INT32_MAX || result < INT32_MIN) return false;
  value = static_cast<int>(result);
  return true;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

} // namespace

TIniFile::TIniFile(std::string path) : Path(std::move(path)) {
  std::string text;
  try {
    text = ReadWholeFile(Path);
  } catch (const Exception&) {
    return;
  }
  const std::string_view all(text);
  std::string section;
  size_t start = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // a UTF-8 byte order mark
  while (start < all.size()) {
    // After CR LF the LF yields an empty line, which is skipped. On a last line without a break,
    // end is the text size and start passes it, ending the loop.
    const size_t end = std::min(all.find_first_of("\r\n", start), all.size());
    const std::string_view line = Trimmed(all.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A header without ']' is ignored, and the section before it stays in force.
      if (close != std::string_view::npos) section = Trimmed(line.substr(1, close - 1));
      continue;
    }
    // The value is the whole rest of the line: a ';' there is part of it.
    const size_t equals = line.find('=');
    // Split at the first '=', so "a=b=c" gives key "a" and value "b=c". A repeated key overwrites
    // the earlier value.
    if (equals != std::string_view::npos)
      WriteString(section, std::string(Trimmed(line.substr(0, equals))),
                  std::string(Trimmed(line.substr(equals + 1))));
  }
}

namespace {

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace

// The pointer leads into a vector, so use it before the next WriteString, which may move the
// entries.
const TIniFile::TEntry* TIniFile::Find(const std::string& section, const std::string& key) const {
  const auto s = SectionIndex.find(AsciiLower(section));
  if (s == SectionIndex.end()) return nullptr;
  const TSection& found = Sections[s->second];
  const auto e = found.KeyIndex.find(AsciiLower(key));
  return e == found.KeyIndex.end() ? nullptr : &found.Entries[e->second];
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const TEntry* entry = Find(section, key);
  return entry == nullptr ? defaultValue : entry->Value;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  const TEntry* entry = Find(section, key);
  int value;
  if (entry == nullptr || !TryStrToInt(entry->Value, value)) return defaultValue;
  return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // A number other than 0 is true, while a word such as "true" is no number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // A line break would end the line early, its rest read as lines of their own: other keys or
  // sections. Refused, not escaped: an escape would change how some value without a line break
  // reads back, and the reader reads files that others write.
  for (const std::string* text : {&section, &key, &value})
    if (text->find_first_of("\r\n") != std::string::npos)
      throw Exception("Cannot write \"" + FileNameInMessage(key) + "\" in [" +
                      FileNameInMessage(section) + "]: a setting cannot hold a line break.");
  // The size before the push is the index the new section gets, so map and vector must grow
  // together. Positions are stored instead of pointers because a growing vector moves its
  // elements.
  const auto [s, newSection] = SectionIndex.try_emplace(AsciiLower(section), Sections.size());
  if (newSection) Sections.push_back({section, {}, {}});
  TSection& found = Sections[s->second];
  const auto [e, newKey] = found.KeyIndex.try_emplace(AsciiLower(key), found.Entries.size());
  if (newKey)
    found.Entries.push_back({key, value});
  else
    found.Entries[e->second].Value = value;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

// Builds the file from memory alone: comments and lines without '=' were not kept when reading and
// so are not written.
void TIniFile::UpdateFile() const {
  std::string text;
  for (const TSection& s : Sections) {
    text += "[" + s.Name + "]\n";
    for (const TEntry& e : s.Entries) text += e.Key + "=" + e.Value + "\n";
    text += "\n";
  }
  ReplaceFileAtomically(Path, text);
}

namespace {

TIniFileCache* ActiveCache = nullptr;

} // namespace

// Caches nest as a stack: the new one takes over until its destructor puts Outer back, so they
// must be destroyed in reverse order of creation.
TIniFileCache::TIniFileCache() : Outer(ActiveCache) {
  ActiveCache = this;
}

TIniFileCache::~TIniFileCache() {
  ActiveCache = Outer;
}

std::shared_ptr<const TIniFile> ReadIniFile(const std::string& path) {
  if (ActiveCache == nullptr) return std::make_shared<const TIniFile>(path);
  // The key is the path text as given, so two spellings of one file are read separately. A cached
  // object does not see later writes to its file.
  auto [found, added] = ActiveCache->Files.try_emplace(path);
  if (added) found->second = std::make_shared<const TIniFile>(path);
  return found->second;
}
