// The message commands: text with its continuation lines, the message options and the face,
// choices with their cases, and number input.
#include "state/QGD_Scripter.h"

#include "state/QGD_System.h"

namespace {

// Choices show only the cases below this index; case 4 is the separate cancel case.
constexpr int32_t ShownChoices = 4;
constexpr uint8_t CaseEntered = 255;

TQorMessageWindow& Window() {
  return *QorMessageWindow;
}

// Calls each on the cases of the choice line whose indent is given, from the line at index on;
// deeper lines are passed over and the first other line of that indent ends the scan.
template <class F>
void ForEachCase(const TQorgScriptData& frame, int index, int32_t indent, F each) {
  for (; index < frame.Lines.GetCount(); ++index) {
    const TQorEventScriptLine& line = *frame.Lines.GetLine(index);
    if (line.Indent != indent) continue;
    if (line.Code != ecChoiceCase) return;
    each(line);
  }
}

int ShownCaseCount(const TQorgScriptData& frame, int index, int32_t indent) {
  int count = 0;
  ForEachCase(frame, index, indent, [&](const TQorEventScriptLine& c) {
    if (c.GetParam(0) < ShownChoices) ++count;
  });
  return count;
}

} // namespace

TQorMessageWindow& TQorgBaseScripter::OpenMessageForInput() {
  TQorMessageWindow& window = Window();
  if (!window.IsVisible() || window.CloseStep > 0) {
    System().MessageActive = 1;
    window.OpenMessage();
  }
  return window;
}

void TQorgBaseScripter::CmdShowMessage(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  TQorMessageWindow& window = Window();
  System().MessageActive = 1;
  window.OpenMessage();
  window.AddLine(line.Text);
  while (frame.LineIndex < frame.Lines.GetCount() &&
         frame.Lines.GetLine(frame.LineIndex)->Code == ecMessageContinued)
    window.AddLine(frame.Lines.GetLine(frame.LineIndex++)->Text);
  WaitingForMessage = 1;
  const TQorEventScriptLine* next = frame.Lines.GetLine(frame.LineIndex);
  if (next == nullptr) return;
  // What follows joins the message only when all of it fits in the window's four lines.
  if (next->Code == ecShowChoices) {
    if (window.GetLineCount() + ShownCaseCount(frame, frame.LineIndex + 1, next->Indent) <= 4) {
      ++frame.LineIndex;
      CmdShowChoices(frame, *next);
    }
  } else if (next->Code == ecInputNumber && window.GetLineCount() < 4) {
    ++frame.LineIndex;
    CmdInputNumber(frame, *next);
  }
}

void TQorgBaseScripter::CmdSetMessageOptions(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  system.MessageTransparent = line.GetParam(0);
  system.MessagePosition = line.GetParam(1);
  system.MessageAutoPosition = line.GetParam(2) != 0;
  system.MessageEventsMove = line.GetParam(3) != 0;
}

void TQorgBaseScripter::CmdSetFace(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  system.FaceName = line.Text;
  system.FaceIndex = line.GetParam(0);
  system.FacePosition = line.GetParam(1);
  system.FaceMirror = line.GetParam(2) != 0;
  system.LoadFace();
}

void TQorgBaseScripter::CmdShowChoices(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  TQorMessageWindow& window = OpenMessageForInput();
  window.CancelChoice = line.GetParam(0);
  ForEachCase(frame, frame.LineIndex, line.Indent, [&](const TQorEventScriptLine& c) {
    if (c.GetParam(0) < ShownChoices) window.AddChoice(c.Text);
  });
  WaitingForMessage = 1;
  frame.BranchByte(line.Indent);
  window.ChoiceResult = ResultSlot(frame, line);
}

void TQorgBaseScripter::CmdChoiceCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  uint8_t* byte = frame.BranchByte(line.Indent);
  if (byte != nullptr && *byte == line.GetParam(0))
    *byte = CaseEntered;
  else
    SkipToSameIndent(frame, line);
}

void TQorgBaseScripter::CmdInputNumber(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorMessageWindow& window = OpenMessageForInput();
  window.NumberDigits = line.GetParam(0);
  window.NumberVariable = line.GetParam(1);
  WaitingForMessage = 1;
}
