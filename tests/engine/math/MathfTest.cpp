/*
 * Pins the results of the scalar helpers for blending, stepping, wrapping, comparing and rounding,
 * edge cases included. Most tests walk a table of inputs and expected results; the loop runs on
 * after a failed row, so SCOPED_TRACE tells which row it was. EXPECT_EQ stands where the result
 * must be exact, the tolerant checks where rounding may creep in.
 */
#include <gtest/gtest.h>

#include "engine/math/Mathf.h"

using namespace engine;

TEST(MathScalar, LerpClampsTAndLerpUnclampedExtrapolates) {
  struct Case {
    float t, clamped, unclamped;
  };
  // At t = 1.5 the clamped form stops at 10, while the unclamped one gives 0 + 10 * 1.5 = 15.
  const Case cases[] = {{-0.5f, 0, -5}, {0, 0, 0}, {0.25f, 2.5f, 2.5f}, {1, 10, 10}, {1.5f, 10, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, c.t), c.clamped);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, c.t), c.unclamped);
  }
  // On a falling range t still clamps to 1, so the result is 0 and not -10.
  EXPECT_FLOAT_EQ(Mathf::Lerp(10, 0, 2), 0);
}

TEST(MathScalar, Clamp01AndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp01(-1), 0);
  EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
  EXPECT_EQ(Mathf::Clamp01(2), 1);

  struct Case {
    float a, b, v, expected;
  };
  // A falling range works too: (12.5 - 20) / (10 - 20) = 0.75. The value 25 would give 1.5 on 10
  // to 20 and is clamped to 1.
  const Case cases[] = {
      {10, 20, 15, 0.5f},
      {10, 20, 25, 1},
      {10, 20, 5, 0},
      {20, 10, 12.5f, 0.75f},
      // An empty range answers 0 rather than dividing by zero.
      {5, 5, 5, 0},
      {5, 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.v);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected);
  }
}

TEST(MathScalar, MoveTowardsStepsAtMostMaxDeltaAndLandsOnTarget) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  // maxDelta is a distance, so the direction comes from the target: 10 toward 0 by 3 is 7.
  const Case cases[] = {{0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 3, 7}, {10, 0, 10, 0}, {-2, -2, 1, -2}, {-5, 5, 2, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

// t is the blend parameter, not a value between the edges: SmoothStep(10, 20, 0.25) is 10 + 10 * 0.15625.
TEST(MathScalar, SmoothStepIsHermiteOfClampedT) {
  struct Case {
    float a, b, t, expected;
  };
  // The curve is 3t^2 - 2t^3, at 0.25 that is 0.1875 - 0.03125. Falling edges blend downward: 20 -
  // 10 * 0.15625 = 18.4375.
  const Case cases[] = {
      {0, 1, 0, 0},    {0, 1, 0.25f, 0.15625f},   {0, 1, 0.5f, 0.5f},        {0, 1, 0.75f, 0.84375f},
      {0, 1, 1, 1},    {10, 20, 0.25f, 11.5625f}, {20, 10, 0.25f, 18.4375f}, {10, 20, -1, 10},
      {10, 20, 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(c.a, c.b, c.t), c.expected);
  }
}

TEST(MathScalar, RepeatWrapsIntoLength) {
  struct Case {
    float t, length, expected;
  };
  // Negative input wraps upward, -10 + 360 = 350, where a plain fmod would leave -10.
  const Case cases[] = {{370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {0, 360, 0}, {5.5f, 2, 1.5f}, {-0.5f, 2, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.length);
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.expected);
  }
  // A hair below zero must not come out negative (or past the length).
  for (float t : {-1e-7f, -1e-30f, -0.0f}) {
    // -1e-7 + 360 rounds to 360 in a float, so the upper check has to let the length itself
    // through.
    float r = Mathf::Repeat(t, 360);
    EXPECT_GE(r, 0.0f) << t;
    EXPECT_LE(r, 360.0f) << t;
  }
}

TEST(MathScalar, DeltaAngleIsShortestSignedTurn) {
  struct Case {
    float current, target, expected;
  };
  // The difference is wrapped into (-180, 180]: 350 - 10 = 340 becomes -20. A half turn comes out
  // as +180 from either side, so 0 to -180 expects 180.
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 181, -179},   {0, -180, 180},
      {720, 10, 10},  {0, 540, 180}, {-30, 30, 60}, {1080, -1080, 0}, {179, -179, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f);
  }
}

TEST(MathScalar, ApproximatelyIsRelativeWithATinyFloor) {
  struct Case {
    float a, b;
    bool expected;
  };
  // The allowance grows with the operands: 0.5 passes at a million, while 0.00001 is already too
  // much at 1. Near zero the floor takes over and admits 1e-45 but not 1e-6.
  const Case cases[] = {
      {1, 1.0000001f, true},     {1, 1.00001f, false},    {0, 0, true},   {0, 1e-45f, true}, {0, 1e-6f, false},
      {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2, false}, {-1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
    EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
    EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
  }
}

TEST(MathScalar, SignOfZeroIsPlusOne) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  // Negative zero compares equal to zero, so a test of the sign bit would get this wrong.
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(1e-45f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-1e-45f), -1.0f);
  EXPECT_EQ(Mathf::Sign(3), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3), -1.0f);
}

TEST(MathScalar, RoundTiesToEven) {
  struct Case {
    float v;
    int expected;
  };
  // 2.4999998 and 2.5000002 are the floats next to 2.5 and must not count as ties. From 4194304,
  // which is 2^22, floats lie 0.5 apart, so adding 0.5 and flooring would send the first of the
  // big ties to the odd 4194305.
  const Case cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {2.4999998f, 2},
      {2.5000002f, 3},
      {-3.7f, -4},
      {4194304.5f, 4194304},
      {4194305.5f, 4194306},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected);
    EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.expected));
  }
  // A cast to int would cut -0.5 to 0, so the floor has to step below it.
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
}
