// Runs another event by its dotted path.
#pragma once

#include <string>

#include "world/GameEventBase.h"

class GE_ExecuteEvent : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_ExecuteEvent";

  std::string eventPath;
  // Run in this event's context instead of a new one.
  bool shareParentContext = false;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
