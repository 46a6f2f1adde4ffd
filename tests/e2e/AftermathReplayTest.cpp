// Replays on the aftermath fixture: what a battle leaves behind on the field. The goblin's
// page poisons and dazes Ann, brings Cy in and sends Bo away before the goblin falls.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AftermathReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("aftermath"); }
  // New Game, a step down onto the trap, and the victory's lines closed one by one.
  static TPlayScript BattleKeys() {
    TPlayScript keys = TitleNewGame();
    keys.Press(380, "DOWN", 4);
    for (int frame = 700; frame <= 1400; frame += 40) keys.TapAt(frame, "RETURN");
    return keys;
  }
  // Steps left, one each 24 frames from the given frame.
  static TPlayScript LeftSteps(int from, int count) {
    TPlayScript keys;
    for (int i = 0; i < count; ++i) keys.Press(from + 24 * i, "LEFT", 4);
    return keys;
  }
  static const TJsonValue& Hero(const TJsonValue& dump, int id) {
    return EntryWithId(At(dump, "QorgPlayer"), id);
  }
  static std::string Members(const TJsonValue& dump) {
    return At(dump, "QorgPartyInfo.MemberIds").Text;
  }
};

} // namespace

TEST_F(AftermathReplayTest, AHeroWhoJoinedInBattleGainsItsExperienceAndAPoisonLastsPastASave) {
  // The victory gives its 6 experience to the heroes in the party at its end, Ann and Cy, not
  // to Bo who left. The daze ends with the battle; the poison lasts and takes 5 HP from Ann at
  // every step on the field, also once the game is saved and loaded from the title.
  TTempFolder game;
  CopyGameFolder(Game(), game);
  const std::string save = game.Path() + "Save01.qsd";
  const TProgramResult first =
      Replay(game.Path(), BattleKeys() + LeftSteps(1500, 3),
             {"--frames", "1600", "--save", "1590:" + save}, {"TestPlay", "", "Window"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Err, "");
  const TJsonValue walked = DumpSave(game.Path(), save);
  ASSERT_EQ(At(walked, "QorgSystem.Scene").Text, "00");
  EXPECT_TRUE(SavedSwitch(walked, 1)) << "the trap's script ran on after the victory";
  EXPECT_EQ(At(walked, "QorgPartyInfo.VictoryCount").Num, 1);
  EXPECT_EQ(Members(walked), "01000300") << "Ann and Cy";
  EXPECT_EQ(At(Hero(walked, 1), "Exp").Num, 6);
  EXPECT_EQ(At(Hero(walked, 2), "Exp").Num, 0) << "Bo left before the victory";
  EXPECT_EQ(At(Hero(walked, 3), "Exp").Num, 6);
  EXPECT_EQ(At(Hero(walked, 1), "ConditionTurns").Text, "000001000000")
      << "the poison is held, the daze is not";
  EXPECT_EQ(At(Hero(walked, 1), "HP").Num, 85) << "three poisoned steps";
  EXPECT_EQ(At(Hero(walked, 3), "HP").Num, 80);

  const std::string after = Work.Path() + "after.qsd";
  const TProgramResult loaded =
      Replay(game.Path(), TitleContinue() + LeftSteps(600, 2),
             {"--frames", "700", "--save", "690:" + after}, {"TestPlay", "", "Window"});
  ASSERT_EQ(loaded.Status, 0) << loaded.Err;
  const TJsonValue later = DumpSave(game.Path(), after);
  EXPECT_EQ(At(later, "QorgPartyInfo.StepCount").Num, 6);
  EXPECT_EQ(At(Hero(later, 1), "ConditionTurns").Text, "000001000000");
  EXPECT_EQ(At(Hero(later, 1), "HP").Num, 75) << "two more poisoned steps after the load";
  EXPECT_EQ(At(Hero(later, 3), "HP").Num, 80);
}
