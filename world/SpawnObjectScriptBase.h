// The component of everything the spawner places in the field: buildings and pattern objects, pickups,
// portals, clouds and objects spawned by events. It caches what pooling switches (its transform, renderers
// and colliders), records the object's class (definition and pool), chunk slot, size and cost, and offers
// the hooks the spawner calls: template built, copy placed, shown or hidden, recycled into its pool.
//
//   auto* s = template->AddComponent<SpawnObjectScriptBase>();
//   s->SetupSpawnable();               // once; later calls change nothing
//   s->SetSpawnableActive(false);      // colliders off, then the object
//   s->BroadcastRecycledIntoPool();    // attached parts first, deepest first, then this object
//
// Every cached part is a reflected Ref, so a copy of a template made by Instantiate points at its own
// transform, renderers, colliders and attached parts, never back into the template.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "world/MovementManager.h"

namespace engine {
class Renderer;
class Collider;
class Transform;
}  // namespace engine
class SpawnObjectSerializedInfo;

class SpawnObjectScriptBase : public engine::Component {
  ENGINE_COMPONENT(SpawnObjectScriptBase)
  SpawnObjectScriptBase() = default;
  SpawnObjectScriptBase(const SpawnObjectScriptBase&) = default;

  // Cached by SetupSpawnable; absent until then.
  std::optional<std::vector<engine::Ref<engine::Renderer>>> childRenderers;
  std::optional<std::vector<engine::Ref<engine::Collider>>> childColliders;
  engine::Ref<engine::Transform> myTransform;
  // Set on merged pattern templates; nothing in the spawner depends on it.
  bool noWhizBySound = false;
  // Index of the object's definition in the world's ObjectDefinitions, which also names its pool; -1 for an
  // object that belongs to no pool.
  int32_t classIdx = -1;
  // The chunk slot whose active list holds the object; -1 while pooled or when not placed by a chunk.
  int32_t spawnedChunkIdx = -1;
  // Length of the half-extent of the union of the renderers' bounds, set when the world's templates are
  // finalised.
  float radius = 0;
  bool bIsDynamic = false;
  // Cost of building one copy; pool filling is paced by it.
  float complexity = 0;
  bool bCombineChildren = false;
  // Placed by a spawn event; cleared on recycling.
  bool noEarlyCull = false;
  bool recycled = false;
  // The object id a spawn event counted this object under; cleared on recycling.
  std::string GE_SpawnID;
  bool recycleSelfWhenParentRecycled = false;
  // The components of the template's attached parts, one slot per child entry of the definition, in its
  // order; a slot may be empty.
  std::vector<engine::Ref<SpawnObjectScriptBase>> childSpawnables;
  // The movement record driving the object, owned by the movement manager; cleared on recycling, which ends
  // the movement at the record's next visit.
  MovementManager::MovementInstance* moveInstanceParms = nullptr;
  // Objects to tell when this one is recycled; made on first use.
  std::optional<std::vector<engine::Ref<SpawnObjectScriptBase>>> notifyOnRecycleList;

  // --- Hooks ------------------------------------------------------------------------------------------
  // The component's own settings, which an object definition stores; none for the base.
  virtual std::shared_ptr<SpawnObjectSerializedInfo> GetPrimitiveData();
  virtual bool IsDynamic() { return false; }
  // A copy has been placed and shown (dynamic definitions, when spawn events were asked for).
  virtual void OnSpawnedInWorld();
  virtual void SetPrimitiveData(const SpawnObjectSerializedInfo* info);
  virtual void DataChanged() {}
  // Editor rows; the world editor draws them.
  virtual bool DrawGUI() { return false; }
  virtual void SetupSpawnTemplate() {}
  virtual void SetupSpawnable();
  // Once per template after its world has loaded, in play only.
  virtual void SetupTemplate_WorldLoaded() {}
  virtual void SetSpawnableActive(bool active);
  virtual void RecycledIntoPool();

  void SetSpawnableActive_Collision(bool active);
  void SetSpawnableActive_Renderers(bool active);
  void BroadcastRecycledIntoPool();
  void NotifyParentWasRecycled();
  // The same object may be added twice; it is recycled once all the same.
  void AddNotifyOnRecycle(SpawnObjectScriptBase* obj);

  void Reflect(engine::FieldVisitor& v) override;
};
