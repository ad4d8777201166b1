// Pools: one stack of ready copies per object definition; objects are taken out to be placed and put back
// (hidden now, or a few a frame) when they leave the field.
#include <algorithm>
#include <charconv>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "world/GameEventStateManager.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using engine::SceneObject;

// Takes a copy from the top of the class's stack, or makes a new one when the stack is empty, then
// shows it and runs its spawn events. RecycleBuildingIntoBucket is the way back. Null means an
// unknown class, no usable template, or an object destroyed by its own events, so callers must
// test the result.
SpawnObjectScriptBase* WorldSpawnManager::GetBuildingFromBucket(int32_t classIdx, engine::Vector3 position,
                                                                engine::Quaternion rotation, bool executeSpawnEvents) {
  if (!mBuildingPoolBuckets || !worldDef || classIdx < 0 ||
      static_cast<size_t>(classIdx) >= mBuildingPoolBuckets->size()) {
    Log::Error("Erorr, couldn't find building class: " + std::to_string(classIdx));
    return nullptr;
  }
  SpawnObjectInfo& def = worldDef->ObjectDefinitions[static_cast<size_t>(classIdx)];
  std::vector<engine::Ref<SpawnObjectScriptBase>>& pool = (*mBuildingPoolBuckets)[static_cast<size_t>(classIdx)].mPool;
  // References to destroyed objects go empty; they are dropped here until a live one or an empty
  // stack is reached.
  while (!pool.empty() && !pool.back()) {
    Log::Warning("mBuildingPoolBuckets had null entry for: " + def.id);
    pool.pop_back();
  }
  SpawnObjectScriptBase* s = nullptr;
  if (!pool.empty()) {
    s = pool.back().Get();
    pool.pop_back();
    s->transform().SetPositionAndRotation(position, rotation);
    // A pooled copy still carries the state of its last use; a new one does not need this.
    worldDef->ResetSpawnObject(*s, def);
  } else {
    s = SpawnNewBuilding(classIdx, position, rotation);
  }
  if (!s) return nullptr;

  SceneObject& o = s->gameObject();
  o.SetTag(TAG_BUILDINGS);
  if (SceneObject* tmpl = def.templateObject.Get()) o.SetLayer(tmpl->layer());
  // Cleared because a copy may still be waiting in the disable queue: ProcessDisableStack hides
  // only objects whose flag is set.
  s->recycled = false;
  if (!def.noCollision && o.GetComponent<engine::Collider>() && !o.GetComponent<engine::Rigidbody>()) {
    Log::Warning("Adding RigidBody to object at runtime!");
    o.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  }
  EnableSpawnableObject(s, true);
  if (def.isDynamic && executeSpawnEvents) {
    // Both calls below can destroy the object, so the reference is tested after each before the
    // raw pointer is used again.
    const engine::Ref<SpawnObjectScriptBase> self(s);
    s->OnSpawnedInWorld();
    if (!self) return nullptr;
    if (GameEventStateManager* events = GameEventStateManager::Instance()) events->ExecuteEventsForSpawnObject(s, &def, 0);
    if (!self) return nullptr;
  }
  return s;
}

// Makes an active copy outside any pool; the caller decides whether to place or recycle it. The
// caller must have checked worldDef and the class index.
SpawnObjectScriptBase* WorldSpawnManager::SpawnNewBuilding(int32_t classIdx, engine::Vector3 position,
                                                           engine::Quaternion rotation) {
  SpawnObjectInfo& def = worldDef->ObjectDefinitions[static_cast<size_t>(classIdx)];
  SceneObject* tmpl = def.templateObject.Get();
  if (!tmpl) {
    Log::Error("Object definition " + std::to_string(classIdx) + " (id " + def.id +
               ") has no template; nothing can be spawned for it");
    return nullptr;
  }
  SceneObject* copy = engine::Instantiate(*tmpl, position, rotation);
  copy->SetTag(TAG_BUILDINGS);
  copy->SetName(def.id);
  copy->SetActive(true);
  SpawnObjectScriptBase* s = copy->GetComponent<SpawnObjectScriptBase>();
  if (!s) {
    if (engine::Application::isDevelopmentBuild()) Log::Error("No SpawnObjectScriptBase component on: " + def.id);
    // A copy nobody can pool would stand in the field for good.
    engine::DestroyImmediate(copy);
    return nullptr;
  }
  s->recycled = false;
  return s;
}

// Returns an object to its class's stack. The recycled flag is set before the hooks run, and the
// object is stored only if it survives them. With deferDisable it is available again at once, even
// though it is still waiting to be hidden.
void WorldSpawnManager::RecycleBuildingIntoBucket(SpawnObjectScriptBase* building, int32_t classIdx,
                                                  bool notifyRecycle, bool deferDisable) {
  if (!building) return;
  if (!mBuildingPoolBuckets || classIdx < 0 || static_cast<size_t>(classIdx) >= mBuildingPoolBuckets->size()) {
    Log::Warning("Couldn't recycle bulding because class index was out of range: " + building->gameObject().name() +
                 ". index: " + std::to_string(classIdx));
    return;
  }
  const engine::Ref<SpawnObjectScriptBase> self(building);
  // Takes this object out of the spawn count. Clearing the id keeps a later recycle from
  // subtracting it a second time.
  if (!building->GE_SpawnID.empty()) {
    RegisterUnspawnEventForObjectDef(building->GE_SpawnID);
    building->GE_SpawnID.clear();
  }
  building->recycled = true;
  if (notifyRecycle) building->BroadcastRecycledIntoPool();
  // A recycle hook may have destroyed it (DestroyOnRecycle): it never enters the pool.
  if (!self) return;
  building->noEarlyCull = false;
  building->spawnedChunkIdx = -1;
  if (deferDisable)
    AddToDisableStack(building);
  else
    EnableSpawnableObject(building, false);
  // Detached so that the pooled copy no longer moves or disappears with its former parent.
  if (building->transform().parent()) building->transform().SetParent(nullptr, true);
  building->recycleSelfWhenParentRecycled = false;
  (*mBuildingPoolBuckets)[static_cast<size_t>(classIdx)].mPool.emplace_back(building);
}

// Served from the front, oldest first, by ProcessDisableStack.
void WorldSpawnManager::AddToDisableStack(SpawnObjectScriptBase* object) { toBeDisabled.emplace_back(object); }

// Hides up to maxToDisable queued objects; a negative value counts as 0. Entries that are gone or
// back in use take up a turn too. With 10 queued and a limit of 4, the head moves to 4 and 6 stay
// pending.
void WorldSpawnManager::ProcessDisableStack(int32_t maxToDisable) {
  const size_t take = std::min(static_cast<size_t>(std::max(maxToDisable, 0)), DisableQueueLength());
  for (size_t i = 0; i < take; ++i) {
    SpawnObjectScriptBase* s = toBeDisabled[toBeDisabledHead].Get();
    toBeDisabled[toBeDisabledHead] = nullptr;
    ++toBeDisabledHead;
    // Taken out of its pool again meanwhile: it stays shown.
    if (s && s->recycled) EnableSpawnableObject(s, false);
  }
  // The queue's storage is kept: an emptied queue starts over at its front, a long one moves down now and
  // then, so steady frames allocate nothing.
  if (toBeDisabledHead == toBeDisabled.size()) {
    toBeDisabled.clear();
    toBeDisabledHead = 0;
  } else if (toBeDisabledHead >= 256) {
    // With 300 entries and the head at 256, the 44 still waiting move to the front.
    toBeDisabled.erase(toBeDisabled.begin(), toBeDisabled.begin() + static_cast<std::ptrdiff_t>(toBeDisabledHead));
    toBeDisabledHead = 0;
  }
  numPendingDisables = static_cast<int32_t>(DisableQueueLength());
}

void WorldSpawnManager::EnableSpawnableObject(SpawnObjectScriptBase* object, bool active) {
  if (object) object->SetSpawnableActive(active);
}

// Fills each pool for the worst case: the largest count of the class in any one selected pattern,
// times NUM_CHUNKS. Counts of 3 and 5 in two patterns give 5 per chunk, not 8. The list is taken
// by value because the routine can outlive the caller's copy while it waits.
engine::Routine WorldSpawnManager::PreSpawnBuildingBuckets(bool delayed, int32_t forStage,
                                                           std::vector<PatternSelection> toCache) {
  if (delayed) co_await engine::WaitForNextFrame{};
  if (!worldDef || !mBuildingPoolBuckets) co_return;
  const std::vector<ChunkSpawnPattern>& patterns = Patterns();
  const size_t classes = std::min(worldDef->ObjectDefinitions.size(), mBuildingPoolBuckets->size());
  std::vector<int32_t> maxCounts(classes, 0);
  for (const PatternSelection& entry : toCache) {
    if (entry.patternIdx < 0 || static_cast<size_t>(entry.patternIdx) >= patterns.size()) {
      Log::Error("pattern choice was null at index " + std::to_string(entry.patternIdx));
      continue;
    }
    const ChunkSpawnPattern& p = patterns[static_cast<size_t>(entry.patternIdx)];
    if (p.mClassCounts.empty()) {
      Log::Error("pattern class counts choice was null at index " + std::to_string(entry.patternIdx));
      continue;
    }
    for (size_t c = 0; c < classes && c < p.mClassCounts.size(); ++c)
      maxCounts[c] = std::max(maxCounts[c], p.mClassCounts[c]);
  }

  float complexity = 0;
  for (size_t c = 0; c < classes; ++c) {
    int32_t target = maxCounts[c] * NUM_CHUNKS;
    // Only the presence of the class in extraSpawnAmounts matters here; it adds a flat 20.
    if (extraSpawnAmounts.count(static_cast<int32_t>(c))) target += 20;
    int32_t failures = 0;
    while (true) {
      // The pools may have gone (the world was left) while this routine waited.
      if (!mBuildingPoolBuckets || c >= mBuildingPoolBuckets->size() || !worldDef) co_return;
      std::vector<engine::Ref<SpawnObjectScriptBase>>& pool = (*mBuildingPoolBuckets)[c].mPool;
      if (static_cast<int32_t>(pool.size()) >= target) break;
      // Spreads the copies out: for class 2 with 3 already pooled, the offset is 900 up and 2000
      // along z.
      const engine::Vector3 at = RECYCLE_LOC() + engine::Vector3{0, 300.0f * static_cast<float>(pool.size()),
                                                                 1000.0f * static_cast<float>(c)};
      SpawnObjectScriptBase* copy = SpawnNewBuilding(static_cast<int32_t>(c), at, engine::Quaternion::identity());
      if (!copy) {
        Log::Error("Error: Couldn't spawn a building for class index " + std::to_string(c));
        // With a target of 2 the third failure ends the routine, so a class that cannot be copied
        // does not loop forever. bPreSpawned is then not set by this run.
        if (++failures > target) co_return;
        continue;
      }
      const SpawnObjectInfo& def = worldDef->ObjectDefinitions[c];
      if (copy->complexity != def.complexity)
        Log::Info("Discrepancy in object complexity. Object def: " + std::to_string(def.complexity) +
                  ". building: " + std::to_string(copy->complexity) + "name: " + copy->gameObject().name());
      complexity += def.complexity;
      // Hidden at once and without hooks, since this copy was never in the field. It also makes
      // the pool grow, which ends the loop.
      RecycleBuildingIntoBucket(copy, static_cast<int32_t>(c), false, false);
      // Spreads the cost over frames: at complexity 1 each, three copies are made before a wait.
      // The sum carries over from class to class.
      if (delayed && complexity >= 3.0f) {
        complexity = 0;
        co_await engine::WaitForNextFrame{};
      }
    }
  }
  // Set before the last wait, so the pools count as ready in the same frame they are filled.
  if (forStage >= 0 && !stageCaches.empty()) CurrentStageCache().bPreSpawned = true;
  co_await engine::WaitForNextFrame{};
}

void WorldSpawnManager::RegisterSpawnEventForObjectDef(const std::string& objectID) {
  spawnedCountsByObjectID[objectID] += 1;
}

// Counterpart of RegisterSpawnEventForObjectDef; the two must pair up, as nothing stops the count
// at 0.
void WorldSpawnManager::RegisterUnspawnEventForObjectDef(const std::string& objectID) {
  spawnedCountsByObjectID[objectID] -= 1;
}

// Looks up with find, so asking about an unknown id adds no entry.
int32_t WorldSpawnManager::GetSpawnCountForObjectDef(const std::string& objectID) const {
  auto it = spawnedCountsByObjectID.find(objectID);
  return it == spawnedCountsByObjectID.end() ? 0 : it->second;
}

// An object with its own class index is resolved by that alone, and an index out of range gives
// null. Otherwise the name of its topmost parent is read as the index. The pointer leads into
// ObjectDefinitions and lasts only while that list is not resized.
SpawnObjectInfo* WorldSpawnManager::GetSpawnableDefFromObj(SceneObject* obj) const {
  if (!obj || !worldDef) return nullptr;
  std::vector<SpawnObjectInfo>& defs = worldDef->ObjectDefinitions;
  engine::Transform* root = &obj->transform();
  while (root->parent()) root = root->parent();
  if (auto* s = obj->GetComponent<SpawnObjectScriptBase>(); s && s->classIdx != -1) {
    if (s->classIdx >= 0 && static_cast<size_t>(s->classIdx) < defs.size()) return &defs[static_cast<size_t>(s->classIdx)];
    return nullptr;
  }
  const std::string& name = root->gameObject().name();
  int32_t index = -1;
  const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), index);
  // The whole name must be a number: "12" gives 12, while "12b" and an empty name give null.
  if (err != std::errc() || end != name.data() + name.size()) return nullptr;
  if (index < 0 || static_cast<size_t>(index) >= defs.size()) return nullptr;
  return &defs[static_cast<size_t>(index)];
}

// Walks the stacks until it finds a match. An object still waiting to be hidden already counts as
// pooled.
bool WorldSpawnManager::ObjectIsInPool(const SpawnObjectScriptBase* object) const {
  if (!mBuildingPoolBuckets) return false;
  for (const BuildingPool& pool : *mBuildingPoolBuckets)
    for (const auto& ref : pool.mPool)
      if (ref.Get() == object) return true;
  return false;
}
