// Event scripts for tests, written as tables of lines.
#pragma once

#include "data/QD_Event.h"

#include <initializer_list>
#include <string>
#include <vector>

struct TLineSpec {
  TLineSpec(int32_t code, int32_t indent, std::vector<int32_t> params, std::string text = "")
      : Code(code), Indent(indent), Params(std::move(params)), Text(std::move(text)) {}
  int32_t Code;
  int32_t Indent;
  std::vector<int32_t> Params;
  std::string Text;
};

// A script from a table of lines; the end line is added.
inline TQorEventScriptList Script(const std::vector<TLineSpec>& lines) {
  TQorEventScriptList script;
  for (const TLineSpec& row : lines) {
    TQorEventScriptLine* line = script.Add();
    line->Code = row.Code;
    line->Indent = row.Indent;
    line->Text = row.Text;
    line->SetParamCount(static_cast<int32_t>(row.Params.size()));
    for (size_t i = 0; i < row.Params.size(); ++i)
      line->SetParam(static_cast<int>(i), row.Params[i]);
  }
  script.Add();
  return script;
}
inline TQorEventScriptList Script(std::initializer_list<TLineSpec> lines) {
  return Script(std::vector<TLineSpec>(lines));
}
// A script of lines that have only their codes; the end line is added.
inline TQorEventScriptList CodeScript(std::initializer_list<int32_t> codes) {
  TQorEventScriptList script;
  for (int32_t code : codes) script.Add()->Code = code;
  script.Add();
  return script;
}
