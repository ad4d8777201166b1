// The spawn manager's run start, clean-up, frame update, visibility wedge and floating origin.
#include "world/WorldSpawnManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameRandom.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/SaveGame.h"
#include "world/GE_Spawn.h"
#include "world/GameEventGroup.h"
#include "world/MovementManager.h"
#include "world/Powerup_RandomSpawner.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/UserWorldPortal.h"
#include "world/WorldDefinition.h"

ENGINE_REGISTER_COMPONENT(WorldSpawnManager)

using engine::Log;
using engine::SceneObject;
using engine::Vector3;

namespace {
bool Dev() { return engine::Application::isDevelopmentBuild(); }
}  // namespace

WorldSpawnManager::WorldSpawnManager() {
  toBeDisabled.reserve(300);
  mRoundCleanupObjects.reserve(30);
  patternSequenceLoopDetector.reserve(30);
  teleportListHelper.reserve(100);
}

// A copy of the template takes its tuning; a run's state is never copied.
WorldSpawnManager::WorldSpawnManager(const WorldSpawnManager& other) : WorldSpawnManager() {
  // Delegating to the default constructor leaves run state at its initial values, so only the
  // fields listed here carry over. A new tuning field needs a line here and in Reflect.
  mBuildingSpawnDistance = other.mBuildingSpawnDistance;
  mDefaultStageTime = other.mDefaultStageTime;
  mDefaultTimeBetweenStages = other.mDefaultTimeBetweenStages;
  mPowerupPrefabs = other.mPowerupPrefabs;
  mFootprintDebugPrefab = other.mFootprintDebugPrefab;
  mWaterPrefab = other.mWaterPrefab;
  mWaterPrefab_Transparent = other.mWaterPrefab_Transparent;
  mCloudPrefabs = other.mCloudPrefabs;
  mWhooshSoundPrefabObj = other.mWhooshSoundPrefabObj;
  fieldObserver = other.fieldObserver;
}

WorldSpawnManager::~WorldSpawnManager() = default;

// Visits the fields the copy constructor takes, except fieldObserver, which is copied but not
// visited.
void WorldSpawnManager::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mBuildingSpawnDistance", mBuildingSpawnDistance);
  engine::Visit(v, "mDefaultStageTime", mDefaultStageTime);
  engine::Visit(v, "mDefaultTimeBetweenStages", mDefaultTimeBetweenStages);
  engine::Visit(v, "mPowerupPrefabs", mPowerupPrefabs);
  engine::Visit(v, "mFootprintDebugPrefab", mFootprintDebugPrefab);
  engine::Visit(v, "mWaterPrefab", mWaterPrefab);
  engine::Visit(v, "mWaterPrefab_Transparent", mWaterPrefab_Transparent);
  engine::Visit(v, "mCloudPrefabs", mCloudPrefabs);
  engine::Visit(v, "mWhooshSoundPrefabObj", mWhooshSoundPrefabObj);
}

void WorldSpawnManager::Awake() {
  // Only live templates without a parent are marked; empty rows and templates that sit under
  // another object are passed over.
  for (const PowerupPrefabInfo& row : mPowerupPrefabs)
    if (SceneObject* t = row.Template.Get(); t && !t->transform().parent()) engine::World::Get().MarkTemplate(t);
}

Player* WorldSpawnManager::player() const { return mPlayer.Get(); }
void WorldSpawnManager::SetPlayer(Player* p) { mPlayer = p; }

void WorldSpawnManager::StaticInit() { CallJournal::Note("WorldSpawnManager.StaticInit"); }

// ---------------------------------------------------------------------------------------------------------
// Run start

void WorldSpawnManager::StartRound(WorldDefinition* world) {
  CallJournal::Note("WorldSpawnManager.StartRound");
  if (Dev()) Log::Info("WorldSpawnManager.StartRound()");
  GameState* game = GameState::Instance();
  // A freed world's address can be reused by a new one, so equal pointers alone do not prove it is
  // the same world. The expired weak pointer reveals that case and forces a full build.
  const bool ownerGone = mWorldOwnerSet && mWorldOwner.expired();
  // Must be worked out before worldDef is overwritten on the next line. A non-null mChunks shows
  // that a world has been built and has pools to reuse.
  const bool sameWorld = worldDef == world && mChunks && !ownerGone;
  worldDef = world;
  // Ownership is tracked only when the game's shared pointer holds this world. For a world owned
  // elsewhere the flag stays false and the pointer comparison decides alone.
  mWorldOwnerSet = game && game->worldDef.get() == world;
  mWorldOwner = mWorldOwnerSet ? std::weak_ptr<WorldDefinition>(game->worldDef) : std::weak_ptr<WorldDefinition>();
  nextSpawnChunkIdx = 0;
  // OpenGL 3.3 core is shader model 4 and more.
  ShaderModel = 40;
  subGridWidth = GridSize() / static_cast<float>(mChunkSubgridSubdivisions);
  if (!mShadowPlaneObj) mShadowPlaneObj = SceneObject::Create("ShadowPlaneObj");

  stageCaches.clear();
  // One fresh cache has to exist before the clean-up below, which resets the current stage cache
  // through CleanupAllStages.
  stageCaches.emplace_back();
  stageCacheIndex = 0;

  if (sameWorld) {
    CleanupWorld(false);
    // Another run of the same world keeps the craft and the pools; the craft is rebuilt only when
    // the chosen ship has changed.
    if (playerShipChanged) {
      InitializePlayer(world);
      playerShipChanged = false;
    }
  } else {
    SpawnObjectsForWorld(world);
  }

  currentStage = -1;
  int32_t leadIn = 3;
  const std::shared_ptr<GameEnvironmentOverride> overrides = game ? game->overrideParms() : nullptr;
  if (overrides && overrides->startStageIndex >= 0) {
    if (Dev()) Log::Info("Doing some special grid offset logic based on overrideParms...");
    // One less than the wanted stage, because the code below prepares currentStage + 1. A start
    // index of 3 gives currentStage 2 and prepares stage 3, with a lead-in of 7 cells unless the
    // player is coming back from a portal world.
    currentStage = overrides->startStageIndex - 1;
    leadIn = game->returningFromPortalWorld ? CalcBlocksForMinTime(mDefaultTimeBetweenStages) : 7;
  }

  if (Player* p = mPlayer.Get()) {
    std::shared_ptr<PlayerDefinition> def;
    if (game && game->worldDef.get() == world && world)
      def = std::shared_ptr<PlayerDefinition>(game->worldDef, &world->playerDef);
    else if (world)
      def = std::make_shared<PlayerDefinition>(world->playerDef);
    p->StartRound(game ? game->roundStats : nullptr, def);
  }

  // Seeded before the first stage is prepared, so random draws from here on start from the date
  // seed; without a game the seed is 0.
  GameRandom::Init(game ? game->GetDateSeed() : 0);
  PreSpawnBuildingsForStage(currentStage + 1, false);
  // Tested before AdvanceStage, while currentStage still holds its starting value. An override
  // that starts at stage 0 also leaves it at -1, so the intro building shows there too.
  if (game)
    if (SceneObject* intro = game->introBuilding.Get()) intro->SetActive(currentStage == -1);
  AdvanceStage(true);
  // The lead-in is counted as negative progress, so remaining plus progress equals the stage's
  // block count. With a lead-in of 3 and 20 blocks, remaining is 23 and progress is -3.
  currentStageGridRemaining = leadIn + currentStageNumBlocks;
  currentStageGridProgress = -leadIn;
  if (fieldObserver) fieldObserver->RegionStarted(currentStage, currentStageNumBlocks, leadIn);

  // Replaces the cell where the last run ended, so UpdatePlayerSquare starts from (-30, 0) and not
  // from old state.
  mPlayerGridX = -30;
  mPlayerGridY = 0;
  UpdatePlayerSquare();
  DistanceSinceCloudSpawn = 0;
  Powerup_RandomSpawner::ResetRound(this);
  UserWorldPortal::ResetRound();
  MovementManager::Cleanup();
}

// The full build for a world that cannot reuse the last one. The craft is made before the chunks
// and pools, and without it the build stops there with an error.
void WorldSpawnManager::SpawnObjectsForWorld(WorldDefinition* world) {
  InitClouds();
  InitPowerupFX();
  InitializePlayer(world);
  if (!mPlayer) {
    Log::Error("Couldn't spawn player!");
    return;
  }
  GameState* game = GameState::Instance();
  if (game)
    if (SceneObject* horizon = game->mHorizon.Get()) horizon->SetActive(world && world->showHorizon);
  CreateWhizByObjects();
  if (game)
    if (SceneObject* ground = game->mGroundObject.Get())
      ground->SetActive(world && !world->groundIsWater && world->showGround);
  if (world && world->groundIsWater) {
    SceneObject* tmpl = (world->hasBakedReflections ? mWaterPrefab_Transparent : mWaterPrefab).Get();
    if (tmpl) {
      // The starting position does not matter, since PostPlayerUpdate moves the water under the
      // craft each time it runs through.
      mWaterObj = engine::Instantiate(*tmpl, Vector3{}, engine::Quaternion::identity());
      mWaterObj->SetActive(true);
    } else {
      Log::Warning("The world's ground is water, but the spawn manager has no water template");
    }
  }

  mChunks = std::make_unique<std::vector<SpawnedChunk>>(static_cast<size_t>(NUM_CHUNKS));
  const size_t classes = world ? world->ObjectDefinitions.size() : 0;
  // One pool per object definition in the same order, so a class index selects both the definition
  // and its pool.
  mBuildingPoolBuckets = std::make_unique<std::vector<BuildingPool>>();
  mBuildingPoolBuckets->reserve(classes);
  for (size_t i = 0; i < classes; ++i) mBuildingPoolBuckets->emplace_back(150);

  // Spawn events may place copies of a class anywhere in the run: their pools get extra copies.
  extraSpawnAmounts.clear();
  if (world) {
    // An explicit stack replaces recursion, so deeply nested event groups cannot exhaust the call
    // stack. A missing root or child is pushed as null and skipped when popped.
    std::vector<GameEventBase*> stack;
    stack.push_back(world->gameEvents.rootGroup.get());
    while (!stack.empty()) {
      GameEventBase* e = stack.back();
      stack.pop_back();
      if (!e) continue;
      // The typeid test limits the count to GE_Spawn itself; a class derived from it passes the
      // cast but is not counted.
      if (auto* spawn = dynamic_cast<GE_Spawn*>(e); spawn && typeid(*e) == typeid(GE_Spawn)) {
        const std::string id = spawn->spawnObjRef.objectID.value_or("");
        const int32_t classIdx = world->GetSpawnObjectIndex(id);
        if (classIdx < 0)
          Log::Warning("GE_Spawn event referenced invalid object class: " + id);
        else
          extraSpawnAmounts[classIdx] += 1;
      }
      if (std::vector<std::unique_ptr<GameEventBase>>* children = e->GetChildrenEvents()) {
        // Popped last-first: pushed in reverse, so the walk visits children in list order.
        for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back(it->get());
      }
    }
  }
  InitializeInWorldScores();
}

void WorldSpawnManager::InitializePlayer(WorldDefinition* world) {
  int32_t shipIndex = SaveGame::GetInt("ShipIndex", 0);
  const int32_t trailIndex = SaveGame::GetInt("TrailIndex", 0);
  // The old craft goes before the checks below, so any early return leaves mPlayer null rather
  // than pointing at a destroyed craft.
  if (Player* old = mPlayer.Get()) engine::DestroyImmediate(&old->gameObject());
  mPlayer = nullptr;
  GameState* game = GameState::Instance();
  if (!game || game->mPlayerPrefab.empty()) return;
  // The negative test comes first because a negative index cast to size_t becomes huge. A stale
  // saved index falls back to ship 0 and the saved value is left as it is.
  if (shipIndex < 0 || static_cast<size_t>(shipIndex) >= game->mPlayerPrefab.size()) {
    Log::Warning("The saved ship " + std::to_string(shipIndex) + " is not one of the game's; flying ship 0");
    shipIndex = 0;
  }
  SceneObject* tmpl = game->mPlayerPrefab[static_cast<size_t>(shipIndex)].Get();
  if (!tmpl) return;
  const Vector3 at = game->mPlayerStartPoint ? game->mPlayerStartPoint->position() : Vector3{};
  SceneObject* copy = engine::Instantiate(*tmpl, at, engine::Quaternion::identity());
  copy->SetName("Player");
  copy->SetActive(true);
  Player* p = copy->GetComponent<Player>();
  if (!p) {
    Log::Error("The craft template " + tmpl->name() + " has no Player component");
    // The copy is already in the scene and active, so it has to be destroyed here or it would stay
    // behind with nothing referring to it.
    engine::DestroyImmediate(copy);
    return;
  }
  mPlayer = p;
  p->SetupTrails(trailIndex);
  std::shared_ptr<PlayerDefinition> def;
  if (world && game->worldDef.get() == world)
    def = std::shared_ptr<PlayerDefinition>(game->worldDef, &world->playerDef);
  else if (world)
    def = std::make_shared<PlayerDefinition>(world->playerDef);
  p->InitGameMode(def);
}

// ---------------------------------------------------------------------------------------------------------
// Clean-up

void WorldSpawnManager::CleanupWorld(bool exitingMode) {
  CallJournal::Note("WorldSpawnManager.CleanupWorld");
  engine::CameraShake::CancelShake();
  if (Player* p = mPlayer.Get()) {
    p->CleanupRound();
    if (exitingMode) {
      engine::DestroyImmediate(&p->gameObject());
      mPlayer = nullptr;
    }
  }
  CleanupAllStages(exitingMode);
  RecycleAllClouds();
  // Has to come before RestartWorldCleanup is started at the end, or that routine would be stopped
  // as well.
  StopAllRoutines();
  mPoolFill = {};
  if (!exitingMode) {
    InitializeInWorldScores();
    // Passing the full queue length works through all pending disables at once, where a normal
    // frame passes only 4. Nothing queued in the old run is left to be disabled during the next
    // one.
    ProcessDisableStack(static_cast<int32_t>(DisableQueueLength()));
  } else {
    if (SceneObject* plane = mShadowPlaneObj.Get()) engine::DestroyImmediate(plane);
    mShadowPlaneObj = nullptr;
    DestroyCloudPool();
    toBeDisabled.clear();
    // The head is an index into toBeDisabled, so it returns to 0 together with the clear;
    // otherwise it would point past the end of the emptied list.
    toBeDisabledHead = 0;
    numPendingDisables = 0;
    Powerup::ResetAllPowerupsList();
    DestroyInWorldScores();
  }

  int destroyed = 0, recycled = 0;
  // By index: a recycle hook may register more run objects, which are cleaned up with the rest.
  for (size_t i = 0; i < mRoundCleanupObjects.size(); ++i) {
    SceneObject* o = mRoundCleanupObjects[i].Get();
    if (!o) continue;
    SpawnObjectScriptBase* s = o->GetComponent<SpawnObjectScriptBase>();
    // Without a script or with class -1 the object belongs to no pool, so it is destroyed in both
    // modes.
    if (!s || s->classIdx == -1) {
      engine::DestroyImmediate(o);
      ++destroyed;
      continue;
    }
    // CleanupAllStages may already have returned this object to its pool. Recycling it again would
    // put one object in the pool twice, and two later spawns could then share it.
    if (!s->recycled) {
      RecycleBuildingIntoBucket(s, s->classIdx, true, false);
      ++recycled;
    }
    // On exit an object is recycled first, so its recycle hooks run, and then destroyed. The alive
    // test covers a hook that has already destroyed it, and one object can raise both counters.
    if (exitingMode && o->IsAlive()) {
      engine::DestroyImmediate(o);
      ++destroyed;
    }
  }
  if (Dev())
    Log::Info("Round cleanup: Destroyed " + std::to_string(destroyed) + " and recycled " + std::to_string(recycled));
  mRoundCleanupObjects.clear();

  if (!exitingMode) {
    StartRoutine("RestartWorldCleanup", RestartWorldCleanup());
  } else {
    Powerup_RandomSpawner::DestroyPools();
    DestroyPowerupFXPools();
    if (SceneObject* water = mWaterObj.Get()) engine::DestroyImmediate(water);
    mWaterObj = nullptr;
    DestroyWhizByObjects();
  }
}

engine::Routine WorldSpawnManager::RestartWorldCleanup() {
  // Resources are shared and freed with their last user, and objects with their destruction: there is no
  // unused-resource sweep or collector to wait for, only the frame boundary they would take.
  co_await engine::WaitForNextFrame{};
}

// Empties each chunk's active list, then marks the chunk unused. Entries are popped before they
// are handled, so the loop ends even if a reference is dead or the building is not recycled.
void WorldSpawnManager::CleanupAllStages(bool destroyBuildings) {
  if (!mChunks) return;
  for (size_t i = 0; i < mChunks->size(); ++i) {
    SpawnedChunk& chunk = (*mChunks)[i];
    std::vector<engine::Ref<SpawnObjectScriptBase>>& active = chunk.activeBuildings.mPool;
    while (!active.empty()) {
      SpawnObjectScriptBase* s = active.back().Get();
      active.pop_back();
      if (!s) continue;
      if (destroyBuildings) {
        // The recycle hooks run before destruction so that a building's scripts can still clean
        // up; a hook may destroy the object itself, hence the alive test.
        s->BroadcastRecycledIntoPool();
        if (s->IsAlive()) engine::DestroyImmediate(&s->gameObject());
      } else if (s->spawnedChunkIdx == static_cast<int32_t>(i)) {
        RecycleBuildingIntoBucket(s, s->classIdx, true, false);
      }
    }
    chunk.mSourceStage = -1;
    chunk.gridX = -1000;
    chunk.gridY = -1000;
    chunk.spawned = false;
  }
  if (stageCaches.empty()) return;
  // Active buildings are gone by now. Destroying also empties the pools through CleanupStage,
  // while a restart keeps the pooled copies and only clears the pre-spawned mark.
  if (destroyBuildings)
    CleanupStage(CurrentStageCache());
  else
    CurrentStageCache().bPreSpawned = false;
}

// Destroys the pooled copies of every class. The pools belong to the manager and not to the stage,
// so the argument only has its flag cleared. The pools themselves remain, empty, and the class
// indexes stay valid.
void WorldSpawnManager::CleanupStage(WorldStage& stage) {
  if (!mBuildingPoolBuckets) {
    Log::Info("Building buckets were null!");
    return;
  }
  for (size_t c = 0; c < mBuildingPoolBuckets->size(); ++c) {
    std::vector<engine::Ref<SpawnObjectScriptBase>>& pool = (*mBuildingPoolBuckets)[c].mPool;
    while (!pool.empty()) {
      SpawnObjectScriptBase* s = pool.back().Get();
      pool.pop_back();
      if (s)
        engine::DestroyImmediate(&s->gameObject());
      else
        Log::Warning("Building was null for class: " + std::to_string(c));
    }
  }
  stage.bPreSpawned = false;
}

void WorldSpawnManager::OnDestroy() { MovementManager::Cleanup(); }

// ---------------------------------------------------------------------------------------------------------
// The frame

void WorldSpawnManager::Update() {
  // Nothing runs before the first stage is set or while time stands still, so a pause with a zero
  // frame time also stops spawning and movement.
  if (currentStage >= 0 && engine::Time::deltaTime() > 0) PostPlayerUpdate();
}

void WorldSpawnManager::PostPlayerUpdate() {
  GameState* game = GameState::Instance();
  if (game && game->CurrentState() == GS_EditMode) return;
  Player* p = mPlayer.Get();
  const Vector3 at = p ? p->transform().position() : Vector3{};
  if (SceneObject* plane = mShadowPlaneObj.Get()) plane->transform().SetPosition({at.x, 0, at.z});
  // Skipped while chunks are being spawned, so the square update does not start again in the
  // middle of that work.
  if (p && !spawningChunks) UpdatePlayerSquare();
  ProcessDisableStack(4);
  // The chunk update may have ended the craft (a region's first events); read it again.
  p = mPlayer.Get();
  if (p) DistanceSinceCloudSpawn += static_cast<float>(p->LastFrameDist());
  UpdateClouds();
  // The apex lies 10 units behind the craft on the x axis, so objects beside it or just behind it
  // still count as visible. If the craft has gone during this frame, the position read at the
  // start is used.
  const Vector3 eye = (p ? p->transform().position() : at) + Vector3{-10, 0, 0};
  // The two normals have no y part and lean 45 degrees either side of +x, which gives a 90 degree
  // wedge that ignores height. They are set before MovementManager::UpdateAll, so tests made there
  // use this frame's wedge.
  playerLeftVisPlane = engine::Plane(Vector3{0.7f, 0, 0.7f}, eye);
  playerRightVisPlane = engine::Plane(Vector3{0.7f, 0, -0.7f}, eye);
  MovementManager::UpdateAll();
  // Adding 10 undoes the eye offset, so the water is centred on the craft, at height 0.
  if (SceneObject* water = mWaterObj.Get()) water->transform().SetPosition({eye.x + 10, 0, eye.z});
}

// An object counts while its sphere of checkRadius touches the inner side of both planes. With the
// craft at the origin the apex is at (-10, 0, 0); a point at (0, 0, 30) is then about 14 units
// outside the right plane, so radius 15 passes and radius 10 fails.
bool WorldSpawnManager::ObjectIsRelevantToPlayer(Vector3 position, float checkRadius) const {
  if (playerLeftVisPlane.GetDistanceToPoint(position) < -checkRadius) return false;
  return playerRightVisPlane.GetDistanceToPoint(position) >= -checkRadius;
}

// ---------------------------------------------------------------------------------------------------------
// Floating origin

void WorldSpawnManager::TeleportEverythingToOrigin() {
  Player* p = mPlayer.Get();
  if (!p) return;
  GameState* game = GameState::Instance();
  teleportListHelper.clear();
  auto add = [&](SceneObject* o) {
    if (o) teleportListHelper.emplace_back(o);
  };
  add(&p->gameObject());
  if (game) {
    if (SunPivot* sun = game->sunPivot()) add(&sun->gameObject());
    add(game->mGroundObject.Get());
    add(game->mHorizonRoot.Get());
  }
  for (const auto& ref : mRoundCleanupObjects) {
    SceneObject* o = ref.Get();
    // A child moves with its parent, so listing it as well could shift it twice. Inactive objects
    // are left where they are.
    if (!o || o->transform().parent() || !o->activeInHierarchy()) continue;
    // Guards against a double shift when an object was registered more than once or was already
    // added above.
    const bool listed = std::any_of(teleportListHelper.begin(), teleportListHelper.end(),
                                    [o](const engine::Ref<SceneObject>& r) { return r.Get() == o; });
    if (!listed) teleportListHelper.emplace_back(o);
  }
  // Rival score markers and active clouds join the list once they exist.
  seam::NotBuilt("WorldSpawnManager.TeleportEverythingToOrigin: score markers and clouds", false);

  // The cast drops the fraction, so the shift is a whole number of cells and the grid stays
  // aligned. If a cell were 100 wide, a craft at x 1250 would give n 12 and a shift of -1200, and
  // would land at 50.
  const auto n = static_cast<int32_t>(p->transform().position().x / GridSize());
  const float shift = -static_cast<float>(n) * GridSize();
  if (Dev()) Log::Info("Teleporting " + std::to_string(teleportListHelper.size()) + " objects to origin..");
  for (const auto& ref : teleportListHelper)
    if (SceneObject* o = ref.Get()) o->transform().Translate(Vector3{shift, 0, 0}, engine::Space::World);
  teleportListHelper.clear();
  // The shift is negative for forward travel, so subtracting it adds the distance removed: 1200 in
  // the example above. The cell index drops by the same 12 cells to match the new position.
  teleportedDistanceTotal -= static_cast<double>(shift);
  mPlayerGridX -= n;
  // Casts made before the next physics step must see the colliders where their objects now are.
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Current()) physics->SyncTransforms();
  Powerup_RandomSpawner::PlayerTeleportedToOrigin(shift);
  UserWorldPortal::PlayerTeleported(shift);
}

// ---------------------------------------------------------------------------------------------------------
// Small services

void WorldSpawnManager::SetupShadowComponent(seam::PlaneShadow* shadow, engine::Renderer* renderer) {
  if (!shadow) return;
  if (ShaderModel < 30) {
    shadow->SetEnabled(false);
    return;
  }
  GameState* game = GameState::Instance();
  // The main camera is the fallback; the left eye's camera replaces it only when that object
  // exists and carries a Camera.
  engine::Camera* cam = engine::Camera::main();
  if (game)
    if (SceneObject* left = game->OculusLeftCam.Get())
      if (engine::Camera* c = left->GetComponent<engine::Camera>()) cam = c;
  shadow->SetCamera(cam);
  SunPivot* sun = game ? game->sunPivot() : nullptr;
  shadow->SetLight(sun ? sun->mSunLight.Get() : nullptr);
  shadow->SetPlane(mShadowPlaneObj ? &mShadowPlaneObj->transform() : nullptr);
  // Without a renderer the shadow keeps whichever one it already has.
  if (renderer) shadow->SetProjectedRenderer(renderer);
}

void WorldSpawnManager::AddRoundCleanupObj(SceneObject* obj) {
  CallJournal::Note("WorldSpawnManager.AddRoundCleanupObj");
  // Duplicates are not filtered. CleanupWorld copes with them, since a second entry finds either a
  // dead reference or an object already marked recycled.
  mRoundCleanupObjects.emplace_back(obj);
}
