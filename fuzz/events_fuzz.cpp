// Fuzz target for a world's scripted events: whatever the world file, running its event tree in a headless
// game for a few hundred frames neither crashes nor hangs (libFuzzer's time-out catches a frame that never
// ends), and the objects the events spawn stay within the runner's bounds. Every event of the root group
// runs from a source of its own, every dynamic definition is placed once (running its events), and the craft
// flies along +x through it all.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventAssetLibrary.h"
#include "world/GameEventGroup.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSaveLoad.h"
#include "world/WorldSpawnManager.h"

namespace {

constexpr int kFrames = 300;

size_t Subtree(const engine::SceneObject& o) {
  size_t n = 1;
  for (engine::Transform* c : o.transform().children()) n += Subtree(c->gameObject());
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  std::unique_ptr<WorldSaveData> file =
      WorldSaveLoad::ParseXMLFromStream(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file || !file->worldDef) return 0;

  GameState::ResetProcessState();
  GameEventStateManager::ResetProcessState();
  MovementManager::ResetProcessState();
  {
    engine::World world;
    world.SetFixedStep(true);
    engine::PhysicsWorld physics(&world);
    if (world.LoadScene("AssetLibrary") < 0) fuzz::Fail("events", "the asset library scene does not load");
    GameState* game = engine::SceneObject::Create("GameState")->AddComponent<GameState>();
    game->mAssetLibrary = world.FindObjectOfType<GameEventAssetLibrary>();
    auto* spawner = engine::SceneObject::Create("WorldSpawnManager")->AddComponent<WorldSpawnManager>();
    game->SetSpawnManager(spawner);
    game->primaryCamera = engine::SceneObject::Create("Main Camera");
    engine::SceneObject* ship = engine::SceneObject::Create("Player");
    Player* craft = ship->AddComponent<Player>();
    craft->scriptComponent = ship->AddComponent<SpawnObjectScriptBase>();
    game->mPlayer = craft;
    MovementManager::init();

    WorldSaveLoad::PostLoadWorldDef(*file->worldDef, false);
    game->worldDef = std::shared_ptr<WorldDefinition>(std::move(file->worldDef));
    WorldDefinition* def = game->worldDef.get();
    spawner->worldDef = def;
    spawner->mBuildingPoolBuckets = std::make_unique<std::vector<BuildingPool>>(def->ObjectDefinitions.size());
    GameEventStateManager* events = GameEventStateManager::Instance();
    events->Reset(def, false);

    size_t largestTemplate = 1;
    for (const SpawnObjectInfo& info : def->ObjectDefinitions)
      if (const engine::SceneObject* t = info.templateObject.Get()) largestTemplate = std::max(largestTemplate, Subtree(*t));
    const size_t baseline = world.objectCount();

    if (GameEventGroup* root = def->gameEvents.rootGroup.get()) {
      float x = 100;
      for (const auto& e : root->events) {
        if (!e) continue;
        engine::SceneObject* o = engine::SceneObject::Create("Source");
        o->transform().SetPosition({x += 50, 0, 0});
        auto* source = o->AddComponent<SpawnObjectScriptBase>();
        events->ExecuteEvent(e.get(), source, -1);
      }
    }
    for (size_t i = 0; i < def->ObjectDefinitions.size(); ++i)
      if (def->ObjectDefinitions[i].isDynamic)
        spawner->GetBuildingFromBucket(static_cast<int32_t>(i), {200.0f + 40 * i, 0, 0}, engine::Quaternion::identity(), true);

    for (int f = 0; f < kFrames; ++f) {
      if (Player* p = game->mPlayer.Get()) p->transform().SetPosition({f * 10.0f, 5, 0});
      world.Step();
      MovementManager::UpdateAll();
    }
    // Spawned copies, wave roots and their spheres, each a template's worth of objects at most, plus the
    // sources made above.
    const size_t bound = baseline + 2 * static_cast<size_t>(GameEventStateManager::kMaxEventSpawnedObjects + 64) *
                                        (largestTemplate + 1) +
                         (def->gameEvents.rootGroup ? def->gameEvents.rootGroup->events.size() : 0);
    if (world.objectCount() > bound)
      fuzz::Fail("events", "events spawned more objects than their bound",
                 std::to_string(world.objectCount()) + " > " + std::to_string(bound));
    if (GameEventStateManager::LiveEventRoutines() > GameEventStateManager::kMaxLiveEventRoutines)
      fuzz::Fail("events", "more live event routines than the cap");
  }
  if (GameEventStateManager::LiveEventRoutines() != 0)
    fuzz::Fail("events", "event routines outlived their world", std::to_string(GameEventStateManager::LiveEventRoutines()));
  MovementManager::ResetProcessState();
  GameEventStateManager::ResetProcessState();
  GameState::ResetProcessState();
  return 0;
}
