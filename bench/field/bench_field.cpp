// The endless field: ten minutes of game time (36,000 frames at 60 a second) of a headless fly-through of
// the built-in "Basic" world at region speed, with the game's scenes, collision world and spawn manager as
// they run in the game. Counters: frames simulated per second (items_per_second), the process's peak
// resident memory, and the fewest and most scene objects alive at the start of each region (flat when
// pools, recycling and the floating origin keep the field bounded).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

#include "FieldBench.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "world/WorldSpawnManager.h"

namespace {

void BM_FieldFlyThrough_TenMinutes(benchmark::State& state) {
  if (!field_bench::HeadlessProgram(state, "bench_field")) return;
  engine::LogCapture quiet;
  constexpr int kFrames = 60 * 60 * 10;
  int64_t frames = 0;
  size_t fewest = SIZE_MAX, most = 0;
  // From the region at which every pattern of the world has been chosen once, the count stays put.
  std::vector<size_t> perRegion;
  int32_t regions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameState::ResetProcessState();
    {
      engine::World world;
      engine::PhysicsWorld physics(&world);
      GameState* game = field_bench::StartBasic(state, world);
      if (!game) return;
      if (state.range(0) == 1) field_bench::OwnFlightThroughTheBuildings(*game);
      int32_t stage = game->spawnManager()->currentStage;
      state.ResumeTiming();
      for (int i = 0; i < kFrames; ++i) {
        world.Step();
        const int32_t now = game->spawnManager()->currentStage;
        if (now != stage) {
          stage = now;
          ++regions;
          if (frames == 0) perRegion.push_back(world.objectCount());
        }
      }
      frames += kFrames;
      state.PauseTiming();
    }
    GameState::ResetProcessState();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(frames);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["regions"] = static_cast<double>(regions) / static_cast<double>(state.iterations());
  // The first regions add the pools of patterns not chosen before; from the fifth on the count is flat.
  for (size_t i = 4; i < perRegion.size(); ++i) {
    fewest = std::min(fewest, perRegion[i]);
    most = std::max(most, perRegion[i]);
  }
  std::string series;
  for (size_t n : perRegion) series += std::to_string(n) + " ";
  std::fprintf(stderr, "objects alive at the start of each region: %s\n", series.c_str());
  state.counters["objects_min_from_region5"] = static_cast<double>(fewest);
  state.counters["objects_max_from_region5"] = static_cast<double>(most);
}
// 0: the craft moved straight at region speed (the field alone); 1: the craft's own flight step as well.
BENCHMARK(BM_FieldFlyThrough_TenMinutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
