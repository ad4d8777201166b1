// Casts against a field of 20,000 buildings, and the cost of moving colliders each frame.
//
//   bench_physics --benchmark_filter=Raycast
//
// The field is a grid of boxes 15 apart with roofs between 10 and 60 high, over a ground box, like the
// game's building field; "Mesh" variants use one shared triangle-mesh building, as merged templates do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "bench/Turns.h"

namespace {

using engine::Vector3;

constexpr int kBuildings = 20000;
constexpr int kColumns = 200;  // 200 x 100 cells
constexpr float kSpacing = 15;
constexpr int kBuildingLayer = 10, kGroundLayer = 12;

struct Lcg {
  uint32_t s = 12345;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

std::shared_ptr<engine::CollisionMesh> BoxMesh(Vector3 h) {
  auto m = std::make_shared<engine::CollisionMesh>();
  for (int i = 0; i < 8; ++i) m->vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) m->indices.insert(m->indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return m;
}

struct Field {
  engine::World world;
  engine::PhysicsWorld physics{nullptr};
  std::vector<engine::SceneObject*> buildings;
  float width = kColumns * kSpacing, depth = (kBuildings / kColumns) * kSpacing;

  explicit Field(bool meshes) {
    Lcg r;
    auto ground = world.CreateObject("Ground");
    ground->SetLayer(kGroundLayer);
    ground->transform().SetPosition({width / 2, -1, depth / 2});
    ground->AddComponent<engine::BoxCollider>()->SetSize({width + 100, 2, depth + 100});
    auto mesh = BoxMesh({5, 0.5f, 5});
    buildings.reserve(kBuildings);
    for (int i = 0; i < kBuildings; ++i) {
      float h = r.Range(10, 60);
      auto* o = world.CreateObject("Building");
      o->SetLayer(kBuildingLayer);
      o->transform().SetPosition({(i % kColumns) * kSpacing, h / 2, (i / kColumns) * kSpacing});
      if (meshes) {
        o->transform().SetLocalScale({1, h, 1});
        o->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
      } else {
        o->AddComponent<engine::BoxCollider>()->SetSize({10, h, 10});
      }
      buildings.push_back(o);
    }
    physics.Step();
  }
};

// One field at a time: colliders join the current collision world, so two fields can't live side by side.
std::unique_ptr<Field>& FieldSlot() {
  static std::unique_ptr<Field> field;
  return field;
}
Field& GetField(bool meshes) {
  std::unique_ptr<Field>& field = FieldSlot();
  static bool fieldMeshes = false;
  if (!field || fieldMeshes != meshes) {
    field.reset();
    field = std::make_unique<Field>(meshes);
    fieldMeshes = meshes;
  }
  return *field;
}
Field& BoxField() { return GetField(false); }
Field& MeshField() { return GetField(true); }

constexpr int kMask = (1 << kBuildingLayer) | (1 << kGroundLayer);

// The hover probe: straight down from above the roofs.
void Probe(benchmark::State& state, Field& f) {
  Lcg r;
  engine::RaycastHit hit;
  int64_t hits = 0;
  for (auto _ : state) {
    Vector3 o(r.Range(0, f.width), 80, r.Range(0, f.depth));
    hits += f.physics.Raycast(o, Vector3::down(), &hit, 200, kMask);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
void BM_Raycast_Down(benchmark::State& s) { Probe(s, BoxField()); }

// The same probe the way the craft casts it: from a point that moves on a little each frame.
void BM_Raycast_Down_Following(benchmark::State& state) {
  Field& f = BoxField();
  engine::RaycastHit hit;
  float x = 0, z = f.depth / 2;
  for (auto _ : state) {
    x += 10;
    if (x > f.width) x = 0;
    benchmark::DoNotOptimize(f.physics.Raycast({x, 80, z}, Vector3::down(), &hit, 200, kMask));
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_Raycast_Down_Mesh(benchmark::State& s) { Probe(s, MeshField()); }

// The shadow ray: long and slanted, toward a low sun, from above the field.
void Shadow(benchmark::State& state, Field& f) {
  Lcg r;
  engine::RaycastHit hit;
  const Vector3 toSun = Vector3(1, 0.25f, 0.3f).normalized();
  for (auto _ : state) {
    Vector3 o(r.Range(0, f.width), r.Range(5, 40), r.Range(0, f.depth));
    benchmark::DoNotOptimize(f.physics.Raycast(o, toSun, &hit, 2000, kMask, engine::QueryTriggers::Collide));
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_Raycast_Shadow(benchmark::State& s) { Shadow(s, BoxField()); }
void BM_Raycast_Shadow_Mesh(benchmark::State& s) { Shadow(s, MeshField()); }

// The head-on test: short rays ahead of the craft.
void BM_Raycast_Short(benchmark::State& state) {
  Field& f = BoxField();
  Lcg r;
  engine::RaycastHit hit;
  for (auto _ : state) {
    Vector3 o(r.Range(0, f.width), r.Range(1, 30), r.Range(0, f.depth));
    benchmark::DoNotOptimize(f.physics.Raycast(o, Vector3::right(), &hit, 8, 1 << kBuildingLayer));
  }
  state.SetItemsProcessed(state.iterations());
}

// The tester's look-ahead spheres (radius 1, 750 long) and the shield's free-spot sweep (radius 30, no limit).
void Sweep(benchmark::State& state, float radius, float length) {
  Field& f = BoxField();
  Lcg r;
  engine::RaycastHit hit;
  for (auto _ : state) {
    Vector3 o(r.Range(0, f.width / 2), r.Range(2, 70), r.Range(0, f.depth));
    benchmark::DoNotOptimize(f.physics.SphereCast(o, radius, Vector3::right(), &hit, length, kMask));
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_SphereCast_R1_750(benchmark::State& s) { Sweep(s, 1, 750); }
void BM_SphereCast_R30_Unlimited(benchmark::State& s) { Sweep(s, 30, engine::Mathf::Infinity); }

void BM_OverlapSphere_R12(benchmark::State& state) {
  Field& f = BoxField();
  Lcg r;
  std::vector<engine::Collider*> found;
  for (auto _ : state) {
    Vector3 c(r.Range(0, f.width), r.Range(0, 40), r.Range(0, f.depth));
    benchmark::DoNotOptimize(f.physics.OverlapSphere(c, 12, found, kMask));
  }
  state.SetItemsProcessed(state.iterations());
}

// A frame's physics step with N of the 20,000 buildings moved (a bob of under a unit, each staying in its
// cell of the broad phase), or all of them shifted far (the floating origin).
void BM_Step_MoveColliders(benchmark::State& state) {
  Field& f = BoxField();
  const int n = int(state.range(0));
  float t = 0;
  for (auto _ : state) {
    t += 0.1f;
    for (int i = 0; i < n; ++i) {
      engine::Transform& tr = f.buildings[size_t(i) * (kBuildings / n)]->transform();
      Vector3 p = tr.localPosition();
      p.y += (i & 1) ? 0.3f : -0.3f;
      tr.SetLocalPosition(p);
    }
    f.physics.Step();
  }
  state.counters["moved"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

// Every building moved along x, then the step.
void ShiftField(Field& f, float dx) {
  for (auto* b : f.buildings) {
    Vector3 p = b->transform().localPosition();
    p.x += dx;
    b->transform().SetLocalPosition(p);
  }
  f.physics.Step();
}

// Every building shifted far and back: by 500, or by a whole chunk as the game's floating origin does.
void BM_Step_FloatingOriginShiftAll(benchmark::State& state) {
  Field& f = BoxField();
  float shift = -float(state.range(0));
  for (auto _ : state) {
    ShiftField(f, shift);
    shift = -shift;
  }
  // Back where it was, for the rows after this one.
  if (state.iterations() % 2) ShiftField(f, shift);
  state.SetItemsProcessed(state.iterations() * kBuildings);
}

// Pools at work: N buildings go back to their pool and N others come out somewhere else, each frame. The
// scene's frame runs too, as in the game: what activation leaves for it to do is part of the cost.
void BM_Step_PoolChurn(benchmark::State& state) {
  Field& f = BoxField();
  const int n = int(state.range(0));
  size_t next = 0;
  Lcg r;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      engine::SceneObject* b = f.buildings[next];
      next = (next + 7919) % f.buildings.size();
      b->SetActive(false);
      Vector3 p = b->transform().localPosition();
      b->transform().SetLocalPosition({r.Range(0, f.width), p.y, r.Range(0, f.depth)});
      b->SetActive(true);
    }
    f.world.Step();
    f.physics.Step();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Step_Idle(benchmark::State& state) {
  Field& f = BoxField();
  for (auto _ : state) f.physics.Step();
}

// A field of n box colliders on a grid, nothing moving: what an idle step costs as the world grows.
struct StillField {
  engine::World world;
  engine::PhysicsWorld physics{nullptr};
  explicit StillField(int n) {
    const int columns = 400;
    for (int i = 0; i < n; ++i) {
      auto* o = world.CreateObject("Building");
      o->SetLayer(kBuildingLayer);
      o->transform().SetPosition({(i % columns) * kSpacing, 10, (i / columns) * kSpacing});
      o->AddComponent<engine::BoxCollider>()->SetSize({10, 20, 10});
    }
    physics.Step();
  }
  void Frame() { physics.Step(); }
};

// The idle step at 1,000 and at 100,000 colliders, in turns; the goal is a ratio of 2 or less.
void BM_Step_IdleRatio(benchmark::State& state) {
  FieldSlot().reset();  // its colliders would join each new collision world
  bench::MeasureInTurns(
      state, 500, 10, [] { return std::make_unique<StillField>(1000); },
      [] { return std::make_unique<StillField>(100000); });
}

// One controller move per frame at flight speed through the field, at roof height, with its contacts.
void BM_ControllerMove(benchmark::State& state) {
  Field& f = BoxField();
  auto* craft = f.world.CreateObject("Craft");
  craft->transform().SetPosition({7.5f, 30, 7.5f});
  auto* cc = craft->AddComponent<engine::CharacterController>();
  Lcg r;
  for (auto _ : state) {
    Vector3 p = craft->transform().position();
    if (p.x > f.width - 20) craft->transform().SetPosition({7.5f, 30, r.Range(0, f.depth)});
    benchmark::DoNotOptimize(cc->Move({10, r.Range(-1, 1), r.Range(-2, 2)}));
  }
  state.SetItemsProcessed(state.iterations());
  f.world.DestroyImmediate(craft);
}

BENCHMARK(BM_Raycast_Down);
BENCHMARK(BM_Raycast_Down_Following);
BENCHMARK(BM_Raycast_Down_Mesh);
BENCHMARK(BM_Raycast_Shadow);
BENCHMARK(BM_Raycast_Shadow_Mesh);
BENCHMARK(BM_Raycast_Short);
BENCHMARK(BM_SphereCast_R1_750);
BENCHMARK(BM_SphereCast_R30_Unlimited);
BENCHMARK(BM_OverlapSphere_R12);
BENCHMARK(BM_Step_Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_IdleRatio)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_MoveColliders)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_PoolChurn)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_FloatingOriginShiftAll)->Arg(500)->Arg(960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerMove);

}  // namespace
