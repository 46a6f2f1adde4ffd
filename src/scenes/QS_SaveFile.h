// The save/load scene: the 15 save slots, three at a time, for saving or loading. Who opened it
// and what for is in SaveFileSetup.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"
#include "state/SaveData.h"

#include <array>
#include <cstdint>

// The window of one save slot: its number, and the leader, level, HP and faces of a used slot.
class TQorSaveFileWindow : public TQorWindow {
public:
  TQorSaveFileWindow();

  // Reads the slot's summary and draws it into the window, opened at (0, 0).
  void OpenSlot(int slot, bool saveMode);
  void Draw() override;

  int32_t SlotNumber = 1;
  std::array<TVistrelSheet, 4> SlotFaces;
  // The slot's time stamp when the window was opened; not above 0 for an empty slot.
  double SlotTime = 0;
};

class TQorSaveFileScene : public TQorScene {
public:
  TQorSaveFileScene();

  void Update() override;
  void Draw() override;
  void Reset() override;

  // slot: 1..15.
  TQorSaveFileWindow& SlotWindow(int slot) { return SlotWindows[slot - 1]; }

  bool Started = false;
  TQorHelpWindow HelpWindow;
  std::array<TQorSaveFileWindow, SaveSlotCount> SlotWindows;
  int32_t TopSlot = 1;    // the slot in the first of the three places
  int32_t CursorSlot = 1; // the slot under the cursor
  int32_t ArrowCounter = 0;
  // The slot column's offset while it slides after a scroll step: +-64, 8 toward 0 a frame.
  int32_t ScrollOffset = 0;
  // Shown after a load; the main form sets it.
  TLink<TQorScene> FieldScene{"FieldScene"};

private:
  void Start();
  void Finish();
  void MoveCursorTo(int slot);
  void SaveToCursorSlot();
  void LoadCursorSlot();
  // Where a save or a cancel in save mode leads.
  void LeaveSaveMode();
};

extern TLink<TQorSaveFileScene> QorSaveFileScene;
