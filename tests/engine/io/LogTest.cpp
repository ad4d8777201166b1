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
  LogCapture cap(/*echo=*/true);
  ::testing::internal::CaptureStderr();
  Log::Info("quiet detail");
  Log::Warning("loud news");
  std::string err = ::testing::internal::GetCapturedStderr();
  Log::SetStderrLevel(LogLevel::Info);
  Log::SetFile("");

  EXPECT_EQ(err.find("quiet detail"), std::string::npos);
  EXPECT_NE(err.find("loud news"), std::string::npos);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "quiet detail"));
  EXPECT_NE(GetFile(tmp / "game.log").find("[info] quiet detail"), std::string::npos);
}

TEST(IoLog, FileGetsEveryLineAndIsAppendedToAcrossOpens) {
  TempFolder tmp;
  const std::string path = tmp / "game.log";
  LogCapture cap;  // keep the lines off the test output; the file must get them regardless

  Log::SetFile(path);
  EXPECT_EQ(Log::FilePath(), path);
  Log::Info("first run");
  Log::SetFile("");
  EXPECT_EQ(Log::FilePath(), "");
  Log::Info("not in the file");

  Log::SetFile(path);
  Log::Error("second run");
  Log::SetFile("");

  const std::string text = GetFile(path);
  EXPECT_NE(text.find("[info] first run\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[error] second run\n"), std::string::npos) << text;
  EXPECT_LT(text.find("first run"), text.find("second run"));
  EXPECT_EQ(text.find("not in the file"), std::string::npos);
}

TEST(IoLog, UnopenableFileIsReportedAndLoggingCarriesOn) {
  TempFolder tmp;
  LogCapture cap;
  Log::SetFile(tmp / "no-such-folder/game.log");
  EXPECT_EQ(Log::FilePath(), "");
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no-such-folder/game.log"));
  Log::Info("still logging");
  EXPECT_TRUE(cap.Contains("still logging"));
}
