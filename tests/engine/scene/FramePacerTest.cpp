// [Engine][FramePacer] The frame loop's pace: the shortest frame for a target rate, with and without a
// vsync'd display, and the waits that keep a fast loop to it on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/scene/FramePacer.h"

namespace {

using engine::FramePacer;
using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = FramePacer::Clock;

double Ms(Clock::duration d) { return duration<double, std::milli>(d).count(); }

TEST(EngineFramePacer, PeriodFollowsTheTargetUnlessAVsyncedDisplayIsFaster) {
  struct Case {
    int target, refresh;
    double ms;
  };
  const Case cases[] = {
      {60, 0, 1000.0 / 60},           // no vsync: the target
      {30, 0, 1000.0 / 30},
      {-1, 0, 0},                     // no target, no vsync: unpaced
      {0, 0, 0},
      {60, 60, 1000.0 / 66},          // vsync at the target: only a swap that does not wait is held back
      {60, 144, 1000.0 / (144 * 1.1)},  // a faster display keeps its own pace
      {-1, 75, 1000.0 / (75 * 1.1)},
      {240, 60, 1000.0 / 264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " fps, display " + std::to_string(c.refresh) + " Hz");
    EXPECT_NEAR(Ms(FramePacer::FramePeriod(c.target, c.refresh)), c.ms, 0.001);
  }
}

TEST(EngineFramePacer, AFastLoopWaitsOutEachFrameAndASlowFrameIsNotMadeUpFor) {
  Clock::time_point now{};
  std::vector<Clock::duration> slept;
  FramePacer pacer([&] { return now; }, [&](Clock::duration d) {
    slept.push_back(d);
    now += d;
  });
  EXPECT_EQ(pacer.Wait(60, 0), Clock::duration::zero()) << "the first frame has nothing to wait for";

  // Frames of 2 ms at 60 fps: 100 of them take 100/60 s, not 0.2 s.
  const Clock::time_point start = now;
  for (int i = 0; i < 100; ++i) {
    now += milliseconds(2);
    pacer.Wait(60, 0);
  }
  EXPECT_NEAR(duration<double>(now - start).count(), 100.0 / 60, 1e-4);
  EXPECT_NEAR(Ms(slept.back()), 1000.0 / 60 - 2, 1e-3);

  // One frame of 50 ms: no wait, and the next frames do not rush to catch up.
  now += milliseconds(50);
  EXPECT_EQ(pacer.Wait(60, 0), Clock::duration::zero());
  now += milliseconds(2);
  EXPECT_NEAR(Ms(pacer.Wait(60, 0)), 1000.0 / 60 - 2, 1e-3);

  // A frame a little late (a sleep that woke late) is balanced by the next one, so the rate holds.
  now += microseconds(17000);
  EXPECT_EQ(pacer.Wait(60, 0), Clock::duration::zero());
  now += milliseconds(2);
  EXPECT_NEAR(Ms(pacer.Wait(60, 0)), 2 * 1000.0 / 60 - 17 - 2, 1e-3);

  // Unpaced: never waits.
  slept.clear();
  for (int i = 0; i < 10; ++i) {
    now += milliseconds(1);
    EXPECT_EQ(pacer.Wait(-1, 0), Clock::duration::zero());
  }
  EXPECT_TRUE(slept.empty());
}

TEST(EngineFramePacer, TheRealSleepWaits) {
  FramePacer pacer;
  pacer.Wait(100, 0);
  const Clock::time_point before = Clock::now();
  pacer.Wait(100, 0);
  EXPECT_GE(Clock::now() - before, milliseconds(5)) << "a 10 ms frame that took next to nothing is waited out";
}

}  // namespace
