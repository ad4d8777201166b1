// [Core][Sun] Under a display: the same spot of a run of "Basic" early and late in the run, from the craft's
// camera (sun-early.png and sun-late.png in the test's folder). The craft holds still while the sun goes on
// turning toward the sunset; the late picture is redder and darker, and the buildings' shadows stay darker
// than the sunlit ground.
#include <gtest/gtest.h>

#include "core/SunPivot.h"
#include "engine/io/File.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "tests/world/FieldFixture.h"
#include "tests/world/WorldPictureFixture.h"
#include "tests/engine/render/HiddenWindow.h"

namespace {

bool Save(const engine::Texture2D& t, const char* file) {
  std::vector<uint8_t> png = t.EncodeToPNG();
  return !png.empty() && engine::WriteFileAtomic(file, std::string(png.begin(), png.end()));
}

// Far enough in that the first buildings stand close ahead, their shadows toward the camera.
constexpr int kEarlyFrames = 420;

class SunPictureTest : public field_test::FieldTest {
protected:
  // The collision world goes while its frame loop still stands, so that it can take its hook out of it.
  void TearDown() override {
    mPhysics.reset();
    FieldTest::TearDown();
  }
};

TEST_F(SunPictureTest, Sun_Picture_TheSameSpotEarlyAndLateInARunOfBasic) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(*mWorld);
  SunPivot* sun = game->sunPivot();
  ASSERT_NE(sun, nullptr);
  StartBasic(1234);
  engine::LogCapture quiet;
  FlyFrames(kEarlyFrames);
  const float earlyAngle = sun->SunAngle();
  std::shared_ptr<engine::Texture2D> early = rs->CaptureFrame();
  ASSERT_TRUE(early);
  EXPECT_TRUE(Save(*early, "sun-early.png"));

  // The craft holds still; a minute later the sun is low (drawn again only for the picture).
  craft()->gameObject().GetComponent<StraightFlight>()->SetEnabled(false);
  rs->Detach();
  while (sun->SunAngle() < 86 && engine::Time::time() < 200) mWorld->Step();
  rs->Attach(*mWorld);
  FlyFrames(2);
  std::shared_ptr<engine::Texture2D> late = rs->CaptureFrame();
  ASSERT_TRUE(late);
  EXPECT_TRUE(Save(*late, "sun-late.png"));
  EXPECT_GE(sun->SunAngle(), 86);
  EXPECT_LT(earlyAngle, 80);

  const field_test::PictureLook a = field_test::MeasurePicture(*early), b = field_test::MeasurePicture(*late);
  std::cout << "early: angle " << earlyAngle << " luma " << a.luma << " redness " << a.redness << "\n"
            << "late: angle " << sun->SunAngle() << " luma " << b.luma << " redness " << b.redness << "\n";
  EXPECT_LT(b.luma, a.luma * 0.85) << "the late picture is darker";
  EXPECT_GT(b.redness, a.redness * 1.15) << "and redder";
}

}  // namespace
