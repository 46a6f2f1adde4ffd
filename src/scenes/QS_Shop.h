// The shop: the party buys the goods of the shop command and sells from its inventory, with a
// quantity picker, prices, gold, the counts held and equipped, and the party's sprites showing
// who can use an item and whether a piece of equipment would make them stronger.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"
#include "state/SceneServices.h"

#include <cstdint>
#include <string>
#include <vector>

class TQorgPlayerItem;
class TQorItemItem;

enum TShopState : uint8_t {
  ssMainChoice = 0,
  ssBuyList = 1,
  ssBuyQuantity = 2,
  ssBought = 3,
  ssSellList = 4,
  ssSellQuantity = 5,
  ssSold = 6,
};

enum TShopKind : int32_t { skBuyAndSell = 0, skBuyOnly = 1, skSellOnly = 2 };

// The marks over the party's sprites for a piece of equipment.
enum TEquipMark : int {
  emStronger = 0,
  emEqual = 1,
  emWeaker = 2,
  emEquipped = 3,
};

// The goods with their prices, one column.
class TQorShopBuyItemWindow : public TQorWindow {
public:
  void OpenList();
  void Refresh() override;
  void DrawItem(int x, int y, int index) override;
  // 0 past the goods.
  int32_t GetItemId() const;

  // The scene's goods, not owned.
  const std::vector<int32_t>* Goods = nullptr;
};

// The party's inventory, two columns.
class TQorShopSellItemWindow : public TQorWindow {
public:
  void OpenList();
  void Refresh() override;
  void DrawItem(int x, int y, int index) override;
  // 0 with an empty inventory.
  int32_t GetItemId() const;
};

// How many to buy or sell, and what they cost or bring.
class TQorShopItemNumberWindow : public TQorWindow {
public:
  void OpenPicker();
  // From one piece of the item up to maximum.
  void Pick(int32_t itemId, int32_t maximum, bool selling);
  void Refresh() override;
  void Update() override;
  int32_t Total() const;

  int32_t ItemId = 0;
  int32_t Quantity = 0;
  int32_t Maximum = 0;
  bool Selling = false;
};

class TQorShopScene : public TQorScene {
public:
  // setup: the record the shop command fills, which also takes the result back.
  explicit TQorShopScene(TShopSetup& setup = ShopSetup);

  void Update() override;
  void Draw() override;
  void Reset() override;

  // What the buyer pays for one piece, and what a piece sold brings.
  static int32_t BuyPrice(const TQorItemItem& item);
  static int32_t SellPrice(const TQorItemItem& item);
  static bool MaySell(const TQorItemItem& item);
  // The text cut to at most width bytes, never inside a double-byte character.
  static std::string CutWord(const std::string& text, int width);
  // Whether the hero may use the item, as the party pane shows it.
  static bool CanHeroUse(const TQorgPlayerItem& hero, const TQorItemItem& item);
  // The mark of a piece of equipment for the hero; the hero's equipment is left as it was.
  static TEquipMark GetEquipMark(TQorgPlayerItem& hero, const TQorItemItem& item);

  TShopSetup& Setup;
  TShopState State = ssMainChoice;
  bool Started = false;
  TQorWindow Panel;
  TQorWindow MessagePane;
  TQorHelpWindow HelpWindow;
  TQorShopBuyItemWindow BuyWindow;
  TQorShopSellItemWindow SellWindow;
  TQorShopItemNumberWindow NumberWindow;
  TQorWindow PartyPane;
  TQorWindow CountPane;
  TQorGoldWindow GoldWindow;
  int32_t MessageTimer = 0;
  int32_t SoldItem = 0;
  int32_t TextX = 8;
  int32_t TextWidth = 50;

private:
  void Start();
  void Finish();
  // Kinds other than buy-only and sell-only buy and sell.
  int32_t ShopKind() const;
  const std::string& Word(int term) const;
  // Refreshes the message pane and shows the word on its first line.
  void ShowWord(int term);
  void DrawWordLine(int y, const std::string& text);
  void ShowMainChoice(bool firstVisit);
  void ShowBuyList();
  void ShowBuyQuantity();
  void Buy();
  void ShowSellList();
  void ShowSellQuantity();
  void Sell();
  void ShowItemInfo(int32_t itemId);
  void UpdateMainChoice();
  // The buy or the sell list, as the state says.
  void UpdateItemList();
  void UpdateQuantity();
  void UpdateMessage();
  void DrawPartyPane(int32_t itemId);
};

extern TLink<TQorShopScene> QorShopScene;
