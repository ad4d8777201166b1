// Hands a rotation to the movement manager and waits until it is over.
#pragma once

#include <optional>

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/RotateObjectParameters.h"

class GE_RotateObject : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_RotateObject";

  GameObjectLink objectToRotate;
  // The object whose rotation is the reference.
  GameObjectLink targetObject;
  RotateObjectParameters rotateParms;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // Seconds to wait before watching the record: Interpolate_Time at the record's first execution, kept.
  std::optional<float> wait;
};
