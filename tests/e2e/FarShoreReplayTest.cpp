// Replays on the pier and slip fixtures, where a ferryman's parallel script carries the party
// aboard the boat to the far shore in the middle of another character's step: the frame goes on
// after the map change without the characters of the map that was left. On the quay he puts it
// elsewhere on its own map instead, and on the jetty he puts a porter elsewhere in the middle of
// the porter's own step.
#include "molven-data/Json.h"
#include "support/DumpPath.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/ReplayKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FarShoreReplayTest : public TReplayTest {
protected:
  // New Game and aboard the boat below the start; in frame 471 the ferryman carries the party
  // off. The run is saved 1.5 seconds after boarding. Steering holds right from aboard to the
  // end.
  TJsonValue Play(const std::string& fixture, bool steer = false) {
    TPlayScript keys(220);
    keys.Tap("RETURN", 160); // New Game
    keys.Tap("RETURN", 50);  // aboard
    if (steer) keys.Down("RIGHT");
    keys.Wait(90);
    return PlayAndDump(FixtureGameFolder(fixture), keys, keys.Frame, {},
                       {"TestPlay", "", "Window"});
  }

  // The party stands aboard the boat at (5, 5) of the map, where the ferryman put it, with no
  // step begun, and has not bumped into the bell below it.
  static void ExpectAboardWhereItWasPut(const TJsonValue& dump, int mapId) {
    const TJsonValue& party = At(dump, "QorgParty");
    EXPECT_EQ(At(party, "MapId").Num, mapId) << "on the map it was put on";
    EXPECT_EQ(At(party, "VehicleKind").Num, 1) << "aboard the boat";
    EXPECT_EQ(At(party, "X").Num, 5);
    EXPECT_EQ(At(party, "Y").Num, 5);
    EXPECT_EQ(At(party, "StepProgress").Num, 0);
    EXPECT_EQ(At(dump, "QorgBoat.X").Num, 5);
    EXPECT_EQ(SavedVariable(dump, 15), 0) << "the bell rang";
  }

  // The frame count the ferryman wrote when the party came, and the one a beast of the shore
  // wrote on its first update.
  static void ExpectFirstUpdateAfterTheArrival(const TJsonValue& dump, int variable,
                                               const char* beast) {
    EXPECT_EQ(SavedVariable(dump, variable), SavedVariable(dump, 19) + 1)
        << "the " << beast << " first had its update in the frame after the party came";
  }
};

} // namespace

TEST_F(FarShoreReplayTest, ThePartyCarriedOffInTheMiddleOfItsStepStandsWhereItWasPut) {
  // The party steers the boat at the ferryman's grass; the porter's step updates the party,
  // whose step updates the ferryman: his script places the boat, with the party, at (5, 5) of
  // the shore, facing down. The step the party was starting is not taken on the shore, though
  // the pond of the shore lies where it was steered, and the party does not bump into the bell
  // below it there, in the frame its decision was made on the pier.
  ExpectAboardWhereItWasPut(Play("pier", true), 2);
}

TEST_F(FarShoreReplayTest, ThePartyPutElsewhereOnItsMapInTheMiddleOfItsStepStandsWhereItWasPut) {
  // The party steers the boat at the ferryman on the water; its step updates him, and his script
  // puts the boat, with the party, at (5, 5) of the quay, facing down, and erases him. The water
  // the step was tested on is free by then, but the party takes no step from (5, 5), where the
  // grass keeps the boat from then on, nor bumps into the bell below it in that frame.
  ExpectAboardWhereItWasPut(Play("quay", true), 1);
}

TEST_F(FarShoreReplayTest, AnEventPutElsewhereInTheMiddleOfItsStepStandsWhereItWasPut) {
  // The porter's step right updates the ferryman, whose script puts the porter at (5, 5) and
  // erases himself. The tile the step was tested on is free by then, but the porter takes no
  // step from (5, 5): the stone right of it blocks every step he tries after.
  const TJsonValue dump = Play("jetty");
  const TJsonValue& porter = EntryWithId(At(dump, "QorgMap.Events"), 1);
  EXPECT_EQ(At(porter, "X").Num, 5);
  EXPECT_EQ(At(porter, "Y").Num, 5);
  EXPECT_EQ(At(porter, "StepProgress").Num, 0);
  EXPECT_FALSE(At(EntryWithId(At(dump, "QorgMap.Events"), 2), "Active").Bool) << "erased";
}

TEST_F(FarShoreReplayTest, ACharacterOfTheMapLeftTestsNoStepOnTheNewMap) {
  // The porter's diagonal step updates the ferryman on the tile it goes down through; once his
  // script has carried the party off, the porter tests neither the rest of that way (the gull's
  // tile) nor the other way round (the tern's).
  const TJsonValue dump = Play("slip");
  ASSERT_EQ(At(dump, "QorgParty.MapId").Num, 2) << "on the far shore";
  ExpectFirstUpdateAfterTheArrival(dump, 11, "gull");
  ExpectFirstUpdateAfterTheArrival(dump, 12, "tern");
}

TEST_F(FarShoreReplayTest, TheFieldUpdatesNoCharacterOfTheNewMapInTheFrameItCame) {
  // The ferryman's script carries the party off in the update of the slip's second event: the
  // field's update of the map's characters ends there, and the crab and the eel, third and
  // fourth on the shore, wait for the next frame as the gull and the tern do.
  const TJsonValue dump = Play("slip");
  ASSERT_EQ(At(dump, "QorgParty.MapId").Num, 2) << "on the far shore";
  ExpectFirstUpdateAfterTheArrival(dump, 13, "crab");
  ExpectFirstUpdateAfterTheArrival(dump, 14, "eel");
}
