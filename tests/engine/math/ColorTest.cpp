/*
 * Checks color blending with and without clamping of t, and the conversion between float channels
 * and bytes.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"

using namespace engine;

TEST(MathColor, LerpClampsAndLerpUnclampedDoesNot) {
  Color a{0, 0, 0, 0}, b{1, 0.5f, 0.25f, 1};
  EXPECT_EQ(Color::Lerp(a, b, 2), b);
  EXPECT_EQ(Color::Lerp(a, b, -1), a);
  EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
  EXPECT_EQ(Color::LerpUnclamped(a, b, 2), Color(2, 1, 0.5f, 2));
}

TEST(MathColor, Color32RoundsClampedChannels) {
  // 0.5 * 255 = 127.5 is a tie and goes to the even byte.
  Color32 c = Color32::FromColor({1.2f, -0.1f, 0.5f, 0.2f});
  // 1.2 and -0.1 clamp to 255 and 0, and 0.2 * 255 gives 51.
  EXPECT_EQ(c, Color32(255, 0, 128, 51));
  EXPECT_EQ(Color32::FromColor(Color32(12, 34, 56, 78).ToColor()), Color32(12, 34, 56, 78));
}
