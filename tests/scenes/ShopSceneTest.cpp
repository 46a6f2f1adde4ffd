/*
 * Plays the shop scene by key presses on the "shop" fixture game and checks its states, windows,
 * sounds, gold and item counts; the rules for cutting words, for who can use an item and for
 * equipment marks are called directly. A test fills in the fixture's TShopSetup, opens the shop
 * and reads Result back from the same object, where 1 means nothing was traded and 0 that
 * something was. Choose moves a window's cursor and decides, and the outcome can be checked as
 * soon as it returns. Between two openings the scene must be reset or left, while gold, items and
 * setup carry over within a test, so the cases set what they depend on.
 */
#include "scenes/QS_Shop.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Item.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "graphics/GR_CharSet.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_Map.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"
#include "support/Golden.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <vector>

namespace {

// The shop fixture's items and heroes.
enum TItem : int32_t {
  // The values are database ids: they go to DBItem->GetByID, the goods and the equipment slots as
  // they are.
  iPotion = 1,
  iSword = 2,
  iShield = 3,
  iHelm = 4,
  iHerb = 5,
  iOldCoin = 6,
  iDagger = 7,
  iMaul = 8
};
enum THero : int32_t { hTess = 1, hRook = 2, hMira = 3 };

// The gold window shows the party's own money.
class TShopWindowHost : public TSceneWindowHost {
public:
  int32_t PartyGold() override { return QorgPartyInfo->Gold; }
};

class ShopSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    // Before the game's folder is chosen: the host's test graphic has a folder of its own.
    Host.reset();
    Host = std::make_unique<TShopWindowHost>();
    // Also points WindowHost at the new host; the one that the base SetUp installed is gone.
    OpenFixtureGame("shop");
    // The map's load makes the sprites' background see-through.
    CharSets().Transparent = true;
    Setup = TShopSetup();
    // An entry number in the tests is a position in this list and not an item id: entry 4 is the
    // dagger, whose id is 7.
    Setup.Goods = {iSword, iShield, iHelm, iHerb, iDagger};
    QorgSystem->Scene = scShop;
  }
  TQorCharSetGraphic& CharSets() { return *QorgMap->GetCharSetGraphic(); }
  TQorgPlayerItem& Hero(int32_t id) { return *QorgPlayer->GetByID(id); }
  TQorgPartyInfo& Party() { return *QorgPartyInfo; }
  void Open(int32_t kind) {
    // Set before the pass, because the scene takes the kind when it starts.
    Setup.ShopKind = kind;
    Frame(Shop);
    ASSERT_TRUE(Shop.Started);
  }
  // Takes two passes: the first delivers the key and the second lets the shop act on it.
  void Press(int virtualKey) {
    PressKey(Shop, virtualKey);
    Frame(Shop);
  }
  // A key press, with only the sounds it makes.
  void Tap(int virtualKey) {
    Host->Sounds.clear();
    Press(virtualKey);
  }
  void MoveTo(TQorWindow& window, int entry) {
    // A move that scrolls the list leaves ScrollOffset running back to 0 over several passes, and
    // the next press waits for that. The limit of 40 presses ends the loop if the entry cannot be
    // reached.
    for (int i = 0; i < 40 && window.CursorIndex != entry; ++i) {
      Press(window.CursorIndex < entry ? VK_DOWN : VK_UP);
      while (window.ScrollOffset != 0) Frame(Shop);
    }
    ASSERT_EQ(window.CursorIndex, entry);
  }
  void Choose(TQorWindow& window, int entry) {
    MoveTo(window, entry);
    Tap(VK_RETURN);
  }
  std::vector<TSystemSoundKind> Sounds(std::initializer_list<TSystemSoundKind> kinds) {
    return kinds;
  }

  TShopSetup Setup;
  // Declared after Setup because it is built from it. It keeps using that object, which is why
  // tests can change Setup between openings and find Result there.
  TQorShopScene Shop{Setup};
};

} // namespace

TEST(ShopWordTest, AWordIsCutAtACharacterBoundary) {
  const std::string kana = "\x82\xA0\x82\xA2\x82\xA4"; // three double-byte characters
  // Width counts bytes, and a character that does not fit whole is dropped. In a width of 5 the
  // third character would need bytes 5 and 6, so 4 bytes stay; with the "x" in front, a width of 4
  // holds 1 + 2 = 3 bytes.
  struct TCase {
    std::string Text;
    int Width;
    std::string Expected;
  } cases[] = {
      {"Welcome", 50, "Welcome"},
      {"Welcome", 4, "Welc"},
      {"Welcome", 0, ""},
      {kana, 6, kana},
      {kana, 5, kana.substr(0, 4)},
      {"x" + kana, 4, "x" + kana.substr(0, 2)},
      {"x" + kana, 3, "x" + kana.substr(0, 2)},
      {"ab\x82", 3, "ab\x82"}, // a lone lead byte at the end stands alone
      {"a\x82\xA0z", 2, "a"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TQorShopScene::CutWord(c.Text, c.Width), c.Expected) << c.Text << " " << c.Width;
}

TEST_F(ShopSceneTest, TheMainChoiceIsAListOfThreeUnderTheGreeting) {
  Open(skBuyAndSell);
  EXPECT_EQ(Shop.State, ssMainChoice);
  EXPECT_EQ(Setup.Result, 1) << "nothing traded yet";
  // Entry 0 buys, 1 sells and 2 leaves.
  EXPECT_EQ(Shop.MessagePane.ItemCount, 3);
  EXPECT_EQ(Shop.MessagePane.InsetX, 14);
  EXPECT_EQ(Shop.MessagePane.InsetY, 24);
  EXPECT_EQ(Shop.MessagePane.ItemWidth, 292);
  EXPECT_TRUE(Shop.MessagePane.CursorActive);
  EXPECT_EQ(Screen().Brightness, 100);
  // A started scene would not read the new style; the reset makes the next pass start it again.
  Shop.Reset();

  // No such style: the words are empty and the shop still works.
  Setup.MessageStyle = 3;
  Open(skBuyAndSell);
  Choose(Shop.MessagePane, 0);
  EXPECT_EQ(Shop.State, ssBuyList);
}

TEST_F(ShopSceneTest, BuyingPaysAndTheMaximumKeepsToTheGoldAndTo99Held) {
  // The maximum is the smaller of gold / price and 99 - held. 250 gold buys 250 / 100 = 2 swords;
  // with 1000 gold and 97 held the room of 2 decides over the 10 affordable. The free herb must
  // not be divided by its price of 0: only the room counts.
  struct TCase {
    int32_t Gold;
    int Entry; // of the goods: sword 100, shield 40, helm 30, herb 0, dagger 20
    int32_t Held;
    int32_t Maximum;
  } cases[] = {
      {250, 0, 0, 2}, {1000, 0, 97, 2},   {99, 1, 0, 2},  {5, 3, 0, 99},
      {5, 3, 97, 2},  {999999, 4, 0, 99}, {40, 1, 98, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Gold << " " << c.Entry << " " << c.Held);
    const int32_t item = Setup.Goods[static_cast<size_t>(c.Entry)];
    // Earlier cases bought some of the same items, so the count is brought to 0 first and then to
    // exactly Held.
    Party().RemoveItems(item, 99);
    Party().AddItems(item, c.Held);
    Party().Gold = c.Gold;
    Open(skBuyOnly);
    Choose(Shop.BuyWindow, c.Entry);
    ASSERT_EQ(Shop.State, ssBuyQuantity);
    EXPECT_EQ(Host->Sounds, Sounds({sskDecision}));
    EXPECT_EQ(Shop.NumberWindow.ItemId, item);
    EXPECT_EQ(Shop.NumberWindow.Quantity, 1);
    EXPECT_EQ(Shop.NumberWindow.Maximum, c.Maximum);
    EXPECT_FALSE(Shop.NumberWindow.Selling);
    Press(VK_UP); // ten more, cut to the maximum
    // The picker opens at 1, so ten more make 11 unless the maximum is lower.
    EXPECT_EQ(Shop.NumberWindow.Quantity, std::min(11, c.Maximum));
    const int32_t quantity = Shop.NumberWindow.Quantity;
    Tap(VK_RETURN);
    EXPECT_EQ(Shop.State, ssBought);
    EXPECT_EQ(Setup.Result, 0);
    // In the first case 250 - 2 x 100 leaves 50; the free herbs leave the 5 gold untouched.
    EXPECT_EQ(Party().Gold, c.Gold - quantity * DBItem->GetByID(item)->Price);
    EXPECT_EQ(Party().GetOwnedCount(item), c.Held + quantity);
    EXPECT_EQ(Shop.NumberWindow.ItemId, 0) << "the picker is emptied";
    Shop.Reset();
  }
}

TEST_F(ShopSceneTest, ABuyIsRefusedWithoutGoldAt99HeldAndPastTheGoods) {
  // One less than the price, the closest amount that is still refused.
  Party().Gold = 39;
  Open(skBuyOnly);
  Choose(Shop.BuyWindow, 1); // the shield costs 40
  EXPECT_EQ(Host->Sounds, Sounds({sskBuzzer}));
  EXPECT_EQ(Shop.State, ssBuyList);

  // Added while the shop is open: the count held is looked up again for the decision and not kept
  // from the opening.
  Party().AddItems(iHerb, 99);
  Choose(Shop.BuyWindow, 3); // free, but 99 are held
  EXPECT_EQ(Host->Sounds, Sounds({sskBuzzer}));
  EXPECT_EQ(Shop.State, ssBuyList);
  Shop.Reset();

  // An empty list shows one empty entry, and it cannot be bought.
  Setup.Goods.clear();
  Open(skBuyOnly);
  EXPECT_EQ(Shop.BuyWindow.ItemCount, 1);
  EXPECT_EQ(Shop.BuyWindow.GetItemId(), 0);
  Tap(VK_RETURN);
  EXPECT_EQ(Host->Sounds, Sounds({sskBuzzer}));
  EXPECT_EQ(Setup.Result, 1);
}

TEST_F(ShopSceneTest, TheQuantityKeysStayBetweenOneAndTheMaximum) {
  Party().Gold = 1000; // ten swords
  Open(skBuyOnly);
  Choose(Shop.BuyWindow, 0);
  ASSERT_EQ(Shop.NumberWindow.Maximum, 10);
  // Each step goes on from the quantity the last one left. Up from 2 would give 12 and stops at
  // 10; down from 9 would give -1 and stops at 1. The cursor sound comes only with a change, so a
  // key pressed at a limit is silent.
  struct TCase {
    int Key;
    int32_t Quantity;
    bool Sound;
  } steps[] = {{VK_DOWN, 1, false},   {VK_LEFT, 1, false}, {VK_RIGHT, 2, true}, {VK_UP, 10, true},
               {VK_RIGHT, 10, false}, {VK_LEFT, 9, true},  {VK_DOWN, 1, true}};
  for (const TCase& step : steps) {
    SCOPED_TRACE(step.Key);
    Tap(step.Key);
    EXPECT_EQ(Shop.NumberWindow.Quantity, step.Quantity);
    EXPECT_EQ(Host->Sounds, step.Sound ? Sounds({sskCursor}) : Sounds({}));
  }
  // Cancel goes back to the list without a trade.
  Tap(VK_ESCAPE);
  EXPECT_EQ(Shop.State, ssBuyList);
  EXPECT_EQ(Host->Sounds, Sounds({sskCancel}));
  EXPECT_EQ(Party().Gold, 1000);
  EXPECT_EQ(Setup.Result, 1);
}

TEST_F(ShopSceneTest, SellingBringsHalfThePriceAndNeedsAPriceAboveNothing) {
  // Potions cost 15: three bring 3 x 7.
  Party().AddItems(iPotion, 3);
  // A second kind of item keeps the list from being empty once the potions are sold.
  Party().AddItems(iOldCoin, 1);
  Party().Gold = 50;
  Open(skSellOnly);
  EXPECT_EQ(Shop.State, ssSellList);
  // What the heroes wear is not offered for sale; the list holds just the two kinds added above.
  EXPECT_EQ(Shop.SellWindow.ItemCount, 2);
  Choose(Shop.SellWindow, 0);
  ASSERT_EQ(Shop.State, ssSellQuantity);
  // When selling, the number held is the limit.
  EXPECT_EQ(Shop.NumberWindow.Maximum, 3);
  EXPECT_TRUE(Shop.NumberWindow.Selling);
  EXPECT_EQ(Shop.SoldItem, iPotion);
  Press(VK_UP);
  // The half price is rounded down for each item before it is multiplied: 15 / 2 = 7 and 3 x 7 =
  // 21, where half of the full 45 would give 22.
  EXPECT_EQ(Shop.NumberWindow.Total(), 21);
  Tap(VK_RETURN);
  EXPECT_EQ(Shop.State, ssSold);
  EXPECT_EQ(Party().Gold, 71);
  EXPECT_EQ(Party().GetOwnedCount(iPotion), 0);
  EXPECT_EQ(Setup.Result, 0);
  EXPECT_EQ(Shop.SellWindow.ItemCount, 1);
  EXPECT_EQ(Shop.SellWindow.CursorIndex, 0) << "moved onto the last entry left";

  // The coin costs nothing, and a price below nothing is no price either.
  Frames(Shop, 30);
  // The 30 passes let the sold message run out; a decision is taken by the list again only after
  // that.
  ASSERT_EQ(Shop.State, ssSellList);
  for (int32_t price : {0, -40}) {
    SCOPED_TRACE(price);
    // Changed while the list is open, so the decision has to look at the item's present price.
    DBItem->GetByID(iOldCoin)->Price = price;
    Tap(VK_RETURN);
    EXPECT_EQ(Host->Sounds, Sounds({sskBuzzer}));
    EXPECT_EQ(Shop.State, ssSellList);
    EXPECT_EQ(Party().Gold, 71);
  }

  // With nothing left to sell the decision buzzes.
  Party().RemoveItems(iOldCoin, 1);
  // The coin was taken from the party without the scene knowing, so the list has to be rebuilt by
  // hand.
  Shop.SellWindow.Refresh();
  Tap(VK_RETURN);
  EXPECT_EQ(Host->Sounds, Sounds({sskBuzzer}));
}

TEST_F(ShopSceneTest, AHugeSaleFillsThePurseToItsLimit) {
  DBItem->GetByID(iPotion)->Price = 2000000000;
  Party().AddItems(iPotion, 99);
  Open(skSellOnly);
  Choose(Shop.SellWindow, 0);
  // Nine presses bring 1 to 91, and the tenth is cut from 101 to 99.
  for (int i = 0; i < 10; ++i) Press(VK_UP);
  ASSERT_EQ(Shop.NumberWindow.Quantity, 99);
  // 99 x 1,000,000,000 is far beyond 32 bits; the total stays at the largest value instead of
  // wrapping round to a negative one.
  EXPECT_EQ(Shop.NumberWindow.Total(), INT32_MAX);
  Tap(VK_RETURN);
  EXPECT_EQ(Party().Gold, MaxGold);
}

TEST_F(ShopSceneTest, ANegativePriceIsBoughtForNothing) {
  // Counts as a price of 0: the gold sets no limit, and buying 11 must not pay out 11 x 30 = 330.
  DBItem->GetByID(iDagger)->Price = -30;
  Party().Gold = 10;
  Open(skBuyOnly);
  Choose(Shop.BuyWindow, 4);
  ASSERT_EQ(Shop.State, ssBuyQuantity);
  EXPECT_EQ(Shop.NumberWindow.Maximum, 99);
  Press(VK_UP);
  Tap(VK_RETURN);
  EXPECT_EQ(Party().Gold, 10);
  EXPECT_EQ(Party().GetOwnedCount(iDagger), 11);
}

TEST_F(ShopSceneTest, CancelInAListLeavesOrGoesBackByTheShopKind) {
  // A shop that only buys or only sells has no main choice to return to, so cancel leaves it. A
  // kind that is none of the named ones, 7 here, goes back to the main choice like a shop that
  // does both.
  struct TCase {
    int32_t Kind;
    int Entry; // of the main choice, for a shop that buys and sells
    bool Leaves;
  } cases[] = {{skBuyOnly, 0, true},
               {skSellOnly, 0, true},
               {skBuyAndSell, 0, false},
               {skBuyAndSell, 1, false},
               {7, 0, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " " << c.Entry);
    // The cases that leave have set the field as the scene, and Frame needs the shop as the
    // current one to notice the next change.
    QorgSystem->Scene = scShop;
    Open(c.Kind);
    if (Shop.State == ssMainChoice) Choose(Shop.MessagePane, c.Entry);
    EXPECT_EQ(Shop.State,
              c.Entry == 1 ? ssSellList : (c.Kind == skSellOnly ? ssSellList : ssBuyList));
    // PressKey and not Press, because the test needs the return value of the very pass that acts
    // on the key.
    PressKey(Shop, VK_ESCAPE);
    Host->Sounds.clear();
    const bool stayed = Frame(Shop);
    EXPECT_EQ(Host->Sounds, Sounds({sskCancel}));
    EXPECT_EQ(stayed, !c.Leaves);
    if (c.Leaves) {
      EXPECT_EQ(QorgSystem->Scene, scField);
      EXPECT_FALSE(Shop.Started);
      EXPECT_FALSE(Shop.BuyWindow.IsVisible());
      EXPECT_EQ(Setup.Result, 1);
    } else {
      EXPECT_EQ(Shop.State, ssMainChoice);
      EXPECT_EQ(Shop.MessagePane.CursorIndex, c.Entry) << "the cursor stays where it was";
    }
    // The cases that stay are still started and would carry their state and cursor into the next
    // opening.
    Shop.Reset();
  }
}

TEST_F(ShopSceneTest, TheMainChoiceLeavesByItsEntryAndByCancel) {
  for (int key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    QorgSystem->Scene = scShop;
    Open(skBuyAndSell);
    // Cancel leaves from the entry where the cursor stands; the decision key leaves only from the
    // third.
    if (key == VK_RETURN) MoveTo(Shop.MessagePane, 2);
    PressKey(Shop, key);
    Host->Sounds.clear();
    EXPECT_FALSE(Frame(Shop));
    EXPECT_EQ(Host->Sounds, Sounds({key == VK_RETURN ? sskDecision : sskCancel}));
    EXPECT_EQ(QorgSystem->Scene, scField);
    EXPECT_EQ(Screen().Brightness, 0);
  }
}

TEST_F(ShopSceneTest, TheBoughtMessageStaysThirtyFrames) {
  Party().Gold = 100;
  Open(skBuyOnly);
  Choose(Shop.BuyWindow, 0);
  Tap(VK_RETURN);
  ASSERT_EQ(Shop.State, ssBought);
  // The pass that made the purchase was the last one inside Tap and is not counted: 29 more keep
  // the message and the 30th brings the list back.
  for (int frame = 1; frame < 30; ++frame) {
    Frame(Shop);
    ASSERT_EQ(Shop.State, ssBought) << frame;
  }
  Frame(Shop);
  EXPECT_EQ(Shop.State, ssBuyList);
  EXPECT_EQ(Shop.BuyWindow.CursorIndex, 0) << "the cursor kept";
}

TEST_F(ShopSceneTest, WhoCanUseAnItem) {
  // ByClass picks whose set decides, the hero's own or the class's: Mira may not use the sword by
  // the first but may by the second. The rule against a shield for a hero with two weapons holds
  // under both, so Rook is refused either way.
  struct TCase {
    int32_t Hero;
    int32_t Item;
    bool ByClass;
    bool Usable;
  } cases[] = {
      {hTess, iSword, false, true},  {hMira, iSword, false, false},
      {hTess, iShield, false, true}, {hRook, iShield, false, false}, // two weapons, no shield
      {hRook, iShield, true, false}, {hMira, iPotion, false, true},
      {hMira, iSword, true, true}, // the class set allows everyone
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Hero << " " << c.Item << " " << c.ByClass);
    DBSystem->UsabilityByClass = c.ByClass ? 1 : 0;
    EXPECT_EQ(TQorShopScene::CanHeroUse(Hero(c.Hero), *DBItem->GetByID(c.Item)), c.Usable);
  }
}

TEST_F(ShopSceneTest, TheEquipmentMarksAndTheSlotsPutBackAsTheyWere) {
  // Tess wears the sword and the helm, Rook the dagger in his first hand, Mira nothing.
  struct TCase {
    // The mark compares the hero as dressed with the hero wearing the item. On Tess the dagger
    // takes the sword's place and is weaker; on Rook it goes into a free hand and adds to what he
    // has. A potion changes no slot and gives emEqual.
    int32_t Hero;
    int32_t Item;
    TEquipMark Mark;
  } cases[] = {
      {hTess, iSword, emEquipped},  {hTess, iHelm, emEquipped},  {hTess, iDagger, emWeaker},
      {hTess, iMaul, emStronger},   {hRook, iSword, emStronger}, {hMira, iHelm, emStronger},
      {hRook, iDagger, emStronger}, // a second dagger in the other hand
      {hMira, iPotion, emEqual},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Hero << " " << c.Item);
    TQorgPlayerItem& hero = Hero(c.Hero);
    // A copy and not a reference, since the trial works on the hero's own slots and puts them back
    // afterwards.
    const auto before = hero.Equipment;
    EXPECT_EQ(TQorShopScene::GetEquipMark(hero, *DBItem->GetByID(c.Item)), c.Mark);
    EXPECT_EQ(hero.Equipment, before);
  }
  // Slots that the hand rules would not let stand come back all the same.
  TQorgPlayerItem& rook = Hero(hRook);
  // Such slots can only be restored by writing the old values back; putting the items on again
  // would apply the hand rules and could drop one of them.
  rook.Equipment = {iMaul, iDagger, 0, 0, 0};
  const auto odd = rook.Equipment;
  TQorShopScene::GetEquipMark(rook, *DBItem->GetByID(iSword));
  EXPECT_EQ(rook.Equipment, odd);
}

TEST_F(ShopSceneTest, TheMarksOverThePartyPane) {
  // The dagger: weaker for Tess, stronger in Rook's second hand, better than nothing for Mira.
  Party().Gold = 250;
  Open(skBuyOnly);
  // The pane marks the item under the cursor, so the dagger has to be the current entry before the
  // picture is taken.
  MoveTo(Shop.BuyWindow, 4);
  Frames(Shop, 2);
  EXPECT_TRUE(MatchesGoldenBoard("ShopBuyDagger.png", Screen()));
  // The trials of the drawing leave what they wear.
  EXPECT_EQ(Hero(hTess).Equipment, (std::array<int32_t, 5>{iSword, 0, 0, iHelm, 0}));
  EXPECT_EQ(Hero(hRook).Equipment, (std::array<int32_t, 5>{iDagger, 0, 0, 0, 0}));
}

TEST_F(ShopSceneTest, AFaceMovesAndCutsTheWords) {
  // The buy prompt of style 1 has 47 bytes: 38 are kept beside a face on the left.
  QorgSystem->FaceName = "Faces";
  QorgSystem->FaceIndex = 6;
  // Comes after the name and the index, which say what to load, and before Open, because the shop
  // works out its text area when it starts.
  QorgSystem->LoadFace();
  QorgSystem->MessageActive = 1;
  Setup.MessageStyle = 1;
  Setup.Goods = {iPotion, iHerb};
  Open(skBuyOnly);
  EXPECT_EQ(Shop.TextX, 80);
  // The face takes 72 pixels, as the text starts at 80 instead of 8. That is room for 12 bytes at
  // 6 pixels each, so 38 of the usual 50 are left.
  EXPECT_EQ(Shop.TextWidth, 38);
  Frames(Shop, 2);
  EXPECT_TRUE(MatchesGoldenBoard("ShopFaceLeft.png", Screen()));
  Shop.Reset();

  // Position 1 puts the face on the right: the text starts at its usual place but is shortened as
  // before, and the entries shrink by the same 72 pixels, from 292 to 220.
  QorgSystem->FacePosition = 1;
  Setup.MessageStyle = 0;
  Open(skBuyAndSell);
  EXPECT_EQ(Shop.TextX, 8);
  EXPECT_EQ(Shop.TextWidth, 38);
  EXPECT_EQ(Shop.MessagePane.ItemWidth, 220);
  Frames(Shop, 2);
  EXPECT_TRUE(MatchesGoldenBoard("ShopFaceRight.png", Screen()));
}

TEST_F(ShopSceneTest, ADoubleByteWordIsCutBeforeItsLastWholeCharacter) {
  // One byte and 25 double-byte characters: 49 of the 51 bytes fit in 50.
  Setup.MessageStyle = 2;
  // The last character would take bytes 50 and 51, so a plain cut at 50 would leave its first half
  // on the screen.
  Open(skSellOnly);
  Frames(Shop, 2);
  EXPECT_TRUE(MatchesGoldenBoard("ShopSellDoubleByte.png", Screen()));
}

TEST_F(ShopSceneTest, AHeroWithoutASpriteIsLeftOutOfThePartyPane) {
  // Emptied before the shop opens, so that the party pane finds no sprite name from its first
  // drawing on.
  DBPlayer->GetByID(hRook)->SpriteName.clear();
  Open(skBuyOnly);
  Frames(Shop, 2);
  // The two heroes left share a sheet, so a count of 1 also shows that nothing was loaded for the
  // empty name.
  EXPECT_EQ(CharSets().Count(), 1) << "the others' sheet";
}

TEST_F(ShopSceneTest, AGoodsEntryThatIsNoItemRaisesTheLookupError) {
  // One bad id beside a good one is enough. The error comes out of the opening pass itself, before
  // anything is chosen.
  Setup.Goods = {iSword, 40};
  EXPECT_TRUE(RaisesError([&] { Open(skBuyOnly); }, LoadResString(SItemNotFound)));
}
