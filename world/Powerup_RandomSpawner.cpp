/*
 * Chooses a pickup for a spawner placed during play and lends it a pooled copy until the pickup or
 * the spawner is recycled. OnSpawnedInWorld has GetRandomPowerup seed the generator, filter the
 * table and draw a row; GetPowerup takes that row's copy from its queue or builds one, and
 * RecyclePowerup puts it back. Queues, spacing records and the spawn manager are static, so the
 * spawners share them. ResetRound must run first, since without a spawn manager the table is empty
 * and nothing is placed.
 */
#include "world/Powerup_RandomSpawner.h"

#include "core/GameRandom.h"
#include "core/GameState.h"
#include "core/GameUtilities.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/Powerup.h"
#include "world/PowerupCraft.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

ENGINE_REGISTER_COMPONENT(Powerup_RandomSpawner)

using engine::Log;
using engine::SceneObject;
using engine::Vector3;

namespace {
constexpr const char* TAG_ACTIVE_POWERUP = "spawned_powerups";
constexpr float kRegionWarpCooldown = 20;

const std::vector<PowerupPrefabInfo>& Table() {
  static const std::vector<PowerupPrefabInfo> none;
  return Powerup_RandomSpawner::spawnManager ? Powerup_RandomSpawner::spawnManager->mPowerupPrefabs : none;
}

Powerup* PowerupOf(const PowerupPrefabInfo& info) {
  return info.Template ? info.Template->GetComponent<Powerup>() : nullptr;
}
}  // namespace

std::vector<std::deque<engine::Ref<SceneObject>>>& Powerup_RandomSpawner::mPowerupPools() {
  static std::vector<std::deque<engine::Ref<SceneObject>>> pools;
  return pools;
}

std::vector<int32_t>& Powerup_RandomSpawner::validPowerupIndices() {
  static std::vector<int32_t> list;
  return list;
}

void Powerup_RandomSpawner::Reflect(engine::FieldVisitor& v) {
  SpawnObjectScriptBase::Reflect(v);
  engine::Visit(v, "spawnedPowerup", spawnedPowerup);
  engine::Visit(v, "spawnedPrefabIndex", spawnedPrefabIndex);
}

void Powerup_RandomSpawner::ResetProcessState() {
  // Drops only the handles; DestroyPools is what destroys the pooled objects, so it has to come
  // before this if they are to go too.
  mPowerupPools().clear();
  validPowerupIndices().clear();
  mPerPowerupTypeDistanceSpawned.fill(0);
  lastTimeUsedRegionWarp = 0;
  boostPowerupIdx = -1;
  spawnManager = nullptr;
  Powerup::spawnManager = nullptr;
}

void Powerup_RandomSpawner::ResetRound(WorldSpawnManager* sm) {
  spawnManager = sm;
  Powerup::spawnManager = sm;
  mPerPowerupTypeDistanceSpawned.fill(0);
  const std::vector<PowerupPrefabInfo>& table = Table();
  auto& pools = mPowerupPools();
  if (pools.size() < table.size()) pools.resize(table.size());
  for (size_t row = 0; row < table.size(); ++row) {
    SceneObject* templ = table[row].Template.Get();
    if (!templ) continue;
    // Tops the queue up instead of refilling it: with 7 copies left over from the last run, 3 are
    // made.
    while (pools[row].size() < POOL_FILL) {
      SceneObject* made = SpawnPowerup(*templ, RECYCLE_LOC());
      made->SetActive(false);
      pools[row].emplace_back(made);
    }
  }
  validPowerupIndices().clear();
  validPowerupIndices().reserve(table.size());
  // The first boost row is searched for once and its index kept for later runs, so it names the
  // same row only while the table keeps its order.
  if (boostPowerupIdx == -1) {
    for (size_t row = 0; row < table.size(); ++row) {
      const Powerup* p = PowerupOf(table[row]);
      if (p && p->mType == Powerup::PT_Boost) {
        boostPowerupIdx = static_cast<int32_t>(row);
        break;
      }
    }
  }
}

void Powerup_RandomSpawner::DestroyPools() {
  for (auto& queue : mPowerupPools()) {
    for (auto& obj : queue)
      if (obj) engine::Destroy(obj.Get());
    queue.clear();
  }
}

SceneObject* Powerup_RandomSpawner::SpawnPowerup(SceneObject& templ, Vector3 position) {
  SceneObject* made = engine::Instantiate(templ, position, engine::Quaternion::identity());
  if (auto* p = made->GetComponent<Powerup>()) {
    p->AddToSpawnedList();
    p->SetupSpawnable();
    p->SetupTemplate_WorldLoaded();
  }
  if (engine::Application::isDevelopmentBuild()) made->SetName(made->name() + "_Spawned");
  return made;
}

void Powerup_RandomSpawner::RecyclePowerup(int32_t prefabIndex, SceneObject* powerup) {
  if (!powerup) return;
  auto* p = powerup->GetComponent<Powerup>();
  if (p) {
    p->StopAllRoutines();
    p->SetSpawnableActive(false);
    // Clears what the last use left, so the next craft contact counts and the old spawner no
    // longer matches in RecycledIntoPool.
    p->hit = false;
    p->mySpawner = nullptr;
    p->mySpawnerPrefabIndex = -1;
  }
  powerup->SetTag(WorldSpawnManager::TAG_RECYCLED_POWERUP);
  // OnSpawnedInWorld made it a child of its spawner; the next one to take it may be another.
  powerup->transform().SetParent(nullptr);
  auto& pools = mPowerupPools();
  if (prefabIndex < 0) return;
  if (static_cast<size_t>(prefabIndex) >= pools.size()) pools.resize(static_cast<size_t>(prefabIndex) + 1);
  pools[static_cast<size_t>(prefabIndex)].emplace_back(powerup);
}

// Moves the recorded positions along with the world so that spacing is unchanged: a record at 5000
// and a spawner at 5300 become 1000 and 1300 after a shift of -4000, still 300 apart.
void Powerup_RandomSpawner::PlayerTeleportedToOrigin(float moveDelta) {
  for (float& x : mPerPowerupTypeDistanceSpawned) x += moveDelta;
}

// prefabIndex must be a valid table row. A queue that has run dry is no limit, since a new copy is
// built and joins the queue when it is recycled.
SceneObject* Powerup_RandomSpawner::GetPowerup(int32_t prefabIndex, Vector3 position) {
  auto& pools = mPowerupPools();
  if (static_cast<size_t>(prefabIndex) >= pools.size()) pools.resize(static_cast<size_t>(prefabIndex) + 1);
  auto& queue = pools[static_cast<size_t>(prefabIndex)];
  // Dropped entries (destroyed behind the pool's back) are skipped.
  while (!queue.empty() && !queue.front()) queue.pop_front();
  if (queue.empty()) {
    SceneObject* templ = Table()[static_cast<size_t>(prefabIndex)].Template.Get();
    return templ ? SpawnPowerup(*templ, position) : nullptr;
  }
  SceneObject* obj = queue.front().Get();
  queue.pop_front();
  // Moved before activation, so it does not become active at the spot of its last use.
  obj->transform().SetPosition(position);
  obj->transform().SetRotation(engine::Quaternion::identity());
  obj->SetActive(true);
  return obj;
}

Player* Powerup_RandomSpawner::GetPlayer() const {
  GameState* game = GameState::Instance();
  return game ? game->mPlayer.Get() : nullptr;
}

bool Powerup_RandomSpawner::ValidatePrefabSpawnChoice(const PowerupPrefabInfo& info, int32_t stageNum,
                                                      float forDistance) const {
  GameState* game = GameState::Instance();
  const float p = game ? game->GetRotationPct() : 0;
  const Player* player = GetPlayer();
  const Powerup* powerup = PowerupOf(info);
  if (!powerup) {
    Log::Error("Powerup table row has no template with a Powerup");
    return false;
  }
  const Powerup::PowerupType type = powerup->mType;
  if (type == Powerup::PT_Boost && p < 0.15f) return false;
  if (type == Powerup::PT_RegionWarp) {
    // Region warps are held back near both ends of a stage: with 2 remaining, or at progress 1,
    // the row is refused.
    if (spawnManager && (spawnManager->GetStageGridRemaining() < 3 || spawnManager->GetStageGridProgress() < 2))
      return false;
    if (lastTimeUsedRegionWarp > 0 && engine::Time::time() - lastTimeUsedRegionWarp < kRegionWarpCooldown) return false;
  }
  if (player) {
    if (info.mRequiredItemUnlock != ItemID::Undefined && !powerup_craft::IsItemUnlocked(game, info.mRequiredItemUnlock))
      return false;
    // With a last spawn at x 1000 and a spacing of 300, a spawner at 1200 is refused and one at
    // 1300 accepted. Coins are exempt.
    const float last = mPerPowerupTypeDistanceSpawned[static_cast<size_t>(type)];
    if (type != Powerup::PT_Coin && last != 0 && forDistance - last < info.mMinDistanceBetween) return false;
  }
  if (stageNum < info.mMinStage) return false;
  return info.mMaxStage == -1 || info.mMaxStage >= stageNum;
}

SceneObject* Powerup_RandomSpawner::GetRandomPowerup(int32_t stageNum, int32_t& prefabIndex, float forDistance,
                                                     Vector3 position) {
  prefabIndex = -1;
  GameState* game = GameState::Instance();
  const float p = game ? game->GetRotationPct() : 0;
  const int32_t x = engine::Mathf::RoundToInt(position.x);
  const int32_t y = engine::Mathf::RoundToInt(position.y);
  // Unsigned arithmetic: the 32-bit wrap a far field may reach is defined, and the same everywhere.
  const uint32_t seed = static_cast<uint32_t>(game ? game->GetDateSeed() : 0) + 20u * static_cast<uint32_t>(x) +
                        static_cast<uint32_t>(GameUtilities::Wrap(y, 0, 20));
  // Seeding comes before any draw, so the draws repeat for the same day and place: with day seed
  // 1000, x 50 and y 7 the seed is 1000 + 1000 + 7 = 2007.
  GameRandom::Init(static_cast<int32_t>(seed));

  const std::vector<PowerupPrefabInfo>& table = Table();
  // This route bypasses ValidatePrefabSpawnChoice, so the row's limits and spacing play no part;
  // when the draw fails, the ordinary choice goes on with the draws that follow.
  if (p > 0.8f && powerup_craft::IsItemUnlocked(game, ItemID::Pickup_SpeedBoost)) {
    const float r = GameRandom::Range(0.0f, 1.0f);
    if (r < 0.25f && boostPowerupIdx != -1) prefabIndex = boostPowerupIdx;
  }
  if (prefabIndex == -1) {
    std::vector<int32_t>& valid = validPowerupIndices();
    valid.clear();
    float sum = 0;
    for (size_t row = 0; row < table.size(); ++row) {
      if (!ValidatePrefabSpawnChoice(table[row], stageNum, forDistance)) continue;
      valid.push_back(static_cast<int32_t>(row));
      sum += table[row].mFrequency;
    }
    // Written as a negated test so that a NaN sum is refused as well as zero.
    if (!(sum > 0) || valid.empty()) {
      Log::Error("no valid powerups found :( ");
      return nullptr;
    }
    // The last valid row is left out of the draws and takes whatever remains, so order matters as
    // well as weight: for weights 1, 1 and 2 the chances are 0.25, 0.75 * 0.25 = 0.1875 and
    // 0.5625.
    for (size_t i = 0; i + 1 < valid.size(); ++i) {
      const float r = GameRandom::Range(0.0f, 1.0f);
      if (r < table[static_cast<size_t>(valid[i])].mFrequency / sum) {
        prefabIndex = valid[i];
        break;
      }
    }
    if (prefabIndex == -1) prefabIndex = valid.back();
  }
  spawnedPrefabIndex = prefabIndex;
  SceneObject* obj = GetPowerup(prefabIndex, position);
  if (!obj) return nullptr;
  auto* powerup = obj->GetComponent<Powerup>();
  if (powerup) {
    // RecyclePowerup disabled the colliders, and activating the object in GetPowerup does not
    // enable them again.
    powerup->SetSpawnableActive(true);
    mPerPowerupTypeDistanceSpawned[static_cast<size_t>(powerup->mType)] = transform().position().x;
  }
  return obj;
}

void Powerup_RandomSpawner::OnSpawnedInWorld() {
  GameState* game = GameState::Instance();
  if (!game || !spawnManager || !game->worldDef || !game->worldDef->fullyLoaded() ||
      game->CurrentState() != GS_Playing)
    return;
  const int32_t stage = spawnManager->CurrentStage();
  const Vector3 position = transform().position();
  int32_t row = -1;
  SceneObject* obj = GetRandomPowerup(stage, row, position.x, position);
  spawnedPowerup = obj;
  if (obj) {
    obj->transform().SetRotation(engine::Quaternion::identity());
    if (auto* powerup = obj->GetComponent<Powerup>()) powerup->SetOwnerSpawner(this, row);
    obj->SetTag(TAG_ACTIVE_POWERUP);
    obj->transform().SetParent(&transform());
  } else {
    Log::Error("Couldn't spawn random powerup");
  }
  SpawnObjectScriptBase::OnSpawnedInWorld();
}

void Powerup_RandomSpawner::RecycledIntoPool() {
  SpawnObjectScriptBase::RecycledIntoPool();
  SceneObject* obj = spawnedPowerup.Get();
  if (!obj) return;
  auto* powerup = obj->GetComponent<Powerup>();
  // A pickup already returned has no spawner and one reused elsewhere has another, so this test
  // keeps it from being queued twice.
  if (powerup && powerup->mySpawner.Get() == this) RecyclePowerup(spawnedPrefabIndex, obj);
}
