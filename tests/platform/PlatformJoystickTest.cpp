/*
 * Checks how joystick input reaches the program through SDL: raw axes, D-pad, hat and buttons read
 * with GetState, and then a poller that turns them into held inputs. A virtual joystick plays the
 * hardware; a test sets its controls, calls Update and only then reads the device. Reads go to
 * index 0, so a test is skipped when the virtual joystick is not there. Tests that install a
 * platform or joystick globally set null again at the end.
 */
#include "platform/PlatformJoystick.h"

#include "media/MultiInput.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace {

// SDL's virtual controller layout.
enum {
  // The order matters, since these values are passed to SetButton as button indexes: PadA is 0,
  // PadStart 6 and PadRight 14.
  PadA,
  PadB,
  PadX,
  PadY,
  PadBack,
  PadGuide,
  PadStart,
  PadLeftStick,
  PadRightStick,
  PadLeftShoulder,
  PadRightShoulder,
  PadUp,
  PadDown,
  PadLeft,
  PadRight
};

TJoystickState Read(TPlatformJoystick& device, TVirtualSdlJoystick& virtualDevice) {
  virtualDevice.Update();
  TJoystickState state;
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(device.GetState(0, state));
  return state;
}

} // namespace

TEST(PlatformJoystick, HeadlessHasNoJoystick) {
  SetPlatform(std::make_unique<THeadlessPlatform>());
  // With no device set, PlatformJoystick() can still be called and reports a count of zero.
  SetPlatformJoystick(nullptr);
  TJoystickRange range;
  TJoystickState state;
  EXPECT_EQ(PlatformJoystick().Count(), 0u);
  EXPECT_FALSE(PlatformJoystick().GetRange(0, range));
  EXPECT_FALSE(PlatformJoystick().GetState(0, state));
  SetPlatform(nullptr);
}

TEST(PlatformJoystick, SdlControllerAxesDpadAndButtons) {
  TVirtualSdlJoystick pad(true);
  if (pad.Index() != 0) GTEST_SKIP() << "a real joystick is attached, or SDL has no joysticks";
  auto device = CreateSdlJoystick();
  ASSERT_GE(device->Count(), 1u);
  TJoystickRange range;
  ASSERT_TRUE(device->GetRange(0, range));
  EXPECT_EQ(range.XMin, 0u);
  EXPECT_EQ(range.XMax, 65535u);
  EXPECT_EQ(range.YMin, 0u);
  EXPECT_EQ(range.YMax, 65535u);

  struct TAxisCase {
    int16_t X, Y;
    uint32_t WantX, WantY;
  };
  // Signed axis values are shifted up by 32768: -32768 becomes 0, -1 becomes 32767 and 32767
  // becomes 65535.
  const TAxisCase axes[] = {{0, 0, 32768, 32768}, {-32768, 32767, 0, 65535}, {-1, 1, 32767, 32769}};
  for (const TAxisCase& c : axes) {
    pad.SetAxis(0, c.X);
    pad.SetAxis(1, c.Y);
    TJoystickState state = Read(*device, pad);
    EXPECT_EQ(state.X, c.WantX);
    EXPECT_EQ(state.Y, c.WantY);
  }
  // The button cases expect 32768 on each axis the D-pad leaves alone, so both must rest at the
  // centre first.
  pad.SetAxis(0, 0);
  pad.SetAxis(1, 0);

  struct TPadCase {
    int Button;
    uint32_t X, Y, Buttons;
  };
  // The shoulders are indexes 9 and 10 but report bits 4 and 5, so the button number is not the
  // bit number here. Start sets no bit, and the D-pad moves an axis to its end instead.
  const TPadCase buttons[] = {
      {PadA, 32768, 32768, 0x01},
      {PadB, 32768, 32768, 0x02},
      {PadX, 32768, 32768, 0x04},
      {PadY, 32768, 32768, 0x08},
      {PadLeftShoulder, 32768, 32768, 0x10},
      {PadRightShoulder, 32768, 32768, 0x20},
      {PadStart, 32768, 32768, 0},
      {PadLeft, 0, 32768, 0},
      {PadRight, 65535, 32768, 0},
      {PadUp, 32768, 0, 0},
      {PadDown, 32768, 65535, 0},
  };
  for (const TPadCase& c : buttons) {
    pad.SetButton(c.Button, true);
    TJoystickState state = Read(*device, pad);
    EXPECT_EQ(state.X, c.X) << "button " << c.Button;
    EXPECT_EQ(state.Y, c.Y) << "button " << c.Button;
    EXPECT_EQ(state.Buttons, c.Buttons) << "button " << c.Button;
    // Released again so that its bit or direction does not carry into the next case.
    pad.SetButton(c.Button, false);
  }
}

TEST(PlatformJoystick, SdlPlainJoystickAxesHatAndButtons) {
  TVirtualSdlJoystick stick(false);
  if (stick.Index() != 0) GTEST_SKIP() << "a real joystick is attached, or SDL has no joysticks";
  auto device = CreateSdlJoystick();
  TJoystickRange range;
  ASSERT_TRUE(device->GetRange(0, range));
  stick.SetAxis(0, 32767);
  stick.SetAxis(1, -32768);
  stick.SetButton(0, true);
  // On a plain joystick buttons 0 and 7 land in bits 0 and 7: 0x01 | 0x80 is 0x81.
  stick.SetButton(7, true);
  TJoystickState state = Read(*device, stick);
  EXPECT_EQ(state.X, 65535u);
  EXPECT_EQ(state.Y, 0u);
  EXPECT_EQ(state.Buttons, 0x81u);
  // Centred, so that the extremes read next can only come from the hat.
  stick.SetAxis(0, 0);
  stick.SetAxis(1, 0);
  stick.SetHat(8 | 4); // left and down
  state = Read(*device, stick);
  EXPECT_EQ(state.X, 0u);
  EXPECT_EQ(state.Y, 65535u);
}

TEST(PlatformJoystick, PollerReadsAnSdlController) {
  TVirtualSdlJoystick pad(true);
  if (pad.Index() != 0) GTEST_SKIP() << "a real joystick is attached, or SDL has no joysticks";
  auto platform = std::make_unique<THeadlessPlatform>();
  // Taken before the move empties the pointer; it stays valid while the installed platform lives.
  THeadlessPlatform& headless = *platform;
  SetPlatform(std::move(platform));
  SetPlatformJoystick(CreateSdlJoystick());
  {
    // The inner block ends the poller before the joystick and platform are taken away.
    TMultiInput input;
    pad.SetAxis(0, -30000);
    pad.SetButton(PadB, true);
    pad.Update();
    headless.Advance(17);
    input.Update();
    // X reads -30000 + 32768 = 2768, near the left end, and PadB gives ibCancel. Comparing the
    // whole set also shows that nothing else is held.
    EXPECT_EQ(input.Held(), (TInputButtons{ibLeft, ibCancel}));
    EXPECT_EQ(input.Direction(), idLeft);
  }
  SetPlatformJoystick(nullptr);
  SetPlatform(nullptr);
}

TEST(PlatformJoystick, SdlDeviceWithoutAJoystick) {
  auto device = CreateSdlJoystick();
  if (device->Count() != 0) GTEST_SKIP() << "a real joystick is attached";
  TJoystickRange range;
  TJoystickState state;
  EXPECT_FALSE(device->GetRange(0, range));
  EXPECT_FALSE(device->GetState(0, state));
}
