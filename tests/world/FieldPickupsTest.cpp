// What "Basic" puts in the craft's way besides buildings: tri lines, pickup spots and portals, flown headless
// down the start lane as a player far along and as a new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/CurrentRoundStats.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/PlayerStats.h"
#include "tests/world/FieldFixture.h"
#include "world/Powerup.h"
#include "world/Powerup_RandomSpawner.h"
#include "world/UserWorldPortal.h"

namespace field_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class FieldPickupsTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    Powerup_RandomSpawner::ResetProcessState();
  }
  void TearDown() override {
    Powerup_RandomSpawner::ResetProcessState();
    Powerup::ResetAllPowerupsList();
    FieldTest::TearDown();
  }
  void UnlockEverything() { game->mStats->mUnlockedItems.assign(game->mStats->mUnlockedItems.size(), true); }

  // The run so far, sampled every frame: held pickups are spent or capped, so the most seen is what counts.
  struct Flown {
    int32_t tris = 0, bestMultiplier = 0, jumps = 0, shields = 0, boosts = 0;
    std::vector<Powerup::PowerupType> spotKinds;  // what the pickup spots held when they were placed
    int frames = 0;
  };
  Flown FlyFirstRegion() {
    Flown f;
    WorldSpawnManager* sm = manager();
    std::set<std::pair<const Powerup*, const Powerup_RandomSpawner*>> placed;
    for (; f.frames < 60 * 60 && sm->CurrentStage() == 0; ++f.frames) {
      mWorld->Step();
      for (const auto& p : Powerup::allSpawnedPowerups())
        if (p && p->mySpawner && placed.insert({p.Get(), p->mySpawner.Get()}).second) f.spotKinds.push_back(p->mType);
      const CurrentRoundStats& r = *game->roundStats;
      f.tris = r.trisCollected;
      f.bestMultiplier = std::max(f.bestMultiplier, r.multiplier);
      f.jumps = std::max(f.jumps, r.numJumpPowerups);
      f.shields = std::max(f.shields, r.numShieldPowerups);
      f.boosts = std::max(f.boosts, r.currentRegionSpeedBoostsCollected);
    }
    return f;
  }
};

TEST_F(FieldPickupsTest, AFlownRunCollectsTrisAndPickupsAndTheMultiplierRises) {
  UnlockEverything();
  StartBasic(1234);
  const int32_t start = craft()->GetStartMultiplier();
  LogCapture log;
  Flown f = FlyFirstRegion();
  EXPECT_EQ(manager()->CurrentStage(), 1) << "the first region was flown to its end";
  EXPECT_GE(f.tris, 5) << "a combo's worth of tris down the start lane";
  EXPECT_GT(f.bestMultiplier, start) << "five tris in a row raise the multiplier";
  EXPECT_GE(f.jumps + f.shields + f.boosts, 1) << "a pickup spot held something besides a tri, and it was taken";
  EXPECT_FALSE(log.Contains(LogLevel::Error, "powerup")) << "every spot found a pickup";
}

TEST_F(FieldPickupsTest, ANewPlayersSpotsHoldOnlyWhatNeedsNoUnlock) {
  StartBasic(1234);
  LogCapture log;
  Flown f = FlyFirstRegion();
  EXPECT_FALSE(log.Contains(LogLevel::Error, "powerup"));
  EXPECT_GT(f.tris, 0);
  EXPECT_EQ(f.jumps + f.shields + f.boosts, 0);
  ASSERT_FALSE(f.spotKinds.empty()) << "the spots were placed";
  for (Powerup::PowerupType k : f.spotKinds) EXPECT_EQ(k, Powerup::PT_Coin) << "no pain in the first region";
}

// The HUD over a flown run: the score, the multiplier and its pips, the held pickups, as the craft collects.
TEST_F(FieldPickupsTest, TheHudFollowsWhatTheRunCollects) {
  VantorScreen_GameHud* hud = MountGameHud();
  ASSERT_NE(hud, nullptr);
  UnlockEverything();
  StartBasic(1234);
  // The craft flies itself (it keeps to the lane it starts in), so it writes its HUD as in play.
  engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
  craft()->SetEnabled(true);
  const CurrentRoundStats& r = *game->roundStats;
  auto litPips = [&] {
    int lit = 0;
    for (int i = 0; i < hud->multiplierPipGrid->transform().childCount(); ++i)
      lit += hud->multiplierPipGrid->transform().GetChild(i)->Find("ActiveVisual")->gameObject().activeSelf() ? 1 : 0;
    return lit;
  };
  // The first tris of the run light their pips one by one.
  for (int n = 0; n < 60 * 60 && r.trisCollected < 3; ++n) mWorld->Step();
  ASSERT_EQ(r.trisCollected, 3);
  FlyFrames(1);
  EXPECT_EQ(litPips(), r.triComboCount) << "one lit pip per tri of the combo so far";
  // The fifth raises the multiplier; the flash puts the pips out as the combo starts over.
  for (int n = 0; n < 60 * 60 && r.trisCollected < 5; ++n) mWorld->Step();
  ASSERT_EQ(r.trisCollected, 5);
  craft()->SetEnabled(false);
  for (int n = 0; n < 240 && hud->doingTriLevelupSequence; ++n) mWorld->Step();
  FlyFrames(30);
  EXPECT_EQ(r.triComboCount, 0);
  EXPECT_EQ(litPips(), 0) << "no pip stays lit once the combo has started over";
  EXPECT_EQ(hud->multiplierLabel->text(), std::to_string(r.multiplier));

  // On to a jump pickup: its counter, and the score.
  craft()->SetEnabled(true);
  for (int n = 0; n < 60 * 60 && r.numJumpPowerups == 0; ++n) mWorld->Step();
  ASSERT_GT(r.numJumpPowerups, 0) << "a jump was met in the start lane";
  FlyFrames(2);
  EXPECT_TRUE(hud->gameObject().activeInHierarchy());
  EXPECT_EQ(hud->multiplierLabel->text(), std::to_string(r.multiplier));
  EXPECT_NE(hud->scoreLabel->text(), "0");
  EXPECT_EQ(hud->pickupSlots[0].counterLabel->text().substr(0, 2), std::to_string(r.numJumpPowerups) + "/");
}

// The scene's pickup table and the world's spawnables as a run gets them.
TEST_F(FieldPickupsTest, TheTableAndTheSpawnablesAreReadyForPlay) {
  StartBasic(1234);
  WorldSpawnManager* sm = manager();
  ASSERT_EQ(sm->mPowerupPrefabs.size(), 6u);
  bool kinds[Powerup::PT_PowerupTypeCount] = {};
  for (const PowerupPrefabInfo& row : sm->mPowerupPrefabs) {
    ASSERT_TRUE(row.Template);
    auto* p = row.Template->GetComponent<Powerup>();
    ASSERT_NE(p, nullptr) << row.Template->name();
    kinds[p->mType] = true;
    auto* sphere = row.Template->GetComponent<engine::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_GT(row.mFrequency, 0);
    EXPECT_TRUE(p->mPickupSound) << row.Template->name() << " is heard when taken";
  }
  for (bool k : kinds) EXPECT_TRUE(k) << "every kind has a row";
  EXPECT_EQ(sm->mPowerupPrefabs.at(static_cast<size_t>(Powerup_RandomSpawner::boostPowerupIdx)).Template->GetComponent<Powerup>()->mType,
            Powerup::PT_Boost);

  // A portal's template keeps its own frame and trigger (not the library's), so opening one shows that one.
  bool portal = false, tri = false;
  for (const SpawnObjectInfo& def : basic->ObjectDefinitions) {
    engine::SceneObject* t = def.templateObject.Get();
    ASSERT_NE(t, nullptr) << def.id;
    if (auto* u = t->GetComponent<UserWorldPortal>()) {
      portal = true;
      ASSERT_TRUE(u->portalObject && u->portalCore && u->portalCollider);
      EXPECT_TRUE(u->portalObject->transform().IsChildOf(&t->transform()));
      EXPECT_EQ(&u->portalCollider->gameObject(), t);
      EXPECT_TRUE(def.isDynamic);
    }
    if (auto* p = t->GetComponent<Powerup>()) {
      tri = true;
      EXPECT_EQ(p->mType, Powerup::PT_Coin);
      EXPECT_TRUE(p->mPickupSound) << "a field's tri is heard when taken";
      EXPECT_TRUE(def.isDynamic) << "a tri is taken on its own, never merged with its neighbours";
      ASSERT_NE(t->GetComponent<engine::SphereCollider>(), nullptr);
      EXPECT_TRUE(t->GetComponent<engine::SphereCollider>()->isTrigger());
    }
  }
  EXPECT_TRUE(portal && tri);
}

}  // namespace
}  // namespace field_test
