// The craft's frame step over a field of 20,000 building colliders: wanted velocity, the hover probe (one
// downward cast), the controller's move (its sweeps) and the bank.
//
//   bench_core --benchmark_filter=CraftStep
//
// The field is a grid of boxes 15 apart with roofs between 10 and 60 high, over a ground box, like the game's
// building field. The craft flies along a street between two rows over the roofs of low buildings, and is
// put back at the street's start when it reaches the far end, so every step is an ordinary flying step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/GameSounds.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

using engine::Vector3;

constexpr int kBuildings = 20000;
constexpr int kColumns = 200;  // along x
constexpr float kSpacing = 15;
constexpr int kBuildingLayer = 10, kGroundLayer = 12;
constexpr int kStreetRow = 50;  // the row of low roofs the craft flies over

struct Lcg {
  uint32_t s = 12345;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct Field {
  engine::World world;
  engine::PhysicsWorld physics{nullptr};
  Player* player = nullptr;
  float width = kColumns * kSpacing, depth = (kBuildings / kColumns) * kSpacing;

  Field() {
    Lcg r;
    // The game controller, as in the game (without one, every look-up of it searches the scene).
    world.CreateObject("GameState")->AddComponent<GameState>();
    auto ground = world.CreateObject("Ground");
    ground->SetLayer(kGroundLayer);
    ground->transform().SetPosition({width / 2, -1, depth / 2});
    ground->AddComponent<engine::BoxCollider>()->SetSize({width + 100, 2, depth + 100});
    for (int i = 0; i < kBuildings; ++i) {
      const int row = i / kColumns;
      const float h = row == kStreetRow ? 2.0f : r.Range(10, 60);
      auto* o = world.CreateObject("Building");
      o->SetLayer(kBuildingLayer);
      o->transform().SetPosition({(i % kColumns) * kSpacing, h / 2, row * kSpacing});
      o->AddComponent<engine::BoxCollider>()->SetSize({10, h, 10});
    }
    auto* ship = world.CreateObject("Player");
    ship->SetLayer(11);
    ship->AddComponent<engine::CharacterController>();
    auto* pivot = world.CreateObject("ShipPivot");
    pivot->transform().SetParent(&ship->transform(), false);
    player = ship->AddComponent<Player>();
    player->mShipPivot = &pivot->transform();
    player->character = ship->GetComponent<engine::CharacterController>();
    player->playerDef = std::make_shared<PlayerDefinition>();
    player->roundStats = std::make_shared<CurrentRoundStats>();
    player->roundStats->distance = 100;
    player->accel = 150;
    player->absoluteMaxSpeed = 1000;
    player->maxSpeed = player->maxSpeedTarget = 600;
    player->desiredFloatHeight = 2.6f;
    player->bRacing = true;
    player->OverrideSteering(0.2f);
    Restart();
    physics.Step();
    world.Step();  // a frame time for the step
  }
  void Restart() {
    // Facing +x along the street, at hover height over its low roofs.
    player->transform().SetPositionAndRotation({30, 2 + 3.6f, kStreetRow * kSpacing},
                                               engine::Quaternion::Euler(0, 90, 0));
    player->mDesiredVelocity = {600, 0, 0};
    physics.SyncTransforms();
  }
};

void BM_CraftStep(benchmark::State& state) {
  engine::LogCapture quiet;  // the stand-ins' "not built yet" lines
  static Field f;
  for (auto _ : state) {
    f.player->DoPhysics();
    if (f.player->transform().position().x > f.width - 60) f.Restart();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CraftStep);

// The portal worlds' and the credits' tracks, made when the asset library loads: one synthesis of each.
//
//   bench_core --benchmark_filter=WorldTrack
void BM_WorldTrackSynthesis(benchmark::State& state) {
  static const char* const tracks[] = {GameSounds::VoidTheme,  GameSounds::SkyCityTheme, GameSounds::FishTheme,
                                       GameSounds::TreesTheme, GameSounds::SunriseTheme, GameSounds::CreditsTheme};
  const char* name = tracks[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) {
    // Nothing else holds it, so every load makes it anew.
    std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::Load(name);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_WorldTrackSynthesis)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
