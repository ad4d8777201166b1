#include "engine/scene/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(std::function<Clock::time_point()> now, std::function<void(Clock::duration)> sleep)
    : mNow(std::move(now)), mSleep(std::move(sleep)) {
  if (!mSleep) mSleep = [](Clock::duration d) { std::this_thread::sleep_for(d); };
}

FramePacer::Clock::duration FramePacer::FramePeriod(int targetFps, int vsyncRefreshHz) {
  using std::chrono::duration;
  using std::chrono::duration_cast;
  if (vsyncRefreshHz > 0) {
    // A vsync'd display sets the pace. The bound sits 10% above its rate: a swap that really waits is never
    // delayed by it, one that does not wait still leaves the machine alone.
    const int fps = targetFps > vsyncRefreshHz ? targetFps : vsyncRefreshHz;
    return duration_cast<Clock::duration>(duration<double>(1.0 / (fps * 1.1)));
  }
  if (targetFps <= 0) return Clock::duration::zero();
  return duration_cast<Clock::duration>(duration<double>(1.0 / targetFps));
}

FramePacer::Clock::duration FramePacer::Wait(int targetFps, int vsyncRefreshHz) {
  const Clock::duration period = FramePeriod(targetFps, vsyncRefreshHz);
  const Clock::time_point now = mNow();
  if (!mStarted || period == Clock::duration::zero()) {
    mStarted = true;
    mDeadline = now;
    return Clock::duration::zero();
  }
  // Deadlines follow each other a period apart, so the average rate is the target even though each sleep
  // wakes a little late. A frame that ran past its deadline by more than a period starts the count afresh
  // rather than rushing the next frames to catch up.
  mDeadline += period;
  if (now >= mDeadline) {
    if (now - mDeadline > period) mDeadline = now;
    return Clock::duration::zero();
  }
  const Clock::duration wait = mDeadline - now;
  mSleep(wait);
  return wait;
}

}  // namespace engine
