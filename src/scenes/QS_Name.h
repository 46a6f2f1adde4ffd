// Name entry: the hero's face, a preview of the name in six cells of two bytes, and a grid of
// characters on two pages (letters and digits, symbols). Cancel removes, Done gives the hero the
// name and returns to the field.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

// The grid's cells: page * 90 + row * 10 + column; nullptr where the cursor never rests.
inline constexpr int NameGridColumns = 10, NameGridRows = 9;
extern const std::array<const char*, 2 * NameGridRows * NameGridColumns> NameInputTable;

// The name so far; its cursor stands on the cell that the next two bytes fill.
class TQorNameViewWindow : public TQorWindow {
public:
  // Six cells of two bytes.
  static constexpr size_t MaxNameBytes = 12;

  void OpenView();
  void Refresh() override;
  // Cut to MaxNameBytes where a character ends.
  void SetName(const std::string& text);

  std::string Name;
};

// The grid's cursor is the window's single item, moved and sized by the insets.
class TQorNameInputWindow : public TQorWindow {
public:
  void OpenGrid();
  // Any page but the symbols' is the letters'.
  void SetPage(int32_t page);
  void Refresh() override;
  void SetCursor(int32_t column, int32_t row);
  void Update() override;
  // The cell's text on the current page; nullptr for none.
  const char* CellText(int32_t column, int32_t row) const;

  int32_t CursorCol = 0;
  int32_t CursorRow = 0;
  int32_t Page = 0;
};

class TQorNameScene : public TQorScene {
public:
  // The grid's page cell and Done cell, both on the last row.
  static constexpr int32_t PageCellColumn = 6, DoneCellColumn = 8, SpecialCellRow = 8;

  TQorNameScene();

  void Update() override;
  void Draw() override;
  void Reset() override;

  bool Started = false;
  TQorWindow FaceFrameWindow;
  TQorNameViewWindow NameView;
  TQorNameInputWindow NameGrid;
  TVistrelSheet FaceSheet;

private:
  void Start();
  void Finish();
  void ChooseCell();
  void RemoveLast();
};

extern TLink<TQorNameScene> QorNameScene;
