// Replays on the pages fixture, where pages of the room's events depend on what the party owns
// and a scene changes what it owns: the field must show the pages that hold when it comes back.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// New Game once the title is up; the party starts at (10, 8) of the room, the merchant on its
// right, the gate and the herbalist above it.
constexpr const char* NewGameKey = "220 RETURN tap\n";

class PagesReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("pages"); }
  // The sprite an event of the dumped save shows, its file and index.
  static std::string SpriteOf(const TJsonValue& dump, int event) {
    const TJsonValue& e = EntryWithId(*dump.Find("QorgMap")->Find("Events"), event);
    return e.Find("SpriteName")->Text + " " +
           std::to_string(static_cast<int>(e.Find("SpriteIndex")->Num));
  }
};

} // namespace

TEST_F(PagesReplayTest, TradesInTheShopTurnThePagesOfWhatThePartyOwns) {
  // Right into the merchant, who gives 100 gold and a potion, which shows the herbalist's
  // chest, and opens his shop. A gem is bought for the 100 gold and the potion sold; back on
  // the field the gate is open, as a gem is owned, and the chest is gone with the potion.
  const std::string keys = std::string(NewGameKey) +
                           "380 RIGHT down\n384 RIGHT up\n"
                           "450 RETURN tap\n470 RETURN tap\n490 RETURN tap\n540 ESCAPE tap\n"
                           "560 DOWN down\n562 DOWN up\n580 RETURN tap\n600 RETURN tap\n"
                           "620 RETURN tap\n660 ESCAPE tap\n690 ESCAPE tap\n";
  const std::string save = Work.Path() + "back.qsd";
  const TProgramResult result = Replay(
      Game(), keys, {"--frames", "810", "--shot", ShotAt(800, "back"), "--save", "800:" + save},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const TJsonValue dump = DumpSave(Game(), save);
  ASSERT_EQ(dump.Find("QorgPartyInfo")->Find("InventoryIds")->Text, "0200") << "the gem alone";
  EXPECT_EQ(SpriteOf(dump, 2), "Objects 0") << "the gate";
  EXPECT_EQ(SpriteOf(dump, 3), "People 1") << "the herbalist";
  EXPECT_TRUE(MatchesGoldenShot("PagesAfterTheShop.png", ShotPath("back")));
}
