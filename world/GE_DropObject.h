// Lets an object fall, keeping a share of its source's momentum.
#pragma once

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"

class GE_DropObject : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_DropObject";

  GameObjectLink objectToDrop;
  // Multiplies the physics gravity.
  float gravityScale = 1;
  // Share of the source's velocity the object keeps.
  float addParentVelocityFactor = 1;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
