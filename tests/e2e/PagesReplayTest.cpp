// Replays on the pages fixture, where pages of the room's events depend on what the party owns
// and a scene changes what it owns: the field must show the pages that hold when it comes back.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// After New Game the party starts at (10, 8) of the room, the merchant on its right, the guard
// and the herbalist above it, the thorns below it.
class PagesReplayTest : public TReplayTest {
protected:
  static std::string Game() { return FixtureGameFolder("pages"); }
  // The key script played in test play for the frames without an error, with a shot named
  // "back" and the state saved, both ten frames before their end.
  TJsonValue PlayToSave(const TPlayScript& keys, int frames) {
    return PlayAndDump(Game(), keys, frames - 10,
                       {"--frames", std::to_string(frames), "--shot", ShotAt(frames - 10, "back")},
                       {"TestPlay", "", "Window"});
  }
  // The sprite an event of the dumped save shows, its file and index.
  static std::string SpriteOf(const TJsonValue& dump, int event) {
    const TJsonValue& e = EntryWithId(At(dump, "QorgMap.Events"), event);
    return At(e, "SpriteName").Text + " " +
           std::to_string(static_cast<int>(At(e, "SpriteIndex").Num));
  }
};

} // namespace

TEST_F(PagesReplayTest, TradesInTheShopTurnThePagesOfWhatThePartyOwns) {
  // Right into the merchant, who gives 100 gold and a potion, which turns the herbalist into a
  // chest, and opens his shop. A gem is bought for the 100 gold and the potion sold; back on
  // the field the guard is a chest, as a gem is owned, and the herbalist is back.
  const TPlayScript keys = TitleNewGame()
                               .Press(380, "RIGHT", 4)
                               .TapAt(450, "RETURN")
                               .TapAt(470, "RETURN")
                               .TapAt(490, "RETURN")
                               .TapAt(540, "ESCAPE")
                               .Press(560, "DOWN")
                               .TapAt(580, "RETURN")
                               .TapAt(600, "RETURN")
                               .TapAt(620, "RETURN")
                               .TapAt(660, "ESCAPE")
                               .TapAt(690, "ESCAPE");
  const TJsonValue dump = PlayToSave(keys, 810);
  ASSERT_EQ(At(dump, "QorgPartyInfo.InventoryIds").Text, "0200") << "the gem alone";
  EXPECT_EQ(SpriteOf(dump, 2), "Objects 0") << "the guard";
  EXPECT_EQ(SpriteOf(dump, 3), "People 1") << "the herbalist";
  EXPECT_TRUE(MatchesGoldenShot("PagesAfterTheShop.png", ShotPath("back")));
}

TEST_F(PagesReplayTest, APotionUsedUpInTheMenuTakesAwayThePageThatNeededIt) {
  // Down onto the thorns, which hurt Ann and leave a potion: the herbalist is a chest. The
  // menu's items, the potion, on Ann; back on the field the herbalist is back.
  const TPlayScript keys = TitleNewGame()
                               .Press(380, "DOWN", 4)
                               .TapAt(440, "ESCAPE")
                               .TapAt(480, "RETURN")
                               .TapAt(520, "RETURN")
                               .TapAt(560, "RETURN")
                               .TapAt(600, "ESCAPE")
                               .TapAt(640, "ESCAPE")
                               .TapAt(680, "ESCAPE");
  const TJsonValue dump = PlayToSave(keys, 800);
  ASSERT_EQ(At(dump, "QorgPartyInfo.InventoryIds").Text, "") << "the potion used";
  ASSERT_EQ(At(EntryWithId(At(dump, "QorgPlayer"), 1), "HP").Num, 100) << "on Ann";
  EXPECT_EQ(SpriteOf(dump, 3), "People 1") << "the herbalist";
  EXPECT_TRUE(MatchesGoldenShot("PagesAfterTheMenu.png", ShotPath("back")));
}
