/*
 * Runs event scripts line by line over a stack of frames; a frame holds its lines, the index of
 * the next one, the owning map event and a branch byte per indent. ExecuteLine settles pending
 * waits, finds the command by code, tests its gate, moves the index on and calls the handler,
 * which may jump, push a frame or end the script. The foreground runner takes its work from the
 * message pool and from events ready to start, while the regular runner repeats its own script.
 * Both stop for the frame on a wait, on a scene change or after LinesPerFrame lines.
 */
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_CmnEvent.h"
#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "media/Sonvex.h"
#include "platform/Platform.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <array>

TLink<TQorgScripter> QorgScripter("QorgScripter");

namespace {

const TMultiInput& Input() {
  return *GameInput;
}

TQorgParty& Player() {
  return *QorgParty;
}

TQorgPartyInfo& PartyInfo() {
  return *QorgPartyInfo;
}

// Hero test kinds 0..6 of the conditional branch; the hero lookup message for a missing hero.
bool TestHero(int32_t heroId, int32_t kind, int32_t operand, const std::string& text) {
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(heroId);
  switch (kind) {
  case 0:
    return PartyInfo().IsMember(heroId);
  case 1:
    return hero.GetName() == text;
  case 2:
    return hero.GetLevel() >= operand;
  case 3:
    return hero.HP >= operand;
  case 4:
    return hero.HasSkill(operand);
  case 5:
    return hero.IsEquipped(operand);
  case 6:
    return hero.GetConditionTurns(operand) > 0;
  default:
    return false;
  }
}

// A character that walks (events, the player, the vehicles on the player's map) still walks
// an active forced route. An erased event, and one without a page, takes no step, so its route
// holds no wait: a script that waited for it would hold the game for ever. The route goes on
// if the event comes back.
bool AnyForcedRouteRunning() {
  TQorgMap& map = *QorgMap;
  for (int i = 0; i < map.GetCharacterCount(); ++i) {
    const TQorgCharacter* character = map.GetCharacter(i);
    if (character == nullptr || !character->Active) continue;
    if (const auto* event = dynamic_cast<const TQorgEventItem*>(character);
        event != nullptr && event->GetPageId() == 0)
      continue;
    if (character->ForcedRouteActive && !character->ForcedRouteDone) return true;
  }
  return false;
}

// The commands that hand control to another scene, which the field alone does.
bool CallsAnotherScene(int32_t code) {
  switch (code) {
  case 10710: // battle
  case 10720: // shop
  case 10730: // inn
  case 10740: // name entry
  case 11910: // save screen
  case 11950: // menu
    return true;
  default:
    return false;
  }
}

// The outcome in the byte of the line a frame ran last: the battle line that set EndOnEscape.
// Another battle may have been called, and have ended, before this runner goes on; its result
// is not this one's.
int32_t OutcomeOfTheLineBefore(const TQorgScriptData& frame) {
  // LineIndex already points past the line that ran, hence the minus 1. The answer -1 means no
  // such line or no byte at its indent, which no stored byte can equal.
  const TQorEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex - 1);
  if (line == nullptr || line->Indent < 0 || line->Indent >= frame.BranchResultCount) return -1;
  return frame.BranchResults[static_cast<size_t>(line->Indent)];
}

// The first run-time common event in list order that is ready to start on its own.
const TQorgCommonEventItem* FirstAutoStartCommonEvent() {
  const TQorgCommonEvent& events = *QorgCommonEvent;
  for (int i = 0; i < events.GetCount(); ++i)
    if (const TQorgCommonEventItem* event = events.GetItem(i); event->IsAutoStartReady())
      return event;
  return nullptr;
}

// The database common event's script; the common event lookup message when there is none.
const TQorEventScriptList& CommonEventScript(int32_t id) {
  return DBCommonEvent->GetByID(id)->Script;
}

[[noreturn]] void RaiseInternalError() {
  throw Exception("Assertion failed (QGD_Scripter)");
}

// An operator outside 0..5 makes the condition false, so the script goes on at the else line.
bool Compare(int32_t value, int32_t operand, int32_t op) {
  switch (op) {
  case 0:
    return value == operand;
  case 1:
    return value >= operand;
  case 2:
    return value <= operand;
  case 3:
    return value > operand;
  case 4:
    return value < operand;
  case 5:
    return value != operand;
  default:
    return false;
  }
}

// Seconds left against a bound: at least it (P2 = 0) or at most it.
bool CompareBound(int32_t value, int32_t bound, int32_t atMost) {
  return atMost == 0 ? value >= bound : value <= bound;
}

// Event number that CmdCallEvent replaces with the running frame's own event.
constexpr int32_t CurrentEventCode = 10005;
// Branch byte for a block whose choice is settled. It differs from the outcomes 0 and 1, so an
// else line that finds it is skipped.
constexpr uint8_t BranchEntered = 255;

using B = TQorgBaseScripter;
// Sorted by code.
constexpr std::array<TQorgCommandEntry, 115> CommandTable = {{
    {0, cgNone, &B::CmdEndScript},
    {1005, cgNone, &B::CmdCallCommonEvent},
    {1006, cgNone, &B::CmdForceEscape},
    {1007, cgNone, &B::CmdSetHeroCombo},
    {1008, cgNone, &B::CmdChangeJob},
    {1009, cgNone, &B::CmdChangeBattleCommand},
    {10110, cgMessage, &B::CmdShowMessage},
    {10120, cgMessage, &B::CmdSetMessageOptions},
    {10130, cgMessage, &B::CmdSetFace},
    {10140, cgMessage, &B::CmdShowChoices},
    {10150, cgMessage, &B::CmdInputNumber},
    {10210, cgNone, &B::CmdSetSwitches},
    {10220, cgNone, &B::CmdSetVariables},
    {10230, cgNone, &B::CmdSetTimer},
    {10310, cgNone, &B::CmdChangeGold},
    {10320, cgNone, &B::CmdChangeItems},
    {10330, cgNone, &B::CmdChangeParty},
    {10410, cgNone, &B::CmdChangeExp},
    {10420, cgNone, &B::CmdChangeLevel},
    {10430, cgNone, &B::CmdChangeStats},
    {10440, cgNone, &B::CmdChangeSkills},
    {10450, cgNone, &B::CmdChangeEquipment},
    {10460, cgNone, &B::CmdChangeHP},
    {10470, cgNone, &B::CmdChangeSP},
    {10480, cgNone, &B::CmdChangeCondition},
    {10490, cgNone, &B::CmdFullHeal},
    {10500, cgNone, &B::CmdSimulatedAttack},
    {10610, cgNone, &B::CmdSetHeroName},
    {10620, cgNone, &B::CmdSetHeroTitle},
    {10630, cgNone, &B::CmdSetHeroSprite},
    {10640, cgNone, &B::CmdSetHeroFace},
    {10650, cgNone, &B::CmdSetVehicleSprite},
    {10660, cgNone, &B::CmdSetSystemMusic},
    {10670, cgNone, &B::CmdSetSystemSound},
    {10680, cgNone, &B::CmdSetSystemGraphic},
    {10690, cgNone, &B::CmdSetTransition},
    {10710, cgWindow, &B::CmdStartBattle},
    {10720, cgWindow, &B::CmdOpenShop},
    {10730, cgNone, &B::CmdShowInn},
    {10740, cgWindow, &B::CmdEnterHeroName},
    {10810, cgWindow, &B::CmdTransferParty},
    {10820, cgNone, &B::CmdMemorizeLocation},
    {10830, cgWindow, &B::CmdRecallLocation},
    {10840, cgNone, &B::CmdBoardOrLeaveVehicle},
    {10850, cgNone, &B::CmdSetVehicleLocation},
    {10860, cgNone, &B::CmdSetEventLocation},
    {10870, cgNone, &B::CmdSwapEventLocations},
    {10910, cgNone, &B::CmdGetTerrainId},
    {10920, cgNone, &B::CmdGetEventId},
    {11010, cgWindow, &B::CmdEraseScreen},
    {11020, cgWindow, &B::CmdShowScreen},
    {11030, cgNone, &B::CmdTintScreen},
    {11040, cgNone, &B::CmdFlashScreen},
    {11050, cgNone, &B::CmdShakeScreen},
    {11060, cgNone, &B::CmdPanScreen},
    {11070, cgNone, &B::CmdSetWeather},
    {11110, cgWindow, &B::CmdShowPicture},
    {11120, cgWindow, &B::CmdMovePicture},
    {11130, cgWindow, &B::CmdErasePicture},
    {11210, cgNone, &B::CmdShowAnimation},
    {11310, cgNone, &B::CmdSetPartyVisible},
    {11320, cgNone, &B::CmdFlashCharacter},
    {11330, cgNone, &B::CmdSetMoveRoute},
    {11340, cgNone, &B::CmdWaitForMoves},
    {11350, cgNone, &B::CmdHaltMoves},
    {11410, cgNone, &B::CmdWait},
    {11510, cgNone, &B::CmdPlayMusic},
    {11520, cgNone, &B::CmdFadeOutMusic},
    {11530, cgNone, &B::CmdMemorizeMusic},
    {11540, cgNone, &B::CmdPlayMemorizedMusic},
    {11550, cgNone, &B::CmdPlaySound},
    {11560, cgWindow, &B::CmdPlayMovie},
    {11610, cgNone, &B::CmdKeyInput},
    {11710, cgNone, &B::CmdChangeChipSet},
    {11720, cgNone, &B::CmdChangePanorama},
    {11740, cgNone, &B::CmdChangeEncounterSteps},
    {11750, cgNone, &B::CmdSubstituteTile},
    {11810, cgNone, &B::CmdSetTeleportDestination},
    {11820, cgNone, &B::CmdSetTeleportAllowed},
    {11830, cgNone, &B::CmdSetEscapePoint},
    {11840, cgNone, &B::CmdSetEscapeAllowed},
    {11910, cgWindow, &B::CmdOpenSaveMenu},
    {11930, cgNone, &B::CmdSetSaveAllowed},
    {11950, cgWindow, &B::CmdOpenMenu},
    {11960, cgNone, &B::CmdSetMenuAllowed},
    {12010, cgNone, &B::CmdConditionalBranch},
    {12110, cgNone, &B::CmdLabel},
    {12120, cgNone, &B::CmdJumpToLabel},
    {12210, cgNone, &B::CmdLoop},
    {12220, cgNone, &B::CmdBreakLoop},
    {12310, cgNone, &B::CmdEndEventProcessing},
    {12320, cgNone, &B::CmdEraseEvent},
    {12330, cgNone, &B::CmdCallEvent},
    {12410, cgNone, &B::CmdComment},
    {12420, cgWindow, &B::CmdGameOver},
    {12510, cgWindow, &B::CmdReturnToTitle},
    {13110, cgNone, &B::CmdChangeMonsterHP},
    {13120, cgNone, &B::CmdChangeMonsterSP},
    {13130, cgNone, &B::CmdChangeMonsterCondition},
    {13150, cgNone, &B::CmdShowHiddenMonster},
    {13210, cgNone, &B::CmdChangeBackdrop},
    {13260, cgNone, &B::CmdShowBattleAnimation},
    {13310, cgNone, &B::CmdBattleBranch},
    {13410, cgNone, &B::CmdEndBattle},
    {20140, cgNone, &B::CmdChoiceCase},
    {20710, cgNone, &B::CmdVictoryCase},
    {20711, cgNone, &B::CmdEscapeCase},
    {20712, cgNone, &B::CmdDefeatCase},
    {20720, cgNone, &B::CmdShopTradedCase},
    {20721, cgNone, &B::CmdShopNoTradeCase},
    {20730, cgNone, &B::CmdInnStayCase},
    {20731, cgNone, &B::CmdInnLeaveCase},
    {22010, cgNone, &B::CmdElse},
    {22210, cgNone, &B::CmdEndLoop},
    {23310, cgNone, &B::CmdBattleElse},
}};

// The lookup halves the table, so its codes ascend, each once. The hand-kept size counts the
// rows: a size above them leaves entries of code 0 at the end, out of order; a size below them
// does not compile.
constexpr bool HoldsEachCodeOnceInOrder(const decltype(CommandTable)& table) {
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i - 1].Code >= table[i].Code) return false;
  return true;
}
static_assert(HoldsEachCodeOnceInOrder(CommandTable),
              "the command table's codes ascend, each once, and its size counts its rows");

TQorMessageWindow& MessageWindow() {
  return *QorMessageWindow;
}

} // namespace

// Finds the first entry whose code is not below the one sought, then checks for equality: 10125
// lands on 10130 and gives null. ExecuteLine passes over a line with such an unknown code.
const TQorgCommandEntry* FindCommand(int32_t code) {
  auto found = std::lower_bound(CommandTable.begin(), CommandTable.end(), code,
                                [](const TQorgCommandEntry& e, int32_t c) { return e.Code < c; });
  return found != CommandTable.end() && found->Code == code ? &*found : nullptr;
}

// ---- frames

void TQorgScriptData::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&ScriptSize, 0, "ScriptSize");
    break;
  case 2:
    // No more than the bytes held, never padded: the lines are read from what the frame holds,
    // and padding would read as more lines. SaveToStream states the script it holds; a frame
    // set field by field (the data tool's JSON) may state a longer one.
    d.InitData(&ScriptBytes, std::min(ScriptSize, static_cast<int32_t>(ScriptBytes.size())),
               "ScriptBytes");
    break;
  case 11:
    d.InitInteger(&LineIndex, 0, "LineIndex");
    break;
  case 12:
    d.InitInteger(&OwnerEventId, 0, "OwnerEventId");
    break;
  case 13:
    d.InitBoolean(&StartedByKey, 0, "StartedByKey");
    break;
  case 21:
    d.InitInteger(&BranchResultCount, 0, "BranchResultCount");
    break;
  case 22:
    // The length is the count as it stands at this moment, so chunk 21 has to come before the
    // bytes it measures.
    d.InitData(&BranchResults, BranchResultCount, "BranchResults");
    break;
  default:
    break;
  }
}

void TQorgScriptData::Clear() {
  TCatalogItem::Clear();
  ScriptSize = 0;
  ScriptBytes.clear();
  Lines.Clear();
  LineIndex = 0;
  OwnerEventId = 0;
  StartedByKey = 0;
  BranchResultCount = 0;
  BranchResults.clear();
}

void TQorgScriptData::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Never more than the bytes the block really holds.
  const size_t size = std::min(ScriptBytes.size(), static_cast<size_t>(std::max(ScriptSize, 0)));
  ScriptBytes.resize(size);
  Lines.LoadFromBytes(ScriptBytes.data(), size);
  // The branch bytes the frame states, whatever the file held.
  BranchResultCount = std::max(BranchResultCount, 0);
  // A stated count of 5 with 3 bytes held becomes 3; a count of 2 with 3 bytes drops the third.
  // Count and vector size must agree, since ReadBranchResult checks an indent against the count
  // and then indexes the vector.
  BranchResults.resize(std::min(BranchResults.size(), static_cast<size_t>(BranchResultCount)));
  BranchResultCount = static_cast<int32_t>(BranchResults.size());
}

void TQorgScriptData::SaveToStream(TMemoryStream& stream) {
  // The lines are turned into bytes first, because the base class writes the ScriptBytes and
  // ScriptSize fields and not Lines.
  TMemoryStream script;
  Lines.SaveToStream(script);
  ScriptBytes.assign(script.Bytes().begin(), script.Bytes().end());
  ScriptSize = static_cast<int32_t>(ScriptBytes.size());
  TCatalogItem::SaveToStream(stream);
}

void TQorgScriptData::GrowBranchResults(int32_t n) {
  if (BranchResultCount >= n) return;
  BranchResultCount = n;
  // No branch taken: a case or else line reached by a jump into its block does not enter it.
  BranchResults.resize(static_cast<size_t>(n), BranchEntered);
}

// Gives the byte for an indent and creates it on first use, with the levels below it. Null means
// the indent is out of range, and callers then do without a memory of the branch. The pointer
// holds until the vector grows, so take it anew after a call for a deeper indent.
uint8_t* TQorgScriptData::BranchByte(int32_t indent) {
  if (indent < 0 || indent >= MaxBranchIndent) return nullptr;
  GrowBranchResults(indent + 1);
  return &BranchResults[static_cast<size_t>(indent)];
}

// The index is built on first need and again when the lines' revision has moved on, so jumps do
// not scan the script each time.
const TQorgScriptJumps& TQorgScriptData::Jumps() {
  if (JumpRevision != Lines.GetRevision()) {
    JumpIndex.Build(Lines);
    JumpRevision = Lines.GetRevision();
  }
  return JumpIndex;
}

// One forward pass fills three tables. NextAtIndent links a line to the next one of equal indent,
// or to the line count if none follows: indents 0, 1, 1, 0 give 3, 2, 4, 4. LoopBefore holds the
// nearest earlier loop line of equal indent, or -1. LabelLines keeps the first line of a repeated
// label, since try_emplace leaves an existing entry alone.
void TQorgScriptJumps::Build(const TQorEventScriptList& lines) {
  const int32_t count = lines.GetCount();
  LabelLines.clear();
  NextAtIndent.assign(static_cast<size_t>(count), count);
  LoopBefore.assign(static_cast<size_t>(count), -1);
  std::unordered_map<int32_t, int32_t> lastAtIndent, lastLoop;
  for (int32_t i = 0; i < count; ++i) {
    const TQorEventScriptLine& line = *lines.GetLine(i);
    if (line.Code == ecLabel) LabelLines.try_emplace(line.GetParam(0), i);
    auto [last, first] = lastAtIndent.try_emplace(line.Indent, i);
    if (!first) {
      NextAtIndent[static_cast<size_t>(last->second)] = i;
      last->second = i;
    }
    // Looked up before this line is recorded, so a loop line refers to an earlier loop and not to
    // itself.
    auto loop = lastLoop.find(line.Indent);
    if (loop != lastLoop.end()) LoopBefore[static_cast<size_t>(i)] = loop->second;
    if (line.Code == ecLoop) lastLoop[line.Indent] = i;
  }
}

TQorgScriptData* TQorgScriptDataList::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SEventNotFound);
}

// ---- the interpreter record

void TQorgBaseScripter::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 1:
    d.InitData(&CallStack, "CallStack");
    break;
  case 4:
    d.InitBoolean(&WaitingForMessage, 0, "WaitingForMessage");
    break;
  case 11:
    d.InitBoolean(&EndOnEscape, 0, "EndOnEscape");
    break;
  case 13:
    d.InitBoolean(&WaitingForMoves, 0, "WaitingForMoves");
    break;
  case 21:
    d.InitBoolean(&KeyInputWaiting, 0, "KeyInputWaiting");
    break;
  case 22:
    // The field is stored as a single byte, filled here just before it is written. On loading,
    // LoadFromStream calls TakeReadKeyVariable once the fields have been read.
    if (!reading) KeyVariableByte = static_cast<uint8_t>(KeyVariable);
    d.InitBoolean(&KeyVariableByte, 0, "KeyVariable");
    break;
  case 23:
    d.InitBoolean(&KeyDirections, 0, "KeyDirections");
    break;
  case 24:
    d.InitBoolean(&KeyDecision, 0, "KeyDecision");
    break;
  case 25:
    d.InitBoolean(&KeyCancel, 0, "KeyCancel");
    break;
  case 26:
    d.InitBoolean(&KeyDigits, 0, "KeyDigits");
    break;
  case 27:
    d.InitBoolean(&KeySymbols, 0, "KeySymbols");
    break;
  case 28:
    d.InitBoolean(&KeyShift, 0, "KeyShift");
    break;
  case 31:
    d.InitInteger(&WaitCount, 0, "WaitCount");
    break;
  case 32:
    d.InitInteger(&KeyTimingVariable, 0, "KeyTimingVariable");
    break;
  case 35:
    d.InitBoolean(&KeyDown, 0, "KeyDown");
    break;
  case 36:
    d.InitBoolean(&KeyLeft, 0, "KeyLeft");
    break;
  case 37:
    d.InitBoolean(&KeyRight, 0, "KeyRight");
    break;
  case 38:
    d.InitBoolean(&KeyUp, 0, "KeyUp");
    break;
  case 41:
    d.InitBoolean(&KeyTiming, 0, "KeyTiming");
    break;
  case 42:
    d.InitBoolean(&WaitingForKey, 0, "WaitingForKey");
    break;
  default:
    break;
  }
}

void TQorgBaseScripter::Clear() {
  CallStack.Clear();
  WaitingForMessage = EndOnEscape = WaitingForMoves = KeyInputWaiting = 0;
  KeyVariable = 0;
  KeyVariableByte = 0;
  KeyDirections = KeyDecision = KeyCancel = 0;
  WaitCount = 0;
  WaitingForKey = KeyTiming = 0;
  KeyTimingVariable = KeyTimingFrames = 0;
  KeyDigits = KeySymbols = KeyShift = KeyDown = KeyLeft = KeyRight = KeyUp = 0;
}

void TQorgBaseScripter::LoadFromStream(TMemoryStream& stream) {
  // Fields without a chunk, such as KeyTimingFrames, would otherwise keep the values of the script
  // that ran before the load.
  Clear();
  TCatalogBaseItem::LoadFromStream(stream);
  TakeReadKeyVariable();
  // Frame numbers as pushing gives them, whatever ids the file stated.
  for (int i = 0; i < CallStack.GetCount(); ++i) CallStack.GetItem(i)->SetID(i + 1);
}

void TQorgScripter::LoadFromStream(TMemoryStream& stream) {
  // The record is read in full before it is judged. The party's saved counter and the current map
  // must already be loaded, as the test below compares them.
  TQorgBaseScripter::LoadFromStream(stream);
  // The stale-map rule: the record holds only for the map it was saved on.
  if (Player().SavedMapCounter != CurrentMap->EditCounter) Clear();
}

// Needs a stack that is not empty: with no frames it would ask for index -1. Callers test the
// count or IsRunning first.
TQorgScriptData& TQorgBaseScripter::GetTopFrame() const {
  return *CallStack.GetByIndex(CallStack.GetCount() - 1);
}

// Gives one code for the keys enabled by the flags: 1 to 4 directions, 5 decision, 6 cancel, 7
// shift, 10 to 19 digits, 20 to 24 symbols, 0 for none. Later tests overwrite earlier ones, so
// with decision and shift both enabled and pressed the result is 7. Reordering the tests changes
// what scripts receive.
int32_t TQorgBaseScripter::GetKeyCode(bool pressedOnly) const {
  const TMultiInput& input = Input();
  const TInputButtons buttons = pressedOnly ? input.Pressed() : input.Held();
  int32_t code = 0;
  auto test = [&](TInputButton button, int32_t value) {
    if (buttons.Contains(button)) code = value;
  };
  if (KeyDirections) {
    if (pressedOnly) {
      test(ibDown, 1);
      test(ibLeft, 2);
      test(ibRight, 3);
      test(ibUp, 4);
    } else if (input.Direction() != idNone) {
      code = input.Direction() / 2;
    }
  }
  if (KeyDecision) test(ibDecision, 5);
  if (KeyCancel) test(ibCancel, 6);
  if (KeyDigits)
    for (int digit = 0; digit <= 9; ++digit)
      test(static_cast<TInputButton>(ibDigit0 + digit), 10 + digit);
  if (KeySymbols)
    for (int symbol = 0; symbol <= 4; ++symbol)
      test(static_cast<TInputButton>(ibAdd + symbol), 20 + symbol);
  if (KeyShift) test(ibShift, 7);
  if (KeyDown) test(ibDown, 1);
  if (KeyLeft) test(ibLeft, 2);
  if (KeyRight) test(ibRight, 3);
  if (KeyUp) test(ibUp, 4);
  return code;
}

void TQorgBaseScripter::PushFrame(const TQorEventScriptList& script, int32_t ownerEventId,
                                  bool startedByKey) {
  TQorgScriptData* frame = CallStack.GetOrCreate(CallStack.GetCount() + 1);
  frame->Clear();
  frame->Lines.Assign(script);
  frame->OwnerEventId = ownerEventId;
  frame->StartedByKey = startedByKey ? 1 : 0;
}

// Called before a push, so a script that calls itself without end stops with an error instead of
// filling memory. Frames pushed by Start and StartEvents do not pass through here.
void TQorgBaseScripter::CheckCallDepth() const {
  if (CallStack.GetCount() > MaxCallDepth) RaiseResString(SEventCallStackOverflow);
}

void TQorgBaseScripter::Start(int32_t ownerEventId, const TQorEventScriptList& script) {
  Clear();
  PushFrame(script, ownerEventId, false);
}

void TQorgBaseScripter::CallCommonEvent(int32_t commonEventId) {
  CheckCallDepth();
  PushFrame(CommonEventScript(commonEventId), 0, false);
}

// With owner 0, EndScript finishes no map event and CmdEraseEvent does nothing, while the scripts
// themselves run on.
void TQorgBaseScripter::ForgetOwners() {
  for (int i = 0; i < CallStack.GetCount(); ++i) CallStack.GetItem(i)->OwnerEventId = 0;
}

TQorgEvent& TQorgBaseScripter::MapEvents() {
  return *QorgMap->Events;
}

void TQorgBaseScripter::ClearFace() {
  QorgSystem->FaceName.clear();
  QorgSystem->LoadFace();
}

// Removes the top frame and drops its waits, so the calling frame continues at once. The owner is
// read before the frame is deleted, and its event is finished when the last frame goes.
// EndOnEscape is left alone; ExecuteLine clears it.
void TQorgBaseScripter::EndScript() {
  if (CallStack.GetCount() == 1 && GetTopFrame().OwnerEventId != 0) {
    MapEvents().GetByID(GetTopFrame().OwnerEventId)->FinishScript();
    ClearFace();
  }
  CallStack.Delete(CallStack.GetCount());
  WaitingForMessage = WaitingForMoves = KeyInputWaiting = WaitingForKey = KeyTiming = 0;
  KeyTimingFrames = 0;
  WaitCount = 0;
}

void TQorgBaseScripter::SkipToSameIndent(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (frame.Lines.GetLine(frame.LineIndex - 1) == &line) {
    frame.LineIndex = frame.Jumps().NextAtIndent[static_cast<size_t>(frame.LineIndex - 1)];
    return;
  }
  const int count = frame.Lines.GetCount();
  while (frame.LineIndex < count && frame.Lines.GetLine(frame.LineIndex)->Indent != line.Indent)
    ++frame.LineIndex;
}

// Takes a frame id rather than a reference, since the frame may have ended by the time a result
// arrives. False tells the caller that the frame is gone or the indent is out of range.
bool TQorgBaseScripter::WriteBranchResult(uint32_t frameId, int indent, uint8_t value) {
  TQorgScriptData* frame = CallStack.FindItem(static_cast<int32_t>(frameId));
  uint8_t* byte = frame != nullptr ? frame->BranchByte(indent) : nullptr;
  if (byte == nullptr) return false;
  *byte = value;
  return true;
}

int32_t TQorgBaseScripter::ReadBranchResult(uint32_t frameId, int indent) const {
  const TQorgScriptData* frame = CallStack.FindItem(static_cast<int32_t>(frameId));
  if (frame == nullptr || indent < 0 || indent >= frame->BranchResultCount) return -1;
  return frame->BranchResults[static_cast<size_t>(indent)];
}

// Runs at most one line. False means the runner must stop for this frame, as with a wait or a
// closed gate; true means the next line may follow. The waits are tested in order ahead of the
// line fetch, and a closed one leaves LineIndex where it is, so the same line is tried again.
bool TQorgBaseScripter::ExecuteLine() {
  TQorMessageWindow& window = MessageWindow();
  if (EndOnEscape) {
    // Cleared before the test so that it applies to a single battle. Outcome byte 1 ends the
    // script.
    EndOnEscape = 0;
    if (CallStack.GetCount() > 0 && OutcomeOfTheLineBefore(GetTopFrame()) == 1) {
      EndScript();
      return false;
    }
  }
  // Settles an inn choice after its window has closed. The answer may belong to another runner, so
  // it is read through the weak pointer, frame id and indent kept with the choice; a runner or
  // frame that is gone pays nothing. Byte 0 leads to payment and rest, and clearing the flag first
  // keeps the price from being taken twice.
  if (window.PriceCheck) {
    if (window.IsVisible()) return false;
    window.PriceCheck = false;
    if (window.ChoiceResult) {
      auto runner =
          std::dynamic_pointer_cast<TQorgBaseScripter>(window.ChoiceResult->Runner.lock());
      if (runner &&
          runner->ReadBranchResult(window.ChoiceResult->Frame, window.ChoiceResult->Indent) == 0) {
        PartyInfo().PayGold(window.Price);
        FieldServices->RestAtInn();
      }
    }
  }
  if (WaitingForMoves) {
    if (AnyForcedRouteRunning()) return false;
    WaitingForMoves = 0;
  }
  if (KeyInputWaiting) {
    if (window.IsVisible()) return false;
    // The variable is written on every try, including 0 while no key is pressed, and the event
    // pages are refreshed because they may depend on it. A value other than 0 ends the wait.
    QorgSystem->SetVariable(KeyVariable, GetKeyCode(true));
    RefreshEventPages();
    if (QorgSystem->GetVariable(KeyVariable) == 0) return false;
    KeyInputWaiting = 0;
    // Six counts make one unit, rounded down: 45 counts store 7.
    if (KeyTiming) QorgSystem->SetVariable(KeyTimingVariable, KeyTimingFrames / 6);
  }
  if (WaitingForKey) {
    if (window.IsVisible()) return false;
    if (!Input().Pressed().Contains(ibDecision) && GetKeyCode(true) == 0) return false;
    WaitingForKey = 0;
  }
  if (CallStack.GetCount() == 0) RaiseInternalError();
  TQorgScriptData& frame = GetTopFrame();
  const TQorEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex);
  if (line == nullptr) {
    // A script without its end line ends where its lines end.
    EndScript();
    return true;
  }
  const TQorgCommandEntry* entry = FindCommand(line->Code);
  // The index has not moved yet, so a line held back here is tried again on a later update and is
  // not lost.
  if (entry != nullptr && !IsGateOpen(entry->Gate)) return false;
  if (CallsAnotherScene(line->Code) && WaitsForTheField()) return false;
  // Moved before the handler runs: jumps can then overwrite it, a called script returns to the
  // following line, and handlers find their own line at LineIndex - 1.
  ++frame.LineIndex;
  // The handler may have ended the script and deleted the frame, so neither frame nor line may be
  // used after this call.
  if (entry != nullptr) (this->*entry->Handler)(frame, *line);
  return true;
}

// A later runner of the field frame in which a scene has been called (the scene number is no
// longer the field's) runs a line before it stops; a call of another scene there would take the
// called one's place, and the script would read that one's outcome. Its line waits for the
// field to come back instead.
bool TQorgBaseScripter::WaitsForTheField() const {
  return QorgSystem->Scene != scField && CallsWaitForTheField();
}

bool TQorgBaseScripter::IsGateOpen(TCommandGate gate) {
  const TQorMessageWindow& window = MessageWindow();
  switch (gate) {
  // A kept-open window that is closing is reused by the next message.
  case cgMessage:
    return !window.IsVisible() || (window.CloseStep != 0 && window.KeptOpen);
  case cgWindow:
    return !window.IsVisible();
  default:
    return true;
  }
}

// Parameter 0 selects the heroes: 0 the party, 1 the id in parameter 1, 2 the id held by that
// variable. The work is done through the callback, and on the field the game-over test follows
// once, after the last hero. The early returns skip that test.
void TQorgBaseScripter::ExecuteHeroCommand(const TQorEventScriptLine& line,
                                           const std::function<void(int32_t heroId)>& each) {
  switch (line.GetParam(0)) {
  case 0: {
    // The members as they are now: a command may change the party.
    const TQorgPartyInfo& members = PartyInfo();
    std::vector<int32_t> party;
    for (int i = 0; i < members.MemberCount; ++i) party.push_back(members.GetMemberId(i));
    if (party.empty()) return;
    for (int32_t heroId : party) each(heroId);
    break;
  }
  case 1:
  case 2: {
    const int32_t heroId =
        line.GetParam(0) == 1 ? line.GetParam(1) : QorgSystem->GetVariable(line.GetParam(1));
    // Id 0, as a variable holds before it is set, is no hero.
    if (heroId == 0) return;
    // The result is unused; the lookup is made so that an id without a hero raises its message
    // before the callback runs.
    QorgPlayer->GetByID(heroId);
    each(heroId);
    break;
  }
  default:
    return;
  }
  if (QorgSystem->Scene == scField) FieldServices->CheckGameOver();
}

// ---- flow control

void TQorgBaseScripter::CmdEndScript(TQorgScriptData&, const TQorEventScriptLine&) {
  EndScript();
}

void TQorgBaseScripter::CmdCallCommonEvent(TQorgScriptData&, const TQorEventScriptLine& line) {
  CallCommonEvent(line.GetParam(0));
}

bool TQorgBaseScripter::EvaluateCondition(const TQorgScriptData& frame,
                                          const TQorEventScriptLine& line) {
  const int32_t p1 = line.GetParam(1), p2 = line.GetParam(2), p3 = line.GetParam(3);
  switch (line.GetParam(0)) {
  case 0:
    return QorgSystem->GetSwitch(p1) == (p2 == 0 ? 1 : 0);
  case 1: {
    // Parameter 2 tells whether parameter 3 is a variable's number or the value itself.
    const int32_t operand = p2 != 0 ? QorgSystem->GetVariable(p3) : p3;
    return Compare(QorgSystem->GetVariable(p1), operand, line.GetParam(4));
  }
  case 2:
    return CompareBound(PartyInfo().GetTimer1Seconds(), p1, p2);
  case 3:
    return CompareBound(PartyInfo().Gold, p1, p2);
  case 4:
    return PartyInfo().HasItem(p1) == (p2 == 0);
  case 5:
    return p2 >= 0 && p2 <= 6 && TestHero(p1, p2, p3, line.Text);
  case 6: {
    const int32_t direction = GetCharacter(p1, frame).Direction;
    return p2 >= 0 && p2 <= 3 && direction == p2;
  }
  case 7:
    return p1 + 1 == Player().VehicleKind;
  case 8:
    // CallCommonEvent and CmdCallEvent push their frames with this flag off, so the test is false
    // inside a called script even when a key started the caller.
    return frame.StartedByKey != 0;
  case 9:
    return AudioHasMusicPlayedOnce() != 0;
  case 10:
    return CompareBound(PartyInfo().GetTimer2Seconds(), p1, p2);
  default:
    return false;
  }
}

void TQorgBaseScripter::CmdConditionalBranch(TQorgScriptData& frame,
                                             const TQorEventScriptLine& line) {
  EnterBranch(frame, line, EvaluateCondition(frame, line));
}

// Leaves a byte for the else line of the same indent. A failed condition stores 1 and skips the
// block, so CmdElse enters its part. A met one ends up as BranchEntered, so the else line reached
// after the block is skipped.
void TQorgBaseScripter::EnterBranch(TQorgScriptData& frame, const TQorEventScriptLine& line,
                                    bool outcome) {
  uint8_t* byte = frame.BranchByte(line.Indent);
  if (byte != nullptr) *byte = outcome ? 0 : 1;
  if (!outcome) {
    SkipToSameIndent(frame, line);
    return;
  }
  if (byte != nullptr) *byte = BranchEntered;
}

void TQorgBaseScripter::CmdElse(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  uint8_t* byte = frame.BranchByte(line.Indent);
  if (byte != nullptr && *byte == 1)
    *byte = BranchEntered;
  else
    SkipToSameIndent(frame, line);
}

void TQorgBaseScripter::CmdLabel(TQorgScriptData&, const TQorEventScriptLine&) {}

void TQorgBaseScripter::CmdJumpToLabel(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  const auto& labels = frame.Jumps().LabelLines;
  auto label = labels.find(line.GetParam(0));
  // Continues after the label line. An unknown label changes nothing, and the script goes on with
  // the next line.
  if (label != labels.end()) frame.LineIndex = label->second + 1;
}

void TQorgBaseScripter::CmdLoop(TQorgScriptData&, const TQorEventScriptLine&) {}

void TQorgBaseScripter::CmdEndLoop(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (frame.Lines.GetLine(frame.LineIndex - 1) == &line) {
    const int32_t start = frame.Jumps().LoopBefore[static_cast<size_t>(frame.LineIndex - 1)];
    if (start >= 0) frame.LineIndex = start + 1;
    return;
  }
  for (int i = std::min(frame.LineIndex - 1, frame.Lines.GetCount()) - 1; i >= 0; --i) {
    const TQorEventScriptLine* start = frame.Lines.GetLine(i);
    if (start->Code == ecLoop && start->Indent == line.Indent) {
      frame.LineIndex = i + 1;
      return;
    }
  }
}

// Goes past the first end-loop line that follows, without comparing indents. The end-of-script
// line is not passed, so it is still run and ends the script.
void TQorgBaseScripter::CmdBreakLoop(TQorgScriptData& frame, const TQorEventScriptLine&) {
  while (frame.LineIndex < frame.Lines.GetCount()) {
    const int32_t code = frame.Lines.GetLine(frame.LineIndex)->Code;
    if (code == ecEndOfScript) return;
    ++frame.LineIndex;
    if (code == ecEndLoop) return;
  }
}

void TQorgBaseScripter::CmdEndEventProcessing(TQorgScriptData&, const TQorEventScriptLine&) {
  EndScript();
}

void TQorgBaseScripter::CmdEraseEvent(TQorgScriptData& frame, const TQorEventScriptLine&) {
  // Switches the event off without ending the frame. The foreground runner goes on with the
  // script, while a regular runner stops for the frame when it sees its owner inactive.
  if (frame.OwnerEventId != 0) MapEvents().GetByID(frame.OwnerEventId)->Active = 0;
}

// Mode 0 calls a common event, mode 1 takes event and page from the parameters, mode 2 from
// variables. The page is the one asked for, not the one the event shows at the moment. The called
// frame is owned by that event, so commands acting on the owner mean the called event and not the
// caller.
void TQorgBaseScripter::CmdCallEvent(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  int32_t eventId = 0, pageId = 0;
  switch (line.GetParam(0)) {
  case 0:
    CallCommonEvent(line.GetParam(1));
    return;
  case 1:
    eventId = line.GetParam(1);
    pageId = line.GetParam(2);
    break;
  case 2:
    eventId = QorgSystem->GetVariable(line.GetParam(1));
    pageId = QorgSystem->GetVariable(line.GetParam(2));
    break;
  default:
    return;
  }
  if (eventId == CurrentEventCode) eventId = frame.OwnerEventId;
  CheckCallDepth();
  const TQorgEventItem& event = *MapEvents().GetByID(eventId);
  PushFrame(event.EventRecord->Pages.GetByID(pageId)->Script, eventId, false);
}

void TQorgBaseScripter::CmdComment(TQorgScriptData& frame, const TQorEventScriptLine&) {
  // Takes the continuation lines along, so a long comment costs one of the LinesPerFrame lines.
  while (frame.LineIndex < frame.Lines.GetCount() &&
         frame.Lines.GetLine(frame.LineIndex)->Code == ecCommentContinued)
    ++frame.LineIndex;
}

// ---- the foreground interpreter

bool TQorgScripter::ShowPoolMessage() {
  TQorMessagePool& pool = *QorMessagePool;
  if (pool.GetCount() == 0) return false;
  TQorMessageWindow& window = MessageWindow();
  if (window.IsVisible() && window.CloseStep != 1) return true;
  // Pool messages show no face.
  QorgSystem->MessageActive = 0;
  window.OpenMessage();
  while (pool.GetCount() > 0 && window.GetLineCount() < 4) {
    const std::string text = pool.Pop();
    if (!text.empty())
      window.AddLine(text);
    else if (window.GetLineCount() > 0)
      break;
  }
  if (window.GetLineCount() > 0)
    WaitingForMessage = 1;
  else
    window.Close();
  return true;
}

// May push two frames, a common event and then a map event. The map event lies on top and runs
// first. Further events keep their Starting flag and wait until the stack is empty again.
void TQorgScripter::StartEvents() {
  if (const TQorgCommonEventItem* common = FirstAutoStartCommonEvent()) {
    PushFrame(CommonEventScript(common->ID), 0, false);
    ClearFace();
  }
  const TQorgEvent& events = MapEvents();
  for (int i = 0; i < events.GetCount(); ++i) {
    TQorgEventItem& event = *events.GetItem(i);
    if (!event.Starting) continue;
    // Cleared before the Active test, so the request of an erased event is dropped and not looked
    // at again.
    event.Starting = 0;
    if (!event.Active) continue;
    // The script of the page the event shows now, as the map file holds it.
    PushFrame(event.EventRecord->Pages.GetByID(event.GetPageId())->Script, event.ID,
              event.StartedByKey != 0);
    ClearFace();
    break;
  }
}

// Takes one off per update, because the callers return when it is true: a count of 3 holds the
// script for three frames.
bool TQorgBaseScripter::CountDownWait() {
  if (WaitCount <= 0) return false;
  --WaitCount;
  return true;
}

bool TQorgScripter::IsVehicleTransitionRunning() {
  const TQorgParty& player = Player();
  if (player.Boarding || player.Leaving) return true;
  return QorgAirship->RiseCounter > 0 || QorgAirship->LandCounter > 0;
}

// A guard keeps the runner from being entered again from within its own commands. In the loop, the
// wait count and queued messages come before script lines, and new events start only when the
// stack is empty. The scene is checked after a line because it may have called another one, and
// the rest of the script must then wait.
void TQorgScripter::UpdateForeground() {
  if (Executing) return;
  // Only an event in battle clears it; on the map, where no battle scene runs, it is set.
  if (!BattleServices->MonstersMayAct()) return;
  const TExecutingGuard guard(Executing);
  for (int n = 0; n < LinesPerFrame; ++n) {
    if (CountDownWait()) return;
    if (IsTestPlay && Platform().IsKeyDown(VK_F10)) {
      if (IsRunning()) {
        // The message window and the forced route are ended along with the script, which would
        // otherwise leave them behind.
        MessageWindow().Close();
        Player().EndForcedRoute();
        EndScript();
      }
      return;
    }
    if (ShowPoolMessage()) return;
    if (!IsRunning()) {
      StartEvents();
      if (!IsRunning()) return;
    }
    TQorMessageWindow& window = MessageWindow();
    // A fully open window stops the script. Once it is closing, lines may run again, and the gates
    // hold back those that need it gone.
    if (window.IsVisible() && window.CloseStep == 0) return;
    if (IsVehicleTransitionRunning()) return;
    if (KeyTiming) ++KeyTimingFrames;
    if (!ExecuteLine() || QorgSystem->Scene != scField) return;
  }
}

// ---- parallel runners

void TQorgRegularScripter::Update() {
  if (Executing) return;
  const TExecutingGuard guard(Executing);
  for (int n = 0; n < LinesPerFrame; ++n) {
    if (!IsRunning() || CountDownWait()) return;
    if (WaitingForMessage) {
      if (MessageWindow().IsVisible()) return;
      WaitingForMessage = 0;
    }
    if (KeyTiming) ++KeyTimingFrames;
    if (!ExecuteLine() || !IsRunning()) return;
    const TQorgScriptData& top = GetTopFrame();
    if (top.OwnerEventId != 0 && !MapEvents().GetByID(top.OwnerEventId)->Active) return;
    if (QorgSystem->Scene != scField) return;
    // Index 0 in the bottom frame means that EndScript has just rewound it, as jumps land on 1 or
    // later. Stopping here gives one pass per update; without it, a one-line script would run
    // again for each of the LinesPerFrame turns.
    if (CallStack.GetCount() == 1 && top.LineIndex == 0) return;
  }
}

void TQorgRegularScripter::EndScript() {
  if (CallStack.GetCount() > 1) {
    TQorgBaseScripter::EndScript();
    return;
  }
  if (CallStack.GetCount() == 1) GetTopFrame().LineIndex = 0;
}
