#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "tests/engine/math/MathExpect.h"

using namespace engine;
using mathtest::AngleGap;
using mathtest::IsUnit;
using mathtest::RotationGap;
using mathtest::SameRotation;
using mathtest::VecNear;

namespace {
const float kHalf = std::sqrt(0.5f);
}  // namespace

TEST(MathQuaternion, PositiveYawTurnsXTowardMinusZ) {
  Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(VecNear(yaw90 * Vector3::right(), {0, 0, -1}));
  EXPECT_TRUE(VecNear(yaw90 * Vector3::forward(), {1, 0, 0}));
  EXPECT_TRUE(VecNear(Quaternion::Euler(0, 45, 0) * Vector3::right(), {kHalf, 0, -kHalf}));
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up()), yaw90));
  // The matrix form turns the same way.
  EXPECT_TRUE(VecNear(Matrix4x4::Rotate(yaw90).MultiplyVector(Vector3::right()), {0, 0, -1}));
}

TEST(MathQuaternion, PositivePitchAndRollFollowTheSameRule) {
  // About +x, +y turns toward +z; about +z, +x turns toward +y.
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 0, 0) * Vector3::up(), {0, 0, 1}));
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0}));
  EXPECT_TRUE(VecNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0}));
}

TEST(MathQuaternion, EulerAppliesZThenXThenY) {
  // Pitch first, then yaw: right stays put by the pitch and ends on -z; forward pitches down to -y.
  Quaternion q = Quaternion::Euler(90, 90, 0);
  EXPECT_TRUE(VecNear(q * Vector3::right(), {0, 0, -1}));
  EXPECT_TRUE(VecNear(q * Vector3::forward(), {0, -1, 0}));
  // Roll first, then yaw: right rolls up to +y, which the yaw leaves alone.
  EXPECT_TRUE(VecNear(Quaternion::Euler(0, 90, 90) * Vector3::right(), {0, 1, 0}));
  // All three: right rolls to +y, pitches to +z, yaws to +x; up rolls to -x and yaws to +z.
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 90, 90) * Vector3::right(), {1, 0, 0}));
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 90, 90) * Vector3::up(), {0, 0, 1}));
}

TEST(MathQuaternion, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
    float tolerance;  // degrees
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 1e-3f},
      {{10, 20, 30}, {10, 20, 30}, 1e-3f},
      {{-10, -20, -30}, {350, 340, 330}, 1e-3f},
      {{370, 725, -400}, {10, 5, 320}, 1e-3f},
      {{-45, 400, 0}, {315, 40, 0}, 1e-3f},
      {{0, 360, 0}, {0, 0, 0}, 1e-3f},
      // Pitch past vertical reads back as the equivalent pitch under 90 with yaw and roll turned half round.
      {{100, 0, 0}, {80, 180, 180}, 1e-3f},
      {{-100, 30, 60}, {280, 210, 240}, 1e-3f},
      {{180, 0, 0}, {0, 180, 180}, 1e-3f},
      // Gimbal lock: roll folds into yaw (at +90 yaw - roll, at -90 yaw + roll).
      {{90, 30, 20}, {90, 10, 0}, 0.05f},
      {{90, 30, -20}, {90, 50, 0}, 0.05f},
      {{-90, 30, 20}, {270, 50, 0}, 0.05f},
      {{270, -45, 45}, {270, 0, 0}, 0.05f},
      {{450, 10, 10}, {90, 0, 0}, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << i;
      EXPECT_LT(e[i], 360.0f) << i;
      EXPECT_LE(AngleGap(e[i], c.out[i]), c.tolerance) << "component " << i << " read back as " << e[i];
    }
  }
}

// Reading Euler angles and writing them back must give the same orientation, also a hair off vertical where
// the pitch is badly conditioned.
TEST(MathQuaternion, EulerAnglesRoundTripToTheSameRotation) {
  const float pitches[] = {-720,  -400,   -270,    -180,   -91, -90.2f, -90,        -89.9f, -89.75f,
                           -45,   -1e-5f, 0,       1e-5f,  30,  89,     89.5f,      89.74f, 89.75f,
                           89.8f, 89.9f,  89.97f,  89.99f, 90,  90.01f, 90.03f,     90.1f,  90.26f,
                           135,   180,    269.75f, 269.9f, 270, 270.1f, 359.99999f, 360,    725};
  const float others[] = {0, -1e-5f, 20, 90, -145, 179, -170, 359.99999f, 545};
  for (float x : pitches)
    for (float y : others)
      for (float z : others) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
          ASSERT_GE(e[i], 0.0f) << x << " " << y << " " << z;
          ASSERT_LT(e[i], 360.0f) << x << " " << y << " " << z;
        }
        EXPECT_LT(RotationGap(q, Quaternion::Euler(e)), 1.5e-3f)
            << "(" << x << ", " << y << ", " << z << ") read back as " << testing::PrintToString(e);
      }
}

TEST(MathQuaternion, SlerpClampsTAndTakesTheShortWay) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.5f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
  // -b is the same rotation; the blend must not go the long way round.
  Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0)));
  // Nearly equal inputs take the linear path and still give a unit quaternion.
  Quaternion c = Quaternion::Euler(0, 0.01f, 0);
  Quaternion mid = Quaternion::Slerp(a, c, 0.5f);
  EXPECT_TRUE(IsUnit(mid));
  EXPECT_TRUE(SameRotation(mid, Quaternion::Euler(0, 0.005f, 0)));
}

TEST(MathQuaternion, SlerpUnclampedExtrapolates) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::Euler(0, 30, 0);
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 60, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -1), Quaternion::Euler(0, -30, 0)));
}

TEST(MathQuaternion, LerpClampsTAndNormalises) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2), b));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1), a));
  Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
  EXPECT_TRUE(IsUnit(mid));
  EXPECT_TRUE(SameRotation(mid, Quaternion::Euler(0, 45, 0)));
  EXPECT_GT(RotationGap(Quaternion::LerpUnclamped(a, b, 2), b), 0.1f);
}

TEST(MathQuaternion, NormalizeOfZeroIsIdentity) {
  EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity());
  EXPECT_TRUE(IsUnit(Quaternion(1, 2, 3, 4).normalized()));
}

TEST(MathQuaternion, FromToRotationCarriesFromOntoTo) {
  struct Case {
    Vector3 from, to;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}},
      {{0, 0, 2}, {0, 0, 5}},
      {{1, 2, 3}, {-3, 0.5f, 1}},
      // Opposite directions have no unique axis; any half turn will do.
      {{0, 1, 0}, {0, -1, 0}},
      {{1, 0, 0}, {-1, 0, 0}},
      {{0, 0, 1}, {0, 0, -1}},
      {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from) + " -> " + testing::PrintToString(c.to));
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(VecNear(q * c.from.normalized(), c.to.normalized(), 1e-5f));
  }
}

TEST(MathQuaternion, LookRotationPointsZAlongForwardAndYTowardUp) {
  struct Case {
    Vector3 forward, up;
  };
  // Chosen so that every branch of the matrix-to-quaternion conversion runs.
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},      {{1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {0, 1, 0}},     {{0, 0, -1}, {0, -1, 0}},
      {{0, 0, 1}, {0, -1, 0}},     {{1, 1, 1}, {0, 1, 0}},
      {{-3, -1, 0.2f}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}},
      {{0, 2, 5}, {0, 3, 0}},      {{0.2f, -0.9f, -0.1f}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.forward) + " up " + testing::PrintToString(c.up));
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    Vector3 f = c.forward.normalized();
    Vector3 expectedUp = Vector3::ProjectOnPlane(c.up, f).normalized();
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(VecNear(q * Vector3::forward(), f, 1e-5f));
    EXPECT_TRUE(VecNear(q * Vector3::up(), expectedUp, 1e-5f));
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 0}), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, 0, -1}), Quaternion::Euler(0, 180, 0)));
}

TEST(MathQuaternion, LookRotationDegenerateInputs) {
  // Forward along up: still looks along forward with some up at right angles to it.
  for (Vector3 f : {Vector3{0, 1, 0}, Vector3{0, -4, 0}}) {
    Quaternion q = Quaternion::LookRotation(f, Vector3::up());
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(VecNear(q * Vector3::forward(), f.normalized(), 1e-5f));
    EXPECT_NEAR(Vector3::Dot(q * Vector3::up(), f.normalized()), 0, 1e-5f);
  }
  EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
}
