// A test fixture that installs a fresh headless back-end and a fresh application object.
#pragma once

#include "platform/Application.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

class THeadlessTest : public ::testing::Test {
protected:
  void SetUp() override {
    FreshPlatform();
    Application.ResetForRun();
  }
  // A new headless back-end: clock, frame count and logs start again.
  void FreshPlatform() {
    auto platform = std::make_unique<THeadlessPlatform>();
    Headless = platform.get();
    SetPlatform(std::move(platform));
  }
  void TearDown() override {
    Application.ResetForRun();
    SetPlatform(nullptr);
  }
  THeadlessPlatform* Headless = nullptr;
};
