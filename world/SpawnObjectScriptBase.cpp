/*
 * Gives field objects their default behaviour: caching their parts, showing and hiding them, and
 * passing spawn and recycle notices on to attached parts and dependants. SetupSpawnable comes
 * first, because the collider and renderer switches work on the caches it fills. On the way back,
 * BroadcastRecycledIntoPool reaches RecycledIntoPool on the parts and then on the object itself;
 * that tells the registered dependants, which may ask the spawn manager to recycle them as well.
 */
#include "world/SpawnObjectScriptBase.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/SpawnObjectSerializedInfo.h"

ENGINE_REGISTER_COMPONENT(SpawnObjectScriptBase)

std::shared_ptr<SpawnObjectSerializedInfo> SpawnObjectScriptBase::GetPrimitiveData() { return nullptr; }

void SpawnObjectScriptBase::SetPrimitiveData(const SpawnObjectSerializedInfo*) {}

void SpawnObjectScriptBase::OnSpawnedInWorld() {
  for (const auto& child : childSpawnables)
    if (SpawnObjectScriptBase* c = child.Get()) c->OnSpawnedInWorld();
}

void SpawnObjectScriptBase::SetupSpawnable() {
  // A set myTransform marks the work as done. A copy of a prepared template arrives with its
  // caches already pointing at its own parts, so it returns here.
  if (myTransform) return;
  myTransform = &transform();
  std::vector<engine::Renderer*> renderers;
  gameObject().GetComponentsInChildren(renderers);
  childRenderers.emplace(renderers.begin(), renderers.end());
  std::vector<engine::Collider*> colliders;
  gameObject().GetComponentsInChildren(colliders);
  childColliders.emplace(colliders.begin(), colliders.end());
}

void SpawnObjectScriptBase::SetSpawnableActive(bool active) {
  if (active) {
    gameObject().SetActive(true);
    SetSpawnableActive_Collision(true);
  } else {
    // Hiding reverses the order of showing, so in both cases the colliders are switched while the
    // object itself is set active.
    SetSpawnableActive_Collision(false);
    gameObject().SetActive(false);
  }
}

void SpawnObjectScriptBase::SetSpawnableActive_Collision(bool active) {
  // Before SetupSpawnable has run nothing is cached and the call quietly does nothing, unlike the
  // renderer version, which logs an error.
  if (!childColliders) return;
  for (const auto& c : *childColliders)
    if (engine::Collider* collider = c.Get()) collider->SetEnabled(active);
}

void SpawnObjectScriptBase::SetSpawnableActive_Renderers(bool active) {
  if (!childRenderers) {
    engine::Log::Error("No child renderers array for: " + gameObject().name());
    return;
  }
  for (const auto& r : *childRenderers)
    if (engine::Renderer* renderer = r.Get()) renderer->SetEnabled(active);
}

void SpawnObjectScriptBase::BroadcastRecycledIntoPool() {
  for (const auto& child : childSpawnables)
    if (SpawnObjectScriptBase* c = child.Get()) c->BroadcastRecycledIntoPool();
  // Virtual, so a derived class such as Powerup_RandomSpawner can hand back what it placed; an
  // override has to call the base version for routines to stop and dependants to be told.
  RecycledIntoPool();
}

void SpawnObjectScriptBase::RecycledIntoPool() {
  StopAllRoutines();
  moveInstanceParms = nullptr;
  if (!notifyOnRecycleList) return;
  // Taken out first: a dependant's recycling may reach back here.
  std::vector<engine::Ref<SpawnObjectScriptBase>> list = std::move(*notifyOnRecycleList);
  // The list stays in place but empty, so a registration lasts for one recycling and must be made
  // again to hear of the next.
  notifyOnRecycleList->clear();
  for (const auto& entry : list)
    if (SpawnObjectScriptBase* dependant = entry.Get()) dependant->NotifyParentWasRecycled();
}

void SpawnObjectScriptBase::NotifyParentWasRecycled() {
  // The recycled flag stops an object listed twice from going back twice, and a classIdx of -1 has
  // no pool to go to.
  if (!recycleSelfWhenParentRecycled || recycled || classIdx == -1) return;
  GameState* game = GameState::Instance();
  WorldSpawnManager* spawner = game ? game->spawnManager() : nullptr;
  if (!spawner) {
    engine::Log::Warning("Couldn't recycle " + gameObject().name() + " with its parent: there is no spawn manager");
    return;
  }
  spawner->RecycleBuildingIntoBucket(this, classIdx, true, false);
}

void SpawnObjectScriptBase::AddNotifyOnRecycle(SpawnObjectScriptBase* obj) {
  if (!notifyOnRecycleList) {
    notifyOnRecycleList.emplace();
    notifyOnRecycleList->reserve(5);
  }
  notifyOnRecycleList->emplace_back(obj);
}

void SpawnObjectScriptBase::Reflect(engine::FieldVisitor& v) {
  // The caches are visited only once they exist, so a copy keeps "absent" where the original had it.
  if (childRenderers) engine::Visit(v, "childRenderers", *childRenderers);
  if (childColliders) engine::Visit(v, "childColliders", *childColliders);
  engine::Visit(v, "myTransform", myTransform);
  engine::Visit(v, "noWhizBySound", noWhizBySound);
  engine::Visit(v, "classIdx", classIdx);
  engine::Visit(v, "spawnedChunkIdx", spawnedChunkIdx);
  engine::Visit(v, "radius", radius);
  engine::Visit(v, "bIsDynamic", bIsDynamic);
  engine::Visit(v, "complexity", complexity);
  engine::Visit(v, "bCombineChildren", bCombineChildren);
  engine::Visit(v, "noEarlyCull", noEarlyCull);
  engine::Visit(v, "recycled", recycled);
  engine::Visit(v, "GE_SpawnID", GE_SpawnID);
  engine::Visit(v, "recycleSelfWhenParentRecycled", recycleSelfWhenParentRecycled);
  engine::Visit(v, "childSpawnables", childSpawnables);
  if (notifyOnRecycleList) engine::Visit(v, "notifyOnRecycleList", *notifyOnRecycleList);
}
