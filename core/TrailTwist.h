// Bends the meshes of a set of objects (the craft's trails) about the root's forward axis, by an angle that
// grows along each mesh: a vertex at the mesh's +x edge turns by half the twist, one at the -x edge by minus
// half. Every bend starts again from the vertices as loaded, so bends never pile up; the meshes are only
// rewritten on frames in which the twist changed, in place.
//
//   twist->twistValue = degrees;   // each frame; the component applies it in its own update
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class MeshFilter;
class SceneObject;
class Transform;
}  // namespace engine

class TrailTwist : public engine::Component {
  ENGINE_COMPONENT(TrailTwist)
  TrailTwist() = default;
  TrailTwist(const TrailTwist& other);

  std::vector<engine::Ref<engine::SceneObject>> twistObjects;
  engine::Ref<engine::Transform> rootTransform;
  float twistValue = 0;
  float lastTwistVal = 0;

  // Per twist object: the vertices as loaded and the bent ones (empty for an object without a mesh holder).
  std::vector<std::vector<engine::Vector3>> origVertPos;
  std::vector<std::vector<engine::Vector3>> newVertPos;
  std::vector<engine::Ref<engine::MeshFilter>> newMeshes;

  void SetTwist(float twist);

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
};
