// [World][Content] Under a display: the built-in worlds as a player sees them, each under its own sky, flown
// by the scripted pilot from the run's start (basic-region1.png and basic-sunset.png, then void.png,
// skycity.png, fish.png, trees.png, sunriseportal.png and credits.png in the test's folder). The worlds'
// content changes as they are authored, so what is checked holds for any content: the picture shows
// something, its top is the world's own sky, the sun shows through the world's fog, and "Basic" at sunset is redder and darker than in its first
// region.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>

#include "WorldPictureFixture.h"

namespace field_test {
namespace {

// The first patterned columns stand from here on; the lead-in before them is open.
constexpr float kFirstRegionX = 960 * 3 + 480;

class BuiltInWorldPictures : public WorldPictureTest {
protected:
  // The window's frame saved as file and checked as every picture of a world is: it shows something, its
  // top is the world's sky, and the sun shows through the fog.
  PictureLook CheckedPicture(const std::string& file, const std::string& what) {
    std::shared_ptr<engine::Texture2D> shot = Picture(file);
    EXPECT_TRUE(shot) << what;
    if (!shot) return {};
    const PictureLook l = MeasurePicture(*shot);
    std::cout << "[ picture  ] " << what << ": sun " << SunAngle() << ", luma " << l.luma << ", redness "
              << l.redness << ", spread " << l.lumaSpread << "\n";
    ExpectNotBlank(l, what);
    ExpectTheWorldsSkyAtTheTop(*shot, what);
    ExpectTheSunShows(*shot, what);
    return l;
  }
};

TEST_F(BuiltInWorldPictures, Basic_Picture_TheFirstRegionAndTheSunset) {
  if (!OpenWindow()) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  EnterWorld("Basic");
  ASSERT_TRUE(FlyUntil([&] { return CraftX() > kFirstRegionX; }, 60 * 30)) << "into the first region";
  EXPECT_EQ(manager()->currentStage, 0) << "still the first region";
  const PictureLook a = CheckedPicture("basic-region1.png", "Basic, first region");

  // On until the sun is about to set: the run ends when it has.
  const float setsAt = game->mMaxSunAngle;
  ASSERT_TRUE(FlyUntil([&] { return SunAngle() >= setsAt - 1; }, 60 * 300))
      << "the pilot flew to the sunset (crashed at " << CraftX() << ")";
  ASSERT_FALSE(craft()->Dead());
  const PictureLook b = CheckedPicture("basic-sunset.png", "Basic, sunset");
  EXPECT_LT(b.luma, a.luma * 0.9) << "the sunset is darker than the first region";
  EXPECT_GT(b.redness, a.redness * 1.05) << "and redder";
}

class BuiltInWorldPicture : public BuiltInWorldPictures, public ::testing::WithParamInterface<const char*> {};

// Each portal world and the credits, in their first region.
TEST_P(BuiltInWorldPicture, TheFirstRegionUnderTheWorldsOwnSky) {
  if (!OpenWindow()) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  const std::string name = GetParam();
  EnterWorld(name);
  ASSERT_TRUE(FlyUntil([&] { return CraftX() > kFirstRegionX; }, 60 * 30))
      << name << ": into the first region (crashed at " << CraftX() << ")";
  std::string file;
  for (char c : name) file.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  CheckedPicture(file + ".png", name);
}

// The sky check itself: the same frame with the camera clearing to a colour of its own (as a picture that
// forces its own background draws it) is not taken for the world's sky.
TEST_F(WorldPictureTest, TheSkyCheckTellsAForcedBackgroundFromTheWorldsSky) {
  if (!OpenWindow()) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  EnterWorld("Void");
  ASSERT_TRUE(FlyUntil([&] { return CraftX() > kFirstRegionX; }, 60 * 30));
  std::shared_ptr<engine::Texture2D> own = Picture("void-check.png");
  ASSERT_TRUE(own);
  EXPECT_GT(TopRowInTheWorldsSky(*own), 0.5f);
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0.95f, 0.68f, 0.45f, 1});
  std::shared_ptr<engine::Texture2D> forced = Picture("void-forced-background.png");
  ASSERT_TRUE(forced);
  EXPECT_LT(TopRowInTheWorldsSky(*forced), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, BuiltInWorldPicture,
                         ::testing::Values("Void", "skycity", "fish", "trees", "SunrisePortal", "Credits"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace field_test
