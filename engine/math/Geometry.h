// Bounds, planes and rays.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

// Axis-aligned box kept as a centre and half sizes. The queries expect extents that are not
// negative; with a negative one, min exceeds max and Contains is false for every point.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Bounds() = default;
  // Takes the full size: 4 along an axis gives an extent of 2, reaching 2 to either side of the
  // centre.
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  // Corners are not sorted, so lo must not exceed hi. From 2 to 6, the extent is 2 and the centre
  // 4.
  void SetMinMax(Vector3 lo, Vector3 hi) {
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }
  // Grows from the present box, so when gathering points, start with a box at the first one;
  // otherwise the starting position stays included.
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // The amount is added to the full size: 2 moves each face out by 1.
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Boxes that only touch count as intersecting.
  bool Intersects(const Bounds& b) const {
    Vector3 alo = min(), ahi = max(), blo = b.min(), bhi = b.max();
    return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z && ahi.z >= blo.z;
  }
  // Clamps each axis separately; a point inside comes back unchanged, which makes SqrDistance zero
  // there.
  Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
};

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};
  Ray() = default;
  // Normalizing makes GetPoint's distance a true length; code that assigns direction itself must
  // keep it at unit length.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with Dot(normal, p) + distance == 0.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;
  Plane() = default;
  // The normal member is declared first and so is ready, at unit length, when distance uses it.
  // Normal (0,2,0) through (0,3,0) gives (0,1,0) and -3.
  Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::Dot(normal, point)) {}
  // d is taken as given, so it must belong to the unit normal and not to a longer n.
  Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // False when the ray is parallel or the plane lies behind it; enter is the distance along the ray.
  bool Raycast(const Ray& ray, float& enter) const {
    float a = Vector3::Dot(ray.direction, normal);
    float num = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(a, 0.0f)) {
      enter = 0;
      return false;
    }
    // For the plane y = 3 and a ray from y = 5 straight down, num is -2 and a is -1, so enter is
    // 2. Pointing up, enter is -2 and the result is false.
    enter = num / a;
    return enter > 0.0f;
  }
};

}  // namespace engine
