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
  const TJsonValue dump =
      PlayAndDump(FixtureGameFolder("parting"), TitleNewGame().TapAt(380, "RETURN"), 472,
                  {"--frames", "480", "--shot", ShotAt(473, "yard")}, {"TestPlay", "", "Window"});
  ASSERT_EQ(At(dump, "QorgParty.MapId").Num, 2) << "in the yard";
  EXPECT_FALSE(At(dump, "QorgScreen.animationPlaying").Bool);
  EXPECT_TRUE(MatchesGoldenShot("PartingYard.png", ShotPath("yard")));
}
