// Ends the run with a message.
#pragma once

#include <string>

#include "world/GameEventBase.h"

// Execute passes message on unchanged, even when it is empty, so any default wording must come
// from elsewhere.
class GE_GameOver : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_GameOver";

  std::string message;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
