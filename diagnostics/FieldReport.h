// The field report: a world flown straight along +x, headless, for a number of regions at a day seed, with
// the scene's tuning, written as JSON lines: first the tuning used, then every region's pattern choice (the
// seed, the draws made since it, the chosen patterns and weights), every region start (length, gap) and
// every chunk assignment (grid position, column from the run's start, outcome, pattern index), in the order
// they happened.
//
//   engine::World world;  engine::PhysicsWorld physics(&world);
//   FieldReport::Options o;  o.world = "Basic";  o.seed = 1234;  o.regions = 3;
//   FieldReport::Run(world, o, std::cout);
//
// tools/field_report is the command; tests compare its output with golden files.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace engine {
class World;
}

class FieldReport {
public:
  struct Options {
    // A built-in world's name, or the path of a world file ending in ".xml".
    std::string world = "Basic";
    int32_t seed = 0;
    int32_t regions = 3;
    int32_t framesPerSecond = 60;
  };
  // Needs a fresh world with a PhysicsWorld. False, logged, when the world or the game's scenes cannot be
  // loaded or the flight does not reach the last region.
  static bool Run(engine::World& world, const Options& options, std::ostream& out);
};
