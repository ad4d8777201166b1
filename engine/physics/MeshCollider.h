// A collider made from a mesh: either the convex hull of its vertices or its triangles as they are.
//
//   auto mesh = std::make_shared<engine::CollisionMesh>();
//   mesh->vertices = {...};
//   mesh->indices = {...};                  // three per triangle, clockwise seen from the front
//   collider->SetSharedMesh(mesh);           // cooked now; copies of the object share the cooked data
//
// Triangle meshes are one-sided: casts and character controllers meet a triangle only from its front.
// The mesh is taken as plain data so that physics needs nothing from the renderer. Changing a mesh's
// contents after handing it over has no effect until it is set again.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // triangles
};

namespace physics_detail {
struct CookedMesh;
}

class MeshCollider final : public Collider {
  ENGINE_COMPONENT(MeshCollider)
  MeshCollider() = default;

  const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mMesh; }
  // Null clears the collider (it then collides with nothing).
  void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
  bool convex() const { return mConvex; }
  void SetConvex(bool convex);

  ColliderShape shapeKind() const override { return mConvex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh; }
  void Reflect(FieldVisitor& v) override;
  const std::shared_ptr<const physics_detail::CookedMesh>& cooked() const { return mCooked; }

protected:
  void BuildWorldShape(physics_detail::ShapeState& s) override;

private:
  void Cook();
  std::shared_ptr<const CollisionMesh> mMesh;
  std::shared_ptr<const physics_detail::CookedMesh> mCooked;
  bool mConvex = false;
};

}  // namespace engine
