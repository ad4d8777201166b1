// The field report: a fixed world at a fixed seed against its golden file, and what makes a field the same
// or another.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../engine/io/TempFolder.h"
#include "diagnostics/FieldReport.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "tests/core/GameFixture.h"

namespace {

// Runs the report on one small world and compares its text with a stored golden file or with the
// text of other runs. Report() resets the game's process state, builds a world with physics, runs
// the report and resets again, so no run starts with what an earlier one left behind. That is what
// makes two texts comparable byte for byte.
const std::string kDataDir = std::string(SUNWARD_DATA_DIR) + "/../tests/world/data/";
const std::string kWorld = kDataDir + "FieldTestWorld.xml";

class FieldReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Data path and preferences both point into the temporary folder, so a run neither reads nor
    // changes those of the machine's user.
    engine::Application::SetPersistentDataPath(mTmp.path());
    engine::Prefs::Open(mTmp / "prefs.json");
  }
  void TearDown() override {
    // This happens before mTmp is destroyed, while the folder still exists.
    engine::Prefs::Open("");
    engine::Application::SetPersistentDataPath("");
  }
  // One report in a program of its own; the lines after the tuning line unless asked for all.
  std::string Report(int32_t seed, int32_t regions, int32_t fps = 60, bool withTuning = false) {
    core_test::ResetGameProcess();
    std::ostringstream out;
    {
      engine::LogCapture quiet;
      engine::World world;
      // Declared after the world it points to, so it is destroyed first; both are gone at the end
      // of the block, before the second reset.
      engine::PhysicsWorld physics(&world);
      FieldReport::Options o;
      o.world = kWorld;
      o.seed = seed;
      o.regions = regions;
      o.framesPerSecond = fps;
      EXPECT_TRUE(FieldReport::Run(world, o, out));
    }
    core_test::ResetGameProcess();
    std::string text = out.str();
    if (withTuning) return text;
    // With no newline in the text, find gives npos, npos + 1 wraps to 0 and the whole text is
    // returned.
    return text.substr(text.find('\n') + 1);
  }
  engine::testing::TempFolder mTmp;
};

TEST_F(FieldReportTest, FixedWorldAndSeed_MatchesTheGoldenFile) {
  std::string report = Report(1234, 3, 60, true);
  // The golden file names the world by its file name; the test passes the full path.
  const size_t at = report.find(kWorld);
  // At npos the replace below would throw instead of failing with a message.
  ASSERT_NE(at, std::string::npos);
  report.replace(at, kWorld.size(), "FieldTestWorld.xml");
  const std::optional<std::string> golden = engine::ReadFile(kDataDir + "FieldTestWorld_1234.jsonl");
  ASSERT_TRUE(golden);
  EXPECT_EQ(report, *golden)
      << "if the field changed on purpose, regenerate: build/tools/field_report/field_report --world "
         "tests/world/data/FieldTestWorld.xml --seed 1234 --regions 3 > tests/world/data/FieldTestWorld_1234.jsonl "
         "(and name the world FieldTestWorld.xml in its first line)";
}

TEST_F(FieldReportTest, SameSeed_SameFieldTwiceAndAtHalfTheFrameRate_AnotherDayAnother) {
  const std::string first = Report(777, 2);
  EXPECT_EQ(Report(777, 2), first) << "a second run of the same day";
  // 30 frames a second against the default 60; Report() has cut the tuning line from both texts.
  EXPECT_EQ(Report(777, 2, 30), first) << "the field never depends on the frame rate";
  EXPECT_NE(Report(778, 2), first) << "another day, another field";
}

TEST_F(FieldReportTest, UnreadableWorld_FailsWithALogLine) {
  core_test::ResetGameProcess();
  engine::LogCapture log;
  engine::World world;
  engine::PhysicsWorld physics(&world);
  FieldReport::Options o;
  o.world = kDataDir + "NoSuchWorld.xml";
  std::ostringstream out;
  EXPECT_FALSE(FieldReport::Run(world, o, out));
  EXPECT_TRUE(out.str().empty());
  EXPECT_TRUE(log.Contains("Couldn't read the world file"));
  core_test::ResetGameProcess();
}

}  // namespace
