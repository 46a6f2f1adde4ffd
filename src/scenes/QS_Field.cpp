/*
 * Steps the map once a frame and paints what that step left behind. Update lets events run and
 * then calls PerformTransfer; RequestTransfer only stores a destination, which PerformTransfer
 * later turns into a move, a step of the new map's events and a single showing of the screen. Draw
 * depends on GatherCharacters and ReadCells having filled the three character lists and Cells for
 * the current camera before DrawMap reads them. A battle or a game over is handed on by setting
 * System().Scene, while the inn's rest runs to its end inside one call.
 */
#include "scenes/QS_Field.h"

#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_System.h"
#include "data/RuntimeData.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/GR_System.h"
#include "graphics/GameWindows.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"

#include <algorithm>

TLink<TQorFieldScene> QorFieldScene("QorFieldScene");

namespace {

// A transfer erase of this type leaves the screen as it is.
constexpr int NoEraseTransition = 20;
// The close step of the message window at which Update asks for a drawn frame through
// ForceDrawFlag.
constexpr int MessageClosingStep = 7;

TQorMessageWindow& MessageWindow() {
  return *QorMessageWindow;
}
TQorgSystem& System() {
  return *QorgSystem;
}
TQorgMap& Map() {
  return *QorgMap;
}
TQorgParty& Party() {
  return *QorgParty;
}
TQorgScreen& Screen() {
  return *QorgScreen;
}

// Judged by the board's brightness and not by its pixels, so a picture that happens to be all
// black still counts as visible.
bool ScreenIsBlack() {
  return SceneScreen().Brightness == 0;
}

// A vehicle keeps its own map id, so one parked on another map must be kept out of this map's
// picture.
bool IsOnPlayersMap(const TQorgCharacter& vehicle) {
  return vehicle.MapId == Party().MapId;
}

// Updates character (0), character (1), ... until one is none. An update that carries the party
// off to another map ends the pass: the characters of the map left are gone, and those of the
// map entered have their first update in the next frame.
template <class F> void UpdateCharacters(F character) {
  const TMapWatch watch(Map());
  // The watch is asked before the next character is fetched, so after a change of map no index of
  // the old list is looked up in the new one.
  for (int i = 0; !watch.Left(); ++i) {
    TQorgCharacter* c = character(i);
    if (c == nullptr) return;
    c->Update();
  }
}

} // namespace

// The position is the one at the moment of the call. It doesn't follow a character that moves
// later, which is why the lists are rebuilt on each Draw.
TPlacedCharacter PlaceCharacter(TQorgCharacter& character) {
  return {&character, character.GetScreenX(), character.GetScreenY()};
}

int ComparePlacedCharacters(const TPlacedCharacter& a, const TPlacedCharacter& b) {
  // Only the low seven bits rank a layer: 0x81 and 1 count as the same one.
  const int layers = (a.Character->Layer & 0x7F) - (b.Character->Layer & 0x7F);
  if (layers != 0) return layers;
  // A foot further down the screen comes later and so covers the figures behind it.
  const int feet = a.Y - b.Y;
  if (feet != 0) return feet;
  // Asked before x: on row 96 the player at x 40 still comes after an event at x 200.
  const bool aPlayer = a.Character == &*QorgParty, bPlayer = b.Character == &*QorgParty;
  if (aPlayer != bPlayer) return aPlayer ? 1 : -1;
  return a.X - b.X;
}

int CompareCharacters(TQorgCharacter& a, TQorgCharacter& b) {
  return ComparePlacedCharacters(PlaceCharacter(a), PlaceCharacter(b));
}

TQorFieldScene::TQorFieldScene() {
  TQorFieldScene::Reset();
  FieldServices = this;
}

TQorFieldScene::~TQorFieldScene() {
  // Withdraws the services only while they still point here, so the end of one scene can't unhook
  // another that has installed itself since.
  if (FieldServices.IfInstalled() == this) FieldServices = nullptr;
}

void TQorFieldScene::Reset() {
  TQorScene::Reset();
  FadedIn = false;
  TransferPending = false;
  TransferMap = TransferX = TransferY = TransferDirection = 0;
}

// ---- Update

void TQorFieldScene::Update() {
  // True on the first update after Reset and after a change of scene below; the fade comes before
  // anything on the map steps.
  if (!FadedIn) {
    FadeIn(10);
    FadedIn = true;
  }
  TQorMessageWindow& window = MessageWindow();
  if (window.CloseStep > 0) window.KeptOpen = false;
  TQorgMap& map = Map();
  // The whole list is cleared before the first step. Clearing inside the later pass would wipe the
  // flag of a character that something earlier in the frame had already updated.
  for (int i = 0; i < map.GetCharacterCount(); ++i) map.GetCharacter(i)->UpdatedThisFrame = 0;
  TQorgCommonEvent& common = *QorgCommonEvent;
  for (int i = 0; i < common.GetCount(); ++i) common.GetItem(i)->Update();
  UpdateCharacters([&map](int i) { return map.GetCharacter(i); });
  window.Update();
  QorgPartyInfo->UpdateTimers();
  Screen().Update();
  QorgPicture->Update();
  QorgScripter->UpdateForeground();
  QorgPanorama->Update();
  // Comes after the events and the foreground interpreter, so what they ask for is carried out in
  // the same frame, when no pass over the characters is under way.
  PerformTransfer();
  if (window.CloseStep == MessageClosingStep) ForceDrawFlag = true;
  // Something above has chosen another scene. Clearing FadedIn makes the field fade in again when
  // it comes back. The debug key is looked at only otherwise, so it can't replace a battle or a
  // menu just requested.
  if (System().Scene != scField) {
    FadeOut(10);
    FadedIn = false;
  } else if (IsTestPlay && Platform().IsKeyDown(VK_F9)) {
    System().Scene = scDebug;
  }
}

// ---- Transfers

void TQorFieldScene::RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
  // A second request before PerformTransfer overwrites the first. Nothing moves yet, so an event
  // may call this in the middle of its own update.
  TransferPending = true;
  TransferMap = mapId;
  TransferX = x;
  TransferY = y;
  TransferDirection = direction;
}

// Erases the screen, moves the party and shows the screen again. While the party is Leaving, the
// request stays pending for a later call.
void TQorFieldScene::PerformTransfer() {
  TQorgParty& party = Party();
  if (!TransferPending || party.Leaving) return;
  MessageWindow().Close();
  // Taken before the erase below. A transfer that begins on a black screen is not shown at the end
  // here, so an event that hid the screen itself keeps control of when it returns.
  const bool visible = !ScreenIsBlack();
  TQorgSystem& system = System();
  if (visible && system.GetTransferEraseTransition() != NoEraseTransition) {
    party.ResetPose();
    EraseScreen(system.GetTransferEraseTransition());
  }
  // The flag is cleared before the events step, because they may set it again. If map A leads to B
  // and an event there asks for C, the first pass moves to B and the second to C, and the screen
  // is shown once, at C.
  for (int pass = 0; TransferPending && pass < MaxTransferPasses; ++pass) {
    TransferPending = false;
    // Compared before SetPosition is given the new map. A jump within one map keeps its flash and
    // its pictures.
    const bool mapChanges = TransferMap != party.MapId;
    party.SetPosition(TransferMap, TransferX, TransferY);
    if (mapChanges) {
      Screen().StartFlash(0, 0, 0, 0, 0, 0);
      QorgPicture->EraseAll();
    }
    if (ScreenIsBlack()) party.ResetPose();
    // Requests count directions from 1 and TDirection from 0, so 3 becomes 2. Values outside 1 to
    // 4, such as 0, keep the way the party faces.
    if (TransferDirection >= 1 && TransferDirection <= 4) {
      party.Direction = party.Facing = static_cast<TDirection>(TransferDirection - 1);
      party.UpdateFacing();
    }
    StepEvents();
    // Many passes can run within one frame, so the system's window messages are handled between
    // them.
    GameDisplay->ProcessMessages();
  }
  if (visible) ShowScreen(system.GetTransferShowTransition());
}

void TQorFieldScene::StepEvents() {
  TQorgEvent& events = *Map().Events;
  // Cleared again here, since the call can come in a frame in which Update has already stepped
  // these events.
  for (int i = 0; i < events.GetCount(); ++i) events.GetItem(i)->UpdatedThisFrame = 0;
  TQorgCommonEvent& common = *QorgCommonEvent;
  for (int i = 0; i < common.GetCount(); ++i) common.GetItem(i)->Update();
  // The count is asked anew for each index, so the pass follows a list whose length changes while
  // the events run.
  UpdateCharacters(
      [&events](int i) { return i < events.GetCount() ? events.GetItem(i) : nullptr; });
}

void TQorFieldScene::EraseFieldScreen(int32_t transition) {
  // An erase on a black screen would have nothing to hide, so it is skipped; ShowFieldScreen has
  // no such test.
  if (!ScreenIsBlack()) EraseScreen(transition);
}

void TQorFieldScene::ShowFieldScreen(int32_t transition) {
  ShowScreen(transition);
}

void TQorFieldScene::FadeOutField(int32_t step) {
  FadeOut(step);
}

// ---- Battle, inn and game over

void TQorFieldScene::StartBattle() {
  TQorgSystem& system = System();
  MessageWindow().Close();
  if (system.GetTransferEraseTransition() != NoEraseTransition) Party().ResetPose();
  WaitFrame();
  // Must come before PlayMusic: once the battle music starts, the current entry no longer tells
  // what the map was playing.
  system.Music[msBeforeBattle].Assign(system.Music[msCurrent]);
  AudioStopSounds();
  system.PlaySound(system.GetBattleStartSound());
  system.PlayMusic(system.GetBattleMusic(), false);
  system.FaceName.clear();
  system.LoadFace();
  // Recorded before EraseScreen takes the picture away. A screen already black also gets no flash.
  BattleSetup.StartedFromBlack = ScreenIsBlack();
  if (!BattleSetup.StartedFromBlack) FlashScreen();
  EraseScreen(system.GetBattleStartEraseTransition());
  system.Scene = scBattle;
  ChooseBattleCondition();
}

// Tries the terrain's conditions in order and keeps the first whose roll succeeds, so an early one
// takes chances from those after it. With flags 5, bits 0 and 2 are set: condition 1 rolls against
// chance 0, and only if it fails does condition 3 roll against chance 2. If none succeeds, the
// condition stays 0.
void TQorFieldScene::ChooseBattleCondition() {
  // A condition already chosen wins over the terrain.
  if (BattleSetup.BattleCondition != 0) return;
  if (BattleSetup.TerrainId < 1) return;
  const TQorGroundItem& terrain = *DBGround->GetByID(BattleSetup.TerrainId);
  for (int condition = 1; condition <= 4; ++condition) {
    if ((terrain.ConditionFlags & (1 << (condition - 1))) == 0) continue;
    if (R(100) < terrain.ConditionChance[static_cast<size_t>(condition - 1)]) {
      BattleSetup.BattleCondition = condition;
      return;
    }
  }
}

void TQorFieldScene::RestAtInn() {
  TQorgSystem& system = System();
  TQorMusic kept;
  // A copy of its own, as the inn's music is about to take the current entry.
  kept.Assign(system.Music[msCurrent]);
  system.FadeOutMusic(800);
  MessageWindow().Close();
  Party().ResetPose();
  FadeOut(3);
  system.PlayMusic(system.GetInnMusic(), false);
  TQorgPartyInfo& party = *QorgPartyInfo;
  TQorgPlayer& heroes = *QorgPlayer;
  for (int i = 0; i < party.MemberCount; ++i) heroes.GetByID(party.GetMemberId(i))->RecoverAll();
  // The loop holds up the game until the music has played once. The test follows the frame, so one
  // frame passes even when no music plays, and the limit ends the wait for music that never
  // reports an end.
  for (int pass = 0; pass < MaxInnFrames; ++pass) {
    GameDisplay->Present();
    GameDisplay->WaitFrame();
    if (!AudioIsMusicPlaying() || AudioHasMusicPlayedOnce()) break;
  }
  system.PlayMusic(kept, false);
  FadeIn(3);
}

void TQorFieldScene::CheckGameOver() {
  TQorgPartyInfo& party = *QorgPartyInfo;
  // An empty party has nobody who could have fallen and doesn't end the game.
  if (party.MemberCount == 0) return;
  TQorgPlayer& heroes = *QorgPlayer;
  for (int i = 0; i < party.MemberCount; ++i)
    if (heroes.GetByID(party.GetMemberId(i))->IsAlive()) return;
  TQorgSystem& system = System();
  // The wait runs whole field updates, so events and timers go on while the window closes. It is
  // confined to scField because Update fades the field out under another scene; for the same
  // reason scGameOver is set only after the loop.
  if (system.Scene == scField) {
    TQorMessageWindow& window = MessageWindow();
    window.Close();
    while (window.IsVisible()) {
      Update();
      WaitFrame();
    }
  }
  system.PlayMusic(system.GetGameOverMusic(), false);
  system.Scene = scGameOver;
  FadeOut(3);
}

// ---- Draw

void TQorFieldScene::GatherCharacters() {
  Below.clear();
  Middle.clear();
  Above.clear();
  TQorgEvent& events = *Map().Events;
  for (int i = 0; i < events.GetCount(); ++i) {
    TQorgCharacter* event = events.GetItem(i);
    if (!event->IsOnScreen()) continue;
    // Events on a layer other than 0, 1 or 2 are not drawn.
    switch (event->Layer) {
    case 0:
      Below.push_back(PlaceCharacter(*event));
      break;
    case 1:
      Middle.push_back(PlaceCharacter(*event));
      break;
    case 2:
      Above.push_back(PlaceCharacter(*event));
      break;
    default:
      break;
    }
  }
  TQorgParty& party = Party();
  // The player joins the middle list without a test for being on the screen.
  Middle.push_back(PlaceCharacter(party));
  for (TQorgShip* vehicle : {&QorgBoat.Get(), &QorgShip.Get(), &QorgAirship.Get()}) {
    if (!IsOnPlayersMap(*vehicle) || !vehicle->IsOnScreen()) continue;
    // An airship in flight is left out here because DrawMap paints it last, over everything else
    // on the map.
    if (vehicle == &*QorgAirship && vehicle->Flying) continue;
    Middle.push_back(PlaceCharacter(*vehicle));
  }
  // Stable, so that equal characters keep the map's order and pictures are reproducible.
  const auto before = [](const TPlacedCharacter& a, const TPlacedCharacter& b) {
    return ComparePlacedCharacters(a, b) < 0;
  };
  for (auto* list : {&Below, &Middle, &Above}) std::stable_sort(list->begin(), list->end(), before);
}

void TQorFieldScene::ReadCells(int tx, int ty) {
  const TQorgMap& map = Map();
  const TQorChipSetItem* chipSet = map.ChipSetInUse;
  for (int i = 0; i < ViewRows; ++i)
    for (int j = 0; j < ViewColumns; ++j) {
      TCellLayers& cell = Cells[i][j];
      // Index 0 stands for the column and row just outside the view: with tx 5 and ty 3,
      // Cells[0][0] holds map cell (4, 2).
      cell.Lower = map.GetLowerTile(tx + j - 1, ty + i - 1);
      // A negative lower tile marks a cell with nothing to draw, and its upper tile isn't asked
      // for. Without a chip set both tiles count as lying below the characters.
      cell.Upper = cell.Lower < 0 ? -1 : map.GetUpperTile(tx + j - 1, ty + i - 1);
      cell.LowerAbove = cell.Lower >= 0 && chipSet != nullptr &&
                        (chipSet->GetLowerPassability(cell.Lower) & PassAbove) != 0;
      cell.UpperAbove = cell.Upper >= 0 && chipSet != nullptr &&
                        (chipSet->GetUpperPassability(cell.Upper) & PassAbove) != 0;
    }
}

// Runs twice a frame, below and above the characters; the flag of a tile puts it in exactly one of
// the two passes.
void TQorFieldScene::DrawTiles(TQorChipSetGraphic& tiles, bool above, int ox, int oy) {
  TVistrelBoard& board = SceneScreen();
  TQorgPanorama& panorama = *QorgPanorama;
  const int32_t counter = System().FrameCount;
  const TScreenLook look = Screen().GetLook();
  for (int i = 0; i < ViewRows; ++i)
    for (int j = 0; j < ViewColumns; ++j) {
      const TCellLayers& cell = Cells[i][j];
      if (cell.Lower < 0) continue;
      const int x = 16 * (j - 1) - ox, y = 16 * (i - 1) - oy;
      // The panorama belongs to the lower pass only. In the upper one it would cover the
      // characters already drawn.
      if (!above && !tiles.IsTileOpaque(cell.Lower))
        panorama.DrawBlock(x, y, look.ShakeX, look.ShakeY);
      if (cell.LowerAbove == above) tiles.DrawTile(board, x, y, 16, cell.Lower, counter);
      if (cell.Upper >= 0 && cell.UpperAbove == above)
        tiles.DrawTile(board, x, y, 16, cell.Upper, counter);
    }
}

void TQorFieldScene::DrawMap(TQorChipSetGraphic& tiles, int ox, int oy) {
  DrawTiles(tiles, false, ox, oy);
  for (const TPlacedCharacter& placed : Below) placed.Character->Draw();
  // Each pass takes the feet in one band of 16 pixels: with oy 8, row 6 has top 88 and draws feet
  // from 89 to 96. The open upper edge and the closed lower one keep a foot on a border from being
  // drawn twice. Within a band the sorted order holds.
  for (int i = -1; i <= 16; ++i) {
    const int top = 16 * i - oy;
    for (const TPlacedCharacter& placed : Middle)
      if (placed.Y > top && placed.Y <= top + 16) placed.Character->Draw();
  }
  DrawTiles(tiles, true, ox, oy);
  for (const TPlacedCharacter& placed : Above) placed.Character->Draw();
  if (QorgAirship->Flying && IsOnPlayersMap(*QorgAirship) && QorgAirship->IsOnScreen())
    QorgAirship->Draw();
}

void TQorFieldScene::DrawTimers() {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  const TQorMessageWindow& window = MessageWindow();
  TQorSystemGraphic& graphic = *System().SystemGraphic;
  // An open message window at position 0 would cover the timers at the top, so they move to the
  // bottom.
  const int y = window.IsVisible() && window.Position == 0 ? 220 : 4;
  if (party.Timer1Visible) graphic.DrawTimer(4, y, party.Timer1Frames);
  if (party.Timer2Visible) graphic.DrawTimer(276, y, party.Timer2Frames);
}

void TQorFieldScene::Draw() {
  // Cleared at the start, since this picture answers the request.
  ForceDrawFlag = false;
  GatherCharacters();
  TVistrelBoard& board = SceneScreen();
  board.Clear();
  const TQorgMap& map = Map();
  TQorgScreen& screen = Screen();
  // A camera at its 32-bit reach shaken further on passes 32 bits.
  const int64_t sx = int64_t{map.CameraX} - 16 * int64_t{screen.ShakeX};
  const int64_t sy = int64_t{map.CameraY} - 16 * int64_t{screen.ShakeY};
  // Sixteen camera units make a pixel and 256 a cell: 1000 gives cell 3 and offset 14, which is
  // pixel 62. Division rounds towards zero, so -40 gives cell 0 and offset -2; the picture moves
  // right and the extra column on the left fills the gap.
  const int ox = static_cast<int>((sx / 16) % 16), oy = static_cast<int>((sy / 16) % 16);
  ReadCells(static_cast<int>(sx / 256), static_cast<int>(sy / 256));

  const TScreenLook look = Screen().GetLook();
  const auto applyLook = [&look](TVistrelSheet& sheet) {
    sheet.ColorControl2.SetToneAndFlash(look.ToneRed, look.ToneGreen, look.ToneBlue,
                                        look.ToneSaturation, look.FlashRed, look.FlashGreen,
                                        look.FlashBlue, look.FlashStrength, true);
  };
  TQorChipSetGraphic* tiles = Map().GetChipSetGraphic();
  // Before the first transfer no map is loaded: the field is black.
  if (tiles != nullptr && tiles->ChipSet != nullptr) {
    // The tone and flash are set on the sheets before DrawMap copies from them, and are renewed
    // for each picture.
    applyLook(tiles->Sheet);
    if (QorgPanorama->Sheet) applyLook(*QorgPanorama->Sheet);
    DrawMap(*tiles, ox, oy);
  }

  // From here on each step paints over the ones before: weather, pictures, animation, message
  // window, timers, and the frame last.
  screen.DrawWeather(board);
  QorgPicture->Draw(board);
  screen.DrawAnimation(board);
  MessageWindow().Draw();
  // The timers and the frame are drawn by the system graphic to its own Screen, which must
  // therefore point at this board first.
  System().SystemGraphic->Screen = &board;
  DrawTimers();
  if (DBSystem->HasFrameOverlay()) System().SystemGraphic->DrawFrameOverlay();
}
