// The joystick the input poller reads: the first game controller or joystick of the system, as
// unsigned axis positions within a range and a word of button bits (bit 0 is button 1).
#pragma once

#include <cstdint>
#include <memory>

struct TJoystickRange {
  uint32_t XMin = 0;
  uint32_t XMax = 0;
  uint32_t YMin = 0;
  uint32_t YMax = 0;
};

struct TJoystickState {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Buttons = 0;
};

class TPlatformJoystick {
public:
  virtual ~TPlatformJoystick() = default;
  // Joysticks the system reports.
  virtual uint32_t Count() = 0;
  // False when the joystick cannot be opened. Called on the main thread before any GetState.
  virtual bool GetRange(uint32_t id, TJoystickRange& range) = 0;
  // False when no position can be read. Called on the poller's timer thread.
  virtual bool GetState(uint32_t id, TJoystickState& state) = 0;
};

// The device in use; made on first use: none on the headless back-end, else SDL's.
TPlatformJoystick& PlatformJoystick();
// Replaces the device (tests set a fake) while no input poller lives; nullptr makes the next
// use create the default again.
void SetPlatformJoystick(std::unique_ptr<TPlatformJoystick> joystick);

// SDL game controllers, else joysticks. Axes read 0..65535; a controller's d-pad and a
// joystick's first hat push the axes to their ends.
std::unique_ptr<TPlatformJoystick> CreateSdlJoystick();

// Test tooling: a virtual SDL device, attached while the object lives. A controller has SDL's
// virtual layout (buttons A, B, X, Y, back, guide, start, the sticks, the shoulders, then the
// d-pad up, down, left, right; axes left x, left y, ...); a plain joystick has two axes, one
// hat and eight buttons.
class TVirtualSdlJoystick {
public:
  explicit TVirtualSdlJoystick(bool controller);
  ~TVirtualSdlJoystick();
  TVirtualSdlJoystick(const TVirtualSdlJoystick&) = delete;
  TVirtualSdlJoystick& operator=(const TVirtualSdlJoystick&) = delete;
  // The device index, -1 when it could not be attached.
  int Index() const { return DeviceIndex; }
  void SetAxis(int axis, int16_t value);
  void SetButton(int button, bool down);
  // SDL's hat bits: 1 up, 2 right, 4 down, 8 left.
  void SetHat(uint8_t value);
  // Hands the values to the opened devices, as the event pump does.
  void Update();

private:
  bool Ready = false;
  int DeviceIndex = -1;
  void* Handle = nullptr;
};
