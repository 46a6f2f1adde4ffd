// A party view for tests: a fixed inventory, skills and status line; it installs itself.
#pragma once

#include "graphics/GameWindows.h"

#include <map>
#include <string>
#include <vector>

// Answers each query from a public field or from the id alone, so a test changes a field and the
// next call sees it. Hero numbers are ignored: every hero shares the same battle items, skills and
// status line. The constructor puts the object in PartyView and the destructor clears that link
// whatever it holds by then, so no earlier view comes back and two of these must not overlap.
class TFakePartyView : public TQorPartyView {
public:
  TFakePartyView() { PartyView = this; }
  ~TFakePartyView() override { PartyView = nullptr; }

  int InventoryCount() override { return static_cast<int>(Inventory.size()); }
  // An index outside the inventory, negative ones included, throws std::out_of_range.
  TItemEntry InventoryEntry(int index) override { return Inventory.at(index); }
  bool PartyCanUseItem(int itemId) override { return itemId != Unusable; }
  std::vector<TItemEntry> HeroBattleItems(int) override { return BattleItems; }
  bool HeroCanUseItem(int, int itemId) override { return itemId != Unusable; }
  std::string ItemName(int itemId) override { return "Item" + std::to_string(itemId); }
  std::string ItemDescription(int itemId) override {
    return "About item " + std::to_string(itemId);
  }
  std::vector<int32_t> HeroSkills(int) override { return Skills; }
  TSkillInfo Skill(int skillId) override {
    auto found = SkillInfo.find(skillId);
    // An id missing from SkillInfo gives a default-built TSkillInfo, not an error.
    return found == SkillInfo.end() ? TSkillInfo{} : found->second;
  }
  bool HeroCanUseSkill(int, int skillId) override { return skillId != Unusable; }
  bool HeroHalvesSPCost(int) override { return Halves; }
  THeroStatusLine HeroStatus(int) override { return Status; }
  int BattleLayout() override { return Layout; }
  std::vector<TBattleCommandInfo> BattleCommands() override { return Commands; }
  std::string Term(int chunkId) override {
    return chunkId == 128 ? "L" : chunkId == 129 ? "H" : chunkId == 130 ? "S" : "?";
  }

  std::vector<TItemEntry> Inventory{{1, 5}, {2, 12}, {3, 1}};
  std::vector<TItemEntry> BattleItems{{7, 2}};
  // One id for items and skills alike: 2 refuses the second inventory entry, but none of the
  // skills 10 to 13.
  int Unusable = 2;
  std::vector<int32_t> Skills{10, 11, 12, 13};
  std::map<int, TSkillInfo> SkillInfo{
      {10, {"Fire", "Burns one", false, 0, 5, 0}},
      {11, {"Heal", "Heals one", true, 15, 0, 4}},
      {12, {"Bolt", "Shocks one", false, 0, 8, 5}},
      {13, {"Gust", "Blows all", false, 0, 3, 5}},
  };
  bool Halves = false;
  THeroStatusLine Status{"Aila", 7, "Poison", 2, 40, 120, 9, 100, 0, 4};
  int Layout = 0;
  std::vector<TBattleCommandInfo> Commands{{1, 0}, {2, 2}, {3, 2}, {4, 1}};
};
