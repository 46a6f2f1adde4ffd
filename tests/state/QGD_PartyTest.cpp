/*
 * Tests the player character and the three vehicles on a loaded map, from walking, jumps, camera
 * pans and event triggers to encounters, transfers, boarding and save chunks. A shared fixture
 * builds a small game on disk, opens it, adjusts its tables in memory and puts the player on map
 * 1. Tests then paint tiles, add events, queue keys and run field frames, or call the player's
 * methods directly, and read the result from the global state objects. Queued keys reach the game
 * in the next frame, so the order of key calls and frames matters. The later vehicle tests run on
 * the same fixture.
 */
#include "state/QGD_Party.h"

#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Player.h"
#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "graphics/GameWindows.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "media/VistrelSheet.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/FakeFieldServices.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/NoEvents.h"
#include "support/RaisesError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Tiles of the test tileset: grass (terrain 1), a wall, sea (terrain 2), a swamp that hurts
// (terrain 3); upper tiles: nothing, a counter.
constexpr int32_t Grass = 5000, Wall = 5001, Swamp = 5002, Sea = 0;
// Upper tile ids start at 10000, so these two are entries 0 and 1 of the tileset's
// UpperPassability, which SetUp fills.
constexpr int32_t Nothing = 10000, Counter = 10001;

// The fixture game's whole state, with its maps 1 and 2 replaced by 30 x 20 grass and the
// tileset and terrain above; the leader is hero 1, and the player starts on map 1 at (10, 8).
class PartyTest : public TGameStateTest {
protected:
  // The order matters. The maps must be on disk before Reopen reads the folder, the table edits
  // follow it because they change the loaded records, and the hero joins before SetPosition so
  // that entering the map finds a leader.
  void SetUp() override {
    TGameStateTest::SetUp();
    CopyGameFolder(FixtureGameFolder("basic"), Folder);
    for (int32_t id : {1, 2}) WriteMap(id, 30, 20);
    Reopen(Folder.Path());
    // A fixed seed makes the random encounter rolls and troop choices the same on every run.
    RandSeed(1);
    // Lower tile 5000 has entry 18 in these tables, so Grass, Wall and Swamp are entries 18, 19
    // and 20, and Sea, tile 0, is entry 0.
    TQorChipSetItem& tiles = *DBChipSet->GetByID(1);
    tiles.Terrain[18] = tiles.Terrain[19] = 1;
    tiles.Terrain[20] = 3;
    tiles.Terrain[0] = 2;
    tiles.LowerPassability[18] = tiles.LowerPassability[20] = 15;
    tiles.LowerPassability[19] = tiles.LowerPassability[0] = 0;
    // 31 includes the 0x10 bit that lets a vehicle pass under the upper tile. Counter is given
    // PassCounter alone, so it stops a boat even on open sea.
    tiles.UpperPassability[0] = 31;
    tiles.UpperPassability[1] = PassCounter;
    TQorGroundItem& grass = *DBGround->GetOrCreate(1);
    grass.BoatPassable = grass.ShipPassable = 0;
    TQorGroundItem& sea = *DBGround->GetOrCreate(2);
    sea.BoatPassable = sea.ShipPassable = 1;
    sea.AirshipLanding = 0;
    TQorGroundItem& swamp = *DBGround->GetOrCreate(3);
    swamp.StepDamage = 5;
    // Gives map 2 a map tree entry, which the transfer and music tests fetch by id and change.
    MapTree->GetOrCreate(2);
    Input = std::make_unique<TMultiInput>();
    // GameInput is a plain pointer to an object the fixture owns, so TearDown has to clear it.
    GameInput = Input.get();
    QorgPartyInfo->AddMember(1);
    QorgSystem->MenuAllowed = 1;
    QorgParty->SetPosition(1, 10, 8);
  }
  // The global pointer is cleared before its object is destroyed, so it is not left dangling.
  // IsTestPlay is global too, and one test switches it on, so it is put back here for the tests
  // that follow.
  void TearDown() override {
    GameInput = nullptr;
    Input.reset();
    IsTestPlay = false;
    TGameStateTest::TearDown();
  }

  // Builds a map with grass on its lower layer and saves it under the name the game looks for,
  // replacing the copied fixture map with that id.
  void WriteMap(int32_t id, int32_t w, int32_t h) {
    TQorMap map(0);
    map.Width = w;
    map.Height = h;
    map.ChipSetId = 1;
    map.LowerLayer.Resize(w, h);
    map.UpperLayer.Resize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) map.LowerLayer.SetTile(x, y, Grass);
    map.SaveToFile(Folder.Path() + "/" + MapFileName(id));
  }
  // Paints the loaded map.
  void Paint(int32_t x, int32_t y, int32_t lower, int32_t upper = Nothing) {
    // Both layers are written, so a call without an upper tile also removes a counter painted
    // there earlier.
    File().LowerLayer.SetTile(x, y, lower);
    File().UpperLayer.SetTile(x, y, upper);
  }
  // A map event on the loaded map with one page of the trigger and layer and a script that
  // does something.
  TQorgEventItem& AddEvent(int32_t id, int32_t x, int32_t y, uint8_t trigger, uint8_t layer) {
    // The event is first described in the loaded map file's data, and the last line then creates
    // the state object under the same id. In these tests trigger 0 is the decision key, 1 the
    // player's touch and 2 the event's touch; layer 0 lies below the hero and layer 1 on the
    // hero's level.
    TQorEventItem& source = *File().Events.GetOrCreate(id);
    source.X = x;
    source.Y = y;
    TQorEventPageItem& page = *source.Pages.GetOrCreate(1);
    page.Trigger = trigger;
    page.Layer = layer;
    page.Script.Add()->Code = 10110;
    page.Script.Add();
    return *Map().Events->GetOrCreate(id);
  }
  // This only queues the key. The change arrives when the next Frame pumps events, so a release
  // written right after a Frame still leaves the key down for the frame just run.
  void Key(int virtualKey, bool down) { Headless->QueueKey(virtualKey, down); }
  // One field frame: input, then every character's update with the player first.
  void Frame() {
    // Events are pumped before the input update so that keys queued by the test count in this same
    // frame.
    Headless->PumpEvents(Events);
    Headless->Advance(17);
    Input->Update();
    // The flags are cleared in a loop of their own before the player moves, so a flag set during
    // the player's update is still set when the last loop reaches that character.
    for (int i = 0; i < Map().GetCharacterCount(); ++i) Map().GetCharacter(i)->UpdatedThisFrame = 0;
    Player().Update();
    for (int i = 0; i < Map().GetCharacterCount(); ++i) Map().GetCharacter(i)->Update();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Holds the direction key for one whole step, then lets it go.
  void Step(int virtualKey) {
    // The first frame starts the step and the loop finishes it; at 32 units a frame that is 1 + 7
    // frames. If the way is blocked, StepProgress is 0 and the loop ends at once, with the release
    // still queued for the next Frame. The limit of 300 keeps a step that does not end from
    // hanging the test.
    Key(virtualKey, true);
    Frame();
    Key(virtualKey, false);
    for (int i = 0; i < 300 && Player().StepProgress > 0; ++i) Frame();
  }
  // The second frame delivers the release and gives the player one more decision, which is when a
  // requested menu opens.
  void Tap(int virtualKey) {
    Key(virtualKey, true);
    Frame();
    Key(virtualKey, false);
    Frame();
  }

  TTempFolder Folder;
  TNoEvents Events;
  TFakeFieldServices Field;
  std::unique_ptr<TMultiInput> Input;
  // Counts the log entries that begin with "battle"; searching backwards from position 0 can match
  // only at the start of the entry.
  int Battles() const {
    int n = 0;
    for (const std::string& entry : Field.Log) n += entry.rfind("battle", 0) == 0 ? 1 : 0;
    return n;
  }
  // The state objects under test.
  static TQorMap& File() { return *CurrentMap; }
  static TQorgMap& Map() { return *QorgMap; }
  static TQorgParty& Player() { return *QorgParty; }
  static TQorgShip& Boat() { return *QorgBoat; }
  static TQorgShip& Ship() { return *QorgShip; }
  static TQorgShip& Airship() { return *QorgAirship; }
  static TQorgSystem& System() { return *QorgSystem; }
  static TQorgScreen& Screen() { return *QorgScreen; }
  static TQorgPartyInfo& PartyInfo() { return *QorgPartyInfo; }
  static TQorgPlayer& Heroes() { return *QorgPlayer; }
};

TEST_F(PartyTest, EnteringAMapPlacesTheCameraAndTheLeadersSprite) {
  // The camera is the player's position in 1/256 tiles less the pan offset. With the default
  // offsets of 2304 and 1792 both coordinates are 256 here: 2560 - 2304 and 2048 - 1792.
  EXPECT_EQ(Map().CameraX, 10 * 256 - DefaultPanX);
  EXPECT_EQ(Map().CameraY, 8 * 256 - DefaultPanY);
  EXPECT_EQ(Player().SpriteName, "People");
  EXPECT_EQ(File().ID, 1);
}

TEST_F(PartyTest, OneStepTakesTheFramesOfItsSpeed) {
  for (int32_t speed = 1; speed <= 6; ++speed) {
    SCOPED_TRACE(speed);
    // Going back to the same tile gives each speed the same start. It leaves the party's step
    // count alone, which is why the count equals the speed at the end of each pass.
    Player().SetPosition(1, 10, 8);
    Player().Speed = speed;
    const int32_t units = StepUnits(speed);
    Key(VK_DOWN, true);
    Frame();
    // The release is queued before the loop, so no second step follows when this one ends.
    Key(VK_DOWN, false);
    EXPECT_EQ(Player().Y, 9);
    // Directions are 0 up, 1 right, 2 down and 3 left, for pans as well as for characters.
    EXPECT_EQ(Player().Direction, 2);
    // The frame that took the key press has already moved the first units, so counting starts at
    // 1. At speed 4 a step is 256 / 32 = 8 frames.
    int frames = 1;
    EXPECT_EQ(Player().StepProgress, 256 - units);
    while (Player().StepProgress > 0 && frames < 100) {
      Frame();
      ++frames;
      EXPECT_EQ(Player().StepProgress, std::max(0, 256 - frames * units));
    }
    EXPECT_EQ(frames, 256 / units);
    EXPECT_EQ(PartyInfo().StepCount, speed);
  }
}

TEST_F(PartyTest, AWallTurnsThePlayerWithoutAStep) {
  Paint(10, 9, Wall);
  // The key stays down for three frames, so a step that slipped through on a later decision would
  // show as well.
  Key(VK_DOWN, true);
  Frames(3);
  EXPECT_EQ(Player().Y, 8);
  EXPECT_EQ(Player().StepProgress, 0);
  EXPECT_EQ(Player().Facing, 2);
  EXPECT_EQ(PartyInfo().StepCount, 0);
}

TEST_F(PartyTest, TheCameraFollowsEachUnitOfTheStep) {
  const int32_t startX = Map().CameraX;
  Key(VK_RIGHT, true);
  for (int frame = 1; frame <= 8; ++frame) {
    Frame();
    EXPECT_EQ(Map().CameraX, startX + frame * 32) << frame;
  }
  Key(VK_RIGHT, false);
  Frame();
  EXPECT_EQ(Player().X, 11);
  EXPECT_EQ(Map().CameraX, 11 * 256 - DefaultPanX);

  // Near the map's right edge the camera stops at its clamp while the player walks on.
  Player().SetPosition(1, 25, 8);
  const int32_t clamped = Map().CameraX;
  // The map is 30 * 256 = 7680 units wide and the view 5120, which leaves 2560 as the farthest
  // camera position. Unclamped, a player at x 25 would put it at 6400 - 2304 = 4096.
  EXPECT_EQ(clamped, 30 * 256 - 5120);
  Step(VK_RIGHT);
  EXPECT_EQ(Player().X, 26);
  EXPECT_EQ(Map().CameraX, clamped);
}

TEST_F(PartyTest, TheCameraFollowsAJumpAndSnapsToWholeTilesAtItsEnd) {
  const int32_t startX = Map().CameraX;
  Player().Jump(12, 8); // 24 units a frame at speed 4; the camera follows two tiles' worth
  // Jump only sets the jump up; the first movement comes with the next frame.
  ASSERT_EQ(Player().StepProgress, 256);
  for (int frame = 1; frame <= 10; ++frame) {
    Frame();
    EXPECT_EQ(Map().CameraX, startX + frame * 48) << frame;
  }
  // Ten frames use 240 of the 256 units, so the eleventh overshoots to 264. Over two tiles that is
  // 528 camera units instead of 512, and the landing has to take back the extra 16.
  Frame();
  EXPECT_EQ(Player().StepProgress, 0);
  EXPECT_EQ(Map().CameraX, 12 * 256 - DefaultPanX) << "528 units on, snapped back to the tile";
}

TEST_F(PartyTest, AJumpFromASavedStartFarOffTheMapScrollsTheCameraToItsEdge) {
  // A save made in a jump holds its start as it stands: from far off the map in each direction,
  // 24 units a frame of the whole distance take the camera to that edge of the 30 by 20 map.
  constexpr int32_t high = std::numeric_limits<int32_t>::max();
  constexpr int32_t low = std::numeric_limits<int32_t>::min();
  struct TCase {
    const char* Direction;
    int32_t FromX, FromY, CameraX, CameraY, ExpectedX, ExpectedY;
  };
  // In each row the camera starts at the edge opposite the expected one, and the other axis has no
  // distance to cover, so it must stay at 256. The far edges are 7680 - 5120 = 2560 across and
  // 5120 - 3840 = 1280 down.
  const TCase cases[] = {
      {"left", high, 8, 2560, 256, 0, 256},
      {"right", low, 8, 0, 256, 2560, 256},
      {"up", 10, high, 256, 1280, 256, 0},
      {"down", 10, low, 256, 0, 256, 1280},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Direction);
    TQorgParty& player = Player();
    // The fields are set directly, as a load would leave them, because Jump would take the
    // player's own tile as the start.
    player.Jumping = 1;
    player.StepProgress = 256;
    player.JumpFromX = c.FromX;
    player.JumpFromY = c.FromY;
    Map().SetCameraX(c.CameraX);
    Map().SetCameraY(c.CameraY);
    Frame();
    // If the jump had ended, the camera would have snapped to the player at 256, and the check
    // would say nothing about the movement itself.
    ASSERT_GT(player.StepProgress, 0) << "still in the jump";
    EXPECT_EQ(Map().CameraX, c.ExpectedX);
    EXPECT_EQ(Map().CameraY, c.ExpectedY);
  }
}

// A pan asked for more tiles than 32 bits hold, and offsets and a speed read from a save as they
// stand: the pan goes as far as 32 bits do, and its steps and frames never wrap round.
TEST_F(PartyTest, APanBeyondThirtyTwoBitsGoesAsFarAsTheyHold) {
  constexpr int32_t high = std::numeric_limits<int32_t>::max();
  constexpr int32_t low = std::numeric_limits<int32_t>::min();
  TQorgParty& player = Player();
  // A pan to the right lowers the horizontal offset, so the target runs into the lowest 32-bit
  // value.
  player.StartPan(1, high, 1);
  EXPECT_EQ(player.PanTargetX, low);
  // The target now starts at the lowest value and has to cross the whole range. The second call
  // would wrap round if the sum were not held at the limit.
  player.StartPan(3, high, 1);
  player.StartPan(3, high, 1);
  EXPECT_EQ(player.PanTargetX, high);
  player.StartPan(2, high, 1);
  EXPECT_EQ(player.PanTargetY, low);
  player.StartPan(0, high, 1);
  player.StartPan(0, high, 1);
  EXPECT_EQ(player.PanTargetY, high);

  // Puts the targets back to the defaults, so that the distance measured below runs from the
  // lowest value to 2304. That is 2304 more than 2,147,483,648 and does not fit, so the result is
  // cut to the highest value.
  player.ResetPan(1);
  player.PanX = low;
  player.PanSpeed = 1;
  EXPECT_EQ(player.GetPanFrames(), high) << "2,147,485,952 frames at one unit a frame";

  // A step from near the lowest offset toward the lowest, and from near the highest toward
  // the highest, at a speed beyond both.
  const int32_t cameraX = Map().CameraX, cameraY = Map().CameraY;
  // The step below moves the camera by 10. It must stand farther than that from the edge at 0, or
  // the clamp would hide the movement.
  ASSERT_GT(cameraX, 10);
  ASSERT_GT(cameraY, 10);
  player.PanTargetX = low;
  player.PanX = low + 10;
  player.PanTargetY = high;
  player.PanY = high - 10;
  // The speed is larger than the 10 units left on either axis, so the step must be cut to 10. The
  // camera moves against the offset: right as PanX falls and up as PanY rises.
  player.PanSpeed = 128;
  Frame();
  EXPECT_EQ(player.PanX, low);
  EXPECT_EQ(Map().CameraX, cameraX + 10);
  EXPECT_EQ(player.PanY, high);
  EXPECT_EQ(Map().CameraY, cameraY - 10);
}

TEST_F(PartyTest, ThePanMovesTheCameraAtItsSpeedAndStopsAtTheEdge) {
  const int32_t startX = Map().CameraX;
  Player().StartPan(1, 2, 4); // right, two tiles, 32 a frame
  EXPECT_EQ(Player().PanTargetX, DefaultPanX - 512);
  // Two tiles are 512 units, and speed 4 moves 32 a frame, so 16 frames are needed.
  EXPECT_EQ(Player().GetPanFrames(), 16);
  for (int frame = 1; frame <= 16; ++frame) {
    Frame();
    EXPECT_EQ(Player().PanX, DefaultPanX - frame * 32);
    EXPECT_EQ(Map().CameraX, startX + frame * 32);
  }
  // One frame past the end shows that the pan stops on its target.
  Frame();
  EXPECT_EQ(Map().CameraX, startX + 512);
  EXPECT_EQ(Player().GetPanFrames(), 0);

  // Upward the camera stands at 256: four frames of 64 reach the edge.
  Player().StartPan(0, 3, 5);
  // Three tiles at 64 units are 768 / 64 = 12 frames. The count ignores the map edge, which stops
  // the camera after 256 / 64 = 4.
  EXPECT_EQ(Player().GetPanFrames(), 12);
  Frames(4);
  EXPECT_EQ(Map().CameraY, 0);
  // The offset grows only by what the camera really moved. If it ran on to 768, panning back would
  // begin with frames in which nothing moves.
  EXPECT_EQ(Player().PanY, DefaultPanY + 256);
  Frame();
  EXPECT_EQ(Player().PanY, DefaultPanY + 256) << "the camera at the edge keeps the offset";

  // This aims both axes at the defaults again at 128 units a frame. The way back is 512 and 256
  // units, so four frames are enough and the other four must change nothing.
  Player().ResetPan(6);
  EXPECT_EQ(Player().PanSpeed, 128);
  Frames(8);
  EXPECT_EQ(Player().PanX, DefaultPanX);
  EXPECT_EQ(Map().CameraX, startX);
}

TEST_F(PartyTest, ASavedPanSurvivesTheMapSetUpOfLoading) {
  // This call moves the offset and its target together, while the next line changes the target
  // alone. After loading, X must therefore show 1024 twice and Y two different values.
  Player().SetPanOffsetX(1024);
  Player().PanTargetY = 3000;
  TMemoryStream saved;
  Player().SaveToStream(saved);
  // The player is reset between saving and loading, so the values checked below can come only from
  // the stream.
  Player().Clear();
  TQorgParty& loaded = Player();
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  EXPECT_EQ(loaded.PanX, 1024);
  EXPECT_EQ(loaded.PanTargetX, 1024);
  EXPECT_EQ(loaded.PanY, DefaultPanY);
  EXPECT_EQ(loaded.PanTargetY, 3000);
  EXPECT_EQ(loaded.MapId, 1);
}

TEST_F(PartyTest, TheDecisionKeyStartsTheEventAheadAcrossCounters) {
  TQorgEventItem& clerk = AddEvent(1, 10, 4, 0, 1);
  // The player at y 8 looks up over counters at 7, 6 and 5 to the clerk at 4, the farthest tile
  // the decision key reaches.
  for (int32_t y : {7, 6, 5}) Paint(10, y, Grass, Counter);
  Player().Direction = Player().Facing = 0;
  Key(VK_RETURN, true);
  Frame();
  EXPECT_TRUE(clerk.Starting) << "three counters between";
  EXPECT_TRUE(clerk.StartedByKey);

  // No interpreter runs the script here, so the test resets the event by hand. The key is also
  // released for one frame, so that the next press counts as a new one.
  clerk.Starting = 0;
  clerk.Paused = 0;
  Key(VK_RETURN, false);
  Frame();
  clerk.SetPosition(1, 10, 3);
  Paint(10, 4, Grass, Counter);
  Key(VK_RETURN, true);
  Frame();
  EXPECT_FALSE(clerk.Starting) << "four counters are too many";

  // A touch trigger never looks past the first tile, counter or not.
  TQorgEventItem& bell = AddEvent(2, 10, 6, 1, 1);
  EXPECT_FALSE(Player().TriggerEventsAhead(1, false));
  EXPECT_FALSE(bell.Starting);
  bell.SetPosition(1, 10, 7);
  EXPECT_TRUE(Player().TriggerEventsAhead(1, false));
}

TEST_F(PartyTest, PanDirectionsAndSpeeds) {
  struct TCase {
    int32_t Direction, TargetX, TargetY;
  } directions[] = {
      {0, DefaultPanX, DefaultPanY + 768},
      {1, DefaultPanX - 768, DefaultPanY},
      {2, DefaultPanX, DefaultPanY - 768},
      {3, DefaultPanX + 768, DefaultPanY},
  };
  // Offsets and targets go back to the defaults on each pass, so every direction is measured from
  // the same place. Three tiles are 768 units.
  for (const TCase& c : directions) {
    Player().ResetPan(3);
    Player().SetPanOffsetX(DefaultPanX);
    Player().SetPanOffsetY(DefaultPanY);
    Player().StartPan(c.Direction, 3, 3);
    EXPECT_EQ(Player().PanTargetX, c.TargetX) << c.Direction;
    EXPECT_EQ(Player().PanTargetY, c.TargetY) << c.Direction;
  }
  const int32_t speeds[] = {4, 8, 16, 32, 64, 128};
  for (int32_t speed = 1; speed <= 6; ++speed) {
    Player().ResetPan(speed);
    EXPECT_EQ(Player().PanSpeed, speeds[speed - 1]);
  }
  // The frames still needed round up, by the farther axis.
  Player().SetPanOffsetX(DefaultPanX);
  Player().SetPanOffsetY(DefaultPanY);
  // The distances 100 and 33 at 32 units a frame need 3.1 and 1.03 frames, rounded up to 4 and 2.
  // The larger count holds, since the pan ends when both axes arrive.
  Player().PanTargetX = DefaultPanX - 100;
  Player().PanTargetY = DefaultPanY + 33;
  Player().PanSpeed = 32;
  EXPECT_EQ(Player().GetPanFrames(), 4);
}

TEST_F(PartyTest, TouchTriggersStartOnTheirFrames) {
  // Bumping into a hero-level event ahead starts it on the frame of the bump, every frame.
  TQorgEventItem& guard = AddEvent(1, 11, 8, 1, 1);
  Key(VK_RIGHT, true);
  Frame();
  EXPECT_EQ(Player().X, 10);
  EXPECT_TRUE(guard.Starting);
  EXPECT_FALSE(guard.StartedByKey);
  // While it waits for the interpreter the player stands; once its script has run, the next
  // frame of the held key starts it again.
  Frame();
  EXPECT_EQ(Player().X, 10);
  // Stands in for the interpreter finishing the script; until these flags are cleared the player
  // does not act again.
  guard.Starting = guard.Paused = 0;
  Frame();
  EXPECT_TRUE(guard.Starting);
  EXPECT_EQ(Player().X, 10);
  Key(VK_RIGHT, false);
  guard.Starting = guard.Paused = 0;

  // Stepping onto a below-hero event starts it on the frame the step ends.
  TQorgEventItem& trap = AddEvent(2, 10, 9, 1, 0);
  Key(VK_DOWN, true);
  Frame();
  Key(VK_DOWN, false);
  // Each pass checks before it runs its frame. The last check therefore comes after seven frames,
  // and the trap must start in the eighth, the one that ends the step.
  for (int frame = 2; frame <= 8; ++frame) {
    EXPECT_FALSE(trap.Starting) << frame;
    Frame();
  }
  EXPECT_EQ(Player().StepProgress, 0);
  EXPECT_TRUE(trap.Starting);
  trap.Starting = 0;

  // An event-touch event on the player's own tile starts at the next decision.
  TQorgEventItem& tile = AddEvent(3, 10, 9, 2, 2);
  Frame();
  EXPECT_TRUE(tile.Starting);
}

TEST_F(PartyTest, TwoEventsOnTheTileBothStartAndAPendingEncounterIsDropped) {
  TQorgEventItem& a = AddEvent(1, 10, 8, 0, 0);
  TQorgEventItem& b = AddEvent(2, 10, 8, 0, 2);
  Player().EncounterPending = 1;
  // The search does not stop at the first match: one event lies below the hero, the other on layer
  // 2, and both must start. A starting event also cancels the encounter that was waiting.
  EXPECT_TRUE(Player().TriggerEventsHere(0, true));
  EXPECT_TRUE(a.Starting && b.Starting);
  EXPECT_FALSE(Player().EncounterPending);
}

TEST_F(PartyTest, NoEncounterWithZeroStepsNorWhileCtrlWalksThrough) {
  MapTree->GetByID(1)->EncounterSteps = 0;
  // The map has an encounter and its troop exists, so the step setting of 0 is the one reason why
  // no battle comes.
  MapTree->GetByID(1)->Encounters.GetOrCreate(1)->Troop = 1;
  DBMonGroup->GetOrCreate(1);
  for (int i = 0; i < 40; ++i) Step(i % 2 ? VK_LEFT : VK_RIGHT);
  EXPECT_EQ(Player().EncounterCounter, 0);
  EXPECT_FALSE(Player().EncounterPending);

  // With this setting plain steps would soon bring a battle, so the counter staying at 0 is due to
  // the Ctrl key.
  MapTree->GetByID(1)->EncounterSteps = 1;
  IsTestPlay = true;
  Key(VK_CONTROL, true);
  Paint(11, 8, Wall);
  Step(VK_RIGHT);
  EXPECT_EQ(Player().X, 11) << "Ctrl walks through walls in test play";
  EXPECT_EQ(Player().EncounterCounter, 0);
  EXPECT_EQ(Battles(), 0);
}

TEST_F(PartyTest, AnEncounterStartsTheBattleAtTheNextDecision) {
  MapTree->GetByID(1)->EncounterSteps = 1;
  MapTree->GetByID(1)->Encounters.GetOrCreate(1)->Troop = 4;
  DBMonGroup->GetOrCreate(4);
  DBGround->GetByID(1)->BattleBackground = "Meadow";
  int steps = 0;
  // Whether a step brings an encounter is random, so the player walks to and fro between two grass
  // tiles until one is pending, with 100 steps as the limit.
  while (!Player().EncounterPending && steps < 100) {
    Step(steps % 2 ? VK_LEFT : VK_RIGHT);
    ++steps;
  }
  ASSERT_TRUE(Player().EncounterPending);
  EXPECT_EQ(Player().EncounterCounter, 0);
  EXPECT_EQ(Battles(), 0);
  // The step that rolled the encounter only marked it. The player's next decision starts the
  // battle, and it must do so once.
  Frame();
  EXPECT_EQ(Battles(), 1);
  EXPECT_FALSE(Player().EncounterPending);
  EXPECT_EQ(BattleSetup.TroopId, 4);
  EXPECT_EQ(BattleSetup.BackdropName, "Meadow");
  EXPECT_EQ(BattleSetup.TerrainId, 1);
  EXPECT_TRUE(BattleSetup.CanEscape);
  EXPECT_FALSE(BattleSetup.CanLose);

  // A system battle background wins, with terrain 0.
  System().BattleBackground = "Arena";
  Player().StartEncounterBattle();
  EXPECT_EQ(BattleSetup.BackdropName, "Arena");
  EXPECT_EQ(BattleSetup.TerrainId, 0);
}

TEST_F(PartyTest, TroopsComeFromTheMapAndTheAreaThePlayerStandsIn) {
  MapTree->GetByID(1)->Encounters.GetOrCreate(1)->Troop = 1;
  TQorMapTreeItem& area = *MapTree->GetOrCreate(3);
  area.NodeKind = TQorMapTreeItem::KindArea;
  area.Parent = 1;
  // The area begins at x 12, so the player at (10, 8) is outside it and (12, 5), on its left edge,
  // is inside. The byte array holds the numbers as 32-bit integers, hence the copying.
  const int32_t rect[4] = {12, 0, 20, 20};
  for (int i = 0; i < 4; ++i) std::memcpy(area.AreaRect.data() + 4 * i, &rect[i], 4);
  area.Encounters.GetOrCreate(1)->Troop = 2;
  DBMonGroup->GetOrCreate(1);
  DBMonGroup->GetOrCreate(2)->Terrains.SetCount(1, 0); // never on grass
  DBMonGroup->GetOrCreate(3);
  // The choice is random, so it is repeated; from outside the area troop 1 must come each time.
  for (int i = 0; i < 20; ++i) {
    Player().StartEncounterBattle();
    EXPECT_EQ(BattleSetup.TroopId, 1);
  }
  // Inside the area the map's troop 1 stays a candidate beside troop 3, so the test asks only that
  // 3 turns up within 40 draws.
  area.Encounters.GetOrCreate(2)->Troop = 3;
  Player().SetPosition(1, 12, 5);
  bool sawThree = false;
  for (int i = 0; i < 40; ++i) {
    Player().StartEncounterBattle();
    sawThree = sawThree || BattleSetup.TroopId == 3;
  }
  EXPECT_TRUE(sawThree);
}

TEST_F(PartyTest, TerrainDamageNeverKillsAndPlaysTheStepSoundOnDamage) {
  TQorgPlayerItem& hero = *Heroes().GetByID(1);
  hero.HP = 6;
  Paint(11, 8, Swamp);
  Paint(12, 8, Swamp);
  Paint(13, 8, Swamp);
  Step(VK_RIGHT);
  // The swamp takes 5 of the 6 points. The next step would take 5 from 1, but the loss stops at 1.
  EXPECT_EQ(hero.HP, 1);
  // Step returns as soon as the step ends, so the flash is read before later frames can fade it.
  EXPECT_EQ(Screen().FlashRed, 31);
  EXPECT_EQ(Screen().FlashFrames, 6);
  Step(VK_RIGHT);
  EXPECT_EQ(hero.HP, 1);
  hero.HP = 0;
  // Negative damage heals, but a hero at 0 HP must be passed over.
  DBGround->GetByID(3)->StepDamage = -3;
  Step(VK_RIGHT);
  EXPECT_EQ(hero.HP, 0) << "healing terrain does not revive";
}

TEST_F(PartyTest, TheCancelKeyOpensTheMenuAtTheNextDecision) {
  Key(VK_ESCAPE, true);
  Frame();
  // The key press only records the request; the scene changes when the player next decides, one
  // frame later.
  EXPECT_TRUE(Player().MenuRequested);
  EXPECT_EQ(System().Scene, scField);
  Key(VK_ESCAPE, false);
  Frame();
  EXPECT_EQ(System().Scene, scMenu);
  EXPECT_FALSE(Player().MenuRequested);

  System().Scene = scField;
  System().MenuAllowed = 0;
  Tap(VK_ESCAPE);
  EXPECT_EQ(System().Scene, scField);
}

TEST_F(PartyTest, TheMusicOfAMapIsFoundUpThroughItsParents) {
  struct TCase {
    const char* Name;
    uint8_t Parent, Own;
    bool Aboard;
    const char* Playing;
    const char* BeforeBoarding;
  } cases[] = {
      {"every entry inherits", 0, 0, false, "Town", ""},
      {"the parent's music", 2, 0, false, "Hills", ""},
      {"its own setting keeps the music", 2, 1, false, "Town", ""},
      {"aboard it waits for the landing", 2, 0, true, "Town", "Hills"},
  };
  // Map 2 becomes the child of map 1. The cases set the music mode of each: 0 takes the parent's,
  // 1 keeps what is playing and 2 names a tune.
  MapTree->GetByID(2)->Parent = 1;
  MapTree->GetByID(1)->Music.FileName = "Hills";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The return to map 1 comes before the modes and the music are set, so this transfer cannot
    // disturb what the case prepares.
    Player().SetPosition(1, 10, 8);
    Player().Aboard = c.Aboard;
    Player().VehicleKind = c.Aboard ? vhBoat : vhNone;
    System().Music[msCurrent].FileName = "Town";
    System().Music[msBeforeBoarding].FileName.clear();
    MapTree->GetByID(1)->MusicMode = c.Parent;
    MapTree->GetByID(2)->MusicMode = c.Own;
    Player().SetPosition(2, 5, 5);
    EXPECT_EQ(System().Music[msCurrent].FileName, c.Playing);
    EXPECT_EQ(System().Music[msBeforeBoarding].FileName, c.BeforeBoarding);
    if (c.Aboard) {
      EXPECT_EQ(Boat().MapId, 2) << "the transfer takes the vehicle along";
    }
  }
}

TEST_F(PartyTest, ATransferToAnotherMapTakesTheMapTreesSettings) {
  TQorMapTreeItem& second = *MapTree->GetByID(2);
  second.Parent = 1;
  MapTree->GetByID(1)->SavePermission = 2;
  MapTree->GetByID(1)->BattleBackgroundMode = 2;
  MapTree->GetByID(1)->BattleBackground = "Hills";
  // Set to the opposite of what map 1 orders, so the transfer has to change it. TeleportAllowed
  // starts at 0 because no map has a setting for it and it must stay that way.
  System().SaveAllowed = 1;
  System().TeleportAllowed = 0;
  Player().EncounterCounter = 50;
  Player().SetPosition(2, 3, 4);
  EXPECT_EQ(File().ID, 2);
  EXPECT_EQ(Player().EncounterCounter, 0);
  EXPECT_FALSE(System().SaveAllowed) << "inherited from the parent";
  EXPECT_FALSE(System().TeleportAllowed) << "no entry has a setting: unchanged";
  EXPECT_EQ(System().BattleBackground, "Hills");

  // The same map: events stay, only the camera moves.
  TQorgEventItem& e = AddEvent(1, 1, 1, 0, 1);
  // The event's source says x 1. If the second SetPosition built the events anew, it would go back
  // there, so the 7 shows that they were kept.
  e.X = 7;
  Player().SetPosition(2, 20, 15);
  EXPECT_EQ(Map().Events->GetCount(), 1);
  EXPECT_EQ(e.X, 7);
  // At x 20 the camera would stand at 5120 - 2304 = 2816, beyond the right edge, so it is clamped
  // to 2560.
  EXPECT_EQ(Map().CameraX, 30 * 256 - 5120);
}

TEST_F(PartyTest, BoardingSteeringAndLeavingTheBoatAndTheShip) {
  for (int32_t kind : {vhBoat, vhShip}) {
    SCOPED_TRACE(kind);
    for (int32_t x = 0; x < 30; ++x)
      for (int32_t y = 0; y < 20; ++y) Paint(x, y, x > 10 && x < 20 ? Sea : Grass);
    // Both vehicles are first sent to map 2, so the one left there by the previous pass or the
    // fixture cannot stand in the way.
    Boat().SetPosition(2, 0, 0);
    Ship().SetPosition(2, 0, 0);
    TQorgShip& vehicle = *VehicleOfKind(kind);
    vehicle.SetPosition(1, 11, 8);
    Player().SetPosition(1, 10, 8);
    System().Music[msCurrent].FileName = "Town";
    TQorMusic sea;
    sea.FileName = kind == vhBoat ? "Sea" : "Ocean";
    if (kind == vhBoat)
      System().SetBoatMusic(sea);
    else
      System().SetShipMusic(sea);
    Player().Direction = Player().Facing = 1;
    Key(VK_RETURN, true);
    Frame();
    Key(VK_RETURN, false);
    EXPECT_EQ(Player().VehicleKind, kind);
    EXPECT_TRUE(Player().Boarding);
    // The player's position changes when the step aboard begins, while Boarding stays set until
    // the step ends. The music changes at the start too, and the old tune is kept for the landing.
    EXPECT_EQ(Player().X, 11);
    EXPECT_EQ(System().Music[msBeforeBoarding].FileName, "Town");
    EXPECT_EQ(System().Music[msCurrent].FileName, sea.FileName);
    Frames(8);
    EXPECT_FALSE(Player().Boarding);
    EXPECT_TRUE(Player().Aboard);
    EXPECT_EQ(Player().Facing, 3);
    EXPECT_EQ(Player().Speed, vehicle.Speed);

    // On the sea the vehicle goes where the player steers and follows every frame.
    Step(VK_RIGHT);
    EXPECT_EQ(Player().X, 12);
    EXPECT_EQ(vehicle.X, 12);
    Key(VK_DOWN, true);
    Frame();
    // The vehicle copies the player within the same frame; if it lagged by one, the two would
    // drift apart on the screen during a step.
    EXPECT_EQ(vehicle.StepProgress, Player().StepProgress);
    EXPECT_EQ(vehicle.Facing, 2);
    Key(VK_DOWN, false);
    Frames(8);
    EXPECT_EQ(vehicle.Y, 9);
    // A sea tile whose upper tile is not "above" stops it, and so does the shore.
    Paint(13, 9, Sea, Counter);
    Step(VK_RIGHT);
    EXPECT_EQ(Player().X, 12);
    // Aboard, setting the player's position moves the vehicle too, here to the westernmost sea
    // column beside the grass.
    Player().SetPosition(1, 11, 9);
    Key(VK_LEFT, true);
    Frames(3);
    Key(VK_LEFT, false);
    EXPECT_EQ(Player().X, 11) << "no step onto grass aboard";

    // The decision key lands the player on the grass; the vehicle stays, facing left.
    Player().Direction = Player().Facing = 3;
    Key(VK_RETURN, true);
    Frame();
    Key(VK_RETURN, false);
    EXPECT_FALSE(Player().Aboard);
    EXPECT_TRUE(Player().Leaving);
    // The player counts as off the vehicle from the first frame of the step ashore, with walking
    // speed and the old music back, while Leaving marks the step itself.
    EXPECT_EQ(Player().VehicleKind, vhNone);
    EXPECT_EQ(Player().Speed, 4);
    EXPECT_EQ(System().Music[msCurrent].FileName, "Town");
    Frames(8);
    EXPECT_FALSE(Player().Leaving);
    EXPECT_EQ(Player().X, 10);
    EXPECT_EQ(vehicle.X, 11);
    EXPECT_EQ(vehicle.Facing, 3);
  }
}

TEST_F(PartyTest, LeavingIsRefusedOntoBlockedLandOrAnEvent) {
  Paint(11, 8, Sea);
  Paint(12, 8, Sea);
  Boat().SetPosition(1, 11, 8);
  Player().Direction = Player().Facing = 1;
  ASSERT_TRUE(Player().BoardOrLeaveVehicle());
  Frames(8);
  Paint(12, 8, Wall);
  // Boarding turned the player left, so the direction is set again to make (12, 8) the tile ahead.
  Player().Direction = 1;
  EXPECT_FALSE(Player().BoardOrLeaveVehicle()) << "a wall ahead";
  Paint(12, 8, Grass);
  AddEvent(1, 12, 8, 0, 1);
  EXPECT_FALSE(Player().BoardOrLeaveVehicle()) << "an event on the hero's level ahead";
  EXPECT_TRUE(Player().Aboard);
}

TEST_F(PartyTest, TheShipWinsWhenBothStandAheadAndIsStoppedByEvents) {
  for (int32_t x = 11; x < 14; ++x) Paint(x, 8, Sea);
  Boat().SetPosition(1, 11, 8);
  Ship().SetPosition(1, 11, 8);
  Player().Direction = Player().Facing = 1;
  EXPECT_TRUE(Player().BoardOrLeaveVehicle());
  EXPECT_EQ(Player().VehicleKind, vhShip);
  Frames(8);
  // The ship is on the sea with open water ahead, so only this event can stop it.
  AddEvent(1, 12, 8, 0, 1);
  Step(VK_RIGHT);
  EXPECT_EQ(Player().X, 11) << "an event of the ship's layer blocks it";
}

TEST_F(PartyTest, TheAirshipRisesAndLandsInThirtyTwoFrames) {
  Airship().SetPosition(1, 10, 8);
  // The airship is boarded from its own tile, so there is no step and the player is aboard at
  // once.
  EXPECT_TRUE(Player().BoardOrLeaveVehicle());
  EXPECT_TRUE(Player().Aboard);
  EXPECT_TRUE(Player().Flying && Airship().Flying);
  EXPECT_EQ(Airship().RiseCounter, 256);
  EXPECT_EQ(Player().Speed, 5);
  Key(VK_RIGHT, true);
  for (int frame = 1; frame <= 32; ++frame) {
    Frame();
    // The counter falls by 8 a frame from 256 and reaches 0 after 32. The right key is held all
    // the while, and the player may not move until then.
    EXPECT_EQ(Airship().RiseCounter, 256 - 8 * frame);
    EXPECT_EQ(Player().X, 10) << "no step while rising";
  }
  // It flies over walls and stops nowhere.
  Paint(11, 8, Wall);
  Frame();
  EXPECT_EQ(Player().X, 11);
  Key(VK_RIGHT, false);
  // The airship's speed is 5, which takes 4 frames a tile.
  Frames(4);
  EXPECT_EQ(Airship().X, 11);

  // Over a wall tile no landing: after 32 frames it rises again.
  EXPECT_TRUE(Player().BoardOrLeaveVehicle());
  EXPECT_FALSE(Player().BoardOrLeaveVehicle()) << "refused while landing";
  Frames(31);
  // Landing also counts down from 256 by 8, so 31 frames leave 8. The tile below is judged when
  // the count runs out, and over the wall the airship starts to rise again.
  EXPECT_EQ(Airship().LandCounter, 8);
  Frame();
  EXPECT_TRUE(Player().Aboard);
  EXPECT_EQ(Airship().RiseCounter, 256);
  Frames(32);

  // Over grass it lands.
  Step(VK_RIGHT);
  EXPECT_TRUE(Player().BoardOrLeaveVehicle());
  Frames(32);
  EXPECT_FALSE(Player().Aboard);
  EXPECT_FALSE(Player().Flying || Airship().Flying);
  EXPECT_EQ(Player().Facing, 2);
  EXPECT_EQ(Player().Speed, 4);
  EXPECT_EQ(Airship().Pattern, 1);
}

TEST_F(PartyTest, TheAirshipCannotLandOnEventsVehiclesOrForbiddingTerrain) {
  Airship().SetPosition(1, 10, 8);
  Player().BoardOrLeaveVehicle();
  Frames(32);
  EXPECT_TRUE(Player().CanLandAirship());
  // A layer that would let the hero walk past still blocks the landing.
  AddEvent(1, 10, 8, 0, 2);
  EXPECT_FALSE(Player().CanLandAirship());
  Map().Events->Clear();
  Boat().SetPosition(1, 10, 8);
  EXPECT_FALSE(Player().CanLandAirship());
  // The coordinates are unchanged and only the map differs, so the check must compare the map as
  // well.
  Boat().SetPosition(2, 10, 8);
  EXPECT_TRUE(Player().CanLandAirship()) << "a boat on another map";
  Paint(10, 8, Sea);
  EXPECT_FALSE(Player().CanLandAirship());
}

TEST_F(PartyTest, AForcedLeaveEndsAnyVehicleAtOnce) {
  Airship().SetPosition(1, 10, 8);
  System().Music[msCurrent].FileName = "Town";
  Player().BoardOrLeaveVehicle();
  Frames(40);
  Player().BoardOrLeaveVehicle();
  // Three frames into the landing its counter still stands at 256 - 24 = 232. The forced leave
  // must not wait for the rest, and it clears the counter as well.
  Frames(3);
  Player().LeaveVehicle();
  EXPECT_FALSE(Player().Aboard);
  EXPECT_EQ(Player().VehicleKind, vhNone);
  EXPECT_EQ(Airship().LandCounter, 0);
  EXPECT_FALSE(Player().Flying || Airship().Flying);
  EXPECT_EQ(System().Music[msCurrent].FileName, "Town");
}

TEST_F(PartyTest, SaveChunksOfThePlayerCharacter) {
  TQorgParty fresh;
  fresh.X = 3;
  fresh.Aboard = 1;
  fresh.VehicleKind = vhShip;
  fresh.PanX = 2048;
  fresh.EncounterCounter = 300;
  // The edit counters of the loaded map and of the database are saved with the player; 5 and 7 are
  // the last two values in the expected bytes.
  File().EditCounter = 5;
  DBSystem->EditCounter = 7;
  // Each chunk is an id, a length and the value, and a 00 ends the record. Numbers hold seven bits
  // a byte with the high bit meaning that more follows, so 300 = 2 * 128 + 44 is 82 2c and 2048 =
  // 16 * 128 is 90 00.
  TMemoryStream s;
  fresh.SaveToStream(s);
  // MapId, X, Y, Direction, Facing, Layer, AnimType, Speed, the forced route (no commands),
  // then the player's own: aboard, vehicle kind, pan x, encounter counter, the edit counters.
  EXPECT_EQ(Hex(s.Bytes()), "02 01 00 03 01 03 04 01 00 05 01 02 06 01 02 0b 01 01 0d 01 00 "
                            "0f 01 04 10 03 0c 00 00 66 01 01 67 01 02 70 02 90 00 7c 02 82 2c "
                            "81 03 01 05 81 04 01 07 00");
}

} // namespace

namespace {

// Adds nothing to the fixture; it gives the vehicle tests a suite name of their own.
class ShipTest : public PartyTest {};

TEST_F(ShipTest, AResetPutsEachVehicleOnItsStartPositionFacingLeft) {
  MapTree->StartPosition.Positions[vhBoat] = {2, 5, 6};
  MapTree->StartPosition.Positions[vhAirship] = {1, 7, 3};
  // These values differ from the start state, so Clear has to overwrite them to pass.
  Boat().Direction = Boat().Facing = 0;
  Boat().RiseCounter = 9;
  Boat().Clear();
  Airship().Clear();
  EXPECT_EQ(Boat().MapId, 2);
  EXPECT_EQ(Boat().X, 5);
  EXPECT_EQ(Boat().Y, 6);
  EXPECT_EQ(Boat().Direction, 3);
  EXPECT_EQ(Boat().Facing, 3);
  EXPECT_EQ(Boat().RiseCounter, 0);
  EXPECT_EQ(Boat().Speed, 4);
  EXPECT_EQ(Airship().Speed, 5);
  EXPECT_EQ(Airship().X, 7);
}

TEST_F(ShipTest, ASpriteEqualToTheDatabasesIsNoOverride) {
  DBSystem->BoatName = "Objects";
  DBSystem->BoatIndex = 2;
  struct TCase {
    const char* File;
    int32_t Index;
    const char* Override;
    int32_t ShownIndex;
  } cases[] = {
      {"People", 1, "People", 1},
      {"Objects", 2, "", 2},
      {"Objects", 3, "Objects", 3},
      {"objects", 2, "objects", 2}, // compared exactly
  };
  // The cases share one boat and run in order: the second must remove the override the first one
  // left, and the third sets one because the index differs though the file is the same.
  for (const TCase& c : cases) {
    Boat().SetSprite(c.File, c.Index);
    EXPECT_EQ(Boat().SpriteOverride, c.Override) << c.File << c.Index;
    Boat().RefreshSprite();
    EXPECT_EQ(Boat().SpriteName, c.File);
    EXPECT_EQ(Boat().SpriteIndex, c.ShownIndex);
  }
}

TEST_F(ShipTest, AnEmptySpriteNameIsNotLookedUp) {
  // With no name the sprite stays empty and no file is opened. The last check shows the contrast,
  // where a name without a file raises.
  DBPlayer->GetByID(1)->SpriteName.clear();
  EXPECT_NO_THROW(Player().RefreshSprite());
  EXPECT_EQ(Player().SpriteName, "");
  DBSystem->ShipName.clear();
  Ship().SpriteOverride.clear();
  EXPECT_NO_THROW(Ship().RefreshSprite());
  EXPECT_EQ(Ship().SpriteName, "");
  // A name that is set is looked up in the map's character sets.
  DBSystem->ShipName = "Ghost";
  EXPECT_TRUE(
      RaisesError<EFOpenError>([&] { Ship().RefreshSprite(); }, "Cannot open file \"Ghost\"."));
}

TEST_F(ShipTest, SaveChunksOfAVehicle) {
  // Without a name, Clear has no sprite file to look up, and the start position of zeros gives the
  // zero map and coordinates in the bytes below.
  DBSystem->AirshipName.clear();
  MapTree->StartPosition.Positions[vhAirship] = {0, 0, 0};
  Airship().Clear();
  Airship().RiseCounter = 16;
  Airship().LandCounter = 8;
  Airship().SpriteOverride = "Sky";
  Airship().SpriteIndexOverride = 2;
  // In the expected bytes the counters 16 and 8 appear as 10 and 08, and the override name as its
  // length 3 followed by the letters of Sky.
  TMemoryStream s;
  Airship().SaveToStream(s);
  // The character's chunks (facing left, speed 5), then kind, counters and the override.
  EXPECT_EQ(Hex(s.Bytes()), "02 01 00 03 01 00 04 01 00 05 01 03 06 01 03 0b 01 01 0d 01 00 "
                            "0f 01 05 10 03 0c 00 00 65 01 03 6a 01 10 6b 01 08 6f 03 53 6b 79 "
                            "70 01 02 00");
}

TEST_F(ShipTest, TheAirshipPassesOverWhatStopsTheBoat) {
  for (int32_t x = 10; x < 14; ++x) Paint(x, 8, Sea);
  Boat().SetPosition(1, 10, 8);
  Ship().SetPosition(1, 11, 8);
  // A below-hero tile event whose tile is not "above" closes the sea to the boat.
  TQorgEventItem& rock = AddEvent(1, 12, 8, 0, 0);
  rock.SpriteName.clear();
  rock.SpriteIndex = 1; // the counter tile: no 0x10
  Boat().Through = 0;
  EXPECT_FALSE(Boat().CanMove(10, 8, 11, 8)) << "the ship stands there";
  EXPECT_FALSE(Boat().CanMove(11, 8, 12, 8)) << "the rock's tile";
  EXPECT_TRUE(Boat().CanMove(12, 8, 13, 8));
  EXPECT_TRUE(Airship().CanMove(10, 8, 11, 8));
  EXPECT_TRUE(Airship().CanMove(11, 8, 12, 8));
  // Flying lifts the limits of terrain, events and vehicles, but x 30 is outside a map 30 tiles
  // wide.
  EXPECT_FALSE(Airship().CanMove(29, 8, 30, 8)) << "the map's edge";
}

TEST_F(ShipTest, AVehicleOnAnotherMapIsNeitherShownNorMet) {
  Boat().SetPosition(2, 11, 8);
  Ship().SetPosition(1, 12, 8);
  const int events = Map().Events->GetCount();
  ASSERT_EQ(Map().GetCharacterCount(), events + 2);
  EXPECT_EQ(Map().GetCharacter(events + 1), &Ship());
  EXPECT_FALSE(Boat().IsOnScreen());
  EXPECT_TRUE(Ship().IsOnScreen());
  // The boat has the coordinates of the tile ahead but belongs to map 2, so the step must succeed.
  // The next one meets the ship at x 12.
  Step(VK_RIGHT);
  EXPECT_EQ(Player().X, 11) << "the boat elsewhere is no obstacle";
  Step(VK_RIGHT);
  EXPECT_EQ(Player().X, 11) << "the ship here is";
}

TEST_F(ShipTest, VehiclesAnimateWhileStandingAndTheLandedAirshipDoesNot) {
  Boat().SetPosition(1, 3, 3);
  Airship().SetPosition(1, 5, 5);
  // Setting the pattern and its counter fixes the phase, so the pattern changes exactly on frames
  // 16 and 32.
  Boat().Pattern = 0;
  Boat().WaitCounter = 1;
  for (int frame = 1; frame <= 32; ++frame) {
    Frame();
    EXPECT_EQ(Boat().Pattern, frame / 16) << frame;
    EXPECT_EQ(Airship().Pattern, 1);
  }
}

TEST_F(ShipTest, TheFlyingAirshipRisesAboveItsShadow) {
  TVistrelBoard& board = *GameDisplay->Board(); // the system graphic's shadow draws here too
  DBSystem->AirshipName = "People";
  DBSystem->AirshipIndex = 0;
  Airship().SetPosition(1, 10, 8);
  Airship().RefreshSprite();
  // The screen position is taken while the airship is grounded; it later marks where the shadow
  // must be.
  const int x = Airship().GetScreenX(), foot = Airship().GetScreenY();
  const uint16_t white = 0xFFFF;
  const auto drawnIn = [&](int row, int left, int right) {
    for (int column = left; column < right; ++column)
      if (board.GetScanLine(row)[column] != white) return true;
    return false;
  };
  // Clears the board, draws the airship alone and returns the first row with a pixel that is not
  // white near its middle, or -1 if nothing was drawn. Comparing these rows gives the flying
  // height.
  const auto topRow = [&] {
    board.FillRect({0, 0, 320, 240}, 0xFFFFFF);
    Airship().Draw();
    for (int row = 0; row < 240; ++row)
      if (drawnIn(row, x - 12, x + 12)) return row;
    return -1;
  };
  const int ground = topRow();
  ASSERT_GE(ground, 0);
  Airship().Flying = 1;
  Airship().RiseCounter = 0;
  // At full height the sprite stands 16 pixels up. While rising the height is (256 - RiseCounter)
  // / 16, so 128 gives 8; while landing it is LandCounter / 16, so 64 gives 4.
  EXPECT_EQ(topRow(), ground - 16);
  bool shadow = false;
  // The sprite has moved up out of these 16 rows above the foot, so pixels found here belong to
  // the shadow.
  for (int row = foot - 16; row < foot; ++row) shadow = shadow || drawnIn(row, x - 8, x + 8);
  EXPECT_TRUE(shadow) << "the shadow stays on the ground";
  Airship().RiseCounter = 128;
  EXPECT_EQ(topRow(), ground - 8);
  Airship().RiseCounter = 0;
  Airship().LandCounter = 64;
  EXPECT_EQ(topRow(), ground - 4);
}

} // namespace
