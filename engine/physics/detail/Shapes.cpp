/*
 * Turns a collider's placement into the world-space data queries read: a bounding box, a centre,
 * and for convex kinds a Bullet shape with its transform. Box, sphere and capsule setters create
 * the Bullet shape on first use and resize it in place afterwards. Their casts trust that the
 * shape came from the same setter, so one state must stay with one kind of collider. The mesh
 * setter reads the mesh field, which has to be assigned before the call.
 */
#include "engine/physics/detail/Shapes.h"

#include <cmath>

namespace engine::physics_detail {

CookedMesh::~CookedMesh() = default;

// The columns are u, axis and u x axis, a right-handed frame; the axis comes second because
// Bullet's capsule runs along local Y.
btMatrix3x3 BasisAlong(const btVector3& axis) {
  btVector3 u, v;
  btPlaneSpace1(axis, u, v);
  btVector3 w = u.cross(axis);
  return btMatrix3x3(u.x(), axis.x(), w.x(), u.y(), axis.y(), w.y(), u.z(), axis.z(), w.z());
}

namespace {
btMatrix3x3 Basis(const Quaternion& q) { return btMatrix3x3(btQuaternion(q.x, q.y, q.z, q.w)); }
}  // namespace

void ShapeState::SetBox(Vector3 c, Quaternion r, Vector3 h) {
  kind = ColliderShape::Box;
  valid = true;
  center = c;
  if (!convex) {
    auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    box->setMargin(0);
    convex.reset(box);
    halfExtents = Vector3(-1, -1, -1);  // forces the first update below
  }
  // Most moves only translate: the shape and its basis stay as they are.
  if (!(h == halfExtents)) {
    halfExtents = h;
    static_cast<btBoxShape&>(*convex).setImplicitShapeDimensions(ToBt(h));
  }
  // basisSet makes the first call write the basis even when r equals the rotation already stored.
  if (!(r.x == rotation.x && r.y == rotation.y && r.z == rotation.z && r.w == rotation.w) || !basisSet) {
    rotation = r;
    transform.setBasis(Basis(r));
    basisSet = true;
  }
  transform.setOrigin(ToBt(c));
  // Each world axis reaches as far as the rotated half extents add up to.
  const btMatrix3x3& m = transform.getBasis();
  Vector3 e;
  // Half extents (1, 2, 3) turned 90 degrees about z give e = (2, 1, 3).
  for (int i = 0; i < 3; ++i) e[i] = std::fabs(m[i][0]) * h.x + std::fabs(m[i][1]) * h.y + std::fabs(m[i][2]) * h.z;
  aabbMin = c - e;
  aabbMax = c + e;
}

void ShapeState::SetSphere(Vector3 c, float r) {
  kind = ColliderShape::Sphere;
  valid = true;
  center = c;
  radius = r;
  if (!convex) convex.reset(new btSphereShape(r));
  static_cast<btSphereShape&>(*convex).setUnscaledRadius(r);
  transform = btTransform(btMatrix3x3::getIdentity(), ToBt(c));
  aabbMin = c - Vector3(r, r, r);
  aabbMax = c + Vector3(r, r, r);
}

void ShapeState::SetCapsule(Vector3 c, Vector3 axis, float r, float halfSegment) {
  kind = ColliderShape::Capsule;
  valid = true;
  center = c;
  radius = r;
  // The axis must be unit length, or the segment would disagree with the Bullet capsule set below.
  segA = c - axis * halfSegment;
  segB = c + axis * halfSegment;
  if (!convex) convex.reset(new Capsule());
  static_cast<Capsule&>(*convex).Set(r, halfSegment);
  transform = btTransform(BasisAlong(ToBt(axis)), ToBt(c));
  aabbMin = Vector3::Min(segA, segB) - Vector3(r, r, r);
  aabbMax = Vector3::Max(segA, segB) + Vector3(r, r, r);
}

void ShapeState::SetMesh(const Matrix4x4& m, const Quaternion& r, Vector3 lossyScale) {
  valid = mesh != nullptr;
  localToWorld = m;
  worldToLocal = m.inverse();
  mirrored = m.determinant() < 0;
  center = m.MultiplyPoint3x4(Vector3());
  rotation = r;
  if (!mesh) {
    aabbMin = aabbMax = center;
    return;
  }
  kind = mesh->convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
  if (mesh->convex) {
    auto* cloud = static_cast<btConvexPointCloudShape*>(convex.get());
    btVector3 scale = ToBt(lossyScale);
    // The cloud points into the mesh's hull without copying it, so a different address means
    // another mesh. The hull must not be empty.
    if (!cloud || cloud->getUnscaledPoints() != &mesh->hull[0]) {
      cloud = new btConvexPointCloudShape(const_cast<btVector3*>(&mesh->hull[0]), mesh->hull.size(), scale, true);
      cloud->setMargin(0);
      convex.reset(cloud);
    } else if (cloud->getLocalScaling() != scale) {
      cloud->setLocalScaling(scale);
    }
    // Scale lives in the cloud, so the transform carries only rotation and position.
    transform = btTransform(Basis(r), ToBt(center));
  } else {
    convex.reset();
  }
  Vector3 lo = mesh->localMin, hi = mesh->localMax;
  // Starts inside out, so the first corner sets both bounds.
  Vector3 mn(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), mx = -mn;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 takes hi.x, lo.y, hi.z.
    Vector3 p = m.MultiplyPoint3x4({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    mn = Vector3::Min(mn, p);
    mx = Vector3::Max(mx, p);
  }
  aabbMin = mn;
  aabbMax = mx;
}

// Clears only valid and collapses the bounds to a point; kind and convex keep their old values.
void ShapeState::SetEmpty(Vector3 position) {
  valid = false;
  center = position;
  aabbMin = aabbMax = position;
}

}  // namespace engine::physics_detail
