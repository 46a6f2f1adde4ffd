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
  const TJsonValue dump =
      PlayAndDump(FixtureGameFolder("fallen"), TitleNewGame(), 690,
                  {"--frames", "700", "--shot", ShotAt(690, "over")}, {"TestPlay", "", "Window"});
  EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "07") << "game over";
  EXPECT_EQ(At(dump, "QorgParty.MapId").Num, 2) << "in the yard";
  for (int hero : {1, 3})
    EXPECT_EQ(At(EntryWithId(At(dump, "QorgPlayer"), hero), "HP").Num, 0) << "hero " << hero;
  EXPECT_TRUE(MatchesGoldenShot("GameOverScene.png", ShotPath("over")));
}
