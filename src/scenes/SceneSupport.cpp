/*
 * Gives the scenes short, free-standing access to the display, the window host and the input
 * poller. Nothing is cached: each call goes through the global links again, so those must be set
 * before a scene uses them.
 */
#include "scenes/SceneSupport.h"

#include "data/RuntimeData.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "state/QGD_System.h"

namespace {

// WindowHost must be installed by now; the system graphic and the scene sounds both come through
// here.
TQorWindowHost& Host() {
  return *WindowHost;
}

} // namespace

TVistrelBoard& SceneScreen() {
  TVistrelBoard* board = GameDisplay->Board();
  if (board == nullptr) throw EInvalidOperation("No display");
  return *board;
}

void BlackOutScreen() {
  SceneScreen().Clear();
  GameDisplay->Present();
}

TQorSystemGraphic& SceneGraphic() {
  return Host().SystemGraphic();
}

void PlaySceneSound(TSystemSoundKind kind) {
  Host().PlaySystemSound(kind);
}

bool ScenePressed(TInputButton button) {
  return GameInput->Pressed().Contains(button);
}

bool SceneRepeated(TInputButton button) {
  return GameInput->Repeated().Contains(button);
}

void LoadScreenPicture(TVistrelSheet& sheet, const std::string& name, const std::string& folder) {
  // Sized before the name is tested, so an empty name still yields a full-screen cleared sheet.
  sheet.SetSize(320, 240);
  // Drawn whole every frame while it is shown: its finished colours are kept.
  sheet.KeepColours = true;
  if (name.empty()) {
    sheet.Clear();
    return;
  }
  const std::string fileName = FindResourceFile(name, folder, ImageExtensions);
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(name));
  sheet.LoadFromFile(fileName, true);
}

void WaitOutMusicFade() {
  // The 48 frames last 800 ms at 60 frames a second.
  for (int i = 0; i < 48; ++i) GameDisplay->WaitFrame();
  QorgSystem->StopMusic();
  for (int i = 0; i < 16; ++i) GameDisplay->WaitFrame();
}
