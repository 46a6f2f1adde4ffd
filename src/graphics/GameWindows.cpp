/*
 * Runs the game's text windows: a base window that opens, closes, scrolls and takes cursor input,
 * and the gold, help, item and skill windows built on it. Open sizes and clears the sheets,
 * DrawItem and DrawText write into ContentsSheet, and RedrawItem or Compose layers the blank
 * SkinSheet and that text into WindowSheet, which Draw stretches onto the screen. ContentsSheet is
 * a ring of item rows, so scrolling by a row draws just the row coming into view. Update advances
 * opening, closing, blinking and scrolling by one step per call. The list windows set Columns
 * before Open and ItemCount after it, because Open reads the first and overwrites the second.
 */
#include "graphics/GameWindows.h"

#include "platform/PlatformText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

TLink<TQorWindowHost> WindowHost("WindowHost");
TLink<TQorPartyView> PartyView("PartyView");

// Length of the character at pos, which must lie inside the text. A lead byte that ends the string
// counts as one byte, so a caller stepping by this length cannot run past the end.
size_t CharacterBytes(const std::string& text, size_t pos) {
  return IsLeadByte(static_cast<uint8_t>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

namespace {

// Copies size and pixels, one byte per pixel, but not the palette or the Transparent flag; those
// must be set on the target separately.
void CopyWhole(TVistrelSheet& target, const TVistrelSheet& source) {
  target.SetSize(source.Width(), source.Height());
  if (source.Width() > 0 && source.Height() > 0)
    std::memcpy(target.Pixels(), source.Pixels(),
                static_cast<size_t>(source.Width()) * source.Height());
}

// The System image's palette into a sheet, rebuilt.
void TakePalette(TVistrelSheet& sheet, const TQorSystemGraphic& graphic) {
  sheet.Palette = graphic.SystemSheet.Palette;
  sheet.UpdatePalette();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorWindow

TQorWindow::TQorWindow() {
  Columns = 1;
}

TQorWindowHost& TQorWindow::Host() const {
  return *WindowHost;
}

// Resets the layout, cursor, scroll and all four sheets, so text has to be drawn after this call.
// TopRow and ItemCount return to defaults, which is why the lists assign their own count
// afterwards.
void TQorWindow::Open(int x, int y, int width, int height, bool animate) {
  TQorWindowHost& host = Host();
  TQorSystemGraphic& graphic = host.SystemGraphic();
  const int scene = host.SceneNumber();
  X = x;
  Y = y;
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  RowHeight = 16;
  InsetY = 8;
  ItemHeight = 16;
  // Small battle windows pack their rows tighter: a list 68 high holds (68 - 16) / 15 = 3 rows,
  // where the normal one, 80 high, holds (80 - 16) / 16 = 4.
  if (scene == scBattle && host.SmallBattleWindows()) {
    RowHeight = 15;
    InsetY = 3;
    ItemHeight = 14;
  }
  ColumnWidth = Width / SafeColumns();
  VisibleRows = (Height - 16) / RowHeight;
  InsetX = 8;
  ItemWidth = ColumnWidth - 16;
  ItemCount = VisibleRows;
  CursorIndex = 0;
  TopRow = 0;
  ScrollOffset = 0;
  CursorVisible = false;
  CursorActive = false;
  BlinkCounter = 0;
  FrameCounter = 0;
  TextTop = 8;
  TextRowHeight = 16;
  TransparentStyle = host.MessageTransparent();

  WindowSheet.SetSize(Width, Height);
  SkinSheet.SetSize(Width, Height);
  // One row taller than the window, which leaves room for a ring slot that is out of view while
  // the next row is drawn into it.
  ContentsSheet.SetSize(Width, Height + RowHeight);
  BackgroundSheet.SetSize(Width, Height);
  WindowSheet.FillRect(WindowSheet.GetBoundsRect(), 0);
  BackgroundSheet.FillRect(BackgroundSheet.GetBoundsRect(), 0);
  WindowSheet.Transparent = true;
  TakePalette(WindowSheet, graphic);

  // In translucent mode WindowSheet gets the frame alone, and the background goes to its own sheet
  // with its own opacity, which Draw puts underneath.
  if (host.TranslucentWindows() && (scene == scField || scene == scBattle)) {
    graphic.DrawSkinFrame(WindowSheet, 0, 0, Width, Height);
    TakePalette(BackgroundSheet, graphic);
    BackgroundSheet.Opacity = 160;
    graphic.DrawSkinBackground(BackgroundSheet, 0, 0, Width, Height);
  } else {
    graphic.DrawWindowSkin(WindowSheet, 0, 0, Width, Height);
  }

  // Taken before any text or cursor is drawn: this blank copy is what RedrawItem and Compose use
  // to erase old content.
  CopyWhole(SkinSheet, WindowSheet);
  ContentsSheet.FillRect(ContentsSheet.GetBoundsRect(), 0);
  ContentsSheet.Transparent = true;

  // Step 1 starts the opening animation and step 8 is fully open, so an unanimated window skips
  // straight to the end.
  OpenStep = animate ? 1 : 8;
  // A close that no update has advanced yet is undone, so closing and reopening within one
  // frame shows nothing.
  if (CloseStep == 1) CloseStep = 0;
}

void TQorWindow::OpenAndRefresh(int x, int y, int width, int height, bool animate) {
  Open(x, y, width, height, animate);
  Refresh();
}

// Rebuilds one cell of WindowSheet in layers: skin, then cursor, then text. The order matters,
// since the skin wipes the old cursor and text, and the text has to end up on top of the cursor.
void TQorWindow::RedrawItem(int index, bool withCursor) {
  const TPlatformRect rect = GetItemRect(index);
  SkinSheet.Transparent = false;
  WindowSheet.Draw(rect.Left, rect.Top, SkinSheet, rect);
  // An active cursor alternates between images 0 and 1 every 10 counts; an inactive one stays on
  // image 1.
  if (withCursor && CursorVisible)
    Graphic().DrawCursor(WindowSheet, rect, CursorActive ? (BlinkCounter / 10) % 2 : 1);
  ContentsSheet.Transparent = true;
  WindowSheet.Draw(rect.Left, rect.Top, ContentsSheet, GetBufferItemRect(index));
}

// Clamps the index into the list, giving 0 when the list is empty, and scrolls without animation
// just far enough to show its row. The old cell is restored first, while CursorIndex and TopRow
// still describe where it is. The cursor at the new place is left for Update to draw.
void TQorWindow::SetCursorIndex(int index) {
  RedrawItem(CursorIndex, false);
  CursorIndex = std::max(std::min(index, ItemCount - 1), 0);
  const int row = CursorIndex / SafeColumns();
  if (row < TopRow)
    SetTopRow(row);
  else if (row >= TopRow + VisibleRows)
    SetTopRow(std::max(row - VisibleRows + 1, 0));
}

void TQorWindow::SetTopRow(int row) {
  TopRow = row;
  Refresh();
}

void TQorWindow::SetCursorVisible(bool flag) {
  CursorVisible = flag;
  if (!flag) CursorActive = false;
  BlinkCounter = 0;
  RedrawItem(CursorIndex, true);
}

void TQorWindow::SetCursorActive(bool flag) {
  CursorActive = flag;
  if (flag) CursorVisible = true;
  BlinkCounter = 0;
  RedrawItem(CursorIndex, true);
}

// Cell position in the window, relative to TopRow. The cell reaches 4 pixels past the text on both
// sides: with Width 320 and 2 columns, index 3 at TopRow 0 spans x 164 to 316 and y 24 to 40 in
// the normal layout.
TPlatformRect TQorWindow::GetItemRect(int index) {
  const int columns = SafeColumns();
  TPlatformRect rect;
  rect.Left = (index % columns) * ColumnWidth + InsetX - 4;
  rect.Top = (index / columns - TopRow) * RowHeight + InsetY;
  rect.Right = rect.Left + ItemWidth + 8;
  rect.Bottom = rect.Top + ItemHeight;
  return rect;
}

// Position of the same cell in ContentsSheet. The row wraps around the ring instead of following
// TopRow, so a row keeps its slot while the window scrolls. The index must not be negative.
TPlatformRect TQorWindow::GetBufferItemRect(int index) {
  const int columns = SafeColumns();
  TPlatformRect rect;
  rect.Left = (index % columns) * ColumnWidth + InsetX - 4;
  rect.Top = ((index / columns) % RingSlots()) * RowHeight + InsetY;
  rect.Right = rect.Left + ItemWidth + 8;
  rect.Bottom = rect.Top + ItemHeight;
  return rect;
}

void TQorWindow::DrawItem(int, int, int) {}

// Redraws all visible rows from scratch. Overrides call this first and add their own text after
// it, because it clears ContentsSheet. Cells past ItemCount are restored too, which leaves them
// blank, and no cursor is drawn here.
void TQorWindow::Refresh() {
  CopyWhole(WindowSheet, SkinSheet);
  ContentsSheet.FillRect(ContentsSheet.GetBoundsRect(), 0);
  ContentsSheet.Transparent = true;
  const int columns = SafeColumns();
  for (int k = 0; k < VisibleRows * columns; ++k) {
    const int i = TopRow * columns + k;
    if (i < ItemCount) {
      const TPlatformRect cell = GetBufferItemRect(i);
      DrawItem(cell.Left + 4, cell.Top, i);
    }
    RedrawItem(i, false);
  }
}

// Ends both animations and frees the sheets. The cursor is switched off first because that call
// still redraws a cell in WindowSheet.
void TQorWindow::Hide() {
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 0;
  WindowSheet.FreeImage();
  SkinSheet.FreeImage();
  ContentsSheet.FreeImage();
  BackgroundSheet.FreeImage();
}

// Starts the closing animation. Clearing OpenStep is what lets Update hide the window when the
// closing steps run out; the sheets stay in place until then.
void TQorWindow::Close() {
  if (!IsVisible()) return;
  Refresh();
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 1;
}

void TQorWindow::DrawText(int x, int y, const std::string& text, TTextColor colour,
                          bool immediate) {
  Graphic().DrawText(ContentsSheet, x, y, text, colour);
  // Copies the text to WindowSheet at once, which works only at TopRow 0, where ring and window
  // coordinates agree. Other text waits for RedrawItem or Compose. The width allows 6 pixels per
  // byte, so a six-digit figure copies 37 columns.
  if (immediate && TopRow == 0) {
    const int width = 6 * static_cast<int>(text.size()) + 1;
    ContentsSheet.Transparent = true;
    WindowSheet.Draw(x, y + 2, ContentsSheet, {x, y + 2, x + width, y + 15});
  }
}

void TQorWindow::Update() {
  ++FrameCounter;
  // Closing goes first. If the window was reopened partway through a close, OpenStep waits until
  // the close has finished and then starts to advance.
  if (CloseStep > 0 && CloseStep <= 8)
    ++CloseStep;
  else if (OpenStep > 0 && OpenStep < 8)
    ++OpenStep;
  if (CloseStep == 8) {
    // A nonzero OpenStep here means the window was opened again during the close, so its sheets
    // must be kept.
    if (OpenStep == 0) Hide();
    CloseStep = 0;
  }
  if (!IsOpen() || !CursorVisible) return;

  // Input and blinking pause during a scroll, so a second row cannot start moving before the first
  // has settled.
  if (ScrollOffset == 0) {
    if (CursorActive) {
      const int previous = CursorIndex;
      MoveCursor();
      if (CursorIndex != previous) {
        Host().PlaySystemSound(sskCursor);
        RedrawItem(previous, false);
        BlinkCounter = 0;
      }
    }
    // The cursor image changes only at multiples of 10, so the updates in between need no redraw.
    // Setting BlinkCounter to 0 therefore also makes the cursor appear on the next pass through
    // here.
    if (BlinkCounter % 10 == 0) RedrawItem(CursorIndex, true);
    ++BlinkCounter;
  }
  // Tested separately rather than as an else, so a scroll started by MoveCursor above moves in the
  // same update. A 16-pixel row goes 12, 8, 4, 0; a 15-pixel row goes 11, 7, 3, 0. Both take four
  // updates.
  if (ScrollOffset != 0) {
    ScrollOffset = ScrollOffset > 0 ? std::max(ScrollOffset - 4, 0) : std::min(ScrollOffset + 4, 0);
    if (ScrollOffset == 0) {
      // The final composition has no cursor; the zeroed BlinkCounter brings it back on the next
      // update.
      Compose();
      BlinkCounter = 0;
      RedrawItem(CursorIndex, false);
    }
  }
}

void TQorWindow::MoveCursor() {
  const TInputButtons repeated = Host().RepeatedButtons();
  const bool down = repeated.Contains(ibDown), up = repeated.Contains(ibUp);
  if (Columns <= 1) {
    if (CustomCursor) {
      MoveCursorCustom();
    } else if (ItemCount <= 0) {
      CursorIndex = 0;
    } else if (ItemCount <= VisibleRows) {
      // A list that fits the window wraps: with 4 items, down from 3 gives 0 and up from 0 gives
      // 3. Longer lists stop at their ends.
      if (down) CursorIndex = (CursorIndex + 1) % ItemCount;
      if (up) CursorIndex = (CursorIndex + ItemCount - 1) % ItemCount;
    } else {
      if (down) CursorIndex = std::min(ItemCount - 1, CursorIndex + 1);
      if (up) CursorIndex = std::max(0, CursorIndex - 1);
    }
  } else {
    // Down is refused on the last row unless items remain below the view. With 7 items in 2
    // columns, down from index 5 goes to 6 when 3 rows are visible (7 > 6) but stays put when 4
    // are (7 > 8 fails).
    if (down && (CursorIndex < ItemCount - Columns || ItemCount > (TopRow + VisibleRows) * Columns))
      CursorIndex = std::min(ItemCount - 1, CursorIndex + Columns);
    if (up && CursorIndex >= Columns) CursorIndex = std::max(0, CursorIndex - Columns);
    if (repeated.Contains(ibRight)) CursorIndex = std::min(ItemCount - 1, CursorIndex + 1);
    if (repeated.Contains(ibLeft)) CursorIndex = std::max(0, CursorIndex - 1);
  }
  const int columns = SafeColumns();
  if (CursorIndex < 0) CursorIndex = 0;
  // One row of scrolling is enough, since the built-in moves above change the index by at most one
  // row.
  if (CursorIndex < TopRow * columns)
    ScrollUp();
  else if (CursorIndex >= (TopRow + VisibleRows) * columns)
    ScrollDown();
}

// Draws the row just below the view into the ring slot that is out of sight, then advances TopRow.
// The negative offset cancels that advance, so the picture starts where it was and slides to its
// new place.
void TQorWindow::ScrollDown() {
  const int columns = SafeColumns();
  for (int c = 0; c < columns; ++c) {
    const int i = (TopRow + VisibleRows) * columns + c;
    const TPlatformRect cell = GetBufferItemRect(i);
    ContentsSheet.FillRect(cell, 0);
    if (i < ItemCount) DrawItem(cell.Left + 4, cell.Top, i);
  }
  ++TopRow;
  ScrollOffset = -RowHeight;
}

// Mirror of ScrollDown: the row above the view is drawn before TopRow drops, and the positive
// offset holds the old picture in place at first. It needs TopRow of at least 1, which holds when
// MoveCursor calls it with a non-negative index below the first visible one.
void TQorWindow::ScrollUp() {
  const int columns = SafeColumns();
  for (int c = 0; c < columns; ++c) {
    const int i = (TopRow - 1) * columns + c;
    const TPlatformRect cell = GetBufferItemRect(i);
    ContentsSheet.FillRect(cell, 0);
    if (i >= 0 && i < ItemCount) DrawItem(cell.Left + 4, cell.Top, i);
  }
  --TopRow;
  ScrollOffset = RowHeight;
}

// Rebuilds WindowSheet from the skin and the visible stretch of the ring, shifted by ScrollOffset.
// The cursor is not included, so it disappears while a scroll runs.
void TQorWindow::Compose() {
  const int a = VisibleRows, b = RowHeight;
  const int ring = RingSlots() * b;
  CopyWhole(WindowSheet, SkinSheet);
  if (a <= 0 || ring <= 0) return;
  int p = ((TopRow % RingSlots()) * b + ScrollOffset) % ring;
  // The remainder is negative when scrolling down onto a row in slot 0, so it is brought back into
  // the ring.
  if (p < 0) p += ring;
  const int e = std::min(ring - p, a * b);
  ContentsSheet.Transparent = true;
  WindowSheet.Draw(0, InsetY, ContentsSheet, {0, InsetY + p, Width, InsetY + p + e});
  // The stretch that wraps past the ring's end continues from its top. With 4 visible rows of 16
  // and 5 slots, TopRow 3 gives p = 48: the first piece is 80 - 48 = 32 high and this one 48 - 16
  // = 32, together the 64 visible pixels.
  if (p > b) WindowSheet.Draw(0, InsetY + e, ContentsSheet, {0, InsetY, Width, InsetY + p - b});
}

// The window unfolds from its horizontal middle line, with k as the share of the height cut from
// top and bottom. At Height 80, OpenStep 1 gives no height, step 4 cuts 22 pixels from each side
// and step 8 cuts nothing. CloseStep is tested first, so a running close hides a pending
// reopening.
TPlatformRect TQorWindow::AnimatedRect() const {
  double k = 0.5;
  if (CloseStep == 8)
    k = 0.5;
  else if (CloseStep >= 1)
    k = CloseStep / 7.0 * 0.5;
  else if (OpenStep >= 1)
    k = (1.0 - (OpenStep - 1) / 7.0) * 0.5;
  const int s = static_cast<int>(Height * k);
  return {X, Y + s, X + Width, Y + Height - s};
}

void TQorWindow::DrawScrollArrows() {
  // The arrows blink, shown for 20 updates and then hidden for 20.
  if ((FrameCounter / 20) % 2 != 0) return;
  TQorSystemGraphic& graphic = Graphic();
  if (TopRow > 0) graphic.DrawUpArrow(X + Width / 2 - 8, Y);
  if ((TopRow + VisibleRows) * SafeColumns() < ItemCount)
    graphic.DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
}

void TQorWindow::Draw() {
  if (!IsVisible()) return;
  // During a scroll WindowSheet has to be rebuilt for the current offset; at rest it is already up
  // to date.
  if (ScrollOffset != 0) Compose();
  if (TVistrelBoard* screen = Graphic().Screen) {
    const TPlatformRect dest = AnimatedRect();
    const TPlatformRect source{0, 0, Width, Height};
    if (TransparentStyle == 0) screen->StretchDraw(dest, BackgroundSheet, source);
    screen->StretchDraw(dest, WindowSheet, source);
  }
  DrawScrollArrows();
}

// ---------------------------------------------------------------------------------------------
// TQorGoldWindow, TQorHelpWindow

void TQorGoldWindow::Refresh() {
  TQorWindow::Refresh();
  if (!IsOpen()) return;
  const std::string currency = Host().CurrencyWord();
  const int length = static_cast<int>(currency.size());
  char figure[16];
  std::snprintf(figure, sizeof figure, "%6d", Host().PartyGold());
  // The currency word ends 8 pixels from the right edge, and the six-character figure takes the 36
  // pixels directly before it, hence 44.
  DrawText(Width - 6 * length - 44, 8, figure, 0, true);
  DrawText(Width - 6 * length - 8, 8, currency, 1, true);
}

void TQorGoldWindow::Update() {
  const bool wasOpen = IsOpen();
  TQorWindow::Update();
  // Refresh leaves the figures out until the window is open, so they are drawn at the moment that
  // state changes.
  if (IsOpen() != wasOpen) Refresh();
}

void TQorHelpWindow::SetText(const std::string& text) {
  std::string converted;
  for (size_t p = 0; p < text.size();) {
    const size_t length = CharacterBytes(text, p);
    // Spaces become HalfSpace, which advances the pen 3 pixels. Stepping by whole characters keeps
    // the second byte of a two-byte character from being tested as a space.
    if (length == 1 && text[p] == ' ')
      converted += HalfSpace;
    else
      converted.append(text, p, length);
    p += length;
  }
  // The list windows call this on every update while open, so unchanged text must not cause a
  // redraw.
  if (converted == Text) return;
  Text = converted;
  Refresh();
}

void TQorHelpWindow::Refresh() {
  TQorWindow::Refresh();
  DrawText(8, 8, Text, 0, true);
}

void TQorHelpWindow::Hide() {
  // Without this, showing the same text after reopening would be taken as unchanged, and the newly
  // cleared window would stay empty.
  Text.clear();
  TQorWindow::Hide();
}

// ---------------------------------------------------------------------------------------------
// TQorItemWindow, TQorSkillWindow

namespace {

TQorPartyView& RequirePartyView() {
  return *PartyView;
}

std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The battle list's place: above the status window, or at the top for layout 2.
void OpenBattleList(TQorWindow& window, TQorWindowHost& host, TQorPartyView& view) {
  const int y = view.BattleLayout() == 2 ? 64 : 160;
  // The small list starts 12 pixels lower and is 12 shorter, so both sizes share a bottom edge:
  // 172 + 68 = 160 + 80 = 240.
  if (host.SmallBattleWindows())
    window.Open(0, y + 12, 320, 68, false);
  else
    window.Open(0, y, 320, 80, false);
}

} // namespace

void TQorItemWindow::OpenList(int heroId) {
  TQorPartyView& view = RequirePartyView();
  HeroId = heroId;
  Columns = 2;
  HelpWindow.Open(0, 0, 320, 32, false);
  int length = 0;
  if (Host().SceneNumber() == scMenu) {
    Open(0, 32, 320, 208, false);
    length = view.InventoryCount();
  } else {
    OpenBattleList(*this, Host(), view);
    length = static_cast<int>(view.HeroBattleItems(heroId).size());
  }
  ItemCount = ListLength = length;
  // Refresh paints over the cursor drawn here, but BlinkCounter is now 0, so the first Update
  // draws it again.
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

// Entry from the party's inventory when HeroId is 0 or less, otherwise from that hero's battle
// items. The hero's list is fetched anew each time and may be shorter than ListLength, so its size
// is checked again; an index out of range gives a default entry.
TItemEntry TQorItemWindow::EntryAt(int index) {
  TQorPartyView& view = RequirePartyView();
  if (index < 0 || index >= ListLength) return {};
  if (HeroId <= 0) return view.InventoryEntry(index);
  const std::vector<TItemEntry> items = view.HeroBattleItems(HeroId);
  return index < static_cast<int>(items.size()) ? items[index] : TItemEntry{};
}

void TQorItemWindow::DrawItem(int x, int y, int index) {
  if (index >= ListLength) return;
  TQorPartyView& view = RequirePartyView();
  const TItemEntry entry = EntryAt(index);
  const bool usable =
      HeroId <= 0 ? view.PartyCanUseItem(entry.ItemId) : view.HeroCanUseItem(HeroId, entry.ItemId);
  const TTextColor colour = usable ? 0 : 3;
  DrawText(x, y, view.ItemName(entry.ItemId), colour, false);
  DrawText(x + 120, y, Format(": %2d", entry.Count), colour, false);
}

int TQorItemWindow::GetItemId() {
  return EntryAt(CursorIndex).ItemId;
}

void TQorItemWindow::UpdateHelp() {
  const int id = CursorIndex < ItemCount ? GetItemId() : 0;
  HelpWindow.SetText(id > 0 ? RequirePartyView().ItemDescription(id) : std::string());
}

void TQorItemWindow::Update() {
  TQorWindow::Update();
  if (IsOpen()) UpdateHelp();
}

void TQorItemWindow::Draw() {
  TQorWindow::Draw();
  HelpWindow.Draw();
}

void TQorItemWindow::Hide() {
  HelpWindow.Hide();
  TQorWindow::Hide();
}

TQorPartyView& TQorSkillWindow::View() const {
  return RequirePartyView();
}

void TQorSkillWindow::OpenList(int heroId, int battleCommandId) {
  TQorPartyView& view = View();
  TQorWindowHost& host = Host();
  HeroId = heroId;
  SubsetList.clear();
  UseSubset = false;
  Columns = 2;
  HelpWindow.Open(0, 0, 320, 32, false);
  const THeroStatusLine hero = view.HeroStatus(heroId);
  const bool inBattle = host.SceneNumber() == scBattle;

  // The pane's text is written after its Open, which would otherwise clear it. Other battle
  // layouts never open the pane here, and Draw applies the same layout test.
  if (view.BattleLayout() == 0) {
    const std::string sp = Format("%3d", hero.SP) + Format("/%3d", hero.MaxSP);
    if (inBattle && host.SmallBattleWindows()) {
      SPPane.Open(260, 154, 60, 20, false);
      SPPane.DrawText(8, 2, sp, 0, true);
    } else {
      SPPane.Open(260, 136, 60, 32, false);
      SPPane.DrawText(8, 8, sp, 0, true);
    }
  }

  const std::vector<int32_t> skills = view.HeroSkills(heroId);
  if (host.SceneNumber() == scMenu) {
    StatusPane.Open(0, 32, 320, 32, false);
    Open(0, 64, 320, 176, false);
    StatusPane.DrawText(8, 8, hero.Name, 0, true);
    StatusPane.DrawText(88, 8, view.Term(128), 1, true);
    StatusPane.DrawText(100, 8, Format("%2d", hero.Level), 0, true);
    StatusPane.DrawText(132, 8, hero.ConditionName, hero.ConditionColor, true);
    StatusPane.DrawText(186, 8, view.Term(129), 1, true);
    StatusPane.DrawText(258, 8, view.Term(130), 1, true);
    // Current and maximum values are separate strings so that each can have its own colour. At 6
    // pixels per character they join up: 198 + 4 * 6 = 222 and 270 + 3 * 6 = 288.
    StatusPane.DrawText(198, 8, Format("%4d", hero.HP), hero.HPColor, true);
    StatusPane.DrawText(222, 8, Format("/%4d", hero.MaxHP), 0, true);
    StatusPane.DrawText(270, 8, Format("%3d", hero.SP), hero.SPColor, true);
    StatusPane.DrawText(288, 8, Format("/%3d", hero.MaxSP), 0, true);
    ItemCount = static_cast<int>(skills.size());
  } else {
    OpenBattleList(*this, host, view);
    ItemCount = static_cast<int>(skills.size());
    const std::vector<TBattleCommandInfo> commands = view.BattleCommands();
    int subset = 0;
    // Counts the commands of Kind 2 that come before the chosen one; that position selects the
    // skill Kind. The third such command gives subset 2 and lists skills of Kind 6. If no command
    // matches, UseSubset stays false and the full skill list is shown.
    for (const TBattleCommandInfo& command : commands) {
      if (command.Kind != 2) continue;
      if (command.Id == battleCommandId) {
        UseSubset = true;
        break;
      }
      ++subset;
    }
    if (UseSubset) {
      for (int32_t skill : skills) {
        const int kind = view.Skill(skill).Kind;
        if (kind >= 4 && kind == 4 + subset) SubsetList.push_back(skill);
      }
      ItemCount = static_cast<int>(SubsetList.size());
    }
  }
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

int TQorSkillWindow::GetSkillIdAt(int index) {
  const std::vector<int32_t> list = UseSubset ? SubsetList : View().HeroSkills(HeroId);
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : 0;
}

// Cost for the current hero. Percentage costs round down at both steps: 15 percent of 250 is 37,
// halved to 18. A fixed cost of 7 is halved to 4.
int TQorSkillWindow::SkillCost(const TSkillInfo& skill) {
  TQorPartyView& view = View();
  const int maxSP = view.HeroStatus(HeroId).MaxSP;
  const bool halves = view.HeroHalvesSPCost(HeroId);
  if (skill.CostIsPercent) {
    const int cost = maxSP * skill.CostPercent / 100;
    return halves ? cost / 2 : cost;
  }
  // An odd fixed cost is halved upward.
  return halves ? (skill.SPCost + 1) / 2 : skill.SPCost;
}

void TQorSkillWindow::DrawItem(int x, int y, int index) {
  TQorPartyView& view = View();
  const int id = GetSkillIdAt(index);
  const TSkillInfo skill = view.Skill(id);
  const TTextColor colour = view.HeroCanUseSkill(HeroId, id) ? 0 : 3;
  DrawText(x, y, skill.Name, colour, false);
  DrawText(x + 120, y, Format("-%3d", SkillCost(skill)), colour, false);
}

// Moves the cursor to a skill by its id, searching the same list the window shows, so OpenList has
// to come first. An id that is not listed leaves the cursor where it is.
void TQorSkillWindow::SelectSkill(int skillId) {
  const std::vector<int32_t> list = UseSubset ? SubsetList : View().HeroSkills(HeroId);
  auto found = std::find(list.begin(), list.end(), skillId);
  if (found != list.end()) SetCursorIndex(static_cast<int>(found - list.begin()));
}

void TQorSkillWindow::UpdateHelp() {
  HelpWindow.SetText(CursorIndex < ItemCount ? View().Skill(GetSkillId()).Description
                                             : std::string());
}

void TQorSkillWindow::Update() {
  TQorWindow::Update();
  if (IsOpen()) UpdateHelp();
}

void TQorSkillWindow::Draw() {
  TQorWindow::Draw();
  HelpWindow.Draw();
  StatusPane.Draw();
  // Drawn last because the pane overlaps the top of the list: it ends at 136 + 32 = 168 while the
  // list begins at 160.
  if (Host().SceneNumber() == scBattle && View().BattleLayout() == 0) SPPane.Draw();
}

void TQorSkillWindow::Hide() {
  HelpWindow.Hide();
  StatusPane.Hide();
  SPPane.Hide();
  TQorWindow::Hide();
}
