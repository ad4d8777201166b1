/*
 * Casts one ray per frame, switching sides, and asks the spawn manager for a whoosh at a fresh
 * building hit. Each side keeps its own last hit point and silent period, so a sound on the left
 * doesn't hold back the right.
 */
#include "world/WhizTrigger.h"

#include "core/GameState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/WorldSpawnManager.h"

ENGINE_REGISTER_COMPONENT(WhizTrigger)

void WhizTrigger::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "rayDistance", rayDistance);
  engine::Visit(v, "angle", angle);
  engine::Visit(v, "distanceThreshold", distanceThreshold);
}

void WhizTrigger::Awake() {
  _transform = &transform();
  lastHitLeft = lastHitRight = transform().position();
}

void WhizTrigger::Update() {
  const float t = engine::Time::time();
  if (testLeft) {
    // The time is tested first, so a silent side casts no ray. A sound at 2.0 keeps this side
    // quiet through 2.15.
    if (t > leftDebounce && TestRay(lastHitLeft, -angle)) leftDebounce = t + MIN_WHIZ_DEBOUNCE_PER_SIDE;
  } else {
    if (t > rightDebounce && TestRay(lastHitRight, angle)) rightDebounce = t + MIN_WHIZ_DEBOUNCE_PER_SIDE;
  }
  testLeft = !testLeft;
}

bool WhizTrigger::TestRay(engine::Vector3& lastHit, float testAngle) {
  engine::Transform* self = _transform ? _transform.Get() : &transform();
  const engine::Vector3 direction = engine::Quaternion::AngleAxis(testAngle, engine::Vector3::up()) * self->forward();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(self->position(), direction, &hit, rayDistance, 1 << GameState::LAYER_BUILDINGS))
    return false;
  // A rejected hit leaves lastHit alone, so small shifts add up until the point is more than
  // distanceThreshold from the last accepted one.
  if (engine::Vector3::Distance(hit.point, lastHit) <= distanceThreshold) return false;
  lastHit = hit.point;
  GameState* game = GameState::Instance();
  if (WorldSpawnManager* manager = game ? game->spawnManager() : nullptr) manager->PlayWhizby(hit.point, 0);
  return true;
}
