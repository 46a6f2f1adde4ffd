/*
 * Holds the current back-end and the key handling that back-ends share. DeliverKey updates the key
 * snapshot first and raises the event afterwards, so handlers see the new state. The snapshot's
 * words are atomic because another thread may poll them while events are pumped.
 */
#include "platform/Platform.h"

#include "platform/HeadlessPlatform.h"
#include "platform/PlatformText.h"
#include "platform/VirtualKeys.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// Guards the pointer, not the back-end's use. SetPlatform destroys the old back-end under this
// lock, which ends every reference Platform() gave out earlier; a back-end's constructor or
// destructor must not call Platform() there, as the mutex is not recursive.
std::mutex PlatformMutex;
std::unique_ptr<TPlatform> CurrentPlatform;

bool ValidKey(int virtualKey) {
  return virtualKey >= 0 && virtualKey < 256;
}

// The generic key of a left or right modifier, with its two sides; -1 for other keys.
int GenericModifier(int virtualKey, int& left, int& right) {
  switch (virtualKey) {
  case VK_LSHIFT:
  case VK_RSHIFT:
    left = VK_LSHIFT;
    right = VK_RSHIFT;
    return VK_SHIFT;
  case VK_LCONTROL:
  case VK_RCONTROL:
    left = VK_LCONTROL;
    right = VK_RCONTROL;
    return VK_CONTROL;
  case VK_LMENU:
  case VK_RMENU:
    left = VK_LMENU;
    right = VK_RMENU;
    return VK_MENU;
  default:
    return -1;
  }
}

} // namespace

bool TKeySnapshot::IsDown(int virtualKey) const {
  if (!ValidKey(virtualKey)) return false;
  // Four words of 64 keys: code 160 is bit 32 of word 2.
  return (Down[virtualKey >> 6].load(std::memory_order_acquire) >> (virtualKey & 63)) & 1;
}

std::array<uint64_t, 4> TKeySnapshot::TakePressLatch() {
  std::array<uint64_t, 4> taken{};
  // A press that lands during the loop is either taken now or left for the next call, never lost.
  for (size_t i = 0; i < taken.size(); ++i) taken[i] = Latch[i].exchange(0);
  return taken;
}

void TKeySnapshot::SetDown(int virtualKey, bool down) {
  if (!ValidKey(virtualKey)) return;
  uint64_t bit = uint64_t(1) << (virtualKey & 63);
  if (down) {
    Down[virtualKey >> 6].fetch_or(bit);
    Latch[virtualKey >> 6].fetch_or(bit);
  } else {
    // The latch keeps its bit on release, which is how a short tap survives until the next poll.
    Down[virtualKey >> 6].fetch_and(~bit);
  }
  // Counted after the bits are set, so a poller that sees the new count also sees the new key
  // state.
  NoteChange();
}

void TKeySnapshot::ReleaseAll() {
  // Presses still in the latch stay there for the next poll.
  for (auto& word : Down) word.store(0);
  NoteChange();
}

void TKeySnapshot::NoteChange() {
  ChangeCount.fetch_add(1, std::memory_order_acq_rel);
  if (OnChange) OnChange();
}

std::unique_ptr<TPlatformTimer> TPlatform::StartRestingTimer(uint32_t periodMs,
                                                             std::function<void()> callback,
                                                             std::function<bool()>) {
  return StartTimer(periodMs, std::move(callback));
}

double TPlatform::LocalDateTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // Days from 30 December 1899 to 1 January 1970, then the local calendar day and time.
  const std::time_t asUtc = timegm(&local);
  // Reading the local fields as UTC keeps the local time of day: 18:00 on 1 January 1970 gives
  // 64800 seconds, hence 25569.75.
  return 25569.0 + static_cast<double>(asUtc) / 86400.0;
}

void TPlatform::DeliverKey(TPlatformEvents& events, int virtualKey, bool down, bool deviceRepeat) {
  // Must be read before SetDown, or every press would look like a repeat.
  const bool repeat = down && (deviceRepeat || KeyState.IsDown(virtualKey));
  KeyState.SetDown(virtualKey, down);
  int left = 0, right = 0;
  const int generic = GenericModifier(virtualKey, left, right);
  // Releasing one Shift while the other is held leaves VK_SHIFT down. This also comes before the
  // event, so pressing Alt itself already reports alt as true.
  if (generic >= 0) KeyState.SetDown(generic, KeyState.IsDown(left) || KeyState.IsDown(right));
  if (down)
    events.KeyDown(virtualKey, repeat, KeyState.IsDown(VK_MENU));
  else
    events.KeyUp(virtualKey);
}

TPlatform& Platform() {
  std::lock_guard<std::mutex> lock(PlatformMutex);
  if (!CurrentPlatform) CurrentPlatform = std::make_unique<THeadlessPlatform>();
  return *CurrentPlatform;
}

void SetPlatform(std::unique_ptr<TPlatform> platform) {
  std::lock_guard<std::mutex> lock(PlatformMutex);
  CurrentPlatform = std::move(platform);
}

void EchoMessageBox(const std::string& caption, const std::string& text) {
  std::string line = Cp932ToUtf8(caption) + ": " + Cp932ToUtf8(text) + "\n";
  // Written by length, so a percent sign in the text is not taken as a format.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
