// What the scenes share: the screen, the system graphic and its sounds, the input poller's
// buttons, and full-screen pictures.
#pragma once

#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"

#include <string>

// The display's frame board; raises when there is none.
TVistrelBoard& SceneScreen();
// Clears the frame board to black and presents it.
void BlackOutScreen();
TQorSystemGraphic& SceneGraphic();
void PlaySceneSound(TSystemSoundKind kind);
// The input poller's button newly pressed, or repeating, in this frame.
bool ScenePressed(TInputButton button);
bool SceneRepeated(TInputButton button);
// A 320x240 picture from a resource folder; an empty name leaves it cleared, a missing or
// unreadable file raises.
void LoadScreenPicture(TVistrelSheet& sheet, const std::string& name, const std::string& folder);
// After the screen has faded for a new game or a load: 48 frames while the music fades out, the
// music stopped, then 16 silent frames.
void WaitOutMusicFade();
