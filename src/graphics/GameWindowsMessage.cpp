// The message window: the text of a message typed out with its codes, the choices, the number
// input and the gold window; and the pool of battle messages.
#include "graphics/GameWindows.h"

#include "platform/PlatformText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

TLink<TQorMessagePool> QorMessagePool("QorMessagePool");
TLink<TQorMessageWindow> QorMessageWindow("QorMessageWindow");

namespace {

// Letter codes are compared in upper case, so \v and \V name the same code; anything outside a to
// z comes back unchanged.
char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Ten to the ninth still fits in a 32-bit int; a tenth digit would overflow the limit that
// UpdateShown builds.
constexpr int MaxNumberDigits = 9;

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorMessageWindow

TQorMessageWindow::TQorMessageWindow() {
  // Reads the host, so WindowHost has to be installed before this window is created.
  Position = WindowHost->MessagePosition();
}

// Both openers run this after Open, because ItemWidth is derived from Width. It drops the lines,
// the choice target, the number input and the price check, so a caller sets those after opening
// and before the text is shown.
void TQorMessageWindow::ResetMessage(int speed) {
  Lines.clear();
  Columns = 1;
  ItemCount = 0;
  InsetX = 14;
  ItemWidth = Width - 28;
  LineIndex = TextPos = PenX = 0;
  TextColor = 0;
  Speed = speed;
  WaitFrames = 0;
  WaitingForKey = CloseAtEnd = false;
  CancelChoice = 0;
  ChoiceResult.reset();
  NumberValue = NumberDigits = NumberVariable = 0;
  PriceCheck = false;
}

// Outside the field the box sits at the top and opens without animation. On the field Position 0,
// 1 or 2 becomes y 0, 80 or 160.
void TQorMessageWindow::OpenMessage() {
  TQorWindowHost& host = Host();
  if (host.SceneNumber() != scField) {
    Position = 0;
    Open(0, 0, 320, 80, false);
  } else {
    Position = host.MessagePosition();
    if (host.MessageAutoPosition()) {
      const int feet = host.PlayerScreenY();
      // Keeps the box off the player. A middle box moves to the top for feet at 120 or lower on
      // the screen, else to the bottom. A top or bottom setting stays as it is while the feet are
      // between 113 and 151: at 130 a top box remains, at 160 the box goes to the top.
      if (Position == 1)
        Position = feet >= 120 ? 0 : 2;
      else if (feet <= 112)
        Position = 2;
      else if (feet > 151)
        Position = 0;
    }
    // Only the first message after a Hide animates; Hide clears KeptOpen, so messages in a row
    // appear at once.
    Open(0, Position * 80, 320, 80, !KeptOpen);
    KeptOpen = true;
    if (TransparentStyle == 1) {
      WindowSheet.FillRect(WindowSheet.GetBoundsRect(), 0);
      SkinSheet.FillRect(SkinSheet.GetBoundsRect(), 0);
      WindowSheet.Transparent = true;
    }
  }
  ResetMessage(1);
}

void TQorMessageWindow::OpenOneLine() {
  Position = 0;
  Open(0, 0, 320, 32, false);
  ResetMessage(0);
}

// Takes the longest run of digits that fits 32 bits and ignores the rest of the bracket: "[12x]"
// gives 12, "[-5]" gives -5 and "[99999999999]" gives 999999999. With no "[" pos stays where it
// was. A result of -1 can also come from a written "[-1]".
int TQorMessageWindow::ParseBracketNumber(const std::string& text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '[') return -1;
  size_t end = text.find(']', pos + 1);
  const std::string inside =
      text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
  pos = end == std::string::npos ? text.size() : end + 1;
  size_t i = 0;
  bool negative = false;
  if (i < inside.size() && (inside[i] == '+' || inside[i] == '-')) negative = inside[i++] == '-';
  int64_t value = 0;
  bool any = false;
  for (; i < inside.size() && inside[i] >= '0' && inside[i] <= '9'; ++i) {
    const int64_t next = value * 10 + (inside[i] - '0');
    const int64_t signedNext = negative ? -next : next;
    // Tested with the sign applied, since the negative range reaches one further than the
    // positive.
    if (signedNext < INT32_MIN || signedNext > INT32_MAX) break;
    value = next;
    any = true;
  }
  if (!any) return -1;
  return static_cast<int>(negative ? -value : value);
}

// Expands the text in two passes, variables and half spaces first, hero names second, so a
// variable can choose the hero: with variable 3 holding 5, "\N[\V[3]]" becomes "\N[5]" and then
// that hero's name. The other codes stay in the line for TypeText. A message holds four lines;
// further ones are dropped.
void TQorMessageWindow::AddLine(const std::string& text) {
  if (Lines.size() >= 4) return;
  TQorWindowHost& host = Host();
  // A message that starts with \$ shows the gold before typing begins. The code stays in the line,
  // and ShowGoldWindow ignores the second call when typing reaches it.
  if (Lines.empty() && text.compare(0, 2, "\\$") == 0) ShowGoldWindow();

  std::string first;
  for (size_t p = 0; p < text.size();) {
    if (text[p] == '\\' && p + 1 < text.size()) {
      const char code = UpperAscii(text[p + 1]);
      if (code == 'V') {
        p += 2;
        first += std::to_string(host.GetVariable(ParseBracketNumber(text, p)));
        continue;
      }
      if (code == '\\') {
        // The pair is kept doubled, here and in the second pass, so that the letter after it is
        // not taken for a code. ReadMessageCode reduces it to one backslash when the line is
        // typed.
        first += "\\\\";
        p += 2;
        continue;
      }
      if (code == '_') {
        first += HalfSpace;
        p += 2;
        continue;
      }
    }
    // Steps over whole characters, so a second byte that equals a backslash does not start a code.
    const size_t length = CharacterBytes(text, p);
    first.append(text, p, length);
    p += length;
  }

  std::string line;
  for (size_t p = 0; p < first.size();) {
    if (first[p] == '\\' && p + 1 < first.size()) {
      const char code = UpperAscii(first[p + 1]);
      if (code == 'N') {
        p += 2;
        const int n = ParseBracketNumber(first, p);
        // Number 0 means the first party member. Any other number, including the -1 of a missing
        // bracket, goes to HeroName as it is, and so does 0 when the party is empty.
        if (n != 0 || host.PartyMemberCount() == 0)
          line += host.HeroName(n);
        else
          line += host.HeroName(host.PartyMemberId(0));
        continue;
      }
      if (code == '\\') {
        line += "\\\\";
        p += 2;
        continue;
      }
    }
    const size_t length = CharacterBytes(first, p);
    line.append(first, p, length);
    p += length;
  }
  Lines.push_back(line);
}

void TQorMessageWindow::AddChoice(const std::string& text) {
  // Taken before the first choice is added, so the cursor's rows begin under the message text:
  // after two lines InsetY is 40.
  if (ItemCount == 0) InsetY = static_cast<int>(Lines.size()) * 16 + 8;
  AddLine("  " + text);
  ++ItemCount;
}

// Places the gold window at the screen edge away from the message box, which is why Position must
// be settled first. A window already up and not closing is left alone.
void TQorMessageWindow::ShowGoldWindow() {
  if (Host().SceneNumber() != scField) return;
  if (GoldWindow.IsVisible() && GoldWindow.CloseStep == 0) return;
  const int y = Position == 0 ? 208 : 0;
  bool animate = true;
  // On closing step 1 the window is put back at once, without playing the opening animation again.
  if (GoldWindow.CloseStep == 1) {
    GoldWindow.Hide();
    animate = false;
  }
  GoldWindow.OpenAndRefresh(232, y, 88, 32, animate);
}

void TQorMessageWindow::Hide() {
  Lines.clear();
  GoldWindow.Hide();
  KeptOpen = false;
  TQorWindow::Hide();
}

void TQorMessageWindow::Close() {
  GoldWindow.Close();
  TQorWindow::Close();
  // In battle the window goes away immediately instead of running through its closing steps.
  if (Host().SceneNumber() == scBattle) Hide();
}

// Gates each frame in a fixed order: opening animation, timed wait, key wait, then typing or the
// finished message. Buttons pressed during a timed wait do not end a key wait, as they are not
// looked at until the wait has run out.
void TQorMessageWindow::Update() {
  if (!IsVisible()) return;
  TQorWindow::Update();
  GoldWindow.Update();
  if (OpenStep != 8) return;
  if (WaitFrames > 0) {
    --WaitFrames;
    return;
  }
  if (WaitingForKey) {
    const TInputButtons pressed = Host().PressedButtons();
    if (!pressed.Contains(ibDecision) && !pressed.Contains(ibCancel)) return;
    WaitingForKey = false;
  }
  if (LineIndex < GetLineCount())
    TypeText();
  else
    UpdateShown();
}

// Length tells TypeText how far to advance. For colour and speed the bracket parser moves end, so
// "\C[12]" takes 6 bytes and a bare "\C" takes 2 with value -1.
TMessageCode ReadMessageCode(const std::string& line, size_t pos) {
  if (pos + 1 >= line.size() || line[pos] != '\\') return {};
  size_t end = pos + 2;
  switch (UpperAscii(line[pos + 1])) {
  case 'C': {
    const int n = TQorMessageWindow::ParseBracketNumber(line, end);
    return {mcColor, n, end - pos};
  }
  case 'S': {
    const int n = TQorMessageWindow::ParseBracketNumber(line, end);
    return {mcSpeed, n, end - pos};
  }
  case '\\':
    // Length 1 leaves the second backslash at TextPos, where DrawNextPiece draws it as text.
    return {mcBackslash, -1, 1};
  case '!':
    return {mcWaitForKey, -1, 2};
  case '$':
    return {mcShowGold, -1, 2};
  case '.':
    return {mcShortWait, -1, 2};
  case '|':
    return {mcLongWait, -1, 2};
  case '>':
    return {mcInstantOn, -1, 2};
  case '<':
    return {mcInstantOff, -1, 2};
  case '^':
    return {mcCloseAtEnd, -1, 2};
  default:
    return {mcUnknown, -1, 2};
  }
}

// Instant mode skips the timed waits but still records a key wait; typing then runs on, and the
// key is asked for on a later Update.
void TQorMessageWindow::ApplyPausingCode(TMessageCodeKind kind, bool& instant) {
  switch (kind) {
  case mcWaitForKey:
    WaitingForKey = true;
    break;
  case mcShowGold:
    ShowGoldWindow();
    break;
  case mcShortWait:
    if (!instant) WaitFrames = 15;
    break;
  case mcLongWait:
    if (!instant) WaitFrames = 60;
    break;
  case mcInstantOn:
    instant = true;
    break;
  case mcInstantOff:
    instant = false;
    break;
  case mcCloseAtEnd:
    CloseAtEnd = true;
    break;
  default:
    break;
  }
}

size_t TQorMessageWindow::DrawNextPiece(const std::string& line) {
  const size_t size = line.size();
  if (static_cast<size_t>(TextPos) >= size) return 0;
  size_t length = std::min<size_t>(2, size - TextPos);
  const uint8_t first = static_cast<uint8_t>(line[TextPos]);
  // Two single-byte characters are drawn together only at speed 1, and not when the second one
  // starts a two-byte character, a code or a "$" pair. In "a$$" the "a" goes alone, so that "$$"
  // stays together.
  if (length == 2 && !IsLeadByte(first)) {
    const uint8_t second = static_cast<uint8_t>(line[TextPos + 1]);
    if (IsLeadByte(second) || second == '\\' || (second == '$' && first != '$') ||
        (Speed >= 2 && first != '$'))
      length = 1;
  }
  TQorWindowHost& host = Host();
  const bool faceShown = host.IsFaceShown();
  const bool faceLeft = faceShown && host.FacePosition() == 0;
  const std::string piece = line.substr(TextPos, length);
  // Text past the limit is not drawn, though the position still advances. A 12-pixel piece at pen
  // 298 starts at 306 and ends at 318, inside the 320-pixel box; with a left face 226 + 80 gives
  // the same edge.
  if (PenX <= (faceShown ? 226 : 298))
    DrawText(PenX + (faceLeft ? 80 : 8), LineIndex * 16 + 8, piece, TextColor, true);
  TextPos += static_cast<int>(length);
  // Six pixels a byte, three for a half space, and "$$" counts as 6 in all: a letter with a half
  // space moves the pen by 9.
  PenX += 6 * static_cast<int>(length) - (piece == "$$" ? 6 : 0) -
          3 * static_cast<int>(std::count(piece.begin(), piece.end(), HalfSpace));
  return length;
}

// Each round takes the codes at TextPos, then draws one piece. Normally a piece ends the frame; in
// instant mode the loop runs on through the lines.
void TQorMessageWindow::TypeText() {
  TQorWindowHost& host = Host();
  const bool faceShown = host.IsFaceShown();
  const bool faceLeft = faceShown && host.FacePosition() == 0;
  auto instantKey = [&] { return host.IsTestPlay() && host.HeldButtons().Contains(ibShift); };
  // Taken anew each frame and at each line's start, so the instant-on code lasts to the end of
  // its line only.
  bool instant = instantKey();
  while (LineIndex < GetLineCount()) {
    if (TextPos == 0) instant = instantKey();
    const std::string& line = Lines[LineIndex];
    const size_t size = line.size();

    bool stop = false;
    for (;;) {
      const TMessageCode code = ReadMessageCode(line, static_cast<size_t>(TextPos));
      if (code.Kind == mcText) break;
      TextPos += static_cast<int>(code.Length);
      if (code.Kind == mcBackslash) break;
      if (code.Kind == mcColor) {
        // Numbers outside 0 to 19 leave the colour as it was.
        if (code.Value >= 0 && code.Value < 20) TextColor = code.Value;
        continue;
      }
      if (code.Kind == mcSpeed) {
        // A speed code without a number yields -1 and therefore sets speed 1.
        Speed = std::clamp(code.Value, 1, 20);
        continue;
      }
      ApplyPausingCode(code.Kind, instant);
      // Restarts the blink, so the down arrow begins in its visible half.
      if (WaitingForKey) FrameCounter = 0;
      if (!instant) {
        // The larger value is kept, so a slow speed does not shorten the 15 or 60 frames a wait
        // code has just set.
        WaitFrames = std::max(WaitFrames, Speed - 1);
        stop = true;
        break;
      }
    }
    if (stop) return;

    const size_t length = DrawNextPiece(line);
    if (static_cast<size_t>(TextPos) >= size) {
      TextPos = PenX = 0;
      ++LineIndex;
    }
    if (LineIndex < GetLineCount()) {
      // An empty line, or one of zero-time codes only, still ends the frame.
      if (instant) continue;
      // The delay follows the bytes drawn: at speed 4 a two-byte piece waits 4 frames and a single
      // byte 2.
      if (Speed >= 2) WaitFrames = std::max(WaitFrames, static_cast<int>(length) * Speed / 2);
      return;
    }
  }

  FrameCounter = 0;
  if (ItemCount > 0) {
    // Choices get narrower to leave room for the face, and start to its right when it stands on
    // the left.
    if (faceShown) {
      ItemWidth = Width - 100;
      InsetX = faceLeft ? 86 : 14;
    }
    SetCursorActive(true);
  }
  // Holds UpdateShown back for one frame after the last piece, so a button pressed in that frame
  // does not answer.
  WaitFrames = 1;
}

// A choice without a result target is a caller's error; ChoiceResult has to be set once the
// message is open.
void TQorMessageWindow::WriteChoice(uint8_t value) {
  if (!ChoiceResult) throw Exception("Assertion failure");
  ChoiceResult->Write(value);
}

// Runs each frame once the text is complete. The cursor state separates a plain message, which any
// of the two buttons or CloseAtEnd ends, from choices and number input.
void TQorMessageWindow::UpdateShown() {
  TQorWindowHost& host = Host();
  const bool faceLeft = host.IsFaceShown() && host.FacePosition() == 0;
  // Entered once, as the cursor is active afterwards. Each digit becomes a column of its own; with
  // 3 digits limit is 1000 and the value is held within 0 to 999.
  if (!CursorActive && NumberDigits > 0) {
    NumberDigits = std::min(NumberDigits, MaxNumberDigits);
    int limit = 1;
    for (int i = 0; i < NumberDigits; ++i) limit *= 10;
    NumberValue = std::clamp(NumberValue, 0, limit - 1);
    Columns = ItemCount = NumberDigits;
    InsetX = faceLeft ? 92 : 20;
    InsetY = GetLineCount() * 16 + 8;
    ItemWidth = 6;
    ColumnWidth = 12;
    SetCursorActive(true);
  }
  const TInputButtons pressed = host.PressedButtons();
  const bool decision = pressed.Contains(ibDecision), cancel = pressed.Contains(ibCancel);
  if (!CursorActive) {
    if (CloseAtEnd || decision || cancel) Close();
    return;
  }
  if (NumberDigits == 0) {
    if (decision) {
      // The first choice is the purchase: with too little gold it only buzzes and the window stays
      // open.
      if (PriceCheck && CursorIndex == 0 && host.PartyGold() < Price) {
        host.PlaySystemSound(sskBuzzer);
      } else {
        host.PlaySystemSound(sskDecision);
        WriteChoice(static_cast<uint8_t>(CursorIndex));
        Close();
      }
    }
    // CancelChoice counts from 1, and 0 turns cancelling off; the byte written counts from 0, so 2
    // writes 1.
    if (cancel && CancelChoice != 0) {
      host.PlaySystemSound(sskCancel);
      WriteChoice(static_cast<uint8_t>(CancelChoice - 1));
      Close();
    }
    return;
  }
  // Comes before the decision test, so a digit changed in the same frame is part of the stored
  // value.
  UpdateNumberInput();
  if (decision) {
    host.PlaySystemSound(sskDecision);
    host.SetVariable(NumberVariable, NumberValue);
    Close();
  }
}

// Works on the zero-padded text, where cursor 0 is the highest digit. With 3 digits, 42 reads
// "042", and Up at index 1 gives "052". Digits wrap without a carry: Up on 9 gives 0, Down on 0
// gives 9.
void TQorMessageWindow::UpdateNumberInput() {
  if (!IsVisible() || NumberDigits <= 0) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.*d", NumberDigits, NumberValue);
  const TInputButtons repeated = Host().RepeatedButtons();
  if (CursorIndex >= 0 && CursorIndex < NumberDigits) {
    const int digit = digits[CursorIndex] - '0';
    if (repeated.Contains(ibDown)) {
      Host().PlaySystemSound(sskCursor);
      digits[CursorIndex] = static_cast<char>('0' + (digit + 9) % 10);
    }
    if (repeated.Contains(ibUp)) {
      Host().PlaySystemSound(sskCursor);
      digits[CursorIndex] = static_cast<char>('0' + (digit + 1) % 10);
    }
  }
  int value = 0;
  for (int i = 0; digits[i] != 0; ++i) value = value * 10 + (digits[i] - '0');
  NumberValue = value;
}

void TQorMessageWindow::Draw() {
  TQorWindowHost& host = Host();
  TQorSystemGraphic& graphic = Graphic();
  if (IsVisible() && NumberDigits > 0 && CursorActive) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.*d", NumberDigits, NumberValue);
    for (int i = 0; i < NumberDigits; ++i) {
      ContentsSheet.FillRect(GetBufferItemRect(i), 0);
      // LineIndex equals the line count by now, so the digits land on the row below the text, the
      // same one InsetY gives the cursor.
      DrawText(i * 12 + InsetX, LineIndex * 16 + 8, std::string(1, digits[i]), 0, true);
    }
    // After the digits, so the old digit under the cursor does not show through.
    RedrawItem(CursorIndex, true);
  }
  TQorWindow::Draw();
  if (IsVisible() && OpenStep == 8) {
    if (host.IsFaceShown() && graphic.Screen != nullptr) {
      if (TVistrelSheet* face = host.FaceSheet()) {
        const int faceX = host.FacePosition() == 0 ? X + 16 : X + 256;
        graphic.Screen->Draw(faceX, Y + 16, *face, {0, 0, 48, 48});
      }
    }
    // The arrow shows for 20 frames and hides for 20, and only where a button press is what the
    // message waits for.
    if (!CursorActive && NumberDigits == 0 && (FrameCounter / 20) % 2 == 0 &&
        (WaitingForKey || LineIndex >= GetLineCount()) && !CloseAtEnd)
      graphic.DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
  }
  GoldWindow.Draw();
}

// ---------------------------------------------------------------------------------------------
// TQorMessagePool

std::string TQorMessagePool::Pop() {
  if (Lines.empty()) return std::string();
  // Copied before pop_front, which destroys the element. An empty line and an empty pool return
  // the same string, so GetCount has to tell them apart.
  std::string line = Lines.front();
  Lines.pop_front();
  return line;
}
