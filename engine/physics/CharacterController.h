// A capsule moved by request: Move(motion) goes as far as it can and slides along what it meets.
//
//   CollisionFlags f = character->Move(velocity * Time::deltaTime());
//   if (HasFlag(f, CollisionFlags::Below)) ...   // stands on something
//
// The capsule stays upright whatever the transform's rotation; centre is in the object's local space.
// Height is end to end; radius scales with the larger of the x and z scale, height with the y scale.
// Move works in three passes: up (the upward part of the motion, plus the step offset when the last move
// stood on something and this one goes sideways), sideways, and down (the downward part, minus the step
// climbed). Hits in each pass set Above, Sides and Below. For every collider touched, once per Move, the
// components of the controller's object get OnControllerColliderHit before Move returns, with the
// transform already at its new place.
//
// Move ignores triggers, colliders on the controller's own object and below it, and colliders on layers
// that ignore the controller's layer (PhysicsWorld::IgnoreLayerCollision). Setting the transform's position
// (a teleport) is fine: the next Move starts from there. detectCollisions off takes the controller out of
// trigger contacts; its own Move still collides. Like a body's, it is not copied from a template.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (set & flag) != CollisionFlags::None; }

class CharacterController;

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;  // alive while the hook runs
  Vector3 point;                 // on the collider's surface
  Vector3 normal;                // the surface normal there, facing the controller
  Vector3 moveDirection;         // direction of the pass that met the collider
  float moveLength = 0;          // how far that pass went before it met it
  SceneObject& gameObject() const;
  Transform& transform() const;
  Rigidbody* rigidbody() const;
};

class CharacterController final : public Collider {
  ENGINE_COMPONENT(CharacterController)
  CharacterController();
  CharacterController(const CharacterController& other);

  CollisionFlags Move(Vector3 motion);
  // The displacement of the last Move divided by the frame's time step (zero when time stands still).
  Vector3 velocity() const { return mVelocity; }
  CollisionFlags collisionFlags() const { return mFlags; }
  bool isGrounded() const { return HasFlag(mFlags, CollisionFlags::Below); }

  float height() const { return mHeight; }
  void SetHeight(float h);
  float radius() const { return mRadius; }
  void SetRadius(float r);
  Vector3 center() const { return mCenter; }
  void SetCenter(Vector3 c);
  float stepOffset() const { return mStepOffset; }
  void SetStepOffset(float s) { mStepOffset = s < 0 ? 0 : s; }
  bool detectCollisions() const { return mDetectCollisions; }
  void SetDetectCollisions(bool detect) { mDetectCollisions = detect; }

  ColliderShape shapeKind() const override { return ColliderShape::Capsule; }
  void Reflect(FieldVisitor& v) override;

  // One collider met during a Move, kept until the hooks run.
  struct PendingHit {
    Ref<Collider> collider;
    Vector3 point, normal, direction;
    float length;
  };

protected:
  void BuildWorldShape(physics_detail::ShapeState& s) override;

private:
  float mHeight = 2.0f;
  float mRadius = 0.5f;
  Vector3 mCenter;
  float mStepOffset = 0.3f;
  bool mDetectCollisions = true;
  Vector3 mVelocity;
  CollisionFlags mFlags = CollisionFlags::None;
  bool mInMove = false;
  std::vector<PendingHit> mHits;  // storage kept between moves
  std::vector<Ref<Component>> mRecipients;
};

}  // namespace engine
