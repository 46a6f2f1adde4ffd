/*
 * Lets the player build a name from a character grid and gives it to the hero when Done is chosen.
 * The first Update after a Reset starts the scene from NameEntrySetup, which must be filled by
 * then and also holds the current page while the scene runs. Each Update moves the grid's cursor
 * before reading the keys, so a decision acts on the cell reached in that frame. The name is
 * handled as bytes, and whatever cuts or draws it goes through CharacterStarts, so that a two-byte
 * character stays whole.
 */
#include "scenes/QS_Name.h"

#include "data/HelperUtils.h"
#include "platform/PlatformText.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <cstring>
#include <vector>

TLink<TQorNameScene> QorNameScene("QorNameScene");

// clang-format off
const std::array<const char*, 2 * NameGridRows * NameGridColumns> NameInputTable = {
    // Letters and digits.
    "A", "B", "C", "D", "E", "a", "b", "c", "d", "e",
    "F", "G", "H", "I", "J", "f", "g", "h", "i", "j",
    "K", "L", "M", "N", "O", "k", "l", "m", "n", "o",
    "P", "Q", "R", "S", "T", "p", "q", "r", "s", "t",
    "U", "V", "W", "X", "Y", "u", "v", "w", "x", "y",
    "Z", " ", " ", " ", " ", "z", " ", " ", " ", " ",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
    " ", " ", " ", " ", " ", " ", "<Symbol>", nullptr, "<Done>", nullptr,
    // Symbols; "$" and a letter is a symbol glyph.
    "!", "?", ",", ".", "/", "$F", "$G", "$H", "$I", "$J",
    ":", ";", "(", ")", "@", "$K", "$L", "$M", "$N", " ",
    "[", "]", "{", "}", "*", "$O", "$P", "$Q", "$R", "$S",
    "+", "-", "^", "%", "#", "$T", "$U", "$V", "$W", "$X",
    "`", "~", "\"", "'", "=", "$Y", "$Z", " ", " ", " ",
    "&", "|", "_", "\\", " ", "$C", "$o", "$a", "$b", "$c",
    "$s", "$t", "$u", "$v", " ", "$D", "$E", "$p", "$q", "$r",
    "$w", "$x", "$y", "$z", " ", " ", " ", " ", " ", " ",
    " ", " ", " ", " ", " ", " ", "<Letter>", nullptr, "<Done>", nullptr,
};
// clang-format on

namespace {

constexpr int32_t SymbolPage = 1;
// A name this long takes no more cells.
constexpr size_t AppendLimit = TQorNameViewWindow::MaxNameBytes - 2;

// Bytes of the character at pos: a double-byte character and a symbol code ("$" and a letter)
// take two, everything else one.
size_t CharacterLength(const std::string& text, size_t pos) {
  // The last byte counts as one whatever it is, so the next byte is not read past the end, and a
  // lone "$" or lead byte still moves the scan on.
  if (pos + 1 >= text.size()) return 1;
  const uint8_t first = static_cast<uint8_t>(text[pos]);
  if (IsLeadByte(first)) return 2;
  return first == '$' && IsAsciiLetter(text[pos + 1]) ? 2 : 1;
}

// Where each character of the text begins.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  // The length is at least 1, so the loop ends. "A$Fb" gives 0, 1 and 3; an empty text gives no
  // starts at all, so back() must not be used on its result.
  for (size_t pos = 0; pos < text.size(); pos += CharacterLength(text, pos)) starts.push_back(pos);
  return starts;
}

int GridCellX(int32_t column) {
  // Columns stand 24 pixels apart with 6 more between the two halves: column 4 is at 104, column 5
  // at 134.
  return 24 * column + (column < 5 ? 8 : 14);
}

TQorgPlayerItem& NamedHero() {
  return *QorgPlayer->GetByID(NameEntrySetup.HeroId);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorNameViewWindow

void TQorNameViewWindow::OpenView() {
  Open(96, 40, 192, 32, false);
  // Refresh draws the first byte at the same 48 and 8, so the cursor begins on the first cell;
  // afterwards SetName moves InsetX alone.
  InsetX = 48;
  InsetY = 8;
  ItemWidth = 12;
  ItemHeight = 16;
  ItemCount = 1;
  Name.clear();
  SetCursorVisible(true);
}

// Each pair of bytes has a cell of 16 pixels, and the odd byte sits 6 pixels into it. In "Ab$F"
// the characters begin at bytes 0, 1 and 2 and are drawn at x 48, 54 and 64.
void TQorNameViewWindow::Refresh() {
  TQorWindow::Refresh();
  // A character that begins on the second byte of a cell is drawn whole there, never split.
  for (size_t pos : CharacterStarts(Name))
    DrawText(48 + 16 * static_cast<int>(pos / 2) + 6 * static_cast<int>(pos % 2), 8,
             Name.substr(pos, CharacterLength(Name, pos)), 0, true);
}

// Name is cleared before the text is copied, so the argument must not be Name itself; the callers
// here pass a new string or the hero's name.
void TQorNameViewWindow::SetName(const std::string& text) {
  Name.clear();
  for (size_t pos : CharacterStarts(text)) {
    const size_t length = CharacterLength(text, pos);
    // The copy ends at the first character that does not fit: with 11 bytes kept, a two-byte
    // character would make 13, and the name stays at 11.
    if (pos + length > MaxNameBytes) break;
    // A lead byte at the very end is no character.
    if (length == 1 && IsLeadByte(static_cast<uint8_t>(text[pos]))) break;
    Name += text.substr(pos, length);
  }
  // The division rounds down, so a half-filled cell keeps the cursor: 3 bytes give 48 + 16 = 64,
  // the second cell.
  InsetX = 48 + 16 * static_cast<int>(Name.size() / 2);
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// TQorNameInputWindow

void TQorNameInputWindow::OpenGrid() {
  Open(32, 72, 256, 160, false);
  // The insets and sizes are those SetCursor would give for column 0, row 0.
  InsetX = 8;
  InsetY = 8;
  ItemWidth = 12;
  ItemHeight = 16;
  ItemCount = 1;
  CursorCol = 0;
  CursorRow = 0;
  Page = 0;
  SetCursorActive(true);
}

const char* TQorNameInputWindow::CellText(int32_t column, int32_t row) const {
  if (column < 0 || column >= NameGridColumns || row < 0 || row >= NameGridRows) return nullptr;
  // Page 1, row 8, column 6 gives (9 + 8) * 10 + 6 = 176, "<Letter>". SetPage keeps Page at 0 or
  // 1, which the index relies on.
  return NameInputTable[static_cast<size_t>((Page * NameGridRows + row) * NameGridColumns +
                                            column)];
}

void TQorNameInputWindow::SetPage(int32_t page) {
  // The cursor may stay where it is: both pages have their labels and null cells in the same
  // places, and "<Symbol>" and "<Letter>" are equally long, so its frame still fits.
  Page = page == SymbolPage ? SymbolPage : 0;
  Refresh();
}

void TQorNameInputWindow::Refresh() {
  TQorWindow::Refresh();
  for (int32_t row = 0; row < NameGridRows; ++row)
    for (int32_t column = 0; column < NameGridColumns; ++column)
      if (const char* text = CellText(column, row))
        DrawText(GridCellX(column), 16 * row + 8, text, 0, true);
}

void TQorNameInputWindow::SetCursor(int32_t column, int32_t row) {
  // Redrawn once while the insets still give the old place, and again below at the new one.
  RedrawItem(0, false);
  CursorCol = column;
  CursorRow = row;
  InsetX = GridCellX(column);
  InsetY = 16 * row + 8;
  const char* text = CellText(column, row);
  // A special cell's frame spans its whole label ("<Symbol>" is 48 pixels), a character's one
  // double-byte cell.
  ItemWidth = text != nullptr && text[0] == '<' ? 6 * static_cast<int>(std::strlen(text)) : 12;
  CursorIndex = 0;
  BlinkCounter = 0;
  RedrawItem(0, false);
}

void TQorNameInputWindow::Update() {
  TQorWindow::Update();
  if (!IsOpen()) return;
  const TInputButtons repeated = Host().RepeatedButtons();
  const bool right = repeated.Contains(ibRight), left = repeated.Contains(ibLeft);
  int32_t column = CursorCol, row = CursorRow;
  if (repeated.Contains(ibDown)) row = (row + 1) % NameGridRows;
  // Adding the count before subtracting keeps the remainder from going negative: row 0 goes to (0
  // + 8) % 9 = 8.
  if (repeated.Contains(ibUp)) row = (row + NameGridRows - 1) % NameGridRows;
  if (right) column = (column + 1) % NameGridColumns;
  if (left) column = (column + NameGridColumns - 1) % NameGridColumns;
  // A sideways move steps over a null cell in its own direction: right from column 6 of the last
  // row passes 7 and rests on 8.
  if (CellText(column, row) == nullptr) {
    if (right) column = (column + 1) % NameGridColumns;
    if (left) column = (column + NameGridColumns - 1) % NameGridColumns;
  }
  // A vertical move can still land on a null cell. Going down in column 7 falls back to 6, the
  // label that covers it; one step is enough because each null cell stands just right of a label.
  if (CellText(column, row) == nullptr) column = (column + NameGridColumns - 1) % NameGridColumns;
  if (column == CursorCol && row == CursorRow) return;
  Host().PlaySystemSound(sskCursor);
  SetCursor(column, row);
}

// ---------------------------------------------------------------------------------------------
// TQorNameScene

TQorNameScene::TQorNameScene() {
  FaceSheet.SetSize(48, 48);
  FaceSheet.Transparent = true;
  TQorNameScene::Reset();
}

void TQorNameScene::Reset() {
  TQorScene::Reset();
  Started = false;
  FaceFrameWindow.Hide();
  NameView.Hide();
  NameGrid.Hide();
  FaceSheet.Clear();
  // The request is dropped too, so whoever opens the scene sets it after this call.
  NameEntrySetup = TNameEntrySetup();
}

void TQorNameScene::Start() {
  TQorgPlayerItem& hero = NamedHero();
  LoadFaceCell(FaceSheet, hero.GetFaceName(), hero.GetFaceIndex());
  BlackOutScreen();
  Started = true;
  FaceFrameWindow.Open(32, 8, 64, 64, false);
  NameView.OpenView();
  NameGrid.OpenGrid();
  // The page cell flips between the two pages only.
  NameEntrySetup.StartPage = NameEntrySetup.StartPage == SymbolPage ? SymbolPage : 0;
  NameGrid.SetPage(NameEntrySetup.StartPage);
  // SetName also places the view's cursor and cuts a longer current name to fit.
  NameView.SetName(NameEntrySetup.ShowCurrentName ? hero.GetName() : std::string());
  FadeIn(20);
}

void TQorNameScene::Update() {
  if (!Started) Start();
  FaceFrameWindow.Update();
  NameView.Update();
  NameGrid.Update();
  if (ScenePressed(ibDecision)) {
    ChooseCell();
    // Done may have run Finish, which resets the scene; a cancel pressed in the same frame must
    // not act on it.
    if (!Started) return;
  }
  if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    RemoveLast();
  }
}

void TQorNameScene::ChooseCell() {
  const int32_t column = NameGrid.CursorCol, row = NameGrid.CursorRow;
  // The two special cells are tested before the length, so they still work when the name is full,
  // and their labels are not appended as text.
  if (row == SpecialCellRow && column == DoneCellColumn) {
    PlaySceneSound(sskDecision);
    TQorgPlayerItem& hero = NamedHero();
    // Done on an empty name brings back the hero's present name and stays; a second Done accepts
    // it.
    if (NameView.Name.empty()) {
      NameView.SetName(hero.GetName());
      return;
    }
    hero.SetName(NameView.Name);
    Finish();
  } else if (row == SpecialCellRow && column == PageCellColumn) {
    PlaySceneSound(sskDecision);
    // 1 - 0 = 1 and 1 - 1 = 0, given the range that Start has set.
    NameEntrySetup.StartPage = SymbolPage - NameEntrySetup.StartPage;
    NameGrid.SetPage(NameEntrySetup.StartPage);
  } else if (NameView.Name.size() > AppendLimit) {
    // Names of 11 or 12 bytes end here whatever the cell holds; at 10 there is still room for a
    // two-byte code.
    PlaySceneSound(sskBuzzer);
  } else if (const char* text = NameGrid.CellText(column, row)) {
    PlaySceneSound(sskDecision);
    NameView.SetName(NameView.Name + text);
    // On a full name the cursor jumps to Done, so the next decision accepts it.
    if (NameView.Name.size() == TQorNameViewWindow::MaxNameBytes)
      NameGrid.SetCursor(DoneCellColumn, SpecialCellRow);
  }
}

// Two bytes go, as whole characters: after a double-byte character that alone, otherwise up to
// two single-byte ones. A name of one byte stays.
void TQorNameScene::RemoveLast() {
  const std::string& name = NameView.Name;
  if (name.size() <= 1) return;
  const std::vector<size_t> starts = CharacterStarts(name);
  size_t keep = starts.back();
  // "ABC" has starts 0, 1, 2 and keeps "A"; "$FA" has starts 0, 2 and keeps "$F", because the
  // character before the last takes two bytes.
  if (name.size() - keep == 1 && starts.size() > 1 && keep - starts[starts.size() - 2] == 1)
    keep = starts[starts.size() - 2];
  NameView.SetName(name.substr(0, keep));
}

void TQorNameScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  // Reset hides the windows and clears Started once the screen is black, and Draw then does
  // nothing.
  Reset();
  QorgSystem->Scene = scField;
}

void TQorNameScene::Draw() {
  if (!Started) return;
  TVistrelBoard& screen = SceneScreen();
  screen.FillRect({0, 0, 320, 240}, SceneGraphic().GetBackColor());
  FaceFrameWindow.Draw();
  NameView.Draw();
  NameGrid.Draw();
  // Drawn after the frame window and 8 pixels inside it, so the 48 pixel face is centred in the 64
  // pixel frame.
  screen.Draw(40, 16, FaceSheet, FaceSheet.GetBoundsRect());
}
