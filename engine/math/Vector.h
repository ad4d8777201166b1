// 2, 3 and 4 component float vectors. Left-handed, y up.
#pragma once

#include "engine/math/Mathf.h"

namespace engine {

// Plain value type, zero by default. The operators take and return copies, and the compound forms
// are built on them.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }

  // Index 0 is x and any other index is y; there is no range check.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  Vector2& operator+=(Vector2 b) { return *this = *this + b; }
  Vector2& operator-=(Vector2 b) { return *this = *this - b; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  // Exact comparison without tolerance, so results of arithmetic that differ in the last bit are
  // unequal, and NaN never equals itself.
  friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // Lengths of 1e-5 or less give the zero vector, which avoids dividing by zero and lets callers
    // test for a missing direction.
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    // Clamped, so the result stays on the segment between a and b.
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

// Used for points, directions and scales alike; which one a value is depends on the function it
// goes to, such as MultiplyPoint against MultiplyVector.
struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vector2 converts silently wherever a Vector3 is expected, landing in the z
  // = 0 plane.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  // Index 0 is x, 1 is y, and any other index is z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vector3& operator+=(Vector3 b) { return *this = *this + b; }
  Vector3& operator-=(Vector3 b) { return *this = *this - b; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // Exact, as for Vector2; compare a distance against a tolerance when rounding matters.
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

  // Avoids the square root, which is enough for comparing lengths or testing for zero.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  // Vectors shorter than 1e-5 normalise to zero.
  Vector3 normalized() const {
    float m = magnitude();
    // AngleAxis and LookRotation rely on this exact zero to recognise input without a direction.
    return m > 1e-5f ? *this / m : Vector3{};
  }
  void Normalize() { *this = normalized(); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: swapping a and b flips the sign. Cross(up, forward) is right, the order
  // LookRotation uses. Parallel or zero inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    // At t = 1 rounding can leave the result slightly off b, so do not test for arrival with ==.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // Returning target lands exactly on it. The separate zero test matters when maxDelta is
    // negative, since the division below would otherwise be 0 / 0.
    if (m <= maxDelta || m == 0.0f) return target;
    // From the origin towards (3, 4, 0) with maxDelta 1, m is 5 and the result is (0.6, 0.8, 0).
    return current + d / m * maxDelta;
  }
  // Works per component, so the result may be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
  // 0). With Max this yields the two corners of a bounding box.
  static Vector3 Min(Vector3 a, Vector3 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)}; }
  static Vector3 Project(Vector3 v, Vector3 n) {
    float d = Dot(n, n);
    // Dividing by the squared length means n need not be unit: v = (3, 4, 0) on n = (2, 0, 0)
    // gives n * (6 / 4) = (3, 0, 0). A near-zero n projects to zero.
    return d < 1e-15f ? Vector3{} : n * (Dot(v, n) / d);
  }
  // With a near-zero n the projection is zero and v comes back unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
  // n must be unit length, unlike in Project. d = (1, -1, 0) off n = (0, 1, 0) gives (1, 1, 0).
  static Vector3 Reflect(Vector3 d, Vector3 n) { return d - 2.0f * Dot(d, n) * n; }
  static Vector3 ClampMagnitude(Vector3 v, float max) {
    float m = v.magnitude();
    // Shorter vectors are returned untouched; with a max of zero or more, a zero vector never
    // reaches the division.
    return m > max ? v / m * max : v;
  }
  // Unsigned angle in degrees.
  static float Angle(Vector3 a, Vector3 b) {
    float denom = Mathf::Sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    // An angle to a zero vector is undefined, and 0 is returned for it.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, where acos would return
    // NaN; the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};

// Homogeneous form of a point or direction for the 4x4 matrix product. w defaults to 0, with which
// translation has no effect.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Pass w = 1 for a point, as MultiplyPoint does, and 0 for a direction.
  constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  // Drops w without dividing by it, so a projected point needs its own divide.
  Vector3 xyz() const { return {x, y, z}; }
};

}  // namespace engine
