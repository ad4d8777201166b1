// Runs the event at a path again and again until its end condition holds.
#pragma once

#include <cstdint>
#include <string>

#include "world/GameEventBase.h"

class GE_RepeatEvent : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_RepeatEvent";

  enum class EndCondition : int32_t { RepeatCount = 0, FixedTime = 1, DistanceBehindPlayer = 2 };
  friend const engine::EnumNames& ReflectEnumNames(EndCondition);

  std::string eventPath;
  EndCondition endCondition = EndCondition::RepeatCount;
  float endConditionParm = 0;
  // Runtime: the event found for eventPath at the first execution, kept for the record's life.
  GameEventBase* cachedEvent = nullptr;
  // The event runner's world generation when cachedEvent was found.
  uint32_t cachedGeneration = 0;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
