// Keeps the frame loop to the game's target frame rate when nothing else does. Windowed with a working
// vsync the buffer swap already waits for the display and the pacer's wait is about nothing; without one (a
// virtual display, some drivers, headless) a static screen would otherwise redraw as fast as the machine
// goes and burn whole cores.
//
//   engine::FramePacer pacer;
//   for (;;) {
//     world.Step();
//     pacer.Wait(engine::Application::targetFrameRate(), vsyncRefreshRate);
//   }
//
// Headless runs with a frame count (tests, self-play) are not paced: their frames are a fixed step anyway.
#pragma once

#include <chrono>
#include <functional>

namespace engine {

class FramePacer {
public:
  using Clock = std::chrono::steady_clock;
  // The clock and the sleep, replaceable for tests.
  FramePacer(std::function<Clock::time_point()> now = Clock::now,
             std::function<void(Clock::duration)> sleep = nullptr);

  // The shortest time between two frames. `targetFps` <= 0: no target. `vsyncRefreshHz`: the display's refresh
  // rate while vsync is on (0 when it is off or the rate is unknown); a vsync'd display faster than the target
  // keeps its own pace, and the pacer only stops a vsync that does not wait (a little above its rate, so that it
  // never makes a working one miss a refresh). Zero: unpaced.
  static Clock::duration FramePeriod(int targetFps, int vsyncRefreshHz);

  // Waits out the rest of the frame that began when the last Wait returned (or when the pacer was made).
  // Returns how long it waited.
  Clock::duration Wait(int targetFps, int vsyncRefreshHz);

private:
  std::function<Clock::time_point()> mNow;
  std::function<void(Clock::duration)> mSleep;
  Clock::time_point mDeadline;
  bool mStarted = false;
};

}  // namespace engine
