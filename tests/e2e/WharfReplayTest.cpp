// Replays on the wharf fixture, where a map event's parallel script carries the party off its
// map inside the step of another event walking by its page's own route.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/ReplayKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WharfReplayTest : public TReplayTest {};

} // namespace

TEST_F(WharfReplayTest, TheRouteWhoseStepLetTheFerrymanCarryThePartyOffEndsWithItsMap) {
  // New Game, and aboard the boat below the start; in frame 471 the porter's step into the
  // ferryman updates him, and his script carries the boat to (5, 5) of the yard: the porter's
  // page, route and all, goes with the room while the step that began it is still under way.
  TPlayScript keys(220);
  keys.Tap("RETURN", 160); // New Game
  keys.Tap("RETURN", 100); // aboard
  const std::string game = FixtureGameFolder("wharf");
  const std::string save = Work.Path() + "yard.qsd";
  const TProgramResult result = Replay(
      game, keys, {"--save", std::to_string(keys.Frame) + ":" + save}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue dump = DumpSave(game, save);
  const TJsonValue& party = *dump.Find("QorgParty");
  ASSERT_EQ(party.Find("MapId")->Num, 2) << "in the yard";
  EXPECT_EQ(party.Find("VehicleKind")->Num, 1) << "aboard the boat";
  EXPECT_EQ(SavedVariable(dump, 1), 2) << "the map written after the move";
  EXPECT_EQ(SavedVariable(dump, 2), 5);
  EXPECT_EQ(SavedVariable(dump, 3), 5);
}
