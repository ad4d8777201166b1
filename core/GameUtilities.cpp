#include "core/GameUtilities.h"

#include <string>

#include "engine/io/Log.h"

int32_t GameUtilities::Wrap(int32_t number, int32_t lowerBound, int32_t upperBound) {
  if (upperBound < lowerBound) {
    // The size would be zero or negative: a division by zero or a value outside any range.
    engine::Log::Error("GameUtilities.Wrap: upper bound " + std::to_string(upperBound) + " is below lower bound " +
                       std::to_string(lowerBound));
    return lowerBound;
  }
  // In 64 bits: a range or a distance from it can span more than 32 bits hold, and folding a number near
  // the edge of the 32-bit range must not wrap around and land outside [lower, upper].
  const int64_t lower = lowerBound, size = int64_t{upperBound} - lowerBound + 1;
  int64_t n = number;
  if (n < lower) n += ((lower - n) / size + 1) * size;
  return static_cast<int32_t>(lower + (n - lower) % size);
}

double GameUtilities::Max(double a, double b) { return a > b ? a : b; }
