// The headless frame loop: 10,000 objects with one updating component each, and 1,000 running routines; pools
// swapping objects in and out; many objects destroyed in one frame; and, in turns, how a frame's cost follows
// what changes rather than what exists.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Turns.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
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

// A field of buildings (a box collider each, nothing that updates) in a world with collisions, plus some
// objects that update every frame and move.
struct Field {
  World world;
  PhysicsWorld physics{&world};
  std::vector<SceneObject*> buildings;
  Field(int buildingCount, int updaters) {
    buildings.reserve(static_cast<size_t>(buildingCount));
    for (int i = 0; i < buildingCount; ++i) {
      auto* o = SceneObject::Create("Building");
      o->transform().SetPosition({float(i % 200) * 15.0f, 10, float(i / 200) * 15.0f});
      o->AddComponent<BoxCollider>()->SetSize({10, 20, 10});
      buildings.push_back(o);
    }
    for (int i = 0; i < updaters; ++i) {
      auto* o = SceneObject::Create("Bobber");
      o->transform().SetPosition({float(i % 100) * 10.0f, 100, float(i / 100) * 10.0f});
      o->AddComponent<Bobber>();
    }
    world.Step();
  }
};

// 200 pool swaps a frame (deactivate, move, reactivate, then the frame) on a field of 1,000 buildings and on
// one of 20,000; the goal is a ratio of 1.5 or less.
struct SwappingField : Field {
  size_t next = 0, swapped;
  float x = 0;
  // swappedCount: how many of the buildings take turns in the pools (all of them by default).
  explicit SwappingField(int n, int swappedCount = 0)
      : Field(n, 0), swapped(swappedCount ? size_t(swappedCount) : size_t(n)) {}
  void Frame() {
    for (int i = 0; i < 200; ++i) {
      SceneObject* b = buildings[next];
      next = (next + 7919) % swapped;
      b->SetActive(false);
      x = x > 3000 ? 0 : x + 15.0f;
      Vector3 p = b->transform().localPosition();
      b->transform().SetLocalPosition({x, p.y, p.z});
      b->SetActive(true);
    }
    world.Step();
  }
};
void BM_PoolSwapRatio(benchmark::State& state) {
  bench::MeasureInTurns(
      state, 50, 10, [] { return std::make_unique<SwappingField>(1000); },
      [] { return std::make_unique<SwappingField>(20000); });
}
BENCHMARK(BM_PoolSwapRatio)->Iterations(4)->Unit(benchmark::kMillisecond);

// The same, with the same 1,000 buildings taking turns on both fields: what the field's size costs apart from
// the swapped objects falling out of the cache when there are many more of them.
void BM_PoolSwapRatio_SameSwapped(benchmark::State& state) {
  bench::MeasureInTurns(
      state, 50, 10, [] { return std::make_unique<SwappingField>(1000); },
      [] { return std::make_unique<SwappingField>(20000, 1000); });
}
BENCHMARK(BM_PoolSwapRatio_SameSwapped)->Iterations(4)->Unit(benchmark::kMillisecond);

// The same frame of 200 swaps on fields of growing size: where its cost steps up is where the swapped objects
// stop fitting in the caches, which the ratio above measures along with the engine's own growth.
void BM_PoolSwapByFieldSize(benchmark::State& state) {
  SwappingField f(static_cast<int>(state.range(0)));
  for (int i = 0; i < 20; ++i) f.Frame();
  for (auto _ : state) f.Frame();
}
BENCHMARK(BM_PoolSwapByFieldSize)->Arg(1000)->Arg(2000)->Arg(3000)->Arg(5000)->Arg(20000)->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

// A frame of 1,000 objects that update, alone and among 99,000 still buildings; the goal is a ratio of 1.5 or
// less.
struct StillField : Field {
  StillField(int buildingCount, int updaters) : Field(buildingCount, updaters) {}
  void Frame() { world.Step(); }
};
void BM_SceneFrameRatio(benchmark::State& state) {
  bench::MeasureInTurns(
      state, 50, 10, [] { return std::make_unique<StillField>(0, 1000); },
      [] { return std::make_unique<StillField>(99000, 1000); });
}
BENCHMARK(BM_SceneFrameRatio)->Iterations(4)->Unit(benchmark::kMillisecond);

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

namespace {
class OneShots : public Component {
  ENGINE_COMPONENT(OneShots)
  Routine EndNextFrame() { co_await WaitForNextFrame{}; }
};
}  // namespace

// Many routines of one owner (as a world's event runner owns every event's routine) ending in the same frame:
// each ending must cost the same however many the owner has.
void BM_OneOwnersRoutinesEndTogether(benchmark::State& state) {
  World world;
  auto* owner = SceneObject::Create("Runner")->AddComponent<OneShots>();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) owner->StartRoutine(owner->EndNextFrame());
    state.ResumeTiming();
    world.Step();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OneOwnersRoutinesEndTogether)->Arg(1000)->Arg(8192)->Unit(benchmark::kMillisecond);
