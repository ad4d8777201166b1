// Comparisons for the math tests: vectors within a tolerance, rotations by how far they move the axes, angles
// modulo 360.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/math/Math.h"

namespace engine {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace engine

namespace mathtest {

inline testing::AssertionResult VecNear(engine::Vector3 actual, engine::Vector3 expected, float eps = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
      std::fabs(actual.z - expected.z) <= eps)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within " << eps << " of "
                                     << testing::PrintToString(expected);
}

// How far the two rotations carry the x, y and z axes apart: about the angle between them, in radians.
inline float RotationGap(const engine::Quaternion& a, const engine::Quaternion& b) {
  float gap = 0;
  for (engine::Vector3 axis : {engine::Vector3::right(), engine::Vector3::up(), engine::Vector3::forward()})
    gap = std::max(gap, (a * axis - b * axis).magnitude());
  return gap;
}

inline testing::AssertionResult SameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                             float eps = 1e-5f) {
  float gap = RotationGap(actual, expected);
  if (gap <= eps) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " is " << gap << " rad from "
                                     << testing::PrintToString(expected);
}

// Distance between two angles in degrees, ignoring whole turns.
inline float AngleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

inline bool IsUnit(const engine::Quaternion& q) { return std::fabs(engine::Quaternion::Dot(q, q) - 1.0f) < 1e-5f; }

}  // namespace mathtest
