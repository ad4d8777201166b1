// The game's own scenes, ready for runs, over a collision world: fly-throughs of a world at a day seed.
//
//   StartBasic(1234);               // the built-in "Basic", a fresh run at that seed
//   FlyFrames(600);                 // ten seconds at 60 frames a second
#pragma once

#include <memory>

#include "engine/physics/PhysicsWorld.h"
#include "tests/core/GameFixture.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

namespace field_test {

class FieldTest : public core_test::CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    core_test::ResetGameProcess();
    mPhysics = std::make_unique<engine::PhysicsWorld>(mWorld.get());
    engine::LogCapture quiet;
    game = FieldFlight::SetUpGame(*mWorld);
    ASSERT_NE(game, nullptr);
  }
  void TearDown() override {
    {
      engine::LogCapture quiet;
      mWorld.reset();
      mPhysics.reset();
    }
    CoreTest::TearDown();
    core_test::ResetGameProcess();
    Player::ResetProcessState();
  }

  void StartBasic(int32_t seed) {
    engine::LogCapture quiet;
    if (!basic) basic = FieldFlight::LoadWorld("Basic");
    ASSERT_TRUE(basic);
    ASSERT_TRUE(FieldFlight::StartRun(*game, basic, seed));
  }
  void FlyFrames(int n) {
    for (int i = 0; i < n; ++i) mWorld->Step();
  }
  WorldSpawnManager* manager() const { return game->spawnManager(); }
  Player* craft() const { return game->mPlayer.Get(); }
  int SlotsInUse() const {
    int n = 0;
    for (const SpawnedChunk& c : *manager()->mChunks) n += c.spawned ? 1 : 0;
    return n;
  }

  std::unique_ptr<engine::PhysicsWorld> mPhysics;
  GameState* game = nullptr;
  std::shared_ptr<WorldDefinition> basic;
};

}  // namespace field_test
