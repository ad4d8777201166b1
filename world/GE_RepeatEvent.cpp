/*
 * Runs another event over and over, on the same source and in the same context, until the end
 * condition holds. Execute looks the event up by its path, keeps the pointer for one world
 * generation, then starts the event, awaits it and tests the condition. The test comes after the
 * run, so at least one pass takes place, and the loop also ends when the source goes.
 */
#include "world/GE_RepeatEvent.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(GE_RepeatEvent::EndCondition) {
  static const engine::EnumNames names{"EndCondition",
                                       {{"RepeatCount", 0}, {"FixedTime", 1}, {"DistanceBehindPlayer", 2}}};
  return names;
}

void GE_RepeatEvent::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "eventPath", eventPath, Attr("event"));
  engine::Visit(v, "endCondition", endCondition, Attr());
  engine::Visit(v, "endConditionParm", endConditionParm, Attr());
}

engine::Routine GE_RepeatEvent::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  int32_t runs = 0;
  const float startTime = engine::Time::time();
  GameEventStateManager* m = GameEventStateManager::Instance();
  GameState* game = GameState::Instance();
  // The cache is good for as long as the tree it was found in: a path found in one world must not outlive it.
  if (cachedEvent && (!m || cachedGeneration != m->worldGeneration())) cachedEvent = nullptr;
  if (!cachedEvent) {
    if (eventPath.empty()) {
      engine::Log::Error("GE_RepeatEvent had no supplied eventPath: " + eventID);
    } else if (m) {
      cachedEvent = m->FindEventFromPath(eventPath);
      // Stored even when nothing was found; the null pointer alone makes the next execution search
      // again.
      cachedGeneration = m->worldGeneration();
    }
  }
  const engine::Ref<engine::Transform> craft = game && game->mPlayer ? &game->mPlayer->transform() : nullptr;
  if (!cachedEvent) {
    co_await engine::WaitForNextFrame{};
    co_return;
  }
  const engine::Ref<SpawnObjectScriptBase> src = source;
  for (;;) {
    const int64_t runFrame = engine::Time::frameCount();
    GameEventBase* evt = cachedEvent;
    // A pass whose requirements are not met takes a frame and still counts as a run below.
    if (evt && src && evt->MeetsRequirements()) {
      const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(*evt, *src.Get(), contextID);
      co_await h;
    } else {
      co_await engine::WaitForNextFrame{};
    }
    // The source may have gone while the event ran, and its transform is read next.
    if (!src) {
      co_await engine::WaitForNextFrame{};
      co_return;
    }
    // Positive once the craft is ahead: craft at 1200 and source at 1000 give 200, enough to end
    // at a parameter of 150. Without a craft it stays 0.
    const float past = craft ? craft->position().x - src->transform().position().x : 0;
    ++runs;
    bool end = false;
    switch (endCondition) {
      // The count is already raised and the test is strict, so a parameter of 3 ends the loop
      // after the fourth run.
      case EndCondition::RepeatCount: end = static_cast<float>(runs) > endConditionParm; break;
      // Tested only between runs, so a long run can carry on past the set time.
      case EndCondition::FixedTime: end = engine::Time::time() - startTime > endConditionParm; break;
      case EndCondition::DistanceBehindPlayer: end = past > endConditionParm; break;
    }
    if (end) {
      co_await engine::WaitForNextFrame{};
      co_return;
    }
    // A run that ended at once would otherwise repeat within the frame for ever.
    if (engine::Time::frameCount() == runFrame) co_await engine::WaitForNextFrame{};
  }
}
