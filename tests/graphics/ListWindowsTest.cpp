/*
 * Opens the item and skill lists over a fake host and a fake party view, and checks where they
 * sit, what they list and what their attached panes show. Scene, layout and screen size go into
 * the fakes before OpenList, since position and contents follow from them. Moving or setting the
 * cursor changes the help text at the next Update.
 */
#include "graphics/GameWindows.h"

#include "support/FakePartyView.h"
#include "support/FakeWindowHost.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace {

class ListWindowsTest : public ::testing::Test {
protected:
  TFakeWindowHost Host;
  TFakePartyView View;

  // Counts contents pixels of the tile indices of a text colour in a rectangle.
  int InkOfColour(const TQorWindow& window, TTextColor colour, const TPlatformRect& rect) {
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = rect.Left; x < rect.Right; ++x) {
        int index = window.ContentsSheet.GetScanLine(y)[x];
        // Each text colour owns two indices, for example 213 and 235 for colour 3. The pairs of
        // different colours below 22 do not overlap.
        count += index == 210 + colour || index == 232 + colour;
      }
    return count;
  }
};

TEST_F(ListWindowsTest, ItemListInTheMenu) {
  Host.Scene = scMenu;
  TQorItemWindow items;
  items.OpenList(0);
  // The list starts at row 32, below the help text, and its 208 rows reach the screen bottom at
  // 240.
  EXPECT_EQ(items.Y, 32);
  EXPECT_EQ(items.Height, 208);
  EXPECT_EQ(items.Columns, 2);
  EXPECT_EQ(items.ItemCount, 3);
  EXPECT_TRUE(items.CursorActive);
  EXPECT_EQ(items.HelpWindow.Text, "About\x01item\x01"
                                   "1");
  EXPECT_TRUE(items.IsValidItem(items.GetItemId()));
  // Item 2 cannot be used now: colour 3; the others colour 0.
  const TPlatformRect second = items.GetBufferItemRect(1);
  EXPECT_GT(InkOfColour(items, 3, second), 0);
  EXPECT_EQ(InkOfColour(items, 0, second), 0);
  EXPECT_GT(InkOfColour(items, 0, items.GetBufferItemRect(0)), 0);
  // In two columns, right moves from the first item to the second, and the help text follows.
  Host.Repeated = {ibRight};
  items.Update();
  EXPECT_EQ(items.GetItemId(), 2);
  EXPECT_EQ(items.HelpWindow.Text, "About\x01item\x01"
                                   "2");
  items.Hide();
  EXPECT_FALSE(items.HelpWindow.IsVisible());
}

TEST_F(ListWindowsTest, ItemAndSkillListsInBattle) {
  Host.Scene = scBattle;
  struct Case {
    int layout;
    bool small;
    // The bottom edge stays put when the size changes: 160 + 80 and 172 + 68 both give 240, 64 +
    // 80 and 76 + 68 both give 144.
    int y, height;
  } cases[] = {{0, false, 160, 80}, {2, false, 64, 80}, {1, true, 172, 68}, {2, true, 76, 68}};
  for (const Case& c : cases) {
    View.Layout = c.layout;
    Host.Small = c.small;
    TQorItemWindow items;
    items.OpenList(4);
    EXPECT_EQ(items.Y, c.y);
    EXPECT_EQ(items.Height, c.height);
    EXPECT_EQ(items.ItemCount, 1);
    EXPECT_EQ(items.GetItemId(), 7);
    TQorSkillWindow skills;
    skills.OpenList(4, 1);
    EXPECT_EQ(skills.Y, c.y);
    EXPECT_EQ(skills.ItemCount, 4);
    EXPECT_EQ(skills.SPPane.IsVisible(), c.layout == 0);
  }
  Host.Small = true;
  View.Layout = 0;
  TQorSkillWindow skills;
  skills.OpenList(4, 1);
  EXPECT_EQ(skills.SPPane.Y, 154);
  EXPECT_EQ(skills.SPPane.Height, 20);
}

TEST_F(ListWindowsTest, SkillSubsetsFollowTheCommandsOfKindTwo) {
  Host.Scene = scBattle;
  TQorSkillWindow skills;
  skills.OpenList(1, 3); // the second subset command: kind 5
  EXPECT_TRUE(skills.UseSubset);
  EXPECT_EQ(skills.SubsetList, (std::vector<int32_t>{12, 13}));
  EXPECT_EQ(skills.ItemCount, 2);
  EXPECT_EQ(skills.GetSkillIdAt(1), 13);
  // An index past the end answers 0 instead of failing.
  EXPECT_EQ(skills.GetSkillIdAt(2), 0);
  // Opening again replaces the earlier subset, and a command without a subset switches back to the
  // full list.
  skills.OpenList(1, 2); // the first: kind 4
  EXPECT_EQ(skills.SubsetList, (std::vector<int32_t>{11}));
  skills.OpenList(1, 4); // not a subset command
  EXPECT_FALSE(skills.UseSubset);
  EXPECT_EQ(skills.ItemCount, 4);
  skills.SelectSkill(13);
  EXPECT_EQ(skills.CursorIndex, 3);
  skills.Update();
  EXPECT_EQ(skills.HelpWindow.Text, "Blows\x01"
                                    "all");
  // An unknown skill leaves the cursor where it was.
  skills.SelectSkill(99);
  EXPECT_EQ(skills.CursorIndex, 3);
}

TEST_F(ListWindowsTest, HalvedSkillCosts) {
  Host.Scene = scMenu;
  TQorSkillWindow skills;
  skills.OpenList(1, 0);
  // These are copies of the skill data. The halving is looked up at each SkillCost call, so it can
  // be switched on after opening.
  const TSkillInfo fixed = View.Skill(10), percent = View.Skill(11);
  EXPECT_EQ(skills.SkillCost(fixed), 5);
  EXPECT_EQ(skills.SkillCost(percent), 15);
  View.Halves = true;
  // A fixed cost rounds up when halved, 5 to 3, while the percentage cost goes from 15 to 7.
  EXPECT_EQ(skills.SkillCost(fixed), 3);
  EXPECT_EQ(skills.SkillCost(percent), 7);
}

TEST_F(ListWindowsTest, SkillWindowInTheMenuGolden) {
  Host.Scene = scMenu;
  // Added before OpenList so that the list contains it.
  View.Skills.push_back(2); // the unusable one
  View.SkillInfo[2] = {"Doom", "Unusable", false, 0, 99, 0};
  TQorSkillWindow skills;
  skills.OpenList(1, 0);
  EXPECT_EQ(skills.StatusPane.Y, 32);
  // The status pane takes the rows from 32, which pushes the list down to 64.
  EXPECT_EQ(skills.Y, 64);
  skills.Update();
  Host.Screen().Clear();
  skills.Draw();
  EXPECT_TRUE(MatchesGoldenBoard("SkillWindow.png", Host.Screen()));
}

} // namespace
