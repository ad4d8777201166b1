// A placeholder in a spawn pattern that, each time it is placed, chooses one kind of pickup from the spawn
// manager's pickup table and puts a pooled copy of it there. The choice is drawn from the day's seed and the
// spawner's position, so every player meets the same pickup at the same place on the same day:
//
//   seed = day seed + 20 * round(x) + wrap(round(y), 0, 20)
//   late in the day (sun past 0.8) a quarter of the spawners offer a boost outright;
//   otherwise each valid row in table order is taken when its own draw is below its weight / the sum.
//
// The pools (one queue per table row) live for the whole program; they are topped up at every run start.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/math/Math.h"
#include "world/SpawnObjectScriptBase.h"

class Player;
class PowerupPrefabInfo;
class WorldSpawnManager;
namespace engine {
class SceneObject;
}

class Powerup_RandomSpawner : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(Powerup_RandomSpawner)
  Powerup_RandomSpawner() = default;
  Powerup_RandomSpawner(const Powerup_RandomSpawner&) = default;

  engine::Ref<engine::SceneObject> spawnedPowerup;
  int32_t spawnedPrefabIndex = 0;

  static constexpr int32_t POOL_FILL = 10;
  static engine::Vector3 RECYCLE_LOC() { return {-10000, 0, -10000}; }
  static inline WorldSpawnManager* spawnManager = nullptr;
  // World x of the spawner that last placed each kind; 0 for none yet in this run.
  static inline std::array<float, 6> mPerPowerupTypeDistanceSpawned{};
  // Game time the craft last took a region warp; 0 until the first. Kept across runs on purpose.
  static inline float lastTimeUsedRegionWarp = 0;
  static inline int32_t boostPowerupIdx = -1;
  static std::vector<std::deque<engine::Ref<engine::SceneObject>>>& mPowerupPools();
  static std::vector<int32_t>& validPowerupIndices();

  static void ResetRound(WorldSpawnManager* sm);
  static void DestroyPools();
  static void RecyclePowerup(int32_t prefabIndex, engine::SceneObject* powerup);
  static engine::SceneObject* SpawnPowerup(engine::SceneObject& templ, engine::Vector3 position);
  static void PlayerTeleportedToOrigin(float moveDelta);
  // Back to a fresh program: no pools, no boost row found, no region warp taken.
  static void ResetProcessState();

  engine::SceneObject* GetPowerup(int32_t prefabIndex, engine::Vector3 position);
  engine::SceneObject* GetRandomPowerup(int32_t stageNum, int32_t& prefabIndex, float forDistance,
                                        engine::Vector3 position);
  bool ValidatePrefabSpawnChoice(const PowerupPrefabInfo& info, int32_t stageNum, float forDistance) const;
  Player* GetPlayer() const;

  bool IsDynamic() override { return true; }
  void OnSpawnedInWorld() override;
  void RecycledIntoPool() override;
  void Reflect(engine::FieldVisitor& v) override;
};
