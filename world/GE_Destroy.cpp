/*
 * Takes a linked object out of the run, in a way that depends on what it is. An object with a
 * spawn script goes back to its bucket through the spawn manager, another object of the run is
 * destroyed at once, and anything else stays and is logged.
 */
#include "world/GE_Destroy.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"

void GE_Destroy::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToDelete", objectToDelete);
}

engine::Routine GE_Destroy::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  engine::SceneObject* target = FindObjectFromLink(objectToDelete, source ? &source->gameObject() : nullptr, contextID);
  GameState* game = GameState::Instance();
  if (!target) {
    engine::Log::Info("GE_Destroy passed null object");
  } else if (auto* s = target->GetComponent<SpawnObjectScriptBase>()) {
    // An object already marked recycled, or one with a negative class index, is left alone, so
    // destroying it twice does not put it into the bucket twice.
    WorldSpawnManager* spawner = game ? game->spawnManager() : nullptr;
    // Recycling the event's own source stops this routine as well.
    if (spawner && s->classIdx >= 0 && !s->recycled) spawner->RecycleBuildingIntoBucket(s, s->classIdx, true, false);
  } else if (GameEventStateManager::IsRunObject(target)) {
    // Takes effect at once, so target must not be used after this call.
    engine::DestroyImmediate(target);
  } else {
    engine::Log::Warning("GE_Destroy won't destroy " + target->name() +
                         ": events destroy only what the run spawned (never the camera, the craft or a manager)");
  }
  co_await engine::WaitForNextFrame{};
}
