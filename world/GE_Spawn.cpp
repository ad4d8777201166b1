/*
 * Places a pooled copy of a world object definition and sets it up. Execute looks up the
 * definition, applies the spawn limit, works out the pose and takes the copy from the spawner;
 * then it registers, names and attaches the copy, runs fireEvent on it and starts its lifetime.
 * The limit is read and registered under the same key, which the copy also carries in GE_SpawnID.
 * DoRecycleAfterTime later returns the copy to the bucket of the same definition index.
 */
#include "world/GE_Spawn.h"

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"
#include "world/WorldDefinition.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_Spawn::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "offset", offset);
  engine::Visit(v, "spawnObjRef", spawnObjRef);
  engine::Visit(v, "relativeToObj", relativeToObj);
  engine::Visit(v, "attachToRelativeObj", attachToRelativeObj, Attr());
  engine::Visit(v, "spawnedObjectName", spawnedObjectName, Attr());
  engine::Visit(v, "lifetime", lifetime, Attr());
  engine::Visit(v, "fireEvent", fireEvent, Attr("spawnFireEvent"));
  engine::Visit(v, "spawnedLimit", spawnedLimit, Attr());
  engine::Visit(v, "spawnedLimitIDTag", spawnedLimitIDTag, Attr("spawnedLimitTag"));
}

// The search begins at t itself, so an object with its own component is its own answer; null means
// the walk passed the root without finding one.
SpawnObjectScriptBase* GE_Spawn::FindParentScriptable(engine::Transform* t) {
  for (; t; t = t->parent())
    if (auto* s = t->gameObject().GetComponent<SpawnObjectScriptBase>()) return s;
  return nullptr;
}

engine::Routine GE_Spawn::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  engine::SceneObject* relative = FindObjectFromLink(relativeToObj, source ? &source->gameObject() : nullptr, contextID);
  if (!spawnObjRef.objectID) {
    engine::Log::Error("GE_Spawn: invalid state for spawning");
    co_return;
  }
  const std::string& id = *spawnObjRef.objectID;
  GameState* game = GameState::Instance();
  WorldDefinition* world = game ? game->worldDef.get() : nullptr;
  if (!world) co_return;
  const int32_t index = world->GetSpawnObjectIndex(id);
  if (index < 0) {
    engine::Log::Warning("Couldn't find spawn object for GE_Spawn event: " + id);
    co_return;
  }
  const SpawnObjectInfo& def = world->ObjectDefinitions[static_cast<size_t>(index)];
  engine::SceneObject* tmpl = def.templateObject.Get();
  if (!tmpl) {
    engine::Log::Error("Couldn't find ref object: " + id);
    co_return;
  }
  WorldSpawnManager* spawner = game->spawnManager();
  if (!spawner) co_return;
  // Events that share a tag share one limit, even for different definitions. With spawnedLimit 3,
  // a count of 2 lets the copy through and a count of 3 ends the event quietly.
  const std::string key = spawnedLimitIDTag && !spawnedLimitIDTag->empty() ? *spawnedLimitIDTag : id;
  if (spawnedLimit >= 1 && spawner->GetSpawnCountForObjectDef(key) >= spawnedLimit) co_return;
  if (!GameEventStateManager::MaySpawnEventObject()) co_return;

  engine::Vector3 position = offset.ToVector();
  engine::Quaternion rotation = engine::Quaternion::identity();
  // The offset is read in the relative object's axes: with that object at (100,0,0) and turned 180
  // degrees about y, an offset of (0,0,5) gives (100,0,-5). The template's own rotation is applied
  // on top of the object's.
  if (relative) {
    const engine::Transform& rt = relative->transform();
    rotation = rt.rotation() * tmpl->transform().rotation();
    position = rt.position() + rt.TransformDirection(offset.ToVector());
  }
  // A dynamic copy runs its own events inside this call, before it is named, counted and attached.
  SpawnObjectScriptBase* copy = spawner->GetBuildingFromBucket(index, position, rotation, true);
  if (!copy) {
    engine::Log::Error("Couldn't spawn copy of object from GE_Spawn. Object: " + id);
    co_return;
  }
  copy->GE_SpawnID = key;
  copy->noEarlyCull = true;
  spawner->AddRoundCleanupObj(&copy->gameObject());
  spawner->RegisterSpawnEventForObjectDef(key);
  GameEventStateManager::NoteEventSpawn(&copy->gameObject());
  // The suffix matches what FindObjectFromLink looks for: "door" in context 12 becomes "door12",
  // which a NamedObject link to "door" finds in the same context.
  if (!spawnedObjectName.empty())
    copy->gameObject().SetName(spawnedObjectName + std::to_string(contextID));
  else if (engine::Application::isDevelopmentBuild())
    copy->gameObject().SetName(def.name.value_or(std::string()) + " " + def.id + " (GE_Spawn)");
  if (attachToRelativeObj && relative) {
    copy->transform().SetParent(&relative->transform(), true);
    // Ties the copy's recycling to the nearest spawned object at or above the one it hangs on.
    // Without such an owner it is still attached, but gets no recycle notice.
    if (SpawnObjectScriptBase* owner = FindParentScriptable(&relative->transform())) {
      owner->AddNotifyOnRecycle(copy);
      copy->recycleSelfWhenParentRecycled = true;
    }
  }
  if (!fireEvent.empty())
    if (GameEventStateManager* m = GameEventStateManager::Instance()) m->ExecuteEvent(fireEvent, copy, -1, true);
  // Runs on the copy rather than on the source, so the lifetime goes on after the source is
  // recycled.
  if (lifetime > 0)
    GameEventStateManager::StartBoundedRoutine(*copy, DoRecycleAfterTime(lifetime, copy, index), "a spawn's lifetime");
}

engine::Routine GE_Spawn::DoRecycleAfterTime(float delay, engine::Ref<SpawnObjectScriptBase> obj, int32_t classIdx) {
  GameEventStateManager::LiveRoutine live;
  co_await engine::WaitForSeconds{delay};
  SpawnObjectScriptBase* o = obj.Get();
  // The copy may have been destroyed or recycled during the delay; going on would return it to the
  // pool a second time.
  if (!o || o->recycled) co_return;
  GameState* game = GameState::Instance();
  WorldSpawnManager* spawner = game ? game->spawnManager() : nullptr;
  if (!spawner) co_return;
  // Detached first, so that the pooled copy doesn't stay a child of the object it was attached to.
  o->transform().SetParent(nullptr, true);
  // Stops this routine too: nothing may follow.
  spawner->RecycleBuildingIntoBucket(o, classIdx, true, false);
}
