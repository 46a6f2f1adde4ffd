// Replays on the battlemeeting fixture, where a troop page meets the field: a
// page that sends the party elsewhere in the middle of its battle, and pages
// that ask for what only the field has: a wait for the map's characters to
// move, another scene.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// New Game once the title is up; the party starts at (10, 8) and steps down
// into the trap.
TPlayScript TrapKeys() {
  return TitleNewGame().Press(380, "DOWN", 4);
}

class BattleMeetingReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("battlemeeting"); }
  std::string SaveAt(int frame, const std::string& name) const {
    return std::to_string(frame) + ":" + Work.Path() + name;
  }
  TJsonValue Dump(const std::string& name) { return DumpSave(Game(), Work.Path() + name); }
  static std::string Scene(const TJsonValue& dump) { return At(dump, "QorgSystem.Scene").Text; }
  static std::pair<double, double> Place(const TJsonValue& dump) {
    const TJsonValue& party = At(dump, "QorgParty");
    return {At(party, "X").Num, At(party, "Y").Num};
  }
  // New Game, then a step each 24 frames in the directions given.
  static TPlayScript WalkKeys(const std::vector<std::string>& steps) {
    TPlayScript keys = TitleNewGame();
    int frame = 380;
    for (const std::string& key : steps) {
      keys.Press(frame, key, 4);
      frame += 24;
    }
    return keys;
  }
  // The ids of the switches that are on.
  static std::vector<int> SwitchesOn(const TJsonValue& dump) {
    std::vector<int> on;
    for (int id = 1; id <= 4; ++id)
      if (SavedSwitch(dump, id)) on.push_back(id);
    return on;
  }

  // A trap of the row below the start, the way to it, and what holds once its
  // battle is over.
  struct TTrap {
    const char* Name;
    std::vector<std::string> Walk;
    std::vector<int> SwitchesAfter;
    std::pair<double, double> PlaceAfter;
  };
  const std::string L = "LEFT", R = "RIGHT", D = "DOWN";
  // Walks onto the trap: its battle still runs while the page waits its second,
  // 200 frames after the last step began, and is over before frame 1400, the
  // trap's script run to its end.
  void PlayTrap(const TTrap& trap) {
    SCOPED_TRACE(trap.Name);
    const int underThePage = 380 + 24 * static_cast<int>(trap.Walk.size() - 1) + 200;
    const TProgramResult result =
        Replay(Game(), WalkKeys(trap.Walk),
               {"--frames", "1410", "--save", SaveAt(underThePage, "page.qsd"), "--save",
                SaveAt(1400, "back.qsd")},
               {"TestPlay", "", "Window"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(Scene(Dump("page.qsd")), "02") << "the battle goes on under its page";
    const TJsonValue back = Dump("back.qsd");
    EXPECT_EQ(Scene(back), "00") << "the page ended the battle";
    EXPECT_EQ(At(back, "QorgPartyInfo.BattleCount").Num, 1);
    EXPECT_EQ(SwitchesOn(back), trap.SwitchesAfter);
    EXPECT_EQ(Place(back), trap.PlaceAfter);
  }
};

} // namespace

TEST_F(BattleMeetingReplayTest, ATransferFromATroopPageWaitsForTheField) {
  // The trap turns switch 1 on, so common event 1 counts the field's frames in
  // variable 1, and starts the goblin's battle. Its page waits a second, sends
  // the party to (3, 3), waits another second and ends the battle. The battle
  // goes on undisturbed: no field transition is shown and no field event steps
  // in it; the party moves once the field has come back, after the trap's
  // script has run to its end.
  TProgramResult result = Replay(Game(), TrapKeys(),
                                 {"--frames", "910", "--shot", ShotAt(640, "sent"), "--save",
                                  SaveAt(650, "sent.qsd"), "--save", SaveAt(900, "back.qsd")},
                                 {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");

  const TJsonValue sent = Dump("sent.qsd");
  ASSERT_EQ(Scene(sent), "02") << "the battle still runs after the page's transfer";
  EXPECT_EQ(Place(sent), std::make_pair(10.0, 9.0)) << "the party stays on the trap";
  EXPECT_EQ(SavedVariable(sent, 1), 0) << "no field frame ran in the battle";
  EXPECT_TRUE(MatchesGoldenShot("BattleMeetingTransferInBattle.png", ShotPath("sent")));

  const TJsonValue back = Dump("back.qsd");
  EXPECT_EQ(Scene(back), "00");
  EXPECT_EQ(Place(back), std::make_pair(3.0, 3.0)) << "the field carried the transfer out";
  EXPECT_TRUE(SavedSwitch(back, 2)) << "the trap's script ran to its end";
  EXPECT_GT(SavedVariable(back, 1), 0);
}

TEST_F(BattleMeetingReplayTest, AWaitForMovesOnATroopPageDoesNotHoldTheBattle) {
  // The trap at (4, 11): its goblin's page gives the player a step down and
  // waits for the map's characters, which do not move in a battle. The wait
  // holds nothing: the page ends the battle, and the step is taken on the field
  // once it has come back.
  PlayTrap({"a wait for the player's step", {L, L, L, L, L, L, D, D, D}, {2}, {4, 12}});
}

TEST_F(BattleMeetingReplayTest, ATroopPageCallingAnotherSceneLeavesTheBattleToGoOn) {
  // Each of the other traps on that row starts a battle whose page calls
  // another scene. No scene opens in the battle: it goes on, its page ends it,
  // and the trap's script goes on after it on the field. A case of the page's
  // command sees what happened: nothing was traded, no night was stayed, no
  // battle was won.
  const std::vector<TTrap> traps = {
      {"the menu", {L, L, L, L, D, D, D}, {2}, {6, 11}},
      {"a shop", {L, L, D, D, D}, {2, 4}, {8, 11}},
      {"the save screen", {R, R, D, D, D}, {2}, {12, 11}},
      {"the name entry", {R, R, R, R, D, D, D}, {2}, {14, 11}},
      {"a battle", {L, L, L, L, L, L, L, L, D, D, D}, {2}, {2, 11}},
      {"an inn", {R, R, R, R, R, R, D, D, D}, {2, 4}, {16, 11}},
  };
  for (const TTrap& trap : traps) PlayTrap(trap);
}

TEST_F(BattleMeetingReplayTest, AnEraseAndShowOnATroopPageFadeTheBattleNotTheField) {
  // The trap at (18, 11): its goblin's page erases the screen and shows it again. Halfway
  // through the show the battle comes back, not the map; its page then ends the battle.
  const TTrap trap = {"an erase and show", {R, R, R, R, R, R, R, R, D, D, D}, {2}, {18, 11}};
  const TProgramResult result =
      Replay(Game(), WalkKeys(trap.Walk), {"--frames", "910", "--shot", ShotAt(900, "showing")},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("BattleMeetingShowingInBattle.png", ShotPath("showing")));
  PlayTrap(trap);
}

TEST_F(BattleMeetingReplayTest, ATroopCommandInTheFrameThatCallsABattleWaitsForTheBattle) {
  // The bell three tiles above the start: common event 2 calls a battle, and common event 3,
  // next in the same field frame, runs its line that strikes the troop before the battle has
  // set its troop up. The line does nothing, as on the field: the battle is fought, and the
  // common event goes on after it.
  const TPlayScript keys = WalkKeys({"UP", "UP", "UP"});
  const TProgramResult result = Replay(
      Game(), keys,
      {"--frames", "1010", "--save", SaveAt(650, "called.qsd"), "--save", SaveAt(1000, "back.qsd")},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(Scene(Dump("called.qsd")), "02");
  const TJsonValue back = Dump("back.qsd");
  EXPECT_EQ(Scene(back), "00");
  EXPECT_EQ(At(back, "QorgPartyInfo.BattleCount").Num, 1);
  EXPECT_FALSE(SavedSwitch(back, 5));
  EXPECT_FALSE(SavedSwitch(back, 6)) << "common event 3 went on after the battle";
}

TEST_F(BattleMeetingReplayTest, AnEscapeThatEndsTheScriptIsTheEscapeOfItsOwnBattle) {
  // The chase two tiles right of the bell: the party flees its battle, which ends the chase's
  // script. Common event 4 calls another battle before that script goes on, and the script
  // still ends: its own battle was fled, whatever the other's result is to be.
  const TProgramResult result =
      Replay(Game(), WalkKeys({R, R, "UP", "UP", "UP"}),
             {"--frames", "1410", "--save", SaveAt(1400, "back.qsd")}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue back = Dump("back.qsd");
  EXPECT_EQ(Scene(back), "00");
  const TJsonValue& party = At(back, "QorgPartyInfo");
  EXPECT_EQ(At(party, "BattleCount").Num, 2) << "the chase's battle and common event 4's";
  EXPECT_EQ(At(party, "EscapeCount").Num, 1);
  EXPECT_FALSE(SavedSwitch(back, 7));
  EXPECT_FALSE(SavedSwitch(back, 2)) << "the chase's script ended at the escape";
}

TEST_F(BattleMeetingReplayTest, AShopCalledInTheFrameOfAnotherWaitsForTheField) {
  // The market bell two tiles left of the bell: common event 5 opens its shop, and common event
  // 6, next in the same frame, reaches its own shop line. That line waits for the field: the
  // first shop opens, is left without a trade and its script takes that case; then the second
  // opens, is left too, and takes its own.
  const TProgramResult result = Replay(
      Game(), WalkKeys({L, L, "UP", "UP", "UP"}).TapAt(600, "ESCAPE").TapAt(720, "ESCAPE"),
      {"--frames", "910", "--save", SaveAt(650, "between.qsd"), "--save", SaveAt(900, "back.qsd")},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue between = Dump("between.qsd");
  EXPECT_EQ(Scene(between), "03") << "the second shop is open";
  EXPECT_EQ(SwitchesOn(between), std::vector<int>{4}) << "the first shop's script read its own";
  EXPECT_TRUE(SavedSwitch(between, 9));
  const TJsonValue back = Dump("back.qsd");
  EXPECT_EQ(Scene(back), "00");
  EXPECT_EQ(SwitchesOn(back), std::vector<int>{4});
  EXPECT_FALSE(SavedSwitch(back, 10));
  EXPECT_TRUE(SavedSwitch(back, 11));
  EXPECT_FALSE(SavedSwitch(back, 8));
  EXPECT_FALSE(SavedSwitch(back, 9));
}

TEST_F(BattleMeetingReplayTest, AGameOverCalledOnATroopPageIsNotTakenOverByTheMenu) {
  // The doom two tiles right of the chase: its goblin's page calls the game over, then opens
  // the menu. The menu is not opened off the field: the game over comes.
  const TProgramResult result =
      Replay(Game(), WalkKeys({R, R, R, R, "UP", "UP", "UP"}),
             {"--frames", "910", "--save", SaveAt(900, "doom.qsd")}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(Scene(Dump("doom.qsd")), "07");
}
