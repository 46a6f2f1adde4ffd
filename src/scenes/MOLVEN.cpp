/*
 * Starts the game: it settles the game folder, stops with a message box when a package that is not
 * full finds no runtime package, and otherwise runs one main form from creation to the end of the
 * message loop, turning shown errors into the exit status.
 */
#include "scenes/MOLVEN.h"

#include "data/ErrorMessage.h"
#include "data/RuntimeData.h"
#include "platform/Application.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "scenes/GameMain.h"

int RunMainForm(std::vector<std::string> args,
                const std::function<void(TFormQorGameMain&)>& onCreated) {
  Application.ResetForRun();
  {
    // The form dies with this block, before ErrorShown is read, so an error box shown during its
    // destruction still counts.
    TFormQorGameMain form(std::move(args));
    try {
      form.FormCreate();
      if (onCreated) onCreated(form);
      form.FormShow();
    } catch (const std::exception&) {
      Application.HandleException(std::current_exception());
    }
    Application.Run();
  }
  bool failed = Application.ErrorShown;
  Application.ResetForRun();
  return failed ? 1 : 0;
}

int ProgramMain(int argc, char** argv) {
  // The game's settings file is read once, though both the start-up test and the form ask it.
  TIniFileCache settings;
  std::string folder = GetEnvironmentVariable("MOLVEN_GAME_DIR");
  GameFolder =
      IncludeTrailingPathDelimiter(folder.empty() ? ExtractFilePath(ExecutablePath()) : folder);

  if (!IsFullPackage() && GetRuntimePackagePath().empty()) {
    Platform().ShowMessageBox(LoadResString(65262), LoadResString(65263), TMessageBoxIcon::None);
    return 1;
  }
  return RunMainForm(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
