// Places a copy of one of the world's object definitions, optionally attached to another object, named
// for its context, limited in number and with a lifetime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/Object.h"
#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/SpawnableObjectReference.h"
#include "world/Vector3Serialized.h"

namespace engine {
class Transform;
}

class GE_Spawn : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_Spawn";

  // Relative to relativeToObj, or a world position without one.
  Vector3Serialized offset;
  SpawnableObjectReference spawnObjRef;
  GameObjectLink relativeToObj;
  bool attachToRelativeObj = true;
  // When set, the copy is named this followed by the context id.
  std::string spawnedObjectName;
  // Seconds before the copy goes back to its pool; 0 or less: no limit.
  float lifetime = 30;
  // Path of an event run on the copy once placed.
  std::string fireEvent;
  // Most live copies under one key; 0 or less: no limit.
  int32_t spawnedLimit = 0;
  // The key; empty: the definition's id.
  std::optional<std::string> spawnedLimitIDTag;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // The nearest spawned-object component on t's object or one of its ancestors.
  static SpawnObjectScriptBase* FindParentScriptable(engine::Transform* t);
  // The lifetime: back to the pool after delay seconds of game time, unless recycled before.
  static engine::Routine DoRecycleAfterTime(float delay, engine::Ref<SpawnObjectScriptBase> obj, int32_t classIdx);
};
