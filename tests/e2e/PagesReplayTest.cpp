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
// right, the guard and the herbalist above it, the thorns below it.
constexpr const char* NewGameKey = "220 RETURN tap\n";

class PagesReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("pages"); }
  // The key script played in test play for the frames without an error, with a shot named
  // "back" and the state saved, both ten frames before their end.
  TJsonValue PlayToSave(const std::string& keys, int frames) {
    const std::string save = Work.Path() + "back.qsd";
    const std::string last = std::to_string(frames - 10);
    const TProgramResult result =
        Replay(Game(), keys,
               {"--frames", std::to_string(frames), "--shot", last + ":" + ShotPath("back"),
                "--save", last + ":" + save},
               {"TestPlay", "", "Window"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    return DumpSave(Game(), save);
  }
  // The sprite an event of the dumped save shows, its file and index.
  static std::string SpriteOf(const TJsonValue& dump, int event) {
    const TJsonValue& e = EntryWithId(*dump.Find("QorgMap")->Find("Events"), event);
    return e.Find("SpriteName")->Text + " " +
           std::to_string(static_cast<int>(e.Find("SpriteIndex")->Num));
  }
};

} // namespace

TEST_F(PagesReplayTest, TradesInTheShopTurnThePagesOfWhatThePartyOwns) {
  // Right into the merchant, who gives 100 gold and a potion, which turns the herbalist into a
  // chest, and opens his shop. A gem is bought for the 100 gold and the potion sold; back on
  // the field the guard is a chest, as a gem is owned, and the herbalist is back.
  const std::string keys = std::string(NewGameKey) +
                           "380 RIGHT down\n384 RIGHT up\n"
                           "450 RETURN tap\n470 RETURN tap\n490 RETURN tap\n540 ESCAPE tap\n"
                           "560 DOWN down\n562 DOWN up\n580 RETURN tap\n600 RETURN tap\n"
                           "620 RETURN tap\n660 ESCAPE tap\n690 ESCAPE tap\n";
  const TJsonValue dump = PlayToSave(keys, 810);
  ASSERT_EQ(dump.Find("QorgPartyInfo")->Find("InventoryIds")->Text, "0200") << "the gem alone";
  EXPECT_EQ(SpriteOf(dump, 2), "Objects 0") << "the guard";
  EXPECT_EQ(SpriteOf(dump, 3), "People 1") << "the herbalist";
  EXPECT_TRUE(MatchesGoldenShot("PagesAfterTheShop.png", ShotPath("back")));
}

TEST_F(PagesReplayTest, APotionUsedUpInTheMenuTakesAwayThePageThatNeededIt) {
  // Down onto the thorns, which hurt Ann and leave a potion: the herbalist is a chest. The
  // menu's items, the potion, on Ann; back on the field the herbalist is back.
  const std::string keys = std::string(NewGameKey) +
                           "380 DOWN down\n384 DOWN up\n440 ESCAPE tap\n480 RETURN tap\n"
                           "520 RETURN tap\n560 RETURN tap\n600 ESCAPE tap\n640 ESCAPE tap\n"
                           "680 ESCAPE tap\n";
  const TJsonValue dump = PlayToSave(keys, 800);
  ASSERT_EQ(dump.Find("QorgPartyInfo")->Find("InventoryIds")->Text, "") << "the potion used";
  ASSERT_EQ(EntryWithId(*dump.Find("QorgPlayer"), 1).Find("HP")->Num, 100) << "on Ann";
  EXPECT_EQ(SpriteOf(dump, 3), "People 1") << "the herbalist";
  EXPECT_TRUE(MatchesGoldenShot("PagesAfterTheMenu.png", ShotPath("back")));
}
