// Under a display: the craft flying the built-in field, from its own camera (field-basic.png in the test's
// folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FieldFixture.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/scene/World.h"
#include "progression/PlayerStats.h"
#include "tests/engine/render/HiddenWindow.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "world/Powerup.h"

namespace field_test {
namespace {

// A hidden 1280 x 720 window on the field's world, lit low as the day ends; none without a display.
std::unique_ptr<engine::RenderSystem> DuskWindow() {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) return rs;
  rs->Attach(engine::World::Get());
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
  return rs;
}

void SavePicture(engine::RenderSystem& rs, const char* file) {
  std::shared_ptr<engine::Texture2D> shot = rs.CaptureFrame();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> png = shot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end())));
}

TEST_F(FieldTest, Basic_Picture_TheCraftAmongTheFirstRegionsBuildings) {
  std::unique_ptr<engine::RenderSystem> rs = DuskWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  StartBasic(1234);
  // The craft flies itself, through the buildings (and cannot die here), so the picture shows the field.
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  craft()->bNoDeath = true;
  engine::LogCapture quiet;
  // Near the end of the lead-in: the first patterned column lies just ahead.
  PlaceCraft(960 * 2 + 400, 0);
  FlyFrames(60 * 2);
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
  FlyFrames(60);
  EXPECT_GT(craft()->transform().position().x, 960 * 3) << "into the first patterned columns";
  SavePicture(*rs, "field-basic.png");
  rs.reset();
}

// A crash into the field, seen from the death camera as it swings around the hidden wreck (field-crash.png in
// the test's folder).
TEST_F(FieldTest, Basic_Picture_TheDeathCameraAfterACrash) {
  std::unique_ptr<engine::RenderSystem> rs = DuskWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  StartBasic(1234);
  engine::LogCapture quiet;
  ASSERT_TRUE(CrashIntoTheField());
  FlyFrames(60 * 2);
  EXPECT_EQ(game->CurrentState(), GS_GameOver);
  SavePicture(*rs, "field-crash.png");
  rs.reset();
}

// The crash as it happens: three quarters of a second on, as the white flash of the crash fades, the fireball
// over the wreck and its debris flying (field-crash-explosion.png in the test's folder).
TEST_F(FieldTest, Basic_Picture_TheExplosionAtTheMomentOfTheCrash) {
  std::unique_ptr<engine::RenderSystem> rs = DuskWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  StartBasic(1234);
  engine::LogCapture quiet;
  ASSERT_TRUE(CrashIntoTheField());
  FlyFrames(45);
  ASSERT_TRUE(craft()->spawnedDeathFX.Get()) << "the explosion is up";
  SavePicture(*rs, "field-crash-explosion.png");
  rs.reset();
}

// The HUD over a run of "Basic": the menus' scene and the HUD's screen as the game mounts them, the craft
// writing the score and counters (field-hud.png in the test's folder).
TEST_F(FieldTest, Basic_Picture_TheHudDuringARun) {
  std::unique_ptr<engine::RenderSystem> rs = DuskWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  VantorScreen_GameHud* hud = MountGameHud();
  ASSERT_NE(hud, nullptr);
  // Everything unlocked and two abilities assigned, as a player far along has them.
  PlayerStats* logic = game->mStatsLogic.Get();
  game->mStats->mUnlockedItems.assign(game->mStats->mUnlockedItems.size(), true);
  for (size_t i = 0; i < logic->mAbilityDefs.size() && i < 2; ++i) game->mStats->mAssignedAbilities[i] = static_cast<int32_t>(i);
  StartBasic(1234);
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  engine::LogCapture quiet;
  PlaceCraft(960 * 2 + 400, 0);
  FlyFrames(60 * 2);
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
  // Tris and a jump, as a run collects them: the pips and the counters follow.
  for (int i = 0; i < 3; ++i) craft()->NotifyTouchedPowerup(Powerup::PT_Coin);
  craft()->NotifyTouchedPowerup(Powerup::PT_Jump);
  FlyFrames(30);
  EXPECT_TRUE(hud->gameObject().activeInHierarchy()) << "the HUD is up once the run is under way";
  EXPECT_NE(hud->scoreLabel->text(), "0");
  EXPECT_EQ(hud->pickupSlots[0].counterLabel->text().substr(0, 2), "1/");
  SavePicture(*rs, "field-hud.png");
  rs.reset();
}

// A tri line down the start lane, seen from the craft as it closes in (field-tris.png in the test's folder).
TEST_F(FieldTest, Basic_Picture_TrisDownTheStartLane) {
  std::unique_ptr<engine::RenderSystem> rs = DuskWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  StartBasic(1234);
  engine::LogCapture quiet;
  // Straight down the lane until a tri line lies just ahead.
  float nearest = 0;
  int ahead = 0;
  for (int frame = 0; frame < 60 * 30 && ahead < 4; frame += 10) {
    FlyFrames(10);
    const float x = craft()->transform().position().x;
    nearest = 1e9f;
    ahead = 0;
    for (Powerup* p : mWorld->FindObjectsOfType<Powerup>())
      if (p->gameObject().activeInHierarchy() && p->mType == Powerup::PT_Coin) {
        const engine::Vector3 at = p->transform().position();
        if (at.x > x + 200 && at.x < x + 600 && std::abs(at.z) < 20) {
          nearest = std::min(nearest, at.x);
          ++ahead;
        }
      }
  }
  ASSERT_GT(ahead, 3) << "tris lie ahead in the start lane";
  // The craft flies itself from just short of the line, so its camera frames the tris.
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  PlaceCraft(nearest - 160, 0);
  FlyFrames(10);
  SavePicture(*rs, "field-tris.png");
  rs.reset();
}

}  // namespace
}  // namespace field_test
