/*
 * Checks normalizing, blending, stepping, cross products and angles of vectors. Exact equality is
 * asked for where a result must be the target or a clean axis itself, VecNear where rounding may
 * show.
 */
#include <gtest/gtest.h>

#include "engine/math/Vector.h"
#include "tests/engine/math/MathExpect.h"

using namespace engine;
using mathtest::VecNear;

TEST(MathVector, NormalizeGivesZeroBelowOneHundredThousandth) {
  struct Case {
    Vector3 v, expected;
  };
  // The length decides, not the single components: (3e-6, 4e-6, 0) has length 5e-6 and becomes
  // zero, while 2e-5 is still normalized.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},     {{1e-6f, 0, 0}, {0, 0, 0}},   {{3e-6f, 4e-6f, 0}, {0, 0, 0}},
      {{0, 0, 2e-5f}, {0, 0, 1}}, {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{-2, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.v));
    EXPECT_TRUE(VecNear(c.v.normalized(), c.expected));
    Vector3 inPlace = c.v;
    inPlace.Normalize();
    EXPECT_TRUE(VecNear(inPlace, c.expected));
  }
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2(0, 0));
  EXPECT_EQ(Vector2(0, 3).normalized(), Vector2(0, 1));
}

TEST(MathVector, LerpClampsAndLerpUnclampedDoesNot) {
  Vector3 a{0, 0, 0}, b{2, 4, -6};
  EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
  EXPECT_TRUE(VecNear(Vector3::Lerp(a, b, 0.25f), {0.5f, 1, -1.5f}));
  EXPECT_TRUE(VecNear(Vector3::LerpUnclamped(a, b, 1.5f), {3, 6, -9}));
  EXPECT_TRUE(VecNear(Vector3::LerpUnclamped(a, b, -1), {-2, -4, 6}));
  EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 3), Vector2(2, 4));
}

TEST(MathVector, MoveTowardsStopsOnTarget) {
  Vector3 from{0, 0, 0}, to{3, 4, 0};
  // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0).
  EXPECT_TRUE(VecNear(Vector3::MoveTowards(from, to, 1), {0.6f, 0.8f, 0}));
  EXPECT_EQ(Vector3::MoveTowards(from, to, 5), to);
  EXPECT_EQ(Vector3::MoveTowards(from, to, 50), to);
  // With no distance left there is no direction to divide out, and the target comes back
  // unchanged.
  EXPECT_EQ(Vector3::MoveTowards(to, to, 1), to);
}

// Left-handed: x right, y up, z forward.
TEST(MathVector, CrossIsLeftHanded) {
  // Operand order matters, since swapping the two flips the sign of the result.
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
}

TEST(MathVector, AngleIsUnsignedDegrees) {
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-3, 0, 0}), 180, 1e-4f);
  EXPECT_NEAR(Vector3::Angle({1, 1, 0}, {1, 0, 0}), 45, 1e-4f);
  // A zero vector has no direction; the answer is 0 instead of a NaN from 0 / 0.
  EXPECT_EQ(Vector3::Angle({0, 0, 0}, {1, 0, 0}), 0);
}
