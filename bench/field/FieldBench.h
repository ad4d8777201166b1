// What the field's benchmarks share: the program headless over a temporary data folder, a run of "Basic"
// at a fixed day seed in a fresh world, and the craft flying itself through the buildings.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "core/GameState.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "engine/io/Application.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace field_bench {

// Headless, with the saves in a fresh temporary folder named after the benchmark; false (the benchmark
// skipped with an error) when no folder can be made.
inline bool HeadlessProgram(benchmark::State& state, const std::string& name) {
  std::string dir = "/tmp/" + name + "_XXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return false;
  }
  engine::Application::SetPersistentDataPath(dir);
  engine::Application::SetHeadless(true);
  return true;
}

// The game's scenes in world and a fresh run of "Basic" at seed 1234: the controller, or null with the
// benchmark skipped.
inline GameState* StartBasic(benchmark::State& state, engine::World& world) {
  GameState* game = FieldFlight::SetUpGame(world);
  auto basic = game ? FieldFlight::LoadWorld("Basic") : nullptr;
  if (!basic || !FieldFlight::StartRun(*game, basic, 1234)) {
    state.SkipWithError("Basic could not be flown");
    return nullptr;
  }
  return game;
}

// The craft's own flight step (hover probe, character controller, the distance it counts) instead of the
// straight move, through the buildings, so it cannot die.
inline void OwnFlightThroughTheBuildings(GameState& game) {
  Player* craft = game.mPlayer.Get();
  engine::DestroyImmediate(craft->gameObject().GetComponent<StraightFlight>());
  craft->SetEnabled(true);
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER, true);
}

}  // namespace field_bench
