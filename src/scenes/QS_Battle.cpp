/*
 * Resets, arranges and draws the side-view battle. BattleState moves between party command, gauges
 * and command input, and each step places its windows by the layout before it sets the new state.
 * The ready queue tells whose commands come first, and BattleSetup tells which background to load
 * and whether escape is open. Reset clears what the last battle left; LoadBackdrop then has to run
 * before Draw can show a background. Draw sorts the battlers once a frame and uses that one order
 * for bodies, animations and popups.
 */
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_Ground.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "graphics/GR_Animation.h"
#include "graphics/GR_System.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "platform/PlatformFiles.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <vector>

TLink<TQorBattleScene> QorBattleScene("QorBattleScene");

namespace {

// Party and hero command windows share this width. The x of 244 used below is 320 - 76, flush with
// the right edge, so a new width needs new literals there too.
constexpr int CommandWindowWidth = 76;
constexpr int PartyCommandCount = 3;

TQorgPartyInfo& Party() {
  return *QorgPartyInfo;
}

// Null means that the battle has no terrain panorama. LoadBackdrop and Draw both ask here, so they
// agree on the kind of background as long as the terrain id stays the same.
const TQorGroundItem* PanoramaTerrain() {
  if (BattleSetup.TerrainId <= 0) return nullptr;
  const TQorGroundItem* terrain = DBGround->GetByID(BattleSetup.TerrainId);
  return terrain->BackgroundType == 1 ? terrain : nullptr;
}

} // namespace

// With keys 100 and 100 and indices 2 and 5, index 5 comes first and is therefore painted beneath
// index 2.
bool CompareDrawOrder(const TOrder& a, const TOrder& b) {
  if (a.Key != b.Key) return a.Key < b.Key;
  return a.Index > b.Index;
}

TQorBattleScene::TQorBattleScene() {
  BattleStatusWindow.CustomCursor = true;
  BattleServices = this;
  TQorBattleScene::Reset();
}

TQorBattleScene::~TQorBattleScene() {
  // Only the scene that is still installed takes the link away; if another scene has installed
  // itself since, its link stays.
  if (BattleServices.IfInstalled() == this) BattleServices = nullptr;
}

int32_t TQorBattleScene::Layout() {
  return DBBattle->Layout;
}

bool TQorBattleScene::SmallWindows() {
  return DBBattle->SmallWindows != 0;
}

void TQorBattleScene::Reset() {
  TQorScene::Reset();
  ReadyQueue.fill(-1);
  // Layout 0 has no translucent windows; only this battle's copy is changed.
  TranslucentWindows = Layout() != blGaugesOnly && DBBattle->TranslucentWindows != 0;
  Started = false;
  // Assigned directly, because SetState refuses to leave bsEscaping and the next battle would
  // start as an escape.
  BattleState = bsPartyCommand;
  BackdropSheet.FreeImage();
  for (TQorWindow* window : Windows()) window->Hide();
  BattleStatusWindow.BackRequested = false;
  ActiveHeroIndex = 0;
  ActiveHero = nullptr;
  ItemTopRow = ItemCursor = 0;
  EscapeChance = 0;
  // The queue holds plain pointers to battlers, so it is emptied before the troop is cleared
  // below.
  ActionQueue.clear();
  EndPhase = bepRunning;
  EndCountdown = 0;
  DefeatPending = VictoryPending = false;
  TargetChoiceActive = false;
  PartyAuto = false;
  LastTargetKind = 0;
  LastTargetIndex = -1;
  LastActorId = 0;
  MonstersMayActFlag = true;
  CancelHeld = false;
  ReflectingUser = nullptr;
  ReflectionArmed = false;
  QorgPlayer->StopAnimation();
  QorgMonster->Clear();
  QorgBattleScripter->Clear();
  BackPanorama.Clear();
  FrontPanorama.Clear();
}

std::array<TQorWindow*, 8> TQorBattleScene::Windows() {
  return {&BattleStatusWindow, &PartyCommandWindow, &HeroCommandWindow, &BattleSkillWindow,
          &BattleItemWindow,   &AllyWindow,         &MonsterWindow,     &BattleLineWindow};
}

// ---- State and ready queue

void TQorBattleScene::SetState(uint8_t state) {
  // Once the party is escaping, a late request for gauges or command input is dropped without
  // notice.
  if (BattleState != bsEscaping) BattleState = state;
}

// A slot outside the queue answers -1, just like an empty one, so callers need one test for both.
int32_t TQorBattleScene::GetReadyHero(int slot) const {
  return slot >= 0 && slot < static_cast<int>(ReadyQueue.size())
             ? ReadyQueue[static_cast<size_t>(slot)]
             : -1;
}

void TQorBattleScene::SetReadyHero(int slot, int32_t partyIndex) {
  // The last slot stays empty: it is what the others move up from.
  if (slot >= 0 && slot < static_cast<int>(ReadyQueue.size()) - 1)
    ReadyQueue[static_cast<size_t>(slot)] = partyIndex;
}

// Only layout 0 goes back to the gauges here, and not even that while escaping; the other layouts
// keep their state and just get the window back in place.
void TQorBattleScene::ReopenStatusWindow() {
  BattleStatusWindow.Hide();
  BattleStatusWindow.OpenStatus();
  if (Layout() == blGaugesOnly) {
    SetState(bsGauges);
    BattleStatusWindow.SetCursorVisible(false);
    HeroCommandWindow.Hide();
  } else {
    // Its slid-out place.
    BattleStatusWindow.X = 0;
  }
}

// Removing slot 0 from 2, 0, 3, -1, -1 leaves 0, 3, -1, -1, -1, so arrival order is kept. The slot
// must not be negative; for the last slot nothing moves and it is just emptied.
void TQorBattleScene::RemoveReadySlot(int slot) {
  for (int i = slot; i < static_cast<int>(ReadyQueue.size()) - 1; ++i)
    ReadyQueue[static_cast<size_t>(i)] = ReadyQueue[static_cast<size_t>(i + 1)];
  ReadyQueue.back() = -1;
}

// The party command's escape is open only before the first counted turn, and only when the party
// has the opening advantage. The hero's own escape command uses the looser test below, which looks
// at neither.
bool TQorBattleScene::CanPartyEscape() const {
  const int condition = BattleSetup.BattleCondition;
  return BattleSetup.CanEscape && Party().TurnCount == 0 &&
         (BattleSetup.FirstStrike || condition == bcPartyFirst || condition == bcPartySurrounds);
}

bool TQorBattleScene::CanUseEscapeCommand() const {
  return BattleSetup.CanEscape && BattleSetup.BattleCondition != bcPartySurrounded;
}

// ---- Background

// An already black screen stays as it is, as on the field.
void TQorBattleScene::EraseBattleScreen(int32_t transition) {
  if (SceneScreen().Brightness != 0) EraseScreen(transition);
}

void TQorBattleScene::LoadBackdrop() {
  if (const TQorGroundItem* terrain = PanoramaTerrain()) {
    BackPanorama.Setup(terrain->BackName, true, terrain->BackLoopX != 0, terrain->BackLoopY != 0,
                       terrain->BackSpeedX != 0, terrain->BackSpeedY != 0, false, false, false,
                       false, terrain->BackSpeedX, terrain->BackSpeedY, 320, 240);
    BackPanorama.LoadFrame(terrain->BackName);
    if (terrain->FrontOn) {
      FrontPanorama.Setup(terrain->FrontName, true, terrain->FrontLoopX != 0,
                          terrain->FrontLoopY != 0, terrain->FrontSpeedX != 0,
                          terrain->FrontSpeedY != 0, false, false, true, false,
                          terrain->FrontSpeedX, terrain->FrontSpeedY, 320, 240);
      FrontPanorama.LoadFrame(terrain->FrontName);
    }
    // BackdropSheet keeps whatever it held; Draw does not paint it while the terrain has a
    // panorama.
    return;
  }
  BackdropSheet.FreeImage();
  // No name means a battle without a picture: the old image is already freed. A name whose file
  // cannot be found raises an error instead.
  if (BattleSetup.BackdropName.empty()) return;
  const std::string fileName =
      FindResourceFile(BattleSetup.BackdropName, "Backdrop", ImageExtensions);
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(BattleSetup.BackdropName));
  BackdropSheet.AutoSize = true;
  // Drawn whole every frame of the battle: its finished colours are kept.
  BackdropSheet.KeepColours = true;
  BackdropSheet.LoadFromFile(fileName, true);
}

// ---- Party command and the hero command window

void TQorBattleScene::OpenPartyCommand() {
  EventsMayRun = true;
  // Start events run before any window opens, so the windows show what the events changed. An
  // event that ends the battle unwinds from here and the rest is skipped.
  RunBattleEvents(nullptr, betBattleStart);
  BattleLineWindow.Hide();
  HeroCommandWindow.SetCursorVisible(false);
  BattleStatusWindow.OpenStatus();
  const int32_t layout = Layout();
  if (layout == blGaugesOnly) {
    MonsterWindow.OpenList();
    MonsterWindow.SetCursorVisible(false);
  } else if (layout == blPartyCommand) {
    // The status window moves right by the width of the party command window, so the two stand
    // side by side.
    BattleStatusWindow.X = CommandWindowWidth;
  }
  if (layout != blGaugesOnly) {
    const bool small = SmallWindows();
    // Both sizes end at the bottom of the screen: 172 + 68 and 160 + 80 are each 240.
    PartyCommandWindow.Open(0, small ? 172 : 160, CommandWindowWidth, small ? 68 : 80, false);
    PartyCommandWindow.ItemCount = PartyCommandCount;
    DrawPartyCommands();
    PartyCommandWindow.SetCursorVisible(true);
    PartyCommandWindow.SetCursorActive(true);
  }
  SetState(bsPartyCommand);
}

void TQorBattleScene::DrawPartyCommands() {
  const bool small = SmallWindows();
  // The rows start at 2, 17 and 32 in the small window and at 8, 24 and 40 in the normal one.
  const int top = small ? 2 : 8, height = small ? 15 : 16;
  const TQorVocabulary& words = *DBVocabulary;
  PartyCommandWindow.Refresh();
  const int terms[PartyCommandCount] = {vtCommandFight, vtCommandAuto, vtCommandEscape};
  for (int row = 0; row < PartyCommandCount; ++row) {
    // Grey changes only the colour of the escape row; the row still counts as an item.
    const bool grey = row == 2 && !CanPartyEscape();
    PartyCommandWindow.DrawText(8, top + row * height, words.GetTerm(terms[row]), grey ? 3 : 0,
                                true);
  }
}

void TQorBattleScene::EnterGaugePhase() {
  PartyCommandWindow.SetCursorActive(false);
  BattleStatusWindow.SetCursorVisible(false);
  // The hero who has waited longest is marked; with an empty queue it is party member 0.
  const int32_t ready = ReadyQueue[0];
  BattleStatusWindow.SetCursorIndex(ready >= 0 ? ready : 0);
  if (Layout() == blPartyCommand) {
    const TQorgPlayerItem* hero = Party().GetMember(BattleStatusWindow.CursorIndex);
    if (hero != nullptr) OpenCommandWindow(hero->ID, 244, 160);
    // Layout 1 keeps the command window in sight while the gauges run, but without a cursor, since
    // no command is being chosen yet.
    HeroCommandWindow.SetCursorVisible(false);
  }
  SetState(bsGauges);
}

void TQorBattleScene::BeginCommandInput(int32_t partyIndex) {
  // An active cursor means that the window is already set up. Calling again then only sets the
  // state and does not rebuild the window under the player's choice.
  if (!HeroCommandWindow.CursorActive) {
    PartyCommandWindow.SetCursorActive(false);
    MarkCommandedHero(partyIndex);
    const int32_t layout = Layout();
    // The default place suits layout 1. In layout 2 a window of normal size covers 80 to 160,
    // right above the bottom strip.
    int32_t x = 244, y = 160;
    if (layout == blGaugesOnly) {
      x = 28;
    } else if (layout == blFaces) {
      x = 0;
      y = 80;
    }
    if (const TQorgPlayerItem* hero = Party().GetMember(partyIndex))
      OpenCommandWindow(hero->ID, x, y);
    HeroCommandWindow.SetCursorVisible(true);
    HeroCommandWindow.SetCursorActive(true);
  }
  SetState(bsCommandInput);
}

// The hero whose commands are listed keeps the status cursor, standing still, and the ring over
// it in every layout: the command window stands in the same place for every hero.
void TQorBattleScene::MarkCommandedHero(int32_t partyIndex) {
  BattleStatusWindow.SetCursorActive(false);
  BattleStatusWindow.SetCursorIndex(partyIndex);
  BattleStatusWindow.SetCursorVisible(true);
}

// Places the window for the hero under the status cursor, taking member 0 when there is no cursor.
// It sets neither the cursor flags nor the battle state itself.
void TQorBattleScene::ArrangeCommandWindow() {
  const int index = std::max(0, BattleStatusWindow.CursorIndex);
  const TQorgPlayerItem* hero = Party().GetMember(index);
  if (hero == nullptr) return;
  switch (Layout()) {
  case blGaugesOnly:
    OpenCommandWindow(hero->ID, 16, 160);
    break;
  case blPartyCommand:
    OpenCommandWindow(hero->ID, 244, 160);
    break;
  default:
    OpenCommandWindow(hero->ID, 0, 80);
    break;
  }
}

// The small window starts 12 pixels lower and is 12 shorter, so its bottom edge stays put: 160 +
// 80 and 172 + 68 both give 240. The hero id must exist, as the result of the lookup is used
// without a test.
void TQorBattleScene::OpenCommandWindow(int32_t heroId, int32_t x, int32_t y) {
  HeroCommandWindow.Hide();
  if (SmallWindows())
    HeroCommandWindow.Open(x, y + 12, CommandWindowWidth, 68, false);
  else
    HeroCommandWindow.Open(x, y, CommandWindowWidth, 80, false);
  HeroCommandWindow.HeroId = heroId;
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(heroId);
  // Counting stops at the first empty command or after six, so a command behind a gap is not
  // listed. Three commands give four entries.
  int count = 0;
  while (count < 6 && hero.GetBattleCommand(count) > 0) ++count;
  HeroCommandWindow.ItemCount = count + 1; // the row change follows the commands
  HeroCommandWindow.Refresh();
}

// Gives each member its own automatic setting back, which undoes the ones that ChooseAuto wrote.
void TQorBattleScene::ChooseFight() {
  PartyAuto = false;
  for (int i = 0; i < Party().MemberCount; ++i) {
    TQorgPlayerItem& hero = *Party().GetMember(i);
    hero.AutomaticThisBattle = hero.AutoBattle;
  }
}

// AutoBattle itself stays untouched, so that a later ChooseFight can restore it.
void TQorBattleScene::ChooseAuto() {
  PartyAuto = true;
  for (int i = 0; i < Party().MemberCount; ++i) Party().GetMember(i)->AutomaticThisBattle = 1;
}

// The windows jump to their places in a single frame, unlike the slide in. Input is flushed even
// in layout 0, where nothing moves.
void TQorBattleScene::SlideWindowsOut() {
  GameDisplay->Resync();
  if (Layout() != blGaugesOnly) {
    PartyCommandWindow.X = -CommandWindowWidth;
    BattleStatusWindow.X = 0;
    HeroCommandWindow.X = 244;
    UpdateFrame();
    WaitFrame();
  }
  GameInput->Flush();
}

void TQorBattleScene::SlideWindowsIn() {
  GameDisplay->Resync();
  if (Layout() != blGaugesOnly) {
    // Nine frames of 8 pixels each: the party window goes from -64 to 0, the status window from 12
    // to 76 and the hero window from 256 to 320, just off the right edge. If the battle ends
    // inside UpdateFrame, the exception leaves this loop midway.
    for (int n = 8; n >= 0; --n) {
      PartyCommandWindow.X = -8 * n;
      BattleStatusWindow.X = CommandWindowWidth - 8 * n;
      HeroCommandWindow.X = 320 - 8 * n;
      UpdateFrame();
      WaitFrame();
    }
  }
  GameInput->Flush();
}

void TQorBattleScene::ClearMessageLines() {
  for (int i = std::max(0, MessageLineIndex); i < static_cast<int>(BattleLineWindow.Lines.size());
       ++i)
    BattleLineWindow.Lines[static_cast<size_t>(i)].clear();
  if (BattleLineWindow.IsVisible()) BattleLineWindow.Refresh();
}

// ---- Draw

void TQorBattleScene::Draw() {
  // Painting goes from back to front: background, battlers, animations, popups, weather, windows,
  // target cursor, timers, frame overlay. Moving a call changes what covers what.
  TVistrelBoard& board = SceneScreen();
  board.Clear();
  TQorgScreen& screen = *QorgScreen;
  // The division is exact, so this is the negated shake, and the remainder keeps its sign: 5 gives
  // -5 and 20 gives -4. The offset stays between -15 and 15.
  const int shakeX = ((screen.ShakeX * -16) / 16) % 16;
  const int shakeY = ((screen.ShakeY * -16) / 16) % 16;
  const TScreenLook look = screen.GetLook();
  const auto applyLook = [&look](TVistrelSheet& sheet) {
    sheet.ColorControl2.SetToneAndFlash(look.ToneRed, look.ToneGreen, look.ToneBlue,
                                        look.ToneSaturation, look.FlashRed, look.FlashGreen,
                                        look.FlashBlue, look.FlashStrength, true);
  };
  // Tone and flash can change from frame to frame, so they are set on the sheets before each
  // painting.
  applyLook(BackdropSheet);
  if (BackPanorama.Sheet) applyLook(*BackPanorama.Sheet);
  if (FrontPanorama.Sheet) applyLook(*FrontPanorama.Sheet);

  const TQorGroundItem* terrain = PanoramaTerrain();
  if (terrain != nullptr) {
    // One extra block of 16 pixels on every side covers the gap that a shake of up to 15 pixels
    // would open at an edge.
    for (int row = -1; row <= 15; ++row)
      for (int column = -1; column <= 20; ++column)
        BackPanorama.DrawBlock(column * 16, row * 16, shakeX, shakeY);
    if (terrain->FrontOn)
      for (int row = -1; row <= 15; ++row)
        for (int column = -1; column <= 20; ++column)
          FrontPanorama.DrawBlock(column * 16, row * 16, shakeX, shakeY);
  } else if (BackdropSheet.Width() > 0) {
    board.Draw(shakeX, shakeY, BackdropSheet, {0, 0, 320, BackdropSheet.Height()});
  }

  // Battlers whose feet are lower on the screen come later and cover those behind them.
  const std::vector<TOrder> order = DrawOrder();
  TQorgMonster& troop = *QorgMonster;
  TQorgPlayer& heroes = *QorgPlayer;
  for (const TOrder& entry : order) {
    if (entry.IsHero)
      heroes.GetByID(entry.Index)->Draw(board);
    else
      troop.GetByIndex(entry.Index)->Draw(board);
  }
  DrawAnimations(board, order);
  // Popups get a pass of their own, so that no battler or animation painted later hides them.
  for (const TOrder& entry : order) {
    TQorgUnitItem& unit = entry.IsHero ? static_cast<TQorgUnitItem&>(*heroes.GetByID(entry.Index))
                                       : *troop.GetByIndex(entry.Index);
    unit.DrawPopup(board, shakeX, shakeY);
  }
  screen.DrawWeather(board);

  BattleStatusWindow.Draw();
  PartyCommandWindow.Draw();
  BattleSkillWindow.Draw();
  BattleItemWindow.Draw();
  AllyWindow.Draw();
  MonsterWindow.Draw();
  // In layout 2 the command window is left out for a hero who acts automatically. With no member
  // under the cursor it is still drawn.
  const TQorgPlayerItem* underCursor = Party().GetMember(BattleStatusWindow.CursorIndex);
  if (!(Layout() == blFaces && underCursor != nullptr && underCursor->AutomaticThisBattle))
    HeroCommandWindow.Draw();
  // The condition strip and the line window share the top of the screen, so the line window gives
  // way during a target choice.
  if (!(TargetChoiceActive && MonsterWindow.HasConditions())) BattleLineWindow.Draw();
  QorMessageWindow->Draw();
  if (TargetChoiceActive) DrawTargetCursor();
  DrawTimers();
  if (DBSystem->HasFrameOverlay()) QorgSystem->SystemGraphic->DrawFrameOverlay();
}

// Invisible monsters are left out, and with them their animations and popups; heroes are always in
// the list.
std::vector<TOrder> TQorBattleScene::DrawOrder() const {
  std::vector<TOrder> order;
  const TQorgMonster& troop = *QorgMonster;
  for (int i = 0; i < troop.GetCount(); ++i) {
    const TQorgMonsterItem& monster = *troop.GetItem(i);
    if (monster.IsVisible()) order.push_back({i, monster.GetDrawOrder(), false});
  }
  for (int i = 0; i < Party().MemberCount; ++i) {
    const TQorgPlayerItem& hero = *Party().GetMember(i);
    order.push_back({hero.ID, hero.GetDrawOrder(), true});
  }
  // A monster and a hero can tie on both key and index. The stable sort then keeps the monster
  // first, as it was added, so the hero is painted over it.
  std::stable_sort(order.begin(), order.end(), CompareDrawOrder);
  return order;
}

void TQorBattleScene::DrawAnimations(TVistrelBoard& board, const std::vector<TOrder>& order) {
  TQorgMonster& troop = *QorgMonster;
  TQorgPlayer& heroes = *QorgPlayer;
  const auto draw = [&](TQorAnimationGraphic& graphic, int32_t id, int32_t counter, int target,
                        bool onHeroes) {
    // A target of -1 stands for the whole side; anything lower draws nothing.
    if (id <= 0 || target < -1) return;
    TQorAnimationItem& animation = *DBAnimation->GetByID(id);
    // Each animation frame lasts two counts: 6 and 7 both give frame 3.
    const int frame = counter / 2;
    // Scope 1 is drawn once at a fixed place, however many battlers are targeted; other scopes are
    // drawn once on each target.
    if (animation.Scope == 1) {
      graphic.DrawFrame(board, 160, 80, frame, animation.LargeCells != 0);
      return;
    }
    for (const TOrder& entry : order) {
      if (entry.IsHero != onHeroes) continue;
      if (onHeroes) {
        // The animation's target is a party index while the entry holds a hero id, so the id is
        // translated first. A monster's entry already holds its troop index.
        const int member = MemberIndexOf(entry.Index);
        if (target >= 0 && member != target) continue;
        heroes.GetByID(entry.Index)->DrawAnimation(board, graphic, id, frame);
      } else {
        if (target >= 0 && entry.Index != target) continue;
        troop.GetByIndex(entry.Index)->DrawAnimation(board, graphic, id, frame);
      }
    }
  };
  // The sides are tested separately, so both can show an animation in the same frame; the heroes'
  // one is painted on top.
  if (troop.AnimationRunning)
    draw(*troop.Renderer, troop.AnimationID, troop.AnimationCounter, troop.AnimationTarget, false);
  if (heroes.AnimationRunning)
    draw(*heroes.AnimationGraphic, heroes.AnimationID, heroes.AnimationCounter,
         heroes.AnimationTarget, true);
}

int32_t TQorBattleScene::MemberIndexOf(int32_t heroId) const {
  for (int i = 0; i < Party().MemberCount; ++i)
    if (Party().GetMemberId(i) == heroId) return i;
  return -1;
}

void TQorBattleScene::DrawTargetCursor() {
  MonsterWindow.DrawConditions();
  // The entries run through the listed monsters and then the party: with 3 monsters, 0 to 2 are
  // monsters, 3 is member 0 and 4 is member 1.
  const int entry = MonsterWindow.CursorIndex;
  const TQorgMonster& troop = *QorgMonster;
  if (entry >= 0 && entry < MonsterWindow.ItemCount) {
    const TQorgMonsterItem& monster = *troop.GetByIndex(MonsterWindow.GetMonsterIndex());
    // A monster without a sheet has no width to halve, so the cursor falls on its x.
    const int half = monster.Sheet ? monster.Sheet->Width() / 2 : 0;
    TargetCursorX = monster.X + half;
    TargetCursorY = monster.Y;
  } else if (const TQorgPlayerItem* hero = Party().GetMember(entry - MonsterWindow.ItemCount)) {
    TargetCursorX = hero->X - 24;
    TargetCursorY = hero->Y;
  }
  // The position is kept in fields, so when the entry names no battler the cursor stays at its
  // last place.
  QorgSystem->SystemGraphic->DrawTargetCursor(TargetCursorX, TargetCursorY,
                                              MonsterWindow.FrameCounter);
}

// A timer shows only while it runs, counts in battle and is visible. Each has its own side of the
// screen, so both can show at once.
void TQorBattleScene::DrawTimers() {
  const TQorgPartyInfo& party = Party();
  TQorSystemGraphic& graphic = *QorgSystem->SystemGraphic;
  if (party.Timer1Running && party.Timer1InBattle && party.Timer1Visible)
    graphic.DrawTimer(4, 140, party.Timer1Frames);
  if (party.Timer2Running && party.Timer2InBattle && party.Timer2Visible)
    graphic.DrawTimer(276, 140, party.Timer2Frames);
}
