/*
 * Implements the rotation and matrix maths too long for the headers: conversions between
 * quaternions, Euler angles, angle-axis pairs and 4x4 matrices, blending between rotations, and
 * matrix products, inverses and projections. Angles come in and go out in degrees and are radians
 * only around the trig calls. Euler builds its result from three AngleAxis turns, and eulerAngles
 * goes the other way by building a rotation matrix and reading angles off its elements, so the two
 * must agree on the turn order. Nothing here keeps state between calls.
 */
#include "engine/math/Math.h"

namespace engine {
namespace {
// Maps a finite angle into [0, 360). fmod keeps the sign of its input, so -90 stays -90 and needs
// the added turn to become 270, while 725 becomes 5.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // fmod of a tiny negative value plus 360 rounds back up to 360 in float.
  if (d >= 360.0f) d = 0.0f;
  return d;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // normalized() gives an exact zero for an axis too short to have a direction. Going on would
  // return (0, 0, 0, cos(half)), which is not a unit quaternion.
  if (n.sqrMagnitude() == 0.0f) return identity();
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  // The half angle goes in because a quaternion acts twice on a vector: 90 degrees about +y gives
  // (0, 0.707, 0, 0.707).
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // The rightmost factor acts first. eulerAngles assumes this same order, so changing it here
  // breaks the round trip.
  return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) * AngleAxis(z, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
  // Rotate assumes unit length, so normalise first or the matrix elements would not be plain sines
  // and cosines.
  Matrix4x4 r = Matrix4x4::Rotate(normalized());
  // R = Ry * Rx * Rz, so m12 = -sin(x), m02/m22 give y, m10/m11 give z, and |cos(x)| is the length of
  // (m10, m11). atan2 keeps x accurate near +-90 degrees, where asin(m12) is badly conditioned.
  float sx = -r(1, 2);
  // hypot is never negative, which keeps ex within -90 to 90 degrees; wrapping then turns -30 into
  // 330.
  float cx = std::hypot(r(1, 0), r(1, 1));
  float ex = std::atan2(sx, cx);
  float ey, ez;
  // Folding z into y turns the result by about 2 * cos(x) radians, while y and z read from the matrix drown in
  // rounding once cos(x) is tiny; 3e-4 balances the two (worst case about 0.04 degrees).
  if (cx > 3e-4f) {
    ey = std::atan2(r(0, 2), r(2, 2));
    ez = std::atan2(r(1, 0), r(1, 1));
  } else {
    // Gimbal lock: fold z into y.
    ey = std::atan2(-r(2, 0), r(0, 0));
    // With z taken as 0 the matrix is Ry * Rx, whose first column is (cos(y), 0, -sin(y)); that is
    // why the line above reads y from m20 and m00.
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = normalized();
  // q and -q are the same rotation. Taking the one with w >= 0 keeps the angle at 180 or below: w
  // = -0.5 would give 240 degrees, and flipped it gives 120 about the opposite axis.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  // This is the sine of the half angle, which is also the length of (x, y, z), so dividing by it
  // gives a unit axis. Near zero rotation the axis is undefined and +x stands in.
  float s = Mathf::Sqrt(1.0f - q.w * q.w);
  axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  // up need not be unit length or perpendicular to forward: only its part across f survives the
  // cross product. A zero up lands in the fallback below, like a parallel one.
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r.sqrMagnitude() == 0.0f) {
    // Forward parallel to up: any right vector will do.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f).normalized();
  }
  // f and r are perpendicular unit vectors, so u is already unit length.
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // The trace equals 4w^2 - 1, so a positive one means |w| > 0.5 and s = 4|w| is a good divisor.
  // Otherwise the largest diagonal element picks the largest of x, y and z to divide by. Looking
  // along -z with +y up gives the diagonal (-1, 1, -1), so the m11 branch runs with s = 4 and
  // yields (0, 1, 0, 0).
  if (trace > 0.0f) {
    float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Shortest rotation taking one direction to the other; lengths do not matter. If either input is
// zero, both d and c are 0 and the result is identity.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product vanishes, so a half turn about some perpendicular
  // axis is used. Crossing with +x fails when a lies along x, hence the second try with +y.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and w is 1 + cos(angle), in the same ratio as sin and
  // cos of the half angle, so normalising finishes the job without trig. From +x to +y gives (0,
  // 0, 1, 1), a 90 degree turn about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float cosom = Dot(a, b);
  // Negating b leaves its rotation unchanged but makes the blend take the shorter way round.
  if (cosom < 0.0f) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float k0, k1;
  // sinom nears zero for close rotations and would ruin the division. Below roughly 3.6 degrees of
  // rotation, linear weights are near enough.
  if (cosom > 0.9995f) {
    k0 = 1.0f - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    // At omega = 60 degrees and t = 0.5 both weights are sin(30) / sin(60) = 0.577. A t outside
    // [0, 1] carries on along the same arc.
    k0 = std::sin((1.0f - t) * omega) / sinom;
    k1 = std::sin(t * omega) / sinom;
  }
  return Quaternion{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}.normalized();
}

// Blends along the straight chord and normalises, so it follows the same path as SlerpUnclamped
// but not at a constant turning speed.
Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = Dot(a, b0) < 0.0f ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value makes q and -q count as equal, which limits the result to 0 to 180 degrees.
  float d = std::fabs(Dot(a.normalized(), b.normalized()));
  // Differences under about 0.16 degrees report exactly 0, which RotateTowards tests for before it
  // divides.
  if (d > 1.0f - 1e-6f) return 0.0f;
  return std::acos(Mathf::Min(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents overshoot. A negative
  // limit turns away from the target.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

// The product applies b first, then a, when it multiplies a column vector.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r = Matrix4x4::zero();
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
      r(row, c) = s;
    }
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
          a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1.0f);
  // A point with w = 0 has no finite projection and comes back as zero instead of infinities.
  float w = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  return {r.x * w, r.y * w, r.z * w};
}

// Skips the bottom row, so it matches MultiplyPoint only when that row is (0, 0, 0, 1), as in a
// TRS matrix but not a perspective one.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the translation column, which suits directions and offsets; scale still applies, so
// lengths can change.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r(i, j) = (*this)(j, i);
  return r;
}

float Matrix4x4::determinant() const {
  const float* a = m;
  // b00 to b05 are the 2x2 minors of the first two columns and b06 to b11 those of the last two.
  // Pairing each with its complement gives the determinant.
  float b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4], b02 = a[0] * a[7] - a[3] * a[4];
  float b03 = a[1] * a[6] - a[2] * a[5], b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
  float b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12], b08 = a[8] * a[15] - a[11] * a[12];
  float b09 = a[9] * a[14] - a[10] * a[13], b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
  return b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
}

Matrix4x4 Matrix4x4::inverse() const {
  const float* a = m;
  float b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4], b02 = a[0] * a[7] - a[3] * a[4];
  float b03 = a[1] * a[6] - a[2] * a[5], b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
  float b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12], b08 = a[8] * a[15] - a[11] * a[12];
  float b09 = a[9] * a[14] - a[10] * a[13], b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
  float det = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
  // Only an exact zero counts as singular; a tiny determinant still divides and gives very large
  // elements.
  if (det == 0.0f) return zero();
  float id = 1.0f / det;
  Matrix4x4 r;
  float* o = r.m;
  // Each element is a cofactor over the determinant. The flat indices hold for row-major and
  // column-major storage alike, because the inverse of a transpose is the transpose of the
  // inverse.
  o[0] = (a[5] * b11 - a[6] * b10 + a[7] * b09) * id;
  o[1] = (a[2] * b10 - a[1] * b11 - a[3] * b09) * id;
  o[2] = (a[13] * b05 - a[14] * b04 + a[15] * b03) * id;
  o[3] = (a[10] * b04 - a[9] * b05 - a[11] * b03) * id;
  o[4] = (a[6] * b08 - a[4] * b11 - a[7] * b07) * id;
  o[5] = (a[0] * b11 - a[2] * b08 + a[3] * b07) * id;
  o[6] = (a[14] * b02 - a[12] * b05 - a[15] * b01) * id;
  o[7] = (a[8] * b05 - a[10] * b02 + a[11] * b01) * id;
  o[8] = (a[4] * b10 - a[5] * b08 + a[7] * b06) * id;
  o[9] = (a[1] * b08 - a[0] * b10 - a[3] * b06) * id;
  o[10] = (a[12] * b04 - a[13] * b02 + a[15] * b00) * id;
  o[11] = (a[9] * b02 - a[8] * b04 - a[11] * b00) * id;
  o[12] = (a[5] * b07 - a[4] * b09 - a[6] * b06) * id;
  o[13] = (a[0] * b09 - a[1] * b07 + a[2] * b06) * id;
  o[14] = (a[13] * b01 - a[12] * b03 - a[14] * b00) * id;
  o[15] = (a[8] * b03 - a[9] * b01 + a[10] * b00) * id;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r;
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

// Needs a unit quaternion. The terms match those in the quaternion-times-vector operator, so keep
// the two in step. For 90 degrees about +y, r(0, 2) is 1 and r(2, 0) is -1, sending +x to -z.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r;
  r(0, 0) = 1 - (yy + zz);
  r(0, 1) = xy - wz;
  r(0, 2) = xz + wy;
  r(1, 0) = xy + wz;
  r(1, 1) = 1 - (xx + zz);
  r(1, 2) = yz - wx;
  r(2, 0) = xz - wy;
  r(2, 1) = yz + wx;
  r(2, 2) = 1 - (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
  Matrix4x4 r = Rotate(q);
  // Scaling the columns of the rotation equals multiplying by Scale on the right, so this is
  // Translate * Rotate * Scale without the two products: a point is scaled, then rotated, then
  // moved.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= s.x;
    r(row, 1) *= s.y;
    r(row, 2) *= s.z;
  }
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float n, float f) {
  // fov is the full vertical angle: 90 degrees gives c = 1.
  float c = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r = zero();
  r(0, 0) = c / aspect;
  r(1, 1) = c;
  // Maps z = n to -1 and z = f to 1 after the divide. For n = 1, f = 3 the terms are 2 and -3: z =
  // 1 gives -1 / 1, and z = 3 gives 3 / 3. n and f must differ.
  r(2, 2) = (f + n) / (f - n);
  r(2, 3) = 2.0f * f * n / (n - f);
  // Clip w becomes the view-space z, positive ahead of a camera that looks along +z.
  r(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  // Each axis is scaled and shifted onto [-1, 1]: l = 0 and rt = 10 give 0.2 * x - 1. Each pair of
  // bounds must differ. The bottom row stays that of the identity, so w remains 1.
  r(0, 0) = 2.0f / (rt - l);
  r(1, 1) = 2.0f / (t - b);
  r(2, 2) = 2.0f / (f - n);
  r(0, 3) = -(rt + l) / (rt - l);
  r(1, 3) = -(t + b) / (t - b);
  r(2, 3) = -(f + n) / (f - n);
  return r;
}

}  // namespace engine
