/*
 * Binds each vocabulary chunk to the string that holds it and supplies the name used for it in
 * dumps. DescribeField tries the shop ranges first, then the inn ranges, and only then the flat
 * Terms array, so a chunk that belongs to a set never lands in Terms. The getters check their
 * argument and hand out pointers or references into the record itself, so the record must outlive
 * them.
 */
#include "data/QD_Vocabulary.h"

#include <string>

namespace {

struct TTermName {
  int Chunk;
  const char* Name;
};

// Searched from the front by TermName, so the order is free. A term missing here is described only
// if IsUnreadTerm accepts its chunk.
constexpr TTermName TermNames[] = {
    {vtFirstStrike, "FirstStrike"},
    {vtEscapeFailure, "EscapeFailure"},
    {vtVictory, "Victory"},
    {vtDefeat, "Defeat"},
    {vtExperienceGained, "ExperienceGained"},
    {vtGoldFoundBefore, "GoldFoundBefore"},
    {vtGoldFoundAfter, "GoldFoundAfter"},
    {vtItemFound, "ItemFound"},
    {vtLevelUp, "LevelUp"},
    {vtSkillLearned, "SkillLearned"},
    {vtBattleStart, "BattleStart"},
    {vtMiss, "Miss"},
    {vtNumberHeld, "NumberHeld"},
    {vtNumberEquipped, "NumberEquipped"},
    {vtCurrency, "Currency"},
    {vtCommandFight, "CommandFight"},
    {vtCommandAuto, "CommandAuto"},
    {vtCommandEscape, "CommandEscape"},
    {vtMenuItems, "MenuItems"},
    {vtMenuSkills, "MenuSkills"},
    {vtMenuEquipment, "MenuEquipment"},
    {vtMenuSave, "MenuSave"},
    {vtMenuQuit, "MenuQuit"},
    {vtTitleNewGame, "TitleNewGame"},
    {vtTitleContinue, "TitleContinue"},
    {vtTitleQuit, "TitleQuit"},
    {vtMenuStatus, "MenuStatus"},
    {vtMenuRow, "MenuRow"},
    {vtMenuOrder, "MenuOrder"},
    {vtMenuWaitOn, "MenuWaitOn"},
    {vtMenuWaitOff, "MenuWaitOff"},
    {vtLevel, "Level"},
    {vtHP, "HP"},
    {vtSP, "SP"},
    {vtNormalCondition, "NormalCondition"},
    {vtExperience, "Experience"},
    {vtLevelShort, "LevelShort"},
    {vtHPShort, "HPShort"},
    {vtSPShort, "SPShort"},
    {vtSPCost, "SPCost"},
    {vtAttack, "Attack"},
    {vtDefense, "Defense"},
    {vtSpirit, "Spirit"},
    {vtAgility, "Agility"},
    {vtWeapon, "Weapon"},
    {vtShield, "Shield"},
    {vtArmor, "Armor"},
    {vtHelmet, "Helmet"},
    {vtAccessory, "Accessory"},
    {vtSaveHelp, "SaveHelp"},
    {vtLoadHelp, "LoadHelp"},
    {vtSlotWord, "SlotWord"},
    {vtEndGameQuestion, "EndGameQuestion"},
    {vtEndGameYes, "EndGameYes"},
    {vtEndGameNo, "EndGameNo"},
};

// Terms kept without a reader: stored and written, named by their chunk in dumps.
bool IsUnreadTerm(int chunk) {
  // TermName has no entry for these ids, so without this test DescribeField would pass over them
  // and their text would not be kept.
  return (chunk >= 11 && chunk <= 35) || chunk == 104 || chunk == 105;
}

const char* TermName(int chunk) {
  for (const TTermName& t : TermNames)
    if (t.Chunk == chunk) return t.Name;
  return nullptr;
}

// Each shop set covers 11 consecutive ids: 41 to 51, 54 to 64 and 67 to 77. The ids between the
// sets belong to none.
constexpr int ShopFirstChunks[3] = {41, 54, 67};
// Five ids each, 80 to 84 and 85 to 89, with no gap between them.
constexpr int InnFirstChunks[2] = {80, 85};

// In the order of TShopTerm, because the same position indexes both this list and the Terms of a
// set.
const char* const ShopTermNames[11] = {"Greeting",   "GreetingAgain", "Buy",         "Sell",
                                       "Leave",      "BuyPrompt",     "BuyQuantity", "Bought",
                                       "SellPrompt", "SellQuantity",  "Sold"};
const char* const InnTermNames[5] = {"Greeting", "PriceText", "Greeting2", "Stay", "Leave"};

// The dump names of the shop and inn terms by chunk id ("Shop1Buy", "Inn0Stay"), made once.
const char* SetTermName(int chunk) {
  // Static, so the pointers returned below stay valid until the program ends. Chunk 56 is 54 + 2,
  // which gives "Shop1Buy".
  static const std::array<std::string, 154> names = [] {
    std::array<std::string, 154> n;
    for (int set = 0; set < 3; ++set)
      for (int i = 0; i < 11; ++i)
        n[static_cast<size_t>(ShopFirstChunks[set] + i)] =
            "Shop" + std::to_string(set) + ShopTermNames[i];
    for (int set = 0; set < 2; ++set)
      for (int i = 0; i < 5; ++i)
        n[static_cast<size_t>(InnFirstChunks[set] + i)] =
            "Inn" + std::to_string(set) + InnTermNames[i];
    return n;
  }();
  // The index is not checked: the caller must already have matched the chunk to a set.
  return names[static_cast<size_t>(chunk)].c_str();
}

} // namespace

void TQorVocabulary::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  for (int set = 0; set < 3; ++set) {
    // Chunk 56 gives position 15 for set 0, which is out of range, then 2 for set 1, so it goes to
    // the shBuy term of Shops[1].
    int position = chunkId - ShopFirstChunks[set];
    if (position >= 0 && position < 11) {
      d.InitString(&Shops[static_cast<size_t>(set)].Terms[static_cast<size_t>(position)], false,
                   SetTermName(chunkId));
      return;
    }
  }
  for (int set = 0; set < 2; ++set) {
    int position = chunkId - InnFirstChunks[set];
    if (position >= 0 && position < 5) {
      d.InitString(&Inns[static_cast<size_t>(set)].Terms[static_cast<size_t>(position)], false,
                   SetTermName(chunkId));
      return;
    }
  }
  // Keeps the index below inside Terms, whose last id is 153.
  if (chunkId < 0 || chunkId >= static_cast<int>(Terms.size())) return;
  const char* name = TermName(chunkId);
  // An unread term is described with a null name; an id that is neither named nor unread is
  // ignored.
  if (name != nullptr || IsUnreadTerm(chunkId))
    d.InitString(&Terms[static_cast<size_t>(chunkId)], false, name);
}

void TQorVocabulary::Clear() {
  // Only the texts are emptied. The arrays have a fixed size, so pointers from GetShop and GetInn
  // stay usable.
  for (std::string& term : Terms) term.clear();
  for (TQorVocabularyShop& shop : Shops)
    for (std::string& term : shop.Terms) term.clear();
  for (TQorVocabularyInn& inn : Inns)
    for (std::string& term : inn.Terms) term.clear();
}

TQorVocabularyShop* TQorVocabulary::GetShop(int set) {
  return set >= 0 && set < 3 ? &Shops[static_cast<size_t>(set)] : nullptr;
}

TQorVocabularyInn* TQorVocabulary::GetInn(int set) {
  return set >= 0 && set < 2 ? &Inns[static_cast<size_t>(set)] : nullptr;
}

const std::string& TQorVocabulary::GetTerm(int chunkId) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string empty;
  if (chunkId < 0 || chunkId >= static_cast<int>(Terms.size())) return empty;
  // For a shop or inn chunk this is a slot that DescribeField does not fill; those texts are
  // reached through GetShop and GetInn.
  return Terms[static_cast<size_t>(chunkId)];
}
