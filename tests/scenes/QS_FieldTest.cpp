/*
 * Runs the field scene without a real display and checks its transfers, walking, hand-overs to
 * other scenes, inn and drawing. Each test starts with a new game, one party member and a scene
 * that has installed itself as FieldServices. A transfer is only noted by RequestTransfer and
 * carried out by PerformTransfer, while a change of scene is a value left in QorgSystem->Scene.
 * Fades and rests run frames of their own inside the call, so tests measure them by the frame
 * counter, and drawing is checked by comparing pixels.
 */
#include "scenes/QS_Field.h"

#include "data/DataBaseObj.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_System.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "support/Golden.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FieldSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    // Creating the scene installs it as FieldServices, so whatever the lines below set off can
    // already reach those services.
    Field = std::make_unique<TQorFieldScene>();
    QorgSystem->Scene = scField;
    GameSaveData->NewGame();
    QorgPartyInfo->AddMember(1);
    // The party's sprite on the map is its leader's, so it is refreshed once there is a leader.
    QorgParty->RefreshSprite();
  }
  void TearDown() override {
    // The scene goes first, the reverse of SetUp, so that it is not left alive after the state it
    // works on has been taken down.
    Field.reset();
    TSceneTest::TearDown();
  }
  // Frames the call took.
  template <class F> int FramesOf(F call) {
    // Counts the frames that run inside the call; a call that waits for none gives 0.
    const int before = FrameNumber();
    call();
    return FrameNumber() - before;
  }
  TQorgEventItem& Event(int32_t id) { return *QorgMap->Events->GetByID(id); }
  void KillParty() {
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i)
      QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(i))->DeductHP(9999, true);
  }

  // Held by pointer so that a test can destroy it and put another field in its place.
  std::unique_ptr<TQorFieldScene> Field;
};

} // namespace

TEST_F(FieldSceneTest, InstallsItselfAsTheFieldServicesWhileItLives) {
  EXPECT_EQ(FieldServices.IfInstalled(), Field.get());
  Field.reset();
  EXPECT_EQ(FieldServices.IfInstalled(), nullptr);
}

TEST_F(FieldSceneTest, NewGamePutsThePartyAtTheStartWithTheMapDrawn) {
  EXPECT_FALSE(Field->TransferPending);
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(QorgParty->X, 10);
  EXPECT_EQ(QorgParty->Y, 8);
  // The first frame fades the field in, which the picture below needs.
  Frame(*Field);
  EXPECT_TRUE(Field->FadedIn);
  EXPECT_EQ(Screen().Brightness, 100);
  EXPECT_TRUE(MatchesGoldenBoard("FieldNewGame.png", Screen()));
}

TEST_F(FieldSceneTest, TransferDirectionSetsOrKeepsTheFacing) {
  struct TCase {
    int32_t Direction;
    uint8_t Facing;
  } cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Direction);
    // Each case starts from facing 1, so that keeping it can be seen: direction 0 leaves 1, while
    // directions 1 to 4 set the facing to one less, as 3 gives 2.
    QorgParty->Direction = QorgParty->Facing = 1;
    Field->RequestTransfer(1, 5, 6, c.Direction);
    Field->PerformTransfer();
    EXPECT_FALSE(Field->TransferPending);
    EXPECT_EQ(QorgParty->X, 5);
    EXPECT_EQ(QorgParty->Y, 6);
    EXPECT_EQ(QorgParty->Facing, c.Facing);
  }
}

TEST_F(FieldSceneTest, ALaterRequestOverwritesAnEarlierOne) {
  // There is room for one request only, so the second replaces the tile and the direction
  // together.
  Field->RequestTransfer(1, 3, 3, 0);
  Field->RequestTransfer(1, 12, 9, 3);
  Field->PerformTransfer();
  EXPECT_EQ(QorgParty->X, 12);
  EXPECT_EQ(QorgParty->Y, 9);
  EXPECT_EQ(QorgParty->Facing, 2);
}

TEST_F(FieldSceneTest, TransferTransitionsFollowTheScreenAndTheEraseType) {
  struct TCase {
    const char* Name;
    int Brightness;
    uint8_t Erase, Show;
    bool Erased, Shown;
  } cases[] = {
      {"visible", 100, 9, 9, true, true},
      {"erase type 20 is skipped", 100, 20, 9, false, true},
      {"black screen", 0, 9, 9, false, false},
  };
  // A scroll's frames, to tell the cases apart.
  const int erase = FramesOf([&] { Field->EraseScreen(9); });
  // Transition 9 is timed once in each direction; this call also brings back the picture the erase
  // took away.
  const int show = FramesOf([&] { Field->ShowScreen(9); });
  // If a transition took no frames, a skipped one could not be told from one that ran.
  ASSERT_GT(erase, 0);
  ASSERT_GT(show, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QorgSystem->SetTransferEraseTransition(c.Erase);
    QorgSystem->SetTransferShowTransition(c.Show);
    // Setting the brightness by hand stands for a screen that was already black, where neither
    // transition may run and the screen must stay black after the move.
    Screen().Brightness = c.Brightness;
    Field->RequestTransfer(1, 4, 4, 0);
    const int frames = FramesOf([&] { Field->PerformTransfer(); });
    // The visible case takes both lengths, erase type 20 only the show, and the black screen no
    // frames at all.
    EXPECT_EQ(frames, (c.Erased ? erase : 0) + (c.Shown ? show : 0));
    EXPECT_EQ(Screen().Brightness, c.Brightness);
    EXPECT_EQ(QorgParty->X, 4);
  }
}

TEST_F(FieldSceneTest, TheScreenCommandsEraseOnceAndShowAgain) {
  const int erase = FramesOf([&] { Field->EraseScreen(9); });
  // Brings the screen back to full brightness, so that the next erase starts from the same state
  // as the one just timed.
  Field->ShowScreen(9);
  ASSERT_EQ(Screen().Brightness, 100);
  EXPECT_EQ(FramesOf([&] { Field->EraseFieldScreen(9); }), erase);
  EXPECT_EQ(Screen().Brightness, 0);
  EXPECT_EQ(FramesOf([&] { Field->EraseFieldScreen(9); }), 0) << "already black";
  EXPECT_GT(FramesOf([&] { Field->ShowFieldScreen(9); }), 0);
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(FieldSceneTest, NoTransferWhileThePlayerStepsOffAVehicle) {
  // While this flag is set the request is held, not dropped: the same request goes through below
  // once the flag is cleared.
  QorgParty->Leaving = 1;
  Field->RequestTransfer(1, 4, 4, 0);
  Field->PerformTransfer();
  EXPECT_TRUE(Field->TransferPending);
  EXPECT_EQ(QorgParty->X, 10);
  QorgParty->Leaving = 0;
  Field->PerformTransfer();
  EXPECT_EQ(QorgParty->X, 4);
}

namespace {

// Stands for events that ask for a transfer every time they are refreshed.
class TRestlessField : public TQorFieldScene {
public:
  // PerformTransfer reaches this override after each move, so a new request is always waiting when
  // it looks again.
  void StepEvents() override {
    TQorFieldScene::StepEvents();
    ++Refreshes;
    // The column runs through 2 to 11 and differs from the one before: the first refresh asks for
    // 3, the tenth for 2.
    RequestTransfer(1, 2 + Refreshes % 10, 5, 0);
  }
  int Refreshes = 0;
};

} // namespace

TEST_F(FieldSceneTest, TransfersAskedForOnEveryRefreshLeaveTheRestToTheNextFrame) {
  // The fixture's scene is destroyed first, so that its destructor cannot empty the FieldServices
  // link after the new scene has filled it.
  Field.reset();
  TRestlessField restless;
  restless.RequestTransfer(1, 4, 4, 0);
  restless.PerformTransfer();
  // Each pass makes one move and one refresh, which asks again. The cap ends what would otherwise
  // be an endless loop, and the request left over starts another full round at the next call.
  EXPECT_EQ(restless.Refreshes, TQorFieldScene::MaxTransferPasses);
  EXPECT_TRUE(restless.TransferPending);
  restless.PerformTransfer();
  EXPECT_EQ(restless.Refreshes, 2 * TQorFieldScene::MaxTransferPasses);
}

TEST_F(FieldSceneTest, StepEventsStepsTheMapEventsButNotThePlayer) {
  // Both flags start raised and the counter holds a recognisable 7, so that any handling of the
  // player by StepEvents can show.
  QorgParty->UpdatedThisFrame = 1;
  Event(1).UpdatedThisFrame = 1;
  QorgParty->AnimCounter = 7;
  Field->StepEvents();
  EXPECT_EQ(QorgParty->UpdatedThisFrame, 1);
  EXPECT_EQ(QorgParty->AnimCounter, 7);
  EXPECT_EQ(Event(1).UpdatedThisFrame, 1) << "stepped again after the flag was cleared";
}

TEST_F(FieldSceneTest, AnUpdateThatCarriesThePartyOffEndsThePassOverTheCharacters) {
  // The slip's ferryman (its third event) carries the boat, with the party, to the far shore at
  // once: neither the frame's pass over the map's characters nor the step of the events after a
  // transfer updates one of the shore's events then.
  struct Case {
    const char* Name;
    std::function<void()> Pass;
  };
  const Case cases[] = {{"the frame", [this] { Frame(*Field); }},
                        {"the step after a transfer", [this] { Field->StepEvents(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The old scene goes before the other game is opened, and the new one is made before NewGame,
    // the same order as in SetUp.
    Field.reset();
    OpenFixtureGame("slip");
    Field = std::make_unique<TQorFieldScene>();
    GameSaveData->NewGame();
    QorgParty->VehicleKind = vhBoat;
    // The command is started directly on the event's own runner, so the move to the other map
    // happens in the middle of the pass being tested.
    Event(3).Runner.Start(3, Script({{10850, 0, {0, 0, 2, 5, 5}}}));
    c.Pass();
    ASSERT_EQ(QorgParty->MapId, 2);
    // Taken only after the pass, because QorgMap->Events then holds the shore's events. A loop
    // that went on after the ferryman, the third event, would reach the later items of this new
    // list.
    const TQorgEvent& shore = *QorgMap->Events;
    ASSERT_EQ(shore.GetCount(), 5);
    for (int i = 0; i < shore.GetCount(); ++i)
      EXPECT_EQ(shore.GetItem(i)->UpdatedThisFrame, 0) << i;
  }
}

TEST_F(FieldSceneTest, HoldingADirectionWalksAtTheSpeedTablesPaceAndAWallStops) {
  // Direction 1 turns the party up the column it is about to walk.
  Field->RequestTransfer(1, 12, 8, 1);
  Field->PerformTransfer();
  Frame(*Field);
  Headless->QueueKey(VK_UP, true);
  // The frame each tile is reached; row 1 is the wall, row 2 the first floor row.
  std::vector<int> arrivals;
  // The limit leaves time to spare after the last tile, so frames spent pushing against the wall
  // are covered too.
  for (int frame = 0; frame < 300; ++frame) {
    const int32_t y = QorgParty->Y;
    Frame(*Field);
    if (QorgParty->Y != y) arrivals.push_back(frame);
  }
  Headless->QueueKey(VK_UP, false);
  EXPECT_EQ(QorgParty->Y, 2);
  EXPECT_EQ(QorgParty->StepProgress, 0);
  // From row 8 to row 2 is six tiles.
  ASSERT_EQ(arrivals.size(), 6u);
  // A tile is 256 units and a last partial step still costs a whole frame, so the division rounds
  // up: 30 units a frame would give (256 + 29) / 30 = 9 frames.
  const int perTile = (256 + StepUnits(QorgParty->Speed) - 1) / StepUnits(QorgParty->Speed);
  // Starts at 1 because the first arrival has no earlier one to be measured from.
  for (size_t i = 1; i < arrivals.size(); ++i)
    EXPECT_EQ(arrivals[i] - arrivals[i - 1], perTile) << "tile " << i;
}

TEST_F(FieldSceneTest, TheMenuKeyLeavesTheFieldWithTheRequestKept) {
  Frame(*Field);
  PressKey(*Field, VK_ESCAPE);
  // Gives the key up to five frames to take effect and stops as soon as the scene changes.
  for (int i = 0; i < 5 && QorgSystem->Scene == scField; ++i) Frame(*Field);
  EXPECT_EQ(QorgSystem->Scene, scMenu);
  // With the flag cleared, the field fades in again on its next visit.
  EXPECT_FALSE(Field->FadedIn);
  EXPECT_EQ(Screen().Brightness, 0);
}

TEST_F(FieldSceneTest, InTestPlayF9OpensTheDebuggerWithoutAFade) {
  Frame(*Field);
  IsTestPlay = true;
  Headless->QueueKey(VK_F9, true);
  Frame(*Field);
  Frame(*Field);
  // The flag is program-wide, so it is put back before the checks and cannot leak into later
  // tests.
  IsTestPlay = false;
  Headless->QueueKey(VK_F9, false);
  EXPECT_EQ(QorgSystem->Scene, scDebug);
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(FieldSceneTest, BattleStartHandsOverWithTheRequestKept) {
  Frame(*Field);
  // Puts a known tune in the current slot, so that the one remembered before the battle can be
  // recognised below.
  QorgSystem->PlayMusic(QorgSystem->GetTitleMusic(), false);
  BattleSetup = TBattleSetup();
  BattleSetup.TroopId = 1;
  Field->StartBattle();
  EXPECT_EQ(QorgSystem->Scene, scBattle);
  EXPECT_EQ(BattleSetup.TroopId, 1);
  // This records how the screen was before StartBattle erased it, not how it is now.
  EXPECT_FALSE(BattleSetup.StartedFromBlack);
  EXPECT_EQ(QorgSystem->Music[msBeforeBattle].FileName, "Town");
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "Battle");
  EXPECT_EQ(Screen().Brightness, 0) << "erased";
  // The next update leaves the field; no battle scene exists yet, so the request waits.
  Field->Update();
  EXPECT_FALSE(Field->FadedIn);
  EXPECT_EQ(QorgSystem->Scene, scBattle);

  BattleSetup = TBattleSetup();
  // The screen is still black from the first start, so this one counts as started from black.
  Field->StartBattle();
  EXPECT_TRUE(BattleSetup.StartedFromBlack);
}

TEST_F(FieldSceneTest, TheTerrainDecidesTheBattleCondition) {
  TQorGroundItem& terrain = *DBGround->GetOrCreate(1);
  struct TCase {
    const char* Name;
    int32_t Flags;
    std::array<int32_t, 4> Chances;
    int32_t TerrainId, Preset, Condition;
  } cases[] = {
      {"all flags, every chance 100", 15, {100, 100, 100, 100}, 1, 0, 1},
      {"no flags", 0, {100, 100, 100, 100}, 1, 0, 0},
      {"flag 1 only", 2, {100, 100, 100, 100}, 1, 0, 2},
      {"flag 0 at chance 0, flag 3 at 100", 9, {0, 100, 100, 100}, 1, 0, 4},
      {"chances 0", 15, {0, 0, 0, 0}, 1, 0, 0},
      {"set by the caller", 15, {100, 100, 100, 100}, 1, 3, 3},
      {"no terrain", 15, {100, 100, 100, 100}, 0, 0, 0},
  };
  // Flag bits 0 to 3 stand for conditions 1 to 4, tried in that order, and the first whose chance
  // succeeds wins. Flags 9 set bits 0 and 3: with chance 0 the first fails, so the result is 4.
  // Chances of only 0 and 100 keep the outcome free of luck.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    terrain.ConditionFlags = c.Flags;
    terrain.ConditionChance = c.Chances;
    // The case before left the scene at the battle, so each one starts from the field again.
    QorgSystem->Scene = scField;
    BattleSetup = TBattleSetup();
    BattleSetup.TerrainId = c.TerrainId;
    // A condition other than 0 comes from the caller and is kept, whatever the terrain says.
    BattleSetup.BattleCondition = c.Preset;
    Field->StartBattle();
    EXPECT_EQ(BattleSetup.BattleCondition, c.Condition);
  }
}

TEST_F(FieldSceneTest, GameOverOnlyWhenTheWholePartyIsDead) {
  ASSERT_GT(QorgPartyInfo->MemberCount, 0);
  Field->CheckGameOver();
  EXPECT_EQ(QorgSystem->Scene, scField);
  KillParty();
  Field->CheckGameOver();
  EXPECT_EQ(QorgSystem->Scene, scGameOver);
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "InnTune");
  EXPECT_EQ(Screen().Brightness, 0);

  while (QorgPartyInfo->MemberCount > 0) QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(0));
  QorgSystem->Scene = scField;
  // With no members, a check that everyone is dead would hold trivially, so an empty party needs
  // its own answer.
  Field->CheckGameOver();
  EXPECT_EQ(QorgSystem->Scene, scField) << "an empty party is no game over";
}

// A parallel common event that kills the party while a message is open: the game-over check
// runs the field until the window has closed, and that nested update must not enter the
// runner that is carrying out the command.
TEST_F(FieldSceneTest, AGameOverFromInsideACommandDoesNotEnterItsRunnerAgain) {
  TQorCommonEventItem& ticker = *DBCommonEvent->GetByID(1);
  ticker.Script = Script({{10460, 0, {0, 0, 1, 0, 9999, 1}}, {10210, 0, {0, 1, 1, 0}}});
  // The reset comes after the script is replaced, so that the common events start on the new
  // lines.
  QorgCommonEvent->Reset();
  TQorMessageWindow& window = *QorMessageWindow;
  window.OpenMessage();
  window.AddLine("A last word.");
  ASSERT_TRUE(window.IsVisible());
  // This one call contains all the nested updates that run until the message closes.
  Frame(*Field);
  EXPECT_EQ(QorgSystem->Scene, scGameOver);
  EXPECT_FALSE(window.IsVisible());
  // The script's second line would turn this switch on, so 0 shows that its runner did not go past
  // the kill.
  EXPECT_EQ(QorgSystem->GetSwitch(1), 0) << "the line after the kill ran inside the check";
}

TEST_F(FieldSceneTest, TheInnRecoversThePartyAndGivesTheMusicBack) {
  TQorgPlayerItem& hero = *QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(0));
  // Takes all but one point of the maximum, so the hero is badly hurt but alive when the rest
  // begins.
  hero.DeductHP(hero.GetMaxHP() - 1, false);
  QorgSystem->PlayMusic(QorgSystem->GetTitleMusic(), false);
  Frame(*Field);
  // The inn's tune ends at once in the headless mixer or loops; either way the rest ends.
  const int frames = FramesOf([&] { Field->RestAtInn(); });
  // The wait for the tune is capped, and the 200 is slack for the frames around it.
  EXPECT_LE(frames, TQorFieldScene::MaxInnFrames + 200);
  EXPECT_EQ(hero.HP, hero.GetMaxHP());
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "Town");
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(FieldSceneTest, CharactersOrderByLayerFeetPlayerAndX) {
  TQorgEventItem& a = Event(1);
  TQorgEventItem& b = Event(2);
  struct TCase {
    const char* Name;
    uint8_t LayerA;
    int32_t XA, YA;
    uint8_t LayerB;
    int32_t XB, YB;
    int Sign;
  } cases[] = {
      {"layer first", 0, 5, 9, 1, 5, 3, -1},
      {"the top bit of the layer is ignored", 0x81, 5, 3, 1, 5, 9, -1},
      {"then the feet", 1, 9, 3, 1, 2, 4, -1},
      {"then x", 1, 2, 4, 1, 9, 4, -1},
      {"equal", 1, 2, 4, 1, 2, 4, 0},
  };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  // In the second case 0x81 without its top bit is 1, the same layer as the other event, so the
  // feet decide: 3 before 9. Compared whole, 129 would put the first event last.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    a.Layer = c.LayerA, a.X = c.XA, a.Y = c.YA;
    b.Layer = c.LayerB, b.X = c.XB, b.Y = c.YB;
    EXPECT_EQ(sign(CompareCharacters(a, b)), c.Sign);
    // Swapping the two must turn the sign round, or sorting by this comparison would have no
    // consistent order.
    EXPECT_EQ(sign(CompareCharacters(b, a)), -c.Sign);
  }
  // The player comes after an event on its own row, wherever it stands across.
  a.Layer = 1, a.X = QorgParty->X + 3, a.Y = QorgParty->Y;
  // The event stands three columns to the right, so going by x would put it after the player; the
  // rule for the player has to come before x.
  EXPECT_LT(CompareCharacters(a, *QorgParty), 0);
  EXPECT_GT(CompareCharacters(*QorgParty, a), 0);
}

TEST_F(FieldSceneTest, AnEventOnLayerThreeIsNeverDrawn) {
  const auto picture = [&] {
    Field->Draw();
    // The pixels are copied, because the next Draw paints over the same board.
    return std::vector<uint16_t>(Screen().GetBits(), Screen().GetBits() + 320 * 240);
  };
  TQorgEventItem& greeter = Event(1);
  Frame(*Field);
  const std::vector<uint16_t> shown = picture();
  greeter.Layer = 3;
  const std::vector<uint16_t> layerThree = picture();
  greeter.Active = 0;
  const std::vector<uint16_t> gone = picture();
  EXPECT_EQ(layerThree, gone);
  // Guards the check above: had the event been out of view from the start, all three pictures
  // would be equal.
  EXPECT_NE(shown, gone);
}

TEST_F(FieldSceneTest, TimersMoveDownWhileAMessageIsAtTheTop) {
  QorgPartyInfo->SetTimer(0, 75);
  QorgPartyInfo->StartTimer(0, true, false);
  Frame(*Field);
  EXPECT_TRUE(MatchesGoldenBoard("FieldTimerTop.png", Screen()));
  Host->Position = 0;
  QorMessageWindow->OpenMessage();
  QorMessageWindow->AddLine("Hello.");
  // Twelve frames let the message window open before the picture is compared.
  Frames(*Field, 12);
  ASSERT_EQ(QorMessageWindow->Position, 0);
  EXPECT_TRUE(MatchesGoldenBoard("FieldTimerBelowMessage.png", Screen()));
}

TEST_F(FieldSceneTest, TheFrameOverlayOnlyForFlagOne) {
  const auto picture = [&](int32_t flag) {
    DBSystem->FrameEnabled = flag;
    DBSystem->FrameName = "Frame";
    // The system graphic is set to the values it already has, so the frame setting is all that
    // differs between the pictures.
    QorgSystem->SetSystemGraphic(QorgSystem->GetSystemGraphicName(), QorgSystem->GetWallpaperMode(),
                                 QorgSystem->GetFontChoice());
    Field->Draw();
    return std::vector<uint16_t>(Screen().GetBits(), Screen().GetBits() + 320 * 240);
  };
  Frame(*Field);
  const std::vector<uint16_t> none = picture(0);
  EXPECT_EQ(picture(2), none) << "only 1 turns the frame on";
  EXPECT_NE(picture(1), none);
}

// On a map one row high and longer than the camera reaches, with the camera at its reach and the
// screen shaken to the left, the field draws the row's tiles there, not the black of a place
// wrapped round to the map's far side.
TEST_F(FieldSceneTest, AShakenCameraAtItsReachDrawsTheTilesThere) {
  Frame(*Field);
  TQorMap& file = *CurrentMap;
  // At 256 units a tile this is 2147491840 units, past the largest int32_t, 2147483647. The last
  // whole tile the camera can reach is 8388607, and the map goes on 32 tiles beyond it, more than
  // the 20 tiles of a view.
  constexpr int32_t tiles = 8388640;
  const TTileId tile = file.LowerLayer.GetTile(QorgParty->X, QorgParty->Y);
  ASSERT_GE(tile, 0);
  file.Width = tiles;
  file.Height = 1;
  // Set before the layer is resized, so that the long row shows one and the same tile near its far
  // end.
  file.LowerLayer.DefaultTile = tile;
  file.LowerLayer.Resize(tiles, 1);
  file.UpperLayer.Resize(tiles, 1);
  const auto shownRow = [&](int32_t shake) {
    // The product is worked out in 64 bits since it does not fit in 32; the camera must then be
    // held at its reach, as checked below.
    QorgMap->SetCameraX(int64_t{tiles} * 256);
    QorgMap->SetCameraY(0);
    QorgScreen->ShakeX = shake;
    Field->Draw();
    // The row lies across the middle of the view, a map lower than the view being centred.
    const uint16_t* row = Screen().GetBits() + 120 * 320;
    // Leaves out 40 pixels at each side, more than the 16 of the shake, so the edges of the screen
    // play no part.
    return std::vector<uint16_t>(row + 40, row + 280);
  };
  const std::vector<uint16_t> still = shownRow(0);
  // A row of one colour, such as plain black, would match its shaken copy whatever was drawn.
  ASSERT_NE(still, std::vector<uint16_t>(still.size(), still[0])) << "the tiles are drawn";
  EXPECT_EQ(QorgMap->CameraX, 8388607 * 256);
  // A tile is 16 pixels wide, so this shake moves the pattern by exactly one period and the row
  // must look unchanged.
  EXPECT_EQ(shownRow(-16), still) << "shaken by one tile of the same tiles";
}
