// The terms of the interface: battle, menu, title and save words, and the shop and inn sets.
#pragma once

#include "data/Catalog.h"

#include <array>

// Chunk ids of the terms that the program reads.
enum TVocabularyTerm {
  vtFirstStrike = 2,
  vtEscapeFailure = 4,
  vtVictory = 5,
  vtDefeat = 6,
  vtExperienceGained = 7,
  vtGoldFoundBefore = 8,
  vtGoldFoundAfter = 9,
  vtItemFound = 10,
  vtLevelUp = 36,
  vtSkillLearned = 37,
  vtBattleStart = 38,
  vtMiss = 39,
  vtNumberHeld = 92,
  vtNumberEquipped = 93,
  vtCurrency = 95,
  vtCommandFight = 101,
  vtCommandAuto = 102,
  vtCommandEscape = 103,
  vtMenuItems = 106,
  vtMenuSkills = 107,
  vtMenuEquipment = 108,
  vtMenuSave = 110,
  vtMenuQuit = 112,
  vtTitleNewGame = 114,
  vtTitleContinue = 115,
  vtTitleQuit = 117,
  vtMenuStatus = 118,
  vtMenuRow = 119,
  vtMenuOrder = 120,
  vtMenuWaitOn = 121,
  vtMenuWaitOff = 122,
  vtLevel = 123,
  vtHP = 124,
  vtSP = 125,
  vtNormalCondition = 126,
  vtExperience = 127,
  vtLevelShort = 128,
  vtHPShort = 129,
  vtSPShort = 130,
  vtSPCost = 131,
  vtAttack = 132,
  vtDefense = 133,
  vtSpirit = 134,
  vtAgility = 135,
  vtWeapon = 136,
  vtShield = 137,
  vtArmor = 138,
  vtHelmet = 139,
  vtAccessory = 140,
  vtSaveHelp = 146,
  vtLoadHelp = 147,
  vtSlotWord = 148,
  vtEndGameQuestion = 151,
  vtEndGameYes = 152,
  vtEndGameNo = 153,
};

// Positions of a shop term set.
enum TShopTerm {
  shGreeting,
  shGreetingAgain,
  shBuy,
  shSell,
  shLeave,
  shBuyPrompt,
  shBuyQuantity,
  shBought,
  shSellPrompt,
  shSellQuantity,
  shSold,
};

class TQorVocabularyShop {
public:
  std::array<std::string, 11> Terms;
};

// Positions of an inn term set.
enum TInnTerm { inGreeting, inPriceText, inGreeting2, inStay, inLeave };

class TQorVocabularyInn {
public:
  std::array<std::string, 5> Terms;
};

class TQorVocabulary : public TCatalogBaseItem {
public:
  TQorVocabulary() { TQorVocabulary::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  // Shop set 0, 1 or 2; nullptr for any other value.
  TQorVocabularyShop* GetShop(int set);
  // Inn set 0 or 1; nullptr for any other value.
  TQorVocabularyInn* GetInn(int set);
  // A term by its chunk id (TVocabularyTerm); empty for an id that is not a term.
  const std::string& GetTerm(int chunkId) const;

  // By chunk id; the shop and inn chunks are held in their sets.
  std::array<std::string, 154> Terms;
  std::array<TQorVocabularyShop, 3> Shops;
  std::array<TQorVocabularyInn, 2> Inns;
};
