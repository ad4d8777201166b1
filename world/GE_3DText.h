// Text in the sky, on two lines.
#pragma once

#include <string>

#include "world/GameEventBase.h"

class GE_3DText : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_3DText";

  std::string text;
  std::string subtext;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
