/*
 * Produces one repeatable stream of pseudo-random numbers from a seed. A single State, reached
 * through Current(), holds the generator, the count of Range calls and the seed. Init replaces all
 * three together; after that both Range overloads count the call first and then draw. GetDateSeed
 * supplies a seed for Init but does not touch the state itself. Nothing here locks the state.
 */
#include "core/GameRandom.h"

#include <chrono>
#include <ctime>
#include <string>

#include "engine/io/Log.h"

namespace {

// Signed 32-bit arithmetic that wraps, as the generator was written for.
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

struct State {
  GameRandom::Generator random;
  int32_t callIndex = 0;
  int32_t seed = 0;
};

// Draws made before the first Init are not meant to be reproducible, so the clock seeds them.
State& Current() {
  static State state{GameRandom::Generator(static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                                    .count())),
                     0, 0};
  return state;
}

}  // namespace

GameRandom::Generator::Generator(int32_t seed) {
  // The most negative seed has no positive counterpart and stays as it is.
  int32_t s = seed < 0 ? WrapSub(0, seed) : seed;
  // Seeds 5 and -5 both reach this line as 5, so they give the same sequence.
  int32_t mj = WrapSub(MSEED, s);
  mSeedArray[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so i = 1..54 visits each slot 1..54 once, in scattered order: 21,
    // 42, 8 and so on.
    int ii = (21 * i) % 55;
    mSeedArray[ii] = mk;
    mk = WrapSub(mj, mk);
    if (mk < 0) mk = static_cast<int32_t>(static_cast<uint32_t>(mk) + static_cast<uint32_t>(MBIG));
    mj = mSeedArray[ii];
  }
  // Four in-place mixing passes. Entry 1 subtracts entry 32; from i = 25 on, the entries
  // subtracted have already been updated in the same pass, so the loop order is part of the
  // result.
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      int32_t r = WrapSub(mSeedArray[i], mSeedArray[1 + (i + 30) % 55]);
      if (r < 0) r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(MBIG));
      mSeedArray[i] = r;
    }
  }
  mInext = 0;
  mInextp = 31;
}

double GameRandom::Generator::Sample() {
  // Both indices skip element 0 and stay 31 places apart around the ring.
  if (++mInext >= 56) mInext = 1;
  if (++mInextp >= 56) mInextp = 1;
  int32_t r = WrapSub(mSeedArray[mInext], mSeedArray[mInextp]);
  if (r < 0) r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(MBIG));
  mSeedArray[mInext] = r;
  return static_cast<double>(r) * (1.0 / MBIG);
}

int32_t GameRandom::Generator::Next(int32_t min, int32_t max) {
  // Unsigned, so a span wider than the int32_t maximum still fits. For 0..4 a sample of 0.6 gives
  // 2.4, cut to 2.
  uint32_t diff = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
  if (diff < 2) return min;
  return static_cast<int32_t>(static_cast<uint32_t>(Sample() * diff) + static_cast<uint32_t>(min));
}

void GameRandom::Init(int32_t seed) {
  State& s = Current();
  s.seed = seed;
  s.callIndex = 0;
  s.random = Generator(seed);
}

float GameRandom::Range(float min, float max) {
  State& s = Current();
  ++s.callIndex;
  float sample = static_cast<float>(s.random.Sample());
  return (max - min) * sample + min;
}

int32_t GameRandom::Range(int32_t min, int32_t max) {
  State& s = Current();
  // Counted before the checks, so a rejected or one-value range raises CallIndex without advancing
  // the generator.
  ++s.callIndex;
  if (max < min) {
    engine::Log::Error("GameRandom.Range: argument out of range: max (" + std::to_string(max) + ") is below min (" +
                       std::to_string(min) + "); nothing drawn");
    return min;
  }
  return s.random.Next(min, max);
}

int32_t GameRandom::CallIndex() { return Current().callIndex; }
// Changes the counter alone; the generator keeps its place in the sequence. SetSeed likewise does
// not reseed.
void GameRandom::SetCallIndex(int32_t callIndex) { Current().callIndex = callIndex; }
int32_t GameRandom::Seed() { return Current().seed; }
void GameRandom::SetSeed(int32_t seed) { Current().seed = seed; }

int32_t GameRandom::GetDateSeed(int32_t fixedSeed, int64_t& dateCode, const std::function<int32_t()>& localDayOfYear) {
  if (fixedSeed >= 0) return fixedSeed;
  // Written back through the reference, so later calls keep the same day even past midnight.
  if (dateCode == -1) {
    dateCode = localDayOfYear ? localDayOfYear() : LocalDayOfYear();
    engine::Log::Info("Initialized DateCode from local clock:" + std::to_string(dateCode));
  }
  // The low 32 bits, as a signed value.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(dateCode)));
}

int32_t GameRandom::LocalDayOfYear() { return LocalDayOfYear(static_cast<int64_t>(std::time(nullptr))); }

int32_t GameRandom::LocalDayOfYear(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_yday counts from 0, so 1 January gives 1.
  return local.tm_yday + 1;
}
