// Keeps an object at an offset from another.
#pragma once

#include "engine/scene/Object.h"
#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/Vector3Serialized.h"

class GE_MaintainOffset : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_MaintainOffset";

  GameObjectLink objectToMove;
  GameObjectLink targetObject;
  Vector3Serialized offset;
  // Keep the forward (x) offset.
  bool clampX = true;
  // Keep the vertical (y) offset.
  bool clampY = true;
  // Keep the side-to-side (z) offset.
  bool clampZ = true;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // Each frame, the moved object's clamped axes at the target's plus the offset; ends only when either goes.
  static engine::Routine MaintainOffset(engine::Ref<engine::SceneObject> moveObject,
                                        engine::Ref<engine::SceneObject> targetObject, engine::Vector3 offset,
                                        bool clampX, bool clampY, bool clampZ);
};
