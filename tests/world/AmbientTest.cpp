// The spawn manager's ambient services over the built-in "Basic" field: the cloud decision against the
// day's generator, clouds flown into, whiz-by rays and their whooshes, the pickup hit effects in turn, and
// the score markers ahead of the craft.
#include <gtest/gtest.h>

#include <algorithm>

#include "FieldFixture.h"
#include "core/GameRandom.h"
#include "core/GameSeams.h"
#include "core/PlaneShadow.h"
#include "core/SunPivot.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"
#include "world/Cloud.h"
#include "world/FloatingScoreText.h"
#include "world/WhizTrigger.h"
#include "world/WorldInfo.h"

namespace field_test {
namespace {

using engine::Vector3;

class AmbientTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    StartBasic(1234);
    Hold();
    FlyFrames(1);
  }
  void SunAt(float pct) {
    ASSERT_NE(game->sunPivot(), nullptr);
    game->sunPivot()->transform().SetLocalEulerAngles({0, 0, pct * (game->mMaxSunAngle - game->mMinSunAngle)});
  }
  // The statistic's updates, as the journal notes them (whether it counts in this world is the statistics' own
  // rule).
  static int CloudsTouched(const std::vector<std::string>& calls) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), "PlayerStats.UpdateStat CloudsTouched"));
  }
};

// One decision, 600 units after the last, in every case that matters; each draw replayed from the day's seed.
TEST_F(AmbientTest, Clouds_TheDecisionDrawsInOrderAndPlacesTheCloudFarAhead) {
  struct Case {
    const char* what;
    float density, sunPct;
    bool always, thisRound;
    int32_t draws;
    bool placed;
  };
  const Case cases[] = {
      {"a success costs four draws", 1, 0.1f, false, true, 4, true},
      {"a failed density draw costs one", 0, 0.1f, false, true, 1, false},
      {"past 60 % of the sun's path: none", 1, 0.7f, false, true, 0, false},
      {"always: clouds after 60 % too", 1, 0.7f, true, true, 4, true},
      {"no clouds this run", 1, 0.1f, false, false, 0, false},
  };
  WorldSpawnManager* m = manager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->RecycleAllClouds();
    m->worldDef->alwaysSpawnClouds = c.always;
    m->mSpawnCloudsThisRound = c.thisRound;
    m->mCloudDensity = c.density;
    SunAt(c.sunPct);
    m->DistanceSinceCloudSpawn = 601;
    const int32_t seed = GameRandom::Seed(), before = GameRandom::CallIndex();
    const Vector3 craftAt = craft()->transform().position();
    m->UpdateClouds();
    EXPECT_EQ(GameRandom::CallIndex() - before, c.draws);
    EXPECT_EQ(m->DistanceSinceCloudSpawn, c.draws > 0 ? 0.0f : 601.0f) << "the counter restarts with each decision";
    ASSERT_EQ(m->mActiveClouds.size(), c.placed ? 1u : 0u);
    if (!c.placed) continue;
    // The same draws again, from the same point of the day's sequence.
    const int32_t after = GameRandom::CallIndex();
    GameRandom::Init(seed);
    for (int32_t i = 0; i < before; ++i) GameRandom::Range(0.0f, 1.0f);
    EXPECT_LT(GameRandom::Range(0.0f, 1.0f), c.density);
    const int32_t h = GameRandom::Range(250, 1000);
    GameRandom::Range(3.0f, 5.0f);
    const int32_t d = GameRandom::Range(-16000, 16000);
    EXPECT_EQ(GameRandom::CallIndex(), after);
    const Vector3 at = m->mActiveClouds.Peek()->transform().position();
    EXPECT_FLOAT_EQ(at.x, craftAt.x + 16000);
    EXPECT_FLOAT_EQ(at.y, static_cast<float>(h));
    EXPECT_FLOAT_EQ(at.z, craftAt.z + static_cast<float>(d));
    EXPECT_GE(at.y, 250);
    EXPECT_LE(at.y, 999);
  }
}

TEST_F(AmbientTest, Clouds_PooledAtSetUpFadedInAndTheOldestPassedOneRecycled) {
  WorldSpawnManager* m = manager();
  ASSERT_EQ(m->mCloudPool.size(), static_cast<size_t>(WorldSpawnManager::kCloudPoolSize));
  m->mSpawnCloudsThisRound = true;
  m->mCloudDensity = 1;
  SunAt(0.1f);
  m->DistanceSinceCloudSpawn = 601;
  m->UpdateClouds();
  ASSERT_EQ(m->mActiveClouds.size(), 1u);
  Cloud* first = m->mActiveClouds.Peek().Get();
  engine::MeshRenderer* r = first->gameObject().GetComponentInChildren<engine::MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), first->fadeMaterial) << "fading with its own material";
  PlaneShadow* shadow = first->gameObject().GetComponentInChildren<PlaneShadow>();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->IsSetup());
  EXPECT_TRUE(shadow->theLight) << "lit by the sun";
  FlyFrames(70);
  EXPECT_EQ(r->sharedMaterial(), m->mCloudMaterial) << "the shared material once faded in";

  // The craft passes the first: the next decision places one and recycles that one, and only that one.
  SunAt(0.1f);
  m->DistanceSinceCloudSpawn = 601;
  m->UpdateClouds();
  ASSERT_EQ(m->mActiveClouds.size(), 2u);
  PlaceCraft(first->transform().position().x + 30000, 0);
  const size_t pooled = m->mCloudPool.size();
  SunAt(0.1f);
  m->DistanceSinceCloudSpawn = 601;
  m->UpdateClouds();
  EXPECT_EQ(m->mActiveClouds.size(), 2u) << "one placed, one recycled";
  EXPECT_EQ(m->mCloudPool.size(), pooled);
  EXPECT_FALSE(first->gameObject().activeSelf());

  // A run that ends puts every cloud back.
  m->RecycleAllClouds();
  EXPECT_TRUE(m->mActiveClouds.empty());
  EXPECT_EQ(m->mCloudPool.size(), static_cast<size_t>(WorldSpawnManager::kCloudPoolSize));
}

TEST_F(AmbientTest, Clouds_FlyingInCountsOncePerThreeSecondsOfContact) {
  manager()->mSpawnCloudsThisRound = true;
  manager()->mCloudDensity = 1;
  SunAt(0.1f);
  manager()->DistanceSinceCloudSpawn = 601;
  manager()->UpdateClouds();
  Cloud* cloud = manager()->mActiveClouds.Peek().Get();
  ASSERT_NE(cloud, nullptr);
  engine::Collider& craftCollider = *craft()->character.Get();
  CallJournal::Begin();
  cloud->OnTriggerEnter(craftCollider);
  FlyFrames(60);
  cloud->OnTriggerEnter(craftCollider);
  EXPECT_EQ(CloudsTouched(CallJournal::End()), 1) << "twice within 3 s counts once";
  CallJournal::Begin();
  FlyFrames(60 * 3 + 5);
  cloud->OnTriggerEnter(craftCollider);
  EXPECT_EQ(CloudsTouched(CallJournal::End()), 1) << "counted again once re-armed";
  // A recycled cloud is re-armed at once.
  cloud->gameObject().SetActive(false);
  EXPECT_FALSE(cloud->hit);
}

TEST_F(AmbientTest, WhizBy_SoundsPastTheThresholdAndAtMostOnceASidePerDebounce) {
  craft()->gameObject().GetComponent<WhizTrigger>()->SetEnabled(false);
  // A wall along the flight, 10 units to the left of a trigger flying +x.
  engine::SceneObject* wall = engine::SceneObject::Create("Wall");
  wall->SetLayer(GameState::LAYER_BUILDINGS);
  wall->transform().SetPosition({500, 0, 12});
  wall->AddComponent<engine::BoxCollider>()->SetSize({1000, 200, 4});
  engine::SceneObject* obj = engine::SceneObject::Create("Whiz");
  obj->transform().SetPositionAndRotation({0, 5, 0}, engine::Quaternion::Euler(0, 90, 0));
  auto* whiz = obj->AddComponent<WhizTrigger>();
  whiz->SetEnabled(false);
  mPhysics->SyncTransforms();
  const size_t pool = manager()->WhizbyObjects.size();

  Vector3 last = obj->transform().position();
  EXPECT_TRUE(whiz->TestRay(last, -whiz->angle));
  EXPECT_NEAR(last.z, 10, 1e-3f);
  EXPECT_FALSE(whiz->TestRay(last, whiz->angle)) << "nothing to the right";
  struct Step {
    float move;
    bool sounds;
  };
  for (const Step& s : {Step{4, false}, Step{6, true}, Step{5, false}, Step{5.5f, true}}) {
    obj->transform().Translate({s.move, 0, 0}, engine::Space::World);
    const Vector3 before = last;
    EXPECT_EQ(whiz->TestRay(last, -whiz->angle), s.sounds) << "moved " << s.move;
    if (!s.sounds) {
      EXPECT_EQ(last, before);
    }
  }
  EXPECT_EQ(manager()->WhizbyObjects.size(), pool - 3) << "a pooled whoosh for each sound";

  // Flying past it at 6 units a frame: the left side is tested every other frame and then rests 0.15 s.
  FlyFrames(60);
  const size_t rested = manager()->WhizbyObjects.size();
  whiz->SetEnabled(true);
  whiz->testLeft = true;
  whiz->leftDebounce = whiz->rightDebounce = 0;
  int sounded = 0;
  for (int f = 0; f < 20; ++f) {
    obj->transform().Translate({6, 0, 0}, engine::Space::World);
    const size_t free = manager()->WhizbyObjects.size();
    FlyFrames(1);
    if (manager()->WhizbyObjects.size() < free) ++sounded;
  }
  // 20 frames are a third of a second: sounds at frames 0 and 10, then at 20 (not reached).
  EXPECT_EQ(sounded, 2);
  FlyFrames(60);
  EXPECT_EQ(manager()->WhizbyObjects.size(), rested) << "every whoosh back on the stack 0.75 s later";

  // A restart's clean-up stops the whooshes under way: they go back to the stack all the same.
  manager()->PlayWhizby({10, 0, 10}, 0);
  manager()->PlayWhizby({20, 0, 10}, 0);
  EXPECT_EQ(manager()->WhizbyObjects.size(), rested - 2);
  manager()->StopAllRoutines();
  EXPECT_EQ(manager()->WhizbyObjects.size(), rested);
}

TEST_F(AmbientTest, PickupEffects_TwoPerKindInTurnAndPutAwayUnlessTakenAgain) {
  WorldSpawnManager* m = manager();
  auto pickup = [&](const char* name, bool withParticles) {
    engine::SceneObject* effect = engine::SceneObject::Create(std::string(name) + "Effect");
    if (withParticles) effect->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
    effect->SetActive(false);
    mWorld->MarkTemplate(effect);
    engine::SceneObject* t = engine::SceneObject::Create(name);
    auto* p = t->AddComponent<Powerup>();
    p->mType = withParticles ? Powerup::PT_Coin : Powerup::PT_Shield;
    p->mHitEffect = effect;
    t->SetActive(false);
    mWorld->MarkTemplate(t);
    PowerupPrefabInfo row;
    row.Template = t;
    return row;
  };
  m->mPowerupPrefabs = {pickup("Tri", true), pickup("Tri2", true), pickup("Broken", false)};
  {
    engine::LogCapture log;
    m->InitPowerupFX();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Couldn't spawn powerup effect : Broken"));
  }
  ASSERT_EQ(m->mPowerupEffectPools[Powerup::PT_Coin].size(), 2u) << "a shared kind gets its two once";
  EXPECT_TRUE(m->mPowerupEffectPools[Powerup::PT_Shield].empty());

  std::vector<Powerup*> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(engine::SceneObject::Create("Taken")->AddComponent<Powerup>());
  std::vector<engine::SceneObject*> effects;
  // Held as references too: once the pools are destroyed the raw pointers dangle.
  std::vector<engine::Ref<engine::SceneObject>> held;
  for (Powerup* p : taken) {
    m->PlayPowerupFX(Powerup::PT_Coin, p, p->transform().position());
    effects.push_back(m->mPowerupEffectPools[Powerup::PT_Coin][1].Get());
    held.emplace_back(effects.back());
    FlyFrames(6);
  }
  EXPECT_NE(effects[0], effects[1]);
  EXPECT_EQ(effects[0], effects[2]) << "the third pickup reuses the first effect";
  EXPECT_EQ(effects[2]->name(), std::to_string(taken[2]->GetInstanceID()));
  // 0.75 s after the first: its put-away finds the effect the third pickup's and leaves it running.
  FlyFrames(45 - 12 + 2);
  EXPECT_TRUE(effects[0]->activeSelf());
  FlyFrames(12);
  EXPECT_FALSE(effects[1]->activeSelf());
  EXPECT_EQ(effects[1]->name(), "UnusedPowerupFX");
  FlyFrames(10);
  EXPECT_FALSE(effects[0]->activeSelf());

  engine::LogCapture log;
  EXPECT_EQ(m->GetPowerupFX(Powerup::PT_Shield, taken[0]), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GetPowerupFX Returned null object!"));
  m->DestroyPowerupFXPools();
  FlyFrames(1);
  EXPECT_FALSE(held[1]);
}

class MarkerTest : public AmbientTest {
protected:
  void SetUp() override {
    AmbientTest::SetUp();
    craft()->mPointsPerDistance = 1;
    craft()->roundStats->score = 2000;
    craft()->roundStats->multiplier = 2;
    manager()->CleanupAllInWorldScoreData();
  }
  FloatingScoreText* Marker(int64_t score, std::function<void()> onPass = nullptr) {
    manager()->AddInWorldScores({{"Alice: ", score, std::move(onPass), false, true}});
    return manager()->skyScoreData.back().Get();
  }
};

TEST_F(MarkerTest, Markers_OnlyAbove5000_RideAheadAndSayOnceWhenPassed) {
  manager()->AddInWorldScores({{"Bob: ", 5000, nullptr, false, true}});
  EXPECT_TRUE(manager()->skyScoreData.empty()) << "exactly 5000 gets no marker";
  craft()->roundStats->score = 5001 - 1000;
  int passed = 0;
  FloatingScoreText* marker = Marker(5001, [&] { ++passed; });
  ASSERT_EQ(manager()->skyScoreData.size(), 1u);
  EXPECT_EQ(marker->textMesh->text(), "Alice: 5,001");
  EXPECT_EQ(marker->transform().localScale(), (Vector3{7, 7, 7}));
  // 1000 points at 1 a unit, score multiplier 1 and run multiplier 2: 500 units ahead, at height 100.
  EXPECT_FLOAT_EQ(marker->CalculatePositionOffset(*craft()), 500);
  FlyFrames(120);
  const Vector3 c = craft()->transform().position();
  EXPECT_NEAR(marker->transform().position().x, c.x + 500, 0.5f);
  EXPECT_NEAR(marker->transform().position().y, 100, 0.5f);
  EXPECT_NEAR(marker->timer, 2, 0.01f);
  EXPECT_EQ(passed, 0);
  craft()->roundStats->score = 5200;
  FlyFrames(30);
  EXPECT_EQ(passed, 1);
  craft()->roundStats->score = 5400;
  FlyFrames(30);
  EXPECT_EQ(passed, 1) << "once, at the crossing";

  // Teleports with the field.
  const float x = marker->transform().position().x;
  PlaceCraft(c.x + 960 * 3, 0);
  manager()->TeleportEverythingToOrigin();
  EXPECT_NEAR(marker->transform().position().x, x - 960 * 3, 1e-2f);
}

TEST_F(MarkerTest, Markers_OutOfReachHiddenAndNoRateNoDivision) {
  FloatingScoreText* far = Marker(2000 + 2 * 20000);
  FlyFrames(240);
  ASSERT_GT(far->transform().position().x - craft()->transform().position().x, 5000);
  const float timer = far->timer;
  FlyFrames(30);
  EXPECT_EQ(far->timer, timer) << "the fade stands still out of reach";
  EXPECT_FALSE(far->myRenderer->enabled());

  // No points per unit, or no multiplier: out of reach, and never a division by zero.
  for (auto zero : {+[](Player* p) { p->mPointsPerDistance = 0; }, +[](Player* p) { p->roundStats->multiplier = 0; }}) {
    craft()->mPointsPerDistance = 1;
    craft()->roundStats->multiplier = 2;
    zero(craft());
    const float offset = far->CalculatePositionOffset(*craft());
    EXPECT_TRUE(std::isfinite(offset));
    EXPECT_EQ(offset, FloatingScoreText::UNREACHABLE);
  }
  FlyFrames(5);
  EXPECT_TRUE(std::isfinite(far->transform().position().x));
}

// The markers come from the local account's answer: here the player's own all-time best.
TEST_F(MarkerTest, Markers_FromTheLocalAccountAtWorldSetUp) {
  auto info = std::make_shared<WorldInfo>();
  info->hasLeaderboards = true;
  info->localFile.name = "Basic";
  game->currentMasterWorldInfo = info;
  SaveGame::SetLong(SaveKeys::BasicHighscore, 6000);
  manager()->InitializeInWorldScores();
  FlyFrames(2);
  ASSERT_EQ(manager()->skyScoreData.size(), 1u);
  EXPECT_NE(manager()->skyScoreData[0]->textMesh->text().find("6,000"), std::string::npos);
  EXPECT_TRUE(manager()->skyScoreData[0]->IsLocalUser);
  // Made anew at a restart: never two of the same.
  manager()->InitializeInWorldScores();
  FlyFrames(2);
  EXPECT_EQ(manager()->skyScoreData.size(), 1u);
}

}  // namespace
}  // namespace field_test
