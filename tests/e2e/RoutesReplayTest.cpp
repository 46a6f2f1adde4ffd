// Replays on the routes fixture, where a wait for the map's move routes meets characters that
// leave: a thief who erases itself under its own route, a runner whose page goes while it walks.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RoutesReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("routes"); }
};

} // namespace

TEST_F(RoutesReplayTest, AWaitForMovesDoesNotWaitForAWalkerThatLeftTheMap) {
  // New Game, a step into the thief below the start or the lever right of it, and a step left
  // four seconds on. The script that waits for every route goes on to its switch, and the
  // player walks again; the runner keeps its route for when its page comes back.
  struct TCase {
    const char* Walker;
    const char* Key;
    int Switch;
  };
  TJsonValue last; // the runner whose page went
  for (const TCase& c : {TCase{"the thief erased under its route", "DOWN", 1},
                         TCase{"the runner whose page went", "RIGHT", 2}}) {
    SCOPED_TRACE(c.Walker);
    const TJsonValue dump =
        PlayAndDump(Game(), TitleNewGame().Press(380, c.Key, 4).Press(620, "LEFT", 4), 700,
                    {"--frames", "710"}, {"TestPlay", "", "Window"});
    EXPECT_TRUE(SavedSwitch(dump, c.Switch)) << "the waiting script ran to its end";
    EXPECT_EQ(At(dump, "QorgScripter.CallStack").Items.size(), 0u);
    EXPECT_EQ(At(dump, "QorgParty.X").Num, 9) << "the player walks again";
    last = dump;
  }
  const TJsonValue& runner = EntryWithId(At(last, "QorgMap.Events"), 3);
  EXPECT_EQ(At(runner, "X").Num, 14);
  EXPECT_TRUE(At(runner, "ForcedRouteActive").Bool);
}
