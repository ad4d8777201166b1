// The headless frame loop: 10,000 objects with one updating component each, and 1,000 running routines; pools
// churning; and many objects destroyed in one frame.
#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

class Bobber : public Component {
  ENGINE_COMPONENT(Bobber)
  float phase = 0;
  void Update() override {
    phase += Time::deltaTime();
    Vector3 p = transform().localPosition();
    p.y = Mathf::Sin(phase);
    transform().SetLocalPosition(p);
  }
  Routine Tick() {
    for (;;) {
      phase += 0.001f;
      co_await WaitForNextFrame{};
    }
  }
  Routine Sleepy() {
    for (;;) co_await WaitForSeconds{0.25f};
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  World world;
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  std::vector<Bobber*> bobbers;
  for (int i = 0; i < objects; ++i) {
    auto* o = SceneObject::Create("Bobber");
    o->transform().SetPosition({float(i % 100) * 10.0f, 0, float(i / 100) * 10.0f});
    bobbers.push_back(o->AddComponent<Bobber>());
  }
  for (int i = 0; i < routines; ++i) {
    Bobber* b = bobbers[static_cast<size_t>(i) % bobbers.size()];
    if (i % 2) b->StartRoutine(b->Tick());
    else b->StartRoutine(b->Sleepy());
  }
  world.Step();  // starts
  for (auto _ : state) world.Step();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMillisecond);

// Pools at work: every frame 200 of 20,000 objects go back to a pool (deactivated, parked under the pool) and
// 200 come out again (re-rooted, activated).
void BM_PoolChurn(benchmark::State& state) {
  World world;
  SceneObject* pool = SceneObject::Create("Pool");
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 20000; ++i) {
    auto* o = SceneObject::Create("Building");
    o->AddComponent<Bobber>();
    objects.push_back(o);
  }
  world.Step();
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      SceneObject* o = objects[next];
      o->SetActive(false);
      o->transform().SetParent(&pool->transform(), false);
      SceneObject* back = objects[(next + 10000) % objects.size()];
      back->transform().SetParent(nullptr, false);
      back->SetActive(true);
      next = (next + 1) % objects.size();
    }
    world.Step();
  }
}
BENCHMARK(BM_PoolChurn)->Unit(benchmark::kMillisecond);

// N objects, each with an updating component, all handed to Destroy in one frame; times the calls and the frame
// that destroys them.
void BM_DestroyManyInOneFrame(benchmark::State& state) {
  World world;
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<SceneObject*> objects;
  objects.reserve(n);
  for (auto _ : state) {
    state.PauseTiming();
    objects.clear();
    for (size_t i = 0; i < n; ++i) {
      auto* o = SceneObject::Create("Debris");
      o->AddComponent<Bobber>();
      objects.push_back(o);
    }
    world.Step();
    state.ResumeTiming();
    for (SceneObject* o : objects) Destroy(o);
    world.Step();
  }
}
BENCHMARK(BM_DestroyManyInOneFrame)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyManyInOneFrame)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyManyInOneFrame)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// N components enabled this frame (still waiting to join the update list) and destroyed again with
// DestroyImmediate in the same frame, as a pool that fills and empties before its first frame does.
void BM_DestroyImmediateEnabledThisFrame(benchmark::State& state) {
  World world;
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<SceneObject*> objects;
  std::vector<Bobber*> bobbers;
  objects.reserve(n);
  bobbers.reserve(n);
  for (auto _ : state) {
    state.PauseTiming();
    objects.clear();
    bobbers.clear();
    for (size_t i = 0; i < n; ++i) {
      auto* o = SceneObject::Create("Debris");
      objects.push_back(o);
      bobbers.push_back(o->AddComponent<Bobber>());
    }
    state.ResumeTiming();
    for (Bobber* b : bobbers) DestroyImmediate(b);
    state.PauseTiming();
    for (SceneObject* o : objects) DestroyImmediate(o);
    world.Step();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DestroyImmediateEnabledThisFrame)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyImmediateEnabledThisFrame)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyImmediateEnabledThisFrame)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
