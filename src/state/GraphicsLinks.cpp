/*
 * Answers the graphics layer's questions about the game by forwarding each one to the global state
 * and database objects. Three stateless objects implement the interfaces for windows, for item and
 * skill lists, and for the zoom transition; InstallGraphicsLinks publishes their addresses and
 * RemoveGraphicsLinks withdraws them. Values are fetched at the moment of the call, so the windows
 * follow changes in the game without being notified.
 */
#include "state/GraphicsLinks.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "media/MultiInput.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"

namespace {

// The looked-up hero is dereferenced at once, so heroId must belong to an existing hero; every
// per-hero answer below depends on this.
TQorgPlayerItem& Hero(int heroId) {
  return *QorgPlayer->GetByID(heroId);
}

TMultiInput& Input() {
  return *GameInput;
}

// Static storage keeps these alive for the whole run, so the installed links need no owner and
// nothing has to delete them.
TGameWindowHost GameWindowHost;
TGamePartyView GamePartyView;
TGameTransitionState GameTransitionState;

} // namespace

// ---- the windows

TQorSystemGraphic& TGameWindowHost::SystemGraphic() {
  return *QorgSystem->SystemGraphic;
}

TSceneCode TGameWindowHost::SceneNumber() {
  return QorgSystem->Scene;
}

// Only the value 1 selects small windows; any other setting counts as large.
bool TGameWindowHost::SmallBattleWindows() {
  return DBBattle->SmallWindows == 1;
}

bool TGameWindowHost::TranslucentWindows() {
  // The gauges-only layout (0) never has translucent windows, in battle or on the field.
  const TQorBattle& battle = *DBBattle;
  // Both settings must be non-zero: TranslucentWindows 1 with Layout 0 still gives false.
  return battle.TranslucentWindows != 0 && battle.Layout != 0;
}

TInputButtons TGameWindowHost::PressedButtons() {
  return Input().Pressed();
}

TInputButtons TGameWindowHost::RepeatedButtons() {
  return Input().Repeated();
}

TInputButtons TGameWindowHost::HeldButtons() {
  return Input().Held();
}

// Each kind is mapped to the sound the system state names at the time of the call, so a sound
// changed during play is picked up next time. A kind outside these four plays nothing.
void TGameWindowHost::PlaySystemSound(TSystemSoundKind kind) {
  TQorgSystem& system = *QorgSystem;
  switch (kind) {
  case sskCursor:
    system.PlaySound(system.GetCursorSound());
    break;
  case sskDecision:
    system.PlaySound(system.GetDecisionSound());
    break;
  case sskCancel:
    system.PlaySound(system.GetCancelSound());
    break;
  case sskBuzzer:
    system.PlaySound(system.GetBuzzerSound());
    break;
  }
}

bool TGameWindowHost::IsTestPlay() {
  // The leading :: reaches the global flag; without it the name would mean this method.
  return ::IsTestPlay;
}

int TGameWindowHost::MessageTransparent() {
  return QorgSystem->MessageTransparent;
}

int TGameWindowHost::MessagePosition() {
  return QorgSystem->MessagePosition;
}

bool TGameWindowHost::MessageAutoPosition() {
  return QorgSystem->MessageAutoPosition != 0;
}

bool TGameWindowHost::IsFaceShown() {
  return QorgSystem->IsFaceShown();
}

int TGameWindowHost::FacePosition() {
  return QorgSystem->FacePosition;
}

// Null tells the caller that no face is set. Otherwise the sheet still belongs to the system state
// and must not be freed by the caller.
TVistrelSheet* TGameWindowHost::FaceSheet() {
  TQorgSystem& system = *QorgSystem;
  return system.FaceName.empty() ? nullptr : &system.FaceSheet;
}

int32_t TGameWindowHost::GetVariable(int id) {
  return QorgSystem->GetVariable(id);
}

void TGameWindowHost::SetVariable(int id, int32_t value) {
  QorgSystem->SetVariable(id, value);
}

int TGameWindowHost::PartyMemberCount() {
  return QorgPartyInfo->MemberCount;
}

int TGameWindowHost::PartyMemberId(int index) {
  return QorgPartyInfo->GetMemberId(index);
}

std::string TGameWindowHost::HeroName(int heroId) {
  return Hero(heroId).GetName();
}

int32_t TGameWindowHost::PartyGold() {
  return QorgPartyInfo->Gold;
}

std::string TGameWindowHost::CurrencyWord() {
  return DBVocabulary->GetTerm(vtCurrency);
}

// The position comes from QorgParty, the party on the map, while members and gold come from
// QorgPartyInfo.
int TGameWindowHost::PlayerScreenY() {
  return QorgParty->GetScreenY();
}

// ---- the item and skill lists

int TGamePartyView::InventoryCount() {
  return QorgPartyInfo->InventoryCount;
}

// The same index is used for the id and the count, which keeps the pair together.
TItemEntry TGamePartyView::InventoryEntry(int index) {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  return {party.GetItemId(index), party.GetItemCount(index)};
}

bool TGamePartyView::PartyCanUseItem(int itemId) {
  return QorgPartyInfo->CanUseItem(itemId);
}

// Builds a new list on each call, pairing every listed item with its count. The caller gets a
// snapshot that does not follow later use of the items.
std::vector<TItemEntry> TGamePartyView::HeroBattleItems(int heroId) {
  const TQorgPlayerItem& hero = Hero(heroId);
  std::vector<TItemEntry> items;
  for (int i = 0; i < hero.GetListedItemCount(); ++i)
    items.push_back({hero.GetListedItem(i), hero.GetListedItemCount(i)});
  return items;
}

bool TGamePartyView::HeroCanUseItem(int heroId, int itemId) {
  return Hero(heroId).CanUseItem(itemId);
}

std::string TGamePartyView::ItemName(int itemId) {
  // The id must exist in the item database, since the record is dereferenced without a test; the
  // description below has the same precondition.
  return DBItem->GetByID(itemId)->Name;
}

std::string TGamePartyView::ItemDescription(int itemId) {
  return DBItem->GetByID(itemId)->Description;
}

std::vector<int32_t> TGamePartyView::HeroSkills(int heroId) {
  // Returned by value, so the caller may keep or change the list without touching the hero.
  return Hero(heroId).Skills;
}

TSkillInfo TGamePartyView::Skill(int skillId) {
  const TQorSkillItem& skill = *DBSkill->GetByID(skillId);
  // The values are positional and must stay in the field order of TSkillInfo. Both the percentage
  // and the fixed cost are passed on, with the flag that tells them apart.
  return {skill.Name,        skill.Description, skill.CostIsPercent != 0,
          skill.CostPercent, skill.SPCost,      skill.Kind};
}

bool TGamePartyView::HeroCanUseSkill(int heroId, int skillId) {
  return Hero(heroId).CanUseSkill(skillId);
}

bool TGamePartyView::HeroHalvesSPCost(int heroId) {
  return Hero(heroId).HalvesSPCost();
}

// Collects everything a status line shows in one copy. The colours are taken from the hero as
// well, so the rules for choosing them stay out of the windows.
THeroStatusLine TGamePartyView::HeroStatus(int heroId) {
  const TQorgPlayerItem& hero = Hero(heroId);
  THeroStatusLine line;
  line.Name = hero.GetName();
  line.Level = hero.GetLevel();
  line.ConditionName = hero.GetConditionName();
  line.ConditionColor = hero.GetConditionColor();
  line.HP = hero.HP;
  line.MaxHP = hero.GetMaxHP();
  line.SP = hero.SP;
  line.MaxSP = hero.GetMaxSP();
  line.HPColor = hero.GetHPColor();
  line.SPColor = hero.GetSPColor();
  return line;
}

int TGamePartyView::BattleLayout() {
  return DBBattle->Layout;
}

// Keeps the database order, so a position in the returned list is also the index GetByIndex takes.
std::vector<TBattleCommandInfo> TGamePartyView::BattleCommands() {
  const TQorBattleCMD& commands = DBBattle->Commands;
  std::vector<TBattleCommandInfo> list;
  for (int i = 0; i < commands.GetCount(); ++i) {
    const TQorBattleCMDItem& command = *commands.GetByIndex(i);
    list.push_back({command.ID, command.Kind});
  }
  return list;
}

std::string TGamePartyView::Term(int chunkId) {
  return DBVocabulary->GetTerm(chunkId);
}

// ---- the zoom transition

TSceneCode TGameTransitionState::CurrentSceneNumber() const {
  // Reads the same scene field as the window host, so windows and transition agree on the current
  // scene.
  return QorgSystem->Scene;
}

int TGameTransitionState::PlayerScreenX() const {
  return QorgParty->GetScreenX();
}

int TGameTransitionState::PlayerScreenY() const {
  return QorgParty->GetScreenY();
}

// Calling it again is harmless, as it stores the same three addresses.
void InstallGraphicsLinks() {
  WindowHost = &GameWindowHost;
  PartyView = &GamePartyView;
  TransitionState = &GameTransitionState;
}

// After this the links are null, so no window, list or scene helper that goes through them may run
// until they are installed again.
void RemoveGraphicsLinks() {
  WindowHost = nullptr;
  PartyView = nullptr;
  TransitionState = nullptr;
}
