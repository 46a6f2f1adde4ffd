/*
 * Prepares one battle animation and draws it frame by frame. SetAnimation loads the picture sheet
 * with a mirrored copy and spreads the timings into per-frame tables of flashes and shakes; the
 * draw methods and getters then work from these. The animation is kept as a pointer, not copied,
 * so it must stay alive until it is replaced or cleared. Frame arguments count from 0, while the
 * Frame of a timing counts from 1.
 */
#include "graphics/GR_Animation.h"

#include "data/QD_Animation.h"
#include "data/RuntimeData.h"
#include "media/Sonvex.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

int CellSizeOf(bool large) {
  return large ? 128 : 96;
}

// An index outside the table gives a zero value, so a caller may ask for frames past the end or
// before an animation is set.
template <class T> T EntryOf(const std::vector<T>& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<size_t>(index)]
                                                              : T{};
}

} // namespace

TQorAnimationGraphic::TQorAnimationGraphic() {
  Sheet.AutoSize = MirroredSheet.AutoSize = true;
  Sheet.Transparent = MirroredSheet.Transparent = true;
}

void TQorAnimationGraphic::Clear() {
  Animation = nullptr;
  TargetFlash.clear();
  ScreenFlash.clear();
  ShakeScopes.clear();
  LoadedName.clear();
  LoadedCellSize = 0;
  Mirror = 0;
  Sheet.Clear();
  MirroredSheet.Clear();
}

void TQorAnimationGraphic::SetAnimation(TQorAnimationItem* animation, int mirror,
                                        bool withoutTables) {
  // Set before the two calls below, which read the cell size, the frames and the timings from it.
  Animation = animation;
  Mirror = mirror;
  LoadGraphic(animation ? animation->GraphicName : std::string());
  BuildTables(withoutTables);
}

void TQorAnimationGraphic::LoadGraphic(const std::string& name) {
  const int cellSize = Animation ? CellSizeOf(Animation->LargeCells != 0) : 0;
  // The cell size is part of the test because the same name in the other size comes from another
  // folder and is cut differently.
  if (name == LoadedName && cellSize == LoadedCellSize) return;
  // Recorded before the load, so a picture that fails raises once; the same request then returns
  // early with empty sheets until the name or size changes or Clear is called.
  LoadedName = name;
  LoadedCellSize = cellSize;
  Sheet.Clear();
  MirroredSheet.Clear();
  // An animation may have no picture, only flashes and sounds.
  if (!Animation || name.empty()) return;
  try {
    const std::string fileName =
        FindResourceFile(name, Animation->LargeCells ? "Battle2" : "Battle", ImageExtensions);
    if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
    Sheet.LoadFromFile(fileName, true);
    MirroredSheet.LoadMirroredCells(Sheet, cellSize);
  } catch (...) {
    // Empties both, so that a sheet is never left without its mirrored copy.
    Sheet.Clear();
    MirroredSheet.Clear();
    throw;
  }
}

void TQorAnimationGraphic::BuildTables(bool withoutTables) {
  TargetFlash.clear();
  ScreenFlash.clear();
  ShakeScopes.clear();
  if (!Animation) return;
  // The ten spare entries let a flash fade out after the last frame: a timing on frame n writes up
  // to index n + 4.
  const size_t entries = static_cast<size_t>(Animation->GetFrameCount()) + 10;
  TargetFlash.assign(entries, TAnimationFlash{});
  ScreenFlash.assign(entries, TAnimationFlash{});
  ShakeScopes.assign(entries, 0);
  // The tables stay filled with zeros, so the getters answer no flash and no shake.
  if (withoutTables) return;
  for (int k = 0; k < Animation->Timings.GetCount(); ++k) {
    const TQorAnimationTimingItem& t = *Animation->Timings.GetItem(k);
    const int64_t f = t.Frame;
    // Six entries per timing, starting at its own frame counted from 0: frame 3 fills indexes 2 to
    // 7. The 64-bit arithmetic keeps extreme frame numbers from overflowing.
    for (int64_t j = std::max<int64_t>(f - 1, 0); j <= f + 4 && j < int64_t(entries); ++j) {
      // Falls by a sixth of the strength per entry, capped at 31: strength 30 gives 31 (from 35),
      // 30, 25, 20, 15 and 10.
      const int64_t strength = std::min<int64_t>(31, int64_t{t.FlashStrength} * (f - j + 6) / 6);
      const TAnimationFlash flash{t.FlashRed, t.FlashGreen, t.FlashBlue,
                                  static_cast<int32_t>(strength)};
      // Where spans overlap, the later timing in the list replaces the earlier one in the same
      // table; the shake scope is replaced by every timing.
      if (t.FlashScope == 1) TargetFlash[static_cast<size_t>(j)] = flash;
      if (t.FlashScope == 2) ScreenFlash[static_cast<size_t>(j)] = flash;
      ShakeScopes[static_cast<size_t>(j)] = static_cast<uint16_t>(t.ShakeScope);
    }
  }
}

void TQorAnimationGraphic::DrawCell(TVistrelBoard& board, int x, int y, int frame, int cell,
                                    bool withScreenFlash, bool large,
                                    const TAnimationFlash& ownFlash) {
  // Neither index is checked here; DrawCells passes only a frame and a cell that exist.
  const TQorAnimationCellItem& c = *Animation->Frames.GetItem(frame)->Cells.GetItem(cell);
  const int s = CellSizeOf(large);
  TVistrelSheet& sheet = Mirror ? MirroredSheet : Sheet;
  // The sheet has five cells to a row. Pattern 12 at size 96 lies in row 2, which starts at 192,
  // so it is skipped unless the sheet is higher than that.
  if (c.Pattern < 0 || int64_t{c.Pattern} / 5 * s >= sheet.Height()) return;
  // Mirroring also turns the offset around x: with x 160 and an offset of 20 the cell goes to 140
  // instead of 180. The clamp brings the 64-bit sum back into the range of int.
  const int cx = static_cast<int>(std::clamp<int64_t>(Mirror ? int64_t{x} - c.X : int64_t{x} + c.X,
                                                      -(int64_t(1) << 30), int64_t(1) << 30));
  const int cy = static_cast<int>(
      std::clamp<int64_t>(int64_t{y} + c.Y, -(int64_t(1) << 30), int64_t(1) << 30));
  const int left = c.Pattern % 5 * s, top = c.Pattern / 5 * s;
  const TAnimationFlash screen = withScreenFlash ? EntryOf(ScreenFlash, frame) : TAnimationFlash{};
  // The screen flash and the cell's own tone and flash use separate colour controls, so neither
  // overwrites the other. Both are set again for each cell, because the sheet is shared by all of
  // them.
  sheet.ColorControl2.SetToneAndFlash(100, 100, 100, 100, screen[0], screen[1], screen[2],
                                      screen[3], true);
  sheet.ColorControl1.SetToneAndFlash(c.ToneRed, c.ToneGreen, c.ToneBlue, c.Saturation, ownFlash[0],
                                      ownFlash[1], ownFlash[2], ownFlash[3], true);
  // Transparency is a percentage: 0 gives 255, 40 gives 153 and 100 gives 0. Values outside that
  // range are clamped.
  sheet.Opacity =
      static_cast<int>(std::clamp<int64_t>((100 - int64_t{c.Transparency}) * 255 / 100, 0, 255));
  // The two halves name the middle of the cell, 48 at size 96, and a Zoom of 100 becomes the
  // factor 1.0.
  board.ZoomDraw(cx, cy, sheet, {left, top, left + s, top + s}, s / 2, s / 2, c.Zoom / 100.0);
}

void TQorAnimationGraphic::DrawCells(TVistrelBoard& board, int x, int y, int frame, bool large,
                                     const TAnimationFlash& ownFlash) {
  // These checks are what allows DrawCell to index the frame directly. Visible cells are then
  // drawn in list order.
  if (!Animation || frame < 0 || frame >= Animation->GetFrameCount()) return;
  const TQorAnimationCell& cells = Animation->Frames.GetItem(frame)->Cells;
  for (int i = 0; i < cells.GetCount(); ++i)
    if (cells.GetItem(i)->Visible) DrawCell(board, x, y, frame, i, true, large, ownFlash);
}

void TQorAnimationGraphic::DrawFrame(TVistrelBoard& board, int x, int y, int frame, bool large) {
  // Zero here means no flash of the caller's own; the screen flash from the table still applies.
  DrawCells(board, x, y, frame, large, TAnimationFlash{});
}

void TQorAnimationGraphic::DrawFrameWithFlash(TVistrelBoard& board, int x, int y, int frame,
                                              bool large, int red, int green, int blue,
                                              double strength) {
  // NaN is handled first because std::clamp would let it through, and the clamp keeps the rounded
  // value within int.
  const int rounded = std::isnan(strength) ? 0 : RoundEven(std::clamp(strength, -1e6, 1e6));
  DrawCells(board, x, y, frame, large, {red, green, blue, rounded});
}

void TQorAnimationGraphic::PlayFrameSounds(int frame) {
  if (!Animation) return;
  for (int k = 0; k < Animation->Timings.GetCount(); ++k) {
    const TQorAnimationTimingItem& t = *Animation->Timings.GetItem(k);
    // Frame 0 plays the timings whose Frame is 1. Several timings may match, and each one plays
    // its sound.
    if (int64_t{t.Frame} != int64_t{frame} + 1) continue;
    const TQorSound& sound = t.Sound;
    if (sound.FileName.empty() || sound.FileName == "(OFF)") continue;
    const std::string fileName = FindResourceFile(sound.FileName, "Sound", SoundExtensions);
    // A missing sound is passed over silently, unlike a missing picture, which raises in
    // LoadGraphic.
    if (fileName.empty()) continue;
    AudioPlaySound(fileName.c_str(), sound.Volume, sound.Tempo, sound.Balance);
  }
}

TAnimationFlash TQorAnimationGraphic::GetTargetFlash(int frame) const {
  return EntryOf(TargetFlash, frame);
}

TAnimationFlash TQorAnimationGraphic::GetScreenFlash(int frame) const {
  return EntryOf(ScreenFlash, frame);
}

int TQorAnimationGraphic::GetShakeScope(int frame) const {
  return EntryOf(ShakeScopes, frame);
}

int TQorAnimationGraphic::GetLastTimingFrame() const {
  if (!Animation || Animation->Timings.GetCount() == 0) return 0;
  // Takes the last timing in the list, not the highest frame, and caps it at 20: a last timing on
  // frame 35 gives 20.
  return std::min(Animation->Timings.GetItem(Animation->Timings.GetCount() - 1)->Frame, 20);
}
