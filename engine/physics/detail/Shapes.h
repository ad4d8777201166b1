// Inside the physics module only: the Bullet side of a collider (its world-space geometry, the convex
// shape GJK works on, its place in the world's broad phase) and cooked meshes. Nothing outside engine/physics
// includes this, so no Bullet header reaches game code.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {
class Transform;
}

namespace engine::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// btCapsuleShape keeps its radius as its margin and has no setter for either.
class Capsule final : public btCapsuleShape {
public:
  Capsule() : btCapsuleShape(0.5f, 1.0f) {}
  void Set(float radius, float halfHeight) {
    m_implicitShapeDimensions.setValue(radius, halfHeight, radius);
    m_collisionMargin = radius;
  }
};

// A mesh turned into what the queries need. Shared by every collider (and copy) made from the same mesh.
struct CookedMesh {
  bool convex = false;
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<int> indices;      // three per triangle
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;  // triangle meshes
  btAlignedObjectArray<btVector3> hull;         // convex meshes: the hull's corners
  Vector3 localMin, localMax;
  ~CookedMesh();
};

// Laid out by cache line, as a pooled collider's state is rarely in the cache and each line it touches costs
// a trip to memory: joining and leaving the world touch the first line only; a box's move, the next two.
struct alignas(64) ShapeState {
  Vector3 aabbMin, aabbMax;  // world-space box, as of the last sync
  int cell = -1, slot = -1;  // in the broad phase: the cell and the place in it
  const void* entryHint = nullptr;  // where the broad phase's entry was when put in: asked for ahead, never read
  uint32_t stamp = 0;
  int worldIndex = -1;
  int triggerIndex = -1;
  int changedIndex = -1;  // in the world's list of colliders to sync
  // The world whose lists and broad phase hold the collider: it follows the collider's own world at that
  // world's next flush.
  PhysicsWorld* listedIn = nullptr;

  bool dirty = true;
  bool valid = false;  // false: nothing to collide with (a mesh collider without a mesh)
  bool isController = false;
  uint32_t attachGeneration = 0;
  // World-space geometry, as of the last sync.
  ColliderShape kind = ColliderShape::Box;
  Vector3 center;         // box, sphere and capsule centre; mesh origin
  Quaternion rotation;    // box and convex mesh orientation
  Vector3 halfExtents;    // box
  bool basisSet = false;  // transform's basis is rotation's
  // Convex shapes for GJK (null for triangle meshes) and their world placement.
  std::unique_ptr<btConvexShape> convex;
  btTransform transform = btTransform::getIdentity();

  float radius = 0;                      // sphere, capsule
  Vector3 segA, segB;                    // capsule: the centres of its two caps
  Matrix4x4 localToWorld, worldToLocal;  // meshes
  bool mirrored = false;                 // mesh placed with a negative determinant: front faces swap
  std::shared_ptr<const CookedMesh> mesh;

  // Convex shape helpers used by the collider types.
  void SetBox(Vector3 c, Quaternion r, Vector3 h);
  void SetSphere(Vector3 c, float r);
  void SetCapsule(Vector3 c, Vector3 axis, float r, float halfSegment);
  void SetMesh(const Matrix4x4& m, const Quaternion& r, Vector3 lossyScale);
  void SetEmpty(Vector3 position);
};

// The basis whose second column is the given unit axis.
btMatrix3x3 BasisAlong(const btVector3& axis);

}  // namespace engine::physics_detail
