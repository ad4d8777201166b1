// Under a display: the craft flying the built-in field, from its own camera (field-basic.png in the test's
// folder).
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "tests/engine/render/HiddenWindow.h"

namespace field_test {
namespace {

TEST_F(FieldTest, Basic_Picture_TheCraftAmongTheFirstRegionsBuildings) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(*mWorld);
  engine::SceneObject* sun = engine::SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({25, 250, 0});
  engine::Light* light = sun->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Directional);
  light->SetIntensity(1.1f);
  engine::RenderSettings::SetAmbientLight({0.4f, 0.38f, 0.45f, 1});
  if (engine::Camera* cam = engine::Camera::main()) {
    cam->SetFarClipPlane(4000);
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.95f, 0.68f, 0.45f, 1});
  }
  StartBasic(1234);
  // The craft flies itself, through the buildings (it cannot die yet), so the picture shows the field.
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  engine::LogCapture quiet;
  // Near the end of the lead-in: the first patterned column lies just ahead.
  PlaceCraft(960 * 2 + 400, 0);
  FlyFrames(60 * 2);
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
  FlyFrames(60);
  EXPECT_GT(craft()->transform().position().x, 960 * 3) << "into the first patterned columns";
  std::shared_ptr<engine::Texture2D> shot = rs->CaptureFrame();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> png = shot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(engine::WriteFileAtomic("field-basic.png", std::string(png.begin(), png.end())));
  rs.reset();
}

}  // namespace
}  // namespace field_test
