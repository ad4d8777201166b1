// One requirement of a game event: a game variable compared with a number (variable on the left).
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/Reflect.h"

enum class CompareType : int32_t {
  LessThan = 0,
  LessThanOrEqualTo = 1,
  Equals = 2,
  MoreThan = 3,
  MoreThanOrEqualTo = 4
};
const engine::EnumNames& ReflectEnumNames(CompareType);

class GameEventCondition {
public:
  static constexpr const char* kReflectName = "GameEventCondition";

  std::string variableName;
  CompareType compareType = CompareType::MoreThan;
  float numberValue = 0;

  void Reflect(engine::FieldVisitor& v);
  // The run's game variable against numberValue; false for a variable that is not set or not a number.
  bool Evaluate() const;
};
