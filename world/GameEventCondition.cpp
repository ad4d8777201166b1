/*
 * Tests one named game variable against a stored number. Evaluate reads the variable from the
 * current GameState on every call, so a change to it shows in the next test.
 */
#include "world/GameEventCondition.h"

#include <any>

#include "core/GameState.h"

const engine::EnumNames& ReflectEnumNames(CompareType) {
  static const engine::EnumNames names{
      "CompareType",
      {{"LessThan", 0}, {"LessThanOrEqualTo", 1}, {"Equals", 2}, {"MoreThan", 3}, {"MoreThanOrEqualTo", 4}}};
  return names;
}

void GameEventCondition::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "variableName", variableName);
  engine::Visit(v, "compareType", compareType);
  engine::Visit(v, "numberValue", numberValue);
}

bool GameEventCondition::Evaluate() const {
  GameState* game = GameState::Instance();
  const std::any* var = game ? game->GetGameVar(variableName) : nullptr;
  // The pointer form of any_cast gives null instead of throwing when the variable holds another
  // type, so a variable stored as an int also makes the condition false.
  const float* value = var ? std::any_cast<float>(var) : nullptr;
  if (!value) return false;
  switch (compareType) {
    case CompareType::LessThan: return *value < numberValue;
    case CompareType::LessThanOrEqualTo: return *value <= numberValue;
    case CompareType::Equals: return *value == numberValue;
    case CompareType::MoreThan: return *value > numberValue;
    case CompareType::MoreThanOrEqualTo: return *value >= numberValue;
  }
  return false;
}
