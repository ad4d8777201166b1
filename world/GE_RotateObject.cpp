/*
 * Starts a turn of one linked object through MovementManager and keeps the routine going until
 * that turn ends. A missing target is handed on as null, while a missing object to rotate ends the
 * event. The wait has two parts: a timed one, then a look at the record once a frame.
 */
#include "world/GE_RotateObject.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"

void GE_RotateObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToRotate", objectToRotate);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "rotateParms", rotateParms);
}

engine::Routine GE_RotateObject::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  if (!source) co_return;
  engine::SceneObject* sourceObj = &source->gameObject();
  engine::SceneObject* rotate = FindObjectFromLink(objectToRotate, sourceObj, contextID);
  engine::SceneObject* target = FindObjectFromLink(targetObject, sourceObj, contextID);
  if (!rotate) {
    engine::Log::Info("GE_Rotate couldn't find object to move: " + eventID);
    co_return;
  }
  MovementInstance* record = MovementManager::StartRotation(rotate->GetComponent<SpawnObjectScriptBase>(),
                                                            target ? &target->transform() : nullptr, rotateParms);
  if (!record) co_return;
  // Copied before the waits: if the record's id goes from, say, 7 to 8, the loop below ends
  // instead of waiting out a different rotation.
  const int32_t id = record->rotationUniqueID;
  if (!wait) wait = std::max(0.0f, rotateParms.Interpolate_Time);
  co_await engine::WaitForSeconds{*wait};
  while (record->rotating && record->rotationUniqueID == id) co_await engine::WaitForNextFrame{};
}
