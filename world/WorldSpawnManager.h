// The spawn manager: lays the endless field around the craft during a run of a world. The game controller
// copies it from its template (GameState::mSpawnManagerPrefab) when a world is first played, keeps it while
// the player stays in that world and destroys it with everything it spawned when the player leaves.
//
//   manager->StartRound(world);        // first run of a world, or a quick restart in it
//   ...                                // each frame (after the craft): rows ahead, recycling behind
//   manager->CleanupWorld(true);       // leaving the world: pools, craft and run objects destroyed
//
// The field is cut into chunks of 960 by 960 units (x along the flight, z across). Twelve chunk slots
// follow the craft: its own chunk and the three side by side in each of the next two columns get a spawn
// pattern, and each chunk places its pattern row by row (rows of 15 units) as they come within the spawn
// distance. Regions are runs of chunk columns after a gap of empty ones; each region draws its patterns from
// the day's seed, so everyone flying a world on the same day meets the same field. Objects come from one
// pool per object definition and go back to it behind the craft. Four columns before each region from the
// second on, the craft and everything that belongs to the run are shifted back along x by whole chunks (the
// floating origin), so positions stay small.
//
// The source is split by concern: WorldSpawnManager.cpp (run start, clean-up, the frame), ...Chunks.cpp
// (chunk slots and rows), ...Stages.cpp (regions and pattern choice), ...Pools.cpp (pools and recycling) and
// ...Ambient.cpp (what later parts of the game bring: clouds, pickups, portals).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "world/Powerup.h"

class Player;
class SpawnObjectInfo;
class SpawnObjectScriptBase;
class ChunkSpawnPattern;
class WorldDefinition;
namespace engine {
class Renderer;
class SceneObject;
}  // namespace engine
namespace seam {
class PlaneShadow;
}

// A stack of spawned objects: a class pool (the ready copies of one object definition) or a chunk's list of
// the objects it placed.
class BuildingPool {
public:
  explicit BuildingPool(size_t capacity = 150) { mPool.reserve(capacity); }
  std::vector<engine::Ref<SpawnObjectScriptBase>> mPool;
};

// One chunk slot of the field.
class SpawnedChunk {
public:
  // -100 when the slot is made, -1000 after a full clean-up.
  int32_t gridX = -100;
  int32_t gridY = 0;
  // The next pattern row to place, 0 to 64.
  int32_t nextSpawnRow = 0;
  // The slot holds a chunk of the field.
  bool spawned = false;
  BuildingPool activeBuildings{175};
  int32_t mSourceStage = -1;
  // The chunk's pattern in the world's list; -1 for a chunk left empty.
  int32_t mPatternIdx = -1;
  int32_t spawnChunkID = 0;
};

// One entry of a region's pattern selection. Weight 0: reached only as the continuation of another pattern.
class PatternSelection {
public:
  PatternSelection(int32_t idx, float weight) : patternIdx(idx), patternWeight(weight) {}
  int32_t patternIdx = -1;
  float patternWeight = 0;
};

// The region cache: the current region's pattern selection, and whether the pools are filled for it.
class WorldStage {
public:
  static constexpr int32_t NUM_PATTERNS_PER_STAGE = 8;
  bool bPreSpawned = false;
  // Absent until the first choice.
  std::unique_ptr<std::vector<PatternSelection>> mStageSpawnPatterns;
  bool IsPreSpawned() const { return bPreSpawned; }
};

// Told of the field's choices as they are made: the field report and the tests listen.
class FieldObserver {
public:
  virtual ~FieldObserver() = default;
  // A region's pattern selection: the seed the generator was last given, the draws made since, the result.
  virtual void PatternsChosen(int32_t /*stageIdx*/, int32_t /*seed*/, int32_t /*draws*/,
                              const std::vector<PatternSelection>& /*chosen*/) {}
  // A region has begun: its length and its gap, in chunk columns.
  virtual void RegionStarted(int32_t /*stage*/, int32_t /*numBlocks*/, int32_t /*gap*/) {}
  // A chunk was assigned (or refused a slot). column counts from the start of the run, across floating-origin
  // shifts. outcome: "random", "continuation", "gap", "regionEnd", "outOfRange" or "noSlot".
  virtual void ChunkAssigned(int32_t /*gridX*/, int32_t /*gridY*/, int32_t /*column*/, const char* /*outcome*/,
                             int32_t /*patternIdx*/) {}
};

class WorldSpawnManager : public engine::Component {
  ENGINE_COMPONENT(WorldSpawnManager)
  WorldSpawnManager();
  WorldSpawnManager(const WorldSpawnManager& other);
  ~WorldSpawnManager() override;

  // --- Constants ----------------------------------------------------------------------------------------
  static constexpr int32_t mChunkSubgridSubdivisions = 64;
  static constexpr int32_t NUM_CHUNKS = 12;
  static constexpr const char* TAG_BUILDINGS = "buildings";
  static constexpr const char* TAG_DELETE_ME = "delete_me";
  static constexpr const char* TAG_RECYCLED_POWERUP = "recycled_powerups";
  // Where pooled copies are made and parked.
  static engine::Vector3 RECYCLE_LOC() { return {-10000, 0, -10000}; }
  static float GridSize() { return 960; }
  // The pickups' magnet scale.
  static inline float powerupScale = 1;

  // --- Tuning (the manager's template sets these) --------------------------------------------------------
  // How far ahead of the craft (along x) pattern rows are placed. The scene's 1600 is beyond the next chunk
  // column, so buildings appear some 2.7 s ahead at 600 units a second, far enough not to be seen popping up.
  float mBuildingSpawnDistance = 1600;
  // Flight times of a region and of the gap before it, in seconds at the region's speed. The scene's 30 s
  // make a region 19 columns at the first region's speed; its 7 s make a gap of 5 columns, at least the 4
  // the floating origin needs.
  float mDefaultStageTime = 30;
  float mDefaultTimeBetweenStages = 7;
  engine::Ref<engine::SceneObject> mFootprintDebugPrefab;
  engine::Ref<engine::SceneObject> mWaterPrefab;
  engine::Ref<engine::SceneObject> mWaterPrefab_Transparent;
  std::vector<engine::Ref<engine::SceneObject>> mCloudPrefabs;
  engine::Ref<engine::SceneObject> mWhooshSoundPrefabObj;
  // The pickup table the random pickup spawners draw from, in the order their draws walk it.
  std::vector<PowerupPrefabInfo> mPowerupPrefabs;

  // --- State --------------------------------------------------------------------------------------------
  int32_t numPendingDisables = 0;
  // Recycled objects waiting to be hidden, a few a frame; read from toBeDisabledHead on.
  std::vector<engine::Ref<SpawnObjectScriptBase>> toBeDisabled;
  size_t toBeDisabledHead = 0;
  WorldDefinition* worldDef = nullptr;
  // The controller's hold on worldDef, when it has one: a world freed and another read at the same address
  // is not taken for the same world.
  std::weak_ptr<WorldDefinition> mWorldOwner;
  bool mWorldOwnerSet = false;
  // One pool per object definition of the world, by class index; absent until the world's first run.
  std::unique_ptr<std::vector<BuildingPool>> mBuildingPoolBuckets;
  std::vector<engine::Ref<engine::SceneObject>> mRoundCleanupObjects;
  std::map<std::string, int32_t> spawnedCountsByObjectID;
  float subGridWidth = 0;
  // Per class index, how many spawn events of the world's event tree spawn that class.
  std::map<int32_t, int32_t> extraSpawnAmounts;
  engine::Ref<engine::SceneObject> mWaterObj;
  int32_t ShaderModel = 0;
  // Set when the ship or trail choice changed; the next run start in the same world rebuilds the craft.
  bool playerShipChanged = false;
  bool mSpawnCloudsThisRound = false;
  float mCloudDensity = 1;
  float DistanceSinceCloudSpawn = 0;
  double teleportedDistanceTotal = 0;
  engine::Ref<Player> mPlayer;
  // The craft's forward visibility wedge, rebuilt every frame.
  engine::Plane playerLeftVisPlane, playerRightVisPlane;
  int32_t mPlayerGridX = -100, mPlayerGridY = -100;
  // The chunk slots; absent until the world's first run.
  std::unique_ptr<std::vector<SpawnedChunk>> mChunks;
  int32_t globalSpawnChunkID = 0;
  bool spawningChunks = false;
  int32_t currentStage = -1;
  int32_t currentStageNumBlocks = 0;
  int32_t currentStageGridRemaining = 0;
  int32_t currentStageGridProgress = 0;
  int32_t nextSpawnChunkIdx = 0;
  int32_t buildingsSpawnedThisFrame = 0;
  std::vector<WorldStage> stageCaches;
  int32_t stageCacheIndex = 0;
  engine::Ref<engine::SceneObject> mShadowPlaneObj;
  std::vector<int32_t> patternSequenceLoopDetector;
  std::vector<engine::Ref<engine::SceneObject>> teleportListHelper;
  // Copied with the template, so one set on the template hears every run of its copies.
  std::shared_ptr<FieldObserver> fieldObserver;

  // --- Run start, clean-up, the frame (WorldSpawnManager.cpp) --------------------------------------------
  void StartRound(WorldDefinition* world);
  // exitingMode false: the same world restarts; true: the player leaves it.
  void CleanupWorld(bool exitingMode);
  void SpawnObjectsForWorld(WorldDefinition* world);
  void InitializePlayer(WorldDefinition* world);
  void CleanupAllStages(bool destroyBuildings);
  void CleanupStage(WorldStage& stage);
  void PostPlayerUpdate();
  // True inside the 90-degree wedge opening toward +x from 10 units behind the craft, widened by checkRadius.
  bool ObjectIsRelevantToPlayer(engine::Vector3 position, float checkRadius) const;
  void TeleportEverythingToOrigin();
  void SetupShadowComponent(seam::PlaneShadow* shadow, engine::Renderer* renderer);
  // Duplicates are allowed: an object registered twice is recycled once.
  void AddRoundCleanupObj(engine::SceneObject* obj);
  Player* player() const;
  void SetPlayer(Player* p);
  int32_t CurrentStage() const { return currentStage; }
  void OverrideStage(int32_t stage) { currentStage = stage; }
  int32_t GetStageGridProgress() const { return currentStageGridProgress; }
  int32_t GetStageGridRemaining() const { return currentStageGridRemaining; }
  float GetGridSubdivSize() const { return subGridWidth; }
  // Nothing to prepare; the load sequence calls it all the same.
  static void StaticInit();

  // --- Chunk grid and rows (WorldSpawnManagerChunks.cpp) --------------------------------------------------
  void UpdatePlayerSquare();
  void CleanupChunks();
  void SpawnChunks();
  void SpawnChunk(int32_t gridX, int32_t gridY, int32_t stageNum);
  void UpdateChunkSpawning();
  void SpawnRowFromPattern(int32_t gridX, int32_t gridY, int32_t row, WorldStage* stage, int32_t chunkIndex);
  void SpawnRow(int32_t gridX, int32_t gridY, int32_t row, WorldStage* stage, int32_t chunkIndex) {
    SpawnRowFromPattern(gridX, gridY, row, stage, chunkIndex);
  }
  bool GridChunkIsInRange(int32_t gridPosX, int32_t gridPosY) const;
  int32_t GetSpawnedChunkForSpace(int32_t gridX, int32_t gridY) const;
  bool GetPositionGridPointAndChunk(engine::Vector3 position, int32_t& gridX, int32_t& gridY,
                                    int32_t& chunkIndex) const;
  // The pattern cell (row, column) of the position within the chunk of that slot, truncated toward zero.
  bool GetNearestSubgridIndexWithinChunk(int32_t chunkIndex, engine::Vector3 position, int32_t& row,
                                         int32_t& column) const;

  // --- Regions and pattern choice (WorldSpawnManagerStages.cpp) -------------------------------------------
  void AdvanceStage(bool firstStage);
  // Chunk columns the craft crosses in minTime seconds at the current region's top speed.
  int32_t CalcBlocksForMinTime(float minTime) const;
  void PreSpawnBuildingsForStage(int32_t stageIdx, bool delayed);
  void ChooseSpawnPatterns(int32_t stageIdx, const std::vector<ChunkSpawnPattern>& allPatterns,
                           const std::vector<PatternSelection>* previousStagePatterns,
                           std::vector<PatternSelection>& chosenPatterns);
  static bool IsValidRandomSpawnPattern(int32_t patternIndex, int32_t forStage,
                                        const std::vector<ChunkSpawnPattern>& allPatterns);
  static void AssignWeightsToPatternSet(std::vector<PatternSelection>& theSet, float weight);
  // An entry of the current region's selection; -1 when it is empty.
  int32_t GetRandomPatternIndex(int32_t forGridX, int32_t forGridY);
  // The world's pattern list (empty without a world).
  const std::vector<ChunkSpawnPattern>& Patterns() const;
  void WarpPlayerThroughRegion();
  WorldStage& CurrentStageCache() { return stageCaches[static_cast<size_t>(stageCacheIndex)]; }

  // --- Pools and recycling (WorldSpawnManagerPools.cpp) ---------------------------------------------------
  SpawnObjectScriptBase* GetBuildingFromBucket(int32_t classIdx, engine::Vector3 position,
                                               engine::Quaternion rotation, bool executeSpawnEvents);
  SpawnObjectScriptBase* SpawnNewBuilding(int32_t classIdx, engine::Vector3 position, engine::Quaternion rotation);
  void RecycleBuildingIntoBucket(SpawnObjectScriptBase* building, int32_t classIdx, bool notifyRecycle,
                                 bool deferDisable);
  void AddToDisableStack(SpawnObjectScriptBase* object);
  void ProcessDisableStack(int32_t maxToDisable);
  size_t DisableQueueLength() const { return toBeDisabled.size() - toBeDisabledHead; }
  static void EnableSpawnableObject(SpawnObjectScriptBase* object, bool active);
  engine::Routine PreSpawnBuildingBuckets(bool delayed, int32_t forStage, std::vector<PatternSelection> toCache);
  void RegisterSpawnEventForObjectDef(const std::string& objectID);
  void RegisterUnspawnEventForObjectDef(const std::string& objectID);
  int32_t GetSpawnCountForObjectDef(const std::string& objectID) const;
  SpawnObjectInfo* GetSpawnableDefFromObj(engine::SceneObject* obj) const;
  bool ObjectIsInPool(const SpawnObjectScriptBase* object) const;

  // --- What later parts bring (WorldSpawnManagerAmbient.cpp) ----------------------------------------------
  // Clouds, whiz-by sounds, pickup effects and rival score markers.
  void InitClouds();
  void InitPowerupFX();
  void CreateWhizByObjects();
  void InitializeInWorldScores();
  void UpdateClouds();
  void RecycleAllClouds();
  void DestroyCloudPool();
  void DestroyPowerupFXPools();
  void DestroyWhizByObjects();
  void DestroyInWorldScores();
  // The magnet ability widens every pickup's collision radius: 2 for the magnet, 4 for the strong one.
  static float CalculatePowerupScale();
  // A purchase or the player screen changed the abilities: the next run rebuilds the craft, and the pickups
  // already made take the new magnet scale.
  void NotifyAbilitiesChanged();
  // The pooled hit effect of a pickup kind, played at position; nothing while the effects are not built.
  void PlayPowerupFX(int32_t kind, Powerup* powerup, engine::Vector3 position);
  engine::SceneObject* GetPowerupFX(int32_t kind, Powerup* powerup);
  void RecyclePowerupFX(Powerup* powerup, engine::SceneObject* effect, int32_t kind);

  // --- Component ------------------------------------------------------------------------------------------
  void Reflect(engine::FieldVisitor& v) override;
  // The pickup table's templates are kept as templates: hidden, inactive, never found.
  void Awake() override;
  // After the craft's frame step, so both see the same frame.
  int UpdateOrder() const override { return 100; }
  void Update() override;
  void OnDestroy() override;

private:
  engine::Routine RestartWorldCleanup();
  // The fill of the current region's pools, when one is under way.
  engine::RoutineHandle mPoolFill;
};
