// The test-play debugger: groups of ten switches or variables on the left, the chosen group's
// ten on the right, and a number editor for a variable. It returns to the battle when a troop is
// present, else to the field, and the map's event pages are refreshed on the way out.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <string>

// Where the debugger was left, kept for the whole run (a return to the title keeps them too).
// A group g covers the ids g * 10 + 1 to g * 10 + 10; g div 10 is its page of 100 ids.
extern uint8_t DebugPageKind; // 0 switches, 1 variables
extern int32_t DebugSwitchGroup;
extern int32_t DebugVariableGroup;
extern int32_t DebugItemCursor;

// The group list of the current kind.
class TQorDebugLeftWindow : public TQorWindow {
public:
  void OpenList();
  void Refresh() override;
};

// The ten switches or variables of the current group; rows past the last id stay empty.
class TQorDebugRightWindow : public TQorWindow {
public:
  void OpenList();
  void Refresh() override;
};

// A sign and seven digits; up and down change the one under the cursor.
class TQorDebugValueWindow : public TQorWindow {
public:
  static constexpr int32_t MaxValue = 9999999;

  void OpenEditor();
  void Update() override;
  void Draw() override;
  // The sign and the seven digits of Value.
  std::string ValueText() const;

  int32_t Value = 0;
};

class TQorDebugScene : public TQorScene {
public:
  TQorDebugScene();

  void Update() override;
  void Draw() override;
  void Reset() override;
  // A return to the title leaves the debugger as it was, but the values its list shows belong to
  // the game that ended: the list is drawn again when the debugger next opens.
  void ForgetValues() { ValuesShown = false; }

  TQorDebugLeftWindow GroupWindow;
  TQorDebugRightWindow ItemWindow;
  TQorDebugValueWindow ValueWindow;
  bool Started = false;

private:
  bool ValuesShown = true;
  void Start();
  void Finish();
  void UpdateGroups();
  void UpdateItems();
  void UpdateEditor();
  // Both lists show the new page or kind; the group cursor stays active.
  void ShowGroups();
};

extern TLink<TQorDebugScene> QorDebugScene;
