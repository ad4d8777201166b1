/*
 * Detaches an object and moves it by hand under gravity until it reaches the ground height or is
 * gone. Execute checks the link, measures the source's velocity over three frames, releases the
 * object from its parent and then steps velocity and position once a frame. The object stays
 * attached during the measurement, so the fall starts from wherever it is by then.
 */
#include "world/GE_DropObject.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "engine/physics/PhysicsWorld.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_DropObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToDrop", objectToDrop);
  engine::Visit(v, "gravityScale", gravityScale, Attr());
  engine::Visit(v, "addParentVelocityFactor", addParentVelocityFactor, Attr());
}

engine::Routine GE_DropObject::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  engine::SceneObject* target = FindObjectFromLink(objectToDrop, source ? &source->gameObject() : nullptr, contextID);
  if (!target) {
    engine::Log::Error("GE_DropObject couldn't find object!");
    co_await engine::WaitForNextFrame{};
    co_return;
  }
  if (!GameEventStateManager::IsRunObject(target)) {
    engine::Log::Warning("GE_DropObject won't drop " + target->name() +
                         ": events drop only what the run spawned (never the camera, the craft or a manager)");
    co_await engine::WaitForNextFrame{};
    co_return;
  }
  // The object and the source can both go during the waits below, so they are held as Refs and
  // tested after them.
  const engine::Ref<engine::Transform> dropped = &target->transform();
  const engine::Ref<engine::Transform> from = source ? &source->transform() : nullptr;
  engine::Vector3 sum;
  // Averages three samples: source steps of 2, 3 and 4 units in frames of 0.1 s give 20, 30 and
  // 40, so 30 units per second.
  for (int i = 0; i < 3; ++i) {
    const float t0 = engine::Time::timeSinceLevelLoad();
    const engine::Vector3 p0 = from ? from->position() : engine::Vector3::zero();
    co_await engine::WaitForNextFrame{};
    const float t1 = engine::Time::timeSinceLevelLoad();
    const engine::Vector3 p1 = from ? from->position() : p0;
    // A frame without elapsed time would divide by zero, so it adds nothing.
    if (t1 - t0 > 0) sum += (p1 - p0) / (t1 - t0);
  }
  engine::Vector3 velocity = sum / 3.0f * addParentVelocityFactor;
  if (engine::Transform* t = dropped.Get()) t->SetParent(nullptr, true);
  for (;;) {
    engine::Transform* t = dropped.Get();
    if (!t) co_return;
    const float dt = engine::Time::deltaTime();
    if (dt != 0) {
      // Velocity changes before position, so the new speed already counts in this frame: from
      // rest, with gravity -10, scale 1 and dt 0.1, velocity becomes -1 and the object sinks 0.1.
      velocity += engine::Physics::gravity() * gravityScale * dt;
      t->SetPosition(t->position() + velocity * dt);
      // The fall just stops here: the object is neither set back to height 0 nor destroyed.
      if (t->position().y <= 0) {
        co_await engine::WaitForNextFrame{};
        co_return;
      }
    }
    co_await engine::WaitForNextFrame{};
  }
}
