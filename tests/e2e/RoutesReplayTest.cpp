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
  for (const TCase& c : {TCase{"the thief erased under its route", "DOWN", 1},
                         TCase{"the runner whose page went", "RIGHT", 2}}) {
    SCOPED_TRACE(c.Walker);
    const std::string keys = std::string("220 RETURN tap\n380 ") + c.Key + " down\n384 " + c.Key +
                             " up\n620 LEFT down\n624 LEFT up\n";
    const std::string save = Work.Path() + "after.qsd";
    const TProgramResult result = Replay(Game(), keys, {"--frames", "710", "--save", "700:" + save},
                                         {"TestPlay", "", "Window"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const TJsonValue dump = DumpSave(Game(), save);
    EXPECT_TRUE(SavedSwitch(dump, c.Switch)) << "the waiting script ran to its end";
    EXPECT_EQ(dump.Find("QorgScripter")->Find("CallStack")->Items.size(), 0u);
    EXPECT_EQ(dump.Find("QorgParty")->Find("X")->Num, 9) << "the player walks again";
  }
  const TJsonValue dump = DumpSave(Game(), Work.Path() + "after.qsd");
  const TJsonValue& runner = EntryWithId(*dump.Find("QorgMap")->Find("Events"), 3);
  EXPECT_EQ(runner.Find("X")->Num, 14);
  EXPECT_TRUE(runner.Find("ForcedRouteActive")->Bool);
}
