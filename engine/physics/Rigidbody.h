// A body for the colliders on its object and below it. Nothing is simulated: a body only moves when its
// transform is moved. It exists so that those colliders report trigger contacts.
//
// detectCollisions is a runtime switch, not part of the object's saved state: a copy of a template whose
// body had it off starts with it on. Off, the body's colliders report no trigger contacts.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Rigidbody final : public Component {
  ENGINE_COMPONENT(Rigidbody)
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);

  bool isKinematic() const { return mIsKinematic; }
  void SetIsKinematic(bool kinematic) { mIsKinematic = kinematic; }
  bool detectCollisions() const { return mDetectCollisions; }
  void SetDetectCollisions(bool detect) { mDetectCollisions = detect; }

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

private:
  // Colliders below this object pick their body again (this one, or another once it is gone).
  void RebindColliders();
  bool mIsKinematic = false;
  bool mDetectCollisions = true;
};

}  // namespace engine
