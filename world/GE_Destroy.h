// Removes an object.
#pragma once

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"

// Execute resolves objectToDelete anew on every run, so the same event can remove a different
// object each time.
class GE_Destroy : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_Destroy";

  GameObjectLink objectToDelete;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
