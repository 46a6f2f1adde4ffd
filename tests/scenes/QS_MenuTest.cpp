/*
 * Drives the party menu by key presses on a small fixture game and checks what a choice does to
 * the windows, the sounds, the party and the picture. A test opens the scene, walks from the
 * command list into a screen with Choose and the helpers built on it, then reads the menu's
 * windows and the shared game objects. Host->Sounds gathers window sounds until it is cleared;
 * Choose clears it just before Return, while a bare Press does not. The screens nest, so Escape
 * has to lead back level by level before a helper that begins at the command list is used again.
 */
#include "scenes/QS_Menu.h"

#include "data/DataBaseObj.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_System.h"
#include "media/AudioSonvex.h"
#include "media/Sonvex.h"
#include "platform/VirtualKeys.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneTestSupport.h"
#include "state/GraphicsLinks.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"
#include "support/FakeFieldServices.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The menu fixture's commands: item, skill, equipment, save, status, row, order, wait mode, an
// unknown code 9, then quit.
enum TEntry { eItem, eSkill, eEquipment, eSave, eStatus, eRow, eOrder, eWait, eUnknown, eQuit };

// The fixture's items and skills.
enum TFixtureItem {
  // These are ids in the fixture's data, not places in a list: InventoryIndex turns an id into the
  // place where the item list shows it, and that place can move when an item is used up.
  iPotion = 1,
  iSword = 2,
  iMapTonic = 3,
  iHelm = 4,
  iElixir = 5,
  iMist = 6,
  iTome = 7,
  iSeed = 8,
  iLever = 9,
  iWing = 10,
  iRope = 11,
  iBlade = 12,
  iCap = 13,
  iAntidote = 14,
  iGreatsword = 15,
  iBuckler = 16,
  iScroll = 17,
  iWand = 18,
};
enum TFixtureSkill {
  // Skill ids likewise; SkillIndex looks up their place in one hero's own list.
  sHeal = 1,
  sWarp = 2,
  sFlee = 3,
  sChime = 4,
  sAura = 5,
  sFocus = 6,
  sRaise = 7
};
constexpr int32_t PoisonCondition = 2;

// Counts the steps the menu asks of the field's events.
class TStepCountingField : public TQorFieldScene {
public:
  void StepEvents() override { ++Steps; }
  int Steps = 0;
};

// The helpers build on each other: Press sends a key and runs a frame, MoveTo repeats that, Choose
// adds Return, and the hero, item and skill helpers chain Choose calls. A failed ASSERT inside a
// helper leaves only that helper and not the test, so tests ask for the MenuState themselves where
// the next step depends on it.
class MenuSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("menu");
    // The heroes come with the game's data, so the party is filled after the game is open. With
    // this order the member at place p is hero p + 1, which the tests below count on until they
    // change the party.
    SetParty({1, 2, 3});
    QorgSystem->Scene = scMenu;
    PartyView = &View;
    Menu.FieldScene = &FieldStandIn;
    QorFieldScene = &StepField;
  }
  void TearDown() override {
    // Both globals point at members of this fixture, so they are cleared while those members still
    // exist.
    QorFieldScene = nullptr;
    PartyView = nullptr;
    TSceneTest::TearDown();
  }
  void SetParty(std::initializer_list<int32_t> heroes) {
    // Takes out the member at place 0 until nobody is left. An index counting upwards would skip
    // members, because the others move up after a removal.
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
  // Steps the cursor of a window with the direction keys until it stands on the entry: the
  // column first, then the row, so that no step leads past the last entry.
  void MoveTo(TQorWindow& window, int entry) {
    // A window may not have its columns set yet; at least 1 keeps the remainders below from
    // dividing by zero.
    const int columns = std::max(window.Columns, 1);
    // In two columns, from entry 0 to entry 3: the column 0 is left of 1, so Right leads to 1,
    // then 1 < 3 gives Down to 3. A scroll is left to finish before the next key, and 80 presses
    // bound the walk if the cursor gets stuck.
    for (int i = 0; i < 80 && window.CursorIndex != entry; ++i) {
      const int column = window.CursorIndex % columns, target = entry % columns;
      Press(column < target              ? VK_RIGHT
            : column > target            ? VK_LEFT
            : window.CursorIndex < entry ? VK_DOWN
                                         : VK_UP);
      while (window.ScrollOffset != 0) Frame(Menu);
    }
    ASSERT_EQ(window.CursorIndex, entry);
  }
  void Choose(TQorWindow& window, int entry) {
    MoveTo(window, entry);
    // Drops the cursor sounds of the walk, so that what is left afterwards comes from the Return
    // alone and can be compared as a whole list.
    Host->Sounds.clear();
    Press(VK_RETURN);
  }
  // A command that needs a hero, on the party member at that place.
  void ChooseForHero(int entry, int member) {
    Choose(Menu.CommandWindow, entry);
    // A refused command keeps the cursor in the command list, and the keys meant for the party
    // window would then go astray.
    ASSERT_TRUE(Menu.PartyWindow.CursorActive);
    Choose(Menu.PartyWindow, member);
  }
  // The place of the item in the party's inventory, which the item list shows in order.
  int InventoryIndex(int32_t item) {
    for (int i = 0; i < QorgPartyInfo->InventoryCount; ++i)
      if (QorgPartyInfo->GetItemId(i) == item) return i;
    ADD_FAILURE() << "item " << item << " is not owned";
    // The failure is already recorded; a valid place lets the test run on to its other checks.
    return 0;
  }
  int SkillIndex(int32_t hero, int32_t skill) {
    const std::vector<int32_t>& skills = Hero(hero).Skills;
    const auto at = std::find(skills.begin(), skills.end(), skill);
    // For a missing skill the result is the size of the list, one past its last place.
    EXPECT_NE(at, skills.end()) << "hero " << hero << " lacks skill " << skill;
    return static_cast<int>(at - skills.begin());
  }
  // From the command list to the target list of an item.
  void ChooseItem(int32_t item) {
    Choose(Menu.CommandWindow, eItem);
    ASSERT_EQ(Menu.MenuState, msItems);
    Choose(Menu.MenuItemWindow, InventoryIndex(item));
  }
  // From the command list to what the hero's skill opens.
  void ChooseSkill(int member, int32_t skill) {
    ChooseForHero(eSkill, member);
    ASSERT_EQ(Menu.MenuState, msSkills);
    Choose(Menu.MenuSkillWindow, SkillIndex(QorgPartyInfo->GetMemberId(member), skill));
  }
  void Kill(int32_t hero) {
    // Takes exactly the HP the hero has and then checks that the death condition came with it,
    // since the tests on fallen heroes depend on both.
    Hero(hero).DeductHP(Hero(hero).HP, true);
    ASSERT_EQ(Hero(hero).HP, 0);
    ASSERT_GT(Hero(hero).GetConditionTurns(DeathCondition), 0);
  }
  TQorMenuScene Menu;
  TGamePartyView View;
  // Where the escape and the teleport hand the picture back.
  TProbeScene FieldStandIn;
  // Made before the field's services, which replace it as FieldServices.
  TStepCountingField StepField;
  TFakeFieldServices Field;
};

} // namespace

TEST(FormatNumberTest, PrintfFormatsWithALonePercentAtTheEnd) {
  // A percent sign that ends the format without a partner is dropped, while a pair prints one
  // sign: "%3d%" with 100 gives "100", "%2d%%" with 5 gives " 5%", and in "%d%%%" the pair is
  // printed and the third sign dropped, giving "9%".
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
  // 16 pixels for each of the nine codes and 32 more, in which the line for quit is included: 176.
  // Without any code the height is therefore 32, as the test of the count's range shows.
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
    // The whole list is compared, so a second sound beside the buzzer would fail as well.
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{c.Sound});
    EXPECT_EQ(Menu.MenuState, msCommands);
    EXPECT_EQ(QorgSystem->Scene, scMenu);
  }
  Choose(Menu.CommandWindow, eUnknown);
  EXPECT_TRUE(Host->Sounds.empty()) << "an unknown code does nothing";
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);

  // The party is emptied while the menu is open. With no hero to choose, the command buzzes and
  // the cursor stays where it is instead of moving to an empty list.
  SetParty({});
  Choose(Menu.CommandWindow, eStatus);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_TRUE(Menu.CommandWindow.CursorActive);
}

TEST_F(MenuSceneTest, CancelReturnsToTheFieldAndTheNextOpeningStartsAgain) {
  Open();
  MoveTo(Menu.CommandWindow, eRow);
  PressKey(Menu, VK_ESCAPE);
  // PressKey and Frame are called apart here because Press throws away the result of Frame, which
  // is false once the menu has left for another scene.
  EXPECT_FALSE(Frame(Menu));
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Menu.Started);
  EXPECT_FALSE(Menu.CommandWindow.IsVisible());
  EXPECT_EQ(Screen().Brightness, 0);

  QorgSystem->Scene = scMenu;
  Open();
  // The cursor stood on the row command when the menu was left, so 0 shows that the new opening
  // did not keep the old place.
  EXPECT_EQ(Menu.CommandWindow.CursorIndex, 0);
}

TEST_F(MenuSceneTest, SaveOpensTheSaveSceneForTheMenu) {
  Open();
  Choose(Menu.CommandWindow, eSave);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_TRUE(SaveFileSetup.SaveMode);
  // The same flag that the menu clears when it opens, as the first test of the scene checks.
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
  // The cursor is still on the entry, so Return alone turns the mode back: 0, 1, 0.
  Press(VK_RETURN);
  EXPECT_EQ(QorgSystem->WaitMode, 0);
}

TEST_F(MenuSceneTest, TheRowCommandKeepsOneHeroInFront) {
  // Row 0 is the front and 1 the back. With two or more heroes in front the chosen one changes
  // sides; with only one in front the chosen one ends in front, whoever it is. So {0, 1, 1} with
  // member 2 gives {0, 1, 0}, and with member 0 it stays as it is. No choice can leave the front
  // empty.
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
    // Both fields are set and both are checked, because the command has to keep the present row
    // and the requested one equal.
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
  // Choose has left the sound of the command itself in the list; without this the cancel would not
  // stand alone.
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
    // The steps go round the party at both ends. From hero 3, the last, Right leads to 1 and then
    // 2; Left leads back to 1 and from there to 3.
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
  // The same picture as before the steps shows that the other heroes' pages leave nothing behind
  // on the screen.
  EXPECT_TRUE(MatchesGoldenBoard("MenuStatus.png", Screen())) << "hero 3 again";

  Press(VK_ESCAPE);
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_FALSE(Menu.StatusWindow.IsVisible());
  EXPECT_EQ(Menu.MenuGoldWindow.Width, 88);
  // Member 2 was chosen on the way in; the next hero choice starts at the top again.
  EXPECT_EQ(Menu.PartyWindow.CursorIndex, 0);
}

TEST_F(MenuSceneTest, WithOneHeroLeftAndRightDoNothingAndTheTopLevelShowsDashes) {
  SetParty({1});
  // Asks for as many levels as the maximum itself, which is more than enough from any starting
  // level; the check below confirms that the gain stops at the top.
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
  // A picked hero's place in OldOrder is set to 0 and the others do not move up. After the two
  // picks place 0 was 0 as well, which is why Return buzzed there; the cancel puts hero 1 back
  // into it. The fourth place is 0 because the party has only three members.
  EXPECT_EQ(sort.OldOrder, (std::array<int32_t, 4>{1, 2, 0, 0}));
  EXPECT_EQ(sort.NewOrder, (std::array<int32_t, 4>{3, 0, 0, 0}));
  Choose(sort, 0);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuOrderPicking.png", Screen()));
  Choose(sort, 1);
  // The third pick leaves nobody to choose, so the question opens by itself and takes the cursor
  // away from the list.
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
  // Hero 3 now leads, and the figure on the map has to change with the leader.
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

  // The second entry, "No", and the Escape further down lead to the same place and differ only in
  // their sound.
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
  // The title is not reached by a scene number: Scene is left on the field, and the exception is
  // what carries the reset.
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Menu.Started);
}

TEST_F(MenuSceneTest, ALongCommandListIsBoundedByTheScreenAndScrolls) {
  DBSystem->MenuCommandCount = 30; // codes past the stored list read 0 and show nothing
  Open();
  TQorWindow& commands = Menu.CommandWindow;
  // 30 codes would need 30 * 16 + 32 = 512 pixels, so the window stops at the height of the screen
  // and the rest is reached by scrolling.
  EXPECT_EQ(commands.Height, 240);
  EXPECT_EQ(commands.ItemCount, 31);
  // Quit follows the 30 codes, so its index equals the count. The walk takes 30 presses, within
  // the 80 that MoveTo allows.
  MoveTo(commands, 30);
  EXPECT_GT(commands.TopRow, 0);
  Choose(commands, 30);
  EXPECT_EQ(Menu.MenuState, msQuitConfirm);
}

TEST_F(MenuSceneTest, ACommandCountOutsideItsRangeStillLeavesQuit) {
  // A count read from a file: below zero only quit is listed, and it works; a huge one keeps
  // the height to the screen and the quit line's index in range.
  DBSystem->MenuCommandCount = -5;
  Open();
  EXPECT_EQ(Menu.CommandWindow.ItemCount, 1);
  EXPECT_EQ(Menu.CommandWindow.Height, 32);
  Choose(Menu.CommandWindow, 0);
  EXPECT_EQ(Menu.MenuState, msQuitConfirm);
  // The first Escape closes the question, the second leaves the menu.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_EQ(QorgSystem->Scene, scField);

  DBSystem->MenuCommandCount = INT32_MAX;
  QorgSystem->Scene = scMenu;
  Open();
  EXPECT_EQ(Menu.CommandWindow.Height, 240);
  // Quit normally adds one to the count, which here would overflow; the number of entries stops at
  // the largest value instead.
  EXPECT_EQ(Menu.CommandWindow.ItemCount, INT32_MAX);
}

// ---- Items

TEST_F(MenuSceneTest, APotionHealsAHurtHeroAndIsUsedUp) {
  QorgPartyInfo->AddItems(iPotion, 2);
  QorgPartyInfo->AddItems(iSword, 1);
  Hero(2).DeductHP(35, false); // 40 -> 5
  Open();
  Choose(Menu.CommandWindow, eItem);
  ASSERT_EQ(Menu.MenuState, msItems);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuItems.png", Screen()));

  Choose(Menu.MenuItemWindow, InventoryIndex(iPotion));
  ASSERT_EQ(Menu.MenuState, msItemTargets);
  EXPECT_EQ(Menu.UsedItemId, iPotion);
  EXPECT_EQ(Menu.TargetWindow.ItemCount, 3);

  // Tess is at full HP: nothing to heal, nothing used.
  Choose(Menu.TargetWindow, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iPotion), 2);

  // A tenth of the maximum and 20.
  Choose(Menu.TargetWindow, 1);
  EXPECT_TRUE(Host->Sounds.empty()) << "the item-use sound is no system sound of the windows";
  // 5 HP, a tenth of the maximum 40, which is 4, and 20: 29.
  EXPECT_EQ(Hero(2).HP, 5 + 40 / 10 + 20);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iPotion), 1);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuItemTargets.png", Screen())) << "held count 1";
  // The gain stops at 40, so Rook stands at 38 afterwards. The potion's 24 would lead to 62, and
  // the maximum has to hold it at 40.
  Hero(2).GainHP(100);
  Hero(2).DeductHP(2, false);
  Press(VK_RETURN);
  EXPECT_EQ(Hero(2).HP, 40) << "up to the maximum";

  // That was the last one: the list stays with 0 held and buzzes until cancel.
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iPotion), 0);
  EXPECT_EQ(Menu.MenuState, msItemTargets);
  // Rook is hurt again so that the buzz can only mean that no potion is left, not that there is
  // nothing to heal.
  Hero(2).DeductHP(30, false);
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(Hero(2).HP, 10);
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(Menu.MenuState, msItems);
  // The target list kept showing the used-up potion; the item list is built again on the way back,
  // and its cursor must stand on an entry that still exists.
  EXPECT_EQ(Menu.MenuItemWindow.ItemCount, 1) << "only the sword is left";
  EXPECT_EQ(Menu.MenuItemWindow.CursorIndex, 0);
  Press(VK_ESCAPE);
  EXPECT_EQ(Menu.MenuState, msCommands);
}

TEST_F(MenuSceneTest, MedicineForTheFallenAndForEveryone) {
  QorgPartyInfo->AddItems(iElixir, 2);
  QorgPartyInfo->AddItems(iMist, 2);
  Kill(1);
  Open();
  ChooseItem(iElixir);
  Choose(Menu.TargetWindow, 1); // Rook lives: the elixir is for the fallen only
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  Choose(Menu.TargetWindow, 0);
  EXPECT_EQ(Hero(1).GetConditionTurns(DeathCondition), 0);
  // 30 percent of Tess's maximum of 50 is 15. The mist's 20 is added to that further down, which
  // gives 35.
  EXPECT_EQ(Hero(1).HP, 50 * 30 / 100) << "revived at the healing amount";
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iElixir), 1);
  Press(VK_ESCAPE);

  // One cursor over every row; a use succeeds when anyone gains.
  Hero(3).DeductHP(25, false);
  Choose(Menu.MenuItemWindow, InventoryIndex(iMist));
  ASSERT_EQ(Menu.MenuState, msItemTargets);
  EXPECT_EQ(Menu.TargetWindow.ItemCount, 1);
  // Rows lie 58 pixels apart with a gap of 10 between them, so one entry over three rows is 164
  // high: the gap after the last row is left out.
  EXPECT_EQ(Menu.TargetWindow.ItemHeight, 58 * 3 - 10);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuItemTargetsAll.png", Screen()));
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Hero(1).HP, 15 + 20);
  // Mira has a maximum of 30: 25 off leaves 5, and the mist adds 20.
  EXPECT_EQ(Hero(3).HP, 25);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iMist), 1);
  Hero(1).GainHP(100);
  Hero(3).GainHP(100);
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "everyone is well";
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iMist), 1);
}

TEST_F(MenuSceneTest, AnAntidoteCuresOnlyWhoIsPoisoned) {
  QorgPartyInfo->AddItems(iAntidote, 2);
  // Only Rook is poisoned. A use that changes nothing for its target is refused and keeps the
  // antidote, so both are still there after the try on Tess.
  Hero(2).AddCondition(PoisonCondition);
  Open();
  ChooseItem(iAntidote);
  Choose(Menu.TargetWindow, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iAntidote), 2);
  Choose(Menu.TargetWindow, 1);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Hero(2).GetConditionTurns(PoisonCondition), 0);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iAntidote), 1);
}

TEST_F(MenuSceneTest, ARevivingSkillBringsBackHalfTheMaximum) {
  // Raise cures death and touches no HP itself: the revived hero gets its power as a
  // percentage of the maximum.
  Kill(2);
  Open();
  // Place 2 is hero 3, Mira, who casts and pays; the places chosen in the target list are those of
  // the heroes who receive.
  ChooseSkill(2, sRaise);
  ASSERT_EQ(Menu.MenuState, msSkillTargets);
  Choose(Menu.TargetWindow, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "Tess is alive";
  // A refused target costs nothing; the 4 SP are paid only by the cast that works.
  EXPECT_EQ(Hero(3).SP, 30);
  Choose(Menu.TargetWindow, 1);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Hero(2).GetConditionTurns(DeathCondition), 0);
  // Half of Rook's 40, so 20, where an HP gain taken from the skill alone would leave him at 0.
  EXPECT_EQ(Hero(2).HP, 40 * 50 / 100);
  EXPECT_EQ(Hero(3).SP, 30 - 4);
}

TEST_F(MenuSceneTest, ABookTeachesItsSkillOnceAndASeedRaisesStats) {
  QorgPartyInfo->AddItems(iTome, 3);
  QorgPartyInfo->AddItems(iSeed, 1);
  ASSERT_TRUE(Hero(1).HasSkill(sHeal));
  ASSERT_FALSE(Hero(2).HasSkill(sHeal));
  Kill(3);
  Open();
  ChooseItem(iTome);
  struct TCase {
    int Member;
    bool Learns;
  } cases[] = {{0, false}, {2, false}, {1, true}, {1, false}}; // knows it, fallen, learns, knows
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Member);
    // Read again in each round, because the third one uses a tome up. Two are still held in the
    // last round, so its buzz means that Rook knows the skill and not that the tomes have run out.
    const int32_t held = QorgPartyInfo->GetOwnedCount(iTome);
    Choose(Menu.TargetWindow, c.Member);
    // Learning makes no window sound and a refusal makes the buzzer, so silence and success go
    // together.
    EXPECT_EQ(Host->Sounds.empty(), c.Learns);
    EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iTome), held - (c.Learns ? 1 : 0));
  }
  EXPECT_TRUE(Hero(2).HasSkill(sHeal));
  EXPECT_EQ(std::count(Hero(2).Skills.begin(), Hero(2).Skills.end(), sHeal), 1);

  Press(VK_ESCAPE);
  // Read before the seed is used; the checks below look at the differences and not at the
  // fixture's own numbers.
  const int32_t maxHP = Hero(2).GetMaxHP(), attack = Hero(2).GetAttack();
  Choose(Menu.MenuItemWindow, InventoryIndex(iSeed));
  Choose(Menu.TargetWindow, 1);
  EXPECT_EQ(Hero(2).GetMaxHP(), maxHP + 10);
  EXPECT_EQ(Hero(2).GetAttack(), attack + 3);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iSeed), 0);
}

TEST_F(MenuSceneTest, ASwitchItemTurnsItsSwitchOnAndClosesTheMenu) {
  QorgPartyInfo->AddItems(iLever, 2);
  QorgSystem->SetSwitch(2, false);
  Open();
  // No target list opens for this item: the Return inside the helper already uses it up, turns the
  // switch and leaves the menu, so the results can be checked at once.
  ChooseItem(iLever);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_TRUE(QorgSystem->GetSwitch(2));
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iLever), 1);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Menu.Started);
}

TEST_F(MenuSceneTest, WhatTheRulesForbidOnTheMapBuzzesAndChangesNothing) {
  // A weapon, a switch item without its map use, a teleport with no destination and an escape
  // with no escape point.
  DBItem->GetByID(iLever)->SwitchOnMap = 0;
  for (int32_t item : {iSword, iLever, iWing, iRope}) QorgPartyInfo->AddItems(item, 1);
  // With full SP the buzzes of the warp and flee skills below cannot come from their cost.
  Hero(1).SP = Hero(1).GetMaxSP();
  Open();
  Choose(Menu.CommandWindow, eItem);
  for (int32_t item : {iSword, iLever, iWing, iRope}) {
    SCOPED_TRACE(item);
    Choose(Menu.MenuItemWindow, InventoryIndex(item));
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
    EXPECT_EQ(Menu.MenuState, msItems);
    EXPECT_EQ(QorgPartyInfo->GetOwnedCount(item), 1);
  }
  EXPECT_FALSE(QorgSystem->GetSwitch(2));
  Press(VK_ESCAPE);

  // The same skills from Tess's list, and a skill that costs more SP than she has.
  for (int32_t skill : {sWarp, sFlee}) {
    SCOPED_TRACE(skill);
    ChooseSkill(0, skill);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
    EXPECT_EQ(Menu.MenuState, msSkills);
    // The refusal leaves the skill list open, and ChooseSkill begins at the command list.
    Press(VK_ESCAPE);
  }
  // Healing costs 5, so 4 is the highest amount that is still refused.
  Hero(1).SP = 4;
  ChooseSkill(0, sHeal);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(Hero(1).SP, 4);
  Press(VK_ESCAPE);
  // A fallen hero opens no skill list.
  Kill(1);
  ChooseForHero(eSkill, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_TRUE(Menu.PartyWindow.CursorActive) << "still choosing a hero";
}

TEST_F(MenuSceneTest, ItemsThatCastASkillCostNoSPAndEquipmentIsNeverUsedUp) {
  // The scroll is read by a member who may use it and can act; nobody pays SP. The wand,
  // equipment used as an item, stays.
  QorgPartyInfo->AddItems(iScroll, 1);
  QorgPartyInfo->AddItems(iWand, 1);
  Hero(1).DeductHP(40, false);
  Hero(3).DeductHP(25, false);
  // Taken before anything is used and compared with the end of the test, so a payment by any of
  // the three heroes would show.
  const int32_t sp[] = {Hero(1).SP, Hero(2).SP, Hero(3).SP};
  Open();
  ChooseItem(iScroll);
  ASSERT_EQ(Menu.MenuState, msItemTargets);
  EXPECT_EQ(Menu.UsedItemId, iScroll);
  // Both ids are set when an item casts a skill: the item is what gets used up, the skill decides
  // the effect.
  EXPECT_EQ(Menu.UsedSkillId, sHeal);
  Choose(Menu.TargetWindow, 0);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Hero(1).HP, 10 + 20);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iScroll), 0);
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "none left";
  Press(VK_ESCAPE);

  Choose(Menu.MenuItemWindow, InventoryIndex(iWand));
  // Two uses take Mira from 5 up to her maximum of 30, and the wand is still held after both.
  for (int round = 0; round < 2; ++round) Choose(Menu.TargetWindow, 2);
  EXPECT_EQ(Hero(3).HP, 30);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iWand), 1);
  // Only Rook may wave the wand: once he cannot act, nobody can.
  Kill(2);
  // Mira is hurt again, so there is something to heal and the buzz must come from the lack of a
  // hero who can use the wand.
  Hero(3).DeductHP(20, false);
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer});
  EXPECT_EQ(Hero(3).HP, 10) << "unchanged";
  const int32_t after[] = {Hero(1).SP, Hero(2).SP, Hero(3).SP};
  EXPECT_TRUE(std::equal(std::begin(sp), std::end(sp), std::begin(after)));
}

// ---- Skills

TEST_F(MenuSceneTest, AHealingSkillCostsItsUserSP) {
  Hero(2).DeductHP(30, false); // 10 of 40
  Open();
  ChooseForHero(eSkill, 0);
  ASSERT_EQ(Menu.MenuState, msSkills);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuSkills.png", Screen()));
  Choose(Menu.MenuSkillWindow, SkillIndex(1, sHeal));
  ASSERT_EQ(Menu.MenuState, msSkillTargets);
  // An item id of 0 marks a skill cast from a hero's own list, so the SP are taken and no item is
  // used up.
  EXPECT_EQ(Menu.UsedItemId, 0);
  EXPECT_EQ(Menu.UsedSkillId, sHeal);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuSkillTargets.png", Screen())) << "the cost 5";
  Choose(Menu.TargetWindow, 1);
  EXPECT_TRUE(Host->Sounds.empty());
  EXPECT_EQ(Hero(2).HP, 30);
  EXPECT_EQ(Hero(1).SP, 10 - 5);
  // Tess is both the user and the refused target here. Her SP staying at 5 shows that the cost is
  // taken only after the skill has done something.
  Choose(Menu.TargetWindow, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "Tess is well";
  EXPECT_EQ(Hero(1).SP, 5);
  Press(VK_ESCAPE);
  EXPECT_EQ(Menu.MenuState, msSkills);
  EXPECT_EQ(Menu.MenuSkillWindow.CursorIndex, SkillIndex(1, sHeal));
}

TEST_F(MenuSceneTest, SkillsOnAllAlliesAndOnTheUser) {
  // Mira's aura costs all her SP (a percentage, shown as the number alone) and heals everyone;
  // her focus stands on her own row.
  Hero(1).DeductHP(20, false);
  Hero(2).DeductHP(20, false);
  Open();
  ChooseSkill(2, sAura);
  ASSERT_EQ(Menu.MenuState, msSkillTargets);
  EXPECT_EQ(Menu.TargetWindow.ItemCount, 1);
  EXPECT_EQ(Menu.TargetWindow.ItemHeight, 58 * 3 - 10);
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuSkillTargetsAll.png", Screen()));
  // Each hurt hero gains 10: Tess goes from 30 to 40 and Rook from 20 to 30.
  Press(VK_RETURN);
  EXPECT_EQ(Hero(1).HP, 40);
  EXPECT_EQ(Hero(2).HP, 30);
  EXPECT_EQ(Hero(3).SP, 0);
  Host->Sounds.clear();
  Press(VK_RETURN);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "no SP left";
  Press(VK_ESCAPE);

  Choose(Menu.MenuSkillWindow, SkillIndex(3, sFocus));
  ASSERT_EQ(Menu.MenuState, msSkillTargets);
  EXPECT_EQ(Menu.TargetWindow.ItemCount, 1);
  // The list holds a single entry, moved down by two rows of 58 and the 8 above the first row, so
  // it lies on the third member, Mira, and cannot be moved to anyone else.
  EXPECT_EQ(Menu.TargetWindow.InsetY, 58 * 2 + 8);
  Press(VK_RETURN);
  // The aura left her with 0 SP, so the 5 are the gain of the focus alone.
  EXPECT_EQ(Hero(3).SP, 5);
}

TEST_F(MenuSceneTest, TheTeleportListAndAJourneyByWing) {
  // The destinations are registered with map 5 first and map 1 last, yet the first entry of the
  // list leads to map 1: the list does not follow the order in which they were added.
  QorgTeleport->SetDestination(5, 16, 4, false, 0);
  QorgTeleport->SetDestination(2, 3, 3, false, 0);
  QorgTeleport->SetDestination(1, 4, 10, true, 3);
  QorgPartyInfo->AddItems(iWing, 2);
  Open();
  ChooseItem(iWing);
  ASSERT_EQ(Menu.MenuState, msTeleports);
  EXPECT_EQ(Menu.TeleportWindow.ItemCount, 3) << "the escape point is not listed";
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuTeleports.png", Screen())) << "Room, Cellar, Tower";
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(Menu.MenuState, msItems);
  EXPECT_EQ(Menu.MenuItemWindow.CursorIndex, InventoryIndex(iWing));

  // The cursor came back to the wing, so Return opens the list again. The cancelled look used none
  // up, which the count of 1 after the journey confirms.
  Press(VK_RETURN);
  ASSERT_EQ(Menu.MenuState, msTeleports);
  // Set to another value than the one expected after the journey, so that the 2 below must come
  // from the arrival.
  QorgParty->Direction = 0;
  Choose(Menu.TeleportWindow, 0);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(QorgParty->X, 4);
  EXPECT_EQ(QorgParty->Y, 10);
  EXPECT_EQ(QorgParty->Direction, 2);
  EXPECT_TRUE(QorgSystem->GetSwitch(3)) << "the arrival switch";
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iWing), 1);
  // The menu calls StepEvents through the QorFieldScene pointer that SetUp set, so the counter in
  // StepField sees it.
  EXPECT_EQ(StepField.Steps, 1) << "the events took a step on the new map";
  EXPECT_EQ(Screen().Brightness, 100) << "the field faded in";
}

TEST_F(MenuSceneTest, EscapeTeleportAndSwitchSkillsPayTheirSP) {
  QorgTeleport->SetDestination(1, 4, 10, false, 0);
  TQorgTeleportItem& escape = *QorgTeleport->GetEscapePoint();
  escape.DestMapId = 1;
  escape.DestX = 16;
  escape.DestY = 12;
  struct TCase {
    int32_t Skill;
    int32_t Cost;
    int32_t X, Y;
  } cases[] = {{sFlee, 2, 16, 12}, {sWarp, 3, 4, 10}, {sChime, 1, 10, 8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Skill);
    // Each skill closes the menu and pays SP, so every round puts back the place, the SP and the
    // scene before it opens the menu again. The chime moves nobody, and its expected place is this
    // starting point.
    QorgParty->SetPosition(1, 10, 8);
    Hero(1).SP = 10;
    QorgSystem->Scene = scMenu;
    Open();
    ChooseSkill(0, c.Skill);
    // Only the warp asks for a destination first; the other two have already taken effect in
    // ChooseSkill.
    if (c.Skill == sWarp) Choose(Menu.TeleportWindow, 0);
    EXPECT_EQ(QorgSystem->Scene, scField);
    EXPECT_EQ(Hero(1).SP, 10 - c.Cost);
    EXPECT_EQ(QorgParty->X, c.X);
    EXPECT_EQ(QorgParty->Y, c.Y);
  }
  // The warp's destination was registered with its arrival switch off, so the chime is what turns
  // this switch on.
  EXPECT_TRUE(QorgSystem->GetSwitch(3));
}

TEST_F(MenuSceneTest, TheSoundsOfItemsSkillsAndTheirAnimations) {
  // The item-use sound after a potion, the first sound of the skill's animation after a heal
  // (its first timing is silent), the skill's own sound for an escape.
  ASSERT_EQ(AudioCreate(), -1);
  ASSERT_EQ(AudioEnableWave(), -1);
  // Host->Sounds holds only the system sounds of the windows, so other sounds are recognised by
  // their file having a slot in the audio object. A loaded sound keeps its slot, so each check
  // that one is missing has to come before the step that plays it.
  auto loaded = [](const char* name) {
    return SonvexAudio->FindSoundSlot(TQorgSystem::FindSoundFile(name)) >= 0;
  };
  QorgPartyInfo->AddItems(iPotion, 1);
  TQorgTeleportItem& escape = *QorgTeleport->GetEscapePoint();
  escape.DestMapId = 1;
  escape.DestX = 16;
  escape.DestY = 12;
  Hero(1).DeductHP(30, false);
  Hero(2).DeductHP(30, false);
  Open();
  ChooseItem(iPotion);
  Choose(Menu.TargetWindow, 0);
  EXPECT_TRUE(loaded("Heal"));
  EXPECT_FALSE(loaded("Attack"));
  // One Escape leaves the target list and one the item list; ChooseSkill starts from the command
  // list.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ChooseSkill(0, sHeal);
  Choose(Menu.TargetWindow, 1);
  EXPECT_TRUE(loaded("Attack"));
  EXPECT_FALSE(loaded("Step"));
  Press(VK_ESCAPE);
  Choose(Menu.MenuSkillWindow, SkillIndex(1, sFlee));
  EXPECT_TRUE(loaded("Step"));
  EXPECT_EQ(QorgSystem->Scene, scField);
  AudioDestroy();
}

// ---- Equipment

TEST_F(MenuSceneTest, TheEquipmentScreenPreviewsAndRestoresExactly) {
  QorgPartyInfo->AddItems(iBlade, 1);
  QorgPartyInfo->AddItems(iSword, 2);
  QorgPartyInfo->AddItems(iCap, 1);
  // Written straight into the slots, past the inventory: the two swords added above stay there
  // besides the one worn.
  Hero(1).Equipment = {iSword, 0, 0, iHelm, 0};
  const std::array<int32_t, 5> worn = Hero(1).Equipment;
  const int32_t attack = Hero(1).GetAttack();
  Open();
  ChooseForHero(eEquipment, 0);
  ASSERT_EQ(Menu.MenuState, msEquipment);
  TQorEquipWindow& equip = Menu.EquipWindow;
  EXPECT_EQ(equip.HeroId, 1);
  EXPECT_TRUE(equip.SlotPane.CursorActive);
  // The string is split because a hex escape takes in every hex digit that follows: "\x01blade"
  // would read the b as part of the number. The e of "edge" further down needs the same split.
  EXPECT_EQ(equip.HelpWindow.Text, "A\x01plain\x01"
                                   "blade.")
      << "half spaces";
  EXPECT_EQ(equip.ItemCount, 3) << "sword, blade and the empty choice";
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuEquipment.png", Screen()));

  // Into the weapon's candidates: the preview follows the cursor without touching the
  // inventory; a cancel puts everything back.
  Choose(equip.SlotPane, 0);
  ASSERT_TRUE(equip.CursorActive);
  // The frame that saw Return handed the cursor to the candidates; another one lets the preview
  // take up the entry under it.
  Frame(Menu);
  // The order of the two weapons is looked up rather than assumed. The empty choice follows them
  // at index 2.
  const int blade = Hero(1).GetEquippable(0, 0) == iBlade ? 0 : 1;
  MoveTo(equip, blade);
  EXPECT_EQ(Hero(1).GetEquipment(0), iBlade);
  // The sword gives 5 and the blade 9, so the preview has to take one off before it adds the
  // other: 4 more than before.
  EXPECT_EQ(Hero(1).GetAttack(), attack - 5 + 9);
  EXPECT_EQ(equip.HelpWindow.Text, "A\x01keen\x01"
                                   "edge.");
  Frames(Menu, 2);
  EXPECT_TRUE(MatchesGoldenBoard("MenuEquipPreview.png", Screen()));
  MoveTo(equip, 2);
  EXPECT_EQ(Hero(1).GetEquipment(0), 0) << "the empty choice previews no weapon";
  EXPECT_EQ(Hero(1).GetAttack(), attack - 5);
  // The hero seems to wear nothing or the blade by turns, but the blade has not left the
  // inventory, since only a confirmed choice exchanges items.
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iBlade), 1);
  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(Hero(1).Equipment, worn);
  EXPECT_TRUE(equip.SlotPane.CursorActive);
  EXPECT_FALSE(equip.CursorActive);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iSword), 2);
  EXPECT_EQ(Menu.MenuState, msEquipment);
}

TEST_F(MenuSceneTest, EquippingExchangesWithTheInventoryAndTheEmptyChoiceTakesOff) {
  QorgPartyInfo->AddItems(iBlade, 1);
  Hero(1).Equipment = {iSword, 0, 0, iHelm, 0};
  Open();
  ChooseForHero(eEquipment, 0);
  TQorEquipWindow& equip = Menu.EquipWindow;
  Choose(equip.SlotPane, 0);
  Frame(Menu);
  // The sword is worn and not in the inventory, so the blade is the only weapon to choose and
  // stands first.
  ASSERT_EQ(Hero(1).GetEquippable(0, 0), iBlade);
  Choose(equip, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_EQ(Hero(1).Equipment, (std::array<int32_t, 5>{iBlade, 0, 0, iHelm, 0}));
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iBlade), 0);
  // None was in the inventory at the start, as the sword was written straight into the slot; the
  // exchange brings it there.
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iSword), 1);
  EXPECT_TRUE(equip.SlotPane.CursorActive);

  // The helmet off through the empty choice, the last entry.
  Choose(equip.SlotPane, 3);
  Frame(Menu);
  // No other headgear is owned, so the empty choice is alone in the list and its index is 0.
  ASSERT_EQ(equip.ItemCount, 1);
  Choose(equip, 0);
  EXPECT_EQ(Hero(1).Equipment, (std::array<int32_t, 5>{iBlade, 0, 0, 0, 0}));
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iHelm), 1);

  // Right and left step through the party; a cursed item stays on; a hero whose equipment is
  // fixed has no candidates and buzzes.
  Host->Sounds.clear();
  Press(VK_RIGHT);
  EXPECT_EQ(equip.HeroId, 2);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCursor});
  Press(VK_LEFT);
  Press(VK_LEFT);
  EXPECT_EQ(equip.HeroId, 3);
  // The blade becomes cursed only now that Tess wears it. From hero 3, Right goes round to her
  // again.
  DBItem->GetByID(iBlade)->Cursed = 1;
  Hero(3).EquipmentFixed = 1;
  Press(VK_RIGHT);
  ASSERT_EQ(equip.HeroId, 1);
  Choose(equip.SlotPane, 0);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "cursed";
  EXPECT_TRUE(equip.SlotPane.CursorActive);
  Press(VK_LEFT);
  ASSERT_EQ(equip.HeroId, 3);
  // A hero with fixed equipment is not even offered the empty choice, which would take something
  // off.
  EXPECT_EQ(equip.ItemCount, 0);
  Choose(equip.SlotPane, 2);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskBuzzer}) << "fixed";

  Host->Sounds.clear();
  Press(VK_ESCAPE);
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
  EXPECT_EQ(Menu.MenuState, msCommands);
  EXPECT_FALSE(equip.IsVisible());
}

TEST_F(MenuSceneTest, ATwoHandedPreviewGivesTheShieldBackOnEveryWayOut) {
  // Previewing the greatsword empties the shield hand; a cancel, a change of hero and a
  // confirmed change of another slot each leave the five slots exactly as they were.
  QorgPartyInfo->AddItems(iGreatsword, 1);
  QorgPartyInfo->AddItems(iCap, 1);
  Hero(1).Equipment = {iSword, iBuckler, 0, 0, 0};
  const std::array<int32_t, 5> worn = Hero(1).Equipment;
  // Rook's slots are kept as well, because a change of hero in the equipment screen must not put
  // Tess's saved slots on him.
  const std::array<int32_t, 5> rook = Hero(2).Equipment;
  Open();
  ChooseForHero(eEquipment, 0);
  TQorEquipWindow& equip = Menu.EquipWindow;
  // Goes from the slots to the first weapon candidate and checks that both hands have changed, so
  // each way out below starts from a real preview. The slot pane must have the cursor when it is
  // called.
  auto preview = [&] {
    Choose(equip.SlotPane, 0);
    Frame(Menu);
    ASSERT_EQ(Hero(1).GetEquippable(0, 0), iGreatsword);
    EXPECT_EQ(Hero(1).GetEquipment(esWeapon), iGreatsword);
    EXPECT_EQ(Hero(1).GetEquipment(esShield), 0);
  };
  preview();
  Press(VK_ESCAPE);
  EXPECT_EQ(Hero(1).Equipment, worn) << "cancel";
  Press(VK_RIGHT);
  Press(VK_LEFT);
  ASSERT_EQ(equip.HeroId, 1);
  EXPECT_EQ(Hero(1).Equipment, worn) << "a change of hero";
  EXPECT_EQ(Hero(2).Equipment, rook);
  preview();
  Press(VK_ESCAPE);
  Choose(equip.SlotPane, 3);
  Frame(Menu);
  // The cap is confirmed after a cancelled preview; sword and buckler still in their slots show
  // that nothing of the preview was kept and confirmed along with it.
  Choose(equip, 0);
  EXPECT_EQ(Hero(1).Equipment, (std::array<int32_t, 5>{iSword, iBuckler, 0, iCap, 0}))
      << "the cap confirmed";
  // The greatsword for real: the checks of the change take the buckler off as well.
  preview();
  // The cursor already stands on the greatsword, so Return confirms it. Both replaced items reach
  // the inventory, although the preview had already emptied the shield slot.
  Press(VK_RETURN);
  EXPECT_EQ(Hero(1).Equipment, (std::array<int32_t, 5>{iGreatsword, 0, 0, iCap, 0}));
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iSword), 1);
  EXPECT_EQ(QorgPartyInfo->GetOwnedCount(iBuckler), 1);
}

TEST_F(MenuSceneTest, AResetDuringThePreviewLeavesTheFreshHeroAlone) {
  // A reset to the title clears the game state before it resets the scenes.
  QorgPartyInfo->AddItems(iBlade, 1);
  Open();
  ChooseForHero(eEquipment, 0);
  Choose(Menu.EquipWindow.SlotPane, 0);
  Frame(Menu);
  // Makes sure that a preview is in place; without one the menu would have no saved slots to put
  // back, and the test would prove nothing.
  ASSERT_EQ(Hero(1).GetEquipment(0), Hero(1).GetEquippable(0, 0));
  QorgPlayer->ResetHeroes();
  // Taken after the heroes were made anew and before the menu is reset. If the reset put back the
  // slots saved for the preview, they would overwrite these.
  const std::array<int32_t, 5> fresh = Hero(1).Equipment;
  Menu.Reset();
  EXPECT_EQ(Hero(1).Equipment, fresh);
}
