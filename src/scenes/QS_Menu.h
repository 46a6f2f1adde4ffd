// The main menu: the command list, the money and the party, with the hero's status, the row and
// the party order, the wait mode, saving and quitting to the title; and its windows.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"

#include <array>
#include <cstdint>

class TQorgPlayerItem;

enum TMenuState : uint8_t {
  msCommands = 0,
  msItems = 1,
  msItemTargets = 2,
  msSkills = 3,
  msSkillTargets = 4,
  msTeleports = 5,
  msEquipment = 6,
  msQuitConfirm = 7,
  msStatus = 8,
  msOrder = 9,
};

// The codes of the database's menu command list.
enum TMenuCommand : int32_t {
  mcItem = 1,
  mcSkill = 2,
  mcEquipment = 3,
  mcSave = 4,
  mcStatus = 5,
  mcRow = 6,
  mcOrder = 7,
  mcWaitMode = 8,
};

// The command list: the database's menu commands and quit; a command the party cannot use now
// is greyed.
class TQorMenuCommandWindow : public TQorWindow {
public:
  void DrawItem(int x, int y, int index) override;
};

// The party list: names, titles, levels, conditions, experience, HP and SP, and the faces, which
// stand 8 pixels further right for a hero in the back row.
class TQorMenuStatusWindow1 : public TQorWindow {
public:
  void OpenList();
  void Draw() override;
};

// The status screen's panes.
class TQorStatusViewHpWindow : public TQorWindow {};
class TQorStatusViewAbirityWindow : public TQorWindow {};
class TQorStatusViewEquipWindow : public TQorWindow {};

// A hero's name, class, title, condition, level, HP, SP, experience, stats and equipment; left
// and right step through the party.
class TQorStatusViewWindow : public TQorWindow {
public:
  explicit TQorStatusViewWindow(TQorScene& menuScene) : MenuScene(menuScene) {}

  void OpenStatus(int32_t heroId);
  void Hide() override;
  void Update() override;
  void Draw() override;

  int32_t HeroId = 0;
  TQorStatusViewHpWindow HpPane;
  TQorStatusViewAbirityWindow AbilityPane;
  TQorStatusViewEquipWindow EquipPane;

private:
  // Fades out and in while the hero changes.
  TQorScene& MenuScene;
};

// The party order: the heroes are picked one after the other in their new order, then confirmed.
class TQorSortWindow : public TQorWindow {
public:
  void OpenLists();
  void ResetPicks();
  void Hide() override;
  void Update() override;
  void Draw() override;

  TQorWindow NewOrderWindow;
  TQorWindow ConfirmWindow;
  bool Done = false;
  int32_t PickCount = 0;
  std::array<int32_t, 4> OldOrder{};
  std::array<int32_t, 4> NewOrder{};
  std::array<int32_t, 4> PickedFrom{};

private:
  void DrawNames();
  void ApplyNewOrder();
};

// The quit question with its yes and no.
class TQorEndWindow : public TQorWindow {
public:
  void OpenQuestion();
  void Hide() override;
  void Update() override;
  void Draw() override;

  TQorWindow QuestionWindow;
};

class TQorMenuScene : public TQorScene {
public:
  TQorMenuScene();

  void Update() override;
  void Draw() override;
  void Reset() override;

  TMenuState MenuState = msCommands;
  bool Started = false;
  TQorMenuCommandWindow CommandWindow;
  TQorGoldWindow MenuGoldWindow;
  TQorMenuStatusWindow1 PartyWindow;
  TQorEndWindow EndWindow;
  TQorStatusViewWindow StatusWindow{*this};
  TQorSortWindow SortWindow;
  // Shown after an escape or a teleport; the main form sets it.
  TQorScene* FieldScene = nullptr;

private:
  void Start();
  void BuildCommandList();
  void ClearScreen();
  void Finish();
  void FinishFast();
  // The fade out that begins every change of state; the screen is cleared unless kept.
  void BeginStateChange(bool clear);
  void ShowCommands();
  void ShowQuitConfirm();
  void ShowStatus();
  void ShowOrder();
  void UpdateCommands();
  void ChooseCommand(int32_t command);
  void ChooseHero(int32_t command);
  void ChangeRow(TQorgPlayerItem& hero);
  void UpdateQuitConfirm();
  void UpdateStatus();
  void UpdateOrder();
  int32_t CommandUnderCursor() const;
};

extern TQorMenuScene* QorMenuScene;
