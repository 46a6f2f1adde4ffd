// The battle scene: a side-view battle with time gauges. Every battler's gauge fills by its
// agility; a ready hero waits for a command, a ready monster acts at once; chosen actions wait in
// a first-in first-out queue and run one at a time. Troop pages run at fixed moments. The battle
// ends by victory, defeat, escape, an event or a timer, always through EndBattle, which unwinds
// every modal loop back to Update with EQorBattleEnd. The scene is the battle's services of the
// game state; the set-up values it reads and its result live in BattleSetup.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "media/VistrelSheet.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Scripter.h"
#include "state/SceneServices.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class TQorgUnitItem;
class TQorgUnitActItem;
class TQorgPlayerItem;
class TQorgMonsterItem;

enum TBattleState : uint8_t {
  bsPartyCommand = 0,
  bsGauges = 1,
  bsCommandInput = 2,
  bsNothing = 3, // never entered
  bsEscaping = 4,
};

enum TBattleResult : int32_t {
  bresVictory = 0,
  bresEscape = 1,
  bresDefeat = 2,
  bresEnded = 3, // by the end-battle command or a battle timer
};

// The battle settings' window layout.
enum TBattleLayout : int32_t { blGaugesOnly = 0, blPartyCommand = 1, blFaces = 2 };

enum TBattleEndPhase : int32_t {
  bepRunning = 0,
  bepDefeatShown = 1,
  bepVictoryShown = 2,
  bepEnded = 3,
};

// Raised only by the end of a battle, caught only by the battle scene's update; like the reset
// and abort exceptions it is no std::exception, so no other handler takes it.
class EQorBattleEnd {};

// One entry of the battlers' draw order.
struct TOrder {
  int32_t Index = 0; // troop index of a monster, hero id of a hero
  int32_t Key = 0;   // screen y of the battler's foot
  bool IsHero = false;
};

// By key ascending; on equal keys the larger index first.
bool CompareDrawOrder(const TOrder& a, const TOrder& b);

// ---- The battle windows (defined with the command input)

// The heroes' rows and time gauges. The scene's status window also runs the gauges and the
// choice of the hero who gets a command; the ally window chooses a hero as target.
class TQorBattleStatusWindow : public TQorWindow {
public:
  void OpenStatus();
  void DrawRows();
  // Party index of the first ready hero who acts by itself; -1 when none.
  int32_t FindAutoHero();
  // Up and down move only among heroes whose gauge is full.
  void MoveCursorCustom() override;
  // The chosen hero's flash, the time gauges and, for the scene's own window, the hero choice.
  void Update() override;

  // The time gauges of one frame (defined with the battle flow); false when the frame's
  // hero choice must not follow.
  bool UpdateGauges();
  void UpdateMonsterGauges(int32_t agilitySum);

  // Layouts 0 and 1 redraw the rows every 8th frame; layout 2 shows faces and bars instead of
  // the window.
  void Draw() override;

  bool BackRequested = false; // cancel asked to return to the party command
  int32_t LastFlashed = -1;   // party index flashed last, -1 none

private:
  void DrawTimeGauges(int32_t layout);
  void DrawFaceColumns();
};

// The living monsters, for choosing a target.
class TQorBattleMonsterWindow : public TQorWindow {
public:
  void OpenList();
  // Only while the cursor is not active, so the list does not change under a target choice.
  void RebuildList();
  int32_t GetMonsterIndex();
  bool HasConditions();
  void DrawConditions();
  void DrawItem(int x, int y, int index) override;
  // The condition line goes with the list.
  void Hide() override;

  // Troop indices of the listed monsters; a troop has at most 8 members.
  std::array<int32_t, 10> MonsterIndices{};
  TQorWindow ConditionWindow; // 320x32 at the top of the screen
};

// The battle commands of one hero, with the row change after them.
class TQorCommandWindow2 : public TQorWindow {
public:
  void DrawItem(int x, int y, int index) override;
  // The command input of the battle scene's active hero.
  void Update() override;

  int32_t HeroId = 0;
};

// The four-line text strip at the top of the screen; it shows the first line.
class TQorBattleMessageWindow : public TQorWindow {
public:
  void OpenLines();
  void SetLine(int index, const std::string& text);
  void Refresh() override;

  std::array<std::string, 4> Lines;
};

// ---- The scene

class TQorBattleScene : public TQorScene, public TBattleServices {
public:
  // The windows, the action queue and the panoramas; installs itself as the battle's services.
  TQorBattleScene();
  ~TQorBattleScene() override;

  void Update() override;
  void Draw() override;
  void Reset() override;

  // ---- Battle flow, gauges and battle end

  // One battle frame without drawing; every modal loop of the battle runs it once per frame
  // with the input's update and the scene's frame wait.
  void UpdateFrame();
  // A timed modal wait, left early after minimum frames while decision or Shift is held.
  void WaitFrames(int32_t minimum, int32_t maximum);
  void Start();
  // Never overwrites the escaping state.
  void SetState(uint8_t state);
  int32_t GetReadyHero(int slot) const override;
  void SetReadyHero(int slot, int32_t partyIndex) override;
  void ReopenStatusWindow() override;
  void LoadBackdrop() override;
  // The end-battle command: result 3. Nothing outside a running battle.
  void AbortBattle() override;
  // Writes the result, returns to the field or game over, raises EQorBattleEnd.
  [[noreturn]] void EndBattle(int32_t result);
  void RunBattleEvents(TQorgUnitItem* unit, int32_t timing) override;
  // A hero's escape attempt; true when the party escapes.
  bool TryEscape();
  bool CanPartyEscape() const;
  bool CanUseEscapeCommand() const;
  void CommitHeroAction(int32_t partyIndex);
  void QueueMonsterAction(int32_t troopIndex);
  void ExecuteQueuedAction();
  void CheckBattleEnd();
  // Each pool line alone in the one-line message window until the player closes it.
  void FlushMessages();
  void OpenPartyCommand();
  void EnterGaugePhase();
  void BeginCommandInput(int32_t partyIndex);
  void MarkCommandedHero(int32_t partyIndex);
  void ArrangeCommandWindow();
  void OpenCommandWindow(int32_t heroId, int32_t x, int32_t y);
  void ChooseFight();
  void ChooseAuto();
  void StartEscape();
  void UpdateEscape();
  void Victory();
  void Defeat();
  void EndHeroChoice();
  void SlideWindowsOut();
  void SlideWindowsIn();
  // Empties the line window's lines from MessageLineIndex on.
  void ClearMessageLines();

  // ---- Command input and target, skill and item choice (defined with the command input)

  // One frame of command input for ActiveHero (the hero command window's update): the choice,
  // then its commit.
  void UpdateCommandInput();
  // What the keys chose for the commanded hero this frame.
  struct THeroCommandChoice {
    bool FrameDone = false; // refused or cancelled: nothing more this frame
    bool Decided = false;
    int32_t Command = 0; // the battle command; -1 when the hero acts by itself
  };
  // What the command input knows of the commanded hero, its command and the keys this frame.
  struct THeroCommandFacts {
    int32_t Layout = blGaugesOnly;
    bool ActsByItself = false; // automatic, or attacking opponents or allies at random
    bool Decision = false;     // newly pressed
    bool Cancel = false;       // newly pressed
    // Only with the decision: the battle command under the cursor and its kind
    // (TBattleCommandKind), -1 for the row-change entry (no command there).
    int32_t Command = 0;
    int32_t CommandKind = -1;
    bool EscapeAllowed = false;
    int FacingRowCount = 0;      // members in the row that faces the enemy
    bool HeroFacesEnemy = false; // the hero is one of them
  };
  // The list or target choice a command opens.
  enum THeroCommandOpens { hcoNothing, hcoMonsterTarget, hcoSkillList, hcoItemList };
  // What the command input does, carried out in this order: the sound; the command window
  // hidden, its cursor made inactive; the action's kind, basic action and pose; the cursor
  // hidden; the choice opened (it decides when there is one); the basic action of a completed
  // item choice; the windows set again after a command; back to the gauges.
  struct THeroCommandDecision {
    std::optional<TSystemSoundKind> Sound = std::nullopt;
    bool HideWindow = false;
    bool CursorInactive = false;
    std::optional<uint8_t> Kind = std::nullopt;        // TActionKind; none keeps the action's
    std::optional<uint8_t> BasicAction = std::nullopt; // TBasicBattleAction; none keeps it
    bool EscapePose = false;
    bool HideCursor = false;
    THeroCommandOpens Opens = hcoNothing;
    std::optional<uint8_t> BasicActionOnceChosen = std::nullopt; // written once the choice is made
    bool RestoreWindows = false; // the status windows after a command
    bool BackToGauges = false;   // state 1, the press spent
    bool FrameDone = false;
    bool Decided = false; // without a choice
    int32_t Command = 0;
    bool operator==(const THeroCommandDecision&) const = default;
  };
  static THeroCommandDecision DecideHeroCommand(const THeroCommandFacts& facts);
  THeroCommandFacts HeroCommandFacts(const TQorgPlayerItem& hero) const;
  // Gathers the facts, decides and carries the decision out.
  THeroCommandChoice ChooseHeroCommand(TQorgPlayerItem& hero);
  // The status window (and in layout 0 the monster window) as the command input leaves them
  // after a command.
  void RestoreWindowsAfterCommand();
  // Finds the hero's place in the ready queue, then commits a decided action or lets the
  // command input go on.
  void CommitHeroCommand(TQorgPlayerItem& hero, const THeroCommandChoice& choice);
  // Each choice is true when an action was completed, false when it was cancelled.
  bool SelectMonsterTarget();
  bool SelectAllyTarget();
  bool SelectSkillTarget(int32_t skill);
  bool SelectSkill(int32_t battleCommand);
  bool SelectItemTarget(int32_t item);
  bool SelectItem();

  // ---- Action resolution (defined with the action resolution)

  // False: an animation still runs, try again next frame.
  bool ExecuteAction(TQorgUnitItem& unit);
  void ProcessTurnConditions(TQorgUnitItem& unit);
  bool RetargetAction(TQorgUnitItem& unit) override;
  void ExecuteBasicAction(TQorgUnitItem& unit);
  void PrepareHeroMotion(TQorgPlayerItem& hero);
  void ExecuteAttack(TQorgUnitItem& unit);
  void AttackTarget(TQorgUnitItem& attacker, TQorgUnitItem& target);
  void HeroAttackTarget(TQorgPlayerItem& hero, TQorgUnitItem& target) override;
  void ApplyHeroAttack(TQorgPlayerItem& hero, TQorgUnitItem& target);
  void ApplyAttack(TQorgUnitItem& attacker, TQorgUnitItem& target);
  void ExecuteSelfDestruct(TQorgMonsterItem& monster);
  void ExecuteEscape(TQorgUnitItem& unit) override;
  void ExecuteTransform(TQorgMonsterItem& monster);
  void UseSkill(TQorgUnitItem& unit);
  void PerformSkill(TQorgUnitItem& unit);
  void PlaySkillAnimation(TQorgPlayerItem& hero) override;
  bool CheckSkillReflection(TQorgPlayerItem& hero) override;
  void ApplySkillToTargets(TQorgPlayerItem& hero) override;
  void ApplySkillEffect(TQorgUnitItem& user, TQorgUnitItem& target);
  void UseItem(TQorgUnitItem& unit);
  void ApplyMedicine(TQorgUnitItem& user, TQorgUnitItem& target);
  bool ApplyDamage(TQorgUnitItem& target, int32_t amount, int32_t hit, int32_t release,
                   int32_t popup);
  bool ApplyHeal(TQorgUnitItem& target, int32_t amount, int32_t hit);
  bool LowerStat(TQorgUnitItem& target, int kind, int32_t amount, int32_t hit);
  bool RaiseStat(TQorgUnitItem& target, int kind, int32_t amount, int32_t hit);
  bool AbsorbHP(TQorgUnitItem& user, TQorgUnitItem& target, int32_t amount, int32_t hit);
  bool AbsorbSP(TQorgUnitItem& user, TQorgUnitItem& target, int32_t amount, int32_t hit);
  bool InflictCondition(TQorgUnitItem& target, int32_t condition, int32_t chance);
  bool CureCondition(TQorgUnitItem& target, int32_t condition, int32_t chance);
  bool DecAttributeRank(TQorgUnitItem& target, int32_t attribute, int32_t chance);
  bool IncAttributeRank(TQorgUnitItem& target, int32_t attribute, int32_t chance);
  void ReleaseConditionsByDamage(TQorgUnitItem& unit);
  bool CollapseUnit(TQorgUnitItem& unit);
  void PlayMissSound(TQorgUnitItem& unit);

  // ---- The action resolution's own helpers (defined with the action resolution)

  // The battler's party or troop index; -1 when it is in neither.
  static int PartyIndexOf(const TQorgUnitItem& unit);
  static int TroopIndexOf(const TQorgUnitItem& unit);
  // The battlers an action's target code names, in party or troop order.
  static std::vector<TQorgUnitItem*> ActionTargets(const TQorgUnitActItem& action);
  static bool BattleAnimationRunning();
  // Battle frames until neither side's battle animation runs.
  void WaitForBattleAnimations();
  // Battle frames until the heroes' battle animation has ended.
  void WaitForHeroAnimation();
  // The text as line 0 of the line window for a timed wait; then the window is hidden.
  void ShowActionLine(const std::string& text, int32_t minimum, int32_t maximum);
  // The skill is still usable, the item still owned, the hero target still in the party.
  static bool IsActionValid(TQorgUnitItem& unit);
  // Battle animation 1 on the heroes the monster attacks.
  void ShowMonsterAttackAnimation(TQorgUnitItem& unit);
  static void ShowSkillAnimation(int32_t animation, int mirror, const TQorgUnitActItem& action);
  // The miss percentage of a normal attack or an evadable skill from the hit rate, the
  // conditions' hit-rate limit, the agilities and the target's evasion.
  static double MissChance(const TQorgUnitItem& user, const TQorgUnitItem& target, int32_t hitRate);
  // What a hero's and a monster's normal attack share; heroHand: the hero's striking hand.
  void ResolveAttack(TQorgUnitItem& attacker, TQorgUnitItem& target, bool heroHand);
  // The miss sound and the miss word on the target.
  void ShowMiss(TQorgUnitItem& target);
  // HP up by at most 9999 on a living target; false when nothing is gained.
  bool Heal(TQorgUnitItem& target, int64_t amount);
  // maximum * percent / 100 + fixed, worked in 64 bits and brought into 32.
  static int32_t PercentOf(int32_t maximum, int32_t percent, int32_t fixed);
  // The spread of a normal attack's damage: up to 40 % around it.
  static int32_t AddVariance(int64_t d);
  // The HP a revived battler gains on top of the one that removing death gave; never below 0.
  static int32_t RevivalAmount(int64_t amount);

  // ---- The rest of the battle's services

  bool MonstersMayAct() override { return MonstersMayActFlag; }
  void SetMonstersMayAct(bool value) override { MonstersMayActFlag = value; }
  void SetEscapeChance(int32_t percent) override { EscapeChance = percent; }
  void SetEventsMayRun(bool value) override { EventsMayRun = value; }
  bool IsPartyAuto() override { return PartyAuto; }
  bool HasStarted() override { return Started; }
  int32_t GetEndPhase() override { return EndPhase; }
  uint8_t GetLastTargetKind() override { return LastTargetKind; }
  int32_t GetLastTargetIndex() override { return LastTargetIndex; }
  int32_t GetLastActorId() override { return LastActorId; }
  void FadeOut(int32_t step) override { TQorScene::FadeOut(step); }
  void EraseBattleScreen(int32_t transition) override;
  void ShowBattleScreen(int32_t transition) override { ShowScreen(transition); }

  // The battle settings' layout and window size.
  static int32_t Layout();
  static bool SmallWindows();

  // ---- Fields

  TVistrelSheet BackdropSheet;
  uint8_t BattleState = bsPartyCommand; // TBattleState
  bool Started = false;
  TQorBattleStatusWindow BattleStatusWindow;
  TQorWindow PartyCommandWindow;
  TQorCommandWindow2 HeroCommandWindow;
  TQorSkillWindow BattleSkillWindow;
  TQorItemWindow BattleItemWindow;
  TQorBattleStatusWindow AllyWindow;
  TQorBattleMonsterWindow MonsterWindow;
  TQorBattleMessageWindow BattleLineWindow;
  int32_t MessageLineIndex = 0;
  int32_t ActiveHeroIndex = 0; // party index of the hero in command input; -1 none
  TQorgPlayerItem* ActiveHero = nullptr;
  int32_t ItemTopRow = 0, ItemCursor = 0;
  int32_t EscapeChance = 0; // percent
  // Battlers whose queued actions wait to run, oldest first.
  std::deque<TQorgUnitItem*> ActionQueue;
  // Party indices of heroes whose gauge is full, in arrival order; -1 empty; slot 4 always -1.
  std::array<int32_t, 5> ReadyQueue{};
  bool TargetChoiceActive = false;
  int32_t EndPhase = bepRunning; // TBattleEndPhase
  int32_t EndCountdown = 0;      // frames before victory or defeat is shown
  bool DefeatPending = false, VictoryPending = false;
  int32_t TargetCursorX = 0, TargetCursorY = 0;
  TQorgPanorama BackPanorama, FrontPanorama;
  TQorgUnitItem* ReflectingUser = nullptr;
  uint8_t ReflectedSide = 0; // TActionTarget
  bool ReflectionArmed = false;
  bool PartyAuto = false;
  uint8_t LastTargetKind = 0;
  int32_t LastTargetIndex = -1;
  int32_t LastActorId = 0; // -1 after a monster's action
  bool EventsMayRun = false;
  bool MonstersMayActFlag = true; // cleared by the force-flee command for the party
  bool CancelHeld = false;        // the battle windows are not updated meanwhile
  // The battle settings' translucent-windows (gauge-style) option in effect for this battle;
  // layout 0 never has it. The database keeps its own value.
  bool TranslucentWindows = false;

  // A gauge's gain in one frame for a battler of the agility among battlers whose agilities
  // sum to agilitySum; a divisor that truncates to 0 fills the gauge at once.
  static int32_t GaugeGain(int32_t agilitySum, int32_t agility);
  // Whether a monster's item drops for a roll of R(100): the chance is at least the roll. A
  // chance of 0 is the game's "never": it does not drop even on a roll of 0.
  static bool DropsItem(int32_t chance, int32_t roll) { return chance > 0 && chance >= roll; }
  // The escape chance at battle start from the two sides' average agilities.
  static int32_t InitialEscapeChance(int32_t troopAgility, int32_t partyAgility);
  // Into the first empty one of slots 0..3 unless an earlier slot holds the hero.
  void AddReadyHero(int32_t partyIndex);
  // The later slots move up.
  void RemoveReadySlot(int slot);

private:
  std::array<TQorWindow*, 8> Windows();
  void UpdatePartyCommand();
  void ReturnToPartyCommand();
  void DrawPartyCommands();
  void UpdateTimers();
  // The test-play debugger inside the battle, until it hands back.
  void RunDebugger();
  void ReturnToField(int32_t result, bool fromEvent);
  void RemoveBattleConditionsOfArmour();
  std::vector<TOrder> DrawOrder() const;
  void DrawAnimations(TVistrelBoard& board, const std::vector<TOrder>& order);
  int32_t MemberIndexOf(int32_t heroId) const;
  void DrawTargetCursor();
  void DrawTimers();
};

extern TLink<TQorBattleScene> QorBattleScene;
