// Routines: resumable game logic as C++20 coroutines, owned by a component and stepped by the world.
//
//   engine::Routine Player::DoIntroSequence() {
//     mIntro = true;                          // runs before StartRoutine returns
//     co_await engine::WaitForSeconds{2.0f};  // scaled time; frozen at time scale 0
//     auto done = engine::WaitUntil([this] { return mLanded; });
//     co_await done;                          // never co_await a capturing lambda in one expression (g++ 12)
//     co_await FadeOut();                     // runs a child routine and waits for it
//   }
//   StartRoutine("DoIntroSequence", DoIntroSequence());
//   StopRoutine("DoIntroSequence");           // stops every running instance of that name
//
// Pass arguments to routines by value: a reference parameter must not be held across a suspension.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/io/AsyncOperation.h"

namespace engine {

class Component;
struct RoutineState;

class Routine {
public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    template <class A>
    decltype(auto) await_transform(A&& a);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : mHandle(h) {}
  Routine(Routine&& o) noexcept : mHandle(o.mHandle) { o.mHandle = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  // Hands the coroutine to the scheduler.
  Handle Release() {
    Handle h = mHandle;
    mHandle = nullptr;
    return h;
  }
  bool Valid() const { return static_cast<bool>(mHandle); }

private:
  Handle mHandle;
};

// A weak handle to a started routine. Empty if the routine was never started.
class RoutineHandle {
public:
  RoutineHandle() = default;
  RoutineHandle(uint32_t index, uint32_t generation) : mIndex(index), mGeneration(generation) {}
  bool Valid() const { return mGeneration != 0; }
  // True once the routine has ended, been stopped, or if it never started.
  bool Finished() const;
  uint32_t Index() const { return mIndex; }
  uint32_t Generation() const { return mGeneration; }

private:
  uint32_t mIndex = 0;
  uint32_t mGeneration = 0;
};

// The waits. Each names its clock.
struct WaitForNextFrame {};
struct WaitForFrames {
  int frames;
};
struct WaitForSeconds {  // scaled game time, at least one frame
  float seconds;
};
struct WaitForSecondsRealtime {  // real time, however long a frame takes; at least one frame
  float seconds;
};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};
struct WaitForAsync {
  std::shared_ptr<AsyncOperation> operation;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, Frames, Seconds, RealSeconds, EndOfFrame, Until, While, Routine, Async };

struct WaitAwaiter {
  RoutineState* state;
  WaitKind kind;
  double amount = 0;
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
  RoutineHandle awaited;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<>) noexcept;
  void await_resume() const noexcept {}
};

WaitAwaiter MakeAwaiter(RoutineState* s, WaitForNextFrame);
WaitAwaiter MakeAwaiter(RoutineState* s, std::nullptr_t);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForFrames w);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForSeconds w);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForSecondsRealtime w);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForEndOfFrame);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitUntil w);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitWhile w);
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForAsync w);
WaitAwaiter MakeAwaiter(RoutineState* s, RoutineHandle h);
// A child routine started on the same owner; stopping the parent stops it.
WaitAwaiter MakeAwaiter(RoutineState* s, Routine child);
}  // namespace detail

template <class A>
decltype(auto) Routine::promise_type::await_transform(A&& a) {
  return detail::MakeAwaiter(state, std::forward<A>(a));
}

}  // namespace engine
