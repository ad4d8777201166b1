// 4x4 float matrix, column-major storage (m[col * 4 + row]) so it uploads to GL as is. Column vectors:
// p' = M * p.
#pragma once

#include "engine/math/Quaternion.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 zero() {
    Matrix4x4 r;
    for (float& v : r.m) v = 0;
    return r;
  }
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
  void SetColumn(int c, Vector4 v) {
    m[c * 4] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
    m[c * 4 + 3] = v.w;
  }

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
      if (a.m[i] != b.m[i]) return false;
    return true;
  }

  Vector3 MultiplyPoint(Vector3 p) const;     // with the projective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine
  Vector3 MultiplyVector(Vector3 v) const;    // upper 3x3 only
  Matrix4x4 inverse() const;                  // zero matrix when singular
  Matrix4x4 transpose() const;
  float determinant() const;

  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
  // GL-style projection (clip z in [-1, 1]) for a camera looking along +z in its own space.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

}  // namespace engine
