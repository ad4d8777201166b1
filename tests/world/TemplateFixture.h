// A running game for template tests: a world with collision, the shipped asset library
// (data/scenes/AssetLibrary.json) and a game controller that holds it, so load completion runs as it does
// in the game (templates hidden once finalised).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "world/GameEventAssetLibrary.h"
#include "world/WorldSaveLoad.h"

namespace worldtest {

// Builds a live engine world for a test, loads the asset library scene into it, and turns small
// structs into world XML that the real loader reads. A test describes definitions and patterns as
// Def and Pattern values, has WorldXml make the document, passes it to Load and then inspects the
// completed world. SetUp comes before Load, because completion runs against the game controller
// and library set up there. Process-wide game state is reset on both sides of a test, so that one
// test's state does not reach the next.
class TemplateTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameState::ResetProcessState();
    world = std::make_unique<engine::World>();
    physics = std::make_unique<engine::PhysicsWorld>(world.get());
    ASSERT_GE(world->LoadScene("AssetLibrary"), 0);
    library = world->FindObjectOfType<GameEventAssetLibrary>();
    // A failed ASSERT here ends SetUp and GoogleTest skips the test body, so tests may use library
    // and game without null checks.
    ASSERT_NE(library, nullptr);
    game = engine::SceneObject::Create("GameState")->AddComponent<GameState>();
    game->mAssetLibrary = library;
  }
  void TearDown() override {
    // Declared first so that it is destroyed last and captures what the teardown below logs.
    engine::LogCapture quiet;
    // Physics was built on a raw pointer to the world, so it goes first.
    physics.reset();
    world.reset();
    GameState::ResetProcessState();
  }

  // Reads the document and completes it as world entry does.
  std::unique_ptr<WorldSaveData> Load(const std::string& xml, bool editorMode = false) {
    std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(xml);
    if (!data) {
      // ADD_FAILURE marks the test as failed but lets it run on, so the caller must still check
      // for null. ASSERT macros cannot be used in a function that returns a value.
      ADD_FAILURE() << "the test document does not read";
      return nullptr;
    }
    WorldSaveLoad::PostLoadWorldDef(*data->worldDef, editorMode);
    return data;
  }

  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::PhysicsWorld> physics;
  // Neither pointer owns its object, and both are stale once TearDown has reset the world.
  GameEventAssetLibrary* library = nullptr;
  GameState* game = nullptr;
};

// Small world documents: definitions and patterns as the file writes them.
struct Vec {
  float x = 0, y = 0, z = 0;
};

// The stream keeps its default six significant digits, so 15.66234 comes out as 15.6623; choose
// test values that survive this.
inline std::string V(const char* name, Vec v) {
  std::ostringstream s;
  s << "<" << name << " x=\"" << v.x << "\" y=\"" << v.y << "\" z=\"" << v.z << "\" />";
  return s.str();
}

// Scale starts at one and not zero, so a child that sets only its id and position keeps its size.
struct Child {
  std::string id;
  Vec position;
  Vec rotation;
  Vec scale{1, 1, 1};
};

struct Def {
  std::string id;
  std::string primitive = "Cube";
  std::string material = "default";
  std::string event;
  bool noCollision = false;
  std::vector<Child> children;
  Vec offset;
  Vec rotation;
  Vec scale{1, 1, 1};
};

// Strings go in unescaped, so an id or event name must not hold characters such as an ampersand or
// a quote.
inline std::string DefXml(const Def& d) {
  std::string x = "<SpawnObjectInfo id=\"" + d.id + "\" primitive_id=\"" + d.primitive + "\" EventName=\"" + d.event +
                  "\" no_collision=\"" + (d.noCollision ? "true" : "false") + "\"><material><id>" + d.material +
                  "</id></material><childrenSpawnInfos>";
  for (const Child& c : d.children)
    x += "<SpawnObjectChild id=\"" + c.id + "\">" + V("localPosition", c.position) + V("localRotation", c.rotation) +
         V("localScale", c.scale) + "</SpawnObjectChild>";
  x += "</childrenSpawnInfos>" + V("offset", d.offset) + V("rotation", d.rotation) + V("scale", d.scale) +
       "</SpawnObjectInfo>";
  return x;
}

// Each pattern: (cell, class) pairs.
using Pattern = std::vector<std::pair<int, int>>;

// List order gives the indices: the pair {130, 0} places the first definition in cell 130.
// Settings left out here keep their constructor values when read.
inline std::string WorldXml(const std::vector<Def>& defs, const std::vector<Pattern>& patterns,
                            bool groundIsWater = false, const std::string& groundMaterial = "") {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<WorldSaveData "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
      "<worldDef world_name=\"Templates\"><groundMaterial><id>" +
      groundMaterial + "</id></groundMaterial><groundIsWater>" + (groundIsWater ? "true" : "false") +
      "</groundIsWater><ObjectDefinitions>";
  for (const Def& d : defs) x += DefXml(d);
  x += "</ObjectDefinitions><patterns><mPatterns>";
  for (const Pattern& p : patterns) {
    x += "<ChunkSpawnPattern><spawnObjects>";
    for (auto [cell, cls] : p)
      x += "<WorldObj loc=\"" + std::to_string(cell) + "\" class=\"" + std::to_string(cls) + "\" />";
    x += "</spawnObjects></ChunkSpawnPattern>";
  }
  x += "</mPatterns></patterns></worldDef></WorldSaveData>";
  return x;
}

}  // namespace worldtest
