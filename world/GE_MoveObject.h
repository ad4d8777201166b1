// Hands a move to the movement manager and waits until it is over.
#pragma once

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/MoveObjectParameters.h"

class GE_MoveObject : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_MoveObject";

  GameObjectLink objectToMove;
  GameObjectLink targetObject;
  MoveObjectParameters moveParms;

  void Reflect(engine::FieldVisitor& v) override;
};
