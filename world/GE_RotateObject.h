// Hands a rotation to the movement manager and waits until it is over.
#pragma once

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
};
