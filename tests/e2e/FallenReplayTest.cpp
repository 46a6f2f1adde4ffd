// Replays on the fallen fixture, where the whole party falls by a parallel script while a
// message is open: the game-over check lets the map run until the message has closed, and the
// script that waited for it moves the party to another map meanwhile, under the parallel
// script whose command is still running.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FallenReplayTest : public TReplayTest {};

} // namespace

TEST_F(FallenReplayTest, APartyFallenUnderAMessageWhoseScriptLeavesTheMapEndsTheGame) {
  // New Game, Ann and Cy in the party: the herald's greeting opens at once; two seconds later
  // the thorns hurt every hero past death. The greeting closes, the herald's transfer to the
  // yard runs while it does, and the game is over, the party in the yard; the thorns' command
  // returns through an event of the room that the yard's events replaced.
  const std::string game = FixtureGameFolder("fallen");
  const std::string save = Work.Path() + "fallen.qsd";
  const TProgramResult result =
      Replay(game, "220 RETURN tap\n",
             {"--frames", "700", "--shot", ShotAt(690, "over"), "--save", "690:" + save},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue dump = DumpSave(game, save);
  EXPECT_EQ(dump.Find("QorgSystem")->Find("Scene")->Text, "07") << "game over";
  EXPECT_EQ(dump.Find("QorgParty")->Find("MapId")->Num, 2) << "in the yard";
  for (int hero : {1, 3})
    EXPECT_EQ(EntryWithId(*dump.Find("QorgPlayer"), hero).Find("HP")->Num, 0) << "hero " << hero;
  EXPECT_TRUE(MatchesGoldenShot("GameOverScene.png", ShotPath("over")));
}
