// Under a display: the craft in flight over "Basic" in the afternoon, with its booster trails, its shadow
// flattened onto the ground and a cloud with its own shadow ahead (field-ambient*.png in the test's folder).
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "core/PlaneShadow.h"
#include "core/SunPivot.h"
#include "core/TrailData.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "tests/engine/render/HiddenWindow.h"
#include "world/Cloud.h"

namespace field_test {
namespace {

void Save(engine::RenderSystem& rs, const char* file) {
  std::shared_ptr<engine::Texture2D> shot = rs.CaptureFrame();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> png = shot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end())));
}

// The chase view shows the cloud and its shadow; a view from the side (field-ambient.png) the craft's trails
// curving behind it and its own shadow, which the chase view hides under the trails.
TEST_F(FieldTest, Ambient_Picture_TrailsShadowAndACloud) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(engine::World::Get());
  engine::RenderSettings::SetAmbientLight({0.45f, 0.43f, 0.5f, 1});
  if (engine::Camera* cam = engine::Camera::main()) {
    cam->SetFarClipPlane(5000);
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.62f, 0.74f, 0.9f, 1});
  }
  StartBasic(1234);
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  engine::LogCapture quiet;
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
  FlyFrames(60 * 2);
  ASSERT_EQ(craft()->mTrails.size(), 2u) << "a trail on each booster mount";

  // A cloud just ahead and to the side, as a decision far back would have brought it within sight.
  WorldSpawnManager* m = manager();
  Cloud* cloud = m->GetCloud();
  ASSERT_NE(cloud, nullptr);
  const engine::Vector3 c = craft()->transform().position();
  cloud->transform().SetPosition({c.x + 2200, 320, c.z + 300});
  m->mActiveClouds.Enqueue(cloud);
  PlaneShadow* cloudShadow = cloud->gameObject().GetComponentInChildren<PlaneShadow>();
  ASSERT_NE(cloudShadow, nullptr);
  m->SetupShadowComponent(cloudShadow, nullptr);
  m->StartRoutine(m->BlendInCloud(cloud));
  // A bank, so the trails curve behind the craft.
  for (int i = 0; i < 40; ++i) {
    craft()->mTurnAccel = i < 25 ? 1.0f : 0.0f;
    FlyFrames(1);
  }
  PlaneShadow* craftShadow = craft()->gameObject().GetComponentInChildren<PlaneShadow>();
  ASSERT_NE(craftShadow, nullptr);
  // An afternoon sun from ahead and to the right, and the craft off the ground for a moment as after a jump,
  // so its shadow falls beside its trails.
  craftShadow->bUpdateEveryFrame = true;
  craft()->transform().Translate({0, 8, 0}, engine::Space::World);
  FlyFrames(3);
  // Seen from above and to the side, where the shadow behind the craft is not under its trails.
  // From the chase camera: the cloud ahead and its shadow on the field (field-ambient-cloud.png).
  Save(*rs, "field-ambient-cloud.png");
  const engine::Vector3 at = craft()->transform().position();
  if (engine::Camera* cam = engine::Camera::main()) {
    cam->transform().SetPosition(at + engine::Vector3{-30, 28, -34});
    cam->transform().LookAt(at + engine::Vector3{-10, 6, 0});
  }
  FlyFrames(1);
  EXPECT_TRUE(craftShadow->IsSetup());
  EXPECT_TRUE(cloudShadow->IsSetup());
  auto* trail = craft()->mTrails[0]->gameObject().GetComponent<engine::TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  EXPECT_GT(trail->positionCount(), 3);

  Save(*rs, "field-ambient.png");
  rs.reset();
}

}  // namespace
}  // namespace field_test
