// A small headless game for the event runtime: a world at the fixed 1/60 s step with collision, the shipped
// asset library, a game controller holding a craft (a bare Player with its spawned-object component), a main
// camera, the stand-in spawn manager and the event runner. Events run on sources the test places itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TemplateFixture.h"
#include "core/GameRandom.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventGroup.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSaveLoad.h"
#include "world/WorldSpawnManager.h"

namespace worldtest {

// A test leaf: notes each run (frame, game time, context, source) and then waits `frames` frames.
class GE_Mark : public GameEventBase {
public:
  struct Run {
    int64_t frame;
    float time;
    int32_t context;
    std::string source;
    std::string id;
  };
  explicit GE_Mark(std::vector<Run>* runs_, int frames_ = 0, std::string id = {}) : runs(runs_), frames(frames_) {
    eventID = std::move(id);
  }
  std::vector<Run>* runs;
  int frames;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override {
    GameEventStateManager::LiveRoutine live;
    runs->push_back({engine::Time::frameCount(), engine::Time::time(), contextID,
                     source ? source->gameObject().name() : std::string(), eventID});
    if (frames > 0) co_await engine::WaitForFrames{frames};
  }
};

class EventTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameState::ResetProcessState();
    GameEventStateManager::ResetProcessState();
    MovementManager::ResetProcessState();
    world = std::make_unique<engine::World>();
    world->SetFixedStep(true);
    physics = std::make_unique<engine::PhysicsWorld>(world.get());
    ASSERT_GE(world->LoadScene("AssetLibrary"), 0);
    game = engine::SceneObject::Create("GameState")->AddComponent<GameState>();
    game->mAssetLibrary = world->FindObjectOfType<GameEventAssetLibrary>();
    spawner = engine::SceneObject::Create("WorldSpawnManager")->AddComponent<WorldSpawnManager>();
    game->SetSpawnManager(spawner);
    camera = engine::SceneObject::Create("Main Camera");
    game->primaryCamera = camera;
    MovementManager::init();
    events = GameEventStateManager::Instance();
  }
  void TearDown() override {
    engine::LogCapture quiet;
    MovementManager::Cleanup();
    physics.reset();
    world.reset();
    MovementManager::ResetProcessState();
    GameEventStateManager::ResetProcessState();
    GameState::ResetProcessState();
  }

  // The craft at a position, as the spawn manager would make it for a run.
  Player* MakeCraft(engine::Vector3 at = {}) {
    engine::SceneObject* ship = engine::SceneObject::Create("Player");
    ship->transform().SetPosition(at);
    craft = ship->AddComponent<Player>();
    craft->scriptComponent = ship->AddComponent<SpawnObjectScriptBase>();
    game->mPlayer = craft;
    return craft;
  }
  // A placed object the events run on.
  SpawnObjectScriptBase* Source(const std::string& name, engine::Vector3 at = {}, int32_t classIdx = 0) {
    engine::SceneObject* o = engine::SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* s = o->AddComponent<SpawnObjectScriptBase>();
    s->classIdx = classIdx;
    return s;
  }
  // Reads and completes a world document and makes it the run's world.
  WorldDefinition* UseWorld(const std::string& xml) {
    std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(xml);
    if (!data || !data->worldDef) {
      ADD_FAILURE() << "the test world does not read";
      return nullptr;
    }
    WorldSaveLoad::PostLoadWorldDef(*data->worldDef, false);
    game->worldDef = std::shared_ptr<WorldDefinition>(std::move(data->worldDef));
    events->Reset(game->worldDef.get(), false);
    // The spawn manager's pools for the world, empty: copies are made as events ask for them.
    spawner->worldDef = game->worldDef.get();
    spawner->mBuildingPoolBuckets =
        std::make_unique<std::vector<BuildingPool>>(game->worldDef->ObjectDefinitions.size());
    return game->worldDef.get();
  }
  // A world with no objects whose event tree is the given group's children.
  WorldDefinition* UseTree(std::unique_ptr<GameEventGroup> root) {
    auto def = std::make_shared<WorldDefinition>();
    def->gameEvents.rootGroup = std::move(root);
    game->worldDef = def;
    events->Reset(def.get(), false);
    return def.get();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Step();
  }

  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::PhysicsWorld> physics;
  GameState* game = nullptr;
  WorldSpawnManager* spawner = nullptr;
  engine::SceneObject* camera = nullptr;
  Player* craft = nullptr;
  GameEventStateManager* events = nullptr;
};

}  // namespace worldtest
