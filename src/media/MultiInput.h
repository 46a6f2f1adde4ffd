// The input poller: keyboard, mouse and joystick sampled every 10 ms on the timer thread into
// 25 logical buttons; once per frame Update publishes the buttons held, the buttons newly
// pressed since the last frame, the key-repeat button and a 4-way direction.
#pragma once

#include "platform/PlatformJoystick.h"
#include "platform/SysUtils.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>

class TPlatform;
class TPlatformTimer;

enum TInputButton : uint8_t {
  ibDown,
  ibLeft,
  ibRight,
  ibUp,
  ibDecision,
  ibCancel,
  ibMouseLeft,
  ibMouseRight,
  ibShift,
  ibCtrl,
  ibDigit0,
  ibDigit1,
  ibDigit2,
  ibDigit3,
  ibDigit4,
  ibDigit5,
  ibDigit6,
  ibDigit7,
  ibDigit8,
  ibDigit9,
  ibAdd,
  ibSubtract,
  ibMultiply,
  ibDivide,
  ibDecimal,
};

constexpr int InputButtonCount = 25;
constexpr int InputKeySlots = 8;

// A set of buttons: bit n is button n.
class TInputButtons {
public:
  constexpr TInputButtons() = default;
  constexpr explicit TInputButtons(uint32_t bits) : Bits(bits) {}
  constexpr TInputButtons(std::initializer_list<TInputButton> buttons) {
    for (TInputButton button : buttons) Bits |= uint32_t(1) << button;
  }
  constexpr bool Contains(TInputButton button) const { return (Bits >> button) & 1; }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr bool operator==(const TInputButtons&) const = default;

private:
  uint32_t Bits = 0;
};

// The numeric-keypad digit of the direction.
enum TInputDirection : uint8_t { idNone = 0, idDown = 2, idLeft = 4, idRight = 6, idUp = 8 };

class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

class TMultiInput;
// The program's one input poller, created by the main form.
extern TLink<TMultiInput> GameInput;

class TMultiInput {
public:
  // Raises EOutOfResources "Timer could not be found." when the poll timer cannot start.
  TMultiInput();
  ~TMultiInput();
  TMultiInput(const TMultiInput&) = delete;
  TMultiInput& operator=(const TMultiInput&) = delete;

  // Once per frame: takes over what the poll has seen since the last call.
  void Update();
  // Two updates, so that presses made before do not count as new afterwards.
  void Flush();

  TInputButtons Held() const { return TInputButtons(HeldBits.load()); }
  TInputButtons Pressed() const { return TInputButtons(PressedBits.load()); }
  // Empty or the one button that repeats this frame.
  TInputButtons Repeated() const { return TInputButtons(RepeatedBits.load()); }
  TInputDirection Direction() const { return CurrentDirection; }

  // Frames between repeats; the first repeat comes after 6 times as many.
  int RepeatInterval = 4;
  // Virtual-key codes per button and slot; 0 is an empty slot.
  using TKeyTable = std::array<std::array<uint32_t, InputKeySlots>, InputButtonCount>;
  const TKeyTable& KeyTable() const { return Keys; }

private:
  void SetDefaultKeys();
  void InitJoystick();
  void Poll();
  void UpdateRepeat();
  void UpdateDirection();

  TPlatform& Device;
  TPlatformJoystick& Joystick;
  uint32_t JoystickId = 0;
  TKeyTable Keys{};
  // Written by the poll on the timer thread, read whole by Update on the main thread.
  std::atomic<uint32_t> Live{0};
  std::atomic<uint32_t> PressLatch{0};
  std::atomic<uint32_t> HeldBits{0};
  std::atomic<uint32_t> PressedBits{0};
  std::atomic<uint32_t> RepeatedBits{0};
  // Read by the poll only (the joystick's are set before the timer starts).
  bool AltAtLastPoll = false;
  uint32_t ChangesAtPoll = 0;
  uint32_t JoystickXLower = 0;
  uint32_t JoystickXUpper = 0;
  uint32_t JoystickYLower = 0;
  uint32_t JoystickYUpper = 0;
  bool JoystickOff = true;
  // Main thread only.
  uint8_t RepeatButton = 0;
  int64_t RepeatCounter = 0;
  uint8_t LastAxis = 0;
  TInputDirection CurrentDirection = idNone;
  // Last, so the poll stops before anything it reads goes.
  std::unique_ptr<TPlatformTimer> Timer;
};
