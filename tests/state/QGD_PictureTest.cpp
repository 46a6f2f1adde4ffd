/*
 * Drives picture items through showing, moving, updating, drawing, erasing and saving, and checks
 * the fields, sheets, pixels or bytes that result. Set-up writes a small generated image into a
 * temporary copy of a game, so a test can replace that image and tell from the sheet width whether
 * it was read again. Show and Move only set up a state; each Update then advances it by one frame,
 * and Draw puts the current state on a board. The later tests go through the list, which scrolls,
 * draws, updates and serialises its items together.
 */
#include "state/QGD_Picture.h"

#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "platform/SysUtils.h"
#include "state/QGD_Screen.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/RecordBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// w x h: index 0 around a frame of index 1, index 2 in the top half inside it and index 3 in
// the bottom half; palette red, green, blue.
TPlatformBitmap MakePicture(int w, int h, int shift = 0) {
  TPlatformBitmap bitmap;
  bitmap.SetFormat(w, h, 8);
  bitmap.PaletteCount = 256;
  const uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // The shift turns the colours against the indices: with shift 1, index 0 becomes red and index 3
  // black, while the pixel indices stay the same.
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) bitmap.Palette[3 * i + c] = colours[(i + shift) % 4][c];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t index = y < h / 2 ? 2 : 3;
      // The outer border is set after this frame and must win where both conditions hold, as at x
      // = 1, y = 0.
      if (x == 1 || y == 1 || x == w - 2 || y == h - 2) index = 1;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) index = 0;
      bitmap.ScanLine(y)[x] = index;
    }
  return bitmap;
}

// The game state on a copy of the fixture game, with a picture of its own; pictures are drawn
// onto a board of the test.
class PictureTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    // The game is reopened from the folder before the picture is written there, so the tests
    // change only the copy.
    ReopenCopy("basic", Folder);
    Folder.Write("Picture/box.png", WritePngImage(MakePicture(12, 9)));
    Board.SetSize(32, 32);
  }

  void ShowBox(TQorgPictureItem& p, bool transparent = false, int effect = peNone,
               double power = 0) {
    p.Show("box", 16, 16, false, 100, 0, 0, transparent, 100, 100, 100, 100, effect, power);
  }
  void MoveTo(TQorgPictureItem& p, double x, double y, int effect, double power, int frames) {
    p.Move(x, y, 100, 0, 0, 100, 100, 100, 100, effect, power, frames);
  }
  // Counts pixels that are not black in columns x0 to x1 - 1 and rows y0 to y1 - 1; a pixel drawn
  // in black counts the same as one never drawn.
  int Lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Board.GetScanLine(y)[x] != 0;
    return n;
  }

  TTempFolder Folder;
  TVistrelBoard Board;
};

} // namespace

TEST_F(PictureTest, MovesInterpolateAndArriveExactly) {
  TQorgPictureItem p(1);
  p.Show("box", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, peNone, 0);
  p.Move(60, 0, 50, 30, 0, 0, 100, 100, 100, peNone, 0, 60);
  p.Update();
  // One of 60 frames covers 60 / 60 = 1 pixel.
  EXPECT_DOUBLE_EQ(p.X, 1);
  for (int i = 1; i < 60; ++i) p.Update();
  // Compared exactly, not within a tolerance: the last frame must land on the target without
  // rounding left over from the steps.
  EXPECT_EQ(p.X, 60);
  EXPECT_EQ(p.Magnification, 50);
  EXPECT_EQ(p.TopTransparency, 30);
  EXPECT_EQ(p.Red, 0);

  // A move of 0 frames arrives at the next Update.
  p.Move(-5, 7, 100, 0, 0, 100, 100, 100, 100, peNone, 0, 0);
  p.Update();
  EXPECT_EQ(p.X, -5);
  EXPECT_EQ(p.Y, 7);
  EXPECT_EQ(p.Magnification, 100);
}

TEST_F(PictureTest, RotationSwitchedOffFinishesItsTurn) {
  TQorgPictureItem p(1);
  ShowBox(p, false, peRotation, 8);
  // From 100 in steps of 8 the angle reaches 252; the next step would give 260, past the full turn
  // of 256, so it stops at 0 instead of wrapping to 4.
  p.Angle = 100;
  MoveTo(p, 16, 16, peNone, 0, 0);
  EXPECT_EQ(p.Effect, peNone);
  for (int angle = 108; angle < 256; angle += 8) {
    p.Update();
    EXPECT_EQ(p.Angle, angle);
  }
  p.Update();
  EXPECT_EQ(p.Angle, 0);
  p.Update();
  EXPECT_EQ(p.Angle, 0);

  // While the move lasts longer than one turn (32 frames) it keeps turning from 0.
  MoveTo(p, 16, 16, peNone, 0, 40);
  p.Update();
  EXPECT_EQ(p.Angle, 8);
}

TEST_F(PictureTest, RotationAndWaveFollowTheirPower) {
  TQorgPictureItem p(1);
  ShowBox(p, false, peRotation, 4);
  MoveTo(p, 16, 16, peRotation, 8, 4);
  // The power goes from 4 to 8 over 4 frames, 1 a frame, and is raised before it is added to the
  // angle, which therefore runs 5, 11, 18, 26.
  const double powers[] = {5, 6, 7, 8};
  double angle = 0;
  for (double power : powers) {
    p.Update();
    angle += power;
    EXPECT_DOUBLE_EQ(p.Power, power);
    EXPECT_DOUBLE_EQ(p.Angle, angle);
  }

  TQorgPictureItem w(2);
  ShowBox(w, false, peWave, 4);
  MoveTo(w, 16, 16, peNone, 0, 4);
  // The wave stays the effect while its power fades from 4 to 0; changing the effect at once would
  // cut it off.
  EXPECT_EQ(w.Effect, peWave);
  for (double power : {3.0, 2.0, 1.0, 0.0}) {
    w.Update();
    EXPECT_DOUBLE_EQ(w.Power, power);
  }
  EXPECT_EQ(w.WavePhase, 32);

  // Showing without an effect drops the power.
  ShowBox(w, false, peNone, 9);
  EXPECT_EQ(w.Power, 0);
}

TEST_F(PictureTest, FixedPicturesMoveWithTheMapView) {
  TQorgPicture list;
  TQorgPictureItem& fixed = *list.GetByID(1);
  fixed.Show("box", 10, 20, true, 100, 0, 0, false, 100, 100, 100, 100, peNone, 0);
  ShowBox(*list.GetByID(2));
  // Sixteen scroll units make one pixel, so 16 to the left takes X from 10 to 11 and 8 down takes
  // Y from 20 to 19.5. Start and target shift along with the position, and the picture that is not
  // fixed stays put.
  list.ScrollLeft(16);
  list.ScrollDown(8);
  EXPECT_EQ(fixed.X, 11);
  EXPECT_EQ(fixed.StartX, 11);
  EXPECT_EQ(fixed.TargetY, 19.5);
  EXPECT_EQ(list.GetByID(2)->X, 16);

  // A move keeps the offset the view gave the target since.
  fixed.Move(0, 0, 100, 0, 0, 100, 100, 100, 100, peNone, 0, 10);
  list.ScrollRight(32);
  EXPECT_EQ(fixed.TargetX, -2);
  fixed.Move(5, 5, 100, 0, 0, 100, 100, 100, 100, peNone, 0, 10);
  EXPECT_EQ(fixed.StartX, 9);
  EXPECT_EQ(fixed.TargetX, 5 + (-2 - 9));
}

TEST_F(PictureTest, TransparentColourSplitsTheHalves) {
  TQorgPictureItem p(1);
  p.Show("box", 16, 16, false, 100, 0, 100, true, 100, 100, 100, 100, peNone, 0);
  p.Draw(Board);
  // 12 x 9 centred at 16,16: rows 12..20; the top half is rows 12..15 (4 of 9 rows).
  EXPECT_EQ(Lit(10, 12, 22, 16), 10 * 3);
  EXPECT_EQ(Lit(0, 16, 32, 32), 0);

  Board.Clear();
  p.Show("box", 16, 16, false, 100, 0, 0, false, 100, 100, 100, 100, peNone, 0);
  p.Draw(Board);
  EXPECT_EQ(Lit(0, 0, 32, 32), 12 * 9 - 2 * 12 - 2 * 7); // index 0 drawn as black
}

TEST_F(PictureTest, EraseAndShowAgainReloadsTheImage) {
  TQorgPictureItem p(1);
  ShowBox(p);
  // A position unlike the one shown, to prove that Erase drops the image and file name but leaves
  // X alone.
  p.X = 20;
  p.Erase();
  p.Draw(Board);
  EXPECT_EQ(Lit(0, 0, 32, 32), 0);
  EXPECT_EQ(p.X, 20);
  EXPECT_TRUE(p.FileName.empty());

  Folder.Write("Picture/box.png", WritePngImage(MakePicture(4, 4, 1)));
  ShowBox(p);
  EXPECT_EQ(p.UpperSheet.Width(), 4);
  EXPECT_THROW(p.Show("missing", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0),
               EFOpenError);
}

TEST_F(PictureTest, ShowingTheFileItShowsAgainKeepsItsSheets) {
  TQorgPictureItem p(1);
  ShowBox(p);
  // Another image under the same name: a picture that already shows "box" is not read again.
  Folder.Write("Picture/box.png", WritePngImage(MakePicture(4, 4, 1)));
  ShowBox(p);
  EXPECT_EQ(p.UpperSheet.Width(), 12);
  EXPECT_EQ(p.LowerSheet.Width(), 12);
  p.Draw(Board);
  EXPECT_EQ(Lit(0, 0, 32, 32), 12 * 9 - 2 * 12 - 2 * 7);

  // The same file with the other transparent-colour flag makes its halves afresh.
  ShowBox(p, true);
  EXPECT_EQ(p.UpperSheet.Width(), 4);
  EXPECT_TRUE(p.LowerSheet.Transparent);
  EXPECT_EQ(p.UpperSheet.GetScanLine(3)[1], 0) << "the bottom half is cleared in the upper sheet";
  // This pixel belongs to the index 1 frame of the 4 x 4 image, so a 0 here comes from the
  // clearing.
  EXPECT_EQ(p.LowerSheet.GetScanLine(1)[1], 0) << "the top half is cleared in the lower sheet";

  // Another file, then the first again: read again each time.
  Folder.Write("Picture/ring.png", WritePngImage(MakePicture(6, 6)));
  p.Show("ring", 16, 16, false, 100, 0, 0, true, 100, 100, 100, 100, peNone, 0);
  EXPECT_EQ(p.UpperSheet.Width(), 6);
  // Each image written in this test has its own width (12, 4, 6, 8), so the width tells which one
  // was loaded.
  Folder.Write("Picture/box.png", WritePngImage(MakePicture(8, 8)));
  ShowBox(p, true);
  EXPECT_EQ(p.UpperSheet.Width(), 8);
}

TEST_F(PictureTest, FramesOfAMoveAndARotationMatchTheGoldenBoard) {
  TQorgScreen& screen = *QorgScreen;
  screen.StartShake(0, 0, 0, 0);
  TQorgPicture list;
  TQorgPictureItem& moving = *list.GetByID(1);
  TQorgPictureItem& turning = *list.GetByID(2);
  moving.Show("box", 6, 6, false, 100, 0, 0, true, 100, 100, 100, 100, peNone, 0);
  moving.Move(26, 20, 200, 0, 50, 100, 100, 100, 100, peNone, 0, 4);
  turning.Show("box", 16, 16, false, 100, 0, 0, false, 100, 100, 100, 100, peRotation, 16);
  TVistrelBoard strip;
  strip.SetSize(32 * 5, 32);
  // Drawing comes before Update, so five frames show a four-frame move from start to arrival: x is
  // 6, 11, 16, 21, 26, while the other picture turns through 0, 16, 32, 48, 64.
  for (int frame = 0; frame < 5; ++frame) {
    Board.Clear();
    list.Draw(Board);
    strip.DrawBoard(32 * frame, 0, Board, {0, 0, 32, 32});
    list.Update();
  }
  EXPECT_TRUE(MatchesGoldenBoard("PictureFrames.png", strip));
}

TEST_F(PictureTest, SaveChunkBytesBothWays) {
  TQorgPictureItem p(4);
  EXPECT_EQ(Hex(WriteRecord(p)), "00");
  ShowBox(p);
  p.Frames = 3;
  // Values equal to those of a new item get no chunk: the magnification of 100 is absent, and the
  // closing 00 is all that an item never shown writes.
  const std::string bytes =
      Chunk(1, "box") + Chunk(2, Bytes("00 00 00 00 00 00 30 40")) +
      Chunk(3, Bytes("00 00 00 00 00 00 30 40")) + Chunk(4, Bytes("00 00 00 00 00 00 30 40")) +
      Chunk(5, Bytes("00 00 00 00 00 00 30 40")) + Chunk(31, Bytes("00 00 00 00 00 00 30 40")) +
      Chunk(32, Bytes("00 00 00 00 00 00 30 40")) + Chunk(51, Bytes("03")) + Bytes("00");
  EXPECT_EQ(Hex(WriteRecord(p)), Hex(bytes));

  // The list: pictures 1..50 always exist; one read in reloads its image; an id outside
  // 1..50 is kept apart.
  TQorgPicture list;
  // Two entries, each an id followed by its record: 3 with the bytes above, and 60 (3c) with an
  // empty one. The count is then the 50 standing pictures plus one.
  ReadList(list, Bytes("02 03") + bytes + Bytes("3c 00"));
  EXPECT_EQ(list.GetCount(), 51);
  EXPECT_EQ(list.GetByID(3)->X, 16);
  EXPECT_EQ(list.GetByID(3)->UpperSheet.Width(), 12);
  EXPECT_EQ(list.GetByID(1)->X, 0);
  ASSERT_NE(list.FindItem(60), nullptr);

  TQorgPicture saved;
  ReadList(saved, WriteList(list));
  EXPECT_EQ(Hex(WriteList(saved)), Hex(WriteList(list)));

  // A record cut short raises a read error and leaves the list empty, without even the 50 standing
  // pictures; an image that cannot be opened ends the same way.
  EXPECT_THROW(ReadList(list, Bytes("01 03") + bytes.substr(0, 7)), EReadError);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_THROW(ReadList(list, Bytes("01 03") + Chunk(1, "nothere") + Bytes("00")), EFOpenError);
  EXPECT_EQ(list.GetCount(), 0);
}
