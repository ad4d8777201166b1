// The craft's trails and flight effects: trails built from the chosen template, their tint and twist, the
// mesh bend, the wing-tip effects, the ground blur and speed lines, and the horizon and ground under the
// camera.
#include <gtest/gtest.h>

#include "CraftFixture.h"
#include "core/PlaneShadow.h"
#include "core/TrailData.h"
#include "core/TrailTwist.h"
#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "world/WorldDefinition.h"

namespace core_test {
namespace {

using engine::Color;
using engine::Vector3;

class PlayerTrailsTest : public CraftTest {
protected:
  // A trail template: its twisting streak and booster object, with the tints of each state.
  engine::SceneObject* TrailTemplate(const std::string& name, Color normal, Color boosted) {
    engine::SceneObject* t = engine::SceneObject::Create(name);
    auto* data = t->AddComponent<TrailData>();
    engine::SceneObject* streak = engine::SceneObject::Create("Streak", &t->transform());
    streak->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Cube));
    auto* r = streak->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(engine::Material::Create("Additive"));
    engine::SceneObject* booster = engine::SceneObject::Create("Booster", &t->transform());
    booster->SetActive(false);
    data->mTwist = r;
    data->mBoosterObject = booster;
    data->mNormalTrailColor = normal;
    data->mBoostedTrailColor = boosted;
    data->mNormalGlowColor = normal * 0.5f;
    data->mBoostedGlowColor = boosted * 0.5f;
    t->SetActive(false);
    mWorld->MarkTemplate(t);
    return t;
  }
  // Two mounts under a booster root on the ship's pivot, and a glow mesh with a material.
  void Boosters(Player* p) {
    engine::SceneObject* root = engine::SceneObject::Create("Boosters", p->mShipPivot.Get());
    engine::SceneObject* left = engine::SceneObject::Create("MountL", &root->transform());
    left->transform().SetLocalPosition({-0.35f, 0, -1});
    engine::SceneObject::Create("MountR", &root->transform())->transform().SetLocalPosition({0.35f, 0, -1});
    p->mBoosterRoot = root;
    p->mGlowMesh->SetSharedMaterial(engine::Material::Create("Additive"));
    engine::SceneObject* jet = engine::SceneObject::Create("Jet", &left->transform());
    p->mBoosterJets = {jet->AddComponent<engine::MeshRenderer>()};
  }
  size_t TrailObjects() const {
    size_t n = 0;
    for (engine::Transform* mount : player->mBoosterRoot->transform().children())
      for (engine::Transform* child : mount->children()) n += child->gameObject().GetComponent<TrailData>() ? 1 : 0;
    return n;
  }
};

TEST_F(PlayerTrailsTest, SetupTrails_OneTrailPerMountTintedAndRebuiltWithoutOrphans) {
  const Color blue{0.2f, 0.4f, 1, 0.5f}, white{1, 1, 1, 1};
  game->mTrailPrefabs = {TrailTemplate("Vapour", blue, white), TrailTemplate("Ember", {1, 0.5f, 0, 0.5f}, white)};
  FlyingCraft();
  Boosters(player);
  player->SetupTrails(0);
  ASSERT_EQ(player->mTrails.size(), 2u);
  EXPECT_EQ(TrailObjects(), 2u);
  TrailData* first = player->mTrails[0].Get();
  EXPECT_EQ(first->transform().parent()->gameObject().name(), "MountL");
  ASSERT_TRUE(first->mTwistMaterial);
  EXPECT_EQ(first->mTwistMaterial->GetColor("_TintColor"), blue);
  EXPECT_FALSE(first->mBoosterObject->activeSelf());
  // Centred on the ship: the mount sits 0.35 to the side and 1 behind, so the centre is at z = +1 locally.
  EXPECT_NEAR(first->mTwistMaterial->GetVector("_OriginOffset").z, 1, 1e-4f);
  EXPECT_EQ(player->shipGlowMaterial->GetColor("_TintColor"), blue * 0.5f);
  EXPECT_EQ(player->mBoosterJets[0]->sharedMaterial(), player->shipGlowMaterial);

  // The power meter tints them every frame: boosted while a boost runs.
  player->mPowerupBoostTimeLeft = 2;
  player->UpdatePowerMeter(0.016f);
  EXPECT_EQ(first->mTwistMaterial->GetColor("_TintColor"), white);
  EXPECT_TRUE(first->mBoosterObject->activeSelf());
  EXPECT_EQ(player->shipGlowMaterial->GetColor("_TintColor"), white * 0.5f);

  // A second set-up (another trail chosen in the store) leaves only the new trails.
  player->SetupTrails(1);
  ASSERT_EQ(player->mTrails.size(), 2u);
  EXPECT_EQ(TrailObjects(), 2u);
  EXPECT_EQ(player->mTrails[0]->gameObject().name(), "Ember");
}

TEST_F(PlayerTrailsTest, SetupTrails_MissingOrOutOfRangeTemplatesAreSkippedWithALogLine) {
  FlyingCraft();
  Boosters(player);
  game->mTrailPrefabs = {nullptr};
  {
    engine::LogCapture log;
    player->SetupTrails(0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not installed"));
  }
  EXPECT_TRUE(player->mTrails.empty());
  game->mTrailPrefabs = {TrailTemplate("Vapour", {1, 1, 1, 1}, {1, 1, 1, 1})};
  engine::LogCapture log;
  player->SetupTrails(7);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "using trail 0"));
  EXPECT_EQ(player->mTrails.size(), 2u);
}

TEST_F(PlayerTrailsTest, Twist_SmoothsTheRollRateAndSetsTheShaderAmount) {
  game->mTrailPrefabs = {TrailTemplate("Vapour", {1, 1, 1, 1}, {1, 1, 1, 1})};
  FlyingCraft();
  Boosters(player);
  player->SetupTrails(0);
  auto* twister = player->gameObject().AddComponent<TrailTwist>();
  player->FindTrailTwister();
  player->currentTwistValue = 0;
  player->doingBarrelRoll = false;
  // 1000 degrees a second: clamped to -150, approached by halves.
  for (float expected : {-75.0f, -112.5f, -131.25f, -140.625f}) {
    player->UpdateTrailTwist(1000);
    EXPECT_FLOAT_EQ(player->currentTwistValue, expected);
  }
  EXPECT_FLOAT_EQ(twister->twistValue, -140.625f);
  EXPECT_NEAR(player->mTrails[0]->mTwistMaterial->GetFloat("_Amount"), -140.625f * -0.017453292f, 1e-6f);
  // A barrel roll twists less per degree; with no roll the twist halves toward 0.
  player->currentTwistValue = 0;
  player->doingBarrelRoll = true;
  player->UpdateTrailTwist(200);
  EXPECT_FLOAT_EQ(player->currentTwistValue, 0.5f * 200 * -0.15f);
  player->doingBarrelRoll = false;
  player->UpdateTrailTwist(0);
  EXPECT_FLOAT_EQ(player->currentTwistValue, 0.25f * 200 * -0.15f);
}

// A 10-unit box along x under a root at the origin: the bend turns each vertex about the root's z axis by an
// angle proportional to its x.
TEST_F(PlayerTrailsTest, MeshBend_TurnsByHalfTheTwistAtTheEdgesAndNeverAccumulates) {
  engine::SceneObject* root = engine::SceneObject::Create("Root");
  engine::SceneObject* bar = engine::SceneObject::Create("Bar", &root->transform());
  bar->transform().SetLocalScale({10, 1, 1});
  bar->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Cube));
  engine::SceneObject* holder = engine::SceneObject::Create("Twister");
  holder->SetActive(false);
  auto* twist = holder->AddComponent<TrailTwist>();
  twist->twistObjects = {bar, engine::SceneObject::Create("NoMesh")};
  twist->rootTransform = &root->transform();
  holder->SetActive(true);
  engine::Mesh* mesh = bar->GetComponent<engine::MeshFilter>()->sharedMesh().get();
  ASSERT_NE(mesh, engine::Primitives::Get(engine::PrimitiveType::Cube).get()) << "its own copy is bent";
  const std::vector<Vector3> orig = mesh->vertices();

  engine::LogCapture log;
  twist->twistValue = 60;
  Frames(1);
  EXPECT_TRUE(log.Contains("Couldn't find origVertPos for TrailTwist.origVertPos 1"));
  const std::vector<Vector3> once = mesh->vertices();
  for (size_t k = 0; k < orig.size(); ++k) {
    // Object-local x of +-0.5 is the +-e edge: +-30 degrees about the root's z.
    const Vector3 world{orig[k].x * 10, orig[k].y, orig[k].z};
    const float a = (orig[k].x > 0 ? 30.0f : -30.0f) * engine::Mathf::Deg2Rad;
    const Vector3 expected{world.x * std::cos(a) - world.y * std::sin(a), world.x * std::sin(a) + world.y * std::cos(a),
                           world.z};
    EXPECT_NEAR(once[k].x * 10, expected.x, 1e-3f);
    EXPECT_NEAR(once[k].y, expected.y, 1e-3f);
  }
  // The same twist again changes nothing; another one starts from the loaded vertices, not from the bent.
  const uint32_t version = mesh->version();
  Frames(1);
  EXPECT_EQ(mesh->version(), version) << "no rebend while the twist stands";
  twist->SetTwist(60);
  EXPECT_EQ(mesh->vertices(), once);
  twist->twistValue = 0;
  Frames(1);
  for (size_t k = 0; k < orig.size(); ++k) {
    EXPECT_NEAR(mesh->vertices()[k].x, orig[k].x, 1e-5f);
    EXPECT_NEAR(mesh->vertices()[k].y, orig[k].y, 1e-5f);
  }
}

TEST_F(PlayerTrailsTest, WingTips_SwitchOnlyOnAChangeAndUseTheWaterPairOverWater) {
  FlyingCraft();
  auto fx = [&](const char* name) {
    engine::SceneObject* o = engine::SceneObject::Create(name, &player->transform());
    o->SetActive(false);
    return engine::Ref<engine::SceneObject>(o);
  };
  player->wingTipFX_Default = {fx("TipR"), fx("TipL")};
  player->wingTipFX_Water = {fx("SprayR"), fx("SprayL")};
  player->wingTipStates[0] = player->wingTipStates[1] = false;
  game->worldDef->groundIsWater = false;
  player->InitWingtipFX();
  EXPECT_EQ(player->wingTipFX[0], player->wingTipFX_Default[0]);
  // A state set by hand is what the effect is taken to show: asking for it again switches nothing.
  struct Step {
    bool fx0, fx1;
    bool shown0, shown1;
  };
  const Step steps[] = {{true, false, true, false}, {true, false, true, false}, {false, true, false, true},
                        {false, false, false, false}};
  for (const Step& s : steps) {
    player->UpdateWingtipFX(s.fx0, s.fx1);
    EXPECT_EQ(player->wingTipFX[0]->activeSelf(), s.shown0);
    EXPECT_EQ(player->wingTipFX[1]->activeSelf(), s.shown1);
  }
  player->wingTipFX[0]->SetActive(true);
  player->UpdateWingtipFX(false, false);
  EXPECT_TRUE(player->wingTipFX[0]->activeSelf()) << "switched only on a change of state";

  game->worldDef->groundIsWater = true;
  player->InitWingtipFX();
  EXPECT_EQ(player->wingTipFX[1], player->wingTipFX_Water[1]);
}

TEST_F(PlayerTrailsTest, GroundBlur_FadesWithSpeedScrollsAndFollowsTheCraft) {
  FlatGround();
  engine::SceneObject* blurTemplate = engine::SceneObject::Create("GroundBlur");
  blurTemplate->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Plane));
  blurTemplate->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Additive"));
  blurTemplate->SetActive(false);
  mWorld->MarkTemplate(blurTemplate);
  engine::SceneObject* lines = engine::SceneObject::Create("SpeedLines");
  lines->AddComponent<engine::MeshRenderer>();
  FlyingCraft();
  player->mGroundBlurPrefab = blurTemplate;
  player->InitGroundBlur();
  ASSERT_TRUE(player->mGroundBlurObj);
  ASSERT_TRUE(player->groundBlurMat);
  EXPECT_EQ(player->airBlurObj.Get(), lines);
  EXPECT_EQ(lines->GetComponent<engine::MeshRenderer>()->sharedMaterial(), player->groundBlurMat);
  EXPECT_FALSE(lines->GetComponent<engine::MeshRenderer>()->enabled()) << "drawn only in VR";

  const float top = player->CurrentStageSpeed() * player->mPowerupBoostMaxSpeedScale;
  ASSERT_GT(top, 0);
  player->mDesiredVelocity = {top * 0.5f, 3, 0};
  const float before = player->groundBlurMat->GetTextureOffset("_MainTex").y;
  player->UpdateGroundBlur();
  EXPECT_NEAR(player->groundBlurMat->GetColor("_TintColor").a, 0.25f, 1e-5f);
  EXPECT_LT(player->groundBlurMat->GetTextureOffset("_MainTex").y, before);
  const Vector3 at = player->mGroundBlurObj->transform().position();
  EXPECT_NEAR(at.y, 0.1f, 1e-4f);
  EXPECT_NEAR(at.x, player->transform().position().x, 1e-3f);
  EXPECT_NEAR(player->mGroundBlurObj->transform().forward().x, 1, 1e-4f);

  // At a standstill it is all but clear and stays where it was, heading as it was.
  player->mDesiredVelocity = {0.5f, 0, 0};
  player->transform().SetPosition(player->transform().position() + Vector3{100, 0, 0});
  player->UpdateGroundBlur();
  EXPECT_LT(player->groundBlurMat->GetColor("_TintColor").a, 1e-5f);
  EXPECT_NEAR(player->mGroundBlurObj->transform().position().x, at.x, 1e-3f);

  // The speed lines come and go with the air.
  player->isInAir = true;
  player->UpdateGroundBlur();
  EXPECT_TRUE(lines->activeSelf());
  player->isInAir = false;
  player->UpdateGroundBlur();
  EXPECT_FALSE(lines->activeSelf());

  // It goes with the craft.
  const engine::Ref<engine::SceneObject> blur = player->mGroundBlurObj;
  engine::DestroyImmediate(&player->gameObject());
  Frames(1);
  EXPECT_FALSE(blur);
}

TEST_F(PlayerTrailsTest, HorizonAndGround_FollowTheCameraAndAMissingGroundIsSaidOnce) {
  FlyingCraft();
  engine::SceneObject* horizon = engine::SceneObject::Create("HorizonObjRoot");
  engine::SceneObject* ground = engine::SceneObject::Create("Ground");
  game->mHorizonRoot = horizon;
  game->mGroundObject = ground;
  rig->transform().SetPosition({1234, 50, -20});
  player->mCamera = &rig->transform();
  player->UpdateHorizonAndGround();
  auto near = [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-3f; };
  EXPECT_TRUE(near(horizon->transform().position(), {1234, 0, -20}));
  EXPECT_TRUE(near(ground->transform().position(), {1234, 0, -20}));
  game->mGroundObject = nullptr;
  player->mNoGroundLogged = false;
  engine::LogCapture log;
  player->UpdateHorizonAndGround();
  player->UpdateHorizonAndGround();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "said once, not every frame";
  EXPECT_TRUE(near(horizon->transform().position(), {1234, 0, -20}));
}

}  // namespace
}  // namespace core_test
