#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

struct Probe {
  bool flag = false;
  int steps = 0;
  bool destructed = false;
  std::vector<std::string> log;
};

// Destroyed with the routine's frame: shows a stopped routine's locals are cleaned up.
struct Guard {
  Probe* p;
  ~Guard() { p->destructed = true; }
};

class Runner : public Component {
  ENGINE_COMPONENT(Runner)
  Probe* p = nullptr;

  Routine SetFlagThenWait() {
    p->flag = true;
    co_await WaitForSeconds{1.0f};
    p->steps++;
  }
  Routine Counter(std::string tag) {
    Guard g{p};
    for (;;) {
      p->log.push_back(tag);
      co_await WaitForNextFrame{};
    }
  }
  Routine EndsAtOnce() {
    p->log.push_back("child");
    co_return;
  }
  Routine Parent() {
    p->log.push_back("parent-before");
    co_await EndsAtOnce();
    p->log.push_back("parent-after");
    co_await WaitForNextFrame{};
  }
  Routine TwoFrames() {
    co_await WaitForNextFrame{};
    co_await WaitForNextFrame{};
    p->log.push_back("child-done");
  }
  Routine WaitsForHandle(RoutineHandle h) {
    co_await h;
    p->log.push_back("waiter-resumed@" + std::to_string(Time::frameCount()));
  }
  Routine RealWait(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    p->log.push_back("real");
  }
  Routine Conditions() {
    auto until = WaitUntil{[this] { return p->flag; }};
    co_await until;
    p->log.push_back("until");
    co_await WaitForFrames{3};
    p->log.push_back("frames@" + std::to_string(Time::frameCount()));
    co_await WaitForSecondsRealtime{0.5f};
    p->log.push_back("real@" + std::to_string(Time::frameCount()));
    co_await WaitForEndOfFrame{};
    p->log.push_back("eof");
  }
};

struct Killer : Component {
  ENGINE_COMPONENT(Killer)
  int after = 0;
  Routine Run() {
    co_await WaitForNextFrame{};
    DestroyImmediate(&gameObject());
    ++after;  // the body runs on to its next wait
    co_await WaitForNextFrame{};
    ++after;
  }
};

struct Fixture {
  World world;
  Probe probe;
  SceneObject* obj = SceneObject::Create("runner");
  Runner* r = obj->AddComponent<Runner>();
  Fixture() { r->p = &probe; }
};

}  // namespace

TEST(SceneRoutine, RunsToFirstWaitBeforeStartReturns) {
  Fixture f;
  f.r->StartRoutine(f.r->SetFlagThenWait());
  EXPECT_TRUE(f.probe.flag);
  EXPECT_EQ(f.probe.steps, 0);
}

TEST(SceneRoutine, OneSecondWaitFrozenAtTimeScaleZero) {
  Fixture f;
  f.world.SetTimeScale(0);
  RoutineHandle h = f.r->StartRoutine(f.r->SetFlagThenWait());
  for (int i = 0; i < 300; ++i) f.world.Step();
  EXPECT_EQ(f.probe.steps, 0);
  EXPECT_FALSE(h.Finished());
  f.world.SetTimeScale(1);
  for (int i = 0; i < 59; ++i) f.world.Step();
  EXPECT_EQ(f.probe.steps, 0);
  f.world.Step();
  f.world.Step();
  EXPECT_EQ(f.probe.steps, 1);
  EXPECT_TRUE(h.Finished());
}

TEST(SceneRoutine, StopByNameStopsEveryInstanceAndDestroysLocals) {
  Fixture f;
  f.r->StartRoutine("Count", f.r->Counter("a"));
  f.r->StartRoutine("Count", f.r->Counter("b"));
  f.r->StartRoutine("Other", f.r->Counter("c"));
  f.world.Step();
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));  // resumed in start order
  f.r->StopRoutine("Count");
  EXPECT_TRUE(f.probe.destructed);
  EXPECT_FALSE(f.r->IsRoutineRunning("Count"));
  EXPECT_TRUE(f.r->IsRoutineRunning("Other"));
  f.probe.log.clear();
  f.world.Step();
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"c"}));
}

// An owner's list of routines loses entries from anywhere (routines stopped by handle, by name, or ending on their
// own) and must still know exactly which are left, and still resume them in start order.
TEST(SceneRoutine, OwnerKeepsTrackOfItsRoutinesWhicheverEndsFirst) {
  Fixture f;
  std::vector<RoutineHandle> h;
  for (int i = 0; i < 8; ++i) h.push_back(f.r->StartRoutine(i % 2 ? "Odd" : "Even", f.r->Counter(std::to_string(i))));
  RoutineHandle once = f.r->StartRoutine("Once", f.r->TwoFrames());
  EXPECT_EQ(f.r->RunningRoutineCount(), 9u);
  f.r->StopRoutine(h[0]);  // the first entry
  f.r->StopRoutine(h[7]);  // the last one
  f.r->StopRoutine(h[4]);  // one in the middle
  EXPECT_EQ(f.r->RunningRoutineCount(), 6u);
  f.probe.log.clear();
  f.world.Step();
  f.world.Step();  // "Once" ends by itself here
  EXPECT_TRUE(once.Finished());
  EXPECT_FALSE(f.r->IsRoutineRunning("Once"));
  EXPECT_EQ(f.r->RunningRoutineCount(), 5u);
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"1", "2", "3", "5", "6", "1", "2", "3", "5", "6", "child-done"}));
  f.r->StopRoutine("Odd");
  EXPECT_FALSE(f.r->IsRoutineRunning("Odd"));
  EXPECT_TRUE(f.r->IsRoutineRunning("Even"));
  EXPECT_EQ(f.r->RunningRoutineCount(), 2u);
  f.probe.log.clear();
  f.world.Step();
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"2", "6"}));
  f.r->StopAllRoutines();
  EXPECT_EQ(f.r->RunningRoutineCount(), 0u);
}

TEST(SceneRoutine, WaitingOnOneThatEndsInItsFirstStepCarriesOnAtOnce) {
  Fixture f;
  f.r->StartRoutine(f.r->Parent());
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"parent-before", "child", "parent-after"}));
}

TEST(SceneRoutine, WaiterResumesInTheFrameTheRoutineEnds) {
  Fixture f;
  RoutineHandle child = f.r->StartRoutine(f.r->TwoFrames());
  f.r->StartRoutine(f.r->WaitsForHandle(child));
  f.world.Step();
  f.world.Step();
  EXPECT_EQ(f.probe.log, (std::vector<std::string>{"child-done", "waiter-resumed@2"}));
}

TEST(SceneRoutine, StoppedRoutineCountsAsFinishedForItsWaiter) {
  Fixture f;
  RoutineHandle child = f.r->StartRoutine("child", f.r->Counter("x"));
  f.r->StartRoutine(f.r->WaitsForHandle(child));
  f.world.Step();
  f.r->StopRoutine("child");
  f.world.Step();
  ASSERT_FALSE(f.probe.log.empty());
  EXPECT_EQ(f.probe.log.back(), "waiter-resumed@2");
}

TEST(SceneRoutine, DeactivateAndDestroyStopRoutinesDisableDoesNot) {
  Fixture f;
  f.r->StartRoutine(f.r->Counter("x"));
  f.r->SetEnabled(false);
  f.world.Step();
  EXPECT_EQ(f.probe.log.size(), 2u);  // still running while the component is disabled
  f.obj->SetActive(false);
  EXPECT_TRUE(f.probe.destructed);
  f.world.Step();
  EXPECT_EQ(f.probe.log.size(), 2u);
  EXPECT_EQ(f.world.runningRoutines(), 0u);
}

TEST(SceneRoutine, StartOnInactiveObjectStartsNothingAndWarns) {
  Fixture f;
  f.obj->SetActive(false);
  LogCapture cap;
  RoutineHandle h = f.r->StartRoutine(f.r->SetFlagThenWait());
  EXPECT_FALSE(f.probe.flag);
  EXPECT_TRUE(h.Finished());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "inactive"));
}

TEST(SceneRoutine, ConditionFramesRealtimeEndOfFrame) {
  Fixture f;
  f.world.SetTimeScale(0);  // real-time waits ignore the scale
  f.r->StartRoutine(f.r->Conditions());
  f.world.Step();
  EXPECT_TRUE(f.probe.log.empty());
  f.probe.flag = true;
  f.world.Step();  // frame 2: until satisfied
  ASSERT_EQ(f.probe.log.size(), 1u);
  for (int i = 0; i < 3; ++i) f.world.Step();
  ASSERT_EQ(f.probe.log.size(), 2u);
  EXPECT_EQ(f.probe.log[1], "frames@5");
  for (int i = 0; i < 30; ++i) f.world.Step();
  ASSERT_GE(f.probe.log.size(), 3u);
  EXPECT_EQ(f.probe.log[2], "real@35");
  EXPECT_EQ(f.probe.log.back(), "eof");  // end of the same frame
}

namespace {
// A wall clock the test moves by hand.
std::chrono::steady_clock::time_point gFakeNow{};
std::chrono::steady_clock::time_point FakeClock() { return gFakeNow; }
}  // namespace

// A hitch caps the frame clock at a third of a second, but a real-time wait counts the wall clock: a frame
// that took two seconds ends a one-second wait, while the scaled clock and the frame clock stay capped.
TEST(SceneRoutine, RealtimeWaitCountsTheWallClockThroughAHitch) {
  using namespace std::chrono_literals;
  Fixture f;
  gFakeNow = {};
  f.world.SetFixedStep(false);
  f.world.SetClock(&FakeClock);
  f.r->StartRoutine(f.r->RealWait(1.0f));
  f.r->StartRoutine(f.r->SetFlagThenWait());
  gFakeNow += 10ms;
  f.world.Step();
  EXPECT_TRUE(f.probe.log.empty());
  gFakeNow += 2s;
  f.world.Step();
  EXPECT_EQ(f.probe.log, std::vector<std::string>{"real"});
  EXPECT_NEAR(f.world.unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(f.world.realtimeSinceStartup(), 2.01f, 1e-4f);
  EXPECT_EQ(f.probe.steps, 0);  // scaled time saw the capped frame only

  // Started between frames, a wait counts from the clock's reading then, not from the last frame's start.
  gFakeNow += 900ms;
  f.r->StartRoutine(f.r->RealWait(0.5f));
  gFakeNow += 400ms;
  f.world.Step();
  EXPECT_EQ(f.probe.log.size(), 1u);
  gFakeNow += 100ms;
  f.world.Step();
  EXPECT_EQ(f.probe.log.size(), 2u);
}

TEST(SceneRoutine, RoutineThatDestroysItsOwnerStopsCleanly) {
  World world;
  auto* k = SceneObject::Create("k")->AddComponent<Killer>();
  Ref<Killer> rk(k);
  k->StartRoutine(k->Run());
  world.Step();
  EXPECT_FALSE(rk);
  world.Step();
  EXPECT_EQ(world.runningRoutines(), 0u);
}
