/*
 * Checks where a log line goes (open captures, stderr, a file) and in what form it arrives. A
 * LogCapture records while it is in scope, and nested ones all receive the line, but the innermost
 * alone settles whether it is echoed to stderr. The log file and the stderr level are global
 * settings, so the tests that open a file close it with SetFile("") before reading it back, and a
 * changed level is returned to Info.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/io/Log.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using engine::testing::GetFile;
using engine::testing::TempFolder;

TEST(IoLog, CaptureRecordsLinesWithTheirLevels) {
  LogCapture cap;
  Log::Info("loading world: Basic");
  Log::Warning("Couldn't find string with key: menu_play");
  Log::Error("Erorr, couldn't find building class: Tower");

  // Stops the test if lines are missing, as the checks below index into the list.
  ASSERT_EQ(cap.Lines().size(), 3u);
  EXPECT_EQ(cap.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(cap.Lines()[1].text, "Couldn't find string with key: menu_play");
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "building class"));
  // The level is part of the match: a warning is not an error.
  EXPECT_FALSE(cap.Contains(LogLevel::Error, "string with key"));
  EXPECT_TRUE(cap.Contains("string with key"));
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);

  cap.Clear();
  EXPECT_TRUE(cap.Lines().empty());
}

TEST(IoLog, NestedCapturesBothRecordAndTheOuterCarriesOn) {
  LogCapture outer;
  Log::Info("one");
  {
    LogCapture inner;
    Log::Warning("two");
    EXPECT_EQ(inner.Lines().size(), 1u);
    inner.Clear();  // clearing the inner one leaves the outer record alone
  }
  Log::Error("three");

  ASSERT_EQ(outer.Lines().size(), 3u);
  EXPECT_EQ(outer.Lines()[1].text, "two");
  EXPECT_EQ(outer.Lines()[2].text, "three");
}

TEST(IoLog, OnlyTheInnermostCaptureDecidesWhatReachesStderr) {
  struct Case {
    const char* name;
    bool outerEcho;
    bool innerEcho;
    bool expectOnStderr;
  };
  // Where the two flags differ, the expected result follows the inner one. A rule that let either
  // capture silence or echo the line would fail one of those rows.
  const Case cases[] = {
      {"silent inside echo", true, false, false},
      {"echo inside silent", false, true, true},
      {"both silent", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture outer(c.outerEcho);
    std::string err;
    {
      LogCapture inner(c.innerEcho);
      ::testing::internal::CaptureStderr();
      // Logged while the inner capture is still open; after the closing brace the outer one would
      // decide.
      Log::Warning("fuel low");
      err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(err.find("[warning] fuel low") != std::string::npos, c.expectOnStderr) << err;
  }
}

TEST(IoLog, StderrLevelDropsQuietLinesFromStderrOnly) {
  TempFolder tmp;
  Log::SetFile(tmp / "game.log");
  Log::SetStderrLevel(LogLevel::Warning);
  // Echo is on, so a line missing from stderr must have been dropped by the level and not by the
  // capture.
  LogCapture cap(/*echo=*/true);
  ::testing::internal::CaptureStderr();
  Log::Info("quiet detail");
  Log::Warning("loud news");
  std::string err = ::testing::internal::GetCapturedStderr();
  // Put back before the checks, because both settings would carry over into later tests.
  Log::SetStderrLevel(LogLevel::Info);
  Log::SetFile("");

  EXPECT_EQ(err.find("quiet detail"), std::string::npos);
  EXPECT_NE(err.find("loud news"), std::string::npos);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "quiet detail"));
  EXPECT_NE(GetFile(tmp / "game.log").find("[info] quiet detail"), std::string::npos);
}

TEST(IoLog, EachOpenStartsAFreshFileAndKeepsOnlyTheRunBefore) {
  TempFolder tmp;
  const std::string path = tmp / "game.log";
  LogCapture cap;  // keep the lines off the test output; the file must get them regardless

  Log::SetFile(path);
  EXPECT_EQ(Log::FilePath(), path);
  Log::Info("first run");
  Log::SetFile("");
  EXPECT_EQ(Log::FilePath(), "");
  Log::Info("not in the file");

  // Opening moves the existing game.log to game.log.1 and starts an empty one, so "first run" is
  // now found in the ".1" file alone.
  Log::SetFile(path);
  Log::Error("second run");
  Log::SetFile("");
  EXPECT_EQ(GetFile(path).find("first run"), std::string::npos);
  EXPECT_NE(GetFile(path).find("[error] second run\n"), std::string::npos);
  EXPECT_NE(GetFile(path + ".1").find("[info] first run\n"), std::string::npos);
  EXPECT_EQ(GetFile(path + ".1").find("not in the file"), std::string::npos);

  // The third open moves "second run" into game.log.1 over "first run". There is no ".2", so two
  // files are the most that remain.
  Log::SetFile(path);
  Log::Info("third run");
  Log::SetFile("");
  EXPECT_NE(GetFile(path).find("third run"), std::string::npos);
  EXPECT_NE(GetFile(path + ".1").find("second run"), std::string::npos);
  EXPECT_EQ(tmp.List(), (std::vector<std::string>{"game.log", "game.log.1"})) << "the first run is gone";
}

TEST(IoLog, OutsideTextIsCutToASaneLength) {
  struct Case {
    const char* name;
    std::string text;
    size_t max;
    std::string expect;
  };
  // The suffix counts the bytes left out: 50 - 10 = 40 in the long row. In the last row the text
  // has 9 + 2 + 1 = 12 bytes, and the cut moves back from 10 to 9, which leaves out 3.
  const Case cases[] = {
      {"short", "Action\tSpace", 200, "Action\tSpace"},
      {"exactly the length", std::string(10, 'x'), 10, std::string(10, 'x')},
      {"long", std::string(50, 'x'), 10, std::string(10, 'x') + "... (40 more bytes)"},
      // "é" is two bytes; the cut falls between them and moves back before it.
      {"inside a character", "abcdefghi\xC3\xA9z", 10, "abcdefghi... (3 more bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Log::Excerpt(c.text, c.max), c.expect) << c.name;

  // Whatever a line quotes, the file and the captures get at most a few kilobytes of it.
  TempFolder tmp;
  LogCapture cap;
  Log::SetFile(tmp / "game.log");
  Log::Warning("bad line: " + std::string(50'000'000, 'B'));
  Log::SetFile("");
  ASSERT_EQ(cap.Lines().size(), 1u);
  // The extra 40 leaves room for the suffix, about 25 characters when the count has eight digits.
  // The file gets a wider margin because its line also carries the level tag and a newline.
  EXPECT_LE(cap.Lines()[0].text.size(), Log::kMaxLineLength + 40);
  EXPECT_NE(cap.Lines()[0].text.find("more bytes)"), std::string::npos);
  EXPECT_LT(GetFile(tmp / "game.log").size(), Log::kMaxLineLength + 100);
}

TEST(IoLog, UnopenableFileIsReportedAndLoggingCarriesOn) {
  TempFolder tmp;
  LogCapture cap;
  // SetFile doesn't create the missing folder. The failed open leaves no file in use, so FilePath
  // is empty.
  Log::SetFile(tmp / "no-such-folder/game.log");
  EXPECT_EQ(Log::FilePath(), "");
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no-such-folder/game.log"));
  Log::Info("still logging");
  EXPECT_TRUE(cap.Contains("still logging"));
}
