// The requirements that must hold when a game event is about to run, combined with All or Any.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/GameEventCondition.h"

enum class CombineType : int32_t { All = 0, Any = 1 };
const engine::EnumNames& ReflectEnumNames(CombineType);

class GameEventConditionList {
public:
  static constexpr const char* kReflectName = "GameEventConditionList";

  std::vector<GameEventCondition> conditions;
  CombineType combineType = CombineType::All;

  void Reflect(engine::FieldVisitor& v);
  // All: every condition holds; Any: one does (none for an empty Any list).
  bool EvaluateConditions() const;
};
