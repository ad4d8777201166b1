#include "core/GameUtilities.h"

#include <string>

#include "engine/io/Log.h"

namespace {
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Truncating division and remainder without the two traps of the hardware (INT_MIN / -1).
int32_t Div(int32_t a, int32_t b) { return (b == -1) ? Sub(0, a) : a / b; }
int32_t Rem(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }
}  // namespace

int32_t GameUtilities::Wrap(int32_t number, int32_t lowerBound, int32_t upperBound) {
  if (upperBound < lowerBound) {
    // The size would be zero or negative: a division by zero or a value outside any range.
    engine::Log::Error("GameUtilities.Wrap: upper bound " + std::to_string(upperBound) + " is below lower bound " +
                       std::to_string(lowerBound));
    return lowerBound;
  }
  int32_t size = Add(Sub(upperBound, lowerBound), 1);
  // The whole 32-bit range wraps to itself.
  if (size == 0) return number;
  if (number < lowerBound) number = Add(number, Mul(Add(Div(Sub(lowerBound, number), size), 1), size));
  return Add(lowerBound, Rem(Sub(number, lowerBound), size));
}

double GameUtilities::Max(double a, double b) { return a > b ? a : b; }
