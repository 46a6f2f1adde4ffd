// Draws one battle animation: its cell sheet and a mirrored copy, the flashes and shakes its
// timings give each frame, the cells of a frame at a point of a board, and a frame's sounds.
// Its owners count the frames.
#pragma once

#include "media/VistrelSheet.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TQorAnimationItem;

// Red, green, blue (0..31) and strength (0..31).
using TAnimationFlash = std::array<int32_t, 4>;

class TQorAnimationGraphic {
public:
  TQorAnimationGraphic();
  TQorAnimationGraphic(const TQorAnimationGraphic&) = delete;
  TQorAnimationGraphic& operator=(const TQorAnimationGraphic&) = delete;

  // Forgets the animation and its sheet; called when an animation stops.
  void Clear();
  // withoutTables: the animation covers the whole battle screen, so no flash or shake applies.
  void SetAnimation(TQorAnimationItem* animation, int mirror, bool withoutTables);
  // A frame outside the animation draws nothing.
  void DrawFrame(TVistrelBoard& board, int x, int y, int frame, bool large);
  void DrawFrameWithFlash(TVistrelBoard& board, int x, int y, int frame, bool large, int red,
                          int green, int blue, double strength);
  // Plays the sound of every timing at frame f + 1.
  void PlayFrameSounds(int frame);
  // Entries 0..frames + 9; anything outside reads zero.
  TAnimationFlash GetTargetFlash(int frame) const;
  TAnimationFlash GetScreenFlash(int frame) const;
  int GetShakeScope(int frame) const;
  int GetLastTimingFrame() const;

  TQorAnimationItem* Animation = nullptr;
  std::string LoadedName;
  TVistrelSheet Sheet;
  TVistrelSheet MirroredSheet;
  std::vector<TAnimationFlash> TargetFlash;
  std::vector<TAnimationFlash> ScreenFlash;
  std::vector<uint16_t> ShakeScopes;
  int32_t Mirror = 0;

private:
  void LoadGraphic(const std::string& name);
  void BuildTables(bool withoutTables);
  void DrawCell(TVistrelBoard& board, int x, int y, int frame, int cell, bool withScreenFlash,
                bool large, const TAnimationFlash& ownFlash);
  void DrawCells(TVistrelBoard& board, int x, int y, int frame, bool large,
                 const TAnimationFlash& ownFlash);

  // The cell size the sheet was loaded for: the same name in the other size is another file.
  int LoadedCellSize = 0;
};
