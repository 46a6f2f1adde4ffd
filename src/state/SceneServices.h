// What the game state asks of the scenes above it: the field's and the battle's services and the
// set-up records that carry a request to a scene and its result back. The scenes implement and
// install the services; until they do, a call raises an error that names the missing link.
#pragma once

#include "graphics/GameWindows.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a scene that reports back writes when it is done: the outcome, -1 before, and the byte of
// the command that called it, which that command's case lines read. Another scene may have been
// called before the script reads it, so the outcome is kept in the script's own byte.
struct TSceneOutcome {
  int32_t Result = -1;
  std::optional<TBranchResultHandle> ResultSlot;

  void SetResult(int32_t result) {
    Result = result;
    if (ResultSlot) ResultSlot->Write(static_cast<uint8_t>(result));
  }
};

// Filled before the battle scene is selected (encounters, the battle command, the battle test);
// the battle scene reads it when it starts and writes Result when it ends.
struct TBattleSetup : TSceneOutcome {
  int32_t TroopId = 0;
  std::string BackdropName;
  int32_t Formation = 0;
  int32_t BattleCondition = 0; // TBattleCondition; the troop writes its conversion back here
  int32_t TerrainId = 0;
  bool CanEscape = true;
  bool CanLose = false; // a defeat does not end the game
  bool FirstStrike = false;
  bool FromEvent = false;
  bool StartedFromBlack = false; // the field was black: no field transition after the battle
  // Result: TBattleResult once the battle has ended; no result slot for an encounter.
};

// The shop command's request and the branch result it reads back.
struct TShopSetup : TSceneOutcome {
  int32_t ShopKind = 0;     // 0 buy and sell, 1 buy only, 2 sell only
  int32_t MessageStyle = 0; // shop term set 0..2
  std::vector<int32_t> Goods;
  // Result: 0 something was bought or sold, 1 nothing.
};

// The name-entry command's request.
struct TNameEntrySetup {
  int32_t HeroId = 0;
  int32_t StartPage = 0; // 0 letters, 1 symbols
  bool ShowCurrentName = false;
};

// Who opened the save/load scene and what for.
struct TSaveFileSetup {
  bool SaveMode = false;
  bool FromMenu = false; // after a save or cancel, back to the menu instead of the field
};

// The one record of each kind for the whole run.
extern TBattleSetup BattleSetup;
extern TShopSetup ShopSetup;
extern TNameEntrySetup NameEntrySetup;
extern TSaveFileSetup SaveFileSetup;

// What a script or the player character asks of the field scene.
class TFieldServices {
public:
  virtual ~TFieldServices() = default;
  // direction 0 keeps the facing, else 1 down... as the teleport command gives it.
  virtual void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) = 0;
  virtual void PerformTransfer() = 0;
  // BattleSetup is filled; the field hands over to the battle scene.
  virtual void StartBattle() = 0;
  virtual void CheckGameOver() = 0;
  virtual void RestAtInn() = 0;
  // The field's own transitions, run inside the call. Erasing an already black screen does
  // nothing.
  virtual void EraseFieldScreen(int32_t transition) = 0;
  virtual void ShowFieldScreen(int32_t transition) = 0;
  virtual void FadeOutField(int32_t step) = 0;
};

// Installed by the field scene when it is created.
extern TLink<TFieldServices> FieldServices;

class TQorgUnitItem;
class TQorgPlayerItem;

// What the interpreter, the battlers, the troop and the hero sprites ask of the battle scene
// that no state object owns. The battle's set-up values (troop, backdrop, terrain, condition,
// escape and defeat permissions, first strike) are read and changed in BattleSetup itself.
class TBattleServices {
public:
  virtual ~TBattleServices() = default;

  // Cleared only by an event that makes the party flee; set again when the battle resets, so on
  // the map it is always set.
  virtual bool MonstersMayAct() = 0;
  virtual void SetMonstersMayAct(bool value) = 0;
  virtual void SetEscapeChance(int32_t percent) = 0;
  // Cleared by the battle runner when a line must wait.
  virtual void SetEventsMayRun(bool value) = 0;
  virtual bool IsPartyAuto() = 0;
  // The battle has begun: its troop is set up. A battle asked for in this field frame has not.
  virtual bool HasStarted() = 0;
  virtual int32_t GetEndPhase() = 0; // 0 running, 1 defeat shown, 2 victory shown, 3 ended
  // The last committed hero action's target kind and index and the hero's id (-1 after a
  // monster's action).
  virtual uint8_t GetLastTargetKind() = 0;
  virtual int32_t GetLastTargetIndex() = 0;
  virtual int32_t GetLastActorId() = 0;

  // The ready queue: a party index per slot, -1 when empty; the last slot is always empty.
  virtual int32_t GetReadyHero(int slot) const = 0;
  virtual void SetReadyHero(int slot, int32_t partyIndex) = 0;
  // After a change of the party: the status window opened again for the party as it is now.
  virtual void ReopenStatusWindow() = 0;
  // Loads the background again after BattleSetup's backdrop or terrain changed.
  virtual void LoadBackdrop() = 0;
  // Ends the battle with result 3; never returns normally.
  virtual void AbortBattle() = 0;
  virtual void ExecuteEscape(TQorgUnitItem& unit) = 0;
  // timing: 1 before an action, 2 after it, 3 battle start.
  virtual void RunBattleEvents(TQorgUnitItem* unit, int32_t timing) = 0;
  // Fades the battle picture out (the game-over command in battle).
  virtual void FadeOut(int32_t step) = 0;
  // The erase and show screen commands in battle: the battle's own picture, not the field's.
  virtual void EraseBattleScreen(int32_t transition) = 0;
  virtual void ShowBattleScreen(int32_t transition) = 0;

  // The hero sprite's call-backs at the frames where its motion strikes.
  virtual void HeroAttackTarget(TQorgPlayerItem& hero, TQorgUnitItem& target) = 0;
  virtual void PlaySkillAnimation(TQorgPlayerItem& hero) = 0;
  virtual bool CheckSkillReflection(TQorgPlayerItem& hero) = 0;
  virtual void ApplySkillToTargets(TQorgPlayerItem& hero) = 0;
  // False when the single target is no longer alive and none other could be found.
  virtual bool RetargetAction(TQorgUnitItem& unit) = 0;
};

// Installed by the battle scene when it is created.
extern TLink<TBattleServices> BattleServices;
