// The game's own effect templates at work in a run of "Basic": the explosion and embers of a crash, the sparks
// of a glance, the magnet's pull and the portals of the shield and the region warp.
#include <gtest/gtest.h>

#include <string>

#include "FieldFixture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace field_test {
namespace {

// The live copies of a template: active objects whose name starts with the template's.
int LiveCopies(const std::string& name) {
  int n = 0;
  for (engine::ParticleSystem* ps : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>()) {
    engine::SceneObject& o = ps->gameObject();
    if (!o.transform().parent() && o.name().rfind(name, 0) == 0) ++n;
  }
  return n;
}

engine::SceneObject* LiveCopy(const std::string& name) {
  for (engine::ParticleSystem* ps : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>()) {
    engine::SceneObject& o = ps->gameObject();
    if (!o.transform().parent() && o.name().rfind(name, 0) == 0) return &o;
  }
  return nullptr;
}

int LiveParticles(engine::SceneObject& o) {
  std::vector<engine::ParticleSystem*> all;
  o.GetComponentsInChildren(all, true);
  int n = 0;
  for (engine::ParticleSystem* ps : all) n += ps->particleCount();
  return n;
}

using CraftEffectsTest = FieldTest;

TEST_F(CraftEffectsTest, Crash_ExplosionAndEmbersAtTheWreck_TheExplosionEndsIn10sTheEmbersAtCleanUp) {
  StartBasic(1234);
  engine::LogCapture quiet;
  ASSERT_TRUE(CrashIntoTheField());
  FlyFrames(2);
  engine::SceneObject* explosion = craft()->spawnedDeathFX.Get();
  ASSERT_NE(explosion, nullptr) << "the scene gives the craft an explosion";
  EXPECT_EQ(explosion, LiveCopy("CrashExplosion"));
  engine::SceneObject* embers = LiveCopy("CrashEmbers");
  ASSERT_NE(embers, nullptr) << "the scene gives the craft embers";
  const engine::Vector3 wreck = craft()->transform().position();
  EXPECT_LT((explosion->transform().position() - wreck).magnitude(), 0.01f);
  EXPECT_LT((embers->transform().position() - wreck).magnitude(), 0.01f);
  EXPECT_GT(LiveParticles(*explosion), 50) << "the fireball, flash and debris burst at once";

  // The explosion burns out well before its copy goes; the embers smoulder on.
  FlyFrames(60 * 8);
  ASSERT_TRUE(craft()->spawnedDeathFX.Get());
  EXPECT_EQ(LiveParticles(*explosion), 0);
  EXPECT_GT(LiveParticles(*embers), 0);
  FlyFrames(60 * 2 + 30);
  EXPECT_EQ(craft()->spawnedDeathFX.Get(), nullptr) << "destroyed 10 s after the crash";
  EXPECT_EQ(LiveCopies("CrashExplosion"), 0);
  EXPECT_EQ(LiveCopies("CrashEmbers"), 1);

  // The next run cleans the embers up: crash after crash leaves one wreck's embers at most.
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(FieldFlight::StartRun(*game, basic, 1234, true));
    FlyFrames(1);
    EXPECT_EQ(LiveCopies("CrashEmbers"), 0) << "run " << run;
    ASSERT_TRUE(CrashIntoTheField());
    FlyFrames(2);
    EXPECT_EQ(LiveCopies("CrashEmbers"), 1) << "run " << run;
    EXPECT_EQ(LiveCopies("CrashExplosion"), 1) << "run " << run;
  }
}

TEST_F(CraftEffectsTest, Glance_SparksAtTheContactRideWithTheCraftAndGoIn4s) {
  StartBasic(1234);
  engine::LogCapture quiet;
  craft()->bNoDeath = true;
  SteerIntoTheField();
  engine::SceneObject* sparks = nullptr;
  for (int i = 0; i < 60 * 30 && !sparks; ++i) {
    FlyFrames(1);
    for (engine::ParticleSystem* ps : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>())
      if (ps->gameObject().name().rfind("GlanceSparks", 0) == 0) sparks = &ps->gameObject();
  }
  ASSERT_NE(sparks, nullptr) << "a glance off the field's buildings throws sparks";
  FlyFrames(1);
  EXPECT_EQ(sparks->transform().parent(), &craft()->transform());
  EXPECT_GT(LiveParticles(*sparks), 0);
  const engine::Ref<engine::SceneObject> ref(sparks);
  craft()->OverrideSteering(0);
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
  FlyFrames(60 * 4 + 5);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(CraftEffectsTest, Magnet_ThePullShowsAtTheShipRidingWithItForThreeQuartersOfASecond) {
  StartBasic(1234);
  engine::LogCapture quiet;
  Hold();
  craft()->TriggerMagnetEffect();
  FlyFrames(1);
  engine::SceneObject* pull = nullptr;
  for (engine::ParticleSystem* ps : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>())
    if (ps->gameObject().name().rfind("MagnetPull", 0) == 0) pull = &ps->gameObject();
  ASSERT_NE(pull, nullptr) << "the copy shows though the craft does not switch it on";
  EXPECT_EQ(pull->transform().parent(), &craft()->transform());
  EXPECT_GT(LiveParticles(*pull), 0);
  const engine::Ref<engine::SceneObject> ref(pull);
  FlyFrames(50);
  EXPECT_EQ(ref.Get(), nullptr);
}

// The shield's portals where the craft vanishes and comes back, the warp's where it comes out: each a burst
// that is over before its copy goes 5 s later.
TEST_F(CraftEffectsTest, Sequences_TheShieldAndTheWarpLeavePortalsThatBurnOutAndGo) {
  struct Case {
    const char* name;
    void (Player::*start)();
  };
  for (const Case& c : {Case{"ShieldPortal", &Player::DoShieldSequence}, Case{"WarpPortal", &Player::DoWarpSequence}}) {
    SCOPED_TRACE(c.name);
    StartBasic(1234);
    engine::LogCapture quiet;
    Hold();
    PlaceCraft(960 * 2 + 400, 0);
    craft()->SetNumShieldPowerups(1);
    (craft()->*c.start)();
    // The shield leaves its first portal at once, the warp its own once the camera has pulled back.
    engine::SceneObject* portal = nullptr;
    for (int i = 0; i < 60 * 6 && !portal; ++i) {
      FlyFrames(1);
      portal = LiveCopy(c.name);
    }
    ASSERT_NE(portal, nullptr);
    FlyFrames(1);
    EXPECT_GT(LiveParticles(*portal), 0);
    const engine::Ref<engine::SceneObject> ref(portal);
    FlyFrames(60 * 3);
    if (engine::SceneObject* p = ref.Get()) {
      EXPECT_EQ(LiveParticles(*p), 0);
    }
    FlyFrames(60 * 2 + 10);
    EXPECT_EQ(ref.Get(), nullptr);
  }
}

}  // namespace
}  // namespace field_test
