// Exact tests between one query and one collider: rays and spheres swept along a line, a capsule swept
// for the character controller, sphere overlap and shape-against-shape overlap for triggers.
// Rays against spheres, capsules, boxes and triangles, and spheres against spheres, capsules and triangles,
// are solved in closed form; the rest advances conservatively on GJK distances, which never steps past a
// contact between convex shapes.
#pragma once

#include "engine/physics/detail/Shapes.h"

namespace engine::physics_detail {

enum class CastResult { Miss, Hit, StartsInside };

struct CastHit {
  float distance = 0;
  Vector3 point;   // on the target
  Vector3 normal;  // from the target toward the query
};

// A ray (radius 0) or a sphere from origin along the unit direction dir, between distances s0 and s1.
// StartsInside: the query overlaps the target at distance 0 (callers then ignore that target).
CastResult CastAgainst(const ShapeState& target, Vector3 origin, Vector3 dir, float radius, float s0, float s1,
                       CastHit& out);

// The controller's capsule (radius, half segment, upright) swept from its centre along dir between s0 and
// s1; stops where the gap to the target is skin. A target already nearer than skin blocks only a motion
// toward it; one overlapped deeper than skin is passed through, so a controller can leave what it was
// put inside.
CastResult SweepCapsule(const ShapeState& target, const Capsule& capsule, Vector3 center, Vector3 dir, float s0,
                        float s1, float skin, CastHit& out);

// The controller's capsule at rest: the signed gap to the target where it is nearer than range (and not
// overlapped deeper than range), with the normal from the target toward the capsule.
bool CapsuleGap(const ShapeState& target, const Capsule& capsule, Vector3 center, float range, float& gap,
                Vector3& normal);

bool SphereOverlaps(const ShapeState& target, Vector3 center, float radius);
// Two meshes of triangles never overlap (one of them must be convex).
bool ShapesOverlap(const ShapeState& a, const ShapeState& b);

}  // namespace engine::physics_detail
