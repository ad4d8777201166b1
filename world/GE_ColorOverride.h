// Pushes its light override onto the sun's override stack. The sun shares the event's own record rather
// than a copy, so every execution adds one more live entry for the same override.
#pragma once

#include <memory>

#include "world/GameEventBase.h"
#include "world/LightOverride.h"

class GE_ColorOverride : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_ColorOverride";

  // Never null.
  std::shared_ptr<LightOverride> colorOverride = std::make_shared<LightOverride>();

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
