// The field's ambient services per frame: two minutes (7,200 frames) of a headless fly-through of "Basic" at
// region speed (the craft's own flight step), timing only the cloud decision, the whiz-by ray of the frame and five score markers ahead of
// the craft (the rest of the frame runs untimed). Clouds are asked for all run long (the world's "always"
// switch at full density), so a decision falls every 600 units. Counters: cloud decisions (each places one at full density) and whooshes played.
#include <benchmark/benchmark.h>

#include <chrono>

#include "FieldBench.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "world/FloatingScoreText.h"
#include "world/WhizTrigger.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

namespace {

void BM_Ambient_PerFrame(benchmark::State& state) {
  if (!field_bench::HeadlessProgram(state, "bench_ambient")) return;
  engine::LogCapture quiet;
  GameState::ResetProcessState();
  engine::World world;
  engine::PhysicsWorld physics(&world);
  GameState* game = field_bench::StartBasic(state, world);
  if (!game) return;
  WorldSpawnManager* manager = game->spawnManager();
  Player* craft = game->mPlayer.Get();
  // The craft's own step counts the distance the clouds are spaced by.
  field_bench::OwnFlightThroughTheBuildings(*game);
  manager->worldDef->alwaysSpawnClouds = true;
  std::vector<FloatingScoreData> scores;
  for (int i = 1; i <= 5; ++i) scores.push_back({"Rival: ", 6000 * i, nullptr, false, true});
  manager->AddInWorldScores(scores);
  // Run by hand below, so the frame does not run them a second time.
  WhizTrigger* whiz = craft->gameObject().GetComponent<WhizTrigger>();
  whiz->SetEnabled(false);
  for (const auto& m : manager->skyScoreData) m->SetEnabled(false);
  const size_t whooshes = manager->WhizbyObjects.size();
  int64_t placed = 0, played = 0;
  for (auto _ : state) {
    manager->mSpawnCloudsThisRound = false;
    world.Step();
    manager->mSpawnCloudsThisRound = true;
    manager->mCloudDensity = 1;
    const float due = manager->DistanceSinceCloudSpawn;
    const size_t free = manager->WhizbyObjects.size();
    const auto start = std::chrono::steady_clock::now();
    manager->UpdateClouds();
    whiz->Update();
    for (const auto& m : manager->skyScoreData) m->Update();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (due > WorldSpawnManager::kCloudSpawnInterval && manager->DistanceSinceCloudSpawn == 0) ++placed;
    if (manager->WhizbyObjects.size() < free) ++played;
  }
  state.counters["cloud_decisions"] = static_cast<double>(placed);
  state.counters["whooshes"] = static_cast<double>(played);
  state.counters["whoosh_pool"] = static_cast<double>(whooshes);
  GameState::ResetProcessState();
}
BENCHMARK(BM_Ambient_PerFrame)->UseManualTime()->Iterations(7200)->Unit(benchmark::kMicrosecond);

}  // namespace
