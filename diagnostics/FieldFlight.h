// Headless fly-throughs of the field, for the field report, the fly-through tests and the benchmarks: the
// game's own scenes with the controller's load sequence off, a world read and completed for play, and a
// craft flown straight along +x at its region's speed, through whatever stands in its way.
//
//   engine::World world;  engine::PhysicsWorld physics(&world);
//   GameState* game = FieldFlight::SetUpGame(world);
//   std::shared_ptr<WorldDefinition> basic = FieldFlight::LoadWorld("Basic");
//   FieldFlight::StartRun(*game, basic, 1234);      // a fresh run at that day seed
//   for (int i = 0; i < 600; ++i) world.Step();
//
// Everything stays in memory: nothing here saves the player's progress.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Component.h"

class GameState;
class WorldDefinition;
namespace engine {
class World;
}

// Moves the craft's object straight along +x at the craft's region speed, once a frame before the spawn
// manager looks at it. The craft's own flight is switched off meanwhile.
class StraightFlight : public engine::Component {
  ENGINE_COMPONENT(StraightFlight)
  int UpdateOrder() const override { return -10; }
  void Update() override;
};

class FieldFlight {
public:
  // Loads the scenes "Main" and "AssetLibrary" into world and readies the controller for runs as its load
  // sequence would (save store keys, progress record, the sun, the shell). Null, logged, when a scene is
  // missing.
  static GameState* SetUpGame(engine::World& world);
  // A world by built-in name ("Basic") or by the path of a world file (ending in ".xml"), completed for play.
  // Null, logged, when it cannot be read.
  static std::shared_ptr<WorldDefinition> LoadWorld(const std::string& nameOrPath);
  // A fresh run of world at the fixed day seed (a quick restart when it is already the controller's world
  // and restart is set), then the craft is handed to StraightFlight. False without a craft.
  static bool StartRun(GameState& game, std::shared_ptr<WorldDefinition> world, int32_t seed, bool restart = false);
};
