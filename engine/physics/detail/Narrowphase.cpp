/*
 * Answers exact questions about one collider at a time: where a ray, a sphere or an upright
 * capsule first meets it, how wide the gap to a capsule is, and whether two shapes overlap. The
 * entry points pick a method by shape kind: closed formulas where they exist, otherwise Distance
 * (GJK, with EPA for overlaps), which Advance repeats along a path. For a mesh, the query's bounds
 * go into mesh space, the mesh's tree offers triangles in no order of distance, and a callback
 * struct keeps the best answer in world space. Directions must have unit length, since parameters
 * along them are used as distances. Results given through reference parameters mean something only
 * when the return value is Hit or true.
 */
#include "engine/physics/detail/Narrowphase.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

using V = Vector3;

// Below this closing speed (per unit of motion) a sweep slides along a surface instead of meeting it. The
// controller's is larger: at its skin gap GJK normals wobble by about 1e-4.
constexpr float kParallel = 1e-5f;
constexpr float kControllerParallel = 1e-3f;
// GJK sweeps advance to this gap, then extrapolate the last bit: distances near zero are GJK's weak spot.
constexpr float kGjkGap = 1e-3f;
// Slack on the gap Advance aims for: with stopAt 0 the target is 0.001, so stepping ends once the
// distance is 0.0011 or less.
constexpr float kConverge = 1e-4f;
// A sweep that uses up these steps without converging is reported as a Miss.
constexpr int kMaxAdvance = 32;
// Barycentric slack, so that a ray down a shared edge still meets one of its triangles.
constexpr float kEdgeSlack = 1e-6f;

inline float Dot(V a, V b) { return V::Dot(a, b); }
inline V Cross(V a, V b) { return V::Cross(a, b); }

// Projects p onto the line and clamps to the ends. With a = (0,0,0), b = (4,0,0) and p = (6,1,0),
// t is 24 / 16 = 1.5, clamped to 1, which gives b.
V ClosestOnSegment(V p, V a, V b) {
  V ab = b - a;
  float len2 = Dot(ab, ab);
  // A segment this short counts as a point; dividing by its squared length would give garbage or
  // NaN.
  if (len2 < 1e-20f) return a;
  float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Ericson, Real-Time Collision Detection 5.1.5.
V ClosestOnTriangle(V p, V a, V b, V c) {
  // Rules out the corner and edge regions one after another by the signs of dot products, so the
  // face case at the end may assume that p lies above the inside of the triangle.
  V ab = b - a, ac = c - a, ap = p - a;
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  V bp = p - b;
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are the unscaled weights of c, b and a; one that is zero or less puts p on or
  // beyond the edge opposite that corner. With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p =
  // (1,-1,0), d1 = 4, d3 = -12 and vc = -64, so the answer is a + ab * 4/16 = (1,0,0).
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  V cp = p - c;
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // The sum is the squared length of ab x ac, so it is zero only for a degenerate triangle;
  // callers have those rejected by WorldTriangle first.
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Smallest t >= 0 at which origin + t * dir is on the sphere; -1 if never. The origin is outside.
float RaySphere(V o, V d, V c, float r) {
  // Solves |m + t * d| = r; the squared term has factor 1 only because d is a unit vector. From 10
  // units away straight at a sphere of radius 2: b = -10, cc = 96, disc = 4, t = 10 - 2 = 8.
  V m = o - c;
  float b = Dot(m, d);
  float cc = Dot(m, m) - r * r;
  if (cc > 0 && b > 0) return -1;
  float disc = b * b - cc;
  if (disc < 0) return -1;
  // A start that rounding put slightly inside gives 0 here; a negative value would read as a miss.
  return std::max(0.0f, -b - std::sqrt(disc));
}

// Smallest t >= 0 at which the ray meets the capsule around segment a-b; -1 if never. The origin is outside.
float RayCapsule(V o, V d, V a, V b, float r) {
  // Tries the endless cylinder around the segment first and takes its hit only between the two
  // ends; otherwise the answer comes from the spheres at the ends.
  V ba = b - a, oa = o - a;
  float baba = Dot(ba, ba);
  if (baba > 1e-12f) {
    float bard = Dot(ba, d), baoa = Dot(ba, oa);
    // A / baba is the squared sine of the angle between ray and axis. Near zero the ray runs along
    // the axis, the division by A is useless, and only the caps can be met from outside.
    float A = baba - bard * bard;
    if (A > 1e-7f * baba) {
      float B = baba * Dot(d, oa) - baoa * bard;
      float C = baba * Dot(oa, oa) - baoa * baoa - r * r * baba;
      float h = B * B - A * C;
      if (h < 0) return -1;  // misses the infinite cylinder, so the caps too
      float t = (-B - std::sqrt(h)) / A;
      // Place of the hit along the axis, scaled by baba: 0 is at a, baba is at b.
      float y = baoa + t * bard;
      if (t >= 0 && y > 0 && y < baba) return t;
    }
  }
  float ta = RaySphere(o, d, a, r), tb = RaySphere(o, d, b, r);
  // Misses are sorted out before taking the smaller value, because min(-1, 5) would turn a hit on
  // one cap into a miss.
  if (ta < 0) return tb;
  if (tb < 0) return ta;
  return std::min(ta, tb);
}

// Catches the contact that the detector reports through a callback. If it reports none, has stays
// false and the other fields are meaningless.
struct ClosestResult final : btDiscreteCollisionDetectorInterface::Result {
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  btScalar distance = BT_LARGE_FLOAT;
  bool has = false;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3& n, const btVector3& p, btScalar depth) override {
    normal = n, point = p, distance = depth, has = true;
  }
};

// Signed distance between two convex shapes (negative when they overlap); normal from b toward a, point on b.
bool Distance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb, float& dist,
              V& normal, V& point) {
  // Solver and detector are made anew for each pair, so no simplex from an earlier pair can
  // influence this one.
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  ClosestResult r;
  gjk.getClosestPoints(in, r, nullptr);
  if (!r.has) return false;
  dist = r.distance;
  normal = FromBt(r.normal);
  point = FromBt(r.point);
  return true;
}

// Conservative advancement of convex a (basis fixed, moving from origin along dir) toward convex b. The
// distance along a line is convex in s, so each step to where the tangent reaches the gap stays short of
// the contact. Stops where the gap is stopAt; an overlap deeper than insideDepth at s = 0 is StartsInside.
CastResult Advance(const btConvexShape& a, const btMatrix3x3& basis, V origin, V dir, float s0, float s1, float stopAt,
                   float insideDepth, const btConvexShape& b, const btTransform& tb, CastHit& out,
                   float parallel = kParallel) {
  // The normal points from b toward a, so -Dot(dir, n) is how fast the gap closes per unit of
  // path.
  const float target = std::max(stopAt, kGjkGap);
  float s = s0;
  for (int i = 0; i < kMaxAdvance; ++i) {
    btTransform ta(basis, ToBt(origin + dir * s));
    float d;
    V n, p;
    if (!Distance(a, ta, b, tb, d, n, p)) return CastResult::Miss;
    // Checked only at the very start of the path: with s0 above 0 the first sample already lies
    // partway along, and an overlap there does not mean the cast began inside.
    if (i == 0 && s <= 0 && d < -insideDepth) return CastResult::StartsInside;
    float closing = -Dot(dir, n);
    if (d <= target + kConverge) {
      if (closing <= parallel) return CastResult::Miss;
      // Covers the rest of the way in a straight line: with stopAt 0, d = 0.001 and closing = 0.5,
      // it adds 0.002. If the shape starts nearer than stopAt the term is negative, and the clamp
      // makes that a hit at distance 0.
      out.distance = std::max(0.0f, s + (d - stopAt) / closing);
      if (out.distance > s1) return CastResult::Miss;
      out.point = p;
      out.normal = n;
      return CastResult::Hit;
    }
    // The gap is not shrinking here, and since distance is convex along the path it will not
    // shrink further on either.
    if (closing <= parallel) return CastResult::Miss;
    // With d = 2.001, target = 0.001 and closing = 0.5, s grows by 4.
    s += (d - target) / closing;
    if (s > s1) return CastResult::Miss;
  }
  return CastResult::Miss;
}

// --- closed forms ------------------------------------------------------------------------------------

CastResult CastSphereTarget(V c, float R, V o, V d, float r, float s1, CastHit& out) {
  // A sphere moving against a sphere is a ray against one with the summed radius; r = 0 makes it a
  // plain ray. With R = 2, r = 1 and the centre 10 ahead, t is 7 and the contact point lies at 8,
  // on the target's own surface.
  float rr = R + r;
  V m = o - c;
  // Strictly less, so a start that exactly touches can still be a hit at distance 0.
  if (Dot(m, m) < rr * rr) return CastResult::StartsInside;
  float t = RaySphere(o, d, c, rr);
  if (t < 0 || t > s1) return CastResult::Miss;
  V n = (o + d * t - c).normalized();
  out.distance = t;
  out.normal = n;
  out.point = c + n * R;
  return CastResult::Hit;
}

// Works like CastSphereTarget, with the nearest point of the axis segment standing in for the
// centre; that gives the right normal on the side and on the round ends alike.
CastResult CastCapsuleTarget(V a, V b, float R, V o, V d, float r, float s1, CastHit& out) {
  float rr = R + r;
  V q0 = ClosestOnSegment(o, a, b);
  if ((o - q0).sqrMagnitude() < rr * rr) return CastResult::StartsInside;
  float t = RayCapsule(o, d, a, b, rr);
  if (t < 0 || t > s1) return CastResult::Miss;
  V centre = o + d * t;
  V q = ClosestOnSegment(centre, a, b);
  V n = (centre - q).normalized();
  out.distance = t;
  out.normal = n;
  out.point = q + n * R;
  return CastResult::Hit;
}

// Slab test in the box's own space. Rotating keeps lengths, so the distance found there holds in
// the world too.
CastResult RayBox(const ShapeState& s, V o, V d, float s1, CastHit& out) {
  Quaternion inv = Quaternion::Inverse(s.rotation);
  V lo = inv * (o - s.center), ld = inv * d, h = s.halfExtents;
  if (std::fabs(lo.x) < h.x && std::fabs(lo.y) < h.y && std::fabs(lo.z) < h.z) return CastResult::StartsInside;
  float enter = -Mathf::Infinity, exit = Mathf::Infinity;
  // Remembers which face was entered last; that face is the one hit and gives the normal.
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    // Running parallel to this pair of faces, the ray is between them all the way or not at all;
    // dividing by the tiny component is avoided.
    if (std::fabs(ld[i]) < 1e-12f) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return CastResult::Miss;
      continue;
    }
    float k = 1.0f / ld[i];
    // For h = 1, from -5 with direction +1 the times are 4 and 6 and the low face, sign -1, is
    // entered. From +5 with direction -1 they come out as 6 and 4, so they are swapped and the
    // sign becomes +1.
    float t1 = (-h[i] - lo[i]) * k, t2 = (h[i] - lo[i]) * k, sg = -1;
    if (t1 > t2) std::swap(t1, t2), sg = 1;
    if (t1 > enter) enter = t1, axis = i, sign = sg;
    exit = std::min(exit, t2);
    if (enter > exit) return CastResult::Miss;
  }
  // A negative enter means the box is behind the start; axis stays -1 when the direction is zero.
  if (axis < 0 || enter < 0 || enter > s1) return CastResult::Miss;
  V n;
  n[axis] = sign;
  out.distance = enter;
  out.point = o + d * enter;
  out.normal = s.rotation * n;
  return CastResult::Hit;
}

// --- triangles -------------------------------------------------------------------------------------------

struct Triangle {
  V a, b, c, n;  // n: unit front normal
};

// A mesh triangle in world space, front faces kept outward under mirroring placements. False if degenerate.
bool WorldTriangle(const ShapeState& s, const btVector3* tri, Triangle& t) {
  t.a = s.localToWorld.MultiplyPoint3x4(FromBt(tri[0]));
  t.b = s.localToWorld.MultiplyPoint3x4(FromBt(tri[1]));
  t.c = s.localToWorld.MultiplyPoint3x4(FromBt(tri[2]));
  // A mirroring placement reverses the winding, which would turn the cross product inward;
  // swapping two corners turns it back.
  if (s.mirrored) std::swap(t.b, t.c);
  V n = Cross(t.b - t.a, t.c - t.a);
  float len = n.magnitude();
  // The cross product's length is twice the area, so this drops slivers before the division by
  // len.
  if (len < 1e-12f) return false;
  t.n = n / len;
  return true;
}

// Expects p in the triangle's plane. Each term is twice the signed area between p and one edge,
// positive on the inner side.
bool InsideTriangle(V p, const Triangle& t) {
  return Dot(Cross(t.b - t.a, p - t.a), t.n) >= -kEdgeSlack && Dot(Cross(t.c - t.b, p - t.b), t.n) >= -kEdgeSlack &&
         Dot(Cross(t.a - t.c, p - t.c), t.n) >= -kEdgeSlack;
}

// One-sided ray against a triangle (Moller-Trumbore); t < 0 on a miss.
float RayTriangle(V o, V d, const Triangle& t) {
  if (Dot(d, t.n) >= 0) return -1;
  V e1 = t.b - t.a, e2 = t.c - t.a;
  V p = Cross(d, e2);
  float det = Dot(e1, p);
  if (det <= 0) return -1;
  float inv = 1.0f / det;
  V sv = o - t.a;
  // u and v are the weights of corners b and c; the point is inside while both are at least 0 and
  // their sum at most 1.
  float u = Dot(sv, p) * inv;
  if (u < -kEdgeSlack || u > 1 + kEdgeSlack) return -1;
  V q = Cross(sv, e1);
  float v = Dot(d, q) * inv;
  if (v < -kEdgeSlack || u + v > 1 + kEdgeSlack) return -1;
  // Comes out negative when the triangle lies behind the origin, which callers read as a miss.
  return Dot(e2, q) * inv;
}

// Which triangles of a mesh lie in a world-space box: the box is taken into the mesh's space.
void LocalBox(const ShapeState& s, V lo, V hi, btVector3& outLo, btVector3& outHi) {
  // All eight corners are needed, since after a rotation any of them may be the outermost. The
  // result encloses the turned box, so it may offer extra triangles but leaves none out.
  V mn(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), mx = -mn;
  for (int i = 0; i < 8; ++i) {
    V p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    V l = s.worldToLocal.MultiplyPoint3x4(p);
    mn = V::Min(mn, l);
    mx = V::Max(mx, l);
  }
  outLo = ToBt(mn);
  outHi = ToBt(mx);
}

// A ray (r = 0) or a moving sphere against the triangles offered. best starts at the longest
// allowed distance and shrinks with each nearer hit.
struct MeshCast final : btTriangleCallback {
  const ShapeState& s;
  V o, d;
  float r;
  float best;
  bool hit = false, inside = false;
  CastHit result;
  MeshCast(const ShapeState& shape, V origin, V dir, float radius, float maxDistance)
      : s(shape), o(origin), d(dir), r(radius), best(maxDistance) {}

  // Keeps a hit only if it is no farther than the best so far; at equal distance the later
  // triangle wins.
  void Take(float t, V point, V normal) {
    if (t < 0 || t > best) return;
    best = t;
    hit = true;
    result.distance = t, result.point = point, result.normal = normal;
  }

  void processTriangle(btVector3* tri, int, int) override {
    Triangle t;
    if (inside || !WorldTriangle(s, tri, t)) return;
    if (r <= 0) {
      float at = RayTriangle(o, d, t);
      if (at >= 0) Take(at, o + d * at, t.n);
      return;
    }
    // A sphere that touches the mesh where it starts makes the whole collider unreported.
    V q = ClosestOnTriangle(o, t.a, t.b, t.c);
    // Done before the facing test, so a triangle touched from behind also counts as starting
    // inside.
    if ((o - q).sqrMagnitude() < r * r) {
      inside = true;
      return;
    }
    float dn = Dot(d, t.n);
    float dist0 = Dot(o - t.a, t.n);
    if (dn >= 0 || dist0 < 0) return;  // front faces only
    // Face first: if the sphere meets the plane inside the triangle, nothing earlier can touch it.
    float tf = (dist0 - r) / -dn;
    // With the centre 5 above the plane, r = 1 and dn = -0.5, tf is 8. A negative tf means the
    // sphere already cuts the plane beside the triangle, so only an edge can be met.
    if (tf >= 0) {
      V p = o + d * tf - t.n * r;
      if (InsideTriangle(p, t)) {
        Take(tf, p, t.n);
        return;
      }
    }
    // A sphere meeting an edge is its centre meeting a capsule of radius r around that edge; the
    // capsules' ends cover the corners. The centre starts outside all three, as the test against
    // the nearest point has shown.
    const V edges[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
    for (const auto& e : edges) {
      float te = RayCapsule(o, d, e[0], e[1], r);
      if (te < 0 || te > best) continue;
      V centre = o + d * te;
      V qe = ClosestOnSegment(centre, e[0], e[1]);
      Take(te, qe, (centre - qe).normalized());
    }
  }
};

// s0 and s1 only choose which stretch of the path is searched for triangles; hit distances are
// still measured from o.
CastResult CastMesh(const ShapeState& s, V o, V d, float r, float s0, float s1, CastHit& out) {
  const btBvhTriangleMeshShape& bvh = *s.mesh->bvh;
  MeshCast cb(s, o, d, r, s1);
  if (r <= 0) {
    btVector3 from = ToBt(s.worldToLocal.MultiplyPoint3x4(o + d * s0));
    btVector3 to = ToBt(s.worldToLocal.MultiplyPoint3x4(o + d * s1));
    // Bullet does not declare performRaycast const, hence the cast.
    const_cast<btBvhTriangleMeshShape&>(bvh).performRaycast(&cb, from, to);
  } else {
    V a = o + d * s0, b = o + d * s1, g(r, r, r);
    btVector3 lo, hi;
    LocalBox(s, V::Min(a, b) - g, V::Max(a, b) + g, lo, hi);
    bvh.processAllTriangles(&cb, lo, hi);
  }
  // Outranks any hit, including one taken from a triangle that was offered earlier.
  if (cb.inside) return CastResult::StartsInside;
  if (!cb.hit) return CastResult::Miss;
  out = cb.result;
  return CastResult::Hit;
}

// The controller's capsule against mesh triangles, each as its own convex shape.
struct MeshSweep final : btTriangleCallback {
  const ShapeState& s;
  const Capsule& cap;
  V c, d;
  // best is passed to Advance as its limit, so after a near hit, farther triangles give up early.
  float skin, best;
  bool hit = false;
  CastHit result;
  MeshSweep(const ShapeState& shape, const Capsule& capsule, V centre, V dir, float skinWidth, float maxDistance)
      : s(shape), cap(capsule), c(centre), d(dir), skin(skinWidth), best(maxDistance) {}
  void processTriangle(btVector3* tri, int, int) override {
    Triangle t;
    if (!WorldTriangle(s, tri, t)) return;
    if (Dot(d, t.n) >= 0) return;  // only what faces the motion
    btTriangleShape shape(ToBt(t.a), ToBt(t.b), ToBt(t.c));
    // Bullet would otherwise pad the triangle with its default collision margin and stop the
    // capsule that much too soon.
    shape.setMargin(0);
    CastHit h;
    // A triangle the capsule is already deep inside is passed through, like any other collider.
    if (Advance(cap, btMatrix3x3::getIdentity(), c, d, 0, best, skin, skin, shape, btTransform::getIdentity(), h,
                kControllerParallel) == CastResult::Hit &&
        h.distance <= best) {
      best = h.distance;
      hit = true;
      result = h;
    }
  }
};

// Has two modes: with other null the caller must set centre and radius, otherwise other's convex
// shape is tested. The mesh counts as a surface, so a shape inside a closed mesh that touches no
// triangle is not found.
struct MeshOverlap final : btTriangleCallback {
  const ShapeState& s;
  const ShapeState* other = nullptr;  // convex shape, or null for a sphere
  V centre;
  float radius = 0;
  bool found = false;
  explicit MeshOverlap(const ShapeState& shape) : s(shape) {}
  void processTriangle(btVector3* tri, int, int) override {
    Triangle t;
    // The tree walk goes on after a find, so the remaining triangles are skipped here.
    if (found || !WorldTriangle(s, tri, t)) return;
    if (!other) {
      found = (ClosestOnTriangle(centre, t.a, t.b, t.c) - centre).sqrMagnitude() <= radius * radius;
      return;
    }
    btTriangleShape shape(ToBt(t.a), ToBt(t.b), ToBt(t.c));
    shape.setMargin(0);
    float d;
    V n, p;
    found = Distance(*other->convex, other->transform, shape, btTransform::getIdentity(), d, n, p) && d <= 0;
  }
};

bool IsMesh(const ShapeState& s) { return s.kind == ColliderShape::TriangleMesh; }

}  // namespace

// The stretch s0 to s1 should be where the path crosses the collider's box. Spheres, capsules and
// ray-tested boxes need only s1, since their formulas solve for the whole path at once.
CastResult CastAgainst(const ShapeState& s, V o, V d, float r, float s0, float s1, CastHit& out) {
  if (!s.valid) return CastResult::Miss;
  switch (s.kind) {
    case ColliderShape::Sphere: return CastSphereTarget(s.center, s.radius, o, d, r, s1, out);
    case ColliderShape::Capsule: return CastCapsuleTarget(s.segA, s.segB, s.radius, o, d, r, s1, out);
    case ColliderShape::TriangleMesh: return CastMesh(s, o, d, r, s0, s1, out);
    case ColliderShape::Box:
      // A ray has an exact answer for boxes; a sphere needs the rounded edges and corners, which
      // the convex route gives.
      if (r <= 0) return RayBox(s, o, d, s1, out);
      [[fallthrough]];
    case ColliderShape::ConvexMesh: {
      btSphereShape probe(r);
      // Only an overlap deeper than 0.00001 counts as starting inside, so a probe resting on the
      // surface can still report a hit.
      return Advance(probe, btMatrix3x3::getIdentity(), o, d, s0, s1, 0, kConverge * 0.1f, *s.convex, s.transform, out);
    }
  }
  return CastResult::Miss;
}

// For a mesh, s0 only narrows the search box: each triangle is swept from 0, and one that the
// capsule starts deep inside is ignored, so StartsInside comes back for convex shapes only.
CastResult SweepCapsule(const ShapeState& s, const Capsule& capsule, V c, V d, float s0, float s1, float skin,
                        CastHit& out) {
  if (!s.valid) return CastResult::Miss;
  if (IsMesh(s)) {
    MeshSweep cb(s, capsule, c, d, skin, s1);
    V a = c + d * s0, b = c + d * s1;
    // The capsule stands along y, so only that axis adds the half height: radius 0.5, half height
    // 0.5 and skin 0.1 give (0.6, 1.1, 0.6).
    V g(capsule.getRadius() + skin, capsule.getHalfHeight() + capsule.getRadius() + skin, capsule.getRadius() + skin);
    btVector3 lo, hi;
    LocalBox(s, V::Min(a, b) - g, V::Max(a, b) + g, lo, hi);
    s.mesh->bvh->processAllTriangles(&cb, lo, hi);
    if (!cb.hit) return CastResult::Miss;
    out = cb.result;
    return CastResult::Hit;
  }
  // Every valid state that is not a mesh must have convex set, spheres and boxes included.
  return Advance(capsule, btMatrix3x3::getIdentity(), c, d, s0, s1, skin, skin, *s.convex, s.transform, out,
                 kControllerParallel);
}

namespace {
// The nearest front-facing triangle within range of the capsule.
struct MeshGap final : btTriangleCallback {
  const ShapeState& s;
  const Capsule& cap;
  V c;
  float range, best;
  V normal;
  bool found = false;
  MeshGap(const ShapeState& shape, const Capsule& capsule, V centre, float r)
      : s(shape), cap(capsule), c(centre), range(r), best(r) {}
  void processTriangle(btVector3* tri, int, int) override {
    Triangle t;
    // Triangles whose front does not face the capsule's centre are left out.
    if (!WorldTriangle(s, tri, t) || Dot(c - t.a, t.n) <= 0) return;
    btTriangleShape shape(ToBt(t.a), ToBt(t.b), ToBt(t.c));
    shape.setMargin(0);
    float d;
    V n, p;
    if (!Distance(cap, btTransform(btMatrix3x3::getIdentity(), ToBt(c)), shape, btTransform::getIdentity(), d, n, p))
      return;
    // With range 0.1, gaps from -0.1 up to just under 0.1 count, and the smallest wins, so the
    // deepest overlap within range beats a mere near miss.
    if (d < -range || d >= best) return;
    best = d;
    normal = n;
    found = true;
  }
};
}  // namespace

// Gives the signed gap, negative for an overlap, and the normal from the surface toward the
// capsule. For a convex shape normal is written before the range test, so it may change even when
// the result is false.
bool CapsuleGap(const ShapeState& s, const Capsule& capsule, V c, float range, float& gap, V& normal) {
  if (!s.valid) return false;
  if (IsMesh(s)) {
    MeshGap cb(s, capsule, c, range);
    V g(capsule.getRadius() + range, capsule.getHalfHeight() + capsule.getRadius() + range,
        capsule.getRadius() + range);
    btVector3 lo, hi;
    LocalBox(s, c - g, c + g, lo, hi);
    s.mesh->bvh->processAllTriangles(&cb, lo, hi);
    if (!cb.found) return false;
    gap = cb.best;
    normal = cb.normal;
    return true;
  }
  float d;
  V p;
  if (!Distance(capsule, btTransform(btMatrix3x3::getIdentity(), ToBt(c)), *s.convex, s.transform, d, normal, p))
    return false;
  if (d < -range || d >= range) return false;
  gap = d;
  return true;
}

// Touching counts as overlapping here, whereas a cast that starts exactly touching is not
// StartsInside.
bool SphereOverlaps(const ShapeState& s, V c, float r) {
  if (!s.valid) return false;
  switch (s.kind) {
    case ColliderShape::Sphere: return (c - s.center).sqrMagnitude() <= (r + s.radius) * (r + s.radius);
    case ColliderShape::Capsule:
      return (c - ClosestOnSegment(c, s.segA, s.segB)).sqrMagnitude() <= (r + s.radius) * (r + s.radius);
    case ColliderShape::Box: {
      V l = Quaternion::Inverse(s.rotation) * (c - s.center), h = s.halfExtents;
      // Clamping gives the box's nearest point: with half extents of 1, (3, 0.5, 0) becomes (1,
      // 0.5, 0), a distance of 2. A centre inside stays as it is, at distance 0.
      V q(std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z));
      return (l - q).sqrMagnitude() <= r * r;
    }
    case ColliderShape::ConvexMesh: {
      btSphereShape probe(r);
      float d;
      V n, p;
      return Distance(probe, btTransform(btMatrix3x3::getIdentity(), ToBt(c)), *s.convex, s.transform, d, n, p) &&
             d <= 0;
    }
    case ColliderShape::TriangleMesh: {
      MeshOverlap cb(s);
      cb.centre = c;
      cb.radius = r;
      btVector3 lo, hi;
      LocalBox(s, c - V(r, r, r), c + V(r, r, r), lo, hi);
      s.mesh->bvh->processAllTriangles(&cb, lo, hi);
      return cb.found;
    }
  }
  return false;
}

// Sorts the pair so that the cheapest test applies. A mesh always ends up as a, and the call with
// swapped arguments happens at most once, because two meshes have already returned false.
bool ShapesOverlap(const ShapeState& a, const ShapeState& b) {
  if (!a.valid || !b.valid) return false;
  if (IsMesh(a) && IsMesh(b)) return false;
  if (IsMesh(b)) return ShapesOverlap(b, a);
  if (b.kind == ColliderShape::Sphere) return SphereOverlaps(a, b.center, b.radius);
  if (a.kind == ColliderShape::Sphere) return SphereOverlaps(b, a.center, a.radius);
  if (IsMesh(a)) {
    MeshOverlap cb(a);
    cb.other = &b;
    btVector3 lo, hi;
    // Relies on b's world box matching its transform; if it lagged behind, the wrong triangles
    // would be offered.
    LocalBox(a, b.aabbMin, b.aabbMax, lo, hi);
    a.mesh->bvh->processAllTriangles(&cb, lo, hi);
    return cb.found;
  }
  float d;
  V n, p;
  return Distance(*a.convex, a.transform, *b.convex, b.transform, d, n, p) && d <= 0;
}

}  // namespace engine::physics_detail
