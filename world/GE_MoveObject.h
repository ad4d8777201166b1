// Hands a move to the movement manager and waits until it is over.
#pragma once

#include <optional>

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
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // Seconds to wait before watching the record: Interpolate_Time at the record's first execution, kept.
  std::optional<float> wait;
};
