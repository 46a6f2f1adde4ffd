// The commands that hand control to another scene (battle, shop, inn, name entry, the save
// screen, the menu, game over, the title) and the case lines that branch on what it reports.
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/QD_Ground.h"
#include "data/QD_Vocabulary.h"
#include "graphics/GR_System.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <string>

namespace {

constexpr uint8_t CaseEntered = 255;
constexpr uint8_t InnStay = 0, InnLeave = 1;
constexpr uint8_t ShopNothingTraded = 1;
// Goods of a shop line start after its four settings.
constexpr int32_t GoodsStart = 4;

TQorMessageWindow& Window() {
  return *QorMessageWindow;
}

const TQorGroundItem& Terrain(int32_t id) {
  return *DBGround->GetByID(id);
}

// A scene that reports back writes its outcome later; the byte only marks a case entered.
void ResetOutcomeByte(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (uint8_t* byte = frame.BranchByte(line.Indent)) *byte = 0;
}

int32_t OutcomeByte(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  const uint8_t* byte = frame.BranchByte(line.Indent);
  return byte != nullptr ? *byte : -1;
}

// Another scene is called from the field alone; a field runner's line waits for it
// (ExecuteLine). The battle hands control to no other scene: the main loop would leave the
// battle for it and never come back to it, and the field's transitions would play over it. A
// troop page (or a common event it calls) that asks for one leaves the battle, or the game over
// it has called, to go on; the cases of a command that reports an outcome see what happened
// (CaseEntered: none of them).
bool CalledOffTheField() {
  return QorgSystem->Scene != scField;
}

bool CalledOffTheField(TQorgScriptData& frame, const TQorEventScriptLine& line, uint8_t outcome) {
  if (!CalledOffTheField()) return false;
  if (uint8_t* byte = frame.BranchByte(line.Indent)) *byte = outcome;
  return true;
}

} // namespace

TBranchResultHandle TQorgBaseScripter::ResultSlot(const TQorgScriptData& frame,
                                                  const TQorEventScriptLine& line) {
  if (!Self) Self.reset(this, [](TBranchResultRunner*) {});
  return {Self, static_cast<uint32_t>(frame.ID), line.Indent};
}

void TQorgBaseScripter::EnterCaseOf(TQorgScriptData& frame, const TQorEventScriptLine& line,
                                    int32_t outcome, int32_t expected) {
  uint8_t* byte = frame.BranchByte(line.Indent);
  if (byte != nullptr && *byte != CaseEntered && outcome == expected)
    *byte = CaseEntered;
  else
    SkipToSameIndent(frame, line);
}

void TQorgBaseScripter::CmdStartBattle(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (CalledOffTheField(frame, line, CaseEntered)) return;
  const int32_t n = line.GetParamCount();
  const int32_t condition = n > 6 ? line.GetParam(6) : 0;
  const int32_t formation = n > 7 ? line.GetParam(7) : 1;
  const int32_t terrain = n > 7 ? line.GetParam(8) : 1;
  TBattleSetup& setup = BattleSetup;
  setup.BattleCondition = condition;
  switch (line.GetParam(0)) {
  case 0:
    setup.TroopId = line.GetParam(1);
    break;
  case 1:
    setup.TroopId = System().GetVariable(line.GetParam(1));
    break;
  default:
    setup.TroopId = 0;
    break;
  }
  switch (line.GetParam(2)) {
  case 0:
    if (!System().BattleBackground.empty()) {
      setup.BackdropName = System().BattleBackground;
      setup.TerrainId = 0;
    } else {
      const TQorGroundItem& ground = Terrain(QorgParty->GetTerrainID());
      setup.BackdropName = ground.BattleBackground;
      setup.TerrainId = ground.ID;
    }
    break;
  case 1:
    setup.BackdropName = line.Text;
    setup.Formation = formation;
    setup.TerrainId = 0;
    break;
  case 2:
    setup.BackdropName = Terrain(terrain).BattleBackground;
    setup.TerrainId = terrain;
    break;
  default:
    break;
  }
  setup.CanEscape = line.GetParam(3) > 0;
  setup.CanLose = line.GetParam(4) > 0;
  setup.FirstStrike = static_cast<uint8_t>(line.GetParam(5)) != 0;
  setup.FromEvent = true;
  setup.Result = -1;
  ResetOutcomeByte(frame, line);
  setup.ResultSlot = ResultSlot(frame, line);
  FieldServices->StartBattle();
  // Event battles never take a condition drawn from the terrain's chances.
  setup.BattleCondition = condition;
  EndOnEscape = line.GetParam(3) == 1 ? 1 : 0;
}

void TQorgBaseScripter::CmdVictoryCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), 0);
}

void TQorgBaseScripter::CmdEscapeCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), 1);
}

void TQorgBaseScripter::CmdDefeatCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), 2);
}

void TQorgBaseScripter::CmdOpenShop(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  if (CalledOffTheField(frame, line, ShopNothingTraded)) return;
  TQorgSystem& system = System();
  system.MessageActive = 1;
  ShopSetup.ShopKind = line.GetParam(0);
  ShopSetup.MessageStyle = line.GetParam(1);
  ShopSetup.Goods.clear();
  for (int32_t i = GoodsStart; i < line.GetParamCount(); ++i)
    ShopSetup.Goods.push_back(line.GetParam(i));
  ShopSetup.Result = -1;
  ResetOutcomeByte(frame, line);
  ShopSetup.ResultSlot = ResultSlot(frame, line);
  Window().Hide();
  system.Scene = scShop;
}

void TQorgBaseScripter::CmdShopTradedCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), 0);
}

void TQorgBaseScripter::CmdShopNoTradeCase(TQorgScriptData& frame,
                                           const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), 1);
}

void TQorgBaseScripter::CmdShowInn(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  // The rest would fade the field in and out over the battle.
  if (CalledOffTheField(frame, line, InnLeave)) return;
  TQorMessageWindow& window = Window();
  const int32_t price = line.GetParam(1);
  uint8_t* byte = frame.BranchByte(line.Indent);
  const TBranchResultHandle result = ResultSlot(frame, line);
  TQorVocabularyInn* style = DBVocabulary->GetInn(line.GetParam(0));
  if (price == 0 || style == nullptr) {
    // Free: paid and rested before the next line, without a word. No such style: left.
    if (byte != nullptr) *byte = style == nullptr ? InnLeave : InnStay;
    if (style == nullptr) return;
    window.PriceCheck = true;
    window.Price = 0;
    window.ChoiceResult = result;
    return;
  }
  TQorgSystem& system = System();
  system.MessageActive = 1;
  window.OpenMessage();
  const auto& terms = style->Terms;
  window.AddLine(std::string("\\$") + terms[inGreeting] + HalfSpace + std::to_string(price) +
                 DBVocabulary->GetTerm(vtCurrency) + terms[inPriceText]);
  if (!terms[inGreeting2].empty()) window.AddLine(terms[inGreeting2]);
  const bool affordable = QorgPartyInfo->Gold >= price;
  window.AddChoice((affordable ? "\\C[0]" : "\\C[3]") + terms[inStay]);
  window.AddChoice("\\C[0]" + terms[inLeave]);
  window.CancelChoice = 2;
  window.PriceCheck = true;
  window.Price = price;
  WaitingForMessage = 1;
  window.ChoiceResult = result;
}

// The inn's choice lands in the line's own byte.
void TQorgBaseScripter::CmdInnStayCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), InnStay);
}

void TQorgBaseScripter::CmdInnLeaveCase(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  EnterCaseOf(frame, line, OutcomeByte(frame, line), InnLeave);
}

void TQorgBaseScripter::CmdEnterHeroName(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (CalledOffTheField()) return;
  NameEntrySetup.HeroId = line.GetParam(0);
  NameEntrySetup.StartPage = line.GetParam(1);
  NameEntrySetup.ShowCurrentName = line.GetParam(2) != 0;
  Window().Hide();
  System().Scene = scName;
}

void TQorgBaseScripter::CmdOpenSaveMenu(TQorgScriptData&, const TQorEventScriptLine&) {
  if (CalledOffTheField()) return;
  System().Scene = scSaveFile;
  SaveFileSetup.SaveMode = true;
  SaveFileSetup.FromMenu = false;
}

void TQorgBaseScripter::CmdOpenMenu(TQorgScriptData&, const TQorEventScriptLine&) {
  if (CalledOffTheField()) return;
  System().Scene = scMenu;
}

void TQorgBaseScripter::CmdGameOver(TQorgScriptData&, const TQorEventScriptLine&) {
  TQorgSystem& system = System();
  system.PlayMusic(system.GetGameOverMusic(), false);
  if (system.Scene == scBattle)
    BattleServices->FadeOut(3);
  else
    FieldServices->FadeOutField(3);
  system.Scene = scGameOver;
}

void TQorgBaseScripter::CmdReturnToTitle(TQorgScriptData&, const TQorEventScriptLine&) {
  AudioStopMusic();
  AudioStopSounds();
  GameDisplay->Reset();
}
