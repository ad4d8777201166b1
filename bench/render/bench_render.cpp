// Milliseconds per frame at 1280 x 720 for a field of boxes under a shadow-casting sun, beside the floor:
// the same boxes drawn with one instanced call per material and no other work (no shadows, sky, fog or
// culling). Run it under Mesa's software renderer to compare with the numbers in the module's notes:
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bench_render
//
// Each frame waits for the GPU (glFinish), so the time is the whole frame's, not just the CPU's.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "../DrawFloor.h"

// Counts allocations, so the benchmark can show that a steady frame makes none. (The replaced operators pair
// new with malloc and delete with free, which GCC cannot see through.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<long> gAllocations{0};
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

constexpr int kMaterials = 3;

std::unique_ptr<RenderSystem> OpenRenderer() {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  WindowSettings ws;
  ws.hidden = true;
  ws.width = 1280;
  ws.height = 720;
  LogCapture quiet;
  return RenderSystem::CreateWindowed(ws);
}

// Boxes on a jittered grid in front of the camera, sized like a city block seen from the air.
struct Field {
  std::vector<Matrix4x4> models[kMaterials];
  Color colors[kMaterials] = {{0.82f, 0.8f, 0.78f, 1}, {0.55f, 0.62f, 0.72f, 1}, {0.78f, 0.66f, 0.52f, 1}};
  explicit Field(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(0, 1);
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    float spacing = 3000.0f / static_cast<float>(side);
    for (int i = 0; i < n; ++i) {
      float x = (static_cast<float>(i % side) - side * 0.5f) * spacing + u(rng) * spacing * 0.3f;
      float z = static_cast<float>(i / side) * spacing + u(rng) * spacing * 0.3f;
      float w = spacing * (0.35f + 0.3f * u(rng)), h = 20 + 200 * u(rng) * u(rng),
            d = spacing * (0.35f + 0.3f * u(rng));
      models[i % kMaterials].push_back(Matrix4x4::TRS({x, h * 0.5f, z}, Quaternion::identity(), {w, h, d}));
    }
  }
};

void PlaceCamera(Transform& t) {
  t.SetPosition({0, 180, -300});
  t.SetEulerAngles({14, 0, 0});
}

// Our renderer's scene: the field as mesh renderers under a soft-shadowed sun.
struct OurScene {
  World world;
  SceneObject* camera = nullptr;
  OurScene(const Field& field, bool ground) {
    RenderSettings::Reset();
    camera = world.CreateObject("Camera");
    auto* cam = camera->AddComponent<Camera>();
    cam->SetFarClipPlane(5000);
    cam->SetNearClipPlane(1);
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    PlaceCamera(camera->transform());
    auto* sunObj = sun = world.CreateObject("Sun");
    sunObj->transform().SetEulerAngles({25, 200, 0});
    sunObj->AddComponent<Light>()->SetShadows(LightShadows::Soft);
    RenderSettings::SetAmbientLight({0.35f, 0.35f, 0.4f, 1});
    if (ground) {
      auto* g = world.CreateObject("Ground");
      g->transform().SetPosition({0, 0, 1500});
      g->transform().SetLocalScale({400, 1, 400});
      g->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Plane));
      g->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Lit"));
    }
    for (int m = 0; m < kMaterials; ++m) {
      auto mat = Material::Create("Lit");
      mat->SetColor(field.colors[m]);
      for (const Matrix4x4& model : field.models[m]) {
        auto* o = world.CreateObject("Box");
        o->transform().SetPosition(model.MultiplyPoint3x4({}));
        o->transform().SetLocalScale({model(0, 0), model(1, 1), model(2, 2)});
        o->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        boxes.push_back(&o->transform());
      }
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](Transform* a, Transform* b) { return a->position().z < b->position().z; });
  }
  // Flying: along the field at 300 units a second (at 60 frames a second), as the craft does.
  void Fly() {
    Vector3 p = camera->transform().position();
    camera->transform().SetPosition({p.x, p.y, p.z > 1500 ? -300.0f : p.z + 5.0f});
  }

  // A run: the camera flies on at 600 units a second, and what falls 300 units behind it is recycled to the
  // far end of the field, as the spawner recycles passed rows ahead. The sun turns every second frame at a
  // run's steady rate (the start nudge, 15 degrees over the first 6 seconds, is not timed here).
  SceneObject* sun = nullptr;
  std::vector<Transform*> boxes;
  size_t nextRecycle = 0;
  long frame = 0;
  void Run() {
    ++frame;
    Vector3 p = camera->transform().position();
    camera->transform().SetPosition({p.x, p.y, p.z + 10.0f});
    const float behind = p.z - 300;
    // Boxes are kept nearest row first, so the ring's next entry is always the one to recycle next.
    for (size_t n = 0; n < boxes.size(); ++n) {
      Transform* t = boxes[nextRecycle];
      Vector3 bp = t->position();
      if (bp.z >= behind) break;
      t->SetPosition({bp.x, bp.y, bp.z + 3000.0f});
      nextRecycle = (nextRecycle + 1) % boxes.size();
    }
    if (frame % 2 == 0) sun->transform().SetEulerAngles({25 + 0.2f * static_cast<float>(frame) / 60.0f, 200, 0});
  }
};

// The floor: the same boxes and camera, one instanced call per material, a plain diffuse shader.
struct FloorScene {
  bench::DrawFloor floor;
  explicit FloorScene(const Field& field) {
    // The view of our scene's camera, built the same way.
    World w;
    auto* camObj = w.CreateObject("Camera");
    auto* c = camObj->AddComponent<Camera>();
    c->SetFarClipPlane(5000);
    c->SetNearClipPlane(1);
    PlaceCamera(camObj->transform());
    floor.SetView(c->projectionMatrix() * c->worldToCameraMatrix(), {0.3f, 0.42f, 0.85f});
    const Mesh& cube = *Primitives::Get(PrimitiveType::Cube);
    for (int m = 0; m < kMaterials; ++m)
      for (const Matrix4x4& model : field.models[m]) floor.Add(cube, field.colors[m], model);
    floor.Upload();
  }
  void Frame() { floor.Draw(1280, 720); }
};

void BM_Renderer(benchmark::State& state) {
  auto rs = OpenRenderer();
  if (!rs) {
    state.SkipWithError("no display with OpenGL 3.3 core");
    return;
  }
  QualitySettings::Reset();
  QualitySettings::SetAntiAliasing(static_cast<int>(state.range(1)));
  Field field(static_cast<int>(state.range(0)));
  OurScene scene(field, state.range(3) != 0);
  const bool flying = state.range(2) != 0;
  // Warm up over one whole flight, so every list has grown to the size the flight needs.
  for (int i = 0; i < (flying ? 400 : 3); ++i) {
    if (flying) scene.Fly();
    rs->RenderFrame();
    rs->Finish();
  }
  long frames = 0, allocs = 0, shadowMaps = 0;
  for (auto _ : state) {
    if (flying) scene.Fly();
    long before = gAllocations;
    rs->RenderFrame();
    rs->Finish();
    allocs += gAllocations - before;
    shadowMaps += rs->stats().shadowMapsDrawn;
    ++frames;
  }
  state.counters["allocsPerFrame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  // Per hundred frames: the map is drawn again only when the view leaves the part it covers.
  state.counters["shadowMapsPer100"] = frames ? 100.0 * static_cast<double>(shadowMaps) / static_cast<double>(frames) : 0;
  state.counters["drawCalls"] = rs->stats().drawCalls;
  state.counters["visible"] = rs->stats().visibleRenderers;
}

void BM_Floor(benchmark::State& state) {
  auto rs = OpenRenderer();
  if (!rs) {
    state.SkipWithError("no display with OpenGL 3.3 core");
    return;
  }
  Field field(static_cast<int>(state.range(0)));
  FloorScene floor(field);
  for (int i = 0; i < 3; ++i) floor.Frame();
  for (auto _ : state) floor.Frame();
}

// Ours and the floor in turns, frame by frame, so both meet the same machine load; the counters are the
// median frame times and their ratio (the goal: 1.5 or less).
void BM_Ratio(benchmark::State& state) {
  auto rs = OpenRenderer();
  if (!rs) {
    state.SkipWithError("no display with OpenGL 3.3 core");
    return;
  }
  QualitySettings::Reset();
  QualitySettings::SetAntiAliasing(0);
  Field field(static_cast<int>(state.range(0)));
  OurScene scene(field, state.range(2) != 0);
  FloorScene floor(field);
  const bool flying = state.range(1) == 1, running = state.range(1) == 2;
  for (int i = 0; i < 3; ++i) rs->RenderFrame(), rs->Finish(), floor.Frame();
  long shadowMaps = 0, shadowTiles = 0, frames = 0;
  std::vector<double> ours, base;
  ours.reserve(4096), base.reserve(4096);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    if (flying) scene.Fly();
    if (running) scene.Run();
    auto t0 = Clock::now();
    rs->RenderFrame();
    rs->Finish();
    auto t1 = Clock::now();
    shadowMaps += rs->stats().shadowMapsDrawn;
    shadowTiles += rs->stats().shadowTilesDrawn;
    ++frames;
    floor.Frame();
    auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double o = median(ours), b = median(base);
  state.counters["ours_ms"] = o;
  state.counters["floor_ms"] = b;
  state.counters["ratio"] = b > 0 ? o / b : 0;
  // Per frame: whole maps drawn, and tiles of the map drawn again where casters changed.
  state.counters["shadowMaps"] = frames ? static_cast<double>(shadowMaps) / static_cast<double>(frames) : 0;
  state.counters["shadowTiles"] = frames ? static_cast<double>(shadowTiles) / static_cast<double>(frames) : 0;
}

}  // namespace

// Arguments: boxes; multisampling (0 off, 4 as quality level 0 has it); camera still (0), flying (1) or, for
// the ratio, a run (2: the field recycled ahead and the sun turning, so casters and light change every frame);
// a ground plane under the boxes (1) or the boxes alone, as the floor draws them (0).
BENCHMARK(BM_Renderer)
    ->ArgNames({"boxes", "msaa", "flying", "ground"})
    ->Args({2000, 0, 0, 0})
    ->Args({10000, 0, 0, 0})
    ->Args({2000, 0, 1, 0})
    ->Args({10000, 0, 1, 0})
    ->Args({2000, 0, 0, 1})
    ->Args({10000, 0, 0, 1})
    ->Args({10000, 4, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Floor)->ArgName("boxes")->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratio)
    ->ArgNames({"boxes", "flying", "ground"})
    ->Args({2000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({2000, 1, 0})
    ->Args({10000, 1, 0})
    ->Args({2000, 0, 1})
    ->Args({10000, 0, 1})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A run of five seconds at 60 frames a second: casters change and the sun turns all the time.
BENCHMARK(BM_Ratio)
    ->ArgNames({"boxes", "flying", "ground"})
    ->Args({10000, 2, 0})
    ->Args({10000, 2, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
