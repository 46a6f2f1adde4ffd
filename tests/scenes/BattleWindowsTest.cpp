#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Player.h"
#include "data/QD_Status.h"
#include "scenes/BattleSceneSupport.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int SlimeAndBatTroop = 2;
constexpr int32_t Venom = 2, Sleep = 3; // conditions the tests add to the fixture's
constexpr int32_t AttackCommand = 1, GuardCommand = 2, RunCommand = 3;
constexpr int StatMaxHP = 0, StatMaxSP = 1;

using TPicture = std::vector<uint16_t>;

// Which pixel columns of a rectangle of two pictures differ: the first and the last, -1 none.
struct TColumns {
  int First = -1, Last = -1;
};

// The battle fixture (Ann and Bo, a slime and a bat) with the battle scene current and the
// troop and the heroes placed; the grassland backdrop under every window drawn.
class BattleWindowsTest : public TBattleSceneBase {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("battle");
    InstallBattle(SlimeAndBatTroop);
    BattleSetup.BackdropName = "Grassland";
    AddConditions();
    AddCommands();
    UseLayout(blPartyCommand, false, false);
  }
  // The battle settings, and the window host answering from them as the game's own host does.
  void UseLayout(int32_t layout, bool small, bool translucent) {
    TQorBattle& settings = *DBBattle;
    settings.Layout = layout;
    settings.SmallWindows = small ? 1 : 0;
    settings.TranslucentWindows = translucent ? 1 : 0;
    TGameWindowHost game;
    Host->Small = game.SmallBattleWindows();
    Host->Translucent = game.TranslucentWindows();
    Scene->Reset();
    Scene->LoadBackdrop();
    QorgMonster->SetupBattle(SlimeAndBatTroop);
    QorgPlayer->SetupBattle();
    Hero(0).HP = 37;
    Hero(0).SP = 5;
    Hero(0).Gauge = FullGauge / 2;
    Hero(1).HP = 3;
    Hero(1).SP = 18;
    Hero(1).Gauge = FullGauge;
    Hero(1).AddCondition(Venom);
  }
  // The status window as the gauge phase has it: opened, slid to the left edge in layouts 1
  // and 2.
  TQorBattleStatusWindow& OpenStatus() {
    TQorBattleStatusWindow& window = Scene->BattleStatusWindow;
    window.OpenStatus();
    if (DBBattle->Layout != blGaugesOnly) window.X = 0;
    return window;
  }
  // The backdrop and one window on a cleared screen.
  TPicture Paint(TQorWindow& window) {
    Screen().Clear();
    Screen().Draw(0, 0, Scene->BackdropSheet, Scene->BackdropSheet.GetBoundsRect());
    window.Draw();
    return Picture();
  }
  TPicture Picture() {
    const TVistrelBoard& board = Screen();
    return TPicture(board.GetBits(), board.GetBits() + board.Width() * board.Height());
  }
  static TColumns DifferingColumns(const TPicture& a, const TPicture& b, int left, int top,
                                   int right, int bottom) {
    TColumns found;
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
        if (a[at] == b[at]) continue;
        if (found.First < 0) found.First = x;
        found.Last = x;
        break;
      }
    return found;
  }

private:
  static void AddConditions() {
    TQorStatusItem& venom = *DBStatus->Append();
    venom.Name = "Venom";
    venom.Color = 2;
    venom.Priority = 25; // within 10 of sleep's, so the two are held together
    TQorStatusItem& sleep = *DBStatus->Append();
    sleep.Name = "Sleep";
    sleep.Color = 6;
    sleep.Priority = 30;
  }
  // Ann: Attack, Guard, Run; then the row change.
  static void AddCommands() {
    TQorBattleCMD& commands = DBBattle->Commands;
    TQorBattleCMDItem& guard = *commands.Append();
    guard.Name = "Guard";
    guard.Kind = bkDefend;
    TQorBattleCMDItem& run = *commands.Append();
    run.Name = "Run";
    run.Kind = bkEscape;
    DBPlayer->GetByID(1)->BattleCommands.Fill(
        {AttackCommand, GuardCommand, RunCommand, -1, -1, -1, -1});
  }
};

} // namespace

TEST_F(BattleWindowsTest, TheStatusWindowDrawsItsRowsAndGaugesByLayoutWindowSizeAndGaugeOption) {
  struct Case {
    const char* Golden;
    int32_t Layout;
    bool Small, Translucent;
  } cases[] = {
      {"BattleStatusGaugesOnly.png", blGaugesOnly, false, false},
      {"BattleStatusGaugesOnlySmall.png", blGaugesOnly, true, false},
      // layout 0 never has translucent windows: the option changes nothing there
      {"BattleStatusGaugesOnly.png", blGaugesOnly, false, true},
      {"BattleStatusRows.png", blPartyCommand, false, false},
      {"BattleStatusRowsSmall.png", blPartyCommand, true, false},
      {"BattleStatusRowsTranslucent.png", blPartyCommand, false, true},
      {"BattleStatusRowsSmallTranslucent.png", blPartyCommand, true, true},
      {"BattleStatusFaces.png", blFaces, false, false},
      {"BattleStatusFacesSmall.png", blFaces, true, false},
  };
  for (const Case& c : cases) {
    UseLayout(c.Layout, c.Small, c.Translucent);
    TQorBattleStatusWindow& window = OpenStatus();
    EXPECT_EQ(window.ItemCount, 2) << c.Golden;
    EXPECT_EQ(window.VisibleRows, 2) << c.Golden;
    // The player picks Bo: the cursor on his row and the marker above him.
    window.SetCursorActive(true);
    window.SetCursorIndex(1);
    Paint(window);
    EXPECT_TRUE(MatchesGoldenBoard(c.Golden, Screen())) << c.Golden;
  }
}

TEST_F(BattleWindowsTest, HPAndConditionsShowOnlyAtTheNextEighthFrameOutsideTheFacesLayout) {
  struct Case {
    int32_t Layout;
    int FramesUntilSeen;
  } cases[] = {
      // the window's counter is at 1: its rows are drawn again when it reaches 8
      {blGaugesOnly, 7},
      {blPartyCommand, 7},
      {blFaces, 0},
  };
  for (const Case& c : cases) {
    UseLayout(c.Layout, false, false);
    TQorBattleStatusWindow& window = OpenStatus();
    window.TQorWindow::Update();
    const TPicture before = Paint(window);
    Hero(0).HP = 12;
    Hero(0).AddCondition(Sleep);
    int frames = 0;
    while (Paint(window) == before && frames < 20) {
      window.TQorWindow::Update();
      ++frames;
    }
    EXPECT_EQ(frames, c.FramesUntilSeen) << "layout " << c.Layout;
    // What shows then is what a window opened now shows.
    const TPicture seen = Paint(window);
    window.Hide();
    EXPECT_TRUE(Paint(OpenStatus()) == seen) << "layout " << c.Layout;
  }
}

TEST_F(BattleWindowsTest, AHeroWhoJoinsGetsHisRowAtTheNextRedraw) {
  QorgPartyInfo->RemoveMember(2);
  TQorBattleStatusWindow& window = OpenStatus();
  ASSERT_EQ(window.ItemCount, 1);
  QorgPartyInfo->AddMember(2);
  Hero(1).HP = 3;
  Hero(1).SP = 18;
  Hero(1).Gauge = FullGauge;
  for (int frame = 1; frame < 8; ++frame) window.TQorWindow::Update();
  Paint(window);
  EXPECT_EQ(window.ItemCount, 1) << "not before the eighth frame";
  window.TQorWindow::Update();
  const TPicture grown = Paint(window);
  EXPECT_EQ(window.ItemCount, 2);
  EXPECT_EQ(window.VisibleRows, 2);
  window.Hide();
  EXPECT_TRUE(Paint(OpenStatus()) == grown);
}

TEST_F(BattleWindowsTest, TheFacesLayoutEndsEveryHPAndSPNumberAtTheSamePlace) {
  // A maximum of 1 keeps both bars full whatever the figures, so only the digits differ.
  SetHeroStat(1, StatMaxHP, 1);
  SetHeroStat(1, StatMaxSP, 1);
  UseLayout(blFaces, false, false);
  TQorBattleStatusWindow& window = OpenStatus();
  const int hpY = window.Y + window.TextTop + window.TextRowHeight;
  const int spY = hpY + window.TextRowHeight;
  struct Case {
    bool SP;
    int32_t Value, Other; // the same number of digits, every digit different
    int Digits, Offset;
  } cases[] = {
      {false, 7, 8, 1, 64},       {false, 42, 53, 2, 56},    {false, 420, 531, 3, 48},
      {false, 4200, 5311, 4, 40}, {true, 7, 8, 1, 64},       {true, 42, 53, 2, 56},
      {true, 420, 531, 3, 48},    {true, 4200, 5311, 4, 48}, // SP has no place for a fourth digit
  };
  for (const Case& c : cases) {
    int32_t& figure = c.SP ? Hero(0).SP : Hero(0).HP;
    figure = c.Value;
    const TPicture first = Paint(window);
    figure = c.Other;
    const TPicture second = Paint(window);
    const int y = c.SP ? spY : hpY;
    const TColumns columns = DifferingColumns(first, second, 0, y, 80, y + 16);
    const std::string label = (c.SP ? "SP " : "HP ") + std::to_string(c.Value);
    EXPECT_GE(columns.First, c.Offset) << label;
    EXPECT_LT(columns.First, c.Offset + 8) << label;
    EXPECT_GE(columns.Last, c.Offset + 8 * (c.Digits - 1)) << label;
    EXPECT_LT(columns.Last, c.Offset + 8 * c.Digits) << label;
    // Nothing but the figure's own row changed.
    EXPECT_EQ(DifferingColumns(first, second, 0, 0, 320, y).First, -1) << label;
    EXPECT_EQ(DifferingColumns(first, second, 0, y + 16, 320, 240).First, -1) << label;
    figure = 1;
  }
}

TEST_F(BattleWindowsTest, AHeroWithoutSPHasAnEmptySPBar) {
  UseLayout(blFaces, false, false);
  TQorBattleStatusWindow& window = OpenStatus();
  Hero(0).SP = 7;
  SetHeroStat(1, StatMaxSP, 999); // 7 of 999 fills no pixel
  const TPicture emptyBar = Paint(window);
  SetHeroStat(1, StatMaxSP, 0);
  ASSERT_EQ(Hero(0).GetMaxSP(), 0);
  EXPECT_TRUE(Paint(window) == emptyBar);
}

TEST_F(BattleWindowsTest, TheMonsterListNamesTheLivingMonstersAndTheConditionLineTheTargets) {
  UseLayout(blGaugesOnly, false, false);
  QorgMonster->GetByIndex(1)->AddCondition(Venom);
  QorgMonster->GetByIndex(1)->AddCondition(Sleep);
  TQorBattleMonsterWindow& window = Scene->MonsterWindow;
  window.OpenList();
  window.SetCursorIndex(1);
  window.Update(); // the cursor frame comes back with its blink
  Paint(window);
  window.DrawConditions();
  EXPECT_TRUE(MatchesGoldenBoard("BattleMonsterList.png", Screen()));

  window.Hide();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_FALSE(window.ConditionWindow.IsVisible()) << "the condition line goes with the list";
}

TEST_F(BattleWindowsTest, TheEscapeCommandIsGreyWhereItCannotBeUsedAndTheRowChangeEndsTheList) {
  const auto commands = [this] {
    Scene->OpenCommandWindow(1, 244, 160);
    return Paint(Scene->HeroCommandWindow);
  };
  BattleSetup.CanEscape = false;
  const TPicture grey = commands();
  EXPECT_EQ(Scene->HeroCommandWindow.ItemCount, 4);
  EXPECT_TRUE(MatchesGoldenBoard("BattleCommandsEscapeRefused.png", Screen()));
  BattleSetup.CanEscape = true;
  const TPicture usable = commands();
  // Only the escape entry differs.
  const TPlatformRect run = Scene->HeroCommandWindow.GetItemRect(2);
  const int top = 160 + run.Top, bottom = 160 + run.Bottom;
  EXPECT_EQ(DifferingColumns(grey, usable, 0, 0, 320, top).First, -1);
  EXPECT_EQ(DifferingColumns(grey, usable, 0, bottom, 320, 240).First, -1);
  EXPECT_NE(DifferingColumns(grey, usable, 244, top, 320, bottom).First, -1);

  struct Case {
    bool CanEscape;
    int32_t Condition;
    bool Grey;
  } cases[] = {
      {true, bcNormal, false},
      {true, bcPartySurrounds, false},
      {true, bcPartySurrounded, true},
      {false, bcPartyFirst, true},
  };
  for (const Case& c : cases) {
    BattleSetup.CanEscape = c.CanEscape;
    BattleSetup.BattleCondition = c.Condition;
    EXPECT_TRUE(commands() == (c.Grey ? grey : usable))
        << "escape " << c.CanEscape << ", condition " << c.Condition;
  }
}

TEST_F(BattleWindowsTest, TheLineWindowShowsItsFirstLineOnly) {
  TQorBattleMessageWindow& window = Scene->BattleLineWindow;
  window.OpenLines();
  const TPicture empty = Paint(window);
  window.SetLine(0, "Slimes!");
  const TPicture first = Paint(window);
  EXPECT_TRUE(first != empty);
  EXPECT_TRUE(MatchesGoldenBoard("BattleLineWindow.png", Screen()));
  for (int line = 1; line < 4; ++line) window.SetLine(line, "Hidden below");
  EXPECT_TRUE(Paint(window) == first);
  window.OpenLines();
  EXPECT_TRUE(Paint(window) == empty) << "opening clears the lines";

  for (int line : {-1, 4}) EXPECT_THROW(window.SetLine(line, "x"), EInvalidOperation) << line;
}
