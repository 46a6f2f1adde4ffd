/*
 * Reads one game pad or joystick through SDL and reports it as axes from 0 to 65535 plus a button
 * bit mask. PlatformJoystick creates the current device object on first use, an empty one when
 * headless, and SetPlatformJoystick replaces it. With the SDL object GetRange must come first, as
 * it opens the device; GetState then answers for that id. TVirtualSdlJoystick is the other end: it
 * attaches a simulated device to SDL and feeds it input.
 */
#include "platform/PlatformJoystick.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

constexpr uint32_t AxisMax = 65535;

// Widened first so that the sum fits: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
uint32_t AxisPosition(Sint16 value) {
  return static_cast<uint32_t>(int32_t(value) + 32768);
}

// A d-pad or hat pushes the axes to their ends, as a digital pad's axes do.
void ApplyPad(bool left, bool right, bool up, bool down, TJoystickState& state) {
  // Directions not pressed leave the stick's value; with opposite ones pressed together, right and
  // down win.
  if (left) state.X = 0;
  if (right) state.X = AxisMax;
  if (up) state.Y = 0;
  if (down) state.Y = AxisMax;
}

class TNoJoystick : public TPlatformJoystick {
public:
  uint32_t Count() override { return 0; }
  bool GetRange(uint32_t, TJoystickRange&) override { return false; }
  bool GetState(uint32_t, TJoystickState&) override { return false; }
};

class TSdlJoystick : public TPlatformJoystick {
public:
  TSdlJoystick() { Ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
  ~TSdlJoystick() override {
    // Devices are closed while their subsystem still runs; Ready keeps the quit paired with an
    // init that succeeded.
    if (Controller != nullptr) SDL_GameControllerClose(Controller);
    if (Joystick != nullptr) SDL_JoystickClose(Joystick);
    if (Ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  uint32_t Count() override {
    if (!Ready) return 0;
    int count = SDL_NumJoysticks();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
  }

  bool GetRange(uint32_t id, TJoystickRange& range) override {
    if (!Open(id)) return false;
    range = {0, AxisMax, 0, AxisMax};
    return true;
  }

  bool GetState(uint32_t id, TJoystickState& state) override {
    if (id != OpenId) return false;
    // The middle stands in for axes the device lacks, so one with just a hat still gives a centred
    // position.
    state = {AxisMax / 2, AxisMax / 2, 0};
    if (Controller != nullptr) {
      if (!SDL_GameControllerGetAttached(Controller)) return false;
      state.X = AxisPosition(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX));
      state.Y = AxisPosition(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY));
      auto pressed = [this](SDL_GameControllerButton button) {
        return SDL_GameControllerGetButton(Controller, button) != 0;
      };
      ApplyPad(pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT), pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
               pressed(SDL_CONTROLLER_BUTTON_DPAD_UP), pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
               state);
      // Buttons 1 to 6: the four face buttons, then the shoulders.
      const SDL_GameControllerButton order[] = {SDL_CONTROLLER_BUTTON_A,
                                                SDL_CONTROLLER_BUTTON_B,
                                                SDL_CONTROLLER_BUTTON_X,
                                                SDL_CONTROLLER_BUTTON_Y,
                                                SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
      for (uint32_t i = 0; i < std::size(order); ++i)
        if (pressed(order[i])) state.Buttons |= uint32_t(1) << i;
      return true;
    }
    if (Joystick == nullptr || !SDL_JoystickGetAttached(Joystick)) return false;
    if (SDL_JoystickNumAxes(Joystick) > 0) state.X = AxisPosition(SDL_JoystickGetAxis(Joystick, 0));
    if (SDL_JoystickNumAxes(Joystick) > 1) state.Y = AxisPosition(SDL_JoystickGetAxis(Joystick, 1));
    if (SDL_JoystickNumHats(Joystick) > 0) {
      Uint8 hat = SDL_JoystickGetHat(Joystick, 0);
      ApplyPad(hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN,
               state);
    }
    // Shifting a uint32_t by 32 or more is undefined, so buttons past the 32nd are left out.
    int buttons = std::min(SDL_JoystickNumButtons(Joystick), 32);
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(Joystick, i)) state.Buttons |= uint32_t(1) << i;
    return true;
  }

private:
  bool Open(uint32_t id) {
    if (id == OpenId) return true;
    // One object opens one device for its whole life: OpenId is not reset, so another id is
    // refused even after the device is unplugged.
    if (!Ready || OpenId != NoId || id >= Count()) return false;
    int index = static_cast<int>(id);
    if (SDL_IsGameController(index)) Controller = SDL_GameControllerOpen(index);
    // Also the fallback when SDL has a mapping but the controller does not open, so at most one of
    // the two pointers is set.
    if (Controller == nullptr) Joystick = SDL_JoystickOpen(index);
    if (Controller == nullptr && Joystick == nullptr) return false;
    OpenId = id;
    return true;
  }

  static constexpr uint32_t NoId = UINT32_MAX;
  bool Ready = false;
  uint32_t OpenId = NoId;
  SDL_GameController* Controller = nullptr;
  SDL_Joystick* Joystick = nullptr;
};

// Covers the creation and replacement of CurrentJoystick, not the calls made on it.
std::mutex JoystickMutex;
std::unique_ptr<TPlatformJoystick> CurrentJoystick;

} // namespace

TPlatformJoystick& PlatformJoystick() {
  std::lock_guard<std::mutex> lock(JoystickMutex);
  if (!CurrentJoystick) {
    if (Platform().IsHeadless())
      CurrentJoystick = std::make_unique<TNoJoystick>();
    else
      CurrentJoystick = CreateSdlJoystick();
  }
  return *CurrentJoystick;
}

// Destroys the former object, so a reference from an earlier PlatformJoystick call must not be
// used afterwards. Passing nullptr makes the next call create the default again.
void SetPlatformJoystick(std::unique_ptr<TPlatformJoystick> joystick) {
  std::lock_guard<std::mutex> lock(JoystickMutex);
  CurrentJoystick = std::move(joystick);
}

std::unique_ptr<TPlatformJoystick> CreateSdlJoystick() {
  return std::make_unique<TSdlJoystick>();
}

TVirtualSdlJoystick::TVirtualSdlJoystick(bool controller) {
  // SDL drops joystick input while the program's windows lack the focus; the hint lets it through.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!Ready) return;
  // The numbers are axes, buttons and hats: 6, 15 and 0 as a controller, 2, 8 and 1 as a plain
  // joystick.
  DeviceIndex = controller ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0)
                           : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1);
  if (DeviceIndex >= 0) Handle = SDL_JoystickOpen(DeviceIndex);
  // Keeps both members in step: without an open handle the index is -1 and the setters do nothing.
  if (Handle == nullptr) DeviceIndex = -1;
}

TVirtualSdlJoystick::~TVirtualSdlJoystick() {
  if (Handle != nullptr) {
    // The instance id is taken before the close and the index looked up anew, since device indexes
    // shift when other devices come or go.
    SDL_JoystickID id = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(Handle));
    SDL_JoystickClose(static_cast<SDL_Joystick*>(Handle));
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  if (Ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL holds the new value back until Update runs SDL_JoystickUpdate; the same goes for buttons and
// hats.
void TVirtualSdlJoystick::SetAxis(int axis, int16_t value) {
  if (Handle != nullptr)
    SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(Handle), axis, value);
}

void TVirtualSdlJoystick::SetButton(int button, bool down) {
  if (Handle != nullptr)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(Handle), button, down ? 1 : 0);
}

void TVirtualSdlJoystick::SetHat(uint8_t value) {
  if (Handle != nullptr) SDL_JoystickSetVirtualHat(static_cast<SDL_Joystick*>(Handle), 0, value);
}

void TVirtualSdlJoystick::Update() {
  if (Handle != nullptr) SDL_JoystickUpdate();
}
