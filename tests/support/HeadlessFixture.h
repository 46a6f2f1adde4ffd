// A test fixture that installs a fresh headless back-end and a fresh application object.
#pragma once

#include "platform/Application.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

class THeadlessTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto platform = std::make_unique<THeadlessPlatform>();
    Headless = platform.get();
    SetPlatform(std::move(platform));
    Application.ResetForRun();
  }
  void TearDown() override {
    Application.ResetForRun();
    SetPlatform(nullptr);
  }
  THeadlessPlatform* Headless = nullptr;
};
