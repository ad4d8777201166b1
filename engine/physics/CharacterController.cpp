/*
 * Moves an upright capsule on request and reports what it met. Move refreshes the capsule from the
 * transform, has the physics world work out how far it can go, and writes the resulting
 * displacement back to the transform. It then records velocity and flags, and only after that runs
 * the collision hooks. The hit and recipient lists are members shared by the whole call, which is
 * why a nested Move is refused.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

SceneObject& ControllerColliderHit::gameObject() const { return collider->gameObject(); }
Transform& ControllerColliderHit::transform() const { return collider->transform(); }
Rigidbody* ControllerColliderHit::rigidbody() const { return collider->attachedRigidbody(); }

CharacterController::CharacterController() { shapeState().isController = true; }

// detectCollisions is runtime state: a copy starts with it on, whatever its template had.
CharacterController::CharacterController(const CharacterController& o)
    : Collider(o), mHeight(o.mHeight), mRadius(o.mRadius), mCenter(o.mCenter), mStepOffset(o.mStepOffset) {
  // The default constructor does not run for a copy, so the mark is set here as well.
  shapeState().isController = true;
}

void CharacterController::SetHeight(float h) {
  mHeight = h;
  ShapeChanged();
}
void CharacterController::SetRadius(float r) {
  mRadius = r;
  ShapeChanged();
}
void CharacterController::SetCenter(Vector3 c) {
  mCenter = c;
  ShapeChanged();
}

void CharacterController::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Visit(v, "mHeight", mHeight);
  Visit(v, "mRadius", mRadius);
  Visit(v, "mCenter", mCenter);
  Visit(v, "mStepOffset", mStepOffset);
  if (v.IsReading()) {
    // Loaded values bypass SetStepOffset, so its lower limit of zero is applied again here.
    mStepOffset = std::max(0.0f, mStepOffset);
    ShapeChanged();
  }
}

void CharacterController::BuildWorldShape(physics_detail::ShapeState& s) {
  Transform& t = transform();
  Vector3 sc = t.lossyScale();
  float radius = std::fabs(mRadius) * std::max(std::fabs(sc.x), std::fabs(sc.z));
  // The height is at least one diameter, so the half length passed below cannot be negative.
  // Height 2 and radius 0.5 give 0.5; height 0.5 is raised to 1 and gives 0, a sphere.
  float height = std::max(std::fabs(mHeight) * std::fabs(sc.y), 2 * radius);
  s.SetCapsule(t.TransformPoint(mCenter), Vector3::up(), radius, height * 0.5f - radius);
}

CollisionFlags CharacterController::Move(Vector3 motion) {
  // The hook loop below is walking mHits, which a nested call would clear. Both early returns
  // leave the position, velocity and flags of the last completed move as they were.
  if (mInMove) {
    Log::Warning("CharacterController.Move on '" + name() + "' was called from its own collision hook; ignored.");
    return CollisionFlags::None;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("CharacterController.Move called on '" + name() + "', which is inactive or disabled.");
    return CollisionFlags::None;
  }
  // Start from the transform as it is now, so a teleport since the last move counts.
  SyncShape();
  physics_detail::ShapeState& s = shapeState();
  const Vector3 start = s.center;
  mHits.clear();
  CollisionFlags flags = CollisionFlags::None;
  // Without a physics world there is nothing to collide with and the full motion is applied.
  Vector3 end = start + motion;
  if (PhysicsWorld* w = physicsWorld()) end = w->impl().MoveController(*this, motion, flags, mHits);

  Vector3 delta = end - start;
  Transform& t = transform();
  // Adds the displacement instead of assigning end, because end is the capsule's centre, which
  // mCenter can offset from the transform's position.
  t.SetPosition(t.position() + delta);
  // The shape must follow the new position before the world's entry for it is updated.
  SyncShape();
  if (PhysicsWorld* w = physicsWorld()) w->impl().UpdateLeaf(*this);
  World* world = World::TryGet();
  float dt = world ? world->deltaTime() : 0.0f;
  // Uses the distance really covered, not the one requested: blocked after 0.1 of a 0.5 motion at
  // dt = 0.02, the speed is 5.
  mVelocity = dt > 0 ? delta / dt : Vector3::zero();
  // Stored before the hooks run, so isGrounded called from a hook already describes this move.
  mFlags = flags;

  if (!mHits.empty()) {
    // The hooks run with the move complete; they may move, disable or destroy anything, this one included.
    mInMove = true;
    Ref<CharacterController> self(this);
    for (const PendingHit& p : mHits) {
      Collider* c = p.collider.Get();
      if (!c) continue;
      ControllerColliderHit hit;
      hit.controller = this;
      hit.collider = c;
      hit.point = p.point;
      hit.normal = p.normal;
      hit.moveDirection = p.direction;
      hit.moveLength = p.length;
      mRecipients.clear();
      // Hooks can add or remove components, so the loop below walks a separate list, rebuilt for
      // each hit.
      for (const auto& comp : gameObject().components()) mRecipients.emplace_back(comp.get());
      for (const Ref<Component>& r : mRecipients) {
        if (!self || !p.collider) break;
        Component* comp = r.Get();
        // Checked before each call, since an earlier hook may have destroyed this component or
        // deactivated the object.
        if (!comp || !gameObject().activeInHierarchy()) continue;
        comp->OnControllerColliderHit(hit);
      }
      if (!self) break;
    }
    mInMove = false;
  }
  return flags;
}

ENGINE_REGISTER_COMPONENT(CharacterController)

}  // namespace engine
