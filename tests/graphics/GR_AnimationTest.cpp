/*
 * Tests the animation graphic on generated sheets whose pixel values tell which cell, and which
 * part of it, was drawn. A test fills an animation with cells and timings and hands it to
 * SetAnimation, which loads the sheet and builds the flash and shake tables; then it draws frames
 * onto a small board or reads the tables by frame. The sound test at the end runs on an opened
 * audio device instead and looks for loaded sounds. Both fixtures point the global GameFolder at a
 * temporary folder, where the graphic finds its files, and clear it afterwards.
 */
#include "graphics/GR_Animation.h"

#include "data/QD_Animation.h"
#include "data/RuntimeData.h"
#include "media/AudioSonvex.h"
#include "media/Sonvex.h"
#include "media/VistrelPng.h"
#include "media/WavePlayer.h"
#include "support/ColourSheet.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

#include "media/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cells of size s in a grid of columns x rows. Cell k: its left half index 10 + k, its right
// half index 0 (transparent) but for a bar of index 200 at its right edge; the pixel (2, 2)
// holds the marker 100 + k.
TPlatformBitmap MakeCellSheet(int s, int columns, int rows, int width = 0) {
  // A width of 0 means the whole grid. Another width cuts the sheet but leaves the numbering
  // alone, as k still counts by columns: three columns of 96 cut at 250 leave the third cell 58
  // pixels.
  TPlatformBitmap bitmap = ColourSheet(width ? width : s * columns, s * rows);
  for (int y = 0; y < bitmap.Height; ++y)
    for (int x = 0; x < bitmap.Width; ++x) {
      // Cells are numbered along the rows: with 96-pixel cells in five columns, (100, 100) lies in
      // cell 1 * 5 + 1 = 6, at cx = cy = 4.
      const int k = y / s * columns + x / s, cx = x % s, cy = y % s;
      uint8_t index = cx < s / 2 ? static_cast<uint8_t>(10 + k) : 0;
      if (cx >= s - 4) index = 200;
      // This comes last because (2, 2) lies in the left half, whose index it must replace. The
      // marker and the bar make a cell lopsided, so that a mirrored one can be told apart.
      if (cx == 2 && cy == 2) index = static_cast<uint8_t>(100 + k);
      bitmap.ScanLine(y)[x] = index;
    }
  return bitmap;
}

// The frame counts from 0 and must exist. X and Y run from the anchor given to DrawFrame to the
// centre of the cell, not to its corner.
TQorAnimationCellItem& AddCell(TQorAnimationItem& animation, int frame, int pattern, int x, int y) {
  TQorAnimationCellItem& cell = *animation.Frames.GetItem(frame)->Cells.Append();
  cell.Pattern = pattern;
  cell.X = x;
  cell.Y = y;
  return cell;
}

// The frame counts from 1 here, unlike that of AddCell: timing frame 3 belongs to drawn frame 2.
// Scope 1 flashes the target, 2 the screen and 0 neither. The reference is to the animation's own
// item, so a test can set more fields through it.
TQorAnimationTimingItem& AddTiming(TQorAnimationItem& animation, int frame, int scope, int strength,
                                   int shake = 0) {
  TQorAnimationTimingItem& timing = *animation.Timings.Append();
  timing.Frame = frame;
  timing.FlashScope = static_cast<uint8_t>(scope);
  timing.FlashRed = 31;
  timing.FlashGreen = 16;
  timing.FlashBlue = 0;
  timing.FlashStrength = strength;
  timing.ShakeScope = shake;
  return timing;
}

class AnimationGraphicTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameFolder = Folder.Path();
    // The same name exists in both folders with different cell sizes, so the width of the loaded
    // sheet, 480 or 640, tells which one was read.
    Folder.Write("Battle/cells.png", WritePngImage(MakeCellSheet(96, 5, 2)));
    Folder.Write("Battle2/cells.png", WritePngImage(MakeCellSheet(128, 5, 4)));
    Animation.GraphicName = "cells";
    Board.SetSize(200, 200);
  }
  // GameFolder is global and would otherwise still name this test's temporary folder when the next
  // test runs.
  void TearDown() override { GameFolder.clear(); }

  // The 16-bit value that an index has on the board when it is drawn opaque, without tone or
  // flash; blended pixels do not match it.
  uint16_t Colour(const TVistrelSheet& sheet, int index) {
    return sheet.LookupPalette[static_cast<size_t>(index)];
  }
  uint16_t At(int x, int y) { return Board.GetScanLine(y)[x]; }

  TTempFolder Folder;
  TQorAnimationItem Animation{1};
  TQorAnimationGraphic Graphic;
  TVistrelBoard Board;
};

} // namespace

// A timing fills six entries, from its frame less one, with 7, 6, 5, 4, 3 and 2 sixths of its
// strength, rounded down and held to 31. Strength 12 at frame 3 gives 14, 12, 10, 8, 6, 4 in
// entries 2 to 7.
TEST_F(AnimationGraphicTest, FlashTablesFallBySixths) {
  AddTiming(Animation, 3, 1, 12);
  AddTiming(Animation, 10, 2, 31, 2);
  Graphic.SetAnimation(&Animation, 0, false);
  ASSERT_EQ(Graphic.TargetFlash.size(), 30u);
  const int target[] = {0, 0, 14, 12, 10, 8, 6, 4, 0};
  for (int f = 0; f < 9; ++f) {
    EXPECT_EQ(Graphic.GetTargetFlash(f)[3], target[f]) << f;
    EXPECT_EQ(Graphic.GetScreenFlash(f)[3], 0) << f;
  }
  EXPECT_EQ(Graphic.GetTargetFlash(2), (TAnimationFlash{31, 16, 0, 14}));
  // Strength 31 at frame 10 starts at entry 9: seven sixths would be 36 and is cut to 31, then
  // come 31, 25, 20, 15 and 10.
  const int screen[] = {0, 31, 31, 25, 20, 15, 10, 0};
  for (int f = 8; f < 16; ++f) EXPECT_EQ(Graphic.GetScreenFlash(f)[3], screen[f - 8]) << f;
  // The shake covers the same six entries as the flash, but keeps its scope unchanged through
  // them.
  for (int f = 0; f < 30; ++f) EXPECT_EQ(Graphic.GetShakeScope(f), f >= 9 && f <= 14 ? 2 : 0);
  // Outside the tables everything reads zero.
  EXPECT_EQ(Graphic.GetTargetFlash(-1), TAnimationFlash{});
  EXPECT_EQ(Graphic.GetShakeScope(30), 0);

  // Without tables nothing flashes or shakes.
  Graphic.SetAnimation(&Animation, 0, true);
  EXPECT_EQ(Graphic.GetScreenFlash(9), TAnimationFlash{});
  EXPECT_EQ(Graphic.GetShakeScope(10), 0);
}

// Timings are applied in list order, not in frame order, and a later one replaces both the flash
// and the shake of the entries it covers.
TEST_F(AnimationGraphicTest, LaterTimingsOverwriteAndTablesStopAtTheirEnds) {
  AddTiming(Animation, 1, 1, 6);
  AddTiming(Animation, 3, 1, 30, 1);
  AddTiming(Animation, 29, 1, 6); // entries 28, 29 only
  AddTiming(Animation, 0, 1, 6);  // entries 0..4; none at -1
  // The largest frame number must write nothing, and adding the length of the flash to it must not
  // wrap round into the tables.
  AddTiming(Animation, INT32_MAX, 2, 31, 2);
  Graphic.SetAnimation(&Animation, 0, false);
  // Entries 0 to 4 come from the frame 0 timing, added last, whose first value would fall on -1:
  // 6, 5, 4, 3, 2. Entries 5 to 7 are what it left of the strength 30 timing: 20, 15, 10.
  const int expected[] = {6, 5, 4, 3, 2, 20, 15, 10, 0};
  for (int f = 0; f < 9; ++f) EXPECT_EQ(Graphic.GetTargetFlash(f)[3], expected[f]) << f;
  EXPECT_EQ(Graphic.GetShakeScope(2), 0); // the frame 0 timing came later
  EXPECT_EQ(Graphic.GetShakeScope(5), 1);
  EXPECT_EQ(Graphic.GetTargetFlash(28)[3], 7);
  EXPECT_EQ(Graphic.GetTargetFlash(29)[3], 6);
}

TEST_F(AnimationGraphicTest, LastTimingFrame) {
  Graphic.SetAnimation(&Animation, 0, false);
  EXPECT_EQ(Graphic.GetLastTimingFrame(), 0);
  // The timing is added after SetAnimation and still counts, so the answer is read from the
  // animation at each call. Frame 35 is held to 20.
  AddTiming(Animation, 35, 0, 0);
  EXPECT_EQ(Graphic.GetLastTimingFrame(), 20);
  // The last timing in the list decides, not the one with the highest frame.
  AddTiming(Animation, 7, 0, 0);
  EXPECT_EQ(Graphic.GetLastTimingFrame(), 7);
  Graphic.SetAnimation(nullptr, 0, false);
  EXPECT_EQ(Graphic.GetLastTimingFrame(), 0);
}

TEST_F(AnimationGraphicTest, CellsComeFromTheirPatterns) {
  // Pattern 12 of a large animation lies at (256, 256).
  Animation.LargeCells = 1;
  // In five columns pattern 12 is column 2 of row 2, hence 2 * 128 both ways. Drawn about (100,
  // 100), the cell starts at 100 - 64 = 36.
  AddCell(Animation, 0, 12, 0, 0);
  Graphic.SetAnimation(&Animation, 0, false);
  EXPECT_EQ(Graphic.Sheet.Width(), 640);
  Graphic.DrawFrame(Board, 100, 100, 0, true);
  EXPECT_EQ(At(36 + 2, 36 + 2), Colour(Graphic.Sheet, 112));
  EXPECT_EQ(At(36 + 3, 36 + 3), Colour(Graphic.Sheet, 22));
  EXPECT_EQ(At(36 + 127, 100), Colour(Graphic.Sheet, 200));
  EXPECT_EQ(At(35, 100), 0);
  EXPECT_EQ(At(36 + 128, 100), 0);
}

TEST_F(AnimationGraphicTest, MirrorDrawsMirroredCellsLeftOfTheAnchor) {
  TQorAnimationCellItem& cell = AddCell(Animation, 0, 6, 20, -10);
  cell.Transparency = 30;
  Graphic.SetAnimation(&Animation, 1, false);
  Graphic.DrawFrame(Board, 100, 100, 0, false);
  // Transparency is a percentage: 255 * 70 / 100 is 178.5, cut to 178.
  EXPECT_EQ(Graphic.MirroredSheet.Opacity, 178);
  // Centre (80, 90): the cell spans 32..127 and 42..137, its marker now 2 from the right.
  cell.Transparency = 0;
  Board.Clear();
  Graphic.DrawFrame(Board, 100, 100, 0, false);
  // The marker at column 2 moves to 95 - 2 = 93, and the bar from the right edge to columns 0 to
  // 3. The rows stay as they were.
  EXPECT_EQ(At(32 + 93, 42 + 2), Colour(Graphic.MirroredSheet, 106));
  EXPECT_EQ(At(32 + 1, 60), Colour(Graphic.MirroredSheet, 200));
  EXPECT_EQ(At(32 + 60, 60), Colour(Graphic.MirroredSheet, 16));
  EXPECT_EQ(At(32 + 20, 60), 0); // the transparent half, now on the left

  Board.Clear();
  Graphic.SetAnimation(&Animation, 0, false);
  Graphic.DrawFrame(Board, 100, 100, 0, false);
  // Without the mirror X counts to the right: the centre is 120 and the cell starts at 120 - 48 =
  // 72.
  EXPECT_EQ(At(72 + 2, 42 + 2), Colour(Graphic.Sheet, 106));
}

TEST_F(AnimationGraphicTest, MirroringWorksCellByCellOnAnySheet) {
  // Three columns, the last cut off at 250 pixels.
  Folder.Write("Battle/odd.png", WritePngImage(MakeCellSheet(96, 3, 2, 250)));
  Animation.GraphicName = "odd";
  Graphic.SetAnimation(&Animation, 1, false);
  const TVistrelSheet& sheet = Graphic.Sheet;
  const TVistrelSheet& mirrored = Graphic.MirroredSheet;
  ASSERT_EQ(mirrored.Width(), 250);
  ASSERT_EQ(mirrored.Height(), 192);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 250; ++x) {
      // Each cell is turned about its full 96 pixels, even where the sheet ends sooner. In the
      // third cell x = 230 takes its pixel from 249, while x = 229 would need column 250, which
      // does not exist, and becomes 0.
      const int left = x / 96 * 96, from = left + 95 - (x - left);
      const int expected = from < 250 ? sheet.GetScanLine(y)[from] : 0;
      ASSERT_EQ(mirrored.GetScanLine(y)[x], expected) << x << "," << y;
    }
}

TEST_F(AnimationGraphicTest, OutOfRangeFramesAndPatternsDrawNothing) {
  AddCell(Animation, 0, 0, 0, 0);
  AddCell(Animation, 1, 10, 0, 0); // below the two rows of the sheet
  AddCell(Animation, 1, -1, 0, 0);
  AddCell(Animation, 1, INT32_MAX, 0, 0);
  TQorAnimationCellItem& hidden = AddCell(Animation, 2, 0, 0, 0);
  hidden.Visible = 0;
  Graphic.SetAnimation(&Animation, 0, false);
  // Frame 0, which has a cell that can be drawn, is left out. The board is not cleared between the
  // draws, so the one scan below covers them all.
  for (int frame : {-1, 1, 2, 20, 21, INT32_MAX}) {
    Graphic.DrawFrame(Board, 100, 100, frame, false);
    Graphic.DrawFrameWithFlash(Board, 100, 100, frame, false, 31, 31, 31, 16);
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(x, y), 0) << x << "," << y;
  Graphic.SetAnimation(nullptr, 0, false);
  Graphic.DrawFrame(Board, 100, 100, 0, false);
  EXPECT_EQ(At(100, 100), 0);
}

TEST_F(AnimationGraphicTest, TheSheetIsKeptByNameAndCellSize) {
  Graphic.SetAnimation(&Animation, 0, false);
  EXPECT_EQ(Graphic.Sheet.Width(), 480);
  Animation.LargeCells = 1; // the same name in folder "Battle2"
  Graphic.SetAnimation(&Animation, 0, false);
  EXPECT_EQ(Graphic.Sheet.Width(), 640);
  EXPECT_EQ(Graphic.MirroredSheet.Width(), 640);
  // The file on disk now has one row instead of four; a height still at 4 * 128 = 512 shows that
  // the sheet in memory was used.
  Folder.Write("Battle2/cells.png", WritePngImage(MakeCellSheet(128, 5, 1)));
  Graphic.SetAnimation(&Animation, 1, false);
  EXPECT_EQ(Graphic.Sheet.Height(), 512); // not loaded again

  // Clear forgets the loaded name too, so the next SetAnimation reads the file again and finds the
  // single row of 128.
  Graphic.Clear();
  EXPECT_EQ(Graphic.LoadedName, "");
  EXPECT_EQ(Graphic.Mirror, 0);
  EXPECT_EQ(Graphic.Sheet.Pixels()[0], 0);
  Graphic.SetAnimation(&Animation, 0, false);
  EXPECT_EQ(Graphic.Sheet.Height(), 128);

  Animation.GraphicName = "missing";
  EXPECT_THROW(Graphic.SetAnimation(&Animation, 0, false), EFOpenError);
  // A failed load leaves a blank sheet behind, not the picture of the animation before.
  EXPECT_EQ(Graphic.Sheet.Pixels()[0], 0);
  Animation.GraphicName = "";
  Graphic.SetAnimation(&Animation, 0, false); // flashes and sounds only
  EXPECT_EQ(Graphic.TargetFlash.size(), 30u);
}

TEST_F(AnimationGraphicTest, OwnFlashIsRoundedToEven) {
  AddCell(Animation, 0, 0, 0, 0);
  Graphic.SetAnimation(&Animation, 0, false);
  struct TCase {
    double Strength;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding halves up would
    // give 3 and 4.
    int Rounded;
  } cases[] = {{2.5, 2}, {3.5, 4}, {3.49, 3}, {0.5, 0}, {31.0, 31}};
  for (const TCase& c : cases) {
    Graphic.DrawFrameWithFlash(Board, 100, 100, 0, false, 1, 2, 3, c.Strength);
    EXPECT_EQ(Graphic.Sheet.ColorControl1.FlashStrength, c.Rounded) << c.Strength;
    EXPECT_EQ(Graphic.Sheet.ColorControl1.FlashRed, 1);
  }
  // A plain draw has to take the flash of 31 off the sheet again.
  Graphic.DrawFrame(Board, 100, 100, 0, false);
  EXPECT_EQ(Graphic.Sheet.ColorControl1.FlashStrength, 0);
}

TEST_F(AnimationGraphicTest, FramePicture) {
  // Two cells, one zoomed and toned, with a screen flash; then the same mirrored with the
  // battler's own flash.
  TQorAnimationCellItem& a = AddCell(Animation, 1, 1, -30, 0);
  a.Zoom = 50;
  a.ToneRed = 150;
  a.Saturation = 0;
  TQorAnimationCellItem& b = AddCell(Animation, 1, 7, 25, 10);
  b.Transparency = 40;
  AddTiming(Animation, 1, 2, 20);
  TVistrelBoard picture;
  picture.SetSize(320, 120);
  picture.FillRect({0, 0, 320, 120}, 0x00406080);
  Graphic.SetAnimation(&Animation, 0, false);
  Graphic.DrawFrame(picture, 80, 60, 1, false);
  Graphic.SetAnimation(&Animation, 1, false);
  // The anchors at 80 and 240 keep the two drawings apart: the larger cell spans 57 to 152 in the
  // first and 167 to 262 in the mirrored one. The strength 15.5 is drawn as 16.
  Graphic.DrawFrameWithFlash(picture, 240, 60, 1, false, 0, 0, 31, 15.5);
  EXPECT_TRUE(MatchesGoldenBoard("AnimationFrame.png", picture));
}

namespace {

class AnimationSoundTest : public audiotest::TAudioTest {
protected:
  void SetUp() override {
    TAudioTest::SetUp();
    // These calls answer -1 on success. The device opens after the base fixture is set up and
    // closes before that is torn down.
    ASSERT_EQ(AudioCreate(), -1);
    ASSERT_EQ(AudioEnableWave(), -1);
    GameFolder = Temp.Path();
  }
  void TearDown() override {
    GameFolder.clear();
    AudioDestroy();
    TAudioTest::TearDown();
  }
};

} // namespace

TEST_F(AnimationSoundTest, SoundsPlayAtTheirFrames) {
  const std::string hit = Temp.Write("Sound/hit.wav", audiotest::SineWav(8000, 1, 440, 1.0, 3000));
  // The file exists, so its sound can stay unloaded only because of the name.
  const std::string off =
      Temp.Write("Sound/(OFF).wav", audiotest::SineWav(8000, 1, 440, 1.0, 3000));
  TQorAnimationItem animation(1);
  TQorAnimationTimingItem& first = AddTiming(animation, 4, 0, 0);
  first.Sound.FileName = "hit";
  TQorAnimationTimingItem& second = AddTiming(animation, 5, 0, 0);
  second.Sound.FileName = "(OFF)";
  TQorAnimationGraphic graphic;
  graphic.SetAnimation(&animation, 0, false);
  // Timing frame 4 sounds at drawn frame 3, which is left out here; a slot of -1 then means that
  // the file was not loaded.
  for (int f : {0, 2, 4, 5}) graphic.PlayFrameSounds(f);
  EXPECT_EQ(SonvexAudio->FindSoundSlot(hit), -1);
  graphic.PlayFrameSounds(4); // "(OFF)" is never played
  EXPECT_EQ(SonvexAudio->FindSoundSlot(off), -1);
  graphic.PlayFrameSounds(3);
  EXPECT_GE(SonvexAudio->FindSoundSlot(hit), 0);
}
