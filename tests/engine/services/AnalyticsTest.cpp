/*
 * Drives AnalyticsSink against throwaway folders and reads back the file it appends to, one JSON
 * object per line. LogEvent queues an event in memory and a flush, asked for or automatic, moves
 * the queue to the file, so the tests check both pendingCount and the bytes on disk. They cover
 * parameter types and order, switching off, appending after a cut line, and a flush that fails.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/services/Analytics.h"
#include "tests/engine/io/TempFolder.h"

namespace {

using engine::AnalyticsResult;
using engine::AnalyticsSink;
using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

// A final newline adds no empty entry, and an unterminated last piece still counts as a line:
// "a\nb\n" and "a\nb" both give two.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Analytics, EventLinesParseAsJsonWithTypedParametersInOrder) {
  TempFolder dir;
  {
    // The inner scope destroys the sink before the file is read, so whatever its destructor writes
    // is already there.
    AnalyticsSink sink(dir.path());
    EXPECT_EQ(sink.LogEvent("Start_New_Game"), AnalyticsResult::Ok);
    // Score is beyond 32 bits, infinity has no JSON form, and the raw newline in deviceType must
    // be escaped or it would split the event over two lines.
    EXPECT_EQ(sink.LogEvent("RoundEnd", {{"RoundTriCount", 12},
                                         {"Score", int64_t{5000000000}},
                                         {"RoundTIME", 61.1f},
                                         {"average", 0.1f},
                                         {"precise", 0.1},
                                         {"Segment", "A"},
                                         {"deviceType", std::string("line\nbreak \"quoted\"")},
                                         {"cloud", false},
                                         {"broken", std::numeric_limits<float>::infinity()}}),
              AnalyticsResult::Ok);
    EXPECT_TRUE(sink.Flush());
    EXPECT_EQ(sink.pendingCount(), 0u);
  }
  const auto lines = Lines(GetFile(dir / AnalyticsSink::kFileName));
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    std::string why;
    EXPECT_TRUE(engine::ParseJson(line, &why).has_value()) << line << ": " << why;
  }
  // The order check below depends on this parser keeping keys as they stand in the text.
  auto first = engine::ParseOrderedJson(lines[0]);
  EXPECT_EQ((*first)["event"], "Start_New_Game");
  EXPECT_TRUE((*first)["params"].empty());
  // The clock isn't under the test's control, so only the length of the timestamp is compared: 24
  // characters.
  EXPECT_EQ((*first)["time"].get<std::string>().size(), std::string("2025-06-01T18:04:11.250Z").size());

  auto round = engine::ParseOrderedJson(lines[1]);
  const auto& p = (*round)["params"];
  std::vector<std::string> order;
  for (auto it = p.begin(); it != p.end(); ++it) order.push_back(it.key());
  EXPECT_EQ(order, (std::vector<std::string>{"RoundTriCount", "Score", "RoundTIME", "average", "precise", "Segment",
                                             "deviceType", "cloud", "broken"}));
  EXPECT_TRUE(p["RoundTriCount"].is_number_integer());
  EXPECT_EQ(p["Score"].get<int64_t>(), 5000000000);
  // Widened to double, 61.1f would print as 61.099998474121094. The comma in the pattern pins the
  // end of the number.
  EXPECT_NE(lines[1].find("\"RoundTIME\":61.1,"), std::string::npos) << lines[1];  // the float's own digits
  EXPECT_NE(lines[1].find("\"average\":0.1,"), std::string::npos) << lines[1];
  EXPECT_EQ(p["deviceType"], "line\nbreak \"quoted\"");
  EXPECT_TRUE(p["cloud"].is_boolean());
  EXPECT_TRUE(p["broken"].is_null());
}

TEST(Analytics, DisabledDropsEventsAndNamelessEventsAreRefused) {
  TempFolder dir;
  AnalyticsSink sink(dir.path());
  EXPECT_TRUE(sink.enabled());
  sink.Enable(false);
  EXPECT_EQ(sink.LogEvent("Level_Up", {{"level", 2}}), AnalyticsResult::AnalyticsDisabled);
  sink.Enable(true);
  engine::LogCapture capture;
  EXPECT_EQ(sink.LogEvent(""), AnalyticsResult::InvalidData);
  EXPECT_EQ(sink.pendingCount(), 0u);
  EXPECT_TRUE(sink.Flush());
  EXPECT_TRUE(dir.List().empty());  // nothing to write, nothing written
  EXPECT_STREQ(engine::AnalyticsResultName(AnalyticsResult::Ok), "Ok");
}

TEST(Analytics, FlushesAppendAndACutOffLastLineDoesNotSpoilTheNext) {
  TempFolder dir;
  const std::string path = dir / AnalyticsSink::kFileName;
  // Without a newline of its own before the first event, "a" would be glued to the cut text and
  // lost with it. The result is four lines: old, the cut one, a, b.
  PutFile(path, "{\"event\":\"old\"}\n{\"event\":\"cut sho");  // a crash in the middle of a line
  AnalyticsSink sink(dir.path());
  sink.LogEvent("a");
  sink.Flush();
  sink.LogEvent("b");
  sink.Flush();
  const auto lines = Lines(GetFile(path));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(engine::ParseJson(lines[0]));
  EXPECT_FALSE(engine::ParseJson(lines[1]));  // only the cut line is lost
  EXPECT_EQ((*engine::ParseJson(lines[2]))["event"], "a");
  EXPECT_EQ((*engine::ParseJson(lines[3]))["event"], "b");
}

TEST(Analytics, ManyEventsFlushOnTheirOwn) {
  TempFolder dir;
  AnalyticsSink sink(dir.path());
  // The call that reaches the limit must do the flush itself, as nothing here calls Flush.
  for (size_t i = 0; i < AnalyticsSink::kAutoFlushEvents; ++i) sink.LogEvent("enter_item_store");
  EXPECT_EQ(sink.pendingCount(), 0u);
  EXPECT_EQ(Lines(GetFile(dir / AnalyticsSink::kFileName)).size(), AnalyticsSink::kAutoFlushEvents);
}

TEST(Analytics, UnwritableFileKeepsEventsForTheNextFlush) {
  TempFolder dir;
  // A plain file in the folder's place makes the write fail even for root, which permission bits
  // would not stop.
  const std::string blocked = dir / "blocked";
  PutFile(blocked, "a file where the folder should be");
  engine::LogCapture capture;  // outlives the sink, whose last flush fails too
  AnalyticsSink sink(blocked);
  sink.LogEvent("RoundEnd");
  EXPECT_FALSE(sink.Flush());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "analytics file"));
  EXPECT_EQ(sink.pendingCount(), 1u);
  sink.Enable(false);  // still kept: it was logged while enabled
  EXPECT_EQ(sink.pendingCount(), 1u);
}

}  // namespace
