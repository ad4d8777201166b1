#include "world/GameEventCondition.h"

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
