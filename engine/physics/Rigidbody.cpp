#include "engine/physics/Rigidbody.h"

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// detectCollisions is left at its default: it is runtime state, not part of what a copy inherits.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), mIsKinematic(other.mIsKinematic) {}

void Rigidbody::Reflect(FieldVisitor& v) { Visit(v, "mIsKinematic", mIsKinematic); }

void Rigidbody::Awake() { RebindColliders(); }

void Rigidbody::OnDestroy() { RebindColliders(); }

void Rigidbody::RebindColliders() {
  std::vector<Collider*> colliders;
  gameObject().GetComponentsInChildren(colliders, true);
  for (Collider* c : colliders) c->ResolveBody();
}

ENGINE_REGISTER_COMPONENT(Rigidbody)

}  // namespace engine
