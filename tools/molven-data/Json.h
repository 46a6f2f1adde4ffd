// A compact JSON value with a reader and a writer, for the data tool. Object members keep
// their order.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

// A fault of a JSON document or of a file made from one: its message names the JSON path of
// the value at fault ("DBCommonEvent[id 3].Script") before the reason.
class EJsonError : public std::exception {
public:
  explicit EJsonError(std::string reason) : Reason(std::move(reason)), Message(Reason) {}
  // Puts a member's key, or a list's item "[id N]", before the path so far.
  void Within(const std::string& step);
  const char* what() const noexcept override { return Message.c_str(); }

private:
  std::string Path;
  std::string Reason;
  std::string Message;
};

struct TJsonValue {
  enum TKind { jNull, jBool, jNumber, jString, jArray, jObject };

  TJsonValue() = default;
  static TJsonValue Boolean(bool value);
  static TJsonValue Number(double value);
  static TJsonValue String(std::string text);
  static TJsonValue Array() { return Make(jArray); }
  static TJsonValue Object() { return Make(jObject); }

  // nullptr when an object has no such member.
  const TJsonValue* Find(const std::string& key) const;
  void Add(std::string key, TJsonValue value) {
    Members.emplace_back(std::move(key), std::move(value));
  }

  TKind Kind = jNull;
  bool Bool = false;
  double Num = 0;
  std::string Text; // UTF-8
  std::vector<TJsonValue> Items;
  std::vector<std::pair<std::string, TJsonValue>> Members;

private:
  static TJsonValue Make(TKind kind) {
    TJsonValue v;
    v.Kind = kind;
    return v;
  }
};

// Raises EJsonError with the byte offset of the fault.
TJsonValue ParseJson(const std::string& text);
// Indented by two spaces, with a final newline.
std::string WriteJson(const TJsonValue& value);
