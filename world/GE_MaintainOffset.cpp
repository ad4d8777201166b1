/*
 * Ties one object's position to another's on chosen axes. Execute resolves both links once, starts
 * MaintainOffset as a routine of its own on the moved object's spawn script and does not await it.
 * The event is therefore over at once, while the follow goes on frame by frame with the objects
 * found at the start.
 */
#include "world/GE_MaintainOffset.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"

void GE_MaintainOffset::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToMove", objectToMove);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "offset", offset);
  engine::Visit(v, "clampX", clampX);
  engine::Visit(v, "clampY", clampY);
  engine::Visit(v, "clampZ", clampZ);
}

engine::Routine GE_MaintainOffset::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  engine::SceneObject* sourceObj = source ? &source->gameObject() : nullptr;
  engine::SceneObject* move = FindObjectFromLink(objectToMove, sourceObj, contextID);
  engine::SceneObject* target = FindObjectFromLink(targetObject, sourceObj, contextID);
  if (!move) {
    engine::Log::Error("GE_MaintainObjectOffset couldn't find object to move: GameObjectLink");
    co_return;
  }
  if (!target) {
    engine::Log::Error("GE_MaintainObjectOffset with name [" + eventID + "] couldn't find object to match movement to " +
                       move->name() + " (SceneObject)");
    co_return;
  }
  // The follow is started on the moved object's script and not on the event's source, so an object
  // without that script cannot be moved this way.
  if (auto* s = move->GetComponent<SpawnObjectScriptBase>()) {
    GameEventStateManager::StartBoundedRoutine(
        *s, MaintainOffset(move, target, offset.ToVector(), clampX, clampY, clampZ), "an offset follow");
  } else {
    engine::Log::Warning("Couldn't execute GE_MaintainOffset on " + move->name() + " because it wasn't a spawnable type.");
  }
}

// Static, with Refs and plain values as parameters: the coroutine keeps its own copies across the
// waits and needs nothing from the event record once it has started.
engine::Routine GE_MaintainOffset::MaintainOffset(engine::Ref<engine::SceneObject> moveObject,
                                                  engine::Ref<engine::SceneObject> targetObject, engine::Vector3 offset,
                                                  bool clampX, bool clampY, bool clampZ) {
  GameEventStateManager::LiveRoutine live;
  for (;;) {
    // Fetched again after every wait, since either object may have gone in the meantime.
    engine::SceneObject* move = moveObject.Get();
    engine::SceneObject* target = targetObject.Get();
    if (!move || !target) co_return;
    // Starting from the object's own position leaves unclamped axes alone. With the target at
    // (100, 20, 5), an offset of (10, 0, 0) and clampY off, an object at height 50 goes to (110,
    // 50, 5).
    engine::Vector3 p = move->transform().position();
    const engine::Vector3 t = target->transform().position();
    if (clampX) p.x = t.x + offset.x;
    if (clampY) p.y = t.y + offset.y;
    if (clampZ) p.z = t.z + offset.z;
    move->transform().SetPosition(p);
    co_await engine::WaitForNextFrame{};
  }
}
