// The seeded generator of the day's field. Everyone who plays a world on the same day must meet the same
// buildings, so the sequence is fixed bit for bit: a subtractive lagged-Fibonacci generator (Knuth's, as
// Numerical Recipes' ran3), in the exact variant the leaderboards were played on.
//
//   GameRandom::Init(GameRandom::GetDateSeed(fixedSeed, dateCode));
//   int lane = GameRandom::Range(0, 4);          // 0..3; max is exclusive
//   float t = GameRandom::Range(0.0f, 1.0f);     // [0, 1]
//
// One process-wide generator, main thread only. Every draw between two Inits, whoever makes it, advances the
// same sequence, so callers document the order of their draws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class GameRandom {
public:
  // The generator itself, usable on its own (tests, tools).
  class Generator {
  public:
    static constexpr int32_t MBIG = 2147483647;
    static constexpr int32_t MSEED = 161803398;

    explicit Generator(int32_t seed);
    // One sample in [0, 1): the basic step every draw uses.
    double Sample();
    // min..max-1; min itself, without drawing, when max - min (as unsigned) is below 2. max >= min.
    int32_t Next(int32_t min, int32_t max);

  private:
    std::array<int32_t, 56> mSeedArray{};  // element 0 is never used
    int32_t mInext = 0;
    int32_t mInextp = 31;
  };

  // Reseeds: Seed = seed, CallIndex = 0, a fresh generator.
  static void Init(int32_t seed);
  // (max - min) * sample + min in single precision; equals max only when the sample rounds to 1.0f.
  static float Range(float min, float max);
  // min..max-1 (max exclusive). max below min is a caller error: logged, min answered, nothing drawn.
  static int32_t Range(int32_t min, int32_t max);

  // Range calls since the last Init.
  static int32_t CallIndex();
  static void SetCallIndex(int32_t callIndex);
  // The seed of the last Init.
  static int32_t Seed();
  static void SetSeed(int32_t seed);

  // The day's seed, for the game controller's GetDateSeed: a fixed seed of 0 or more wins; otherwise the day
  // code, which is set from the local day of the year (1..366) the first time none is known (-1) and is later
  // replaced by the server day. localDayOfYear is the clock (the device's when empty); tests pass their own.
  static int32_t GetDateSeed(int32_t fixedSeed, int64_t& dateCode, const std::function<int32_t()>& localDayOfYear = {});
  // Day of the year of the device's local date now (or at unixSeconds), 1..366.
  static int32_t LocalDayOfYear();
  static int32_t LocalDayOfYear(int64_t unixSeconds);
};
