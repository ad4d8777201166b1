/*
 * Tests the JSON helpers that sit on top of nlohmann::json: parsing that returns a reason on
 * failure, parsing that keeps key order, typed field reads and dumping. What they share is that
 * bad data comes back as a result the caller can test, and a refused read leaves the caller's
 * variable untouched.
 */
#include <gtest/gtest.h>

#include "engine/io/Json.h"

namespace {

TEST(Json, ParseFailureGivesMessageInsteadOfThrowing) {
  // Covers empty and cut-off input, a missing value, text after the end and a string byte that is
  // not valid UTF-8.
  const char* bad[] = {"", "{", "[1,2", "{\"a\":}", "nul", "{\"a\":1}}", "\"\xff\""};
  for (const char* text : bad) {
    std::string why;
    EXPECT_FALSE(engine::ParseJson(text, &why).has_value()) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  std::string why;
  auto doc = engine::ParseJson("{\"a\": [1, 2, 3]}", &why);
  ASSERT_TRUE(doc.has_value()) << why;
  EXPECT_EQ((*doc)["a"].size(), 3u);
}

TEST(Json, ParseFailureNamesThePlace) {
  std::string why;
  // The stray bracket comes after the newline, so the message has to count lines to say 2.
  EXPECT_FALSE(engine::ParseJson("{\"a\": 1,\n \"b\": ]}", &why));
  EXPECT_NE(why.find("line 2"), std::string::npos) << why;
}

TEST(Json, OrderedParseKeepsKeyOrder) {
  auto doc = engine::ParseOrderedJson("{\"z\":1,\"a\":2,\"m\":3}");
  ASSERT_TRUE(doc);
  std::string keys;
  // The keys are joined as visited; sorted order would give "amz".
  for (auto it = doc->begin(); it != doc->end(); ++it) keys += it.key();
  EXPECT_EQ(keys, "zam");
}

TEST(Json, TypedReadsRefuseMissingAndMistypedFields) {
  auto doc = engine::ParseJson(R"({"s":"text","b":true,"i":42,"big":5000000000,"neg":-3,"f":1.5,"arr":[]})");
  ASSERT_TRUE(doc);
  std::string s = "keep";
  bool b = false;
  int32_t i32 = -1;
  int64_t i64 = -1;
  double d = -1;
  float f = -1;

  EXPECT_TRUE(engine::JsonRead(*doc, "s", s));
  EXPECT_EQ(s, "text");
  EXPECT_TRUE(engine::JsonRead(*doc, "b", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(engine::JsonRead(*doc, "i", i32));
  EXPECT_EQ(i32, 42);
  EXPECT_TRUE(engine::JsonRead(*doc, "neg", i32));
  EXPECT_EQ(i32, -3);
  EXPECT_TRUE(engine::JsonRead(*doc, "big", i64));
  EXPECT_EQ(i64, 5000000000);
  EXPECT_TRUE(engine::JsonRead(*doc, "f", f));
  EXPECT_EQ(f, 1.5f);
  // A whole number may be read into a double, but the reverse is refused below for 1.5.
  EXPECT_TRUE(engine::JsonRead(*doc, "i", d));
  EXPECT_EQ(d, 42.0);

  // Each refusal leaves the value alone.
  i32 = 7;
  // 5000000000 is above the int32 limit of 2147483647, though it fitted the int64 read above.
  EXPECT_FALSE(engine::JsonRead(*doc, "big", i32));  // does not fit
  EXPECT_FALSE(engine::JsonRead(*doc, "f", i32));    // not whole
  EXPECT_FALSE(engine::JsonRead(*doc, "s", i32));
  EXPECT_FALSE(engine::JsonRead(*doc, "missing", i32));
  EXPECT_EQ(i32, 7);
  EXPECT_FALSE(engine::JsonRead(*doc, "i", s));
  EXPECT_FALSE(engine::JsonRead(*doc, "arr", s));
  EXPECT_EQ(s, "text");
  EXPECT_FALSE(engine::JsonRead(*doc, "i", b));
  EXPECT_FALSE(engine::JsonRead((*doc)["arr"], "s", s));  // not an object
  // 1e300 is a valid double but far above the largest float, about 3.4e38.
  auto huge = engine::ParseJson(R"({"x":1e300})");
  ASSERT_TRUE(huge);
  EXPECT_FALSE(engine::JsonRead(*huge, "x", f));
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfThrowing) {
  // nlohmann's dump throws on invalid UTF-8 by default, and 0xff can never occur in UTF-8.
  nlohmann::json doc = {{"name", std::string("bad\xff")}};
  std::string text;
  ASSERT_NO_THROW(text = engine::DumpJson(doc));
  EXPECT_TRUE(engine::ParseJson(text).has_value()) << text;
}

}  // namespace
