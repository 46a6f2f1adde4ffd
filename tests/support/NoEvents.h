// The platform's events for tests that pump the message loop and want none of them.
#pragma once

#include "platform/Platform.h"

class TNoEvents : public TPlatformEvents {
public:
  void KeyDown(int, bool, bool) override {}
  void KeyUp(int) override {}
  void CloseRequested() override {}
  void ActiveChanged(bool) override {}
  void MouseMoved(int, int) override {}
};
