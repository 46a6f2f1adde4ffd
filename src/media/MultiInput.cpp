#include "media/MultiInput.h"

#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <bit>
#include <system_error>

TLink<TMultiInput> GameInput("GameInput");

namespace {

constexpr uint32_t PollPeriodMs = 10;

constexpr uint32_t Bit(TInputButton button) {
  return uint32_t(1) << button;
}

// The joystick's buttons word: bit 0 is button 1.
constexpr uint32_t JoyButton1 = 0x01;
constexpr uint32_t JoyButton2 = 0x02;
constexpr uint32_t JoyButton3 = 0x04;
constexpr uint32_t JoyShiftButtons = 0x08 | 0x10 | 0x20;

void Thresholds(uint32_t min, uint32_t max, uint32_t& lower, uint32_t& upper) {
  uint32_t half = (max - min) >> 1;
  uint32_t margin = static_cast<uint32_t>(uint64_t(half) * 25 / 100);
  uint32_t centre = static_cast<uint32_t>((uint64_t(max) + min) >> 1);
  lower = centre - margin;
  upper = centre + margin;
}

} // namespace

TMultiInput::TMultiInput() : Device(Platform()), Joystick(PlatformJoystick()) {
  SetDefaultKeys();
  InitJoystick();
  // The poll's 10 ms period needs no raised system timer resolution here: the platform's timer
  // and clock are precise to the millisecond already. Without a joystick a poll changes
  // nothing until a key or the active state does, so the poll rests until then.
  try {
    Timer = Device.StartRestingTimer(
        PollPeriodMs, [this] { Poll(); },
        [this] { return JoystickOff && Device.Keys().Changes() == ChangesAtPoll; });
  } catch (const std::system_error&) {}
  if (!Timer) throw EOutOfResources("Timer could not be found.");
}

TMultiInput::~TMultiInput() {
  Timer.reset();
}

void TMultiInput::SetDefaultKeys() {
  Keys = {};
  auto set = [this](TInputButton button, std::initializer_list<uint32_t> keys) {
    std::copy(keys.begin(), keys.end(), Keys[button].begin());
  };
  set(ibDown, {VK_DOWN, VK_NUMPAD0 + 2, 'J'});
  set(ibLeft, {VK_LEFT, VK_NUMPAD0 + 4, 'H'});
  set(ibRight, {VK_RIGHT, VK_NUMPAD0 + 6, 'L'});
  set(ibUp, {VK_UP, VK_NUMPAD0 + 8, 'K'});
  set(ibDecision, {VK_SPACE, VK_RETURN, 0, 'Z'});
  set(ibCancel, {VK_ESCAPE, VK_NUMPAD0, VK_INSERT, 'X', 'C', 'V', 'B', 'N'});
  for (int d = 0; d < 10; ++d)
    set(static_cast<TInputButton>(ibDigit0 + d), {uint32_t(VK_NUMPAD0 + d), uint32_t('0' + d)});
  set(ibAdd, {VK_ADD});
  set(ibSubtract, {VK_SUBTRACT});
  set(ibMultiply, {VK_MULTIPLY});
  set(ibDivide, {VK_DIVIDE});
  set(ibDecimal, {VK_DECIMAL});
}

void TMultiInput::InitJoystick() {
  JoystickOff = true;
  if (Joystick.Count() == 0) return;
  TJoystickRange range;
  if (!Joystick.GetRange(JoystickId, range)) return;
  Thresholds(range.XMin, range.XMax, JoystickXLower, JoystickXUpper);
  Thresholds(range.YMin, range.YMax, JoystickYLower, JoystickYUpper);
  TJoystickState state;
  JoystickOff = !Joystick.GetState(JoystickId, state);
}

void TMultiInput::Poll() {
  TKeySnapshot& keys = Device.Keys();
  ChangesAtPoll = keys.Changes(); // before anything is read: a change from now on is seen again
  // Keys that went down since the last poll, though maybe up again: a tap between two polls.
  const std::array<uint64_t, 4> latched = keys.TakePressLatch();
  if (!Device.IsActive()) {
    Live = 0;
    PressLatch = 0;
    HeldBits = 0;
    PressedBits = 0;
    RepeatedBits = 0;
    return;
  }
  auto wentDown = [&latched](uint32_t key) {
    return key < 256 && ((latched[key >> 6] >> (key & 63)) & 1);
  };
  const uint32_t previous = Live.load();
  uint32_t live = 0;
  uint32_t tapped = 0;
  auto sample = [&](uint32_t key, TInputButton button) {
    if (keys.IsDown(static_cast<int>(key)))
      live |= Bit(button);
    else if (wentDown(key))
      tapped |= Bit(button);
  };

  TJoystickState joy;
  if (!JoystickOff && Joystick.GetState(JoystickId, joy)) {
    if (joy.X < JoystickXLower) live |= Bit(ibLeft);
    if (joy.X > JoystickXUpper) live |= Bit(ibRight);
    if (joy.Y < JoystickYLower) live |= Bit(ibUp);
    if (joy.Y > JoystickYUpper) live |= Bit(ibDown);
    if (joy.Buttons & (JoyButton1 | JoyButton3)) live |= Bit(ibDecision);
    if (joy.Buttons & JoyButton2) live |= Bit(ibCancel);
    if (joy.Buttons & JoyShiftButtons) live |= Bit(ibShift);
  }

  // While Alt is held no key of the table counts, so Alt+Enter is not also a decision; a tap
  // counts only when Alt was neither down nor pressed since the last poll.
  const bool alt = keys.IsDown(VK_MENU);
  const bool altAround = alt || AltAtLastPoll || wentDown(VK_MENU);
  AltAtLastPoll = alt;
  if (!alt) {
    for (int button = 0; button < InputButtonCount; ++button)
      for (uint32_t key : Keys[button])
        if (key != 0) sample(key, static_cast<TInputButton>(button));
    if (altAround) tapped = 0;
  }

  sample(VK_LBUTTON, ibMouseLeft);
  sample(VK_RBUTTON, ibMouseRight);
  sample(VK_SHIFT, ibShift);
  sample(VK_CONTROL, ibCtrl);

  Live = live;
  PressLatch.fetch_or((live | tapped) & ~previous);
}

void TMultiInput::Update() {
  HeldBits = Live.load();
  PressedBits = PressLatch.exchange(0);
  UpdateRepeat();
  UpdateDirection();
}

void TMultiInput::Flush() {
  Update();
  Update();
}

void TMultiInput::UpdateRepeat() {
  const uint32_t pressed = PressedBits.load();
  if (pressed != 0) {
    RepeatCounter = 1;
    RepeatButton = static_cast<uint8_t>(std::bit_width(pressed) - 1);
  }
  RepeatedBits = 0;
  if (RepeatCounter == 0) return;
  if (!TInputButtons(HeldBits.load()).Contains(static_cast<TInputButton>(RepeatButton))) return;
  const int64_t interval = std::max(RepeatInterval, 1);
  if (RepeatCounter == 1 || (RepeatCounter >= 6 * interval && RepeatCounter % interval == 0))
    RepeatedBits = uint32_t(1) << RepeatButton;
  ++RepeatCounter;
}

void TMultiInput::UpdateDirection() {
  const TInputButtons held(HeldBits.load());
  int dy = (held.Contains(ibDown) ? 1 : 0) - (held.Contains(ibUp) ? 1 : 0);
  int dx = (held.Contains(ibRight) ? 1 : 0) - (held.Contains(ibLeft) ? 1 : 0);
  if (dx != 0 && dy != 0) {
    // The axis pressed later wins.
    if (LastAxis == 0)
      dy = 0;
    else
      dx = 0;
  } else if (dx != 0) {
    LastAxis = 1;
  } else if (dy != 0) {
    LastAxis = 0;
  }
  CurrentDirection = dy > 0 ? idDown : dx < 0 ? idLeft : dx > 0 ? idRight : dy < 0 ? idUp : idNone;
}
