#include "engine/scene/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/io/Log.h"
#include "engine/scene/World.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (mHandle) mHandle.destroy();
    mHandle = o.mHandle;
    o.mHandle = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (mHandle) mHandle.destroy();
}

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("Routine '" + (state ? state->name : std::string()) + "' stopped by an exception: " + what);
}

bool RoutineHandle::Finished() const {
  World* w = World::TryGet();
  return !w || !w->RoutineFromHandle(*this);
}

namespace detail {

bool WaitAwaiter::await_ready() const noexcept {
  // A routine asked to stop must reach a suspension point so its resumer can end it.
  if (state && state->stopRequested) return false;
  switch (kind) {
    case WaitKind::Routine: return awaited.Finished();
    case WaitKind::Frames: return amount <= 0;
    default: return false;
  }
}

void WaitAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
  RoutineState* s = state;
  World& w = World::Get();
  s->wait = kind;
  s->waitAfterFrame = w.frameCount();
  s->condition = std::move(condition);
  s->operation = std::move(operation);
  s->awaited = awaited;
  switch (kind) {
    case WaitKind::Frames: s->waitUntil = static_cast<double>(w.frameCount()) + amount; break;
    case WaitKind::Seconds: s->waitUntil = w.timeAsDouble() + amount; break;
    // From the clock's reading now: a routine may start between frames, long after the last one began.
    case WaitKind::RealSeconds: s->waitUntil = w.RealtimeNow() + amount; break;
    case WaitKind::EndOfFrame:
      if (!s->inEndOfFrameList) {
        s->inEndOfFrameList = true;
        w.mEndOfFrame.push_back(s);
      }
      break;
    case WaitKind::Routine:
      if (RoutineState* a = w.RoutineFromHandle(awaited)) a->waiters.push_back({s->index, s->generation});
      break;
    default: break;
  }
}

WaitAwaiter MakeAwaiter(RoutineState* s, WaitForNextFrame) { return {s, WaitKind::NextFrame}; }
WaitAwaiter MakeAwaiter(RoutineState* s, std::nullptr_t) { return {s, WaitKind::NextFrame}; }
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForFrames w) { return {s, WaitKind::Frames, double(w.frames)}; }
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForSeconds w) { return {s, WaitKind::Seconds, double(w.seconds)}; }
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForSecondsRealtime w) {
  return {s, WaitKind::RealSeconds, double(w.seconds)};
}
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForEndOfFrame) { return {s, WaitKind::EndOfFrame}; }
WaitAwaiter MakeAwaiter(RoutineState* s, WaitUntil w) {
  WaitAwaiter a{s, WaitKind::Until};
  a.condition = std::move(w.condition);
  return a;
}
WaitAwaiter MakeAwaiter(RoutineState* s, WaitWhile w) {
  WaitAwaiter a{s, WaitKind::While};
  a.condition = std::move(w.condition);
  return a;
}
WaitAwaiter MakeAwaiter(RoutineState* s, WaitForAsync w) {
  WaitAwaiter a{s, WaitKind::Async};
  a.operation = std::move(w.operation);
  return a;
}
WaitAwaiter MakeAwaiter(RoutineState* s, RoutineHandle h) {
  WaitAwaiter a{s, WaitKind::Routine};
  a.awaited = h;
  return a;
}
WaitAwaiter MakeAwaiter(RoutineState* s, Routine child) {
  WaitAwaiter a{s, WaitKind::Routine};
  if (s->stopRequested || !s->owner) return a;  // the child never starts; awaited stays empty (finished)
  World& w = World::Get();
  a.awaited = w.StartRoutine(*s->owner, std::string(), std::move(child));
  if (RoutineState* c = w.RoutineFromHandle(a.awaited)) {
    c->parent = s;
    s->children.push_back(c);
  }
  return a;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------
// The scheduler

RoutineState* World::RoutineFromHandle(RoutineHandle h) const {
  if (!h.Valid() || h.Index() >= mRoutineSlots.size()) return nullptr;
  RoutineState* s = mRoutineSlots[h.Index()].get();
  if (!s || s->generation != h.Generation() || s->finished) return nullptr;
  return s;
}

RoutineState* World::AllocRoutine() {
  uint32_t index;
  if (!mFreeRoutineSlots.empty()) {
    index = mFreeRoutineSlots.back();
    mFreeRoutineSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(mRoutineSlots.size());
    mRoutineSlots.push_back(std::make_unique<RoutineState>());
    mRoutineSlots.back()->generation = 0;
  }
  RoutineState* s = mRoutineSlots[index].get();
  uint32_t gen = s->generation + 1;
  if (gen == 0) gen = 1;
  *s = RoutineState{};
  s->index = index;
  s->generation = gen;
  return s;
}

RoutineHandle World::StartRoutine(Component& owner, const std::string& name, Routine routine) {
  if (!routine.Valid()) return {};
  SceneObject* o = owner.mOwner;
  if (!o || !o->activeInHierarchy() || owner.mDestroying) {
    Log::Warning("Coroutine '" + name + "' couldn't be started because the game object '" +
                 (o ? o->name() : std::string("?")) + "' is inactive!");
    return {};  // the Routine's destructor frees the frame
  }
  RoutineState* s = AllocRoutine();
  s->handle = routine.Release();
  s->handle.promise().state = s;
  s->owner = &owner;
  s->name = name;
  s->startOrder = mNextRoutineOrder++;
  mRoutineOrder.push_back(s);
  s->ownerSlot = static_cast<uint32_t>(owner.mRoutines.size());
  owner.mRoutines.push_back(s);
  ++mRoutineCount;
  RoutineHandle h{s->index, s->generation};
  RunStep(s);
  return h;
}

void World::RunStep(RoutineState* s) {
  if (s->finished) return;
  s->running = true;
  s->wait = detail::WaitKind::None;
  s->condition = nullptr;
  s->operation.reset();
  s->handle.resume();
  s->running = false;
  if (s->finished) return;
  if (s->handle.done() || s->stopRequested) FinishRoutine(s, !s->stopRequested);
}

void World::FinishRoutine(RoutineState* s, bool resumeWaiters) {
  if (s->finished) return;
  s->finished = true;
  --mRoutineCount;
  if (s->handle) {
    s->handle.destroy();  // locals of a stopped routine are destroyed here
    s->handle = nullptr;
  }
  if (s->owner) {
    // A searching erase made thousands of routines of one owner ending together quadratic.
    std::vector<RoutineState*>& list = s->owner->mRoutines;
    RoutineState* last = list.back();
    list[s->ownerSlot] = last;
    last->ownerSlot = s->ownerSlot;
    list.pop_back();
  }
  s->owner = nullptr;
  s->condition = nullptr;
  s->operation.reset();
  // Stops pass down to children the routine was waiting on.
  auto children = std::move(s->children);
  for (RoutineState* c : children)
    if (!c->finished && c->parent == s) StopRoutineState(c);
  if (s->parent) std::erase(s->parent->children, s);
  auto waiters = std::move(s->waiters);
  for (RoutineHandle wh : waiters) {
    RoutineState* w = RoutineFromHandle(wh);
    if (!w || w->wait != detail::WaitKind::Routine) continue;
    if (resumeWaiters && !w->running) {
      RunStep(w);  // the waiter carries on in the same frame
    } else {
      // Resumed by the next routine pass.
      w->wait = detail::WaitKind::NextFrame;
      w->waitAfterFrame = mFrameCount - 1;
    }
  }
}

void World::StopRoutine(RoutineHandle h) {
  if (RoutineState* s = RoutineFromHandle(h)) StopRoutineState(s);
}

void World::StopRoutineState(RoutineState* s) {
  if (s->finished) return;
  if (s->running) {
    // Can't destroy a frame that is executing; its resumer ends it when it next suspends.
    s->stopRequested = true;
    return;
  }
  FinishRoutine(s, false);
}

bool World::WaitOver(const RoutineState& s) const {
  using detail::WaitKind;
  if (mFrameCount <= s.waitAfterFrame && s.wait != WaitKind::Routine) return false;
  switch (s.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Frames: return static_cast<double>(mFrameCount) >= s.waitUntil;
    case WaitKind::Seconds: return mTime >= s.waitUntil;
    // Not the frame clock: that one is capped after a hitch, and a real-time wait must not stretch with it.
    case WaitKind::RealSeconds: return mFrameRealtime >= s.waitUntil;
    case WaitKind::Until: return !s.condition || s.condition();
    case WaitKind::While: return !s.condition || !s.condition();
    case WaitKind::Async: return !s.operation || s.operation->IsDone();
    case WaitKind::Routine: return s.awaited.Finished();
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void World::RunRoutines() {
  // Routines started during this pass have already run their first step; they wait for the next pass.
  size_t n = mRoutineOrder.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = mRoutineOrder[i];
    if (s->finished || s->running || s->wait == detail::WaitKind::EndOfFrame) continue;
    if (WaitOver(*s)) RunStep(s);
  }
  CompactRoutines();
}

void World::RunEndOfFrame() {
  if (mEndOfFrame.empty()) return;
  // Waits taken while these run are for the next frame's end. The two lists trade places, so both keep
  // their storage and a steady frame allocates nothing.
  mEndOfFrameRunning.swap(mEndOfFrame);
  mEndOfFrame.clear();
  for (RoutineState* s : mEndOfFrameRunning) {
    s->inEndOfFrameList = false;
    if (!s->finished && s->wait == detail::WaitKind::EndOfFrame) RunStep(s);
  }
  mEndOfFrameRunning.clear();
}

void World::CompactRoutines() {
  bool any = false;
  for (RoutineState* s : mRoutineOrder)
    if (s->finished) {
      any = true;
      break;
    }
  if (!any) return;
  std::vector<RoutineState*> keep;
  keep.reserve(mRoutineOrder.size());
  for (RoutineState* s : mRoutineOrder) {
    // A finished routine still listed for the end of the frame is freed on a later pass.
    if (!s->finished || s->inEndOfFrameList) keep.push_back(s);
    else mFreeRoutineSlots.push_back(s->index);
  }
  mRoutineOrder.swap(keep);
}

}  // namespace engine
