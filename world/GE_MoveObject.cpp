/*
 * Starts a movement through the movement manager and lasts until that movement stops or its record
 * serves another one. Execute needs only the object to move, and a target that is not found is
 * passed on as null. It first sleeps for the interpolation time and then polls the record once a
 * frame.
 */
#include "world/GE_MoveObject.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"

void GE_MoveObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToMove", objectToMove);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "moveParms", moveParms);
}

namespace {
// Gives a link as type[name] for the log; a type without a known name shows as a question mark, as
// in ?[door].
std::string LinkText(const GameObjectLink& link) {
  const char* type = ReflectEnumNames(GameObjectType{}).NameOf(static_cast<int32_t>(link.type));
  return std::string(type ? type : "?") + "[" + link.optionalObjectName + "]";
}
}  // namespace

engine::Routine GE_MoveObject::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  engine::SceneObject* sourceObj = source ? &source->gameObject() : nullptr;
  engine::SceneObject* move = FindObjectFromLink(objectToMove, sourceObj, contextID);
  engine::SceneObject* target = FindObjectFromLink(targetObject, sourceObj, contextID);
  if (!move) {
    engine::Log::Warning("GE_MoveObject couldn't find object to move: " + LinkText(objectToMove));
    co_return;
  }
  // Records are never freed while the program runs; the ids tell whether this one is still ours.
  MovementInstance* record = MovementManager::StartMovement(move->GetComponent<SpawnObjectScriptBase>(), target, moveParms);
  if (!record) co_return;
  // Noted before the first wait, because the record may be reused while this routine sleeps.
  const int32_t id = record->movementUniqueID;
  // A negative time becomes 0. With a time of 2, polling starts after 2 s.
  if (!wait) wait = std::max(0.0f, moveParms.Interpolate_Time);
  co_await engine::WaitForSeconds{*wait};
  while (record->moving && record->movementUniqueID == id) co_await engine::WaitForNextFrame{};
}
