/*
 * Gets a game running without its menus and flies the craft in a straight line. SetUpGame loads
 * the scenes and fills in the GameState, LoadWorld turns a name or path into a shared definition,
 * and StartRun hands that to the controller and swaps the craft's Player component for
 * StraightFlight. SetUpGame has to come first, because StartRun works on the state it prepared.
 * Failures come back as null or false.
 */
#include "diagnostics/FieldFlight.h"

#include "core/GameState.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "ui/VelkoraHUD.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/GameEventAssetLibrary.h"
#include "world/WorldSaveLoad.h"
#include "world/WorldSpawnManager.h"

ENGINE_REGISTER_COMPONENT(StraightFlight)

using engine::Log;

void StraightFlight::Update() {
  Player* p = gameObject().GetComponent<Player>();
  if (!p) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform& t = transform();
  // Only x changes; y and z carry over. At speed 50 and a frame of 0.02 s the craft advances 1
  // unit.
  t.SetPosition(t.position() + engine::Vector3{p->CurrentStageSpeed() * dt, 0, 0});
}

GameState* FieldFlight::SetUpGame(engine::World& world) {
  if (world.LoadScene("Main") < 0 || world.LoadScene("AssetLibrary") < 0) {
    Log::Error("The game's scenes (scenes/Main, scenes/AssetLibrary) could not be loaded");
    return nullptr;
  }
  GameState* game = GameState::Instance();
  auto* library = world.FindObjectOfType<GameEventAssetLibrary>();
  if (!game || !library) {
    Log::Error("scenes/Main has no GameState, or scenes/AssetLibrary no GameEventAssetLibrary");
    return nullptr;
  }
  // Runs are started here, not through the menus.
  game->runLoadSequence = false;
  game->mAssetLibrary = library;
  SaveGame::Init();
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->Init();
  // The prefab is only a template: the instance is activated and given to the game, and Init is
  // skipped if the game ends up with no pivot.
  if (engine::SceneObject* tmpl = game->SunPivotPrefab.Get()) {
    engine::SceneObject* sun = engine::Instantiate(*tmpl);
    sun->SetActive(true);
    game->SetSunPivot(sun->GetComponent<SunPivot>());
    if (SunPivot* pivot = game->sunPivot()) pivot->Init();
  }
  // As the load sequence records it: each run start puts the shadow distance back to it.
  game->shadowDistanceDefault = engine::QualitySettings::shadowDistance();
  // The stats object has to exist before InitializeStats, which takes it by reference.
  game->mStats = std::make_shared<PlayerCurrentStats>();
  if (PlayerStats* logic = game->mStatsLogic.Get()) logic->InitializeStats(*game->mStats);
  // As the load sequence does: the movement records and the shared events, with the event runner's object.
  MovementManager::init();
  GameEventStateManager::Init();
  return game;
}

std::shared_ptr<WorldDefinition> FieldFlight::LoadWorld(const std::string& nameOrPath) {
  std::unique_ptr<WorldSaveData> data;
  // The size test keeps the start position from wrapping below zero. "a.xml" is read as a file,
  // while a bare ".xml" or "A.XML" is taken as a built-in name, since the match is case-sensitive.
  if (nameOrPath.size() > 4 && nameOrPath.compare(nameOrPath.size() - 4, 4, ".xml") == 0) {
    const std::optional<std::string> text = engine::ReadFile(nameOrPath);
    if (!text) {
      Log::Error("Couldn't read the world file " + nameOrPath);
      return nullptr;
    }
    data = WorldSaveLoad::ParseXMLFromStream(*text);
    if (data && data->worldDef) WorldSaveLoad::PostLoadWorldDef(*data->worldDef, false);
  } else {
    data = WorldSaveLoad::LoadFromFile(nameOrPath, false, GameState::BUILTIN_WORLD_DIR, true);
  }
  if (!data || !data->worldDef) {
    Log::Error("The world " + nameOrPath + " could not be loaded");
    return nullptr;
  }
  return std::shared_ptr<WorldDefinition>(std::move(data->worldDef));
}

bool FieldFlight::StartRun(GameState& game, std::shared_ptr<WorldDefinition> world, int32_t seed, bool restart) {
  game.FixedSeed = seed;
  // Decided before the move below empties world. It compares pointers, so a second LoadWorld of
  // the same world leads to a full start, not a quick restart.
  const bool again = restart && game.worldDef == world && game.spawnManager();
  game.worldDef = std::move(world);
  if (again) {
    game.NotifyPlayerDied();
    game.NotifyPlayerRestart();
  } else {
    game.StartRound(false);
  }
  Player* p = game.mPlayer.Get();
  if (!p) return false;
  p->SetEnabled(false);
  // After a quick restart the craft may still have its StraightFlight; a second one would move it
  // twice a frame.
  if (!p->gameObject().GetComponent<StraightFlight>()) p->gameObject().AddComponent<StraightFlight>();
  return true;
}
