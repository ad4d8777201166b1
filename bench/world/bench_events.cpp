// Scripted events and the movement manager, a frame at a time: 250 and 2,500 objects on long moves (above
// 250 the manager throttles and advances at most 250 a frame), and 1,000 live event routines waiting for the
// craft (each resumed every frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GE_Delay.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"

namespace {

struct EventScene {
  EventScene() {
    GameState::ResetProcessState();
    GameEventStateManager::ResetProcessState();
    MovementManager::ResetProcessState();
    world.SetFixedStep(true);
    game = engine::SceneObject::Create("GameState")->AddComponent<GameState>();
    engine::SceneObject* ship = engine::SceneObject::Create("Player");
    craft = ship->AddComponent<Player>();
    craft->scriptComponent = ship->AddComponent<SpawnObjectScriptBase>();
    game->mPlayer = craft;
    MovementManager::init();
  }
  ~EventScene() {
    MovementManager::Cleanup();
    MovementManager::ResetProcessState();
    GameEventStateManager::ResetProcessState();
  }
  // Objects spread along the field ahead of the craft, as a run's moving towers would be.
  std::vector<SpawnObjectScriptBase*> Objects(int n) {
    std::vector<SpawnObjectScriptBase*> out;
    for (int i = 0; i < n; ++i) {
      engine::SceneObject* o = engine::SceneObject::Create("Mover");
      o->transform().SetPosition({static_cast<float>(i % 100) * 30.0f, 0, static_cast<float>(i / 100) * 20.0f});
      auto* s = o->AddComponent<SpawnObjectScriptBase>();
      s->classIdx = 0;
      out.push_back(s);
    }
    return out;
  }
  engine::LogCapture quiet;
  engine::World world;
  GameState* game = nullptr;
  Player* craft = nullptr;
};

void BM_MovementUpdateAll(benchmark::State& state) {
  EventScene scene;
  MoveObjectParameters parms;
  parms.Interpolate_Time = 1e6f;
  parms.offset = {0, 500, 0};
  for (SpawnObjectScriptBase* s : scene.Objects(static_cast<int>(state.range(0))))
    MovementManager::StartMovement(s, nullptr, parms);
  scene.world.Step();
  for (auto _ : state) {
    scene.world.Step();
    MovementManager::UpdateAll();
  }
  state.counters["records"] = static_cast<double>(MovementManager::ActiveCount());
}
BENCHMARK(BM_MovementUpdateAll)->Arg(250)->Arg(2500)->ArgName("records")->Unit(benchmark::kMicrosecond);

void BM_LiveEventRoutines(benchmark::State& state) {
  EventScene scene;
  // Each waits, a check a frame, for a craft that never comes near.
  GE_Delay wait;
  wait.delayType = GE_Delay::DelayType::PlayerDistance_X_LessThan;
  wait.delayTime = -1e9f;
  GameEventStateManager* events = GameEventStateManager::Instance();
  for (SpawnObjectScriptBase* s : scene.Objects(static_cast<int>(state.range(0)))) events->ExecuteEvent(&wait, s, -1);
  scene.world.Step();
  for (auto _ : state) scene.world.Step();
  state.counters["routines"] = static_cast<double>(GameEventStateManager::LiveEventRoutines());
}
BENCHMARK(BM_LiveEventRoutines)->Arg(1000)->ArgName("routines")->Unit(benchmark::kMicrosecond);

}  // namespace
