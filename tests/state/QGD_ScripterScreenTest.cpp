// The screen, picture, movement, audio and map commands: their waits, the forms of their lines
// and what a bad line does.
#include "state/ScripterCommandFixture.h"

#include "data/RuntimeData.h"
#include "media/AudioTestSupport.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "state/QGD_Event.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Ship.h"
#include "support/Golden.h"

namespace {

// Runs single event lines through a fresh runner and checks the traces they leave in shared state:
// the runner's own wait and key fields, the screen, the pictures, the party, the vehicles, the
// map's events and the music. Most tests go through WaitAfter, which executes one line on behalf
// of event 1; longer scripts go through the fixture's Run. The audio tests build on the same
// helpers but bring the sound system up first and take it down afterwards. Because the state is
// global, it carries over from one line to the next within a test, and several tests depend on
// that order.
class ScreenCommandTest : public ScripterCommandTest {
protected:
  static TQorgEventItem& Event(int32_t id) { return *QorgMap->Events->GetByID(id); }
  // Runs the script as event 1's and gives the wait it set.
  int32_t WaitAfter(const TQorEventScriptList& script) {
    // A new runner for each call keeps the wait and key settings of an earlier line out of the
    // result. Only the first line of the script is executed, so callers pass scripts of one line.
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(1, script);
    EXPECT_TRUE(Runner->ExecuteLine());
    return Runner->WaitCount;
  }
};

TEST_F(ScreenCommandTest, WaitsLastTheEffectAndAtLeastOneFrame) {
  struct Case {
    const char* Name;
    TQorEventScriptList Line;
    int32_t Wait;
  };
  // Durations are in tenths of a second, six frames each: the flash of 3 waits 18 frames and the
  // character flash of 2 waits 12. A duration of 0 with the wait flag set still gives 1, while a
  // line without the flag gives 0 whatever its duration. Effects that repeat without end give 0
  // even with the flag set, since a wait for them would have no end.
  const Case cases[] = {
      {"tint of 0 waits one frame", Script({{11030, 0, {0, 0, 0, 100, 0, 1}}}), 1},
      {"tint without wait", Script({{11030, 0, {0, 0, 0, 100, 4, 0}}}), 0},
      {"single flash", Script({{11040, 0, {31, 31, 31, 31, 3, 1, 0}}}), 18},
      {"flash of 0", Script({{11040, 0, {31, 31, 31, 31, 0, 1}}}), 1},
      {"repeating flash never waits", Script({{11040, 0, {31, 31, 31, 31, 3, 1, 1}}}), 0},
      {"shake of 0", Script({{11050, 0, {3, 3, 0, 1}}}), 1},
      {"continuous shake never waits", Script({{11050, 0, {3, 3, 5, 1, 1}}}), 0},
      {"picture move of 0",
       Script({{11120, 0, {1, 0, 0, 0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0, 1}}}), 1},
      {"character flash", Script({{11320, 0, {10001, 1, 1, 1, 10, 2, 1}}}), 12},
      {"wait of 0", Script({{11410, 0, {0}}}), 1},
      {"animation: two ticks a frame", Script({{11210, 0, {1, 10001, 1, 0}}}), 6},
      {"pan already there waits nothing", Script({{11060, 0, {3, 0, 0, 4, 1}}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(WaitAfter(c.Line), c.Wait);
  }
  // A pan waits exactly what it takes: three tiles at 16 units a frame.
  const int32_t wait = WaitAfter(Script({{11060, 0, {2, 1, 3, 4, 1}}}));
  // The party's pan has not been updated since the line ran, so the frames it still needs are the
  // whole pan. The check above 0 rules out a match between two zeros.
  EXPECT_EQ(wait, QorgParty->GetPanFrames());
  EXPECT_GT(wait, 0);
}

TEST_F(ScreenCommandTest, FlashAndShakeModes) {
  // The last number is the mode. Mode 1 ignores the duration of 1 and sets the count to 65535;
  // mode 2 sets it to 0, which ends the shake.
  WaitAfter(Script({{11050, 0, {4, 5, 1, 0, 1}}}));
  EXPECT_EQ(QorgScreen->ShakeMode, 1);
  EXPECT_EQ(QorgScreen->ShakeFrames, 65535);
  WaitAfter(Script({{11050, 0, {4, 5, 1, 0, 2}}}));
  EXPECT_EQ(QorgScreen->ShakeFrames, 0);
  WaitAfter(Script({{11040, 0, {31, 0, 0, 31, 1, 0, 1}}}));
  EXPECT_EQ(QorgScreen->FlashMode, 1);
  // An unknown mode leaves the repeating flash alone; a single flash replaces it.
  WaitAfter(Script({{11040, 0, {0, 31, 0, 31, 1, 0, 7}}}));
  EXPECT_EQ(QorgScreen->FlashMode, 1);
  WaitAfter(Script({{11040, 0, {0, 31, 0, 31, 1, 0, 0}}}));
  EXPECT_EQ(QorgScreen->FlashMode, 0);
  EXPECT_EQ(QorgScreen->FlashGreen, 31);
}

TEST_F(ScreenCommandTest, KeyInputParameterForms) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    // directions, decision, cancel, digits, symbols, shift, down, left, right, up, timing
    std::vector<uint8_t> Flags;
    int32_t TimingVariable;
  };
  // The number of parameters decides what each place means. With ten, places 5 to 9 are shift,
  // down, left, right and up, and the 1 in place 2, which the shorter forms read as all
  // directions, is ignored. With fourteen, the timing variable and its flag sit in places 7 and 8,
  // and shift and the four directions follow from place 9.
  const Case cases[] = {
      {"five", {4, 0, 1, 1, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"nine: digits, symbols, timing",
       {4, 0, 0, 1, 1, 1, 1, 9, 1},
       {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1},
       9},
      {"ten: directions one by one",
       {4, 0, 1, 0, 0, 1, 1, 0, 1, 0},
       {0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
       0},
      {"ten: all four are the directions",
       {4, 0, 0, 0, 0, 0, 1, 1, 1, 1},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0},
      {"fourteen",
       {4, 0, 1, 1, 1, 1, 0, 8, 1, 1, 0, 1, 0, 1},
       {0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The 99 shows that a line that does not wait writes its result at once: with no key held, the
    // variable must drop to 0.
    System->SetVariable(4, 99);
    WaitAfter(Script({{11610, 0, c.Params}}));
    const TQorgScripter& r = *Runner;
    EXPECT_EQ(std::vector<uint8_t>({r.KeyDirections, r.KeyDecision, r.KeyCancel, r.KeyDigits,
                                    r.KeySymbols, r.KeyShift, r.KeyDown, r.KeyLeft, r.KeyRight,
                                    r.KeyUp, r.KeyTiming}),
              c.Flags);
    EXPECT_EQ(r.KeyTimingVariable, c.TimingVariable);
    EXPECT_EQ(r.KeyVariable, 4);
    EXPECT_EQ(Var(4), 0); // nothing is held
    EXPECT_EQ(r.KeyInputWaiting, 0);
  }
}

TEST_F(ScreenCommandTest, WaitingForAKeyDropsThePressThatStartedTheEvent) {
  TMultiInput input;
  // The global points at a local object, so it has to be cleared before the test returns.
  GameInput = &input;
  System->SetVariable(4, 99);
  WaitAfter(Script({{11610, 0, {4, 1, 1, 1, 1}}}));
  EXPECT_EQ(Runner->KeyInputWaiting, 1);
  EXPECT_EQ(Var(4), 99); // stored only when a key comes
  WaitAfter(Script({{11410, 0, {0, 1}}}));
  EXPECT_EQ(Runner->WaitingForKey, 1);
  EXPECT_EQ(Runner->WaitCount, 0);
  GameInput = nullptr;
}

TEST_F(ScreenCommandTest, MoveRoutes) {
  // No route bytes at all, even with fewer than the four settings: an empty route.
  WaitAfter(Script({{11330, 0, {1, 3}}}));
  EXPECT_EQ(Event(1).ForcedRouteActive, 0);
  EXPECT_EQ(Event(1).ForcedRoute.GetCount(), 0);
  // A route for the airship the player flies moves the player.
  QorgAirship->SetPosition(1, QorgParty->X, QorgParty->Y);
  // From here on an order to the airship goes to the party. The line has four settings, then one
  // byte for each step, so the two 3s at its end make a route of two steps.
  QorgParty->VehicleKind = vhAirship;
  WaitAfter(Script({{11330, 0, {10004, 2, 1, 0, 3, 3}}}));
  EXPECT_EQ(QorgParty->ForcedRouteActive, 1);
  EXPECT_EQ(QorgParty->ForcedRoute.GetCount(), 2);
  EXPECT_EQ(QorgAirship->ForcedRouteActive, 0);
  // The ship the player is not in gets its own.
  WaitAfter(Script({{11330, 0, {10003, 2, 1, 0, 3}}}));
  EXPECT_EQ(QorgShip->ForcedRouteActive, 1);
}

TEST_F(ScreenCommandTest, ThisEventWithoutAnOwnerDoesNothing) {
  const int32_t x = Event(1).X;
  Runner = std::make_shared<TQorgScripter>();
  // Owner 0 means that the script belongs to no event, so 10005, "this event", names nothing.
  // WaitAfter would not do here, as it starts the script as event 1's.
  Runner->Start(0, Script({{11320, 0, {10005, 31, 0, 0, 31, 2, 0}},
                           {11330, 0, {10005, 3, 0, 0, 1}},
                           {11210, 0, {1, 10005, 0, 0}},
                           {10860, 0, {10005, 0, 1, 1, 0}},
                           {10870, 0, {10005, 1}}}));
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(Runner->ExecuteLine());
  EXPECT_EQ(QorgScreen->AnimationID, 0);
  EXPECT_EQ(Event(1).X, x);
  // A named event that is missing is still the lookup message.
  EXPECT_THROW(Run(Script({{11320, 0, {77, 31, 0, 0, 31, 2, 0}}})), Exception);
}

TEST_F(ScreenCommandTest, PicturesBeyondTheFiftyAreLeftAlone) {
  // The numbers fall on both sides of the valid range of 1 to 50. The move of picture -3 also asks
  // to wait for a duration of 5, so the wait of 0 checked below shows that the line was dropped
  // whole.
  Run(Script({{11110, 0, {0, 0, 1, 1, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}, "Emblem"},
              {11110, 0, {51, 0, 1, 1, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}, "Emblem"},
              {11120, 0, {-3, 0, 1, 1, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 5, 1}},
              {11130, 0, {1000}}}));
  EXPECT_FALSE(Runner->IsRunning());
  EXPECT_EQ(Runner->WaitCount, 0);
  for (int id = 1; id <= 50; ++id) EXPECT_EQ(QorgPicture->GetByID(id)->FileName, "") << id;
}

TEST_F(ScreenCommandTest, BottomTransparencyComesFromTheLongLinesOnly) {
  // Sixteen parameters are the long form for showing a picture, so the bottom takes 60 from place
  // 14 and not the 10 in place 6. For a move, sixteen is the short form, where place 14 is the
  // duration, so the bottom follows the 30 in place 6.
  Run(Script({{11110, 0, {1, 0, 1, 1, 0, 100, 10, 0, 100, 100, 100, 100, 0, 0, 60, 0}, "Emblem"}}));
  EXPECT_EQ(QorgPicture->GetByID(1)->BottomTransparency, 60);
  Run(Script({{11120, 0, {1, 0, 1, 1, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 1, 0}}}));
  EXPECT_EQ(QorgPicture->GetByID(1)->TargetBottomTransparency, 30);
}

TEST_F(ScreenCommandTest, APictureFileNamedOutsideItsFolderIsMissing) {
  for (const char* name : {"../Picture/Emblem", "Sub/Emblem", "/tmp/Emblem"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(
        Run(Script({{11110, 0, {2, 0, 1, 1, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}, name}})),
        EFOpenError);
  }
}

// Shown, moved and turned by the commands, as the field draws them frame by frame.
TEST_F(ScreenCommandTest, PicturesMoveAndTurnFrameByFrame) {
  Run(Script({{11110, 0, {1, 0, 24, 24, 0, 50, 0, 1, 100, 100, 100, 100, 0, 0}, "Emblem"},
              {11120, 0, {1, 0, 72, 40, 0, 100, 40, 0, 100, 60, 60, 100, 0, 0, 1, 0}},
              {11110, 0, {2, 0, 120, 32, 0, 50, 0, 1, 100, 100, 100, 100, 1, 12}, "Emblem"}}));
  TVistrelBoard board, strip;
  board.SetSize(160, 64);
  strip.SetSize(160, 64 * 4);
  // Each picture is drawn before it is updated, so the top band of the strip shows the state the
  // commands left and the fourth shows it after three updates. The board is reused, hence the
  // clearing on each pass.
  for (int frame = 0; frame < 4; ++frame) {
    board.Clear();
    QorgPicture->Draw(board);
    strip.DrawBoard(0, 64 * frame, board, {0, 0, 160, 64});
    QorgPicture->Update();
  }
  EXPECT_TRUE(MatchesGoldenBoard("PictureCommandFrames.png", strip));
}

class AudioCommandTest : public ScreenCommandTest {
protected:
  void SetUp() override {
    ScreenCommandTest::SetUp();
    // The MIDI music goes to a recorder, timed by the virtual clock.
    SetMidiOutFactory([log = Midi] { return std::make_unique<audiotest::TRecordingMidiOut>(log); });
    ASSERT_EQ(AudioCreate(), -1);
    ASSERT_EQ(AudioEnableMidi(), -1);
    ASSERT_EQ(AudioEnableWave(), -1);
  }
  void TearDown() override {
    // The audio goes down first, while the factory it was set up with is still in place.
    AudioDestroy();
    SetMidiOutFactory(nullptr);
    ScreenCommandTest::TearDown();
  }
  std::shared_ptr<audiotest::TMidiLog> Midi = std::make_shared<audiotest::TMidiLog>();
  // Gives -1 when the sound starts, the same success value as the calls in SetUp.
  static int PlayDecision() {
    return AudioPlaySound(FindResourceFile("Decision", "Sound", SoundExtensions).c_str(), 100, 100,
                          50);
  }
};

TEST_F(AudioCommandTest, MemorizedMusicPlaysAgainFromItsStart) {
  Run(Script({{11510, 0, {0, 90, 100, 50}, "Town"},
              {11530, 0, {}},
              {11510, 0, {0, 100, 100, 50}, "Battle"}}));
  EXPECT_EQ(AudioIsMusicPlaying(), -1);
  EXPECT_EQ(System->Music[msCurrent].FileName, "Battle");
  // Battle has to be well under way, or the later check that Town stands at an earlier position
  // could not tell a restart from a continuation.
  Headless->Advance(1500);
  const int battlePosition = AudioGetMusicPosition();
  Run(Script({{11540, 0, {}}}));
  EXPECT_EQ(AudioIsMusicPlaying(), -1);
  EXPECT_EQ(System->Music[msCurrent].FileName, "Town");
  EXPECT_EQ(System->Music[msCurrent].Volume, 90);
  EXPECT_LT(AudioGetMusicPosition(), battlePosition);
  // The same memorized music again keeps playing where it is.
  Headless->Advance(1500);
  const int townPosition = AudioGetMusicPosition();
  Run(Script({{11540, 0, {}}}));
  EXPECT_GE(AudioGetMusicPosition(), townPosition);
  Run(Script({{11520, 0, {0}}}));
  EXPECT_EQ(System->MusicStopped, 1);
}

TEST_F(AudioCommandTest, SoundsOffStopsTheSoundEffects) {
  Run(Script({{11550, 0, {100, 100, 50}, "Decision"}}));
  Run(Script({{11550, 0, {100, 100, 50}, "(OFF)"}}));
  EXPECT_FALSE(Runner->IsRunning());
}

TEST_F(AudioCommandTest, AMovieThatFailsStillTurnsWaveOutputBackOn) {
  // Movies play in the display's window.
  GameDisplay->SetScreenMode(smWindow);
  GameDisplay->Initialize();
  // A sound played after each failure is the probe: it gives -1 only if wave output is on again
  // although the command left by an exception.
  EXPECT_THROW(Run(Script({{11560, 0, {0, 0, 0, 320, 240}, "Nowhere"}})), Exception);
  EXPECT_EQ(PlayDecision(), -1);
  EXPECT_THROW(Run(Script({{11560, 0, {0, 0, 0, 320, 240}, "../Movie/Nowhere"}})), Exception);
  EXPECT_EQ(PlayDecision(), -1);
}

} // namespace
