/*
 * Moves and turns spawned objects by stepping pooled records. StartMovement and StartRotation each
 * fill their half of an object's record and put it on the active list if it is not there yet;
 * UpdateAll walks that list and works out new poses from the time left. Once both halves have
 * stopped, the record leaves the list and Release returns it to the pool. The clock is a shared
 * static refreshed by UpdateAll, so a record scheduled between updates is stamped with the
 * previous update's time.
 */
#include "world/MovementManager.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventBase.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"

namespace {
// Clamped to 0..1; a fraction that is not a number (an infinite duration from a file) counts as the start.
float Fraction(float e) { return e > 0 ? (e < 1 ? e : 1) : 0; }
}  // namespace

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void MovementManager::init() {
  // Once per program: a second call would only grow the pool.
  if (!sAllRecords.empty()) return;
  activeMovements.reserve(NUM_MOVEMENTS);
  movementParmsPool.reserve(NUM_MOVEMENTS);
  sAllRecords.reserve(NUM_MOVEMENTS);
  for (int32_t i = 0; i < NUM_MOVEMENTS; ++i) {
    sAllRecords.push_back(std::make_unique<MovementInstance>());
    movementParmsPool.push_back(sAllRecords.back().get());
  }
}

// Emptying sAllRecords also lets init fill the pool again, since init returns early while any
// record exists.
void MovementManager::ResetProcessState() {
  activeMovements.clear();
  movementParmsPool.clear();
  sAllRecords.clear();
  currentTime = 0;
  currentFrame = 0;
  nextUpdateIndex = 0;
  movementCurrentID = 0;
  rotate_CurrentID = 0;
}

// Accelerate falls to the default; UpdateLocation handles such moves before it would call this, so
// here that case serves rotations.
float MovementManager::Ease(MoveObjectType type, float t) {
  switch (type) {
    case MoveObjectType::Interpolate_Smooth: return engine::Mathf::SmoothStep(0, 1, t);
    case MoveObjectType::Interpolate_EaseIn: return GameEventBase::EaseInSine(t);
    case MoveObjectType::Ineterpolate_EaseInSteep: return GameEventBase::EaseInQuadratic(t);
    default: return t;
  }
}

// Without a target the offset itself is the world position. For an unrotated target at (10, 0, 0)
// and an offset of (0, 0, 5), both spaces give (10, 0, 5); they differ once the target is turned.
Vector3 MovementManager::CalcTargetPosWorld(const Transform* targetObj, Vector3 offset, OffsetSpace targetOffsetSpace) {
  if (!targetObj) return offset;
  if (targetOffsetSpace == OffsetSpace::Local) return targetObj->position() + targetObj->TransformDirection(offset);
  return targetObj->position() + offset;
}

Quaternion MovementManager::CalcTargetRotation(const Transform* targetObj, Quaternion offsetRot) {
  if (!targetObj) return offsetRot;
  return targetObj->localRotation() * offsetRot;
}

// An empty pool is not a failure: a new record is made and owned by sAllRecords, and it joins the
// pool when released, so the pool's capacity grows for good.
MovementInstance* MovementManager::GetAMovementInstance() {
  if (!movementParmsPool.empty()) {
    MovementInstance* m = movementParmsPool.back();
    movementParmsPool.pop_back();
    return m;
  }
  if (engine::Application::isDevelopmentBuild())
    engine::Log::Warning("Spawning MoveInstance at runtime! Are you leaking something?");
  sAllRecords.push_back(std::make_unique<MovementInstance>());
  return sAllRecords.back().get();
}

MovementInstance* MovementManager::GetAndScheduleMovementInstance(SpawnObjectScriptBase* obj) {
  // An object's move and rotation share one record, so a second start reuses it. The movingObject
  // check rejects a pointer to a record that no longer belongs to this object.
  if (MovementInstance* m = obj->moveInstanceParms; m && m->movingObject.Get() == obj) return m;
  MovementInstance* m = GetAMovementInstance();
  obj->moveInstanceParms = m;
  activeMovements.push_back(m);
  m->movingObject = obj;
  m->lastUpdateTime = currentTime;
  return m;
}

MovementInstance* MovementManager::StartMovement(SpawnObjectScriptBase* moveObject, engine::SceneObject* target,
                                                 const MoveObjectParameters& parms) {
  if (!moveObject) return nullptr;
  MovementInstance* m = GetAndScheduleMovementInstance(moveObject);
  m->movementParms = parms;
  // A fresh number for each start lets a caller holding the old one notice that its move was
  // replaced, even though the record is the same.
  m->movementUniqueID = movementCurrentID++;
  Transform& t = moveObject->transform();
  const Vector3 offset = parms.offset.ToVector();
  const Vector3 local = t.localPosition();
  m->moveTargetTransform = target ? &target->transform() : nullptr;
  Transform* targetT = m->moveTargetTransform.Get();
  // Relative to the target, so the start travels with it.
  m->moveStartOffsetPos = (targetT && targetT != &t) ? local - targetT->position() : local;
  m->moveTimeLeft = parms.Interpolate_Time;
  m->velocity = Vector3::zero();
  m->targetPosition = CalcTargetPosWorld(targetT, offset, parms.targetOffsetSpace);
  // Accelerate moves steer in world space; interpolating ones end in the parent's.
  if (parms.moveType != MoveObjectType::Accelerate)
    if (Transform* parent = t.parent()) m->targetPosition = parent->InverseTransformPoint(m->targetPosition);
  // Accelerate has no duration and ends on arrival, so it runs even with a time of 0. An immediate
  // placement leaves the record scheduled; the next UpdateAll that visits it releases it unless a
  // rotation is running.
  if (parms.Interpolate_Time > 0 || parms.moveType == MoveObjectType::Accelerate) {
    m->moving = true;
  } else {
    t.SetLocalPosition(m->targetPosition);
    m->moving = false;
  }
  return m;
}

// Replaces just the rotation half of the record, so a move in progress carries on. A time of 0 or
// less turns the object at once for every curve, Accelerate included.
MovementInstance* MovementManager::StartRotation(SpawnObjectScriptBase* rotateObject, Transform* targetTransform,
                                                 const RotateObjectParameters& parms) {
  if (!rotateObject) return nullptr;
  MovementInstance* m = GetAndScheduleMovementInstance(rotateObject);
  m->rotateParms = parms;
  m->rotationUniqueID = rotate_CurrentID++;
  Transform& t = rotateObject->transform();
  m->rotateStart = t.localRotation();
  const Quaternion offsetRot = Quaternion::Euler(parms.rotationOffset.ToVector());
  m->targetRotation = CalcTargetRotation(targetTransform, offsetRot);
  m->rotateTimeLeft = parms.Interpolate_Time;
  m->rotateTargetTransform = targetTransform;
  if (parms.Interpolate_Time <= 0) {
    t.SetLocalRotation(m->targetRotation);
    m->rotating = false;
  } else {
    m->rotating = true;
  }
  return m;
}

void MovementManager::UpdateFacingRotation(const MoveObjectParameters& parms, Vector3 velocity, Transform& transform) {
  // At a speed of 1 or less the object keeps its present facing, as a velocity near zero gives no
  // usable direction.
  if (!parms.faceMovementDirection || velocity.magnitude() <= 1) return;
  transform.LookAt(transform.position() + velocity * 10.0f, Vector3::up());
}

void MovementManager::UpdateLocation(MovementInstance& m) {
  SpawnObjectScriptBase* obj = m.movingObject.Get();
  Transform& t = obj->transform();
  const float dt = currentTime - m.lastUpdateTime;
  const MoveObjectParameters& parms = m.movementParms;
  const Vector3 offset = parms.offset.ToVector();
  Transform* target = m.moveTargetTransform.Get();

  if (parms.moveType == MoveObjectType::Accelerate) {
    // Steered in world space throughout, so a parented object goes where an unparented one would.
    m.targetPosition = CalcTargetPosWorld(target, offset, parms.targetOffsetSpace);
    const Vector3 delta = m.targetPosition - t.position();
    // Arrival is anything closer than one unit: the object snaps to the target and the move ends.
    // This also keeps a zero-length delta from being normalised below.
    if (delta.magnitude() < 1) {
      t.SetPosition(m.targetPosition);
      m.moving = false;
      return;
    }
    // Acceleration turns the existing velocity toward the target instead of replacing it, so the
    // path curves. With an acceleration of 50 and a step of 0.1 s, 5 units per second are added
    // before the cap is applied.
    m.velocity += delta.normalized() * parms.Acceleration * dt;
    if (m.velocity.magnitude() > parms.Accelerate_MaxSpeed)
      m.velocity = m.velocity.normalized() * parms.Accelerate_MaxSpeed;
    t.SetPosition(t.position() + m.velocity * dt);
    UpdateFacingRotation(parms, m.velocity, t);
    return;
  }

  if (m.moveTimeLeft <= 0) {
    m.moving = false;
    return;
  }
  // Stopping at exactly 0 makes the last fraction (time - 0) / time = 1, so a long final step
  // still ends on the target.
  m.moveTimeLeft = std::max(0.0f, m.moveTimeLeft - dt);
  const Vector3 previous = t.localPosition();
  // An object that is its own target keeps the start and end worked out by StartMovement.
  // Recomputing them from its current position would push the end further away with every step.
  const bool targetIsSelf = target == &t;
  Vector3 start = m.moveStartOffsetPos;
  if (target && !targetIsSelf) start += target->position();
  if (!targetIsSelf) {
    m.targetPosition = CalcTargetPosWorld(target, offset, parms.targetOffsetSpace);
    if (Transform* parent = t.parent()) m.targetPosition = parent->InverseTransformPoint(m.targetPosition);
  }
  const float time = parms.Interpolate_Time;
  // With a time of 4 and 3 seconds left, the linear fraction is 0.25; from 0 to 20 that places the
  // object at 5. Each step works from the start, so rounding does not build up.
  const float e = Fraction(Ease(parms.moveType, (time - m.moveTimeLeft) / time));
  t.SetLocalPosition(start + (m.targetPosition - start) * e);
  // The guard avoids dividing by zero when no time has passed. The velocity is a running blend
  // that smooths the facing: at dt = 0.02, k is 0.1, so nine tenths of the old value remain.
  if (dt > 0) {
    const Vector3 instant = (t.localPosition() - previous) / dt;
    const float k = 5 * dt;
    m.velocity = m.velocity * (1 - k) + instant * k;
    UpdateFacingRotation(parms, m.velocity, t);
  }
  m.moving = m.moveTimeLeft > 0;
}

void MovementManager::UpdateRotation(MovementInstance& m, Quaternion& result) {
  result = Quaternion::identity();
  if (m.rotateTimeLeft <= 0) return;
  const RotateObjectParameters& parms = m.rotateParms;
  const Quaternion offsetRot = Quaternion::Euler(parms.rotationOffset.ToVector());
  m.rotateTimeLeft = std::max(0.0f, m.rotateTimeLeft - (currentTime - m.lastUpdateTime));
  Transform* target = m.rotateTargetTransform.Get();
  SpawnObjectScriptBase* obj = m.movingObject.Get();
  // As with moves, a rotation targeting the object itself keeps its first result; recomputing from
  // the turning object would add the offset again each step.
  if (!obj || target != &obj->transform()) m.targetRotation = CalcTargetRotation(target, offsetRot);
  const float time = parms.Interpolate_Time;
  const float e = Fraction(Ease(parms.moveType, (time - m.rotateTimeLeft) / time));
  result = Quaternion::Lerp(m.rotateStart, m.targetRotation, e);
  m.rotating = m.rotateTimeLeft > 0;
}

// Does not touch activeMovements, so the caller must take the record off that list first;
// otherwise it would be both active and free. Setting the ids to -1 tells holders of an old id
// that their work is over.
void MovementManager::Release(MovementInstance& m) {
  // Only the object's own record is cleared: a record left behind by a newer one must not take that one along.
  if (SpawnObjectScriptBase* obj = m.movingObject.Get(); obj && obj->moveInstanceParms == &m)
    obj->moveInstanceParms = nullptr;
  m.movingObject = nullptr;
  m.moveTargetTransform = nullptr;
  m.rotateTargetTransform = nullptr;
  m.moving = false;
  m.rotating = false;
  m.movementUniqueID = -1;
  m.rotationUniqueID = -1;
  movementParmsPool.push_back(&m);
}

void MovementManager::UpdateAll() {
  engine::World& world = engine::World::Get();
  currentTime = world.timeSinceLevelLoad();
  currentFrame = static_cast<int32_t>(world.frameCount());

  GameState* game = GameState::Instance();
  Player* player = game ? game->mPlayer.Get() : nullptr;
  WorldSpawnManager* spawner = game ? game->spawnManager() : nullptr;
  const bool throttle = player && activeMovements.size() > static_cast<size_t>(kMaxUpdatesPerFrame);
  const float playerX = player ? player->transform().position().x : 0;

  const auto count = static_cast<int32_t>(activeMovements.size());
  nextUpdateIndex = count > 0 ? std::clamp(nextUpdateIndex, 0, count - 1) : 0;
  if (count > 300 && engine::Application::isDevelopmentBuild())
    engine::Log::Warning("active movements: " + std::to_string(count));

  const int32_t n = count;
  int32_t visited = 0;
  int32_t advanced = 0;
  // Two limits apply: one visit per record, and kMaxUpdatesPerFrame actual steps. Records waiting
  // for their frame use up a visit but no step. With 300 due records and none finishing, this
  // frame handles 0 to 249 and the next starts at 250, because nextUpdateIndex persists.
  while (visited < n && advanced < kMaxUpdatesPerFrame && !activeMovements.empty()) {
    ++visited;
    MovementInstance& m = *activeMovements[static_cast<size_t>(nextUpdateIndex)];
    SpawnObjectScriptBase* obj = m.movingObject.Get();
    // A record is dropped when both halves have stopped, its object is gone or inactive, or the
    // object now points to another record.
    const bool dead = (!m.moving && !m.rotating) || !obj || obj->moveInstanceParms != &m ||
                      !obj->gameObject().activeInHierarchy();
    if (dead) {
      m.moving = false;
      m.rotating = false;
    } else if (currentFrame >= m.nextUpdateFrame) {
      if (m.moving) UpdateLocation(m);
      if (m.rotating) {
        Quaternion r;
        UpdateRotation(m, r);
        obj->transform().SetLocalRotation(r);
      }
      int32_t skip = 0;
      // The value is the gap in frames until the next step: 5 means every fifth frame, 0 every
      // frame. An object 900 ahead along x gets 2. Objects behind the player give a negative
      // difference, so only the relevance test can slow them.
      if (throttle) {
        const Vector3 p = obj->transform().position();
        if (spawner && !spawner->ObjectIsRelevantToPlayer(p, obj->radius)) skip = 5;
        else if (p.x - playerX > 1500) skip = 4;
        else if (p.x - playerX > 1000) skip = 3;
        else if (p.x - playerX > 800) skip = 2;
      }
      m.nextUpdateFrame = currentFrame + skip;
      // Stamped after both updates, since each takes its time step from the old value.
      m.lastUpdateTime = currentTime;
      ++advanced;
    }
    if (!m.moving && !m.rotating) {
      // Erasing slides the next record into this slot, so the index steps back to cancel the
      // increment below. Removing slot 3 goes 3, 2, 3; removing slot 0 passes through -1 and
      // returns to 0.
      activeMovements.erase(activeMovements.begin() + nextUpdateIndex);
      --nextUpdateIndex;
      Release(m);
    }
    ++nextUpdateIndex;
    if (nextUpdateIndex >= static_cast<int32_t>(activeMovements.size())) nextUpdateIndex = 0;
  }
}

void MovementManager::Cleanup() {
  while (!activeMovements.empty()) {
    MovementInstance* m = activeMovements.back();
    activeMovements.pop_back();
    Release(*m);
  }
  nextUpdateIndex = 0;
}
