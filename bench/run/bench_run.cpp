// Frames per second of a run of "Basic" at 1280 x 720, the craft flown straight ahead at its stage speed
// while the field spawns ahead and recycles behind and the sun turns toward the sunset (so the shadow map's
// casters and light change all the time), beside the draw floor timed in the same run, frame by frame: what
// our renderer found visible in that frame, drawn again with one instanced call per mesh and colour and
// nothing else. Run it under Xvfb with Mesa's software renderer:
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/run/bench_run
//
// Our frame is the whole frame (game update, spawning, physics, drawing, glFinish); the counters are medians
// over the timed frames, the frames per second from the mean, and the ratio ours / floor (the goal: at least
// 30 frames a second and a ratio of 1.5 or less). Arguments: quality level (0 good: soft shadows, 4x
// multisampling, bloom; 1 fast).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>

#include "../DrawFloor.h"
#include "../Turns.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "diagnostics/FieldFlight.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace {

using namespace engine;

// What our renderer drew in the last frame, for the floor.
void GatherVisible(bench::DrawFloor& floor) {
  floor.Clear();
  for (Renderer* r : RenderRegistry::renderers().items()) {
    if (r->kind() != RendererKind::Mesh || !r->isVisible()) continue;
    Mesh* mesh = static_cast<MeshRenderer*>(r)->drawnMesh();
    const auto& mats = r->sharedMaterials();
    if (!mesh || mesh->vertexCount() == 0 || mats.empty() || !mats[0]) continue;
    floor.Add(*mesh, mats[0]->color(), r->transform().localToWorldMatrix());
  }
  floor.Upload();
}

void BM_RunOfBasic(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  World world;
  PhysicsWorld physics(&world);
  WindowSettings ws;
  ws.hidden = true;
  ws.width = 1280;
  ws.height = 720;
  std::unique_ptr<RenderSystem> rs;
  {
    LogCapture quiet;
    rs = RenderSystem::CreateWindowed(ws);
  }
  if (!rs) {
    state.SkipWithError("no display with OpenGL 3.3 core");
    return;
  }
  rs->Attach(world);
  LogCapture quiet;
  QualitySettings::Reset();
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  GameState* game = FieldFlight::SetUpGame(world);
  std::shared_ptr<WorldDefinition> basic = game ? FieldFlight::LoadWorld("Basic") : nullptr;
  if (!basic || !FieldFlight::StartRun(*game, basic, 1234)) {
    state.SkipWithError("the game's scenes or the world Basic could not be set up");
    return;
  }
  if (SceneObject* cam = game->primaryCamera.Get())
    if (Bloom* bloom = cam->GetComponent<Bloom>()) bloom->SetEnabled(state.range(0) == 0);
  SunPivot* sun = game->sunPivot();
  Camera* cam = Camera::main();
  Light* light = sun ? sun->mSunLight.Get() : nullptr;
  bench::DrawFloor floor;
  // Past the intro and the start nudge's first second, so the field is full ahead.
  for (int i = 0; i < 120; ++i) world.Step();

  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, base;
  long tiles = 0, maps = 0, calls = 0, shadowCalls = 0;
  const float angleBefore = sun ? sun->SunAngle() : 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.Step();
    rs->Finish();
    const auto t1 = Clock::now();
    tiles += rs->stats().shadowTilesDrawn;
    maps += rs->stats().shadowMapsDrawn;
    calls += rs->stats().drawCalls;
    shadowCalls += rs->stats().shadowDrawCalls;
    GatherVisible(floor);
    floor.SetView(cam->projectionMatrix() * cam->worldToCameraMatrix(),
                  light ? -light->transform().forward() : Vector3{0, 1, 0});
    const auto t2 = Clock::now();
    floor.Draw(rs->width(), rs->height());
    const auto t3 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  const double o = bench::Median(ours), b = bench::Median(base);
  const double mean = ours.empty() ? 0 : std::accumulate(ours.begin(), ours.end(), 0.0) / static_cast<double>(ours.size());
  const double n = static_cast<double>(std::max<size_t>(1, ours.size()));
  state.counters["ours_ms"] = o;
  state.counters["floor_ms"] = b;
  state.counters["ratio"] = b > 0 ? o / b : 0;
  state.counters["fps"] = mean > 0 ? 1000.0 / mean : 0;
  state.counters["floor_instances"] = static_cast<double>(floor.instanceCount());
  state.counters["shadowTiles"] = static_cast<double>(tiles) / n;
  state.counters["shadowMaps"] = static_cast<double>(maps) / n;
  state.counters["drawCalls"] = static_cast<double>(calls) / n;
  state.counters["shadowDrawCalls"] = static_cast<double>(shadowCalls) / n;
  state.counters["sunDegrees"] = sun ? sun->SunAngle() - angleBefore : 0;
}

}  // namespace

// Five seconds of a run at 60 frames a second.
BENCHMARK(BM_RunOfBasic)->ArgName("quality")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
