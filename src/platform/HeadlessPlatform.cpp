/*
 * Simulates the platform on one virtual clock, Now, which Advance moves from due time to due time
 * while it calls the timers. Keys reach the program in two stages: PumpEvents moves scripted keys
 * that have come near enough into Queue, then delivers the queue through DeliverKey.
 * FrameCompleted counts the frames that the script is measured against, so it must be called once
 * a frame for scheduled keys to arrive. Activation and close requests are only flagged when made
 * and are reported by the next pump.
 */
#include "platform/HeadlessPlatform.h"

#include "platform/VirtualKeys.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Shared by the Timers list and the handle. Destroying the handle only sets Stopped, and Advance
// drops the slot on its next round, so a callback may destroy its own timer while it runs.
struct THeadlessPlatform::TTimerSlot {
  uint32_t Period;
  uint64_t NextDue;
  std::function<void()> Callback;
  std::function<bool()> MayRest;
  bool Resting = false;
  uint32_t RestingAt = 0; // the key snapshot's change count when the rest began
  bool Stopped = false;
};

class THeadlessPlatform::TTimerHandle : public TPlatformTimer {
public:
  explicit TTimerHandle(std::shared_ptr<TTimerSlot> slot) : Slot(std::move(slot)) {}
  ~TTimerHandle() override { Slot->Stopped = true; }

  std::shared_ptr<TTimerSlot> Slot;
};

THeadlessPlatform::THeadlessPlatform() = default;
THeadlessPlatform::~THeadlessPlatform() = default;

std::unique_ptr<TPlatformTimer> THeadlessPlatform::StartTimer(uint32_t periodMs,
                                                              std::function<void()> callback) {
  auto slot = std::make_shared<TTimerSlot>();
  // A period of 0 would never move NextDue on, and the loop in Advance would not end.
  slot->Period = std::max<uint32_t>(periodMs, 1);
  slot->NextDue = Now + slot->Period;
  slot->Callback = std::move(callback);
  Timers.push_back(slot);
  return std::make_unique<TTimerHandle>(slot);
}

std::unique_ptr<TPlatformTimer>
THeadlessPlatform::StartRestingTimer(uint32_t periodMs, std::function<void()> callback,
                                     std::function<bool()> mayRest) {
  std::unique_ptr<TPlatformTimer> timer = StartTimer(periodMs, std::move(callback));
  // A test's own StartTimer may give no timer, or one of its own that never rests.
  if (auto* handle = dynamic_cast<TTimerHandle*>(timer.get())) handle->Slot->MayRest = mayRest;
  return timer;
}

// Calls due timers in time order; on a tie the one started first goes first. From 0, Advance(100)
// with periods of 50 and 20 calls at 20, 40, 50, 60, 80 and 100, where the 50 ms timer precedes
// the other.
void THeadlessPlatform::Advance(uint32_t ms) {
  uint64_t target = Now + ms;
  if (!Fast && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (Advancing) { // a timer callback that sleeps only moves the clock
    Now = target;
    return;
  }
  Advancing = true;
  for (;;) {
    std::erase_if(Timers, [](const auto& slot) { return slot->Stopped; });
    std::shared_ptr<TTimerSlot> next;
    for (const auto& slot : Timers)
      if (slot->NextDue <= target && (!next || slot->NextDue < next->NextDue)) next = slot;
    if (!next) break;
    // A callback that slept may have moved Now past this due time already; the maximum keeps the
    // clock from running backwards.
    Now = std::max(Now, next->NextDue);
    // Counted from the due time, not from Now, so the period does not drift and a late timer makes
    // up its calls. It is done before the callback, so that a skipped tick moves on as well.
    next->NextDue += next->Period;
    if (next->Resting && KeyState.Changes() == next->RestingAt) {
      ++Rested;
      continue;
    }
    next->Callback();
    // The count is read after the callback, so changes the callback itself made do not end the
    // rest that may begin here.
    next->RestingAt = KeyState.Changes();
    next->Resting = next->MayRest && next->MayRest();
  }
  Now = std::max(Now, target);
  Advancing = false;
}

void THeadlessPlatform::OpenWindow(const std::string& caption) {
  Caption = caption;
  WindowOpen = true;
}

void THeadlessPlatform::SetWindowedMode(int width, int height) {
  FullScreen = false;
  ClientW = width;
  ClientH = height;
}

bool THeadlessPlatform::SetFullScreenMode(int width, int height) {
  FullScreen = true;
  ClientW = width;
  ClientH = height;
  return true;
}

void THeadlessPlatform::Present(const uint16_t* pixels, int width, int height, int pitch,
                                const TPlatformRect& displayRect) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  // Rows are packed without gaps: pitch may exceed width, but the kept copy has exactly width
  // pixels a row.
  Presented.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels + static_cast<size_t>(y) * pitch, width,
                Presented.begin() + static_cast<ptrdiff_t>(y) * width);
  PresentedW = width;
  PresentedH = height;
  PresentedDisplayRect = displayRect;
  ++Presents;
}

void THeadlessPlatform::ScheduleKey(int frame, int virtualKey, bool down) {
  Scheduled.push_back({frame, virtualKey, down});
}

void THeadlessPlatform::QueueKey(int virtualKey, bool down, bool repeat) {
  Queue.push_back({virtualKey, down, repeat});
}

void THeadlessPlatform::PumpEvents(TPlatformEvents& events) {
  // Scripted keys for the frame after the current one arrive now.
  int current = Frames + 1;
  // With Frames at 3, frame 4 is running and keys for frame 5 or earlier are queued, in the order
  // they were scheduled.
  for (auto it = Scheduled.begin(); it != Scheduled.end();) {
    if (it->Frame <= current + 1) {
      Queue.push_back({it->VirtualKey, it->Down, false});
      it = Scheduled.erase(it);
    } else {
      ++it;
    }
  }
  if (ActiveChangePending) {
    ActiveChangePending = false;
    // Keys are released before the handler runs, so it finds them all up. No KeyUp events are sent
    // for them.
    if (!Active) KeyState.ReleaseAll();
    events.ActiveChanged(Active);
  }
  while (!Queue.empty()) {
    // Copied and removed before delivery, since a handler may raise, which leaves the rest for the
    // next pump, or may queue more keys, which this loop then delivers too.
    TQueuedKey key = Queue.front();
    Queue.erase(Queue.begin());
    DeliverKey(events, key.VirtualKey, key.Down, key.Repeat);
  }
  if (CloseRequestPending) {
    CloseRequestPending = false;
    events.CloseRequested();
  }
}

void THeadlessPlatform::WaitEvent() {
  if (WaitEventHook)
    WaitEventHook();
  else
    Advance(10);
}

void THeadlessPlatform::SetActive(bool active) {
  if (Active == active) return;
  Active = active;
  ActiveChangePending = true;
  // Wakes resting timers at their next due time, even before a pump reports the change.
  KeyState.NoteChange();
}

void THeadlessPlatform::GetMousePos(int& x, int& y) {
  x = MouseX;
  y = MouseY;
}

void THeadlessPlatform::SetMousePos(int x, int y) {
  MouseX = x;
  MouseY = y;
}

void THeadlessPlatform::ShowMessageBox(const std::string& caption, const std::string& text,
                                       TMessageBoxIcon) {
  EchoMessageBox(caption, text);
  Boxes.push_back({caption, text});
}

void THeadlessPlatform::FrameCompleted() {
  ++Frames;
  if (FrameHook) FrameHook(Frames);
}
