/*
 * Changes the 320x240 screen from one picture to another by brightness fades, a flash or a
 * numbered transition. ShowScreen and EraseScreen store the old and new pictures in BeforeBoard
 * and AfterBoard, and RunTransition then plays 41 steps from them. Types 1 to 8 copy parts of the
 * new picture, types 9 to 18 compose whole frames, 0 fades and 19 cuts. The calls block until the
 * effect ends: they pace themselves by the display's frames, leave out drawing when lag grows, and
 * flush the input afterwards.
 */
#include "graphics/QS_Base.h"

#include "data/RuntimeData.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

TLink<TTransitionState> TransitionState("TransitionState");

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;
// Steps run from 0 to 40, so sizes such as 8 * i by 6 * i reach exactly 320 by 240 on the last
// one.
constexpr int TransitionSteps = 41;

TVistrelDraw& Display() {
  return *GameDisplay;
}

TVistrelBoard& Screen() {
  TVistrelBoard* board = Display().Board();
  if (!board) throw EInvalidOperation("No display");
  return *board;
}

// Drawing is skipped once the lag reaches half the allowed maximum. Callers still wait for the
// frame, so an effect keeps its length.
bool KeepsUp() {
  return Display().GetLag() < Display().MaxLag() / 2;
}

void PresentScreen() {
  Display().Present();
}

void FlushInput() {
  GameInput->Flush();
}

TPlatformRect Rect(int x, int y, int width, int height) {
  return {x, y, x + width, y + height};
}

const TPlatformRect WholeScreen{0, 0, ScreenWidth, ScreenHeight};

// Rows first..last (inclusive) of a board copied in place.
void CopyRows(TVistrelBoard& to, const TVistrelBoard& from, int first, int last) {
  // The rectangle's lower edge is exclusive, hence last + 1. Some steps pass an empty range or
  // rows beyond the screen and depend on DrawBoard to clip them.
  to.DrawBoard(0, first, from, {0, first, ScreenWidth, last + 1});
}

void CopyColumns(TVistrelBoard& to, const TVistrelBoard& from, int first, int last) {
  to.DrawBoard(first, 0, from, {first, 0, last + 1, ScreenHeight});
}

// Nearest-neighbour stretch of a board rectangle over the whole screen.
void StretchOverScreen(TVistrelBoard& to, const TVistrelBoard& from, const TPlatformRect& rect) {
  // An empty rectangle leaves the screen as it is, which the first step of a zoom in and the last
  // of a zoom out rely on. Otherwise rect must lie inside the board, because the scan lines are
  // read without a bounds check.
  const int width = rect.Width(), height = rect.Height();
  if (width <= 0 || height <= 0) return;
  std::vector<int> columns(ScreenWidth);
  for (int x = 0; x < ScreenWidth; ++x) columns[x] = rect.Left + x * width / ScreenWidth;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint16_t* source = from.GetScanLine(rect.Top + y * height / ScreenHeight);
    uint16_t* target = to.GetScanLine(y);
    for (int x = 0; x < ScreenWidth; ++x) target[x] = source[columns[x]];
  }
}

// Showing enlarges a growing part of the new picture until it is whole; erasing closes in on a
// shrinking part of the old one. On the field the focus is the player, 8 pixels above the feet;
// elsewhere it is the middle column.
void ZoomStep(TVistrelBoard& screen, const TVistrelBoard& before, const TVistrelBoard& after,
              bool show, int i) {
  int fx = 160, fy = 120;
  if (TransitionState->CurrentSceneNumber() == scField) {
    fx = TransitionState->PlayerScreenX();
    fy = TransitionState->PlayerScreenY();
  }
  // In 64 bits: the player's position is not bounded by the screen.
  const int64_t x = fx, y = fy - 8;
  if (show) {
    // The centre glides from the focus at step 0 to 160, 120 at step 40. The clamp keeps the part
    // inside the picture: for x 300 at step 20, cx is 253, the left edge would be 173, and it is
    // held at 160.
    const int64_t cx = (2 * x * (40 - i) + 160 * i) / (80 - i);
    const int64_t cy = (2 * y * (40 - i) + 120 * i) / (80 - i);
    const int left = static_cast<int>(std::clamp<int64_t>(cx - 4 * i, 0, 320 - 8 * i));
    const int top = static_cast<int>(std::clamp<int64_t>(cy - 3 * i, 0, 240 - 6 * i));
    StretchOverScreen(screen, after, Rect(left, top, 8 * i, 6 * i));
  } else {
    const int64_t cx = (2 * x * i + 160 * (40 - i)) / (40 + i);
    const int64_t cy = (2 * y * i + 120 * (40 - i)) / (40 + i);
    const int left = static_cast<int>(std::clamp<int64_t>(cx - 160 + 4 * i, 0, 8 * i));
    const int top = static_cast<int>(std::clamp<int64_t>(cy - 120 + 3 * i, 0, 6 * i));
    StretchOverScreen(screen, before, Rect(left, top, 320 - 8 * i, 240 - 6 * i));
  }
}

// The order in which types 1 to 3 copy the 4800 blocks of 4x4 pixels.
std::vector<int> BlockOrder(int type) {
  // 80 blocks across by 60 down. Since the order is only changed by swaps, each block stays in it
  // exactly once.
  constexpr int blocks = 4800;
  std::vector<int> order(blocks);
  for (int k = 0; k < blocks; ++k) order[k] = type == 3 ? blocks - 1 - k : k;
  if (type == 1) {
    for (int k = 0; k < blocks; ++k) std::swap(order[k], order[R(blocks)]);
  } else {
    // Types 2 and 3 keep their downward or upward sweep but fray its edge, swapping an entry with
    // one at most 800 places away. The bounds 800 and 4000 keep the partner index inside the list.
    for (int k = 800; k < 4000; ++k) std::swap(order[k], order[k - 800 + R(1600)]);
  }
  return order;
}

// Types 1 to 8 build the new picture step by step, so they work even on lagging frames.
void BuildStep(TVistrelBoard& screen, const TVistrelBoard& after, int type, bool show, int i,
               const std::vector<int>& order) {
  switch (type) {
  case 1:
  case 2:
  case 3:
    // 120 blocks a step use up all 4800 in steps 0 to 39, so step 40 has none left. Entry 165 is
    // column 5 of row 2, at pixel 20, 8.
    if (i < 40)
      for (int k = 120 * i; k < 120 * i + 120; ++k) {
        const int x = order[k] % 80 * 4, y = order[k] / 80 * 4;
        screen.DrawBoard(x, y, after, Rect(x, y, 4, 4));
      }
    break;
  case 4:
    for (int k = 0; k < 30; ++k) {
      // Each band of 8 rows gains one row every five steps, from its bottom when showing and from
      // its top when erasing. At step 40 the row falls into the neighbouring band, already filled,
      // or off the screen.
      const int y = show ? 8 * k + 7 - i / 5 : 8 * k + i / 5;
      CopyRows(screen, after, y, y);
    }
    break;
  case 5:
    // Strips from the top fill three rows of every six, and those from the bottom fill the other
    // three, so the picture is complete only when both have crossed the screen. Type 6 does the
    // same with columns in groups of eight.
    CopyRows(screen, after, 6 * i, 6 * i + 2);
    CopyRows(screen, after, 237 - 6 * i, 239 - 6 * i);
    break;
  case 6:
    CopyColumns(screen, after, 8 * i, 8 * i + 3);
    CopyColumns(screen, after, 316 - 8 * i, 319 - 8 * i);
    break;
  case 7:
    // The new picture closes in from all four edges and meets in the middle at step 40. At step 0
    // the lower and right strips still lie just outside the screen.
    CopyRows(screen, after, 3 * i, 3 * i + 2);
    CopyRows(screen, after, 240 - 3 * i, 242 - 3 * i);
    CopyColumns(screen, after, 4 * i, 4 * i + 3);
    CopyColumns(screen, after, 320 - 4 * i, 323 - 4 * i);
    break;
  case 8:
    screen.DrawBoard(160 - 4 * i, 120 - 3 * i, after, Rect(160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i));
    break;
  default:
    break;
  }
}

// Types 9 to 18 move whole pictures and are drawn only on the frames that are shown.
void MoveStep(TVistrelBoard& screen, TQorScene& scene, int type, bool show, int i) {
  const TVistrelBoard& before = scene.BeforeBoard;
  const TVistrelBoard& after = scene.AfterBoard;
  switch (type) {
  case 9:
    // The two pictures move as one strip 480 pixels high, so no gap opens between them; types 10
    // to 12 do this in the other directions.
    screen.DrawBoard(0, -6 * i, before, WholeScreen);
    screen.DrawBoard(0, 240 - 6 * i, after, WholeScreen);
    break;
  case 10:
    screen.DrawBoard(0, 6 * i - 240, after, WholeScreen);
    screen.DrawBoard(0, 6 * i, before, WholeScreen);
    break;
  case 11:
    screen.DrawBoard(-8 * i, 0, before, WholeScreen);
    screen.DrawBoard(320 - 8 * i, 0, after, WholeScreen);
    break;
  case 12:
    screen.DrawBoard(8 * i - 320, 0, after, WholeScreen);
    screen.DrawBoard(8 * i, 0, before, WholeScreen);
    break;
  case 13:
    // Showing slides the new halves in over the old picture; erasing slides the old halves out and
    // uncovers the new one between them. Type 14 is the sideways form.
    if (show) {
      screen.DrawBoard(0, 3 * i - 120, after, {0, 0, 320, 120});
      screen.DrawBoard(0, 240 - 3 * i, after, {0, 120, 320, 240});
      CopyRows(screen, before, 3 * i, 239 - 3 * i);
    } else {
      screen.DrawBoard(0, -3 * i, before, {0, 0, 320, 120});
      screen.DrawBoard(0, 120 + 3 * i, before, {0, 120, 320, 240});
      CopyRows(screen, after, 120 - 3 * i, 119 + 3 * i);
    }
    break;
  case 14:
    if (show) {
      screen.DrawBoard(4 * i - 160, 0, after, {0, 0, 160, 240});
      screen.DrawBoard(320 - 4 * i, 0, after, {160, 0, 320, 240});
      CopyColumns(screen, before, 4 * i, 319 - 4 * i);
    } else {
      screen.DrawBoard(-4 * i, 0, before, {0, 0, 160, 240});
      screen.DrawBoard(160 + 4 * i, 0, before, {160, 0, 320, 240});
      CopyColumns(screen, after, 160 - 4 * i, 159 + 4 * i);
    }
    break;
  case 15: {
    // The board that stays behind, then the one whose quarters move.
    const TVistrelBoard& still = show ? before : after;
    const TVistrelBoard& moving = show ? after : before;
    screen.DrawBoard(0, 0, still, WholeScreen);
    // The offset of the upper left quarter; the other three mirror it. Showing at step 20 gives
    // -80, -60, which puts the right quarters at x 240 and the lower ones at y 180.
    const int dx = show ? 4 * i - 160 : -4 * i, dy = show ? 3 * i - 120 : -3 * i;
    screen.DrawBoard(dx, dy, moving, {0, 0, 160, 120});
    screen.DrawBoard(160 - dx, dy, moving, {160, 0, 320, 120});
    screen.DrawBoard(dx, 120 - dy, moving, {0, 120, 160, 240});
    screen.DrawBoard(160 - dx, 120 - dy, moving, {160, 120, 320, 240});
    break;
  }
  case 16:
    ZoomStep(screen, before, after, show, i);
    break;
  case 17:
    // The block size falls from 41 to 1 when showing and rises from 1 to 41 when erasing. Type 18
    // uses the same run of numbers as its wave strength.
    if (show)
      scene.DrawMosaic(after, 41 - i);
    else
      scene.DrawMosaic(before, i + 1);
    break;
  case 18:
    if (show)
      scene.DrawWave(after, 41 - i);
    else
      scene.DrawWave(before, i + 1);
    break;
  default:
    break;
  }
}

} // namespace

TQorScene::TQorScene() {
  // Both boards need the full screen size, since the effects read their scan lines over 320 by 240
  // pixels.
  BeforeBoard.SetSize(ScreenWidth, ScreenHeight);
  AfterBoard.SetSize(ScreenWidth, ScreenHeight);
}

void TQorScene::Reset() {
  BeforeBoard.Clear();
  AfterBoard.Clear();
}

void TQorScene::WaitFrame() {
  if (KeepsUp()) {
    Draw();
    PresentScreen();
  }
  Display().WaitFrame();
}

// A target of 100 fades in; any other fades down to 0. It starts from the present brightness, so a
// half-faded screen goes on from there.
void TQorScene::Fade(double step, int target) {
  TVistrelBoard& screen = Screen();
  const bool in = target == 100;
  // A step of zero or less would not reach the end of the loop, so the brightness jumps straight
  // to the target.
  if (!(step > 0)) {
    screen.Brightness = target;
  } else {
    // Kept as a double so that fractions add up: with step 0.5 the brightness rises by one every
    // second frame, while a whole number would stand still.
    double level = screen.Brightness;
    while (in ? screen.Brightness < 100 : screen.Brightness > 0) {
      level += in ? step : -step;
      const double bounded = in ? std::min(level, 100.0) : std::max(level, 0.0);
      screen.Brightness = static_cast<int>(std::trunc(bounded));
      WaitFrame();
    }
  }
  // Drawn once more because the last WaitFrame may have skipped drawing on a lagging display.
  Draw();
  PresentScreen();
  FlushInput();
}

void TQorScene::FadeIn(double step) {
  Fade(step, 100);
}

void TQorScene::FadeOut(double step) {
  Fade(step, 0);
}

void TQorScene::FlashScreen() {
  TVistrelBoard& screen = Screen();
  // Two flashes of ten frames each, falling from 200 to 110 before the normal 100 is restored.
  for (int round = 0; round < 2; ++round)
    for (int level = 200; level > 100; level -= 10) {
      screen.Brightness = level;
      WaitFrame();
    }
  screen.Brightness = 100;
  Draw();
  PresentScreen();
  FlushInput();
}

void TQorScene::ShowScreen(int type) {
  TVistrelBoard& screen = Screen();
  // Type 0 keeps the brightness, since RunTransition chooses between a cross-fade and a fade in by
  // it.
  if (type != 0) screen.Brightness = 100;
  // The order matters: the old picture is saved before Draw paints over it, then put back so that
  // the transition starts from what the player was seeing.
  BeforeBoard.DrawBoard(0, 0, screen, WholeScreen);
  Draw();
  AfterBoard.DrawBoard(0, 0, screen, WholeScreen);
  screen.DrawBoard(0, 0, BeforeBoard, WholeScreen);
  RunTransition(true, type);
  FlushInput();
}

void TQorScene::EraseScreen(int type) {
  TVistrelBoard& screen = Screen();
  Draw();
  BeforeBoard.DrawBoard(0, 0, screen, WholeScreen);
  AfterBoard.Clear();
  RunTransition(false, type);
  // The screen stays dark after any type, so a following ShowScreen(0) fades in rather than
  // cross-fading.
  screen.Brightness = 0;
  Draw();
  FlushInput();
}

void TQorScene::RunTransition(bool show, int type) {
  TVistrelBoard& screen = Screen();
  if (type == 19) {
    screen.DrawBoard(0, 0, AfterBoard, WholeScreen);
    PresentScreen();
    return;
  }
  if (type == 0) {
    if (!show)
      FadeOut(3);
    else if (screen.Brightness >= 100)
      CrossFade();
    else
      FadeIn(3);
    return;
  }
  // Built once for the whole transition; a new random order at each step would copy some blocks
  // twice and miss others.
  const std::vector<int> order = type >= 1 && type <= 3 ? BlockOrder(type) : std::vector<int>();
  for (int i = 0; i < TransitionSteps; ++i) {
    BuildStep(screen, AfterBoard, type, show, i, order);
    if (KeepsUp()) {
      MoveStep(screen, *this, type, show, i);
      PresentScreen();
    }
    Display().WaitFrame();
  }
}

void TQorScene::CrossFade() {
  TVistrelBoard& screen = Screen();
  for (int i = 0; i < TransitionSteps; ++i) {
    if (KeepsUp()) {
      // The weights add up to 257. At step 0 the result is exactly the old pixel and at step 40,
      // with weights 0 and 257, exactly the new one. A full channel stays in its bits: 31 * 257 >>
      // 8 is 31.
      const int w = static_cast<int>(std::trunc(6.4 * i));
      const int wb = 256 - w, wa = w + 1;
      for (int y = 0; y < ScreenHeight; ++y) {
        const uint16_t* b = BeforeBoard.GetScanLine(y);
        const uint16_t* a = AfterBoard.GetScanLine(y);
        uint16_t* s = screen.GetScanLine(y);
        for (int x = 0; x < ScreenWidth; ++x) {
          const int r = (wb * (b[x] >> 11) + wa * (a[x] >> 11)) >> 8;
          const int g = (wb * (b[x] >> 5 & 63) + wa * (a[x] >> 5 & 63)) >> 8;
          const int bl = (wb * (b[x] & 31) + wa * (a[x] & 31)) >> 8;
          s[x] = static_cast<uint16_t>(r << 11 | g << 5 | bl);
        }
      }
      PresentScreen();
    }
    Display().WaitFrame();
  }
  FlushInput();
}

void TQorScene::DrawMosaic(const TVistrelBoard& board, int blockSize) {
  TVistrelBoard& screen = Screen();
  const int a = std::max(blockSize, 1);
  // The random part shifts the block grid on each call, so the mosaic shimmers between frames.
  const int k = R(a) + a / 2;
  std::vector<int> columns(ScreenWidth);
  for (int x = 0; x < ScreenWidth; ++x)
    columns[x] = std::clamp(a * ((x + k) / a) - a / 2, 0, ScreenWidth - 1);
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint16_t* source = board.GetScanLine(std::clamp(a * ((y + k) / a) - a / 2, 0, 239));
    uint16_t* target = screen.GetScanLine(y);
    for (int x = 0; x < ScreenWidth; ++x) target[x] = source[columns[x]];
  }
}

void TQorScene::DrawWave(const TVistrelBoard& board, int strength) {
  TVistrelBoard& screen = Screen();
  for (int y = 0; y < ScreenHeight; ++y) {
    // A wave repeats every 32 rows, and each step of strength moves it on by 16 of the 256 angle
    // units.
    const int angle = static_cast<int>((16 * int64_t{strength} + 8 * y) % 256);
    const int s =
        static_cast<int>(std::clamp(std::trunc(Sin256(angle) * 2 * strength), -320.0, 320.0));
    const uint16_t* source = board.GetScanLine(y);
    uint16_t* target = screen.GetScanLine(y);
    for (int x = 0; x < ScreenWidth; ++x) {
      const int from = x + s;
      target[x] = from >= 0 && from < ScreenWidth ? source[from] : 0;
    }
  }
}
