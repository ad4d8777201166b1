// The headless frame loop: 10,000 objects with one updating component each, and 1,000 running routines.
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

}  // namespace
