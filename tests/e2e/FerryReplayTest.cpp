// Replays on the ferry and wharf fixtures, where a map event's parallel script carries the party
// off its map aboard the boat and goes on there.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/ReplayKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FerryReplayTest : public TReplayTest {};

} // namespace

TEST_F(FerryReplayTest, TheLinesAfterTheVehicleMoveReadTheNewMapAndPlace) {
  // New Game, and aboard the boat below the start; in frame 471 the ferryman carries it to
  // (5, 5) of the yard, facing down, and writes where the party is. Its next line names its own
  // event, whose map is gone: it does nothing, and the yard, which has no events, is not asked.
  // On the wharf the ferryman's script runs inside the step of a porter whose page's route walks
  // him into the ferryman: the porter's page, route and all, goes with the room during the step.
  TPlayScript keys(220);
  keys.Tap("RETURN", 160); // New Game
  keys.Tap("RETURN", 100); // aboard
  for (const std::string fixture : {"ferry", "wharf"}) {
    SCOPED_TRACE(fixture);
    const TJsonValue dump =
        PlayAndDump(FixtureGameFolder(fixture), keys, keys.Frame, {}, {"TestPlay", "", "Window"});
    const TJsonValue& party = At(dump, "QorgParty");
    ASSERT_EQ(At(party, "MapId").Num, 2) << "in the yard";
    EXPECT_EQ(At(party, "VehicleKind").Num, 1) << "aboard the boat";
    EXPECT_EQ(At(party, "Direction").Text, "02") << "down, as the command gives it";
    EXPECT_EQ(SavedVariable(dump, 1), 2) << "the map written after the move";
    EXPECT_EQ(SavedVariable(dump, 2), 5);
    EXPECT_EQ(SavedVariable(dump, 3), 5);
  }
}
