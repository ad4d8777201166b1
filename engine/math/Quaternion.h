// Unit quaternions. Euler angles are degrees applied Z, then X, then Y (q = qY * qX * qZ); reading them back
// gives each angle in [0, 360). A positive rotation about +y turns +x toward -z.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

// The default value is the identity rotation. The four-number constructor stores what it is given
// without normalising, so callers that fill in raw components must see to unit length themselves.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // The product rotates by b first, then a. It is not renormalised, so long chains of products
  // slowly drift from unit length.
  friend Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Expands the same matrix as Matrix4x4::Rotate and applies it directly; a q that is not unit
  // length distorts v.
  friend Vector3 operator*(const Quaternion& q, Vector3 v) {
    float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
  }
  // Approximate, and meant for unit quaternions. q and -q have a dot product of -1 and compare
  // unequal although they rotate alike; Angle reports 0 for such a pair.
  friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - 1e-6f; }

  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quaternion Normalize(const Quaternion& q) {
    float m = Mathf::Sqrt(Dot(q, q));
    // Too short to carry a rotation, so identity replaces a division by almost zero.
    if (m < 1e-15f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
  }
  Quaternion normalized() const { return Normalize(*this); }
  static Quaternion Inverse(const Quaternion& q) {
    // Dividing by the squared length makes this a true inverse for quaternions of other lengths
    // too; at unit length it is just the conjugate.
    float n = Dot(q, q);
    if (n < 1e-15f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
  }

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // The angles can differ from those given to Euler while meaning the same rotation: Euler(100, 0,
  // 0) reads back as about (80, 180, 180).
  Vector3 eulerAngles() const;
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  // Rotation whose +z looks along forward and whose +y is as close to up as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    // Clamping t means the result never passes either end; use the unclamped form to extrapolate.
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static float Angle(const Quaternion& a, const Quaternion& b);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

}  // namespace engine
