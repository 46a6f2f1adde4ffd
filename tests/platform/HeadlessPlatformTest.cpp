/*
 * Runs the headless platform on its virtual clock, so that each timer and date result follows from
 * the calls to Advance. Key, focus and close events are queued on the platform and reach a
 * listener through PumpEvents; the listener here turns them into strings that the tests compare as
 * a whole, order included. The key snapshot is shared state: pumping changes it, IsKeyDown and the
 * press latch read it, and resting timers wake on its changes. The last test works on a snapshot
 * alone, without a platform.
 */
#include "platform/HeadlessPlatform.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

class TRecorder : public TPlatformEvents {
public:
  // The suffixes come in a fixed order, repeat before alt, because the tests compare whole strings
  // such as "down RETURN repeat alt".
  void KeyDown(int key, bool repeat, bool alt) override {
    Log.push_back("down " + VirtualKeyName(key) + (repeat ? " repeat" : "") + (alt ? " alt" : ""));
  }
  void KeyUp(int key) override { Log.push_back("up " + VirtualKeyName(key)); }
  void CloseRequested() override { Log.push_back("close"); }
  void ActiveChanged(bool active) override { Log.push_back(active ? "active" : "inactive"); }
  void MouseMoved(int, int) override {}
  std::vector<std::string> Log;
};

} // namespace

TEST(HeadlessPlatform, TimersRunAsTheVirtualClockPasses) {
  THeadlessPlatform platform;
  std::vector<uint32_t> ticks;
  // The callback reads the clock while Advance is still running. It must see its own due time, 10,
  // 20 or 30, and not the 35 at which Advance ends.
  auto timer = platform.StartTimer(10, [&] { ticks.push_back(platform.TimeMs()); });
  platform.Advance(35);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(platform.TimeMs(), 35u);
  // The handle owns the timer: dropping it ends the calls. Otherwise the next 100 ms would add ten
  // more ticks.
  timer.reset();
  platform.Advance(100);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST(HeadlessPlatform, KeyEventsUpdateTheSnapshotAndItsLatch) {
  THeadlessPlatform platform;
  TRecorder recorder;
  platform.QueueKey(VK_LMENU, true);
  platform.QueueKey(VK_RETURN, true);
  // A second press with no release between is what makes the repeat. Alt is still held from the
  // first event, so both RETURN presses carry it, and so does the press of LMENU itself.
  platform.QueueKey(VK_RETURN, true);
  platform.QueueKey(VK_RETURN, false);
  platform.PumpEvents(recorder);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"down LMENU alt", "down RETURN alt",
                                                    "down RETURN repeat alt", "up RETURN"}));
  EXPECT_FALSE(platform.IsKeyDown(VK_RETURN));
  EXPECT_TRUE(platform.IsKeyDown(VK_MENU));
  // RETURN is already up here, yet its press is still in the latch, so a tap that falls between
  // two reads is not lost.
  auto latch = platform.Keys().TakePressLatch();
  // The latch is an array of 64-bit words: the key code's upper bits pick the word and its low six
  // bits the bit. VK_RETURN is 13, so this is bit 13 of word 0.
  EXPECT_TRUE((latch[VK_RETURN >> 6] >> (VK_RETURN & 63)) & 1);
  EXPECT_EQ(platform.Keys().TakePressLatch()[VK_RETURN >> 6], 0u);
}

// The generic modifier stays down while either side is, for Shift, Ctrl and Alt alike.
TEST(HeadlessPlatform, AGenericModifierIsDownWhileEitherSideIs) {
  // In each row: the side released first, the side still held, the generic key. The Alt row starts
  // with the right side, so both release orders occur.
  const int sides[][3] = {{VK_LSHIFT, VK_RSHIFT, VK_SHIFT},
                          {VK_LCONTROL, VK_RCONTROL, VK_CONTROL},
                          {VK_RMENU, VK_LMENU, VK_MENU}};
  for (const auto& side : sides) {
    THeadlessPlatform platform;
    TRecorder recorder;
    platform.QueueKey(side[0], true);
    platform.QueueKey(side[1], true);
    platform.QueueKey(side[0], false);
    platform.PumpEvents(recorder);
    EXPECT_TRUE(platform.IsKeyDown(side[2])) << VirtualKeyName(side[2]);
    platform.QueueKey(side[1], false);
    platform.PumpEvents(recorder);
    EXPECT_FALSE(platform.IsKeyDown(side[2])) << VirtualKeyName(side[2]);
  }
}

TEST(HeadlessPlatform, ScheduledKeysArriveDuringTheFrameBefore) {
  THeadlessPlatform platform;
  TRecorder recorder;
  platform.ScheduleKey(3, 'Z', true);
  platform.PumpEvents(recorder); // frame 1
  EXPECT_TRUE(recorder.Log.empty());
  // This moves the platform on to frame 2, whose pump already delivers the key scheduled for frame
  // 3.
  platform.FrameCompleted();
  platform.PumpEvents(recorder); // frame 2
  EXPECT_EQ(recorder.Log, std::vector<std::string>{"down Z"});
}

TEST(HeadlessPlatform, CloseRequestAndActivation) {
  THeadlessPlatform platform;
  TRecorder recorder;
  platform.QueueKey('X', true);
  platform.PumpEvents(recorder);
  platform.SetActive(false);
  platform.PostCloseRequest();
  platform.PumpEvents(recorder);
  // The release of X caused by losing the focus shows in the snapshot but sends no "up X" to the
  // listener.
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"down X", "inactive", "close"}));
  EXPECT_FALSE(platform.IsKeyDown('X')) << "losing the focus releases every key";
}

TEST(VirtualKeys, NamesRoundTrip) {
  for (const char* name : {"LEFT", "RETURN", "ESCAPE", "SHIFT", "F12", "Z", "0", "NUMPAD4"})
    EXPECT_EQ(VirtualKeyName(VirtualKeyFromName(name)), name);
  EXPECT_EQ(VirtualKeyFromName("f4"), VK_F4);
  EXPECT_EQ(VirtualKeyFromName("nonsense"), -1);
}

TEST(HeadlessPlatform, TheDateFollowsTheVirtualClockAndTheDeviceDateTheRealOne) {
  THeadlessPlatform headless;
  EXPECT_DOUBLE_EQ(headless.LocalDateTime(), 46023.0) << "1 January 2026, midnight";
  // Dates count days, with the time as the fraction: six hours are a quarter of a day.
  headless.Advance(6 * 3600 * 1000);
  EXPECT_DOUBLE_EQ(headless.LocalDateTime(), 46023.25);
  // The base's answer is today's local date: within a day of the UTC one.
  const double utc = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
  // The qualified call bypasses the headless override and runs the base's version, which uses the
  // real clock.
  EXPECT_NEAR(headless.TPlatform::LocalDateTime(), utc, 1.0);
}

// A resting timer lets its due times pass without a call until the key state or the active
// state changes; then it is called again at the period's own times.
TEST(HeadlessPlatform, ARestingTimerWaitsForAChangeOfTheKeysOnItsOwnTimes) {
  THeadlessPlatform platform;
  std::vector<uint32_t> ticks;
  bool rest = false;
  auto timer = platform.StartRestingTimer(
      10, [&] { ticks.push_back(platform.TimeMs()); }, [&] { return rest; });
  platform.Advance(25);
  rest = true;
  platform.Advance(30); // called at 30, then resting through 40 and 50
  EXPECT_EQ(ticks, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(platform.RestedTicks(), 2);
  // The clock stands at 55. The key change does not call the timer at once; the call comes at 60,
  // the next multiple of its period.
  platform.Keys().SetDown('A', true);
  platform.Advance(20); // 60 is called, rests again at 70
  platform.SetActive(false);
  platform.Advance(10);
  platform.Keys().SetDown('A', false);
  platform.Advance(10);
  platform.Advance(10); // resting: nothing changed since 100
  rest = false;
  // No key is held any more, but ReleaseAll still counts as a change. With rest now false, both
  // 110 and 120 are called.
  platform.Keys().ReleaseAll();
  platform.Advance(20);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{10, 20, 30, 60, 80, 90, 110, 120}));
  // The skipped due times are 40, 50, 70 and 100.
  EXPECT_EQ(platform.RestedTicks(), 4);
  timer.reset();
  platform.Advance(100);
  EXPECT_EQ(ticks.size(), 8u);
}

// Every change of the key snapshot moves its count and calls its change hook; reading the
// snapshot or taking its latch does not.
TEST(HeadlessPlatform, TheKeySnapshotCountsItsChanges) {
  struct TCase {
    const char* What;
    void (*Act)(TKeySnapshot&);
    uint32_t Moves;
  };
  // Each case starts from a fresh snapshot, so "key up" and "release all" act on keys that are not
  // down and still count as one change.
  const TCase cases[] = {
      {"key down", [](TKeySnapshot& k) { k.SetDown(VK_RETURN, true); }, 1},
      {"key up", [](TKeySnapshot& k) { k.SetDown(VK_RETURN, false); }, 1},
      {"release all", [](TKeySnapshot& k) { k.ReleaseAll(); }, 1},
      {"active state", [](TKeySnapshot& k) { k.NoteChange(); }, 1},
      {"two keys", [](TKeySnapshot& k) { k.SetDown('A', true), k.SetDown('B', true); }, 2},
      {"reading", [](TKeySnapshot& k) { (void)k.IsDown(VK_RETURN); }, 0},
      {"taking the latch", [](TKeySnapshot& k) { (void)k.TakePressLatch(); }, 0},
  };
  for (const TCase& c : cases) {
    TKeySnapshot keys;
    uint32_t calls = 0;
    keys.OnChange = [&] { ++calls; };
    const uint32_t before = keys.Changes();
    c.Act(keys);
    EXPECT_EQ(keys.Changes() - before, c.Moves) << c.What;
    EXPECT_EQ(calls, c.Moves) << c.What;
  }
}
