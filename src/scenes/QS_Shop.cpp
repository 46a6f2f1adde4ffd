/*
 * Runs a shop as a set of states: State names the active choice, list, quantity picker or message,
 * and Update hands each frame to that state's method. A trade goes from a list to the picker, then
 * to Buy or Sell, a timed message and back to the list; NumberWindow carries the item and quantity
 * between these steps. The price and permission rules are shared by the lists, the picker and the
 * scene, so an item drawn grey is also one that a decision refuses. Setup belongs to the caller
 * and supplies the goods, kind and wording, and takes the result.
 */
#include "scenes/QS_Shop.h"

#include "data/DataBaseObj.h"
#include "data/HelperUtils.h"
#include "data/QD_Item.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "graphics/GR_CharSet.h"
#include "media/MultiInput.h"
#include "platform/PlatformText.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Map.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"

#include <algorithm>

TLink<TQorShopScene> QorShopScene("QorShopScene");

namespace {

constexpr int MessageFrames = 30;
constexpr int QuantityStep = 10;

const TQorItemItem& Item(int32_t id) {
  // The id must be in the database: the result is dereferenced at once, and callers keep out 0,
  // which stands for no item.
  return *DBItem->GetByID(id);
}

TQorgPartyInfo& Party() {
  return *QorgPartyInfo;
}

// The buy list greys what the purse cannot pay for or the party holds its most of.
bool CanBuy(const TQorItemItem& item) {
  // ShowBuyQuantity relies on both tests: with the price covered and room for one more, its
  // maximum is at least 1.
  return Party().Gold >= TQorShopScene::BuyPrice(item) &&
         Party().GetOwnedCount(item.ID) < MaxItemCount;
}

TQorCharSetGraphic& CharSetCache() {
  TQorCharSetGraphic* cache = QorgMap->GetCharSetGraphic();
  // The cache belongs to the map, so the shop cannot draw the party's sprites before the map has
  // one.
  if (cache == nullptr) RaiseMissingLink("CharSetCache");
  return *cache;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorShopBuyItemWindow

void TQorShopBuyItemWindow::OpenList() {
  Columns = 1;
  Open(0, 32, 184, 128, false);
}

void TQorShopBuyItemWindow::Refresh() {
  SetCursorActive(true);
  const int goods = Goods != nullptr ? static_cast<int>(Goods->size()) : 0;
  // An empty shop still has one row for the cursor to stand on. DrawItem leaves that row blank and
  // GetItemId gives 0 for it, so a decision there only buzzes.
  ItemCount = std::max(1, goods);
  TQorWindow::Refresh();
}

void TQorShopBuyItemWindow::DrawItem(int x, int y, int index) {
  if (Goods == nullptr || index < 0 || index >= static_cast<int>(Goods->size())) return;
  const TQorItemItem& item = Item((*Goods)[static_cast<size_t>(index)]);
  const TTextColor colour = CanBuy(item) ? 0 : 3;
  DrawText(x, y, item.Name, colour, false);
  DrawText(x + 132, y, FormatNumber("%6d", TQorShopScene::BuyPrice(item)), colour, false);
}

int32_t TQorShopBuyItemWindow::GetItemId() const {
  if (Goods == nullptr || CursorIndex < 0 || CursorIndex >= static_cast<int>(Goods->size()))
    return 0;
  return (*Goods)[static_cast<size_t>(CursorIndex)];
}

// ---------------------------------------------------------------------------------------------
// TQorShopSellItemWindow

void TQorShopSellItemWindow::OpenList() {
  Columns = 2;
  Open(0, 32, 320, 128, false);
}

void TQorShopSellItemWindow::Refresh() {
  SetCursorActive(true);
  ItemCount = Party().InventoryCount;
  // Selling the last of an item removes its row. With five rows and the cursor on index 4, the
  // count drops to 4 and the cursor moves to 3.
  if (CursorIndex >= ItemCount && CursorIndex > 0) SetCursorIndex(ItemCount - 1);
  TQorWindow::Refresh();
}

void TQorShopSellItemWindow::DrawItem(int x, int y, int index) {
  const int32_t id = Party().GetItemId(index);
  if (id <= 0) return;
  const TQorItemItem& item = Item(id);
  const TTextColor colour = TQorShopScene::MaySell(item) ? 0 : 3;
  DrawText(x, y, item.Name, colour, false);
  DrawText(x + 120, y, FormatNumber(": %2d", Party().GetItemCount(index)), colour, false);
}

int32_t TQorShopSellItemWindow::GetItemId() const {
  return Party().GetItemId(CursorIndex);
}

// ---------------------------------------------------------------------------------------------
// TQorShopItemNumberWindow

void TQorShopItemNumberWindow::OpenPicker() {
  Open(0, 32, 184, 128, false);
  SetCursorActive(true);
  // The same place at which Refresh draws the quantity, and as wide as its two digits, so the
  // cursor frames the number.
  InsetX = 158;
  InsetY = 40;
  ItemWidth = 12;
  ItemCount = 1;
}

int32_t TQorShopItemNumberWindow::Total() const {
  if (ItemId <= 0) return 0;
  const TQorItemItem& item = Item(ItemId);
  const int32_t price = Selling ? TQorShopScene::SellPrice(item) : TQorShopScene::BuyPrice(item);
  // Multiplied in 64 bits and then limited: 99 pieces at 30000000 make 2970000000, more than an
  // int32_t holds.
  return ClampToInt32(int64_t{Quantity} * price);
}

void TQorShopItemNumberWindow::Pick(int32_t itemId, int32_t maximum, bool selling) {
  Selling = selling;
  ItemId = itemId;
  Quantity = 1;
  Maximum = maximum;
  // Called last, because it draws Total, which depends on the mode, item and quantity set above.
  Refresh();
}

void TQorShopItemNumberWindow::Refresh() {
  TQorWindow::Refresh();
  // Buy and Sell set ItemId to 0 after a trade, which leaves the picker blank while the message is
  // shown.
  if (ItemId <= 0) return;
  RedrawItem(CursorIndex, true);
  DrawText(8, 40, Item(ItemId).Name, 0, true);
  DrawText(140, 40, "x ", 0, true);
  DrawText(158, 40, FormatNumber("%2d", Quantity), 0, true);
  const std::string currency = DBVocabulary->GetTerm(vtCurrency);
  const int length = static_cast<int>(currency.size());
  // Both texts are placed from the right edge at 176. For a currency word of one byte, the
  // eight-character number covers 122 to 170 and the word follows it.
  DrawText(128 - 6 * length, 72, FormatNumber("%8d", Total()), 0, true);
  DrawText(176 - 6 * length, 72, currency, 1, true);
}

void TQorShopItemNumberWindow::Update() {
  TQorWindow::Update();
  const TInputButtons keys = Host().RepeatedButtons();
  const auto count = [&](TInputButton button) { return keys.Contains(button) ? 1 : 0; };
  // Right and left change the quantity by 1, up and down by 10, and opposite keys cancel out.
  const int64_t wanted = int64_t{Quantity} + count(ibRight) - count(ibLeft) +
                         QuantityStep * (count(ibUp) - count(ibDown));
  // The lower limit is applied last, so the quantity is at least 1 even if Maximum is less. With a
  // maximum of 12, going up from 5 gives 12, and going down gives 1.
  const int32_t quantity =
      static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(wanted, Maximum), 1));
  if (quantity == Quantity) return;
  Quantity = quantity;
  Host().PlaySystemSound(sskCursor);
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// TQorShopScene: rules

int32_t TQorShopScene::BuyPrice(const TQorItemItem& item) {
  // A negative price would pay the buyer.
  return std::max(item.Price, 0);
}

// An item of price 1 is sold too, for 1 div 2 = 0 gold.
bool TQorShopScene::MaySell(const TQorItemItem& item) {
  return item.Price > 0;
}

int32_t TQorShopScene::SellPrice(const TQorItemItem& item) {
  // The division rounds down, so an item of price 15 sells for 7; one that MaySell refuses is
  // worth 0.
  return item.Price > 0 ? item.Price / 2 : 0;
}

// The width counts bytes, and a double-byte character is kept whole or left out: two of them cut
// to width 3 leave only the first.
std::string TQorShopScene::CutWord(const std::string& text, int width) {
  if (width <= 0) return std::string();
  size_t end = 0;
  while (end < text.size()) {
    const size_t length =
        IsLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + length > static_cast<size_t>(width)) break;
    end += length;
  }
  return text.substr(0, end);
}

bool TQorShopScene::CanHeroUse(const TQorgPlayerItem& hero, const TQorItemItem& item) {
  // A hero who fights with two weapons is refused a shield before the hero's own rules are asked,
  // as the shield slot holds the second weapon.
  if (item.Kind == ikShield && hero.TwoWeapons != 0) return false;
  return hero.MayUse(item);
}

// Finds the mark by putting the item on the hero, reading the stat total and restoring the slots,
// which is why the hero is not const. An item without an equipment slot is marked only as worn or
// equal.
TEquipMark TQorShopScene::GetEquipMark(TQorgPlayerItem& hero, const TQorItemItem& item) {
  TEquipMark mark = hero.IsEquipped(item.ID) ? emEquipped : emEqual;
  const int slot = item.GetEquipSlot();
  if (slot < 0) return mark;
  // The slots go back as they were, bypassing the rules that keep the hands consistent.
  const auto saved = hero.Equipment;
  const int32_t before = hero.GetStatTotal();
  const auto totalIn = [&](int trialSlot) {
    hero.SetEquipment(trialSlot, item.ID);
    const int32_t total = hero.GetStatTotal();
    // The whole set is restored, not just the trial slot, since SetEquipment may have changed
    // another slot too.
    hero.Equipment = saved;
    return total;
  };
  // If the total is 100 now and 104 with the item, the mark is stronger; at 96 it is weaker. An
  // equal total keeps the mark chosen at the top.
  const int32_t after = totalIn(slot);
  if (after > before)
    mark = emStronger;
  else if (after < before)
    mark = emWeaker;
  // For a hero with two weapons, the second hand is tried as well, and only a gain there counts:
  // 96 in the first hand but 103 in the second still shows stronger.
  if (item.Kind == ikWeapon && hero.TwoWeapons != 0 && totalIn(esShield) > before)
    mark = emStronger;
  return mark;
}

// ---------------------------------------------------------------------------------------------
// TQorShopScene: life cycle

TQorShopScene::TQorShopScene(TShopSetup& setup) : Setup(setup) {
  // The window points into Setup, so Setup must outlive the scene, and a later change to its goods
  // shows without setting this again.
  BuyWindow.Goods = &Setup.Goods;
  TQorShopScene::Reset();
}

void TQorShopScene::Reset() {
  TQorScene::Reset();
  // State is left as it is: Draw shows nothing until Start has entered a first state.
  Started = false;
  Panel.Hide();
  MessagePane.Hide();
  HelpWindow.Hide();
  BuyWindow.Hide();
  SellWindow.Hide();
  NumberWindow.Hide();
  PartyPane.Hide();
  CountPane.Hide();
  GoldWindow.Hide();
}

int32_t TQorShopScene::ShopKind() const {
  // An unknown kind becomes buy and sell, so Start and the cancel in UpdateItemList agree on
  // whether there is a main choice.
  return Setup.ShopKind == skBuyOnly || Setup.ShopKind == skSellOnly ? Setup.ShopKind
                                                                     : skBuyAndSell;
}

void TQorShopScene::Start() {
  SceneScreen().Clear();
  Panel.Open(0, 32, 320, 128, false);
  MessagePane.Open(0, 160, 320, 80, false);
  HelpWindow.Open(0, 0, 320, 32, false);
  BuyWindow.OpenList();
  SellWindow.OpenList();
  NumberWindow.OpenPicker();
  PartyPane.Open(184, 32, 136, 48, false);
  CountPane.Open(184, 80, 136, 48, false);
  GoldWindow.OpenAndRefresh(184, 128, 136, 32, false);

  const TQorgSystem& system = *QorgSystem;
  const bool face = system.IsFaceShown();
  // A face at position 0 is drawn on the left, so the text starts to its right. At 6 pixels a
  // byte, 38 bytes from 80 and 50 bytes from 8 both end at 308; with the face on the right, 38
  // bytes end at 236, short of its 256.
  TextX = face && system.FacePosition == 0 ? 80 : 8;
  TextWidth = face ? 38 : 50;

  Started = true;
  switch (ShopKind()) {
  case skBuyOnly:
    ShowBuyList();
    break;
  case skSellOnly:
    ShowSellList();
    break;
  default:
    ShowMainChoice(true);
    break;
  }
  // Stays 1 unless Buy or Sell sets it to 0, so the caller can tell whether anything was traded.
  Setup.SetResult(1);
  // The party's sprites are requested before the fade-in instead of first while the pane is being
  // drawn.
  TQorCharSetGraphic& cache = CharSetCache();
  for (int i = 0; i < Party().MemberCount; ++i) {
    const std::string name = Party().GetMember(i)->GetSpriteName();
    if (!name.empty()) cache.Acquire(name);
  }
  FadeIn(20);
}

void TQorShopScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  Reset();
  // The trades changed what the party owns, which pages of the map's events may ask for.
  QorgMap->RefreshEvents();
  QorgSystem->Scene = scField;
}

// ---------------------------------------------------------------------------------------------
// TQorShopScene: states

const std::string& TQorShopScene::Word(int term) const {
  // Word returns a reference, so the empty text for a missing style has to outlive the call.
  static const std::string none;
  const TQorVocabularyShop* words = DBVocabulary->GetShop(Setup.MessageStyle);
  return words != nullptr ? words->Terms[static_cast<size_t>(term)] : none;
}

void TQorShopScene::DrawWordLine(int y, const std::string& text) {
  MessagePane.DrawText(TextX, y, text, 0, true);
}

void TQorShopScene::ShowWord(int term) {
  // The pane is redrawn before its first line, so a caller that wants more lines adds them after
  // this call.
  MessagePane.Refresh();
  DrawWordLine(8, CutWord(Word(term), TextWidth));
}

void TQorShopScene::ShowMainChoice(bool firstVisit) {
  State = ssMainChoice;
  HelpWindow.SetText(std::string());
  ShowWord(firstVisit ? shGreeting : shGreetingAgain);
  // The two blanks keep the words inside the cursor's frame, which begins 6 pixels after TextX.
  DrawWordLine(24, "  " + CutWord(Word(shBuy), TextWidth));
  DrawWordLine(40, "  " + CutWord(Word(shSell), TextWidth));
  DrawWordLine(56, "  " + CutWord(Word(shLeave), TextWidth));
  const bool face = QorgSystem->IsFaceShown();
  MessagePane.InsetX = TextX + 6;
  MessagePane.ItemWidth = face ? 220 : 292;
  // One row down from the usual inset skips the greeting. With rows of 16 pixels the first item
  // lies at 24, on the line for buying.
  MessagePane.InsetY = MessagePane.ItemHeight + 8;
  MessagePane.ItemCount = 3;
  MessagePane.SetCursorActive(true);
}

void TQorShopScene::ShowBuyList() {
  State = ssBuyList;
  ShowWord(shBuyPrompt);
  // Also reached after a trade or a cancelled quantity; redrawing the list applies CanBuy again,
  // so the grey follows the gold and the counts.
  BuyWindow.Refresh();
  ShowItemInfo(BuyWindow.GetItemId());
}

void TQorShopScene::ShowBuyQuantity() {
  State = ssBuyQuantity;
  ShowWord(shBuyQuantity);
  const int32_t id = BuyWindow.GetItemId();
  const int32_t price = BuyPrice(Item(id));
  // The limit is the smaller of what the gold pays for and the room left: 500 gold at price 120
  // allows 4, but with room for two more the maximum is 2. A price of 0 must not be divided by, so
  // the room alone decides.
  NumberWindow.Pick(id,
                    std::min(price >= 1 ? Party().Gold / price : MaxItemCount,
                             MaxItemCount - Party().GetOwnedCount(id)),
                    false);
}

void TQorShopScene::Buy() {
  const int32_t id = NumberWindow.ItemId;
  // Total reads the picker's item and quantity, so the payment comes before ItemId is cleared
  // below.
  Party().PayGold(NumberWindow.Total());
  Party().AddItems(id, NumberWindow.Quantity);
  State = ssBought;
  ShowWord(shBought);
  GoldWindow.Refresh();
  // Called after the items are added, so the counts shown include the purchase.
  ShowItemInfo(id);
  BuyWindow.Refresh();
  Setup.SetResult(0);
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  MessageTimer = MessageFrames;
}

void TQorShopScene::ShowSellList() {
  State = ssSellList;
  ShowWord(shSellPrompt);
  SellWindow.Refresh();
  ShowItemInfo(SellWindow.GetItemId());
}

void TQorShopScene::ShowSellQuantity() {
  State = ssSellQuantity;
  ShowWord(shSellQuantity);
  const int32_t id = SellWindow.GetItemId();
  NumberWindow.Pick(id, Party().GetOwnedCount(id), true);
  // Kept for the party pane, which still needs the item after Sell has cleared the picker's ItemId
  // and the list's cursor may stand on another one.
  SoldItem = id;
}

void TQorShopScene::Sell() {
  const int32_t id = NumberWindow.ItemId;
  Party().AddGold(NumberWindow.Total());
  Party().RemoveItems(id, NumberWindow.Quantity);
  State = ssSold;
  ShowWord(shSold);
  GoldWindow.Refresh();
  Setup.SetResult(0);
  ShowItemInfo(id);
  // Refreshed after the removal, so the rows are counted again and the cursor is pulled back if
  // the last row has gone.
  SellWindow.Refresh();
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  MessageTimer = MessageFrames;
}

void TQorShopScene::ShowItemInfo(int32_t itemId) {
  // Id 0, for an empty row, clears the help text and shows both counts as 0.
  HelpWindow.SetText(itemId > 0 ? Item(itemId).Description : std::string());
  CountPane.Refresh();
  const TQorVocabulary& terms = *DBVocabulary;
  CountPane.DrawText(8, 8, terms.GetTerm(vtNumberHeld), 1, true);
  CountPane.DrawText(8, 24, terms.GetTerm(vtNumberEquipped), 1, true);
  const int32_t held = itemId > 0 ? Party().GetOwnedCount(itemId) : 0;
  const int32_t equipped = itemId > 0 ? Party().GetEquippedCount(itemId) : 0;
  CountPane.DrawText(116, 8, FormatNumber("%2d", held), 0, true);
  CountPane.DrawText(116, 24, FormatNumber("%2d", equipped), 0, true);
}

// ---------------------------------------------------------------------------------------------
// TQorShopScene: the frame

void TQorShopScene::Update() {
  if (!Started) Start();
  switch (State) {
  case ssMainChoice:
    UpdateMainChoice();
    break;
  case ssBuyList:
  case ssSellList:
    UpdateItemList();
    break;
  case ssBuyQuantity:
  case ssSellQuantity:
    UpdateQuantity();
    break;
  case ssBought:
  case ssSold:
    UpdateMessage();
    break;
  }
}

void TQorShopScene::UpdateMainChoice() {
  MessagePane.Update();
  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    switch (MessagePane.CursorIndex) {
    case 0:
      ShowBuyList();
      break;
    case 1:
      ShowSellList();
      break;
    default:
      Finish();
      break;
    }
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    Finish();
  }
}

void TQorShopScene::UpdateItemList() {
  const bool selling = State == ssSellList;
  const auto itemId = [&] { return selling ? SellWindow.GetItemId() : BuyWindow.GetItemId(); };
  // The ids are compared rather than the cursor positions, so the help text and counts are redrawn
  // only when the item changes.
  const int32_t before = itemId();
  if (selling)
    SellWindow.Update();
  else
    BuyWindow.Update();
  const int32_t id = itemId();
  if (id != before) ShowItemInfo(id);
  if (ScenePressed(ibDecision)) {
    // The test for 0 must stay first, as the price rules look the item up.
    if (id != 0 && (selling ? MaySell(Item(id)) : CanBuy(Item(id)))) {
      PlaySceneSound(sskDecision);
      if (selling)
        ShowSellQuantity();
      else
        ShowBuyQuantity();
    } else {
      PlaySceneSound(sskBuzzer);
    }
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    // A shop that only buys or only sells has no main choice to return to, so cancel leaves it.
    if (ShopKind() == skBuyAndSell)
      ShowMainChoice(false);
    else
      Finish();
  }
}

void TQorShopScene::UpdateQuantity() {
  // Runs before the keys are read, so a decision trades the quantity as changed in this same
  // frame.
  NumberWindow.Update();
  const bool selling = State == ssSellQuantity;
  if (ScenePressed(ibDecision)) {
    PlaySceneSound(sskDecision);
    if (selling)
      Sell();
    else
      Buy();
  } else if (ScenePressed(ibCancel)) {
    PlaySceneSound(sskCancel);
    if (selling)
      ShowSellList();
    else
      ShowBuyList();
  }
}

void TQorShopScene::UpdateMessage() {
  // The trade sets the timer to 30, so the list comes back on the thirtieth update; no key is read
  // until then.
  if (MessageTimer > 0) --MessageTimer;
  if (MessageTimer > 0) return;
  if (State == ssBought)
    ShowBuyList();
  else
    ShowSellList();
}

void TQorShopScene::Draw() {
  if (!Started) return;
  HelpWindow.Draw();
  if (State == ssMainChoice) {
    Panel.Draw();
    MessagePane.Draw();
  } else {
    MessagePane.Draw();
    if (State == ssBuyList)
      BuyWindow.Draw();
    else if (State == ssSellList)
      SellWindow.Draw();
    else
      NumberWindow.Draw();
    // The sell list is 320 pixels wide and takes the place of these three panes, which begin at
    // 184.
    if (State != ssSellList) {
      PartyPane.Draw();
      CountPane.Draw();
      GoldWindow.Draw();
      // This relies on the order of the states, with the buying ones up to ssBought and the
      // selling ones after it.
      DrawPartyPane(State <= ssBought ? BuyWindow.GetItemId() : SoldItem);
    }
  }
  TQorgSystem& system = *QorgSystem;
  // Drawn last, over the message pane, on the side that Start left free of text.
  if (system.IsFaceShown())
    SceneScreen().Draw(system.FacePosition == 0 ? 16 : 256, 176, system.FaceSheet, {0, 0, 48, 48});
}

void TQorShopScene::DrawPartyPane(int32_t itemId) {
  TQorCharSetGraphic& cache = CharSetCache();
  TVistrelBoard& screen = SceneScreen();
  const int32_t frames = QorgSystem->FrameCount;
  // The walking picture changes every 12 frames and repeats after four: frame 30 gives 2, frame 48
  // gives 0 again.
  const int walking = (frames / 12) % 4;
  const TQorItemItem* item = itemId > 0 ? &Item(itemId) : nullptr;
  for (int i = 0; i < Party().MemberCount && i < MaxPartyMembers; ++i) {
    TQorgPlayerItem& hero = *Party().GetMember(i);
    const std::string name = hero.GetSpriteName();
    if (name.empty()) continue;
    const int sheetIndex = cache.Acquire(name);
    if (TVistrelSheet* sheet = cache.GetSheet(sheetIndex)) sheet->ColorControl1.Reset(true);
    // With no item under the cursor, everyone is drawn as usable.
    const bool usable = item == nullptr || CanHeroUse(hero, *item);
    // Grey and transparency are settings of the shared cache, so both are set again for each hero
    // before drawing.
    cache.Grey = !usable;
    cache.TransparencyLevel = hero.GetSpriteTransparency();
    cache.DrawCharacter(screen, 200 + 32 * i, 68, sheetIndex, hero.GetSpriteIndex(), 2,
                        usable ? walking : 1, 0);
    // This relies on the equipment kinds lying together from ikWeapon to ikAccessory. GetEquipMark
    // tries the item on in every frame drawn, so it has to leave the hero's slots as it found
    // them.
    if (item != nullptr && usable && item->Kind >= ikWeapon && item->Kind <= ikAccessory)
      SceneGraphic().DrawIcon(208 + 32 * i, 60, GetEquipMark(hero, *item), (frames / 8) % 4);
  }
  // The cache is the map's own, and a last hero who cannot use the item would otherwise leave it
  // drawing in grey.
  cache.Grey = false;
}
