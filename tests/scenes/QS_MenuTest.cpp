#include "scenes/QS_Menu.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The menu fixture's commands: item, skill, equipment, save, status, row, order, wait mode, an
// unknown code 9, then quit.
enum TEntry { eItem, eSkill, eEquipment, eSave, eStatus, eRow, eOrder, eWait, eUnknown, eQuit };

class MenuSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    CopyGameFolder(FixtureGameFolder("menu"), Game);
    Reopen(Game.Path());
    QorgSystem->SystemGraphic->Screen = GameDisplay->Board();
    SetParty({1, 2, 3});
    QorgSystem->Scene = scMenu;
  }
  void SetParty(std::initializer_list<int32_t> heroes) {
    while (QorgPartyInfo->MemberCount > 0)
      QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(0));
    for (int32_t hero : heroes) QorgPartyInfo->AddMember(hero);
  }
  std::vector<int32_t> Party() {
    std::vector<int32_t> ids;
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
      ids.push_back(QorgPartyInfo->GetMemberId(i));
    return ids;
  }
  TQorgPlayerItem& Hero(int32_t id) { return *QorgPlayer->GetByID(id); }
  // Starts the scene (its fade in runs inside the first update).
  void Open() {
    Frame(Menu);
    ASSERT_TRUE(Menu.Started);
  }
  // A key press and the frame that sees it.
  void Press(int virtualKey) {
    PressKey(Menu, virtualKey);
    Frame(Menu);
  }
  // Steps the cursor of a window down or up until it stands on the entry.
  void MoveTo(TQorWindow& window, int entry) {
    for (int i = 0; i < 40 && window.CursorIndex != entry; ++i) {
      Press(window.CursorIndex < entry ? VK_DOWN : VK_UP);
      while (window.ScrollOffset != 0) Frame(Menu);
    }
    ASSERT_EQ(window.CursorIndex, entry);
  }
  void Choose(TQorWindow& window, int entry) {
    MoveTo(window, entry);
    Host->Sounds.clear();
    Press(VK_RETURN);
  }
  // A command that needs a hero, on the party member at that place.
  void ChooseForHero(int entry, int member) {
    Choose(Menu.CommandWindow, entry);
    ASSERT_TRUE(Menu.PartyWindow.CursorActive);
    Choose(Menu.PartyWindow, member);
  }
  TQorMenuScene Menu;
};

} // namespace

TEST(FormatNumberTest, PrintfFormatsWithALonePercentAtTheEnd) {
  struct TCase {
    const char* Format;
    int32_t Value;
    const char* Expected;
  } cases[] = {
      {"%3d", 7, "  7"},   {"/%4d", 120, "/ 120"}, {"%3d%", 100, "100"}, {"%2d%", 5, " 5"},
      {"%2d%%", 5, " 5%"}, {"%d%%%", 9, "9%"},     {": %2d", 3, ":  3"}, {"%7d", -1, "     -1"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatNumber(c.Format, c.Value), c.Expected) << c.Format;
}

TEST_F(MenuSceneTest, TheCommandListGoldAndParty) {
  Host->Gold = 1234;
  SaveFileSetup.FromMenu = true; // coming back from a save
  Open();
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_FALSE(SaveFileSetup.FromMenu);
  EXPECT_EQ(Screen().Brightness, 100);
  const TQorWindow& commands = Menu.CommandWindow;
  EXPECT_EQ(commands.Height, 16 * 9 + 32);
  EXPECT_EQ(commands.ItemCount, 10) << "nine codes and quit";
  EXPECT_EQ(commands.CursorIndex, 0);
  EXPECT_TRUE(commands.CursorActive);
  EXPECT_EQ(Menu.MenuGoldWindow.Y, 208);
  EXPECT_EQ(Menu.PartyWindow.ItemCount, 3);
  EXPECT_EQ(Menu.PartyWindow.RowHeight, 58);
  Hero(2).Row = brBack; // its face stands further right
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuCommands.png", Screen()));
}

TEST_F(MenuSceneTest, GreyedCommandsAndTheHeroesTheyNeed) {
  // The greyed entries of a one-hero party without saving: order and save; the wait mode never.
  SetParty({2});
  QorgSystem->SaveAllowed = 0;
  Open();
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuCommandsGreyed.png", Screen()));

  struct TCase {
    int Entry;
    TSystemSoundKind Sound;
  } cases[] = {{eSave, sskBuzzer}, {eOrder, sskBuzzer}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    Choose(Menu.CommandWindow, c.Entry);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{c.Sound});
    EXPECT_EQ(Menu.MenuState, msCommands);
    EXPECT_EQ(QorgSystem->Scene, scMenu);
  }
  Choose(Menu.CommandWindow, eUnknown);
  EXPECT_TRUE(Host->Sounds.empty()) << "an unknown code does nothing";
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);

  SetParty({});
  Choose(Menu.CommandWindow, eStatus);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);
}

TEST_F(MenuSceneTest, CancelReturnsToTheFieldAndTheNextOpeningStartsAgain) {
  Open();
  MoveTo(Menu.CommandWindow, eRow);
  PressKey(Menu, VK_ESCAPE);
  EXPECT_FALSE(Frame(Menu));
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Menu.Started);
  EXPECT_FALSE(Menu.CommandWindow.IsVisible());
  EXPECT_EQ(Screen().Brightness, 0);

  QorgSystem->Scene = scMenu;
  Open();
  EXPECT_EQ(Menu.CommandWindow.CursorIndex, 0);
}

TEST_F(MenuSceneTest, SaveOpensTheSaveSceneForTheMenu) {
  Open();
  Choose(Menu.CommandWindow, eSave);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_TRUE(SaveFileSetup.SaveMode);
  EXPECT_TRUE(SaveFileSetup.FromMenu);
  EXPECT_FALSE(Menu.Started);
}

TEST_F(MenuSceneTest, TheWaitModeEntryShowsTheOtherWordAtOnce) {
  QorgSystem->WaitMode = 0;
  Open();
  Choose(Menu.CommandWindow, eWait);
  EXPECT_EQ(QorgSystem->WaitMode, 1);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuWaitOn.png", Screen()));
  Press(VK_RETURN);
  EXPECT_EQ(QorgSystem->WaitMode, 0);
}

TEST_F(MenuSceneTest, TheRowCommandKeepsOneHeroInFront) {
  struct TCase {
    std::vector<int32_t> Rows; // of heroes 1, 2, 3 before
    int Member;
    std::vector<int32_t> After;
  } cases[] = {
      {{0, 0, 0}, 1, {0, 1, 0}}, {{0, 1, 1}, 0, {0, 1, 1}}, // the last hero in front stays there
      {{0, 1, 1}, 2, {0, 1, 0}}, // with one in front, any choice moves to the front
      {{0, 0, 1}, 2, {0, 0, 0}}, {{0, 0, 1}, 0, {1, 0, 1}},
  };
  Open();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Member);
    for (int32_t id = 1; id <= 3; ++id) Hero(id).Row = Hero(id).RequestedRow = c.Rows[id - 1];
    ChooseForHero(eRow, c.Member);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
    for (int32_t id = 1; id <= 3; ++id) {
      EXPECT_EQ(Hero(id).Row, c.After[id - 1]) << id;
      EXPECT_EQ(Hero(id).RequestedRow, c.After[id - 1]) << id;
    }
    EXPECT_TRUE(Menu.CommandWindow.CursorActive);
    EXPECT_FALSE(Menu.PartyWindow.CursorVisible);
  }
  // A cancel in the hero choice only gives the command list back.
  Choose(Menu.CommandWindow, eRow);
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);
  EXPECT_EQ(QorgSystem->Scene, scMenu);
}

TEST_F(MenuSceneTest, TheStatusScreenStepsThroughTheParty) {
  Hero(3).Row = brBack;
  Open();
  ChooseForHero(eStatus, 2);
  EXPECT_EQ(Menu.MenuState, msStatus);
  EXPECT_EQ(Menu.StatusWindow.HeroId, 3);
  EXPECT_EQ(Menu.MenuGoldWindow.Width, 124);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuStatus.png", Screen()));

  struct TCase {
    int Key;
    int32_t Hero;
  } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_LEFT, 3}};
  for (const TCase& step : steps) {
    Host->Sounds.clear();
    Press(step.Key);
    EXPECT_EQ(Menu.StatusWindow.HeroId, step.Hero);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCursor});
  }
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuStatus.png", Screen())) << "hero 3 again";

  Press(VK_ESCAPE);
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_FALSE(Menu.StatusWindow.IsVisible());
  EXPECT_EQ(Menu.MenuGoldWindow.Width, 88);
  EXPECT_EQ(Menu.PartyWindow.CursorIndex, 0);
}

TEST_F(MenuSceneTest, WithOneHeroLeftAndRightDoNothingAndTheTopLevelShowsDashes) {
  SetParty({1});
  Hero(1).GainLevels(Hero(1).GetMaxLevel(), false);
  ASSERT_EQ(Hero(1).GetLevel(), Hero(1).GetMaxLevel());
  Open();
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuTopLevel.png", Screen()));
  ChooseForHero(eStatus, 0);
  Host->Sounds.clear();
  Press(VK_RIGHT);
  Press(VK_LEFT);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Menu.StatusWindow.HeroId, 1);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuStatusTopLevel.png", Screen()));
}

TEST_F(MenuSceneTest, TheOrderScreenPicksConfirmsAndRedoes) {
  Open();
  Choose(Menu.CommandWindow, eOrder);
  ASSERT_EQ(Menu.MenuState, msOrder);
  TQorSortWindow& sort = Menu.SortWindow;
  // Picks 3 and 1; a cancel puts back only the last.
  Choose(sort, 2);
  Choose(sort, 0);
  EXPECT_EQ(sort.PickCount, 2);
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "hero 1 already picked";
  Press(VK_ESCAPE);
  EXPECT_EQ(sort.PickCount, 1);
  EXPECT_EQ(sort.OldOrder, (std::array<int32_t, 4>{1, 2, 0, 0}));
  EXPECT_EQ(sort.NewOrder, (std::array<int32_t, 4>{3, 0, 0, 0}));
  Choose(sort, 0);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuOrderPicking.png", Screen()));
  Choose(sort, 1);
  ASSERT_TRUE(sort.ConfirmWindow.CursorActive);
  EXPECT_FALSE(sort.CursorVisible);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuOrderConfirm.png", Screen()));

  // Redo starts the picks again; then 3, 1, 2 confirmed.
  Choose(sort.ConfirmWindow, 1);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(sort.PickCount, 0);
  EXPECT_FALSE(sort.ConfirmWindow.IsVisible());
  EXPECT_EQ(Party(), (std::vector<int32_t>{1, 2, 3}));
  for (int p : {2, 0, 1}) Choose(sort, p);
  Choose(sort.ConfirmWindow, 0);
  EXPECT_EQ(Party(), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_EQ(QorgParty->SpriteName, Hero(3).GetSpriteName());
  EXPECT_EQ(QorgParty->SpriteIndex, Hero(3).GetSpriteIndex());

  // A cancel before any pick leaves without a change or a sound.
  Choose(Menu.CommandWindow, eOrder);
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_EQ(Party(), (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(MenuSceneTest, TheQuitQuestion) {
  Open();
  Choose(Menu.CommandWindow, eQuit);
  ASSERT_EQ(Menu.MenuState, msQuitConfirm);
  const TQorEndWindow& end = Menu.EndWindow;
  // "Quit the game?" and the longer of "Yes" and "No", centred.
  EXPECT_EQ(end.QuestionWindow.Width, 6 * 14 + 16);
  EXPECT_EQ(end.QuestionWindow.X, 160 - (6 * 14 + 16) / 2);
  EXPECT_EQ(end.Width, 6 * 3 + 16);
  EXPECT_EQ(end.X, 160 - (6 * 3 + 16) / 2);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuQuit.png", Screen()));

  Choose(Menu.EndWindow, 1);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_EQ(Menu.MenuState, msCommands);
  Choose(Menu.CommandWindow, eQuit);
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(Menu.MenuState, msCommands);

  Choose(Menu.CommandWindow, eQuit);
  MoveTo(Menu.EndWindow, 0);
  PressKey(Menu, VK_RETURN);
  EXPECT_THROW(Frame(Menu), EVistrelDrawReset) << "back to the title";
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Menu.Started);
}

TEST_F(MenuSceneTest, ALongCommandListIsBoundedByTheScreenAndScrolls) {
  DBSystem->MenuCommandCount = 30; // codes past the stored list read 0 and show nothing
  Open();
  TQorWindow& commands = Menu.CommandWindow;
  EXPECT_EQ(commands.Height, 240);
  EXPECT_EQ(commands.ItemCount, 31);
  MoveTo(commands, 30);
  EXPECT_GT(commands.TopRow, 0);
  Choose(commands, 30);
  EXPECT_EQ(Menu.MenuState, msQuitConfirm);
}
