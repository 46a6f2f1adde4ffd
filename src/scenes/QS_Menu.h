// The main menu: the command list, the money and the party, with the hero's status, the row and
// the party order, the wait mode, saving and quitting to the title; and its windows, which live
// in QS_MenuWindows.cpp.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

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

// What the menu scene and its windows (QS_MenuWindows.cpp) both read.
namespace QorMenu {
inline constexpr int PartyRowHeight = 58;
const std::string& Term(int chunkId);
// The lines of the database's command list; quit follows them.
int CommandLines();
int MemberCount();
TQorgPlayerItem& Member(int index);
} // namespace QorMenu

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

// The target list of an item or a skill, with the name pane and the count or cost pane.
class TQorMenuStatusWindow2 : public TQorWindow {
public:
  void OpenList();
  void Refresh() override;
  void Hide() override;
  void Draw() override;

  TQorWindow NamePane;
  TQorWindow CountPane;
};

// The teleport destinations, by map name; the escape point is not listed.
class TQorTeleportWindow : public TQorWindow {
public:
  void OpenList();
  void DrawItem(int x, int y, int index) override;
};

class TQorEquipWindow;

// The equipment screen's stats: the hero's attack, defense, spirit and agility, and what they
// become with the candidate under the cursor.
class TQorEquipSubWindow1 : public TQorWindow {
public:
  explicit TQorEquipSubWindow1(TQorEquipWindow& owner) : Owner(owner) {}
  void Refresh() override;
  void DrawPreview();

  TQorEquipWindow& Owner;
  std::array<int32_t, 4> OldStats{};
};

// The equipment screen's five slots.
class TQorEquipSubWindow2 : public TQorWindow {
public:
  explicit TQorEquipSubWindow2(TQorEquipWindow& owner) : Owner(owner) {}
  void Refresh() override;

  TQorEquipWindow& Owner;
};

// The equipment screen: a slot is chosen in the slot pane, then a candidate in the screen's own
// list, whose stats are previewed live; left and right step through the party.
class TQorEquipWindow : public TQorWindow {
public:
  explicit TQorEquipWindow(TQorScene& menuScene) : MenuScene(menuScene) {}
  void OpenEquipment(int32_t heroId);
  void DrawItem(int x, int y, int index) override;
  void Refresh() override;
  void Hide() override;
  void Update() override;
  void Draw() override;
  void UpdateHelp();
  TQorgPlayerItem& Hero() const;

  int32_t HeroId = 0;
  TQorHelpWindow HelpWindow;
  TQorEquipSubWindow1 StatPane{*this};
  TQorEquipSubWindow2 SlotPane{*this};
  int32_t Slot = 0;
  std::array<int32_t, 5> SavedEquipment{};
  int32_t PreviewIndex = -1;

private:
  bool ChoosingCandidate() const { return CursorActive; }
  // Puts the slots back as they were before the preview, without checks.
  void RestoreEquipment();
  void BackToSlots();
  void RefreshAll();
  TQorScene& MenuScene;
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
  TQorMenuStatusWindow2 TargetWindow;
  TQorItemWindow MenuItemWindow;
  TQorSkillWindow MenuSkillWindow;
  TQorTeleportWindow TeleportWindow;
  TQorEquipWindow EquipWindow{*this};
  TQorEndWindow EndWindow;
  int32_t ItemListTop = 0, ItemListCursor = 0;
  int32_t SkillListTop = 0, SkillListCursor = 0;
  // 0 when the skill in use comes from a hero's skill list.
  int32_t UsedItemId = 0;
  int32_t UsedSkillId = 0;
  TQorStatusViewWindow StatusWindow{*this};
  TQorSortWindow SortWindow;
  // Shown after an escape or a teleport; the main form sets it.
  TLink<TQorScene> FieldScene{"FieldScene"};

private:
  void Start();
  void BuildCommandList();
  void ClearScreen();
  void Finish();
  void FinishFast();
  // The fade out that begins every change of state; the screen is cleared unless kept.
  void BeginStateChange(bool clear);
  void ShowCommands();
  void ShowItems();
  void ShowItemTargets();
  void ReturnToItems();
  void ShowSkills();
  void ShowSkillTargets();
  void ReturnToSkills();
  void ShowTeleports();
  void ShowEquipment();
  void OpenTargetList(int scope, bool allMembers);
  void RefreshItemTargetInfo();
  void RefreshSkillTargetInfo();
  void ShowQuitConfirm();
  void ShowStatus();
  void ShowOrder();
  void UpdateCommands();
  void ChooseCommand(int32_t command);
  void ChooseHero(int32_t command);
  void ChangeRow(TQorgPlayerItem& hero);
  void UpdateItems();
  void UpdateItemTargets();
  void UseItemOnTargets();
  void UpdateSkills();
  void UpdateSkillTargets();
  void UseSkillByKind();
  void UseSkillOnTargets();
  void PaySkillCost();
  void UpdateTeleports();
  void TravelTo(int teleportIndex);
  void UpdateEquipment();
  void UpdateQuitConfirm();
  void UpdateStatus();
  void UpdateOrder();
  int32_t CommandUnderCursor() const;
  TQorgPlayerItem& ChosenHero() const;
  // The member under the target list's cursor.
  TQorgPlayerItem& TargetMember() const;
};

extern TLink<TQorMenuScene> QorMenuScene;
