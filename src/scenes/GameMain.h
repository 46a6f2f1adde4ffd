// The main form: it creates, shows, closes and destroys everything, reads the launch settings,
// and runs the frame loop that the display calls from the application's idle event.
#pragma once

#include "data/RuntimeData.h"
#include "graphics/QS_Base.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "state/QGD_System.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TFormQorGameMain {
public:
  // args: the command line without the program's name (argument 1 first).
  explicit TFormQorGameMain(std::vector<std::string> args);
  ~TFormQorGameMain();

  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  void VistrelDrawMain();

  // The nine scene objects by scene number; a slot stays empty while its scene does not exist.
  std::array<TQorScene*, 9> Scenes{};

private:
  void CreateScenes();
  void ResetGame();
  void SetupBattleTest();
  const std::string& Argument(size_t position) const;

  std::vector<std::string> Args;
  bool Destroyed = false;
};

// Parses an argument that must be a whole integer; raises EConvertError otherwise.
int StrToInt(const std::string& text);
