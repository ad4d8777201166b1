/*
 * Turns a plain mesh into the data Bullet collides with, either a convex hull or a triangle tree,
 * and hands it to the collider's world shape. This costly step runs when the mesh or the convex
 * flag changes, not when the object moves; a move only places the cooked data anew. The result is
 * held by shared pointer and replaced as a whole, never edited.
 */
#include "engine/physics/MeshCollider.h"

#include <LinearMath/btConvexHullComputer.h>

#include "engine/io/Log.h"
#include "engine/physics/detail/Shapes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

using physics_detail::CookedMesh;

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mMesh = std::move(mesh);
  // Cooking comes first because ShapeChanged may rebuild the world shape at once, from mCooked.
  Cook();
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (convex == mConvex) return;
  mConvex = convex;
  Cook();
  ShapeChanged();
}

void MeshCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  bool convex = mConvex;
  Visit(v, "mConvex", convex);
  if (v.IsReading()) SetConvex(convex);
}

void MeshCollider::Cook() {
  // Each early return below leaves this null, so a mesh that can't be used collides with nothing.
  // Other holders of the old data keep it.
  mCooked.reset();
  if (!mMesh) return;
  const CollisionMesh& m = *mMesh;
  // Cooking can happen before the collider is on an object (scene files), so messages name the mesh only.
  const std::string who = "a mesh of " + std::to_string(m.vertices.size()) + " vertices";
  if (m.vertices.empty()) {
    Log::Warning("MeshCollider was given a mesh with no vertices; it collides with nothing.");
    return;
  }
  auto cooked = std::make_shared<CookedMesh>();
  cooked->convex = mConvex;
  cooked->positions.reserve(m.vertices.size() * 3);
  Vector3 lo = m.vertices[0], hi = m.vertices[0];
  for (const Vector3& p : m.vertices) {
    cooked->positions.insert(cooked->positions.end(), {p.x, p.y, p.z});
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }

  if (mConvex) {
    btConvexHullComputer hull;
    // The two zeros ask for no shrinking, so the hull reaches the outermost vertices.
    hull.compute(cooked->positions.data(), 3 * sizeof(float), static_cast<int>(m.vertices.size()), 0, 0);
    // A flat or degenerate set has no hull of its own; its points still bound a (flat) convex shape.
    if (hull.vertices.size() > 0) {
      cooked->hull = hull.vertices;
    } else {
      for (const Vector3& p : m.vertices) cooked->hull.push_back(physics_detail::ToBt(p));
    }
  } else {
    const size_t n = m.vertices.size();
    if (m.indices.size() % 3 != 0)
      Log::Warning("MeshCollider, " + who + ": the index count " + std::to_string(m.indices.size()) +
                   " is not a multiple of 3; the last indices are ignored.");
    size_t bad = 0;
    // Whole triples only: 8 indices give triangles at 0 and 3, and the last two are dropped.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
      // Bullet reads positions by these indices unchecked, so one past the end must not get in.
      if (a >= n || b >= n || c >= n) {
        ++bad;
        continue;
      }
      cooked->indices.insert(cooked->indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (bad)
      Log::Warning("MeshCollider, " + who + ": " + std::to_string(bad) +
                   " triangles name vertices that don't exist; they are left out.");
    if (cooked->indices.empty()) {
      Log::Warning("MeshCollider, " + who + ", has no triangles; it collides with nothing.");
      return;
    }
    // Bullet keeps pointers into indices and positions instead of copying them, so neither vector
    // may grow or be replaced from here on. The tree points to this array in turn.
    cooked->triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(cooked->indices.size() / 3), cooked->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(n), cooked->positions.data(), static_cast<int>(3 * sizeof(float)));
    cooked->bvh = std::make_unique<btBvhTriangleMeshShape>(cooked->triangles.get(), true, true);
  }
  // Taken over all vertices, including ones no kept triangle uses, so the box may be larger than
  // the triangles.
  cooked->localMin = lo;
  cooked->localMax = hi;
  mCooked = std::move(cooked);
}

void MeshCollider::BuildWorldShape(physics_detail::ShapeState& s) {
  // A different pointer means the mesh was cooked again; a convex shape held for the earlier data
  // goes with it. A mere move keeps both.
  if (s.mesh != mCooked) {
    s.mesh = mCooked;
    s.convex.reset();
  }
  Transform& t = transform();
  // Set on each build, since SetConvex can change the kind during the collider's life.
  s.kind = shapeKind();
  s.SetMesh(t.localToWorldMatrix(), t.rotation(), t.lossyScale());
}

ENGINE_REGISTER_COMPONENT(MeshCollider)

}  // namespace engine
