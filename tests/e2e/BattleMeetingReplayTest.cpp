// Replays on the battlemeeting fixture, where a troop page meets the field: a page that sends
// the party elsewhere in the middle of its battle.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// New Game once the title is up; the party starts at (10, 8) and steps down into the trap.
constexpr const char* TrapKeys = "220 RETURN tap\n380 DOWN down\n384 DOWN up\n";

class BattleMeetingReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("battlemeeting"); }
  std::string SaveAt(int frame, const std::string& name) const {
    return std::to_string(frame) + ":" + Work.Path() + name;
  }
  TJsonValue Dump(const std::string& name) { return DumpSave(Game(), Work.Path() + name); }
  static std::string Scene(const TJsonValue& dump) {
    return dump.Find("QorgSystem")->Find("Scene")->Text;
  }
  static std::pair<double, double> Place(const TJsonValue& dump) {
    const TJsonValue& party = *dump.Find("QorgParty");
    return {party.Find("X")->Num, party.Find("Y")->Num};
  }
};

} // namespace

TEST_F(BattleMeetingReplayTest, ATransferFromATroopPageWaitsForTheField) {
  // The trap turns switch 1 on, so common event 1 counts the field's frames in variable 1, and
  // starts the goblin's battle. Its page waits a second, sends the party to (3, 3), waits
  // another second and ends the battle. The battle goes on undisturbed: no field transition is
  // shown and no field event steps in it; the party moves once the field has come back, after
  // the trap's script has run to its end.
  TProgramResult result = Replay(Game(), TrapKeys,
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
