/*
 * Checks how a number is wrapped into a range whose two ends both belong to it, and which of two
 * doubles is the larger. The wrap cases run from tables: ordinary values first, then values near
 * the 32-bit limits. A last wrap test covers the full range and bounds given in reverse, where the
 * error log is checked as well.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/GameUtilities.h"
#include "engine/io/Log.h"

TEST(CoreGameUtilities, WrapTable) {
  struct Case {
    int32_t number, lower, upper, expected;
  };
  const Case cases[] = {
      {25, 0, 20, 4},     {-1, 0, 20, 20},    {20, 0, 20, 20},  {-22, 0, 20, 20}, {0, 0, 20, 0},   {21, 0, 20, 0},
      {-21, 0, 20, 0},    {42, 0, 20, 0},     {-43, 0, 20, 20}, {5, 5, 5, 5},     {7, 5, 5, 5},    {-3, 5, 5, 5},
      {-100, -10, 10, 5}, {100, -10, 10, -5}, {63, 0, 63, 63},  {64, 0, 63, 0},   {-64, 0, 63, 0}, {-65, 0, 63, 63},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameUtilities::Wrap(c.number, c.lower, c.upper), c.expected)
        << "Wrap(" << c.number << ", " << c.lower << ", " << c.upper << ")";
}

// Numbers and ranges at the edges of 32 bits land inside the range, as they would with no limit on size.
TEST(CoreGameUtilities, WrapNearTheEdgesOfThirtyTwoBits) {
  struct Case {
    int32_t number, lower, upper, expected;
  };
  // In the first row the range holds 11 numbers: INT_MAX lies 2147483652 above -5, which leaves 6
  // over after whole turns, and -5 + 6 is 1.
  const Case cases[] = {
      {INT_MAX, -5, 5, 1},
      {INT_MIN, -5, 5, -2},
      {INT_MAX, 0, 20, 1},
      {INT_MIN, 0, 20, 19},
      {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN},
      {INT_MIN, 0, INT_MAX, 0},
      {INT_MAX, INT_MIN, -1, -1},
      {5, INT_MIN, 0, -2147483644},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameUtilities::Wrap(c.number, c.lower, c.upper), c.expected)
        << "Wrap(" << c.number << ", " << c.lower << ", " << c.upper << ")";
}

TEST(CoreGameUtilities, WrapOfTheWholeRangeAndOfReversedBoundsDoesNotTrap) {
  // The size of the full 32-bit range wraps to 0: every number is already inside.
  EXPECT_EQ(GameUtilities::Wrap(12345, INT_MIN, INT_MAX), 12345);
  EXPECT_EQ(GameUtilities::Wrap(INT_MIN, INT_MIN, INT_MAX), INT_MIN);

  // Opened after the full-range calls, so the two errors counted below are those of the reversed
  // bounds, which answer the lower bound.
  engine::LogCapture log;
  EXPECT_EQ(GameUtilities::Wrap(3, 5, 4), 5);
  EXPECT_EQ(GameUtilities::Wrap(3, 5, 0), 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST(CoreGameUtilities, MaxTable) {
  EXPECT_EQ(GameUtilities::Max(1.0, 2.0), 2.0);
  EXPECT_EQ(GameUtilities::Max(2.0, 1.0), 2.0);
  // EXPECT_EQ holds -0.0 and 0.0 equal, so either zero passes.
  EXPECT_EQ(GameUtilities::Max(-0.0, 0.0), 0.0);
  EXPECT_EQ(GameUtilities::Max(3.0, 3.0), 3.0);
}
