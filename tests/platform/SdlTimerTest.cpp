// The SDL back-end's timers on their own threads. Only what cannot depend on the machine's
// speed is checked: a resting timer is never called until the keys change, and then it is.
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits (up to a bound far beyond any machine's delay) until the count reaches `wanted`.
bool ReachesCount(const std::atomic<int>& count, int wanted) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count.load() < wanted) {
    if (std::chrono::steady_clock::now() > bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace

TEST(SdlTimer, ARestingTimerIsCalledAgainOnlyAfterTheKeysChange) {
  std::unique_ptr<TPlatform> platform = CreateSdlPlatform();
  std::atomic<int> calls{0};
  std::atomic<bool> rest{true};
  auto timer = platform->StartRestingTimer(
      1, [&] { ++calls; }, [&] { return rest.load(); });
  ASSERT_TRUE(ReachesCount(calls, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50)); // fifty periods
  EXPECT_EQ(calls.load(), 1) << "called while resting";
  platform->Keys().SetDown(VK_RETURN, true);
  ASSERT_TRUE(ReachesCount(calls, 2));
  rest = false;
  platform->Keys().SetDown(VK_RETURN, false);
  EXPECT_TRUE(ReachesCount(calls, 6)) << "no rest asked: called every period";
  timer.reset();
  const int stopped = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls.load(), stopped) << "called after its end";
}

// A timer ended while it rests stops at once instead of waiting for a change.
TEST(SdlTimer, ARestingTimerEndsWithoutAChange) {
  std::unique_ptr<TPlatform> platform = CreateSdlPlatform();
  std::atomic<int> calls{0};
  auto timer = platform->StartRestingTimer(
      1, [&] { ++calls; }, [] { return true; });
  ASSERT_TRUE(ReachesCount(calls, 1));
  timer.reset();                       // would hang here if the rest ignored the end
  platform->Keys().SetDown('A', true); // no timer left to rouse
  EXPECT_EQ(calls.load(), 1);
}
