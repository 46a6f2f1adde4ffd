// Replays on the parting fixture, where the party leaves a map while an animation plays on one
// of its events, carried away aboard the boat: the animation ends with the map it was shown on.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PartingReplayTest : public TReplayTest {};

} // namespace

TEST_F(PartingReplayTest, AnAnimationOnAnEventEndsWhenTheBoatCarriesThePartyOffItsMap) {
  // New Game, and aboard the boat below the start. In frame 471 the lantern shows its
  // animation, four frames long, on itself and moves the boat to the yard: from frame 472 the
  // yard shows, without the lantern and without its animation.
  const std::string game = FixtureGameFolder("parting");
  const std::string save = Work.Path() + "yard.qsd";
  const TProgramResult result =
      Replay(game, "220 RETURN tap\n380 RETURN tap\n",
             {"--frames", "480", "--shot", ShotAt(473, "yard"), "--save", "472:" + save},
             {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue dump = DumpSave(game, save);
  ASSERT_EQ(dump.Find("QorgParty")->Find("MapId")->Num, 2) << "in the yard";
  EXPECT_FALSE(dump.Find("QorgScreen")->Find("animationPlaying")->Bool);
  EXPECT_TRUE(MatchesGoldenShot("PartingYard.png", ShotPath("yard")));
}
