// What the windows, the item and skill lists and the zoom transition read of the game: the
// game state's answers to the graphics layer, installed once by the program's start.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"

class TGameWindowHost : public TQorWindowHost {
public:
  TQorSystemGraphic& SystemGraphic() override;
  TSceneCode SceneNumber() override;
  bool SmallBattleWindows() override;
  bool TranslucentWindows() override;
  TInputButtons PressedButtons() override;
  TInputButtons RepeatedButtons() override;
  TInputButtons HeldButtons() override;
  void PlaySystemSound(TSystemSoundKind kind) override;
  bool IsTestPlay() override;
  int MessageTransparent() override;
  int MessagePosition() override;
  bool MessageAutoPosition() override;
  bool IsFaceShown() override;
  int FacePosition() override;
  TVistrelSheet* FaceSheet() override;
  int32_t GetVariable(int id) override;
  void SetVariable(int id, int32_t value) override;
  int PartyMemberCount() override;
  int PartyMemberId(int index) override;
  std::string HeroName(int heroId) override;
  int32_t PartyGold() override;
  std::string CurrencyWord() override;
  int PlayerScreenY() override;
};

class TGamePartyView : public TQorPartyView {
public:
  int InventoryCount() override;
  TItemEntry InventoryEntry(int index) override;
  bool PartyCanUseItem(int itemId) override;
  std::vector<TItemEntry> HeroBattleItems(int heroId) override;
  bool HeroCanUseItem(int heroId, int itemId) override;
  std::string ItemName(int itemId) override;
  std::string ItemDescription(int itemId) override;
  std::vector<int32_t> HeroSkills(int heroId) override;
  TSkillInfo Skill(int skillId) override;
  bool HeroCanUseSkill(int heroId, int skillId) override;
  bool HeroHalvesSPCost(int heroId) override;
  THeroStatusLine HeroStatus(int heroId) override;
  int BattleLayout() override;
  std::vector<TBattleCommandInfo> BattleCommands() override;
  std::string Term(int chunkId) override;
};

class TGameTransitionState : public TTransitionState {
public:
  TSceneCode CurrentSceneNumber() const override;
  int PlayerScreenX() const override;
  int PlayerScreenY() const override;
};

// Sets WindowHost, PartyView and TransitionState to the game state's answers; they read the
// state objects only when asked, so the state may be created before or after.
void InstallGraphicsLinks();
// Clears the three links again.
void RemoveGraphicsLinks();
