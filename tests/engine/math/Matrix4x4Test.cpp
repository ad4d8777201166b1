/*
 * Checks how the 4x4 matrix lays out its elements, builds transforms and projections, and inverts
 * them. The transform tests share one table of placements and one of sample points. Their expected
 * values come by a second route, such as a product of single-step matrices or the quaternion and
 * vector operations, so TRS and the inverse aren't measured against themselves.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "tests/engine/math/MathExpect.h"

using namespace engine;
using mathtest::VecNear;

namespace {
// eps is relative for elements larger than 1 (translations of hundreds of units).
testing::AssertionResult MatNear(const Matrix4x4& actual, const Matrix4x4& expected, float eps = 1e-5f) {
  // With eps 1e-4 an expected 300 may be off by 0.03, while expected values up to 1 get eps
  // itself.
  for (int i = 0; i < 16; ++i)
    if (std::fabs(actual.m[i] - expected.m[i]) > eps * std::max(1.0f, std::fabs(expected.m[i])))
      return testing::AssertionFailure() << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
  return testing::AssertionSuccess();
}

// One set of arguments for TRS. No component of s may be zero, because the inverse test divides by
// each of them.
struct Placement {
  Vector3 t;
  Quaternion r;
  Vector3 s;
};
// The last row mirrors x, which makes its determinant negative: -1 * 1 * 0.25 = -0.25.
const Placement kPlacements[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::Euler(0, 90, 0), {1, 1, 1}},
    {{-5, 0.5f, 12}, Quaternion::Euler(30, -60, 15), {2, 0.5f, 3}},
    {{100, -200, 300}, Quaternion::Euler(170, 20, -95), {-1, 1, 0.25f}},
};
const Vector3 kPoints[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2.5f, 3, 7}};
}  // namespace

// Stored column by column so the array uploads to GL as it is.
TEST(MathMatrix, ColumnMajorStorage) {
  // An element sits at column * 4 + row, so the translation in column 3 starts at index 12. The
  // call operator takes the row first.
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  EXPECT_EQ(t(0, 3), 1);
  EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
  EXPECT_EQ(t.transpose().m[3], 1);
}

TEST(MathMatrix, TRSScalesThenRotatesThenTranslates) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(testing::PrintToString(p.t));
    Matrix4x4 m = Matrix4x4::TRS(p.t, p.r, p.s);
    // The rightmost factor acts on a point first, so scale stands last in the product.
    EXPECT_TRUE(MatNear(m, Matrix4x4::Translate(p.t) * Matrix4x4::Rotate(p.r) * Matrix4x4::Scale(p.s), 1e-4f));
    // Rotation and translation leave the determinant alone, so only the scale factors count.
    EXPECT_NEAR(m.determinant(), p.s.x * p.s.y * p.s.z, 1e-4f);
    for (Vector3 v : kPoints) {
      EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(v), p.t + p.r * Vector3::Scale(p.s, v), 1e-4f));
      // A TRS matrix keeps w at 1, so the full form with its divide must agree with the 3x4 one.
      EXPECT_TRUE(VecNear(m.MultiplyPoint(v), p.t + p.r * Vector3::Scale(p.s, v), 1e-4f));
      // Directions ignore the translation.
      EXPECT_TRUE(VecNear(m.MultiplyVector(v), p.r * Vector3::Scale(p.s, v), 1e-4f));
    }
  }
}

TEST(MathMatrix, InverseUndoesTheTransform) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(testing::PrintToString(p.t));
    Matrix4x4 m = Matrix4x4::TRS(p.t, p.r, p.s);
    Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(MatNear(m * inv, Matrix4x4::identity(), 1e-4f));
    EXPECT_TRUE(MatNear(inv * m, Matrix4x4::identity(), 1e-4f));
    // The inverse undoes the steps in opposite order: translation off first, then rotation, then
    // scale.
    Vector3 inverseScale{1 / p.s.x, 1 / p.s.y, 1 / p.s.z};
    Matrix4x4 byParts =
        Matrix4x4::Scale(inverseScale) * Matrix4x4::Rotate(Quaternion::Inverse(p.r)) * Matrix4x4::Translate(-p.t);
    EXPECT_TRUE(MatNear(inv, byParts, 1e-4f));
    for (Vector3 v : kPoints) EXPECT_TRUE(VecNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(v)), v, 1e-3f));
  }
  // A projection's bottom row isn't 0 0 0 1, so an inverse that assumed an affine matrix would
  // fail here.
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  EXPECT_TRUE(MatNear(proj * proj.inverse(), Matrix4x4::identity(), 1e-4f));
}

TEST(MathMatrix, InverseOfSingularIsZero) {
  // Flattening y makes the determinant 0, and the answer is the zero matrix rather than
  // infinities.
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
  EXPECT_EQ(Matrix4x4::zero().inverse(), Matrix4x4::zero());
}

// Camera space looks along +z; the near plane maps to clip z -1 and the far plane to +1.
TEST(MathMatrix, ProjectionsMapNearAndFarToMinusOneAndOne) {
  Matrix4x4 proj = Matrix4x4::Perspective(90, 2, 1, 100);
  EXPECT_TRUE(VecNear(proj.MultiplyPoint({0, 0, 1}), {0, 0, -1}));
  // Before the divide z is (101 * 100 - 200) / 99 = 100, and dividing by the depth of 100 gives 1.
  EXPECT_TRUE(VecNear(proj.MultiplyPoint({0, 0, 100}), {0, 0, 1}, 1e-4f));
  // A 90 degree vertical field of view: at depth 10 the top edge is at y = 10, the right edge at x = 20.
  EXPECT_TRUE(VecNear(proj.MultiplyPoint({20, 10, 10}), {1, 1, proj.MultiplyPoint({0, 0, 10}).z}));

  Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10);
  EXPECT_TRUE(VecNear(ortho.MultiplyPoint({-4, -2, 0.5f}), {-1, -1, -1}));
  EXPECT_TRUE(VecNear(ortho.MultiplyPoint({4, 2, 10}), {1, 1, 1}));
}
