// Waits: a number of seconds of game time, or until the craft is close enough in distance or in time.
#pragma once

#include <cstdint>

#include "world/GameEventBase.h"

class GE_Delay : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_Delay";

  enum class DelayType : int32_t { Seconds = 0, PlayerDistance_X_LessThan = 1, PlayerTimeToPass_LessThan = 2 };
  friend const engine::EnumNames& ReflectEnumNames(DelayType);

  // Seconds for Seconds, otherwise the threshold of the chosen test.
  float delayTime = 0;
  DelayType delayType = DelayType::Seconds;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
