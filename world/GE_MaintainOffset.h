// Keeps an object at an offset from another.
#pragma once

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
};
