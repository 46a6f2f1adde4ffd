/*
 * Parses JSON text into a TJsonValue tree and prints such a tree back as text. The parser is
 * recursive descent over a single position that only moves forward: Value picks a branch by the
 * next character and calls itself for items and members. A fault throws from wherever it is met,
 * so a caller never receives a partial tree. The writer walks the tree the same way, appending to
 * one string.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

TJsonValue TJsonValue::Boolean(bool value) {
  TJsonValue v = Make(jBool);
  v.Bool = value;
  return v;
}

TJsonValue TJsonValue::Number(double value) {
  TJsonValue v = Make(jNumber);
  v.Num = value;
  return v;
}

TJsonValue TJsonValue::String(std::string text) {
  TJsonValue v = Make(jString);
  v.Text = std::move(text);
  return v;
}

// Called from the innermost step outwards as the exception passes up, so each step goes in front.
// "Script", then "[id 3]", then "DBCommonEvent" gives "DBCommonEvent[id 3].Script"; the dot is
// left out before a bracket.
void EJsonError::Within(const std::string& step) {
  if (!Path.empty() && Path[0] != '[') Path.insert(0, ".");
  Path.insert(0, step);
  Message = Path + ": " + Reason;
}

// A linear search in which the first of several equal keys wins, since Add appends without looking
// for duplicates.
const TJsonValue* TJsonValue::Find(const std::string& key) const {
  for (const auto& member : Members)
    if (member.first == key) return &member.second;
  return nullptr;
}

namespace {

// Keeps a reference to the text, which must outlive the parser. P is the next unread byte and the
// offset that Fail reports.
class TParser {
public:
  explicit TParser(const std::string& text) : S(text) {}

  TJsonValue Document() {
    TJsonValue v = Value(0);
    Blank();
    if (P != S.size()) Fail("text after the value");
    return v;
  }

private:
  [[noreturn]] void Fail(const char* what) {
    throw EJsonError("JSON: " + std::string(what) + " at offset " + std::to_string(P));
  }
  void Blank() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\t' || S[P] == '\n' || S[P] == '\r')) ++P;
  }
  bool Take(char c) {
    Blank();
    if (P < S.size() && S[P] == c) {
      ++P;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail((std::string("expected '") + c + "'").c_str());
  }
  // Leaves P alone on a mismatch, so the caller can try the next word. What follows the word is
  // not examined here: in "truex" the x is refused by whoever reads next.
  bool Word(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (S.compare(P, n, word) != 0) return false;
    P += n;
    return true;
  }

  TJsonValue Value(int depth) {
    // Bounds the recursion, so deeply nested input ends in an error and not in an exhausted stack.
    // The outermost value has depth 0.
    if (depth > 200) Fail("nesting too deep");
    Blank();
    if (P >= S.size()) Fail("unexpected end");
    char c = S[P];
    if (c == '{') {
      ++P;
      TJsonValue v = TJsonValue::Object();
      // The empty object is settled before the loop, which therefore demands a key after each
      // comma and refuses a trailing one.
      if (Take('}')) return v;
      do {
        Blank();
        if (P >= S.size() || S[P] != '"') Fail("expected a key");
        std::string key = StringBody();
        Expect(':');
        v.Add(std::move(key), Value(depth + 1));
      } while (Take(','));
      Expect('}');
      return v;
    }
    if (c == '[') {
      ++P;
      TJsonValue v = TJsonValue::Array();
      if (Take(']')) return v;
      do v.Items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
      return v;
    }
    if (c == '"') return TJsonValue::String(StringBody());
    if (Word("true")) return TJsonValue::Boolean(true);
    if (Word("false")) return TJsonValue::Boolean(false);
    if (Word("null")) return TJsonValue();
    // strtod stops by itself at the terminating null of c_str, and end shows how much it consumed.
    // The finite check refuses overflow such as 1e999 as well as infinity and NaN, which strtod
    // would accept by name.
    const char* start = S.c_str() + P;
    char* end = nullptr;
    double number = std::strtod(start, &end);
    if (end == start || !std::isfinite(number)) Fail("bad value");
    P += static_cast<size_t>(end - start);
    return TJsonValue::Number(number);
  }

  unsigned Hex4() {
    // Checked up front so that the loop can read four bytes without testing for the end.
    if (P + 4 > S.size()) Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = S[P++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return value;
  }

  // The lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9.
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Expects P at the opening quote, which the callers have already seen, and leaves it just past
  // the closing one.
  std::string StringBody() {
    ++P; // the opening quote
    std::string out;
    for (;;) {
      if (P >= S.size()) Fail("unterminated string");
      char c = S[P++];
      if (c == '"') return out;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (P >= S.size()) Fail("unterminated string");
      switch (S[P++]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned cp = Hex4();
        // Code points above 0xFFFF arrive as two escapes, ten bits in each. D83D and DE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && S.compare(P, 2, "\\u") == 0) {
          P += 2;
          unsigned low = Hex4();
          if (low < 0xDC00 || low > 0xDFFF) Fail("bad surrogate pair");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, cp);
        break;
      }
      default:
        Fail("bad escape");
      }
    }
  }

  const std::string& S;
  size_t P = 0;
};

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  // Unsigned, so that UTF-8 bytes fall through to the plain copy and are not taken for control
  // characters.
  for (unsigned char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
        out += buffer;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
}

bool IsScalar(const TJsonValue& v) {
  return v.Kind != TJsonValue::jArray && v.Kind != TJsonValue::jObject;
}

void Write(std::string& out, const TJsonValue& v, int indent) {
  // Indentation of the children; the closing bracket goes back to indent itself.
  std::string pad(static_cast<size_t>(indent + 2), ' ');
  switch (v.Kind) {
  case TJsonValue::jNull:
    out += "null";
    break;
  case TJsonValue::jBool:
    out += v.Bool ? "true" : "false";
    break;
  case TJsonValue::jNumber: {
    char buffer[32];
    // Whole numbers below 1e15 print without exponent or fraction, so ids stay readable. For the
    // rest, 17 significant digits are enough to read the same double back, at the price of 0.1
    // showing as 0.10000000000000001.
    if (v.Num == std::trunc(v.Num) && std::fabs(v.Num) < 1e15)
      std::snprintf(buffer, sizeof buffer, "%.0f", v.Num);
    else
      std::snprintf(buffer, sizeof buffer, "%.17g", v.Num);
    out += buffer;
    break;
  }
  case TJsonValue::jString:
    WriteString(out, v.Text);
    break;
  case TJsonValue::jArray: {
    if (v.Items.empty()) {
      out += "[]";
      break;
    }
    // An array of scalars stays on one line; a single nested array or object puts every item on
    // its own line.
    bool flat = true;
    for (const TJsonValue& item : v.Items) flat = flat && IsScalar(item);
    out += '[';
    for (size_t i = 0; i < v.Items.size(); ++i) {
      if (i) out += ',';
      if (flat) {
        if (i) out += ' ';
      } else {
        out += '\n' + pad;
      }
      Write(out, v.Items[i], indent + 2);
    }
    if (!flat) out += '\n' + std::string(static_cast<size_t>(indent), ' ');
    out += ']';
    break;
  }
  case TJsonValue::jObject:
    if (v.Members.empty()) {
      out += "{}";
      break;
    }
    out += '{';
    for (size_t i = 0; i < v.Members.size(); ++i) {
      out += i ? ",\n" : "\n";
      out += pad;
      WriteString(out, v.Members[i].first);
      out += ": ";
      Write(out, v.Members[i].second, indent + 2);
    }
    out += '\n' + std::string(static_cast<size_t>(indent), ' ') + '}';
    break;
  }
}

} // namespace

TJsonValue ParseJson(const std::string& text) {
  return TParser(text).Document();
}

std::string WriteJson(const TJsonValue& value) {
  std::string out;
  Write(out, value, 0);
  out += '\n';
  return out;
}
