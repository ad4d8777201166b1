// Colliders: the shapes the collision world knows. The concrete ones are BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider and CharacterController; each follows its object's transform (position,
// rotation and scale) and its layer is its object's layer.
//
// A trigger collider blocks nothing; it reports OnTriggerEnter and OnTriggerExit (to the components of both
// objects) when another collider starts or stops overlapping it, once a frame in the physics step. A pair
// reports only if one of the two has a Rigidbody (on its object or a parent) or is a CharacterController.
// Disabling or destroying a collider that is inside a trigger sends no exit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ShapeState;
}

enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

class Collider : public Component, private TransformObserver {
public:
  ~Collider() override;

  bool isTrigger() const { return mIsTrigger; }
  void SetIsTrigger(bool trigger);
  // The world-space box around the collider as it is placed now.
  Bounds bounds();
  // The Rigidbody on this object or the nearest parent that has one; null if none.
  Rigidbody* attachedRigidbody() const;
  // In the current collision world (enabled on an active object, with a PhysicsWorld present).
  bool inWorld() const;
  virtual ColliderShape shapeKind() const = 0;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // For the physics module.
  // The world the collider is in, and the world whose list of switches since its last flush holds it: kept
  // on the collider, so that switching it off reads nothing else.
  struct Membership {
    PhysicsWorld* world = nullptr;
    PhysicsWorld* pendingIn = nullptr;
    int pendingIndex = -1;
  };
  Membership& membership() { return mMembership; }
  PhysicsWorld* physicsWorld() const { return mMembership.world; }
  physics_detail::ShapeState& shapeState() { return *mState; }
  const physics_detail::ShapeState& shapeState() const { return *mState; }
  // Brings the world shape up to date if the transform moved or a parameter changed; true if it did.
  bool SyncShape();
  void ResolveBody();
  // Colliders enabled on active objects, whether or not a PhysicsWorld exists.
  static const std::vector<Collider*>& EnabledColliders() { return sEnabled; }

protected:
  Collider();
  Collider(const Collider& other);
  // A size, radius or mesh changed: rebuild the world shape now.
  void ShapeChanged();
  // Fills the world shape from the transform's current placement.
  virtual void BuildWorldShape(physics_detail::ShapeState& s) = 0;

private:
  void OnTransformChanged() override;
  // What a pool's switch reads first, next to the component's own flags.
  std::unique_ptr<physics_detail::ShapeState> mState;  // not copied: each copy builds its own
  Membership mMembership;
  int mEnabledIndex = -1;
  bool mIsTrigger = false;
  uint64_t mBodyStamp = 0;  // the transform's ancestry stamp when mBody was looked for
  Ref<Rigidbody> mBody;
  static std::vector<Collider*> sEnabled;
};

// A box of the given size around centre, in the object's local space.
class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider)
  BoxCollider() = default;
  Vector3 center() const { return mCenter; }
  void SetCenter(Vector3 c);
  Vector3 size() const { return mSize; }
  void SetSize(Vector3 s);
  ColliderShape shapeKind() const override { return ColliderShape::Box; }
  void Reflect(FieldVisitor& v) override;

protected:
  void BuildWorldShape(physics_detail::ShapeState& s) override;

private:
  Vector3 mCenter;
  Vector3 mSize{1, 1, 1};
};

// A sphere; its radius scales with the largest axis of the object's scale.
class SphereCollider final : public Collider {
  ENGINE_COMPONENT(SphereCollider)
  SphereCollider() = default;
  Vector3 center() const { return mCenter; }
  void SetCenter(Vector3 c);
  float radius() const { return mRadius; }
  void SetRadius(float r);
  ColliderShape shapeKind() const override { return ColliderShape::Sphere; }
  void Reflect(FieldVisitor& v) override;

protected:
  void BuildWorldShape(physics_detail::ShapeState& s) override;

private:
  Vector3 mCenter;
  float mRadius = 0.5f;
};

// A capsule along a local axis (0 = x, 1 = y, 2 = z); height is end to end, caps included.
class CapsuleCollider final : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
  CapsuleCollider() = default;
  Vector3 center() const { return mCenter; }
  void SetCenter(Vector3 c);
  float radius() const { return mRadius; }
  void SetRadius(float r);
  float height() const { return mHeight; }
  void SetHeight(float h);
  int direction() const { return mDirection; }
  void SetDirection(int axis);
  ColliderShape shapeKind() const override { return ColliderShape::Capsule; }
  void Reflect(FieldVisitor& v) override;

protected:
  void BuildWorldShape(physics_detail::ShapeState& s) override;

private:
  Vector3 mCenter;
  float mRadius = 0.5f;
  float mHeight = 2.0f;
  int mDirection = 1;
};

}  // namespace engine
