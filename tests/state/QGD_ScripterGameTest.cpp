// The fixture game's common events, one per family of commands, and the state after each.
#include "state/ScripterCommandFixture.h"

#include "data/DataBaseObj.h"
#include "data/QD_CmnEvent.h"
#include "state/QGD_Ship.h"

namespace {

// Runs scripts stored in the fixture game's database, not scripts written in the test. The
// expected numbers therefore belong to that data: changing a common event there means changing its
// test here.
class CommonEventCommandTest : public ScripterCommandTest {
protected:
  void RunCommonEvent(int32_t id) { Run(DBCommonEvent->GetByID(id)->Script); }
  TQorgPlayerItem& Hero(int32_t id) { return *Heroes->GetByID(id); }
  // Keeps the party's order, so comparing the result checks who leads as well as who belongs.
  std::vector<int32_t> Members() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < Party->MemberCount; ++i) ids.push_back(Party->GetMemberId(i));
    return ids;
  }
};

TEST_F(CommonEventCommandTest, Switches) {
  RunCommonEvent(1);
  std::vector<uint8_t> switches;
  // Switch ids start at 1, so the first number of the expected list is switch 1.
  for (int id = 1; id <= 8; ++id) switches.push_back(System->GetSwitch(id));
  EXPECT_EQ(switches, std::vector<uint8_t>({1, 1, 0, 0, 1, 0, 1, 0}));
  EXPECT_FALSE(Runner->IsRunning());
}

TEST_F(CommonEventCommandTest, VariablesOverRangesIndirectIdsAndClamps) {
  RunCommonEvent(2);
  // Results stop at 9999999 in either direction. Variable 13 is left out because it has no fixed
  // value; it is checked as a range below, both ends included.
  const std::pair<int32_t, int32_t> expected[] = {
      {1, 10},      {2, 15},       {3, 15},      {4, -1}, // remainder of a negative
      {5, 9},                                             // divided by 0
      {6, 9999999}, {7, -9999999}, {8, 9999999}, {9, 12}, {11, 42}, {12, 42},
  };
  for (const auto& [id, value] : expected) EXPECT_EQ(Var(id), value) << "variable " << id;
  EXPECT_GE(Var(13), 5);
  EXPECT_LE(Var(13), 10);
}

TEST_F(CommonEventCommandTest, GoldAndItems) {
  RunCommonEvent(3);
  EXPECT_EQ(Party->Gold, 250);
  EXPECT_EQ(Party->GetOwnedCount(4), 99);
  EXPECT_EQ(Party->GetOwnedCount(3), 0);
  EXPECT_EQ(Party->GetOwnedCount(1), 1);
  // An item owned 0 times takes up no entry: items 4 and 1 remain, item 3 does not count.
  EXPECT_EQ(Party->InventoryCount, 2);
}

TEST_F(CommonEventCommandTest, MembersAddedTwiceOrBeyondFour) {
  RunCommonEvent(4);
  EXPECT_EQ(Members(), std::vector<int32_t>({1, 3, 4}));
  EXPECT_EQ(QorgParty->SpriteIndex, 0); // the leader's sprite
  // Counts the game over checks that the whole event caused, not the members left.
  EXPECT_EQ(GameOverChecks(), 7);
}

TEST_F(CommonEventCommandTest, Heroes) {
  // Read before the event runs, since it changes all three; the checks below are relative to these
  // values.
  const int32_t attack = Hero(1).GetAttack(), hp = Hero(1).HP, sp = Hero(1).SP;
  RunCommonEvent(5);
  EXPECT_EQ(Hero(1).GetLevel(), 2);
  EXPECT_EQ(Hero(1).GetExp(), 20);
  EXPECT_EQ(Hero(2).GetLevel(), 3);
  EXPECT_EQ(Hero(1).GetAttack(), attack + 1 + 7 + 5); // a level, the modifier, the sword
  EXPECT_EQ(Hero(1).Skills, std::vector<int32_t>({2}));
  EXPECT_EQ(Hero(1).GetEquipment(esWeapon), 1);
  EXPECT_EQ(Hero(1).HP, hp - 30); // a level gained fills nothing up
  EXPECT_EQ(Hero(1).SP, sp - 5);
  EXPECT_EQ(Hero(3).GetTopCondition(), 2);
  EXPECT_EQ(Var(20), 70);
  // Hero 4 was at full hit points, so the 70 written to variable 20 is exactly what is missing
  // now.
  EXPECT_EQ(Hero(4).HP, Hero(4).GetMaxHP() - 70);
  EXPECT_EQ(Hero(5).GetJobID(), 2);
  bool magic = false;
  // Looks through all seven positions, because the command may sit in any of them.
  for (int p = 0; p < 7; ++p) magic = magic || Hero(5).GetBattleCommand(p) == 3;
  EXPECT_TRUE(magic);
  EXPECT_EQ(Hero(3).GetName(), "Zed");
  EXPECT_EQ(Hero(3).GetTitle(), "Ranger");
  EXPECT_EQ(Hero(1).GetSpriteIndex(), 3);
  EXPECT_EQ(Hero(1).GetSpriteTransparency(), 3);
  EXPECT_EQ(Hero(3).GetFaceIndex(), 6);
}

TEST_F(CommonEventCommandTest, SystemOverridesTimersMessageOptionsFaceAndVehicles) {
  RunCommonEvent(6);
  EXPECT_EQ(System->GetBattleMusic().FileName, "Battle");
  EXPECT_EQ(System->GetBattleMusic().FadeIn, 500);
  EXPECT_EQ(System->GetItemUseSound().Volume, 80);
  EXPECT_EQ(System->GetFontChoice(), 1);
  EXPECT_EQ(System->GetTransferEraseTransition(), 7);
  EXPECT_EQ(Party->GetTimer1Seconds(), 30);
  EXPECT_EQ(Party->Timer1Running, 1);
  EXPECT_EQ(Party->Timer1Visible, 1);
  EXPECT_EQ(System->MessageAutoPosition, 1);
  EXPECT_EQ(System->MessagePosition, 0);
  EXPECT_EQ(System->FaceIndex, 5);
  EXPECT_EQ(System->FaceMirror, 1);
  EXPECT_EQ(System->FaceSheet.Width(), 48);
  EXPECT_EQ(QorgBoat->GetSpriteName(), "Objects");
  EXPECT_EQ(QorgBoat->SpriteName, "Objects");
  EXPECT_EQ(QorgBoat->SpriteIndex, 2);
}

TEST_F(CommonEventCommandTest, MessagesChoicesAndNumberInputWaitForTheirKeys) {
  // Started by hand instead of through Run, because this event stops for keys and has to be fed
  // frame by frame.
  Runner = std::make_shared<TQorgScripter>();
  Runner->Start(0, DBCommonEvent->GetByID(7)->Script);
  // One field frame: the window, then the foreground interpreter.
  auto frame = [&](TInputButtons pressed, TInputButtons repeated) {
    if (Window.CloseStep != 0) Window.KeptOpen = false;
    WindowState.Pressed = pressed;
    WindowState.Repeated = repeated;
    Window.Update();
    // Cleared between the two updates, so a key press reaches the window once and the interpreter
    // does not see it.
    WindowState.Pressed = WindowState.Repeated = {};
    Runner->UpdateForeground();
  };
  // Enough idle frames for the window to open and print its text before a key is sent.
  for (int i = 0; i < 40; ++i) frame({}, {});
  EXPECT_EQ(Window.Lines.size(), 3u); // the question and its two choices
  EXPECT_TRUE(System->IsFaceShown());
  frame({}, {ibDown});
  frame({ibDecision}, {});
  EXPECT_EQ(Var(1), 2);
  // The number input is already set up in the frame that answered the choice, without an idle
  // frame in between.
  EXPECT_EQ(Window.NumberDigits, 2);
  for (int i = 0; i < 40; ++i) frame({}, {});
  // Still 0: the line that sets it comes after the input and may not run until the number is
  // confirmed.
  EXPECT_EQ(Var(2), 0);
  // Up on the first of two digits turns 00 into 10.
  frame({}, {ibUp});
  frame({ibDecision}, {});
  EXPECT_EQ(Var(5), 10);
  EXPECT_EQ(Var(2), 1);
  EXPECT_FALSE(Runner->IsRunning());
}

} // namespace
