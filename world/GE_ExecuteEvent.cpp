/*
 * Starts the event found under eventPath on the same source through the event manager, and
 * finishes a frame later. The started event is not awaited here, so whatever waits for this one
 * does not wait for the other to end.
 */
#include "world/GE_ExecuteEvent.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_ExecuteEvent::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "eventPath", eventPath, Attr());
  engine::Visit(v, "shareParentContext", shareParentContext, AttrOmit());
}

engine::Routine GE_ExecuteEvent::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  if (eventPath.empty()) {
    engine::Log::Error("GE_ExecuteEvent had no supplied eventPath: " + eventID);
  } else if (GameEventStateManager* m = GameEventStateManager::Instance()) {
    // The -1 takes the place of a context id when the parent's context is not to be shared.
    m->ExecuteEvent(eventPath, source, shareParentContext ? contextID : -1, true);
  }
  co_await engine::WaitForNextFrame{};
}
