// The event interpreter: call-stack frames with their branch-result bytes, the line dispatcher
// with its gates and waits, the flow-control commands, and the foreground and parallel runners.
#pragma once

#include "data/Catalog.h"
#include "data/QD_Event.h"
#include "graphics/GameWindows.h"
#include "media/MultiInput.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Codes of the lines the interpreter looks at (FindCommand gives every carried-out code).
enum TEventCommandCode : int32_t {
  ecEndOfScript = 0,
  ecCallCommonEvent = 1005,
  ecShowMessage = 10110,
  ecShowChoices = 10140,
  ecInputNumber = 10150,
  ecMessageContinued = 20110,
  ecChoiceCase = 20140,
  ecConditionalBranch = 12010,
  ecLabel = 12110,
  ecJumpToLabel = 12120,
  ecLoop = 12210,
  ecBreakLoop = 12220,
  ecEndEventProcessing = 12310,
  ecEraseEvent = 12320,
  ecCallEvent = 12330,
  ecComment = 12410,
  ecElse = 22010,
  ecEndLoop = 22210,
  ecCommentContinued = 22410,
};

// Where the lines that move within a script lead, found in one pass over its lines, so that a
// jump or a skip costs the same in a long script as in a short one.
struct TQorgScriptJumps {
  void Build(const TQorEventScriptList& lines);

  // The first label line of each label id.
  std::unordered_map<int32_t, int32_t> LabelLines;
  // For each line, the next line of the same indent; the line count when there is none.
  std::vector<int32_t> NextAtIndent;
  // For each line, the last loop line of the same indent before it; -1 when there is none.
  std::vector<int32_t> LoopBefore;
};

// One call-stack frame; its id is its frame number (1 at the bottom).
class TQorgScriptData : public TCatalogItem {
public:
  explicit TQorgScriptData(int32_t id) : TCatalogItem(id) { TQorgScriptData::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  // Lines are kept as bytes in the record and decoded again after reading.
  void LoadFromStream(TMemoryStream& stream) override;
  void SaveToStream(TMemoryStream& stream) override;

  // At least n bytes; bytes added are written before they are read.
  void GrowBranchResults(int32_t n);
  // The byte of an indent level, grown as needed; nullptr outside 0..MaxBranchIndent - 1, so
  // that no line's indent can make the block grow without bound.
  uint8_t* BranchByte(int32_t indent);
  // The jumps of Lines as they are now, worked out again after they change.
  const TQorgScriptJumps& Jumps();

  static constexpr int32_t MaxBranchIndent = 4096;

  int32_t ScriptSize;
  TByteBuffer ScriptBytes;
  TQorEventScriptList Lines;
  int32_t LineIndex;
  int32_t OwnerEventId;
  uint8_t StartedByKey;
  int32_t BranchResultCount;
  TByteBuffer BranchResults;

private:
  TQorgScriptJumps JumpIndex;
  std::optional<uint64_t> JumpRevision;
};

// The call stack; the top frame is the last item.
class TQorgScriptDataList : public TCatalogOf<TQorgScriptData> {
public:
  TQorgScriptData* GetByIndex(int index) const;
};

class TQorgBaseScripter;
class TQorgSystem;
class TQorgCharacter;
class TQorgEvent;
using TQorgCommandHandler = void (TQorgBaseScripter::*)(TQorgScriptData& frame,
                                                        const TQorEventScriptLine& line);

enum TCommandGate : uint8_t { cgNone, cgMessage, cgWindow };

// One entry of the command table: the line waits at its gate, then its handler runs. Every code
// of the table has a handler; a code the table lacks only advances the line.
struct TQorgCommandEntry {
  int32_t Code;
  TCommandGate Gate;
  TQorgCommandHandler Handler;
};

// nullptr for a code the table lacks.
const TQorgCommandEntry* FindCommand(int32_t code);

class TQorgBaseScripter : public TCatalogBaseItem, public TBranchResultRunner {
public:
  // 10001 the player, 10002-10004 the vehicles, 10005 the frame's own event, else the map event
  // of that id (the event lookup message when there is none).
  static TQorgCharacter& GetCharacter(int32_t code, const TQorgScriptData& frame);
  // The loaded map's live events; a missing map raises naming it.
  static TQorgEvent& MapEvents();
  TQorgBaseScripter() { TQorgBaseScripter::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;
  // KeyVariable as the record's chunk 22 last gave it (since Clear); LoadFromStream takes it
  // so, and a record set chunk by chunk otherwise (the data tool's JSON) takes it so too.
  void TakeReadKeyVariable() { KeyVariable = KeyVariableByte; }
  virtual void EndScript();

  bool IsRunning() const { return CallStack.GetCount() > 0; }
  bool IsWaiting() const { return WaitCount > 0; }
  TQorgScriptData& GetTopFrame() const;
  int32_t GetKeyCode(bool pressedOnly) const;
  // Clear, then one frame with a copy of the script.
  void Start(int32_t ownerEventId, const TQorEventScriptList& script);
  void SkipToSameIndent(TQorgScriptData& frame, const TQorEventScriptLine& line);
  // The waits, then at most one line; false: stop until the next frame.
  bool ExecuteLine();
  // Whether a line behind the gate may run now, by the message window's state.
  static bool IsGateOpen(TCommandGate gate);
  // A line that calls another scene waits: a scene has been called in this field frame, and
  // this runner's calls wait for the field.
  bool WaitsForTheField() const;

  // Where the runners differ, each answered by its own class.
  // A transfer moves the party at once; otherwise the field carries it out at its frame's end.
  virtual bool TransfersAtOnce() const = 0;
  // A line that calls another scene waits while the scene is not the field's.
  virtual bool CallsWaitForTheField() const = 0;
  // The wait for moves holds the script while a map character walks its forced route.
  virtual bool WaitsForMoves() const = 0;
  void CallCommonEvent(int32_t commonEventId);
  // Every frame's OwnerEventId := 0: after a change of map the scripts of the old map's events
  // no longer refer to their owner.
  void ForgetOwners();
  // Runs each for every targeted hero of a per-hero command.
  void ExecuteHeroCommand(const TQorEventScriptLine& line,
                          const std::function<void(int32_t heroId)>& each);

  bool WriteBranchResult(uint32_t frame, int indent, uint8_t value) override;
  // The byte, or -1 when the frame or the byte is gone.
  int32_t ReadBranchResult(uint32_t frame, int indent) const;

  // Frames above which a call raises the overflow message.
  static constexpr int MaxCallDepth = 1000;
  // Lines one runner carries out in one frame.
  static constexpr int LinesPerFrame = 10000;

  TQorgScriptDataList CallStack;
  // Set while the runner's update carries out lines: a nested update (a game-over check or a
  // transfer from inside a command) leaves it alone. Not saved.
  bool Executing = false;
  uint8_t WaitingForMessage;
  uint8_t EndOnEscape;
  uint8_t WaitingForMoves;
  uint8_t KeyInputWaiting;
  int32_t KeyVariable;
  uint8_t KeyDirections, KeyDecision, KeyCancel;
  int32_t WaitCount;
  uint8_t WaitingForKey;
  uint8_t KeyTiming;
  int32_t KeyTimingVariable;
  int32_t KeyTimingFrames;
  uint8_t KeyDigits, KeySymbols, KeyShift, KeyDown, KeyLeft, KeyRight, KeyUp;

  void CmdEndScript(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdCallCommonEvent(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdConditionalBranch(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdLabel(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdJumpToLabel(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdLoop(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdBreakLoop(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEndEventProcessing(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEraseEvent(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdCallEvent(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdComment(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdElse(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEndLoop(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // State (QGD_ScripterState.cpp)
  void CmdSetSwitches(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetVariables(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetTimer(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeGold(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeItems(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeParty(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Heroes and the game's system overrides (QGD_ScripterHeroes.cpp)
  void CmdChangeExp(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeLevel(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeStats(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeSkills(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeEquipment(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeHP(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeSP(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeCondition(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdFullHeal(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSimulatedAttack(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeJob(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeBattleCommand(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetHeroName(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetHeroTitle(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetHeroSprite(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetHeroFace(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetVehicleSprite(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetSystemMusic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetSystemSound(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetSystemGraphic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetTransition(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Messages (QGD_ScripterMessages.cpp)
  void CmdShowMessage(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetMessageOptions(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetFace(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowChoices(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChoiceCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdInputNumber(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Screen effects and battle animations on the map (QGD_ScripterScreen.cpp)
  void CmdTintScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdFlashScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEraseScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShakeScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdPanScreen(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetWeather(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowAnimation(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Pictures (QGD_ScripterPictures.cpp)
  void CmdShowPicture(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdMovePicture(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdErasePicture(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Map characters, waits and key input (QGD_ScripterMovement.cpp)
  void CmdSetPartyVisible(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdFlashCharacter(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetMoveRoute(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdWaitForMoves(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdHaltMoves(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdWait(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdKeyInput(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Music, sounds and movies (QGD_ScripterAudio.cpp)
  void CmdPlayMusic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdFadeOutMusic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdMemorizeMusic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdPlayMemorizedMusic(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdPlaySound(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdPlayMovie(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // The map, the teleport list and the permissions (QGD_ScripterMap.cpp)
  void CmdChangeChipSet(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangePanorama(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeEncounterSteps(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSubstituteTile(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetTeleportDestination(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetTeleportAllowed(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetEscapePoint(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetEscapeAllowed(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetSaveAllowed(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetMenuAllowed(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Scenes and their outcomes (QGD_ScripterScenes.cpp)
  void CmdStartBattle(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdVictoryCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEscapeCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdDefeatCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdOpenShop(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShopTradedCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShopNoTradeCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowInn(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdInnStayCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdInnLeaveCase(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEnterHeroName(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdOpenSaveMenu(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdOpenMenu(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdGameOver(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdReturnToTitle(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // Placement of the player, the vehicles and the events (QGD_ScripterPlacement.cpp)
  void CmdMemorizeLocation(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdBoardOrLeaveVehicle(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetVehicleLocation(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetEventLocation(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSwapEventLocations(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdGetTerrainId(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdTransferParty(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdRecallLocation(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdGetEventId(TQorgScriptData& frame, const TQorEventScriptLine& line);

  // The troop, the heroes and the battle scene; outside the battle scene they do nothing
  // (QGD_ScripterBattle.cpp)
  void CmdForceEscape(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdSetHeroCombo(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeMonsterHP(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeMonsterSP(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeMonsterCondition(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowHiddenMonster(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdChangeBackdrop(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdShowBattleAnimation(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdBattleBranch(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdBattleElse(TQorgScriptData& frame, const TQorEventScriptLine& line);
  void CmdEndBattle(TQorgScriptData& frame, const TQorEventScriptLine& line);

protected:
  // Holds Executing set while a runner's update carries out lines.
  class TExecutingGuard {
  public:
    explicit TExecutingGuard(bool& flag) : Flag(flag) { Flag = true; }
    ~TExecutingGuard() { Flag = false; }
    TExecutingGuard(const TExecutingGuard&) = delete;
    TExecutingGuard& operator=(const TExecutingGuard&) = delete;

  private:
    bool& Flag;
  };

  // A call with more than MaxCallDepth frames raises the overflow message.
  void CheckCallDepth() const;
  void PushFrame(const TQorEventScriptList& script, int32_t ownerEventId, bool startedByKey);
  bool EvaluateCondition(const TQorgScriptData& frame, const TQorEventScriptLine& line);
  // The branch byte of the line's indent: 0 and the body when the outcome holds (the byte then
  // 255, entered), else 1 and on to the next line of the same indent.
  void EnterBranch(TQorgScriptData& frame, const TQorEventScriptLine& line, bool outcome);
  bool EvaluateBattleCondition(const TQorgScriptData& frame, const TQorEventScriptLine& line);
  static void ClearFace();
  // The installed system state that the commands work on.
  static TQorgSystem& System();
  // Operand pair (kind, value): 0 the value, 1 the variable it names, other kinds 0.
  static int32_t Operand(int32_t kind, int32_t value);
  // The switch or variable ids of a target range (P0..P2) within the stored ids, ascending.
  static std::pair<int32_t, int32_t> TargetRange(const TQorEventScriptLine& line);
  int32_t VariableOperand(const TQorgScriptData& frame, const TQorEventScriptLine& line);
  static void RefreshEventPages();
  // A script that names its own event after a map change has none: the command does nothing.
  static bool IsOwnerGone(int32_t code, const TQorgScriptData& frame);
  // A case of a scene's outcome: entered when the outcome is the expected one and no case of
  // its line has been entered yet.
  void EnterCaseOf(TQorgScriptData& frame, const TQorEventScriptLine& line, int32_t outcome,
                   int32_t expected);
  // Where a scene writes the outcome that the line's case lines read: its byte in the frame.
  TBranchResultHandle ResultSlot(const TQorgScriptData& frame, const TQorEventScriptLine& line);
  // RequestTransfer; the foreground interpreter then carries it out at once.
  void TransferParty(int32_t mapId, int32_t x, int32_t y, int32_t direction);
  // WaitCount := max(1, frames).
  void WaitFrames(int32_t frames);
  // A frame of a wait passes instead of any line: true while one was left to count down.
  bool CountDownWait();

  // Opens the message window unless a message is open and not closing.
  static TQorMessageWindow& OpenMessageForInput();

private:
  // Chunk 22 holds only the low byte of KeyVariable.
  uint8_t KeyVariableByte = 0;
  // Owns nothing: the message window's handle to a branch byte expires with the runner. Made
  // when first handed out, for few of a map's runners ever wait on a window.
  std::shared_ptr<TBranchResultRunner> Self;
};

// The map's foreground interpreter, run once per field frame.
class TQorgScripter : public TQorgBaseScripter {
public:
  // The saved record is applied only when the saved map is the loaded one.
  void LoadFromStream(TMemoryStream& stream) override;
  void UpdateForeground();
  // It runs once the map's characters have had their frame, so a new map may replace them.
  bool TransfersAtOnce() const override { return true; }
  bool CallsWaitForTheField() const override { return true; }
  bool WaitsForMoves() const override { return true; }

private:
  // Moves lines of the message pool into a new message; false when the pool is empty.
  bool ShowPoolMessage();
  // Pushes auto-start common events and starting map events.
  void StartEvents();
  // Boarding or leaving a vehicle, or the airship rising or landing.
  static bool IsVehicleTransitionRunning();
};

// The parallel runner of a map event or a common event.
class TQorgRegularScripter : public TQorgBaseScripter {
public:
  void Update();
  // With one frame the script restarts at its first line, its waits kept.
  void EndScript() override;
  // It runs inside the update of the map's characters, which a new map would replace.
  bool TransfersAtOnce() const override { return false; }
  bool CallsWaitForTheField() const override { return true; }
  bool WaitsForMoves() const override { return true; }
};

// The foreground interpreter of the run; the save data creates it.
extern TLink<TQorgScripter> QorgScripter;

class TQorgUnitItem;

// The moments of a battle at which the troop's pages are looked for.
enum TBattleEventTiming : int32_t {
  betBeforeAction = 1,
  betAfterAction = 2,
  betBattleStart = 3,
};

// The battle interpreter: runs the pages of the troop being fought, each at most once between
// two queued actions. Not saved.
class TQorgBattleScripter : public TQorgBaseScripter {
public:
  TQorgBattleScripter() { TQorgBattleScripter::Clear(); }
  // Also clears the page flags.
  void Clear() override;
  // Also flushes the input, so that the key that closed the page's last message does not reach
  // the battle windows.
  void EndScript() override;
  void ClearPageFlags() { PageRunFlags.clear(); }
  // Pushes the first page, in id order, that has not run and whose tests hold at the timing;
  // unit is the acting battler, nullptr at battle start. At most one page starts.
  void StartNextPage(int32_t troopId, int32_t timing, TQorgUnitItem* unit);
  // Once per battle frame while the battle scene lets events run.
  void Update();
  bool HasPageRun(int32_t pageId) const { return PageRunFlags.count(pageId) != 0; }
  // The battle must not show the field's transitions or step the map's events in its middle:
  // a transfer waits for the field frame after it.
  bool TransfersAtOnce() const override { return false; }
  // A call of another scene does nothing in a battle, which would never give way to the field
  // while the line waited.
  bool CallsWaitForTheField() const override { return false; }
  // The map's characters stand still while a battle runs: a wait for them would hold it for
  // ever. Their routes go on when the field comes back.
  bool WaitsForMoves() const override { return false; }

private:
  // The ids of the pages started since the flags were last cleared.
  std::set<int32_t> PageRunFlags;
};

// The battle interpreter of the run; the save data creates it.
extern TLink<TQorgBattleScripter> QorgBattleScripter;
