// The shop played by the headless runner on the shop fixture: New Game, a word with the merchant
// below the start, and what the shop leaves in the game state.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

namespace {

// New Game at frame 90; the merchant's first words fill the purse with 250 gold and give three
// potions (price 15) and an old coin, then open the shop at frame 200.
TPlayScript OpenShop() {
  return TPlayScript().TapAt(90, "RETURN").TapAt(200, "RETURN");
}

class ShopReplayTest : public TReplayTest {
protected:
  TProgramResult Replay(const TPlayScript& keys, const std::vector<std::string>& options) {
    return TReplayTest::Replay(FixtureGameFolder("shop"), OpenShop() + keys, options,
                               {"TestPlay", "", "Window"});
  }
  // The party record and the switches of a save the replay wrote, as the data tool shows them.
  std::string SavedPartyAndSwitches(const std::string& save) {
    const TJsonValue dump = DumpSave(FixtureGameFolder("shop"), save);
    TJsonValue picked = TJsonValue::Object();
    picked.Add("QorgPartyInfo", At(dump, "QorgPartyInfo"));
    picked.Add("Switches", At(dump, "QorgSystem.Switches"));
    return WriteJson(picked);
  }
};

} // namespace

TEST_F(ShopReplayTest, BuyingTwoSwordsAndSellingThreePotions) {
  // Buy; the sword (100) with up, which asks for ten more but stops at the two that 250 gold
  // pay for; bought at 280. Then back to the main choice, sell, the potions, right twice for
  // all three, sold at 400; back twice and out of the shop.
  const TPlayScript keys = TPlayScript()
                               .TapAt(230, "RETURN")
                               .TapAt(250, "RETURN")
                               .Press(260, "UP")
                               .TapAt(280, "RETURN")
                               .TapAt(320, "ESCAPE")
                               .Press(340, "DOWN")
                               .TapAt(350, "RETURN")
                               .TapAt(370, "RETURN")
                               .Press(380, "RIGHT")
                               .Press(384, "RIGHT")
                               .TapAt(400, "RETURN")
                               .TapAt(450, "ESCAPE")
                               .TapAt(480, "ESCAPE");
  const std::string save = Work.Path() + "traded.qsd";
  TProgramResult result = Replay(
      keys, {"--frames", "560", "--shot", ShotAt(240, "buy"), "--shot", ShotAt(279, "picker"),
             "--shot", ShotAt(309, "bought"), "--shot", ShotAt(310, "after"), "--shot",
             ShotAt(330, "main"), "--shot", ShotAt(360, "sell"), "--shot",
             ShotAt(390, "sellpicker"), "--save", "550:" + save});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayBuyList.png", ShotPath("buy")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayPicker.png", ShotPath("picker")));
  // The bought message from frame 280 to 309, the list again at 310.
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayBought.png", ShotPath("bought")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayBuyListAfter.png", ShotPath("after")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayMainChoiceAgain.png", ShotPath("main")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplaySellList.png", ShotPath("sell")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplaySellPicker.png", ShotPath("sellpicker")));
  // 250 - 200 + 3 x 7 gold, two swords and the coin; the traded branch turned switch 2 on.
  EXPECT_TRUE(MatchesGoldenText("ShopReplayTraded.json", SavedPartyAndSwitches(save)));
}

TEST_F(ShopReplayTest, LeavingWithoutATradeTakesTheOtherBranch) {
  const std::string save = Work.Path() + "left.qsd";
  TProgramResult result =
      Replay(TPlayScript().TapAt(230, "ESCAPE"), {"--frames", "300", "--save", "290:" + save});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The purse untouched; switch 3, not switch 2.
  EXPECT_TRUE(MatchesGoldenText("ShopReplayNotTraded.json", SavedPartyAndSwitches(save)));
}

TEST_F(ShopReplayTest, TheHerbalistOnlySellsAndTheCollectorOnlyBuys) {
  // Left to the herbalist, whose face stands beside words of the second set; out with cancel.
  // Right to the collector, third set; out with cancel again.
  const TPlayScript keys = TPlayScript()
                               .Press(200, "LEFT")
                               .TapAt(220, "RETURN")
                               .TapAt(280, "ESCAPE")
                               .Press(320, "RIGHT")
                               .TapAt(340, "RETURN")
                               .TapAt(400, "ESCAPE");
  const std::string save = Work.Path() + "neither.qsd";
  TProgramResult result = Replay(keys, {"--frames", "470", "--shot", ShotAt(260, "herbs"), "--shot",
                                        ShotAt(380, "old"), "--save", "460:" + save});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayHerbalist.png", ShotPath("herbs")));
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayCollector.png", ShotPath("old")));
  // Neither traded: switches 5 and 7; the merchant's purse was never filled.
  EXPECT_TRUE(MatchesGoldenText("ShopReplayNeitherTraded.json", SavedPartyAndSwitches(save)));
}

TEST_F(ShopReplayTest, AnItemOfPrice1IsSoldForNoGold) {
  // New Game; up to the tailor, who gives a button (price 1) and opens a shop that only buys.
  // The button is offered in colour 0; sold for 1 div 2 = 0 gold, it leaves the inventory.
  const TPlayScript keys = TPlayScript()
                               .TapAt(90, "RETURN")
                               .Press(200, "UP", 4)
                               .TapAt(230, "RETURN")
                               .TapAt(290, "RETURN")
                               .TapAt(310, "RETURN")
                               .TapAt(370, "ESCAPE");
  const std::string save = Work.Path() + "button.qsd";
  TProgramResult result = TReplayTest::Replay(
      FixtureGameFolder("shop"), keys,
      {"--frames", "440", "--shot", ShotAt(280, "sell"), "--save", "430:" + save},
      {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(MatchesGoldenShot("ShopReplayButton.png", ShotPath("sell")));
  const TJsonValue dump = DumpSave(FixtureGameFolder("shop"), save);
  const TJsonValue& party = At(dump, "QorgPartyInfo");
  EXPECT_EQ(At(party, "Gold").Num, 0);
  EXPECT_EQ(At(party, "InventoryIds").Text, "");
}
