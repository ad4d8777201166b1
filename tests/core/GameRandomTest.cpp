// The day's generator must reproduce its sequence bit for bit: every daily field depends on it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/GameRandom.h"
#include "engine/io/Log.h"

namespace {

std::vector<int32_t> Draws(int32_t seed, int n, int32_t min, int32_t max) {
  GameRandom::Init(seed);
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(GameRandom::Range(min, max));
  return out;
}

void SkipDraws(int n) {
  for (int i = 0; i < n; ++i) GameRandom::Range(0.0f, 1.0f);
}

}  // namespace

TEST(CoreGameRandom, InitOneGivesTheKnownIntegerSequence) {
  EXPECT_EQ(Draws(1, 5, 0, 100), (std::vector<int32_t>{36, 20, 95, 25, 90}));
  EXPECT_EQ(GameRandom::CallIndex(), 5);
  EXPECT_EQ(GameRandom::Seed(), 1);
}

TEST(CoreGameRandom, FirstSampleAfterInitZero) {
  GameRandom::Generator g(0);
  EXPECT_NEAR(g.Sample(), 0.920463917, 1e-9);
  // The float draw converts that sample to single precision before scaling.
  GameRandom::Init(0);
  EXPECT_EQ(GameRandom::Range(0.0f, 1.0f), static_cast<float>(GameRandom::Generator(0).Sample()));
}

// Pinned: a change to any of these changes every daily field ever played.
TEST(CoreGameRandom, SeedTableIsPinned) {
  struct Case {
    int32_t seed;
    std::vector<int32_t> first;
  };
  const std::vector<Case> cases = {
      {1, {36, 20, 95, 25, 90}},
      {0, {92, 25, 99, 15, 12}},
      {42, {66, 21, 7, 40, 11}},
      {20000, {73, 91, 59, 13, 81}},
      // Above the seed constant the first table entry starts out negative.
      {161803399, {21, 47, 37, 52, 92}},
      // A negative seed seeds like its magnitude.
      {-1, {36, 20, 95, 25, 90}},
      // The most negative seed stays as it is; its table agrees with seed 1's modulo MBIG, and so does
      // its sequence (as INT_MAX's does with seed 0's).
      {INT_MIN, {36, 20, 95, 25, 90}},
      {INT_MAX, {92, 25, 99, 15, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draws(c.seed, 5, 0, 100), c.first) << "seed " << c.seed;
  EXPECT_EQ(Draws(-12345, 8, 0, 1000), Draws(12345, 8, 0, 1000));

  for (int32_t seed : {INT_MIN, INT_MAX, 161803398, 161803399, 2000000000}) {
    GameRandom::Generator g(seed);
    for (int i = 0; i < 2000; ++i) {
      double s = g.Sample();
      ASSERT_GE(s, 0.0) << "seed " << seed;
      ASSERT_LT(s, 1.0) << "seed " << seed;
    }
  }
}

TEST(CoreGameRandom, NarrowIntegerRangesCountButDoNotDraw) {
  GameRandom::Init(7);
  EXPECT_EQ(GameRandom::Range(5, 6), 5);
  EXPECT_EQ(GameRandom::Range(5, 5), 5);
  EXPECT_EQ(GameRandom::CallIndex(), 2);
  int32_t next = GameRandom::Range(0, 1000);

  GameRandom::Init(7);
  EXPECT_EQ(GameRandom::Range(0, 1000), next);
  EXPECT_EQ(GameRandom::CallIndex(), 1);
}

TEST(CoreGameRandom, MaxBelowMinIsRefusedWithoutDrawing) {
  GameRandom::Init(3);
  int32_t expected = GameRandom::Range(0, 1000);

  GameRandom::Init(3);
  engine::LogCapture log;
  EXPECT_EQ(GameRandom::Range(5, 4), 5);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "argument out of range"));
  EXPECT_EQ(GameRandom::CallIndex(), 1);
  EXPECT_EQ(GameRandom::Range(0, 1000), expected);
}

TEST(CoreGameRandom, IntegerRangesCoverWideAndNegativeSpans) {
  // diff is taken as unsigned, so the widest span still draws inside it.
  GameRandom::Init(11);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = GameRandom::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    int32_t w = GameRandom::Range(-10, -5);
    ASSERT_GE(w, -10);
    ASSERT_LE(w, -6);
  }
}

TEST(CoreGameRandom, FloatRangeIsSinglePrecisionArithmetic) {
  // Seed 0's 1,215,744th sample rounds to exactly 0.25f, and its 10,332,916th to 1.0f.
  GameRandom::Init(0);
  SkipDraws(1215743);
  EXPECT_EQ(GameRandom::Range(2.0f, 4.0f), 2.5f);

  GameRandom::Init(0);
  SkipDraws(10332915);
  // A sample just below 1 becomes 1.0f, and only then is max itself answered.
  EXPECT_EQ(GameRandom::Range(2.0f, 4.0f), 4.0f);
  EXPECT_EQ(GameRandom::CallIndex(), 10332916);

  // The difference is taken first: a reversed range runs from min down toward max.
  GameRandom::Init(0);
  SkipDraws(1215743);
  EXPECT_EQ(GameRandom::Range(4.0f, 2.0f), 3.5f);
}

TEST(CoreGameRandom, CallIndexAndSeedAreSettable) {
  GameRandom::Init(5);
  GameRandom::SetCallIndex(40);
  GameRandom::Range(0, 10);
  EXPECT_EQ(GameRandom::CallIndex(), 41);
  GameRandom::SetSeed(99);
  EXPECT_EQ(GameRandom::Seed(), 99);
  GameRandom::Init(6);
  EXPECT_EQ(GameRandom::CallIndex(), 0);
  EXPECT_EQ(GameRandom::Seed(), 6);
}

TEST(CoreDateSeed, FixedSeedDayCodeAndClockTable) {
  struct Case {
    const char* what;
    int32_t fixedSeed;
    int64_t dateCodeBefore;
    int32_t clockDay;
    int32_t expectedSeed;
    int64_t dateCodeAfter;
    bool logsClock;
  };
  const Case cases[] = {
      {"fixed seed 0 wins every day", 0, -1, 32, 0, -1, false},
      {"fixed seed 7 wins over a server day", 7, 20000, 32, 7, 20000, false},
      {"no day yet: 1 February from the clock", -1, -1, 32, 32, 32, true},
      {"no day yet: 31 December of a leap year", -1, -1, 366, 366, 366, true},
      {"a server day", -1, 20000, 32, 20000, 20000, false},
      {"day 0 is a day", -1, 0, 32, 0, 0, false},
      {"low 32 bits of a 64-bit day code", -1, (int64_t{1} << 32) + 7, 32, 7, (int64_t{1} << 32) + 7, false},
      {"low 32 bits read as signed", -1, 0xFFFFFFFFll, 32, -1, 0xFFFFFFFFll, false},
      {"any negative fixed seed uses the day", -5, 123, 32, 123, 123, false},
  };
  for (const Case& c : cases) {
    int clockCalls = 0;
    int64_t dateCode = c.dateCodeBefore;
    engine::LogCapture log;
    int32_t seed = GameRandom::GetDateSeed(c.fixedSeed, dateCode, [&] {
      ++clockCalls;
      return c.clockDay;
    });
    EXPECT_EQ(seed, c.expectedSeed) << c.what;
    EXPECT_EQ(dateCode, c.dateCodeAfter) << c.what;
    EXPECT_EQ(clockCalls, c.logsClock ? 1 : 0) << c.what;
    EXPECT_EQ(
        log.Contains(engine::LogLevel::Info, "Initialized DateCode from local clock:" + std::to_string(c.clockDay)),
        c.logsClock)
        << c.what;
  }
}

TEST(CoreDateSeed, TheClockIsReadOnceThenTheDayStays) {
  int64_t dateCode = -1;
  int calls = 0;
  auto clock = [&] { return ++calls == 1 ? 40 : 41; };
  engine::LogCapture log;
  EXPECT_EQ(GameRandom::GetDateSeed(-1, dateCode, clock), 40);
  EXPECT_EQ(GameRandom::GetDateSeed(-1, dateCode, clock), 40);
  EXPECT_EQ(calls, 1);
  // A server day replaces it for every later seed.
  dateCode = 19800;
  EXPECT_EQ(GameRandom::GetDateSeed(-1, dateCode, clock), 19800);
}

TEST(CoreDateSeed, LocalDayOfYearTable) {
  const char* oldTz = std::getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    int64_t unixSeconds;
    int32_t day;
  };
  const Case cases[] = {
      {1706788800, 32},   // 2024-02-01 12:00 UTC
      {1704067200, 1},    // 2024-01-01 00:00
      {1735646399, 366},  // 2024-12-31 23:59:59, a leap year
      {1703980800, 365},  // 2023-12-31
      {0, 1},             // 1970-01-01
  };
  for (const Case& c : cases) EXPECT_EQ(GameRandom::LocalDayOfYear(c.unixSeconds), c.day) << c.unixSeconds;
  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}
