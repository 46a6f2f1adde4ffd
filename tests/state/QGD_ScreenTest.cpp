/*
 * Drives the screen state by hand, one Update at a time, and checks its tone, flash, shake,
 * scrolling weather layer and map animation. Effects are started with a length or mode, advance
 * once per Update, and are read back as fields or as lit pixels on a 320 by 240 board. Weather
 * particles come from the random generator as soon as a screen is built, so tests either seed it
 * beforehand or clear the particles. Save records are compared byte for byte and loaded again. The
 * animation tests need the game-state fixture, because a screen finds its animation and target
 * through shared tables.
 */
#include "state/QGD_Screen.h"

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "support/GameStateFixture.h"
#include "support/RaisesError.h"
#include "support/RecordBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Particles all dead, so only the ones a test sets are drawn.
void KillParticles(TQorgScreen& screen) {
  // Building a screen already scatters live particles, so this has to run after construction and
  // before pixels are counted.
  for (auto& p : screen.Particles) p = TWeatherParticle();
}

int LitPixels(const TVistrelBoard& board) {
  int n = 0;
  for (int y = 0; y < board.Height(); ++y)
    for (int x = 0; x < board.Width(); ++x) n += board.GetScanLine(y)[x] != 0;
  return n;
}

} // namespace

TEST(QorgScreen, ToneMovesTowardItsTargetAndArrivesExactly) {
  TQorgScreen screen;
  // A length of 0 applies the tone at once, without waiting for an Update.
  screen.SetTone(0, 0, 0, 100, 0);
  EXPECT_EQ(screen.ToneRed, 0);
  EXPECT_EQ(screen.ToneSaturation, 100);

  screen.SetTone(100, 100, 100, 100, 0);
  screen.SetTone(0, 50, 0, 100, 20);
  EXPECT_EQ(screen.ToneRed, 100); // not before the first update
  screen.Update();
  // Over 20 frames, red falls by 100 / 20 = 5 and green by 50 / 20 = 2.5 for each update.
  EXPECT_DOUBLE_EQ(screen.ToneRed, 95);
  EXPECT_DOUBLE_EQ(screen.ToneGreen, 97.5);
  EXPECT_EQ(screen.GetToneGreen(), 98); // 97.5 rounds to even
  // Nineteen more updates make twenty. The exact comparisons below demand that the last one lands
  // on the target with no rounding rest.
  for (int i = 1; i < 20; ++i) screen.Update();
  EXPECT_EQ(screen.ToneFrames, 0);
  EXPECT_EQ(screen.ToneRed, 0);
  EXPECT_EQ(screen.ToneGreen, 50);
}

TEST(QorgScreen, OneShotFlashFadesOut) {
  TQorgScreen screen;
  screen.StartFlash(31, 0, 10, 31, 10, 0);
  screen.Update();
  EXPECT_DOUBLE_EQ(screen.FlashLevel, 31.0 * 9 / 10);
  EXPECT_EQ(screen.GetFlashLevel(), 28);
  for (int i = 1; i < 10; ++i) screen.Update();
  EXPECT_EQ(screen.FlashLevel, 0);
  // One update past the end shows that mode 0 does not start again.
  screen.Update();
  EXPECT_EQ(screen.FlashLevel, 0);
}

TEST(QorgScreen, RepeatingFlashRestartsUntilStopped) {
  TQorgScreen screen;
  screen.StartFlash(31, 31, 31, 20, 4, 1);
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (int i = 0; i < 3; ++i) screen.Update();
    // Each update takes 20 / 4 = 5, so 5 is left after three.
    EXPECT_DOUBLE_EQ(screen.FlashLevel, 20.0 / 4);
    screen.Update(); // fades out and restarts in the same update
    EXPECT_EQ(screen.FlashLevel, 20);
    EXPECT_EQ(screen.FlashFrames, 4);
  }
  screen.StopFlash();
  screen.Update();
  EXPECT_EQ(screen.FlashLevel, 0);
  EXPECT_EQ(screen.FlashMode, 2);

  // The repeat values are this run's, not the stored record's.
  TQorgScreen loaded;
  // Level and mode are set as if loaded, but StartFlash never ran on this screen. There is no
  // strength or length to restart from, so the flash ends instead of repeating.
  loaded.FlashMode = 1;
  loaded.FlashLevel = 9;
  loaded.Update();
  EXPECT_EQ(loaded.FlashLevel, 0);
  EXPECT_EQ(loaded.FlashFrames, 0);
}

TEST(QorgScreen, ShakeMovesByAtMostItsLimitAndReturnsToZero) {
  TQorgScreen screen;
  screen.StartShake(3, 4, 30, 0);
  screen.Update();
  // Target trunc(Sin256(184) * 7) = -6, limited to 4 pixels a frame.
  EXPECT_EQ(screen.ShakeX, -4);
  int previous = screen.ShakeX;
  bool moved = false;
  for (int i = 1; i < 30; ++i) {
    screen.Update();
    EXPECT_LE(std::abs(screen.ShakeX - previous), 4);
    EXPECT_LE(std::abs(screen.ShakeX), 7);
    EXPECT_EQ(screen.ShakeY, 0);
    // The first update goes left, so a positive value later proves that the shake swings to both
    // sides.
    moved = moved || screen.ShakeX > 0;
    previous = screen.ShakeX;
  }
  EXPECT_TRUE(moved);
  // The offset must be 0 when the shake runs out, or the picture would stay shifted.
  EXPECT_EQ(screen.ShakeFrames, 0);
  EXPECT_EQ(screen.ShakeX, 0);

  screen.StartShake(3, 4, 65535, 1);
  screen.Update();
  EXPECT_NE(screen.ShakeX, 0);
  screen.StopShake();
  screen.Update();
  EXPECT_EQ(screen.ShakeX, 0);
}

TEST(QorgScreen, LayerWrapsAroundTheMap) {
  TQorgScreen screen;
  // Positions are in sixteenths of a pixel, so the layer wraps at 320 * 16 = 5120 across and 160 *
  // 16 = 2560 down. Scrolling right lowers x: 0 - 16 wraps to 5104, and 32 back to the left gives
  // 5136, which wraps to 16.
  screen.ScrollRight(16);
  EXPECT_EQ(screen.LayerX, 5104);
  screen.ScrollLeft(32);
  EXPECT_EQ(screen.LayerX, 16);
  screen.ScrollDown(1);
  EXPECT_EQ(screen.LayerY, 2559);
  screen.ScrollUp(2);
  EXPECT_EQ(screen.LayerY, 1);
}

TEST(QorgScreen, ClearScattersTheParticlesWithTheSeededGenerator) {
  RandSeed(7);
  TQorgScreen a;
  // Building the first screen used up random numbers, so the seed is set again just before the
  // second.
  RandSeed(7);
  TQorgScreen b;
  bool differ = false;
  for (int i = 1; i <= 255; ++i) {
    const TWeatherParticle& p = a.Particles[static_cast<size_t>(i)];
    EXPECT_EQ(p.Life, b.Particles[static_cast<size_t>(i)].Life);
    EXPECT_EQ(p.X, b.Particles[static_cast<size_t>(i)].X);
    EXPECT_TRUE(p.Life >= 0 && p.Life < 40 && p.X >= 0 && p.X < 320 && p.Y >= 0 && p.Y < 160);
    // Guards against a generator that gives one value for all, which would pass the equality and
    // range checks.
    differ = differ || p.X != a.Particles[1].X;
  }
  EXPECT_TRUE(differ);
  EXPECT_TRUE(a.FogPhase1 >= 0 && a.FogPhase1 < 320);
}

TEST(QorgScreen, WithoutWeatherNothingMovesOrIsDrawn) {
  RandSeed(3);
  TQorgScreen screen;
  // A copy, since the updates below would change the screen's own particles.
  const auto before = screen.Particles;
  for (int i = 0; i < 10; ++i) screen.Update();
  for (size_t i = 1; i < 256; ++i) EXPECT_EQ(screen.Particles[i].Y, before[i].Y);
  TVistrelBoard board;
  board.SetSize(320, 240);
  screen.DrawWeather(board);
  EXPECT_EQ(LitPixels(board), 0);
}

TEST(QorgScreen, RainParticlesFallAndAreReborn) {
  RandSeed(11);
  TQorgScreen screen;
  screen.SetWeather(wtRain, 0);
  const auto before = screen.Particles;
  screen.UpdateWeather();
  int reborn = 0;
  for (size_t i = 1; i < 256; ++i) {
    const TWeatherParticle &was = before[i], &now = screen.Particles[i];
    // At strength 0, rain moves the first 100 particles and leaves the rest alone.
    if (i > 100) {
      EXPECT_EQ(now.Life, was.Life);
    } else if (was.Life > 0) {
      EXPECT_EQ(now.Life, was.Life - 1);
      EXPECT_EQ(now.X, was.X - 1);
      // A live drop loses one life and moves one pixel left and four down. A dead one either stays
      // dead or returns with life 12.
      EXPECT_EQ(now.Y, was.Y + 4);
    } else if (now.Life != 0) {
      EXPECT_EQ(now.Life, 12);
      ++reborn;
    }
  }
  // With this seed a few of the dead ones come back.
  for (int i = 0; i < 40; ++i) screen.UpdateWeather();
  // Life 12 after an update marks a drop born in that very update, so this counts births in the
  // last round on top of those in the first.
  for (size_t i = 1; i <= 100; ++i) reborn += screen.Particles[i].Life == 12;
  EXPECT_GT(reborn, 0);
}

TEST(QorgScreen, RainAndSnowDrawOnlyTheirParticlesTiledOverTheLayer) {
  // The cases sit on both sides of a limit: rain at strength 0 draws particle 20 but not 21, snow
  // at strength 1 draws 60 but not 61. A life of 13 is too long for rain, as 31 is for snow.
  struct Case {
    int weather, strength, particle, life;
    bool drawn;
  } cases[] = {
      {wtRain, 0, 20, 6, true},   {wtRain, 0, 21, 6, false}, {wtRain, 2, 100, 6, true},
      {wtRain, 0, 1, 13, false},  {wtSnow, 0, 1, 30, true},  {wtSnow, 1, 60, 20, true},
      {wtSnow, 1, 61, 20, false}, {wtSnow, 0, 1, 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weather << " " << c.strength << " " << c.particle);
    TQorgScreen screen;
    KillParticles(screen);
    screen.SetWeather(c.weather, c.strength);
    screen.ScrollRight(32); // layer x 5088: 318 pixels, so copies at -2 and 318
    TWeatherParticle& p = screen.Particles[static_cast<size_t>(c.particle)];
    p.Life = c.life;
    p.X = 10;
    p.Y = 20;
    TVistrelBoard board;
    board.SetSize(320, 240);
    screen.DrawWeather(board);
    if (!c.drawn) {
      EXPECT_EQ(LitPixels(board), 0);
    } else if (c.weather == wtRain) {
      // The streak's top pixel is at column 5; copies 320 and 160 apart.
      EXPECT_NE(board.GetScanLine(20)[318 - 320 + 10 + 5], 0);
      EXPECT_NE(board.GetScanLine(180)[318 - 320 + 10 + 5], 0);
      // The copy starting at 318 puts the particle at column 328, off the board. That leaves two
      // copies, one 160 rows below the other, with 24 pixels each.
      EXPECT_EQ(LitPixels(board), 2 * 24);
    } else {
      // The layer offset -2 puts the flake's left edge at column 8, and its four pixels include
      // the one at (9, 21).
      EXPECT_NE(board.GetScanLine(21)[9], 0);
      EXPECT_EQ(LitPixels(board), 2 * 4);
    }
  }
}

TEST(QorgScreen, FogLayersDriftAndSandGrainsAreDrawn) {
  TQorgScreen screen;
  KillParticles(screen);
  screen.SetWeather(wtFog, 1);
  EXPECT_EQ(screen.FogOpacity1, 64);
  EXPECT_EQ(screen.FogOpacity2, 80);
  screen.FogPhase1 = 3;
  screen.FogPhase2 = 7;
  TVistrelBoard board;
  board.SetSize(320, 240);
  screen.DrawWeather(board);
  // Drawing itself moves the fog: each call to DrawWeather advances both phases by one.
  EXPECT_EQ(screen.FogPhase1, 4);
  EXPECT_EQ(screen.FogPhase2, 8);
  EXPECT_EQ(LitPixels(board), 320 * 240);

  screen.SetWeather(wtSandstorm, 0);
  EXPECT_EQ(screen.FogOpacity2, 64);
  for (int i = 0; i < 100; ++i) screen.UpdateWeather();
  int alive = 0;
  // Starts at 3 because particles 1 and 2 take no part in the sandstorm and stay dead. The others
  // were cleared above, so a live grain was born during these updates.
  for (size_t i = 3; i < 256; ++i) alive += screen.Particles[i].Life > 0;
  EXPECT_GT(alive, 0);
  EXPECT_EQ(screen.Particles[1].Life, 0);
  EXPECT_EQ(screen.Particles[2].Life, 0);
}

TEST(QorgScreen, SaveChunkBytesBothWays) {
  TQorgScreen screen;
  // Fields at their defaults are left out, so a new screen is nothing but the closing zero byte.
  EXPECT_EQ(Hex(WriteRecord(screen)), "00");
  screen.SetTone(50, 100, 100, 100, 0);
  screen.StartFlash(1, 0, 0, 31, 0, 1);
  screen.AnimationPlaying = 1;
  screen.SetWeather(wtSnow, 2);
  // The tone's red target is the integer 50 (32 hex) and its current value a little-endian double,
  // as is flash strength 31. Green, blue and saturation stay at 100 and are not written.
  const std::string expected =
      Chunk(1, Bytes("32")) + Chunk(11, Bytes("00 00 00 00 00 00 49 40")) + Chunk(20, Bytes("01")) +
      Chunk(21, Bytes("01")) + Chunk(24, Bytes("00 00 00 00 00 00 3f 40")) +
      Chunk(46, Bytes("01")) + Chunk(48, Bytes("02")) + Chunk(49, Bytes("02")) + Bytes("00");
  EXPECT_EQ(Hex(WriteRecord(screen)), Hex(expected));

  TQorgScreen loaded;
  ReadRecord(loaded, expected);
  EXPECT_EQ(loaded.ToneTargetRed, 50);
  EXPECT_EQ(loaded.ToneRed, 50);
  EXPECT_EQ(loaded.FlashLevel, 31);
  EXPECT_EQ(loaded.Weather, wtSnow);
  EXPECT_EQ(Hex(WriteRecord(loaded)), Hex(expected));

  // Loading fog rebuilds its palette and layer opacities.
  ReadRecord(loaded, Chunk(48, Bytes("03")) + Chunk(49, Bytes("02")) + Bytes("00"));
  // Chunk 49 carries strength 2. The opacities are not in the record, so loading has to work them
  // out again.
  EXPECT_EQ(loaded.FogOpacity1, 96);
  EXPECT_EQ(loaded.FogSheet.Palette[2].Red, 240);
}

namespace {

// A screen of the test's own on the game state, with the animation table emptied but for the
// one the tests play.
class MapAnimationTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    // Other animations are removed, so id 2 is certain to be unknown in the tests below.
    Animations().Clear();
    TQorAnimationItem& a = *Animations().GetOrCreate(1); // 20 frames
    for (int frame : {2, 3}) {
      TQorAnimationTimingItem& t = *a.Timings.Append();
      t.Frame = frame;
      t.FlashScope = static_cast<uint8_t>(frame - 1); // the target at 2, the screen at 3
      t.FlashRed = 31;
      t.FlashStrength = 20;
    }
    // The party stands on the state's empty map, seen from its corner.
    Target().X = 6;
    Target().Y = 5;
  }

  TQorAnimation& Animations() { return *DBAnimation; }
  TQorgParty& Target() { return *QorgParty; }
  TQorgScreen Screen;
};

} // namespace

TEST_F(MapAnimationTest, PlaysTwoTicksAFrameWithItsFlashes) {
  // Target id 10001 is the party.
  Screen.ShowAnimation(1, 0, 10001, false);
  EXPECT_TRUE(Screen.AnimationPlaying);
  EXPECT_EQ(Screen.AnimationGraphic.Animation, Animations().FindItem(1));
  const TQorAnimationGraphic& graphic = Screen.AnimationGraphic;
  int flashed = 0;
  double targetFlashed = 0;
  // Twenty frames of two ticks make 40, so the animation still plays at tick 39. Halving the tick
  // gives the frame index: 2 and 3 are both frame 1.
  for (int tick = 1; tick <= 39; ++tick) {
    Screen.Update();
    // Each frame's screen flash is seen for its two ticks only, at the table's strength; the
    // target's own flash is set again on every tick.
    EXPECT_EQ(Screen.GetFlashLevel(), graphic.GetScreenFlash(tick / 2)[3]) << tick;
    EXPECT_EQ(Target().FlashStrength, graphic.GetTargetFlash(tick / 2)[3]) << tick;
    // The animation sets the party's flash strength directly, with no fade of the party's own
    // running beside it.
    EXPECT_EQ(Target().FlashFrames, 0);
    flashed += Screen.GetFlashLevel() > 0;
    targetFlashed = std::max(targetFlashed, Target().FlashStrength);
  }
  // The comparisons in the loop would also hold if every flash were zero, so these two checks make
  // sure both kinds were seen.
  EXPECT_GT(targetFlashed, 0) << "the target's flash of frame 2";
  EXPECT_GT(flashed, 0);
  EXPECT_TRUE(Screen.AnimationPlaying);
  Screen.Update();
  EXPECT_FALSE(Screen.AnimationPlaying);
  EXPECT_EQ(Screen.AnimationTick, 40);
}

TEST_F(MapAnimationTest, UnknownAnimationsAndTargetsRaise) {
  EXPECT_TRUE(RaisesError([&] { Screen.ShowAnimation(2, 0, 10001, false); },
                          "Event script referenced a battle animation that does not exist."));
  // The unknown id raises before the screen is marked as playing.
  EXPECT_FALSE(Screen.AnimationPlaying);
  EXPECT_THROW(Screen.ShowAnimation(1, 0, 7, false), Exception);

  // After loading, the playing animation finds its graphic and target again.
  ReadRecord(Screen, Chunk(43, Bytes("01")) + Chunk(44, Bytes("ce 11")) + Chunk(46, Bytes("01")) +
                         Bytes("00"));
  EXPECT_EQ(Screen.AnimationTarget, 10001);
  Screen.ResolveAnimationTarget();
  EXPECT_EQ(Screen.Target, &Target());
  EXPECT_EQ(Screen.AnimationGraphic.Animation, Animations().FindItem(1));
}

TEST_F(MapAnimationTest, DrawnOnTheScreenOnItsTargetOrOverTheWholeMap) {
  TTempFolder folder;
  TPlatformBitmap cells;
  cells.SetFormat(480, 96, 8);
  cells.PaletteCount = 256;
  cells.Palette[3 * 5] = 255;
  // Fills the sheet with palette entry 5, whose first colour byte was set to 255, so whatever part
  // of a cell is drawn shows up as lit.
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 480; ++x) cells.ScanLine(y)[x] = 5;
  folder.Write("Battle/dot.png", WritePngImage(cells));
  // Must be set before ShowAnimation, which needs the sheet by name from this folder.
  GameFolder = folder.Path();
  TQorAnimationItem& a = *Animations().GetOrCreate(1);
  a.GraphicName = "dot";
  TQorAnimationCellItem& cell = *a.Frames.GetItem(0)->Cells.Append();
  cell.Zoom = 5; // a spot of about 5 pixels around the anchor

  const int tx = Target().GetScreenX(), ty = Target().GetScreenY();
  // Scope 1 uses the screen's centre. Scope 0 uses the target, with position 0, 1 or 2 placing the
  // spot 24, 12 or 0 pixels above its anchor. The 2 added to each column is the shake offset. Over
  // the whole map the spot follows the layer at (10, 20) and repeats 160 rows lower; the copy 320
  // columns on is off the board.
  struct Case {
    int scope, position;
    bool wholeMap;
    std::vector<std::pair<int, int>> spots;
  } cases[] = {
      {1, 2, false, {{160 + 2, 120}}},
      {0, 0, false, {{tx + 2, ty - 24}}},
      {0, 1, false, {{tx + 2, ty - 12}}},
      {0, 2, false, {{tx + 2, ty}}},
      {0, 2, true, {{10 + 2, 20}, {10 + 2, 180}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scope << " " << c.position << " " << c.wholeMap);
    a.Scope = static_cast<uint8_t>(c.scope);
    a.Position = static_cast<uint8_t>(c.position);
    // Clears the previous case's animation, and must come before the layer and shake values, which
    // it would reset.
    Screen.Clear();
    Screen.LayerX = 10 * 16;
    Screen.LayerY = 20 * 16;
    Screen.ShakeX = 2;
    Screen.ShowAnimation(1, 0, 10001, c.wholeMap);
    TVistrelBoard board;
    board.SetSize(320, 240);
    Screen.DrawAnimation(board);
    int lit = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) lit += board.GetScanLine(y)[x] != 0;
    EXPECT_GT(lit, 0);
    for (auto [x, y] : c.spots) {
      EXPECT_NE(board.GetScanLine(y)[x], 0);
    }
    // Counts lit pixels in a 9 by 9 window around each spot. The spots of a case lie far enough
    // apart that no pixel is counted twice, so the two totals can be compared.
    int near = 0;
    for (auto [x, y] : c.spots)
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) near += board.GetScanLine(y + dy)[x + dx] != 0;
    EXPECT_EQ(near, lit); // nothing drawn elsewhere
  }
  // The temporary folder goes away with this test, so the global path must not keep pointing to
  // it.
  GameFolder.clear();
}
