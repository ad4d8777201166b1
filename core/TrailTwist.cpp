/*
 * Bends meshes on the CPU by rotating each vertex about the root's forward axis. OnEnable takes a
 * copy of the loaded vertices and gives each holder a mesh of its own; Update watches twistValue
 * and calls SetTwist when it changes. SetTwist reads the kept copy, never the bent result, and
 * writes the outcome to the holder's mesh. The three arrays filled in OnEnable run parallel to
 * twistObjects, so one index means the same object in all of them.
 */
#include "core/TrailTwist.h"

#include <string>

#include "engine/io/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

ENGINE_REGISTER_COMPONENT(TrailTwist)

using engine::Vector3;

// The stored vertices belong to the meshes of the original's objects: a copy gathers its own when enabled.
TrailTwist::TrailTwist(const TrailTwist& o)
    : Component(o), twistObjects(o.twistObjects), rootTransform(o.rootTransform), twistValue(o.twistValue) {}

void TrailTwist::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "twistObjects", twistObjects);
  engine::Visit(v, "rootTransform", rootTransform);
}

void TrailTwist::OnEnable() {
  origVertPos.assign(twistObjects.size(), {});
  newVertPos.assign(twistObjects.size(), {});
  newMeshes.assign(twistObjects.size(), nullptr);
  for (size_t i = 0; i < twistObjects.size(); ++i) {
    engine::SceneObject* o = twistObjects[i].Get();
    engine::MeshFilter* holder = o ? o->GetComponent<engine::MeshFilter>() : nullptr;
    if (!holder || !holder->sharedMesh()) continue;
    newMeshes[i] = holder;
    origVertPos[i] = holder->sharedMesh()->vertices();
    // Sized once here because SetTwist writes the bent vertices by index and does not grow the
    // array.
    newVertPos[i].resize(origVertPos[i].size());
    // The holder's own mesh from here on: bending it leaves the shared one (and other crafts) alone.
    holder->mesh()->SetVertices(origVertPos[i]);
  }
  lastTwistVal = twistValue;
}

void TrailTwist::Update() {
  // A missing root returns before lastTwistVal is updated, so a pending change is still applied
  // once the root is there.
  if (twistValue == lastTwistVal || !rootTransform) return;
  lastTwistVal = twistValue;
  SetTwist(twistValue);
}

void TrailTwist::SetTwist(float twist) {
  engine::Transform* root = rootTransform.Get();
  if (!root) return;
  for (size_t i = 0; i < twistObjects.size(); ++i) {
    if (i >= origVertPos.size() || origVertPos[i].empty()) {
      engine::Log::Warning("Couldn't find origVertPos for TrailTwist.origVertPos " + std::to_string(i));
      return;
    }
    engine::MeshFilter* holder = newMeshes[i].Get();
    engine::SceneObject* o = twistObjects[i].Get();
    if (!holder || !o) continue;
    engine::Mesh* mesh = holder->mesh().get();
    // Half the mesh's width along x, which makes 2 * e the full width in the angle below.
    const float e = mesh->bounds().extents.x;
    const engine::Matrix4x4& toWorld = o->transform().localToWorldMatrix();
    const engine::Matrix4x4 toObject = toWorld.inverse();
    const engine::Matrix4x4& rootToWorld = root->localToWorldMatrix();
    const engine::Matrix4x4 toRoot = rootToWorld.inverse();
    std::vector<Vector3>& out = newVertPos[i];
    const std::vector<Vector3>& in = origVertPos[i];
    for (size_t k = 0; k < in.size(); ++k) {
      const Vector3 v = in[k];
      // The vertex goes from object to world to root space, so that the turn is about the root's
      // axis wherever the object sits; the way back after the turn reverses both steps.
      const Vector3 q = toRoot.MultiplyPoint3x4(toWorld.MultiplyPoint3x4(v));
      // With e = 2 and a twist of 40, a vertex at x = 1 turns by 1 / 4 * 40 = 10 degrees, and one
      // at x = -2 by -20. A mesh with no width gets angle 0 instead of a division by zero.
      const float angle = e > 0 ? v.x / (2 * e) * twist : 0;
      const Vector3 turned = engine::Quaternion::AngleAxis(angle, Vector3::forward()) * q;
      out[k] = toObject.MultiplyPoint3x4(rootToWorld.MultiplyPoint3x4(turned));
    }
    // In place: the mesh keeps its storage, and the renderer sees the new version.
    mesh->verticesMutable() = out;
    mesh->MarkModified();
  }
}
