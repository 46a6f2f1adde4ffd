/*
 * Plays one MP3 stream whose loudness is the product of a set volume and a fade level. Both start
 * at 0, so a new player is silent until each has been raised. Play swaps in a new stream, the
 * setters act on the stream at hand, and a timer keeps moving the fade. Lock guards all of this
 * state.
 */
#include "media/MP3Player.h"

#include "platform/Platform.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformMp3.h"
#include "platform/PlatformMulDiv.h"

#include <algorithm>

TMP3Player::TMP3Player() {
  Timer = Platform().StartTimer(50, [this] { ApplyVolume(); });
}

TMP3Player::~TMP3Player() {
  // The timer's callback uses this object, so the timer goes before anything else is torn down.
  Timer.reset();
  Stop();
}

void TMP3Player::Play(const std::string& fileName) {
  Stop();
  // Built before Lock is taken, so timer ticks need not wait for the file. If this throws, the
  // player is left stopped.
  std::unique_ptr<TPlatformMp3Stream> graph;
  try {
    graph = std::make_unique<TPlatformMp3Stream>(ReadCp932File(fileName));
  } catch (const EFOpenError&) {
    throw;
  } catch (const Exception&) {
    throw EDirectShowError("DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)",
                           VFW_E_UNSUPPORTED_STREAM);
  }
  std::lock_guard<std::mutex> lock(Lock);
  Graph = std::move(graph);
  // The level held so far, so nothing is heard at full level before the caller sets its own.
  ApplyVolumeLocked();
  Graph->Start();
  FPlaying = true;
}

void TMP3Player::Stop() {
  // Declared before the guard and so destroyed after it: the old stream is freed with Lock already
  // released.
  std::unique_ptr<TPlatformMp3Stream> graph;
  std::lock_guard<std::mutex> lock(Lock);
  graph = std::move(Graph);
  FPlaying = false;
}

void TMP3Player::FadeIn(int ms) {
  std::lock_guard<std::mutex> lock(Lock);
  if (FadingIn) return;
  // A duration of 0 or less starts no fade, which keeps ApplyVolumeLocked from dividing by it.
  FadingIn = ms > 0;
  FadingOut = false;
  FadeDuration = std::max(ms, 0);
  FadeLevel = ms > 0 ? 0 : 100;
  FadeStart = Platform().TimeMs();
  ApplyVolumeLocked();
}

void TMP3Player::FadeOut(int ms) {
  std::lock_guard<std::mutex> lock(Lock);
  if (FadingOut) return;
  FadingIn = false;
  FadingOut = ms > 0;
  FadeDuration = std::max(ms, 0);
  FadeFrom = FadeLevel; // from the level it has now
  if (ms <= 0) FadeLevel = 0;
  FadeStart = Platform().TimeMs();
  ApplyVolumeLocked();
}

void TMP3Player::SetVolume(int volume) {
  std::lock_guard<std::mutex> lock(Lock);
  Volume = std::clamp(volume, 0, 100);
  ApplyVolumeLocked();
}

void TMP3Player::SetBalance(int balance) {
  std::lock_guard<std::mutex> lock(Lock);
  Balance = std::clamp(balance, 0, 100);
  // Maps 0..100 to -3000..3000, with 50 giving 0.
  if (Graph) Graph->SetPan(Balance * 60 - 3000);
}

void TMP3Player::SetTempo(int tempo) {
  std::lock_guard<std::mutex> lock(Lock);
  Tempo = std::clamp(tempo, 1, 10000);
  if (Graph) Graph->SetRate(Tempo / 100.0);
}

void TMP3Player::ApplyVolume() {
  std::lock_guard<std::mutex> lock(Lock);
  ApplyVolumeLocked();
}

// The caller must hold Lock, which is not recursive. A fade moves on even without a stream: 500 ms
// into a 2000 ms fade-in the level is 25.
void TMP3Player::ApplyVolumeLocked() {
  int elapsed = static_cast<int>(Platform().TimeMs() - FadeStart);
  if (FadingIn) {
    FadeLevel = MulDiv(elapsed, 100, FadeDuration);
    if (FadeLevel >= 100) {
      FadeLevel = 100;
      FadingIn = false;
    }
  } else if (FadingOut) {
    FadeLevel = FadeFrom - MulDiv(elapsed, 100, FadeDuration);
    if (FadeLevel <= 0) {
      FadeLevel = 0;
      FadingOut = false;
    }
  }
  if (!Graph) return;
  int level = Volume * FadeLevel;
  // Full volume and fade give 10000 / 100 * 35 - 3500 = 0; both at 50 give -2625. A product of 0
  // goes to -10000, as the formula would stop at -3500.
  Graph->SetVolume(level == 0 ? -10000 : level / 100 * 35 - 3500);
}

double TMP3Player::GetPosition() const {
  std::lock_guard<std::mutex> lock(Lock);
  return Graph ? Graph->Position() : 0.0;
}

bool TMP3Player::Playing() const {
  std::lock_guard<std::mutex> lock(Lock);
  return FPlaying;
}

bool TMP3Player::PlayedOnce() const {
  std::lock_guard<std::mutex> lock(Lock);
  return Graph && Graph->HasLooped();
}
