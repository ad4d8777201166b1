// Small helpers shared by the game code.
#pragma once

#include <cstdint>

class GameUtilities {
public:
  // Folds number into the inclusive range [lower, upper] (Wrap(25, 0, 20) is 4, Wrap(-1, 0, 20) is 20).
  // The seed formulas of the day's field depend on it, so it keeps 32-bit wrap-around arithmetic. An upper
  // bound below the lower one is a caller error: logged, lower answered.
  static int32_t Wrap(int32_t number, int32_t lowerBound, int32_t upperBound);
  // a when a > b, otherwise b.
  static double Max(double a, double b);
};
