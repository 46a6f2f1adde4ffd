/*
 * Drives plain, list, help and gold windows through a fake host and checks their state and the
 * pixels they leave. The host stands for the outside world: tests put buttons, scene and gold into
 * it, and windows draw onto its screen. One Update counts as one frame, so animations, scrolling
 * and blinking are checked by counting updates. The screen is shared between draws, so pixel
 * checks fill it with a known ground first.
 */
#include "graphics/GameWindows.h"

#include "support/FakeWindowHost.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace {

// A list whose item i reads "Item i".
class TListWindow : public TQorWindow {
public:
  void DrawItem(int x, int y, int index) override {
    DrawText(x, y, "Item" + std::to_string(index), 0, false);
    Drawn.push_back(index);
  }
  // Grows with each drawn item and is not cleared here, so back() is the item drawn last.
  std::vector<int> Drawn;
};

constexpr uint32_t Magenta = 0xFF00FF;

class GameWindowsTest : public ::testing::Test {
protected:
  TFakeWindowHost Host;

  void Repeat(std::initializer_list<TInputButton> buttons) { Host.Repeated = buttons; }
  // The buttons last for exactly one update. They are cleared afterwards so that later plain
  // updates do not move the cursor again.
  void UpdateWith(TQorWindow& window, std::initializer_list<TInputButton> buttons) {
    Repeat(buttons);
    window.Update();
    Repeat({});
  }
  // Rows of the screen column that the window changed from the magenta ground.
  int DrawnHeight(TQorWindow& window) {
    Host.Screen().FillRect({0, 0, 320, 240}, Magenta);
    // The ground is read back from the screen, because its pixels are 16 bits wide and cannot be
    // compared with the 24-bit Magenta.
    uint16_t ground = Host.Screen().GetScanLine(0)[0];
    window.Draw();
    int rows = 0;
    // Samples one column 20 pixels inside the left edge, so the window must be wider than that.
    // Each differing row adds 1.
    for (int y = 0; y < 240; ++y) rows += Host.Screen().GetScanLine(y)[window.X + 20] != ground;
    return rows;
  }
  // Opens without the animation, so the first update after this already takes cursor input.
  void OpenList(TListWindow& window, int items, int columns, int height) {
    window.Columns = columns;
    window.Open(0, 0, 160, height, false);
    window.ItemCount = items;
    window.Refresh();
    window.SetCursorActive(true);
  }
};

// The expected heights equal twice the rounded-up half height times (step - 1) / 7. For height 80
// at step 2, 40 / 7 rounds up to 6 and gives 12 rows. Step 1 shows nothing and step 8 the whole
// window.
TEST_F(GameWindowsTest, OpeningAndClosingHeightsFrameByFrame) {
  TQorWindow window;
  window.Open(10, 20, 120, 80, true);
  std::vector<int> heights;
  for (int step = 1; step <= 8; ++step) {
    EXPECT_EQ(window.OpenStep, step);
    heights.push_back(DrawnHeight(window));
    window.Update();
  }
  EXPECT_EQ(heights, (std::vector<int>{0, 12, 24, 36, 46, 58, 70, 80}));
  EXPECT_TRUE(window.IsOpen());
  window.Close();
  heights.clear();
  // Closing starts one stage below full height, so seven draws mirror the opening, and the seventh
  // update hides the window.
  for (int update = 1; update <= 7; ++update) {
    heights.push_back(DrawnHeight(window));
    window.Update();
  }
  EXPECT_EQ(heights, (std::vector<int>{70, 58, 46, 36, 24, 12, 0}));
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(GameWindowsTest, AnimationGolden) {
  TVistrelBoard strip;
  // Fifteen cells: eight opening stages and seven closing ones. Each cell is 44 pixels square,
  // which leaves a margin of 2 around the 40-pixel window.
  strip.SetSize(15 * 44, 44);
  TQorWindow window;
  window.Open(0, 0, 40, 40, true);
  for (int frame = 0; frame < 15; ++frame) {
    if (frame == 8) window.Close();
    Host.Screen().FillRect({0, 0, 320, 240}, Magenta);
    window.X = 2;
    window.Y = 2;
    window.Draw();
    strip.DrawBoard(frame * 44, 0, Host.Screen(), {0, 0, 44, 44});
    window.Update();
  }
  EXPECT_TRUE(MatchesGoldenBoard("WindowAnimation.png", strip));
}

TEST_F(GameWindowsTest, CloseAndReopenWithinOneFrameShowsNoChange) {
  TQorWindow window;
  window.Open(0, 0, 100, 48, false);
  window.Update();
  int before = DrawnHeight(window);
  // No update runs between Close and Open, so the close has not advanced and the reopening cancels
  // it.
  window.Close();
  window.Open(0, 0, 100, 48, false);
  window.Update();
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(DrawnHeight(window), before);
  // A close that an update has advanced plays to its end, then the window carries on opening.
  window.Close();
  window.Update();
  window.Open(0, 0, 100, 48, false);
  EXPECT_EQ(window.CloseStep, 2);
  // With the update before the reopening these make seven, the number a close takes to end.
  for (int i = 0; i < 6; ++i) window.Update();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_TRUE(window.IsOpen());
}

// A list that fits its rows wraps at both ends. A longer one stops there and scrolls instead.
TEST_F(GameWindowsTest, OneColumnListsWrapOrStopAndScroll) {
  TListWindow small;
  OpenList(small, 3, 1, 80);
  ASSERT_EQ(small.VisibleRows, 4);
  UpdateWith(small, {ibUp});
  EXPECT_EQ(small.CursorIndex, 2);
  UpdateWith(small, {ibDown});
  EXPECT_EQ(small.CursorIndex, 0);
  EXPECT_EQ(Host.Sounds, (std::vector<TSystemSoundKind>{sskCursor, sskCursor}));

  TListWindow list;
  OpenList(list, 10, 1, 80);
  // Ten items do not fit in four rows, so moving up from the first item stays there.
  UpdateWith(list, {ibUp});
  EXPECT_EQ(list.CursorIndex, 0);
  // The fourth move leaves the visible rows 0 to 3, so the top row becomes 1. The offset then
  // shrinks by 4 per update: -12, -8, -4, 0.
  for (int i = 0; i < 4; ++i) UpdateWith(list, {ibDown});
  EXPECT_EQ(list.CursorIndex, 4);
  EXPECT_EQ(list.TopRow, 1);
  EXPECT_EQ(list.ScrollOffset, -12);
  EXPECT_EQ(list.Drawn.back(), 4);
  std::vector<int> offsets;
  for (int i = 0; i < 3; ++i) {
    list.Update();
    offsets.push_back(list.ScrollOffset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{-8, -4, 0}));
  // Twenty moves are more than the list has left. The updates between them let each scroll finish.
  // The top row ends at 10 - 4 = 6.
  for (int i = 0; i < 20; ++i) {
    UpdateWith(list, {ibDown});
    for (int j = 0; j < 4; ++j) list.Update();
  }
  EXPECT_EQ(list.CursorIndex, 9);
  EXPECT_EQ(list.TopRow, 6);
}

TEST_F(GameWindowsTest, ScrolledListGolden) {
  TListWindow list;
  OpenList(list, 10, 1, 80);
  for (int i = 0; i < 4; ++i) UpdateWith(list, {ibDown});
  // Room for three pictures of the 80-row window one below another. Changing Y before each Draw
  // picks the band.
  Host.Screen().SetSize(160, 3 * 80);
  list.Update(); // half way
  list.Draw();
  list.Y = 80;
  list.Update();
  list.Update(); // still
  list.Draw();
  // Four moves lead from item 4 back to item 0, and the fifth stops at the top.
  for (int i = 0; i < 5; ++i) UpdateWith(list, {ibUp});
  list.Y = 160;
  for (int i = 0; i < 25; ++i) list.Update(); // arrows off at 20..39
  list.Draw();
  EXPECT_EQ(list.TopRow, 0);
  EXPECT_TRUE(MatchesGoldenBoard("WindowScrolling.png", Host.Screen()));
}

// Five items in two columns form the rows 0 1, 2 3 and 4. Down from 3 would reach the missing item
// 5 and so does nothing, while right from 3 runs on to item 4 in the next row.
TEST_F(GameWindowsTest, GridMovement) {
  struct Case {
    int from;
    TInputButton button;
    int to;
  } cases[] = {{2, ibDown, 4}, {3, ibDown, 3}, {4, ibRight, 4}, {4, ibUp, 2},
               {1, ibUp, 1},   {0, ibLeft, 0}, {1, ibLeft, 0},  {3, ibRight, 4}};
  for (const Case& c : cases) {
    TListWindow grid;
    OpenList(grid, 5, 2, 80);
    grid.SetCursorIndex(c.from);
    UpdateWith(grid, {c.button});
    EXPECT_EQ(grid.CursorIndex, c.to) << c.from << " " << int(c.button);
  }
}

TEST_F(GameWindowsTest, NoItemsKeepTheCursorAtZero) {
  for (int columns : {1, 2}) {
    TListWindow empty;
    OpenList(empty, 0, columns, 80);
    for (TInputButton button : {ibDown, ibUp, ibLeft, ibRight}) {
      UpdateWith(empty, {button});
      EXPECT_EQ(empty.CursorIndex, 0);
    }
    // An index past the end is pulled back to 0 when there are no items.
    empty.SetCursorIndex(5);
    EXPECT_EQ(empty.CursorIndex, 0);
    empty.Draw();
  }
  // Too low for a row, or a column count of 0: no division by zero.
  TListWindow flat;
  flat.Columns = 0;
  flat.Open(0, 0, 50, 10, false);
  flat.SetCursorActive(true);
  UpdateWith(flat, {ibDown});
  flat.Compose();
  flat.Draw();
  EXPECT_EQ(flat.CursorIndex, 0);
}

TEST_F(GameWindowsTest, ScrollArrowsOnlyForHiddenRowsAndBlink) {
  // Looks for arrow colours in a box 16 wide and 8 high, centred on the window. Row 0 holds the
  // upper arrow and row 72 the lower one of an 80-row window.
  auto arrowShown = [&](TQorWindow& window, int y) {
    Host.Screen().FillRect({0, 0, 320, 240}, Magenta);
    window.Draw();
    TVistrelBoard plain = Host.Screen();
    Host.Screen().FillRect({0, 0, 320, 240}, Magenta);
    window.Draw();
    // The arrow's pixels are System indices 110 and 111.
    int count = 0;
    for (int x = window.X + window.Width / 2 - 8; x < window.X + window.Width / 2 + 8; ++x)
      for (int row = y; row < y + 8; ++row) {
        uint16_t pixel = Host.Screen().GetScanLine(row)[x];
        const auto& lookup = Host.Test.Graphic.SystemSheet.LookupPalette;
        count += pixel == lookup[110] || pixel == lookup[111];
      }
    return count > 0;
  };
  TListWindow list;
  OpenList(list, 10, 1, 80);
  EXPECT_FALSE(arrowShown(list, 0));
  EXPECT_TRUE(arrowShown(list, 72));
  // The arrow is visible for updates 0 to 19, hidden for 20 to 39 and back at 40.
  for (int i = 0; i < 19; ++i) list.Update();
  EXPECT_TRUE(arrowShown(list, 72));
  list.Update();
  EXPECT_FALSE(arrowShown(list, 72));
  for (int i = 0; i < 20; ++i) list.Update();
  EXPECT_TRUE(arrowShown(list, 72));
  // Row 6 is the last possible top row, so rows are hidden above but none below.
  list.SetTopRow(6);
  EXPECT_TRUE(arrowShown(list, 0));
  EXPECT_FALSE(arrowShown(list, 72));

  TListWindow few;
  OpenList(few, 4, 1, 80);
  EXPECT_FALSE(arrowShown(few, 0));
  EXPECT_FALSE(arrowShown(few, 72));
}

// A translucent window keeps its background on a separate sheet, which leaves index 0 inside the
// window sheet. In the menu the background goes into the window sheet even with the setting on.
TEST_F(GameWindowsTest, TranslucentWindowsDrawTheBackgroundAtOpacity) {
  Host.Translucent = true;
  TQorWindow window;
  window.Open(0, 0, 64, 48, false);
  EXPECT_EQ(window.BackgroundSheet.Opacity, 160);
  EXPECT_EQ(window.WindowSheet.GetScanLine(20)[20], 0);
  EXPECT_NE(window.BackgroundSheet.GetScanLine(20)[20], 0);
  Host.Scene = scMenu;
  window.Open(0, 0, 64, 48, false);
  EXPECT_NE(window.WindowSheet.GetScanLine(20)[20], 0);
  Host.Scene = scBattle;
  // The small battle layout has its own tighter row measures.
  Host.Small = true;
  window.Open(0, 0, 64, 48, false);
  EXPECT_EQ(window.RowHeight, 15);
  EXPECT_EQ(window.InsetY, 3);
  EXPECT_EQ(window.ItemHeight, 14);
}

// A plain space turns into the byte 1. The 0x20 after 0x82 is the second half of a two-byte
// character and must stay.
TEST_F(GameWindowsTest, HelpTextSpacesBecomeHalfSpaces) {
  TQorHelpWindow help;
  help.Open(0, 0, 320, 32, false);
  help.SetText("ab cd\x82\x20");
  // The literal is split because a hex escape takes in all hex digits that follow, and c and d are
  // such digits.
  EXPECT_EQ(help.Text, "ab\x01"
                       "cd\x82\x20");
  TQorWindow reference;
  reference.Open(0, 0, 320, 32, false);
  reference.Refresh();
  reference.DrawText(8, 8,
                     "ab\x01"
                     "cd\x82\x20",
                     0, true);
  // Compares every pixel of the sheets, so both windows need the same size of 320 by 32.
  EXPECT_TRUE(std::equal(help.WindowSheet.Pixels(), help.WindowSheet.Pixels() + 320 * 32,
                         reference.WindowSheet.Pixels()));
  help.Hide();
  EXPECT_EQ(help.Text, "");
  EXPECT_FALSE(help.IsVisible());
}

TEST_F(GameWindowsTest, GoldWindowShowsTheFigureOnceOpen) {
  Host.Gold = 1234;
  TQorGoldWindow gold;
  gold.OpenAndRefresh(0, 0, 88, 32, true);
  // Counts drawn pixels in the part of the contents where the figure stands.
  auto inked = [&] {
    int count = 0;
    for (int x = 20; x < 80; ++x)
      for (int y = 10; y < 22; ++y) count += gold.ContentsSheet.GetScanLine(y)[x] != 0;
    return count;
  };
  EXPECT_EQ(inked(), 0);
  // Seven updates take the opening from step 1 to step 8.
  for (int i = 0; i < 7; ++i) gold.Update();
  EXPECT_TRUE(gold.IsOpen());
  EXPECT_GT(inked(), 0);
  gold.Close();
  for (int i = 0; i < 7; ++i) gold.Update();
  EXPECT_FALSE(gold.IsVisible());
}

} // namespace
