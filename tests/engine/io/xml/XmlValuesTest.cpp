// Text forms of numbers and booleans in XML files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/io/xml/XmlValues.h"

namespace {

using namespace engine;

// Checks how numbers and booleans turn into XML text and back. Tables pin exact texts and list the
// inputs that must be accepted or refused, while a long run of generated floats is formatted,
// parsed and compared by bits. The small helpers move between a float and its bit pattern and
// count the digits of a text. Several checks also require that a refused text leaves the output
// variable as it was.
float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// Bits are compared because == would call -0 and 0 equal and so miss a lost sign.
uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
size_t SignificantDigits(const std::string& s) {
  // Cuts off the exponent so that its digits are not counted; without an 'E', find gives npos and
  // the whole text is kept. "1.401298E-45" counts as 7.
  std::string m = s.substr(0, s.find('E'));
  size_t n = 0;
  bool leading = true;
  for (char c : m) {
    if (c < '0' || c > '9') continue;
    // Zeros before the first other digit only place the point: "0.000123" has 3 digits. Later
    // zeros do count, so "1000000" has 7, and "0" has none.
    if (leading && c == '0') continue;
    leading = false;
    ++n;
  }
  return n;
}

TEST(XmlValues, FloatsUseSevenDigitsOrNineWhenSevenDoNotReadBack) {
  struct Case {
    float value;
    const char* text;
  };
  // The nine-digit rows show both effects of the fallback. The float after 1 is about 1.000000119:
  // seven digits give "1", which reads back as 1, so the text becomes "1.00000012". For 16777218
  // seven digits would round to 16777220, a different float; nine hold it exactly, and the
  // exponent form then starts later, so it stays plain.
  const Case cases[] = {
      {1.01f, "1.01"},
      {0.25f, "0.25"},
      {1.0f, "1"},
      {60.0f, "60"},
      {0.2f, "0.2"},
      {-15.66234f, "-15.66234"},
      {3.157f, "3.157"},
      {1.644791f, "1.644791"},
      {0.05f, "0.05"},
      {2.6f, "2.6"},
      {600.0f, "600"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {100.0f, "100"},
      {1000000.0f, "1000000"},
      {1234567.0f, "1234567"},
      {123456.7f, "123456.7"},
      {0.0001f, "0.0001"},
      {0.000123f, "0.000123"},
      // Exponent form below 0.0001 and from seven digits up, with at least two exponent digits.
      {1e-5f, "1E-05"},
      {1.5e-5f, "1.5E-05"},
      {1e7f, "1E+07"},
      {12345670.0f, "1.234567E+07"},
      {1e20f, "1E+20"},
      {-2.5e-10f, "-2.5E-10"},
      // Seven digits do not read back: nine, with the exponent rule of nine digits.
      {std::nextafter(1.0f, 2.0f), "1.00000012"},
      {16777218.0f, "16777218"},
      {123456792.0f, "123456792"},
      {std::numeric_limits<float>::max(), "3.40282347E+38"},
      {std::numeric_limits<float>::min(), "1.17549435E-38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {std::numeric_limits<float>::infinity(), "INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(Xml::FormatFloat(c.value), c.text) << c.text;
}

TEST(XmlValues, EveryFloatReadsBackBitForBit) {
  // A spread of bit patterns over every exponent, plus neighbours of round numbers.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 200000; ++i) {
    // A xorshift step: the fixed nonzero start makes each run repeat the same sequence. Zero would
    // stay zero for good. The low 32 bits become the float.
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    float f = FloatFromBits(static_cast<uint32_t>(state));
    // The text "NaN" cannot carry the many bit patterns a NaN may have, so a comparison by bits
    // would fail. Infinities stay in the test.
    if (std::isnan(f)) continue;
    std::string s = Xml::FormatFloat(f);
    float back = 0;
    // ASSERT stops at the first failure instead of reporting up to 200000 of them.
    ASSERT_TRUE(Xml::ParseFloat(s, back)) << s;
    ASSERT_EQ(BitsOf(back), BitsOf(f)) << s;
    ASSERT_LE(SignificantDigits(s), 9u) << s;
  }
  for (float base : {0.1f, 1.0f, 3.0f, 1000.0f, 1e-3f}) {
    float f = base;
    // Steps through 50 adjacent floats starting with the base itself, for example 1, 1.00000012,
    // 1.00000024, where seven digits are often too few.
    for (int i = 0; i < 50; ++i, f = std::nextafter(f, 1e30f)) {
      std::string s = Xml::FormatFloat(f);
      float back = 0;
      ASSERT_TRUE(Xml::ParseFloat(s, back));
      ASSERT_EQ(BitsOf(back), BitsOf(f)) << s;
    }
  }
}

TEST(XmlValues, DoublesUseFifteenDigitsOrSeventeen) {
  EXPECT_EQ(Xml::FormatDouble(0.1), "0.1");
  EXPECT_EQ(Xml::FormatDouble(1.01), "1.01");
  // Fifteen digits would give 0.333333333333333, which reads back as another double, so seventeen
  // are used.
  EXPECT_EQ(Xml::FormatDouble(1.0 / 3.0), "0.33333333333333331");
  // Needs sixteen digits before the point and so takes the exponent form, while the fifteen-digit
  // number below stays plain.
  EXPECT_EQ(Xml::FormatDouble(1e15), "1E+15");
  EXPECT_EQ(Xml::FormatDouble(123456789012345.0), "123456789012345");
  EXPECT_EQ(Xml::FormatDouble(1e-300), "1E-300");
  EXPECT_EQ(Xml::FormatDouble(-std::numeric_limits<double>::infinity()), "-INF");
  double back = 0;
  ASSERT_TRUE(Xml::ParseDouble(Xml::FormatDouble(1.0 / 3.0), back));
  EXPECT_EQ(back, 1.0 / 3.0);
}

TEST(XmlValues, FloatTextsAcceptedAndRefused) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // Space around a number is accepted, space inside is not. Digits may be missing on one side of
  // the point but not on both. The special names must match in case. Too small and too large
  // differ: 1e-50 becomes 0, whereas 1e39 is beyond the largest float, about 3.4e38, and is
  // refused.
  const Case cases[] = {
      {"1.01", true, 1.01f},  {" 2.5\n", true, 2.5f},  {"+3", true, 3.0f},
      {"-0.5", true, -0.5f},  {".5", true, 0.5f},      {"5.", true, 5.0f},
      {"1E-05", true, 1e-5f}, {"1e+07", true, 1e7f},   {"-1.5E3", true, -1500.0f},
      {"1e-50", true, 0.0f},  {"INF", true, INFINITY}, {"-INF", true, -INFINITY},
      {"", false, 0},         {"abc", false, 0},       {"1,5", false, 0},
      {"0x10", false, 0},     {"1e", false, 0},        {"inf", false, 0},
      {"nan", false, 0},      {"Infinity", false, 0},  {"1.5f", false, 0},
      {"--1", false, 0},      {".", false, 0},         {"1e39", false, 0},
      {"- 1", false, 0},      {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects 42, so a refused text that still wrote to the variable would show.
    float v = 42;
    EXPECT_EQ(Xml::ParseFloat(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, 42) << "a refused text leaves the value: " << c.text;
  }
  // Tested outside the table because NaN is not equal to itself.
  float nan = 0;
  ASSERT_TRUE(Xml::ParseFloat("NaN", nan));
  EXPECT_TRUE(std::isnan(nan));
  float negZero = 1;
  ASSERT_TRUE(Xml::ParseFloat("-0", negZero));
  // Looks at the sign bit, since -0 == 0 would also hold if the sign were lost.
  EXPECT_TRUE(std::signbit(negZero));
}

TEST(XmlValues, IntegersAndBooleans) {
  int32_t i = 7;
  // The lowest value has a magnitude one above INT32_MAX, so reading the digits as a positive
  // int32_t and negating them would overflow.
  EXPECT_TRUE(Xml::ParseInt32(" -2147483648 ", i));
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_TRUE(Xml::ParseInt32("+12", i));
  EXPECT_EQ(i, 12);
  for (const char* bad : {"", "2147483648", "1.0", "1e3", "0x1", "12a", "+", "- 1"}) {
    // Set again for each text so that one bad result cannot affect the next check.
    i = 7;
    EXPECT_FALSE(Xml::ParseInt32(bad, i)) << bad;
    EXPECT_EQ(i, 7);
  }
  int64_t l = 0;
  EXPECT_TRUE(Xml::ParseInt64("9223372036854775807", l));
  EXPECT_EQ(l, INT64_MAX);
  EXPECT_FALSE(Xml::ParseInt64("9223372036854775808", l));
  uint32_t u = 0;
  EXPECT_TRUE(Xml::ParseUInt32("4294967295", u));
  EXPECT_EQ(u, UINT32_MAX);
  // A negative number must be refused, not wrapped round to 4294967295.
  EXPECT_FALSE(Xml::ParseUInt32("-1", u));

  bool b = false;
  // The && makes sure that b is read only after the parse has stored it.
  EXPECT_TRUE(Xml::ParseBool("true", b) && b);
  EXPECT_TRUE(Xml::ParseBool(" 0 ", b) && !b);
  EXPECT_TRUE(Xml::ParseBool("1", b) && b);
  EXPECT_FALSE(Xml::ParseBool("True", b));
  EXPECT_FALSE(Xml::ParseBool("yes", b));
  EXPECT_EQ(Xml::FormatBool(true), "true");
  EXPECT_EQ(Xml::FormatBool(false), "false");
}

}  // namespace
