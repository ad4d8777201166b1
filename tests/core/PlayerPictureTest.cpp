// [Core][Craft] Under a display: the craft in flight over a street of buildings, from its own camera, in
// each camera mode (craft-flight-default.png and craft-flight-firstperson.png in the test's folder).
#include "CraftFixture.h"
#include "engine/io/File.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "tests/engine/render/HiddenWindow.h"

namespace core_test {
namespace {

using engine::Vector3;

class PlayerPictureTest : public CraftTest {
protected:
  engine::SceneObject* Visible(engine::SceneObject* o, engine::PrimitiveType type, const char* material) {
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(type));
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::RenderAssets::LoadMaterial(material));
    return o;
  }
  engine::SceneObject* Part(engine::Transform& parent, engine::PrimitiveType type, Vector3 pos, Vector3 scale,
                            const char* material) {
    engine::SceneObject* o = engine::SceneObject::Create("Part", &parent);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    return Visible(o, type, material);
  }
  // Rows of buildings on both sides and below the craft's line, lower ones under it.
  void Street() {
    FlatGround();
    engine::SceneObject* ground = engine::SceneObject::Create("GroundView");
    ground->transform().SetPosition({100000, 0, 0});
    ground->transform().SetLocalScale({20000, 1, 400});
    Visible(ground, engine::PrimitiveType::Plane, "Materials/Library/Ground");
    const char* mats[] = {"Materials/Library/Facade", "Materials/Library/Concrete", "Materials/Library/Glass"};
    for (int i = 0; i < 120; ++i) {
      const float x = 200 + i * 45.0f;
      for (int side = -3; side <= 3; ++side) {
        const float h = side == 0 ? 1.5f : 20.0f + static_cast<float>((i * 7 + side * 13 + 100) % 60);
        const float z = static_cast<float>(side) * 40.0f;
        engine::SceneObject* b = Box({x, 0, z - 14}, {x + 30, h, z + 14});
        // Drawn as a unit cube: the size moves from the collider to the transform.
        b->transform().SetLocalScale({30, h, 28});
        b->GetComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        Visible(b, engine::PrimitiveType::Cube, mats[(i + side + 9) % 3]);
      }
    }
    engine::SceneObject* sun = engine::SceneObject::Create("Sun");
    sun->transform().SetEulerAngles({25, 250, 0});
    engine::Light* light = sun->AddComponent<engine::Light>();
    light->SetType(engine::LightType::Directional);
    light->SetIntensity(1.1f);
    engine::RenderSettings::SetAmbientLight({0.4f, 0.38f, 0.45f, 1});
    mainCamera->SetFarClipPlane(4000);
    mainCamera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    mainCamera->SetBackgroundColor({0.95f, 0.68f, 0.45f, 1});
  }
  void DressCraft(Player* p) {
    engine::Transform* model = p->transform().Find("ShipPivot/playership");
    Part(*model, engine::PrimitiveType::Cube, {0, 0, 0}, {0.3f, 0.15f, 0.8f}, "Materials/Library/Steel");
    Part(*model, engine::PrimitiveType::Cube, {0, 0, -0.1f}, {1.4f, 0.04f, 0.35f}, "Materials/Library/Gold");
    Part(*model, engine::PrimitiveType::Sphere, {0, 0, -0.45f}, {0.15f, 0.15f, 0.15f}, "Materials/Library/Glow");
  }
};

TEST_F(PlayerPictureTest, Craft_Picture_InFlightOverBuildingsInEachCameraMode) {
  mRender.reset();
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(*mWorld);
  Street();
  struct Shot {
    CameraMode mode;
    const char* file;
  } shots[] = {{CameraMode::Default, "craft-flight-default.png"},
               {CameraMode::FirstPerson, "craft-flight-firstperson.png"}};
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    game->currentCameraMode = s.mode;
    // The run's clean-up detaches the camera rig before the craft goes, as the spawn manager's will.
    if (player) {
      player->CleanupRound();
      engine::DestroyImmediate(&player->gameObject());
    }
    engine::LogCapture quiet;
    FlyingCraft(false);
    DressCraft(player);
    game->roundStats->distance = 100;
    // A weave: out to the right and back, so the picture shows the ship banked over the low middle row.
    for (int i = 0; i < 100; ++i) {
      player->OverrideSteering(i < 40 ? 0.3f : -0.3f);
      Frames(1);
    }
    ASSERT_FALSE(player->bDoingIntro);
    EXPECT_EQ(game->currentCameraMode, s.mode);
    std::shared_ptr<engine::Texture2D> shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    std::vector<uint8_t> png = shot->EncodeToPNG();
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(engine::WriteFileAtomic(s.file, std::string(png.begin(), png.end())));
  }
}

}  // namespace
}  // namespace core_test
