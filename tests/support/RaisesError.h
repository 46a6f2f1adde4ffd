// Checking that a call fails with the engine's error and its exact message, for
// EXPECT_TRUE(RaisesError([&] { ... }, "message")).
#pragma once

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Success when the call raises the error (an Exception, or the kind of one given) with the
// message; otherwise a failure that says which message came instead, or that none did. Other
// throws pass through.
template <class TError = Exception>
::testing::AssertionResult RaisesError(const std::function<void()>& call,
                                       const std::string& message) {
  try {
    call();
  } catch (const TError& e) {
    if (e.Message == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "raised \"" << e.Message << "\" instead of \"" << message << "\"";
  }
  return ::testing::AssertionFailure() << "no error; expected \"" << message << "\"";
}

// The error of a link (a program-wide pointer or an installed seam) that is missing.
inline ::testing::AssertionResult RaisesMissingLink(const std::function<void()>& call,
                                                    const std::string& link) {
  return RaisesError(call, link + " is not installed.");
}
