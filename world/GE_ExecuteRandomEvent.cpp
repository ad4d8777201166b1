/*
 * Runs children of the group one at a time: each pass draws an index, awaits the chosen child and
 * asks CheckShouldRepeat whether to go on. The pass count and start time are local to the routine,
 * so every execution begins afresh.
 */
#include "world/GE_ExecuteRandomEvent.h"

#include "core/GameRandom.h"
#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"

engine::Routine GE_ExecuteRandomEvent::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  const engine::Ref<SpawnObjectScriptBase> src = source;
  bool repeat = true;
  int32_t passes = 0;
  const float startTime = engine::Time::time();
  while (repeat) {
    const int64_t passFrame = engine::Time::frameCount();
    const auto count = static_cast<int32_t>(events.size());
    // Drawn even without children, so a world's later draws do not depend on whether a group is empty.
    const int32_t index = GameRandom::Range(0, count);
    GameEventBase* child = index >= 0 && index < count ? events[static_cast<size_t>(index)].get() : nullptr;
    // A child that does not meet its requirements is not replaced by a second draw; the pass
    // merely takes a frame.
    if (child && src && child->MeetsRequirements()) {
      const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(*child, *src.Get(), contextID);
      co_await h;
    } else {
      co_await engine::WaitForNextFrame{};
    }
    // Called before passes is raised, so the first check sees 0.
    repeat = CheckShouldRepeat(src ? &src->gameObject() : nullptr, contextID, passes, startTime);
    ++passes;
    // A child that ends within the frame would otherwise let the loop spin without giving control
    // back.
    if (repeat && engine::Time::frameCount() == passFrame) co_await engine::WaitForNextFrame{};
  }
  co_await engine::WaitForNextFrame{};
}
