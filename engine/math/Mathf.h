// Scalar helpers with the engine's exact semantics (single precision unless the name says otherwise).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159274f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.401298e-45f;  // smallest positive subnormal
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Abs(float v) { return std::fabs(v); }
// A comparison with NaN is false, so b is returned: Min(NaN, 1) is 1 but Min(1, NaN) is NaN. Max
// behaves the same way.
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Sin(float v) { return std::sin(v); }
inline float Cos(float v) { return std::cos(v); }
inline float Tan(float v) { return std::tan(v); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float a, float b) { return std::pow(a, b); }
inline float Floor(float v) { return std::floor(v); }
inline float Ceil(float v) { return std::ceil(v); }
// Sign(0) is +1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// NaN fails both tests and passes through unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Works for descending ranges too: a = 10, b = 0, v = 2.5 gives 0.75. Equal ends return 0 instead
// of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself makes the last step land exactly, with no overshoot. A negative
  // maxDelta moves away from the target.
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// 3t^2 - 2t^3 on clamped t, mapped onto [a, b].
inline float SmoothStep(float a, float b, float t) {
  t = Clamp01(t);
  // t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return b * t + a * (1.0f - t);
}

// Floor makes negative input wrap upwards: Repeat(-30, 360) is 330. The clamp absorbs rounding, so
// the result can equal length.
inline float Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
  // One cycle is up and back, hence twice the length: t = 4 with length 3 gives 3 - |4 - 3| = 2.
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

// Signed shortest turn in (-180, 180]: from 350 to 10 is 20, and from 10 to 350 wraps to 340 and
// then becomes -20.
inline float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Aims at current + d, not target, so the step goes the short way round: 350 towards 10 by 5
  // gives 355.
  return MoveTowards(current, current + d, maxDelta);
}

inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000. The Epsilon term keeps it
  // above zero, without which two zeros would fail the strict comparison.
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// Round to nearest, ties to even (the default floating-point rounding mode).
inline float Round(float v) { return std::nearbyint(v); }
// 2.5 gives 2 and 3.5 gives 4. The value must fit in an int, as for the two conversions below.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace engine::Mathf
